#include "genealogy/soundex.h"

#include "genealogy/dmsoundex.h"

namespace orv::genealogy {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsHW(char c) { return c == 'H' || c == 'W' || c == 'h' || c == 'w'; }

// The Soundex digit of a letter; '0' for vowels, '-' for H and W (passed
// over), 0 for what is not a letter.
char DigitOf(char c) {
  switch (ToUpper(c)) {
    case 'B':
    case 'F':
    case 'P':
    case 'V':
      return '1';
    case 'C':
    case 'G':
    case 'J':
    case 'K':
    case 'Q':
    case 'S':
    case 'X':
    case 'Z':
      return '2';
    case 'D':
    case 'T':
      return '3';
    case 'L':
      return '4';
    case 'M':
    case 'N':
      return '5';
    case 'R':
      return '6';
    case 'A':
    case 'E':
    case 'I':
    case 'O':
    case 'U':
    case 'Y':
      return '0';
    case 'H':
    case 'W':
      return '-';
    default:
      return 0;
  }
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// The text from the 1-based position `from` on, leading blanks removed.
std::string_view From(std::string_view s, size_t from) {
  return from - 1 >= s.size() ? std::string_view() : TrimLeft(s.substr(from - 1));
}

// Character at 1-based position `i`, 0 past the end.
char At(std::string_view s, size_t i) { return i - 1 < s.size() ? s[i - 1] : 0; }

// H and W after the first character replaced by "A" (as vowels) or removed.
std::string ReplaceHW(std::string_view s, bool as_vowels) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && IsHW(s[i])) {
      if (as_vowels) out += 'A';
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string Soundex(std::string_view word) {
  size_t i = 0;
  while (i < word.size() && !IsLetter(word[i])) ++i;
  if (i == word.size()) return std::string();
  std::string code(1, ToUpper(word[i]));
  char last = DigitOf(word[i]);
  for (++i; i < word.size() && code.size() < 4; ++i) {
    char d = DigitOf(word[i]);
    if (d == 0 || d == '-') continue;  // not coded and no separator
    if (d == '0') {
      last = '0';  // a vowel separates equal digits
      continue;
    }
    if (d != last) code += d;
    last = d;
  }
  code.resize(4, '0');
  return code;
}

std::string CleanNameForSoundex(std::string_view word, const SoundexSettings& s) {
  std::string_view text = TrimBlanks(word);
  // A prefix is only dropped when a name remains after it: without this
  // guard short names such as "Lee" or "Li" would lose every letter.
  auto keep_from = [&text](size_t from) {
    std::string_view rest = From(text, from);
    if (rest.empty()) return false;
    text = rest;
    return true;
  };
  if (s.flag4) {
    size_t blank = text.find(' ');
    if ((blank == 1 || blank == 2) && blank + 1 < text.size()) text = TrimLeft(text.substr(blank));
  } else {
    bool dropped = false;
    if (s.flag8) {
      if (!IsUpper(At(text, 2)) && !IsLower(At(text, 3))) {
        dropped = keep_from(3);
      } else if (!IsUpper(At(text, 3)) && !IsLower(At(text, 4))) {
        dropped = keep_from(4);
      }
    }
    if (s.flag32 && !dropped) {
      if (text.size() >= 2 && ToUpper(text[0]) == 'M' && ToUpper(text[1]) == 'C') {
        keep_from(3);
      } else if (text.substr(0, 3) == "Mac" && !IsLower(At(text, 4))) {
        keep_from(4);
      }
    }
  }
  std::string out(text);
  if (s.flag1) {
    out = ReplaceHW(out, true);
  } else if (s.flag2) {
    out = ReplaceHW(out, false);
  }
  if (s.flag64 && out.size() >= 2) {
    std::string probe = std::string("A") + out[0] + "A" + out[1];
    std::string code = Soundex(probe);
    // Built anew rather than with insert(1, "A"), which GCC 12 wrongly
    // reports as an overlapping copy (-Wrestrict).
    if (code.size() == 4 && code[1] == code[2] && code[1] != '0')
      out = out.substr(0, 1) + "A" + out.substr(1);
  }
  return out;
}

std::string nsoundex(std::string_view word, const SoundexSettings& s, DmSoundex* dm) {
  if (s.method != 1) return dm ? dm->dmsoundex(word) : std::string();
  switch (s.option) {
    case 0:
      return Soundex(word);
    case 1:
      return Soundex(ReplaceHW(word, true));
    case 2:
      return Soundex(ReplaceHW(word, false));
    default:
      break;
  }
  std::string code = Soundex(CleanNameForSoundex(word, s));
  if (s.flag16 && code.size() == 4) {
    const char d1 = code[1], d2 = code[2], d3 = code[3];
    if (d2 == d3) code = code.substr(0, 3) + "0";
    if (d1 == d2) code = code.substr(0, 2) + code[3] + "0";
  }
  return code;
}

std::string nsoundex(std::string_view word, const SoundexSettings* app_settings, DmSoundex* dm) {
  if (!app_settings) return std::string();
  return nsoundex(word, *app_settings, dm);
}

}  // namespace orv::genealogy
