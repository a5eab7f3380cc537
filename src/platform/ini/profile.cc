/*
 * Holds a settings file as a list of lines, each with its own line end, and finds or changes
 * entries in that list. Parse fills the list and Serialize joins it again. No index is kept: Get
 * and Set classify the lines afresh on each call, starting with FindSection and stopping at the
 * next header, so an edit to lines_ leaves nothing else to update.
 */
#include "platform/ini/profile.h"

namespace orv::ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds A to Z only, whatever the locale; the bytes of UTF-8 sequences pass unchanged, so names
// that differ in the case of a non-ASCII letter do not match.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

ProfileDocument ProfileDocument::Parse(std::string_view bytes) {
  ProfileDocument doc;
  // A UTF-8 byte-order mark (editors on Windows write one) is no part of
  // the first line; it is written back as it was.
  if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    doc.bom_ = true;
    bytes.remove_prefix(kUtf8Bom.size());
  }
  size_t start = 0;
  // Bytes that end in a line break give no extra empty line: "a\n" becomes one line, and "a\r\nb"
  // becomes a with CR LF and b with an empty end.
  while (start < bytes.size()) {
    size_t brk = bytes.find_first_of("\r\n", start);
    if (brk == std::string_view::npos) {
      doc.lines_.push_back({std::string(bytes.substr(start)), ""});
      break;
    }
    size_t end_len = bytes[brk] == '\r' && brk + 1 < bytes.size() && bytes[brk + 1] == '\n' ? 2 : 1;
    doc.lines_.push_back(
        {std::string(bytes.substr(start, brk - start)), std::string(bytes.substr(brk, end_len))});
    start = brk + end_len;
  }
  return doc;
}

std::string ProfileDocument::Serialize() const {
  std::string out(bom_ ? kUtf8Bom : std::string_view());
  for (const Line& line : lines_) {
    out += line.text;
    out += line.end;
  }
  return out;
}

// The returned name and value are views into `text`, so they hold only while that line stays
// unmodified.
ProfileDocument::Parsed ProfileDocument::Classify(std::string_view text) {
  Parsed p;
  std::string_view t = Trim(text);
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    t.remove_prefix(1);
    // A header without its closing bracket still counts, with the rest of the line as its name;
    // text after the bracket is ignored.
    size_t close = t.find(']');
    p.kind = Kind::kSection;
    p.name = Trim(close == std::string_view::npos ? t : t.substr(0, close));
    return p;
  }
  // The first '=' splits the line, so "a = b=c" has key a and value b=c.
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  p.kind = Kind::kEntry;
  p.name = Trim(t.substr(0, eq));
  p.value = Trim(t.substr(eq + 1));
  return p;
}

int ProfileDocument::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    Parsed p = Classify(lines_[i].text);
    if (p.kind == Kind::kSection && EqualsIgnoreCase(p.name, section)) return static_cast<int>(i);
  }
  return -1;
}

std::optional<std::string> ProfileDocument::Get(std::string_view section,
                                                std::string_view key) const {
  section = Trim(section);
  key = Trim(key);
  int header = FindSection(section);
  if (header < 0) return std::nullopt;
  for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
    Parsed p = Classify(lines_[i].text);
    if (p.kind == Kind::kSection) break;
    if (p.kind != Kind::kEntry || !EqualsIgnoreCase(p.name, key)) continue;
    std::string_view v = p.value;
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
      v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
  }
  return std::nullopt;
}

void ProfileDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  std::string entry = std::string(key) + "=" + std::string(value);
  int header = FindSection(section);
  if (header < 0) {
    // New section at the end, after a blank line when the file has text.
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = kLineEnd;
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) {
      lines_.push_back({"", std::string(kLineEnd)});
    }
    lines_.push_back({"[" + std::string(section) + "]", std::string(kLineEnd)});
    lines_.push_back({entry, std::string(kLineEnd)});
    return;
  }
  // The key's line, or the place after the section's last non-blank line.
  size_t insert_at = static_cast<size_t>(header) + 1;
  // insert_at follows the last non-blank line seen. With [A], x=1, a blank line and [B], it ends
  // at 2, so a new key lands below x=1 and above the blank line.
  for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size(); ++i) {
    Parsed p = Classify(lines_[i].text);
    if (p.kind == Kind::kSection) break;
    // p.name points into the line being replaced, so the new text is built completely before the
    // assignment.
    if (p.kind == Kind::kEntry && EqualsIgnoreCase(p.name, key)) {
      // Keep the stored spelling of the key so that an update changes the value only.
      lines_[i] = {std::string(p.name) + "=" + std::string(value), std::string(kLineEnd)};
      return;
    }
    if (!Trim(lines_[i].text).empty()) insert_at = i + 1;
  }
  // A last line without an end would otherwise join with the new entry when serialized.
  if (lines_[insert_at - 1].end.empty()) lines_[insert_at - 1].end = kLineEnd;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at),
                Line{entry, std::string(kLineEnd)});
}

bool ProfileDocument::IsValidSection(std::string_view section) {
  return !Trim(section).empty() && !HasLineBreak(section) &&
         section.find(']') == std::string_view::npos;
}

// A key opening with '[' or ';' would be classified as a header or a comment when read back, and
// an '=' inside it would end it early.
bool ProfileDocument::IsValidKey(std::string_view key) {
  std::string_view t = Trim(key);
  return !t.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos &&
         t.front() != '[' && t.front() != ';';
}

bool ProfileDocument::IsValidValue(std::string_view value) { return !HasLineBreak(value); }

}  // namespace orv::ini
