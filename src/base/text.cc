/*
 * Upper-cases, trims and decodes byte strings, leaving the input unchanged.
 */
#include "base/text.h"

#include <cctype>

namespace orv {

std::string Upper(std::string_view s) {
  std::string out(s);
  // std::toupper is undefined for negative values other than EOF, which a plain char above 0x7F
  // may be.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string TrimSpacesAndTabs(std::string_view s) {
  const size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const size_t end = s.find_last_not_of(" \t");
  return std::string(s.substr(begin, end - begin + 1));
}

// `i` must lie inside `s`, as the lead byte is read unchecked. *cp is written only on success.
size_t Utf8SequenceAt(std::string_view s, size_t i, char32_t* cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char lead = b(0);
  size_t n;
  char32_t v;
  if (lead < 0x80) {
    *cp = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    n = 2, v = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3, v = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, v = lead & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    v = v << 6 | (b(k) & 0x3F);
  }
  // Smallest code point allowed for each length: C0 80 decodes to 0 in two bytes, below 0x80, and
  // is refused as overlong.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return n;
}

}  // namespace orv
