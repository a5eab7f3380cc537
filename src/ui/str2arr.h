// Splitting a delimited text into an array of values; no Qt.
#pragma once

#include <string_view>
#include <vector>

#include "platform/table/value.h"

namespace orv::ui {

// The numeric value of the number a text starts with, as FoxPro's VAL reads it:
// leading blanks, a sign, digits, a decimal point and an exponent; 0 when the
// text does not start with a number.
double NumericValue(std::string_view text);

// Fills `out` with the elements of `text` split at `delimiter` and returns their
// count as a number. Type "N" makes numbers, "I" whole numbers, anything else
// texts. An empty delimiter is ","; an empty text returns an empty text and
// leaves `out` unchanged. A delimiter at the very end adds no empty element.
Value str2arr(std::vector<Value>* out, std::string_view text, std::string_view type = "",
              std::string_view delimiter = ",");

}  // namespace orv::ui
