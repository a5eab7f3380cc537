// Small text routines every layer uses on the program's byte strings.
#pragma once

#include <string>
#include <string_view>

namespace orv {

// Every byte in upper case as std::toupper reads it.
std::string Upper(std::string_view s);
// Without the spaces and tabs at either end.
std::string TrimSpacesAndTabs(std::string_view s);

}  // namespace orv
