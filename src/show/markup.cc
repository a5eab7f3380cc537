#include "show/markup.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "show/text_util.h"

namespace orv::show {

namespace {

constexpr std::array<std::string_view, 16> kFormattingCodes = {
    "[BOLD:]", "[:BOLD]", "[ITAL:]", "[:ITAL]", "[UND:]", "[:UND]",  "[SUP:]",  "[:SUP]",
    "[SUB:]",  "[:SUB]",  "[:NB:]",  "[:CAP]",  "[CAP:]", "[:FCAP]", "[FCAP:]", "[:TAB:]"};
constexpr std::array<std::string_view, 2> kSmallCapitalCodes = {"[SCAP:]", "[:SCAP]"};
constexpr std::array<std::string_view, 4> kLinkCodes = {"[EMAIL:]", "[:EMAIL]", "[WEB:]", "[:WEB]"};
constexpr std::array<std::string_view, 20> kFontCodes = {
    "[FONTT:]", "[:FONTT]", "[FONTS:]", "[:FONTS]", "[FONTG:]", "[:FONTG]", "[FONTD:]",
    "[:FONTD]", "[FONTL:]", "[:FONTL]", "[FONTM:]", "[:FONTM]", "[FONTE:]", "[:FONTE]",
    "[FONTB:]", "[:FONTB]", "[FONTI:]", "[:FONTI]", "[FONTP:]", "[:FONTP]"};

constexpr std::string_view kSizeOpen = "[SIZE:]";
constexpr std::string_view kSizeClose = "[:SIZE]";

// True when `text` holds `code`; a text with no "[" at all holds none.
bool Holds(std::string_view text, std::string_view code) {
  return text.find(code) != std::string_view::npos;
}

// Replaces each code in turn, as one pass per code would, but skips the
// passes of codes the text does not hold: which codes a text holds is read
// in one scan, and read again after a replacement only when the spacer can
// make new codes with the text around it (empty, or holding brackets).
template <size_t N>
void ReplaceCodes(std::string* text, const std::array<std::string_view, N>& codes,
                  std::string_view spacer) {
  const bool spacer_joins = spacer.empty() || spacer.find_first_of("[]:") != std::string_view::npos;
  std::array<bool, N> held{};
  const auto scan = [&] {
    held.fill(false);
    const std::string_view t(*text);
    for (size_t at = t.find('['); at != std::string_view::npos; at = t.find('[', at + 1)) {
      for (size_t i = 0; i < N; ++i) {
        if (!held[i] && t.compare(at, codes[i].size(), codes[i]) == 0) held[i] = true;
      }
    }
  };
  scan();
  for (size_t i = 0; i < N; ++i) {
    if (!held[i]) continue;
    *text = ReplaceAll(*text, codes[i], spacer);
    if (spacer_joins) scan();
  }
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// "[SIZE:]12;text[:SIZE]" -> "text": both tags and the size value through
// its semicolon go; without a semicolon between the tags only the tags go.
//
// The n-th opening tag pairs with the n-th closing tag: each round of "take
// the first of each and remove them" removes one of each, and a size value
// removed with its opening tag can swallow only opening tags (it ends before
// the first closing tag and tags hold no semicolon). So all tags are found
// in one scan, paired, and the text is copied once around what goes: linear
// in the text, where erasing round by round was quadratic. A tag that only
// appears once the text around a removed one closes up is found by another
// scan; a text built to need ever more scans stops after a few.
bool RemoveSizeBlocksOnce(std::string* text) {
  const std::string_view t(*text);
  std::vector<size_t> opens, closes, semicolons;
  for (size_t at = t.find('['); at != std::string_view::npos; at = t.find('[', at + 1)) {
    if (t.compare(at, kSizeOpen.size(), kSizeOpen) == 0)
      opens.push_back(at);
    else if (t.compare(at, kSizeClose.size(), kSizeClose) == 0)
      closes.push_back(at);
  }
  if (opens.empty() || closes.empty()) return false;
  for (size_t at = t.find(';'); at != std::string_view::npos; at = t.find(';', at + 1))
    semicolons.push_back(at);

  std::vector<std::pair<size_t, size_t>> gone;  // [begin, end) ranges, may overlap
  size_t next_open = 0;
  for (size_t close : closes) {
    if (next_open == opens.size()) break;
    const size_t open = opens[next_open++];
    gone.emplace_back(close, close + kSizeClose.size());
    if (close < open) {
      gone.emplace_back(open, open + kSizeOpen.size());
      continue;
    }
    const auto semi = std::lower_bound(semicolons.begin(), semicolons.end(), open);
    if (semi != semicolons.end() && *semi < close) {
      gone.emplace_back(open, *semi + 1);
      // Opening tags inside the removed value are gone with it.
      while (next_open < opens.size() && opens[next_open] < *semi) ++next_open;
    } else {
      gone.emplace_back(open, open + kSizeOpen.size());
    }
  }
  std::sort(gone.begin(), gone.end());
  std::string out;
  out.reserve(t.size());
  size_t copied = 0;
  for (const auto& [begin, end] : gone) {
    if (begin > copied) out.append(t.substr(copied, begin - copied));
    copied = std::max(copied, end);
  }
  out.append(t.substr(std::min(copied, t.size())));
  *text = std::move(out);
  return true;
}

void RemoveSizeBlocks(std::string* text) {
  constexpr int kMaxScans = 16;
  for (int scan = 0; scan < kMaxScans && RemoveSizeBlocksOnce(text); ++scan) {
  }
}

}  // namespace

std::string dels1(std::string_view text, std::string_view name) {
  const std::string open = "[" + std::string(name) + ":]";
  const std::string close = "[:" + std::string(name) + "]";
  // The text is copied once, around the blocks. After a block is dropped
  // the text closes up over it, and a tag may form across that junction;
  // the bytes on both sides of it are looked at for one, as a search from
  // the start of the shortened text would find it. Linear in the text,
  // where erasing block by block was quadratic.
  size_t read = text.find(open);
  if (read == std::string_view::npos) return std::string(text);
  std::string out(text.substr(0, read));
  out.reserve(text.size());
  size_t in_out = 0;  // bytes of the current opening tag already in `out`
  while (true) {
    const size_t begin = out.size() - in_out;
    const size_t end = text.find(close, read + open.size() - in_out);
    if (end == std::string_view::npos) break;
    const size_t from = (begin > 0 && out[begin - 1] == ' ') ? begin - 1 : begin;
    out.resize(from);
    read = end + close.size();
    // An opening tag across the junction starts in the last bytes of `out`.
    const size_t tail = std::min(out.size(), open.size() - 1);
    std::string probe = out.substr(out.size() - tail);
    probe.append(text.substr(read, open.size() - 1));
    const size_t across = probe.find(open);
    if (across != std::string::npos && across < tail) {
      in_out = tail - across;
      continue;
    }
    const size_t next = text.find(open, read);
    if (next == std::string_view::npos) break;
    out.append(text.substr(read, next - read));
    read = next;
    in_out = 0;
  }
  out.append(text.substr(read));
  return out;
}

std::string nc(std::string_view input, std::string_view spacer, bool keep_links, bool preview) {
  if (!Contains(input, "[:") && !Contains(input, ":]")) return std::string(input);
  std::string text(input);
  if (Holds(text, "[:CR:]")) text = ReplaceAll(text, "[:CR:]", spacer);
  if (!preview) ReplaceCodes(&text, kFormattingCodes, spacer);
  ReplaceCodes(&text, kSmallCapitalCodes, spacer);
  if (keep_links) ReplaceCodes(&text, kLinkCodes, spacer);
  if (Contains(text, "[:FONT") || Contains(text, "[FONT")) ReplaceCodes(&text, kFontCodes, spacer);

  text = dels1(text, "MEMO");
  RemoveSizeBlocks(&text);
  text = dels1(text, "CIT");
  text = dels1(text, "HID");
  text = dels1(text, "HTML");
  if (!keep_links) {
    text = dels1(text, "WEB");
    text = dels1(text, "EMAIL");
  }
  text = dels1(text, "INDEX");
  return text;
}

std::string ClearText(std::string_view input) {
  constexpr std::string_view kMarker = "Caption:";
  const std::string stripped(TrimBlanks(nc(input, " ")));
  size_t marker = FindIgnoreCase(stripped, kMarker);
  if (marker == std::string::npos) return stripped;

  std::string pieces;
  while (marker != std::string::npos) {
    const size_t begin = marker + kMarker.size();
    const size_t next = FindIgnoreCase(stripped, kMarker, begin);
    pieces.append(stripped, begin, (next == std::string::npos ? stripped.size() : next) - begin);
    marker = next;
  }
  return std::string(TrimBlanks(ReplaceAll(pieces, "  ", " ")));
}

std::string BoundForLayout(std::string_view text, size_t max_bytes, bool* cut) {
  constexpr size_t kLongestRun = 128;
  constexpr std::string_view kBreak = "\xE2\x80\x8B";  // U+200B ZERO WIDTH SPACE
  const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  size_t end = text.size();
  const bool cutting = end > max_bytes;
  if (cutting) {
    end = max_bytes;
    while (end > 0 && continuation(text[end])) --end;
  }
  if (cut) *cut = cutting;
  std::string out;
  out.reserve(end + end / kLongestRun * kBreak.size() + 8);
  size_t run = 0;
  for (size_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      run = 0;
    } else if (++run > kLongestRun && !continuation(c)) {
      out.append(kBreak);
      run = 1;
    }
    out.push_back(c);
  }
  if (cutting) out.append(" \xE2\x80\xA6");  // " …"
  return out;
}

}  // namespace orv::show
