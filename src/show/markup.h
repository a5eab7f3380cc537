// The description markup cleaner. Descriptions from the genealogy
// application carry codes in square brackets: paired codes "[NAME:]" ...
// "[:NAME]" and single codes "[:NAME:]", upper case, matched exactly.
// Formatting codes become a spacer text; hidden material (memos, citations,
// hidden text, HTML, index entries and, by default, web and e-mail parts)
// is removed with its content.
#pragma once

#include <string>
#include <string_view>

namespace orv::show {

// `text` with the codes removed. `spacer` replaces each formatting code;
// `keep_links` keeps the content of web and e-mail blocks and replaces their
// tags by the spacer; `preview` leaves the formatting codes in place.
std::string nc(std::string_view text, std::string_view spacer = {}, bool keep_links = false,
               bool preview = false);

// `text` without the blocks from "[name:]" to the next "[:name]", each with
// one blank directly before its opening tag. The first opening tag without a
// closing tag after it, and everything after it, stay.
std::string dels1(std::string_view text, std::string_view name);

// A frame description as the plain text the player shows: the codes
// stripped with a blank as spacer, blanks trimmed; when the text holds
// "Caption:" markers (any case), only the pieces after them, joined.
std::string ClearText(std::string_view text);

// The most bytes of a description a window lays out: a box on screen shows
// a few hundred words, and laying out megabytes would hold the window for
// minutes.
inline constexpr size_t kMaxLaidOutBytes = 64 * 1024;

// `text` (UTF-8) made cheap to lay out: cut after `max_bytes` (on a
// character boundary, with "…" after it; *cut tells), and a zero-width
// space put into every run of more than 128 bytes without a blank, since
// text layout grows with the square of a run it cannot break.
std::string BoundForLayout(std::string_view text, size_t max_bytes = kMaxLaidOutBytes,
                           bool* cut = nullptr);

}  // namespace orv::show
