// Small text routines every layer uses on the program's byte strings.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// Every byte in upper case as std::toupper reads it.
std::string Upper(std::string_view s);
// Without the spaces and tabs at either end.
std::string TrimSpacesAndTabs(std::string_view s);
// Length of the well-formed UTF-8 sequence at s[i] (1 to 4) and its code
// point in *cp; 0 when the bytes there are not one (overlong, a surrogate,
// past U+10FFFF, cut off by the end of s).
size_t Utf8SequenceAt(std::string_view s, size_t i, char32_t* cp);

}  // namespace orv
