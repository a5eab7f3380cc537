// Property strings: the `key=value` lines, separated by carriage return and
// line feed, that hold every option of a frame, a show or an exhibit.
//
//   - An entry's key is the text from the start of its line to its first
//     equals sign; keys are matched ignoring case, only at a line start.
//   - A value runs from the equals sign to the next carriage return or the
//     end of the text and is returned exactly as stored.
//   - An absent key reads as the empty text; writing a key with its default
//     value removes the entry.
//
// The routines here work on a text and return a text. The forms that work on
// the `property` field of the current record of the selected table are in
// property_field.h.
#pragma once

#include <string>
#include <string_view>

#include "platform/table/value.h"

namespace orv::show {

// The entry separator.
inline constexpr std::string_view kLineBreak = "\r\n";

// Value of `key` in `text`; empty when absent.
std::string GetPrExh(std::string_view key, std::string_view text);
// The same without a copy: a view into `text`.
std::string_view GetPrExhView(std::string_view key, std::string_view text);

// `text` with the entry of `key` set to the printed form of `value`, or
// removed when that printed form equals `default_value` exactly.
std::string SetPrExh(std::string_view key, const Value& value, std::string_view default_value,
                     std::string_view text);
std::string SetPrExh(std::string_view key, std::string_view value, std::string_view default_value,
                     std::string_view text);

// `text` without the entry of `key`.
std::string DelPrExh(std::string_view key, std::string_view text);

// The older whole-line writer: the last line that contains `key` anywhere
// (ignoring case) is replaced, wherever its text occurs, by "key=value";
// without such a line the new one is appended.
std::string SetPrExhOld(std::string_view key, const Value& value, std::string_view text);

// The entries of `text` sorted by character codes, each ending with a line
// break. A value that is not text counts as empty; a text without entries
// comes back unchanged.
std::string SortProp(const Value& text);

// The `n`-th comma-separated field of `text` (from 1) read as a number; 0
// for a field beyond the last.
double GetValNum(std::string_view text, int n);

// The media-player volume (-2500 .. 0) for a percentage (0 .. 100), not
// clamped: -2500 + 25 * percentage.
double TRangeSound(const Value& percentage);

}  // namespace orv::show
