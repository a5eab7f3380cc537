// A small JSON reader for the tests: enough to compare xbdump's output
// with the oracle scripts' output as values, not as text.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::table::testing {

// One JSON value of any type: `type` tells which of the other members holds it. The defaults
// matter, because the reader sets little beyond the type for false, null and empty containers and
// so expects a fresh object.
struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object } type = Type::Null;
  bool b = false;
  double n = 0;
  std::string s;
  std::vector<Json> a;
  std::map<std::string, Json> o;

  // Gives nullptr for a missing key, and also for a value that isn't an object, since its map is
  // empty. The pointer belongs to this Json and lives no longer than it.
  const Json* get(const std::string& key) const {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
  }
};

// A recursive descent reader with a single cursor, `i_`. Each helper that succeeds leaves the
// cursor just after what it read, and Value calls itself for members and elements. After a
// failure, the output may be partly filled.
class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : t_(text) {}

  // False on malformed input.
  bool Parse(Json* out) {
    if (!Value(out)) return false;
    // Only white space may follow the value, so two values in one text are refused.
    Ws();
    return i_ == t_.size();
  }

 private:
  void Ws() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t'))
      ++i_;
  }
  // Moves the cursor only on a match, which lets Value try one word after another from the same
  // place.
  bool Lit(const char* word) {
    const std::string w = word;
    if (t_.compare(i_, w.size(), w) != 0) return false;
    i_ += w.size();
    return true;
  }
  // Appends one code point as one to four UTF-8 bytes. For example, E9 is above 7F, so it becomes
  // C3 (C0 | 3) and A9 (80 | 29).
  static void Utf8(unsigned cp, std::string* out) {
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  bool Hex4(unsigned* v) {
    if (i_ + 4 > t_.size()) return false;
    *v = static_cast<unsigned>(std::strtoul(t_.substr(i_, 4).c_str(), nullptr, 16));
    i_ += 4;
    return true;
  }
  // Expects the cursor on a character of the text, which the callers check first. It reads past
  // the closing quote and appends the unescaped bytes to `out`.
  bool Str(std::string* out) {
    if (t_[i_] != '"') return false;
    ++i_;
    while (i_ < t_.size() && t_[i_] != '"') {
      char c = t_[i_++];
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (i_ >= t_.size()) return false;
      c = t_[i_++];
      switch (c) {
        case 'n':
          out->push_back('\n');
          break;
        case 'r':
          out->push_back('\r');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'b':
          out->push_back('\b');
          break;
        case 'f':
          out->push_back('\f');
          break;
        case 'u': {
          unsigned cp;
          if (!Hex4(&cp)) return false;
          // Code points above FFFF are written as two escapes, a high and a low surrogate. D83D
          // and DE00 give 10000 + F400 + 200 = 1F600 in hex, which is then stored as one four-byte
          // sequence.
          if (cp >= 0xD800 && cp < 0xDC00 && t_.compare(i_, 2, "\\u") == 0) {
            i_ += 2;
            unsigned lo;
            if (!Hex4(&lo)) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          Utf8(cp, out);
          break;
        }
        // The quote, the backslash and the slash stand for themselves after a backslash.
        default:
          out->push_back(c);
      }
    }
    if (i_ >= t_.size()) return false;
    ++i_;
    return true;
  }
  bool Value(Json* v) {
    Ws();
    if (i_ >= t_.size()) return false;
    const char c = t_[i_];
    if (c == '{') {
      v->type = Json::Type::Object;
      ++i_;
      Ws();
      if (i_ < t_.size() && t_[i_] == '}') return ++i_, true;
      while (true) {
        Ws();
        std::string key;
        // A key is required after a comma too, so a trailing comma before the brace fails here.
        if (i_ >= t_.size() || !Str(&key)) return false;
        Ws();
        if (i_ >= t_.size() || t_[i_++] != ':') return false;
        if (!Value(&v->o[key])) return false;
        Ws();
        if (i_ >= t_.size()) return false;
        if (t_[i_] == ',') {
          ++i_;
          continue;
        }
        if (t_[i_] == '}') return ++i_, true;
        return false;
      }
    }
    if (c == '[') {
      v->type = Json::Type::Array;
      ++i_;
      Ws();
      if (i_ < t_.size() && t_[i_] == ']') return ++i_, true;
      while (true) {
        // The element is added first and parsed in place, which saves copying nested values.
        v->a.emplace_back();
        if (!Value(&v->a.back())) return false;
        Ws();
        if (i_ >= t_.size()) return false;
        if (t_[i_] == ',') {
          ++i_;
          continue;
        }
        if (t_[i_] == ']') return ++i_, true;
        return false;
      }
    }
    if (c == '"') {
      v->type = Json::Type::String;
      return Str(&v->s);
    }
    if (Lit("true")) {
      v->type = Json::Type::Bool;
      v->b = true;
      return true;
    }
    if (Lit("false")) {
      v->type = Json::Type::Bool;
      return true;
    }
    if (Lit("null")) {
      v->type = Json::Type::Null;
      return true;
    }
    // NaN is not JSON, but strtod would accept it as a number, and a NaN never equals itself in a
    // comparison. Reading it as null avoids that.
    if (Lit("NaN")) {
      v->type = Json::Type::Null;
      return true;
    }
    char* end = nullptr;
    // What is left must be a number. If strtod consumes nothing, the text is malformed; otherwise
    // `end` gives the new cursor.
    v->n = std::strtod(t_.c_str() + i_, &end);
    if (end == t_.c_str() + i_) return false;
    v->type = Json::Type::Number;
    i_ = static_cast<size_t>(end - t_.c_str());
    return true;
  }

  // A reference, not a copy: the text must outlive the reader.
  const std::string& t_;
  size_t i_ = 0;
};

inline bool ParseJson(const std::string& text, Json* out) { return JsonReader(text).Parse(out); }

}  // namespace orv::table::testing
