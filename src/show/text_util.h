// Small text helpers shared by the show-data routines: blank trimming, ASCII
// case folding, the number reading of property values and the printed form
// of a value. No Qt in here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/table/value.h"

namespace orv::show {

// Blanks (spaces) removed at both ends, at the start or at the end.
std::string_view TrimBlanks(std::string_view s);
std::string_view TrimLeftBlanks(std::string_view s);
std::string_view TrimRightBlanks(std::string_view s);

// ASCII letters folded to lower case; other bytes unchanged.
char FoldCase(char c);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Position of the first occurrence of `needle` in `hay` ignoring case, npos
// when there is none.
size_t FindIgnoreCase(std::string_view hay, std::string_view needle, size_t from = 0);

// Every occurrence of `from` in `text` replaced by `to`, left to right,
// without rescanning replaced text. An empty `from` changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// The number at the start of a text: leading blanks skipped, an optional
// sign, digits with an optional decimal point; 0 when there is none.
double ReadNumber(std::string_view text);
// The integer part of ReadNumber, saturated to the range of int64_t.
int64_t ReadInteger(std::string_view text);

// "Yes" / "No" flags compare the whole value, case-sensitively, with
// trailing blanks ignored.
bool IsYes(std::string_view value);
bool IsNo(std::string_view value);

// The printed form of a value, as it is stored in a property string:
// texts unchanged, numbers without superfluous zeros, logicals ".T." / ".F.",
// dates as MM/DD/YYYY, null as ".NULL.".
std::string PrintedForm(const Value& value);

}  // namespace orv::show
