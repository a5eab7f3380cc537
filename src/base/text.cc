/*
 * Changes case and trims blanks, returning new strings.
 */
#include "base/text.h"

#include <cctype>

namespace orv {

std::string Upper(std::string_view s) {
  std::string out(s);
  // std::toupper is undefined for negative values, which a plain char above 127 may be.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string TrimSpacesAndTabs(std::string_view s) {
  const size_t begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const size_t end = s.find_last_not_of(" \t");
  return std::string(s.substr(begin, end - begin + 1));
}

}  // namespace orv
