// JSON string literals (RFC 8259) for every JSON line the programs write: the
// tools' reports and the viewer's trace. Standard library only.
//
// Escaped: the quote and the backslash; newline, return and tab as \n \r \t;
// every other control character and DEL as \u00xx (lower-case hex). Valid
// UTF-8 passes through unchanged. A byte that does not begin or continue a
// valid UTF-8 sequence (stray continuation bytes, overlong forms, surrogates,
// code points past U+10FFFF, a sequence cut short) becomes U+FFFD, one for
// each maximal invalid run of a sequence as Unicode recommends, so that the
// output is always valid JSON.
#pragma once

#include <string>
#include <string_view>

namespace orv::os {

// Appends `text` to `out` as a quoted JSON string.
void AppendJsonString(std::string_view text, std::string* out);

// `text` as a quoted JSON string.
std::string JsonString(std::string_view text);

}  // namespace orv::os
