#include "show/markup.h"

#include <array>

#include "show/text_util.h"

namespace orv::show {

namespace {

constexpr std::array<std::string_view, 16> kFormattingCodes = {
    "[BOLD:]", "[:BOLD]", "[ITAL:]", "[:ITAL]", "[UND:]",  "[:UND]",  "[SUP:]",  "[:SUP]",
    "[SUB:]",  "[:SUB]",  "[:NB:]",  "[:CAP]",  "[CAP:]",  "[:FCAP]", "[FCAP:]", "[:TAB:]"};
constexpr std::array<std::string_view, 2> kSmallCapitalCodes = {"[SCAP:]", "[:SCAP]"};
constexpr std::array<std::string_view, 4> kLinkCodes = {"[EMAIL:]", "[:EMAIL]", "[WEB:]",
                                                        "[:WEB]"};
constexpr std::array<std::string_view, 20> kFontCodes = {
    "[FONTT:]", "[:FONTT]", "[FONTS:]", "[:FONTS]", "[FONTG:]", "[:FONTG]", "[FONTD:]",
    "[:FONTD]", "[FONTL:]", "[:FONTL]", "[FONTM:]", "[:FONTM]", "[FONTE:]", "[:FONTE]",
    "[FONTB:]", "[:FONTB]", "[FONTI:]", "[:FONTI]", "[FONTP:]", "[:FONTP]"};

constexpr std::string_view kSizeOpen = "[SIZE:]";
constexpr std::string_view kSizeClose = "[:SIZE]";

template <size_t N>
void ReplaceCodes(std::string* text, const std::array<std::string_view, N>& codes,
                  std::string_view spacer) {
  for (std::string_view code : codes) *text = ReplaceAll(*text, code, spacer);
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// "[SIZE:]12;text[:SIZE]" -> "text": both tags and the size value through
// its semicolon go; without a semicolon between the tags only the tags go.
void RemoveSizeBlocks(std::string* text) {
  while (true) {
    const size_t open = text->find(kSizeOpen);
    const size_t close = text->find(kSizeClose);
    if (open == std::string::npos || close == std::string::npos) return;
    if (close < open) {
      text->erase(close, kSizeClose.size());
      text->erase(open - kSizeClose.size(), kSizeOpen.size());
      continue;
    }
    const size_t semicolon = text->find(';', open);
    const bool has_value = semicolon != std::string::npos && semicolon < close;
    text->erase(close, kSizeClose.size());
    text->erase(open, has_value ? semicolon - open + 1 : kSizeOpen.size());
  }
}

}  // namespace

std::string dels1(std::string_view text, std::string_view name) {
  std::string out(text);
  const std::string open = "[" + std::string(name) + ":]";
  const std::string close = "[:" + std::string(name) + "]";
  while (true) {
    const size_t begin = out.find(open);
    if (begin == std::string::npos) return out;
    const size_t end = out.find(close, begin + open.size());
    if (end == std::string::npos) return out;
    const size_t from = (begin > 0 && out[begin - 1] == ' ') ? begin - 1 : begin;
    out.erase(from, end + close.size() - from);
  }
}

std::string nc(std::string_view input, std::string_view spacer, bool keep_links, bool preview) {
  if (!Contains(input, "[:") && !Contains(input, ":]")) return std::string(input);
  std::string text(input);
  text = ReplaceAll(text, "[:CR:]", spacer);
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

}  // namespace orv::show
