#include "show/property_string.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "show/text_util.h"

namespace orv::show {

namespace {

bool StartsWithLineBreak(std::string_view text) {
  return text.size() >= 2 && text[0] == '\r' && text[1] == '\n';
}

// Where a search for line break + key + "=" matches in the text as the
// routines see it: with a line break put in front when it has none. Returns
// the offset in `text` of the first character after the equals sign, or
// npos. `key_begin` receives the offset of the stored key (which may lie at
// the virtual start, 0).
size_t FindEntry(std::string_view key, std::string_view text, size_t* key_begin) {
  const size_t needle_tail = key.size() + 1;  // key and '='
  auto matches_at = [&](size_t pos) {
    if (pos + needle_tail > text.size()) return false;
    if (!EqualsIgnoreCase(text.substr(pos, key.size()), key)) return false;
    return text[pos + key.size()] == '=';
  };
  if (!StartsWithLineBreak(text) && matches_at(0)) {
    *key_begin = 0;
    return needle_tail;
  }
  // Every other match begins at a carriage return followed by a line feed.
  const char* base = text.data();
  size_t pos = 0;
  while (pos < text.size()) {
    const void* cr = std::memchr(base + pos, '\r', text.size() - pos);
    if (cr == nullptr) break;
    const size_t at = static_cast<size_t>(static_cast<const char*>(cr) - base);
    if (at + 1 < text.size() && text[at + 1] == '\n' && matches_at(at + 2)) {
      *key_begin = at + 2;
      return at + 2 + needle_tail;
    }
    pos = at + 1;
  }
  return std::string_view::npos;
}

std::string_view ValueAt(std::string_view text, size_t value_begin) {
  const size_t end = text.find('\r', value_begin);
  return text.substr(value_begin,
                     (end == std::string_view::npos ? text.size() : end) - value_begin);
}

std::string WithLeadingLineBreak(std::string_view text) {
  if (StartsWithLineBreak(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 2);
  out.append(kLineBreak);
  out.append(text);
  return out;
}

// Pairs of line breaks collapse into one until the length stays.
void CollapseLineBreaks(std::string* text) {
  while (true) {
    const size_t before = text->size();
    *text = ReplaceAll(*text, "\r\n\r\n", "\r\n");
    if (text->size() == before) return;
  }
}

void DropOneLeadingLineBreak(std::string* text) {
  if (StartsWithLineBreak(*text)) text->erase(0, 2);
}

// Shared body of SetPrExh and DelPrExh: `text` with the entry of `key`
// replaced by `new_entry` (wherever the old entry's exact text occurs), or
// with a line break and `new_entry` appended when the key is absent.
std::string ReplaceEntry(std::string_view key, std::string_view text, std::string_view new_entry) {
  std::string work = WithLeadingLineBreak(text);
  size_t key_begin = 0;
  const size_t value_begin = FindEntry(key, work, &key_begin);
  if (value_begin == std::string_view::npos) {
    work.append(kLineBreak);
    work.append(new_entry);
    return work;
  }
  const std::string_view old_value = ValueAt(work, value_begin);
  // The old entry as stored: line break, key in its stored spelling, '=',
  // old value. key_begin >= 2 because `work` begins with a line break.
  const std::string old_entry(std::string_view(work).substr(
      key_begin - 2, value_begin + old_value.size() - (key_begin - 2)));
  return ReplaceAll(work, old_entry, new_entry);
}

}  // namespace

std::string_view GetPrExhView(std::string_view key, std::string_view text) {
  size_t key_begin = 0;
  const size_t value_begin = FindEntry(key, text, &key_begin);
  if (value_begin == std::string_view::npos) return {};
  return ValueAt(text, value_begin);
}

std::string GetPrExh(std::string_view key, std::string_view text) {
  return std::string(GetPrExhView(key, text));
}

std::string SetPrExh(std::string_view key, std::string_view value, std::string_view default_value,
                     std::string_view text) {
  std::string new_entry;
  if (value != default_value) {
    new_entry.append(kLineBreak);
    new_entry.append(TrimBlanks(key));
    new_entry.push_back('=');
    new_entry.append(TrimBlanks(value));
  }
  std::string result = ReplaceEntry(key, text, new_entry);
  CollapseLineBreaks(&result);
  DropOneLeadingLineBreak(&result);
  return result;
}

std::string SetPrExh(std::string_view key, const Value& value, std::string_view default_value,
                     std::string_view text) {
  return SetPrExh(key, std::string_view(PrintedForm(value)), default_value, text);
}

std::string DelPrExh(std::string_view key, std::string_view text) {
  std::string result = ReplaceEntry(key, text, {});
  DropOneLeadingLineBreak(&result);
  CollapseLineBreaks(&result);
  return result;
}

std::string SetPrExhOld(std::string_view key, const Value& value, std::string_view text) {
  const std::string printed = PrintedForm(value);
  std::string new_line(TrimBlanks(key));
  new_line.push_back('=');
  new_line.append(TrimBlanks(printed));

  // The last line holding the key anywhere in it; an empty key is in none.
  std::string_view found;
  bool have = false;
  if (!key.empty()) {
    size_t begin = 0;
    while (begin <= text.size()) {
      size_t end = text.find(kLineBreak, begin);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view line = text.substr(begin, end - begin);
      if (FindIgnoreCase(line, key) != std::string_view::npos) {
        found = line;
        have = true;
      }
      if (end == text.size()) break;
      begin = end + kLineBreak.size();
    }
  }
  if (have) return ReplaceAll(text, found, new_line);
  if (text.empty()) return new_line;
  std::string out(text);
  out.append(kLineBreak);
  out.append(new_line);
  return out;
}

std::string SortProp(const Value& value) {
  const std::string input = value.is_text() ? value.as_text() : std::string();
  std::string work(kLineBreak);
  work.append(TrimRightBlanks(input));
  if (work.size() < 2 || work.compare(work.size() - 2, 2, kLineBreak) != 0) {
    work.append(kLineBreak);
  }
  size_t breaks = 0;
  for (size_t p = work.find(kLineBreak); p != std::string::npos; p = work.find(kLineBreak, p + 2)) {
    ++breaks;
  }
  if (breaks <= 1) return input;

  std::vector<std::string_view> lines;
  std::string_view rest(work);
  while (!rest.empty()) {
    size_t end = rest.find(kLineBreak);
    const size_t cut = end == std::string_view::npos ? rest.size() : end + 2;
    const std::string_view line = rest.substr(0, cut);
    // The empty line the leading break makes, and any empty entry, carry
    // nothing; keeping them would start the result with a line break.
    if (line != kLineBreak) lines.push_back(line);
    rest.remove_prefix(cut);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  out.reserve(work.size());
  for (std::string_view line : lines) {
    out.append(line);
    if (line.size() < 2 || line.substr(line.size() - 2) != kLineBreak) out.append(kLineBreak);
  }
  return out;
}

double GetValNum(std::string_view text, int n) {
  if (n < 1) return 0;
  size_t begin = 0;  // start of field n in text (virtual leading comma)
  for (int i = 1; i < n; ++i) {
    const size_t comma = text.find(',', begin);
    if (comma == std::string_view::npos) return 0;
    begin = comma + 1;
  }
  size_t end = text.find(',', begin);
  if (end == std::string_view::npos) end = text.size();
  return ReadNumber(text.substr(begin, end - begin));
}

double TRangeSound(const Value& percentage) {
  return -2500 + 25 * ReadNumber(PrintedForm(percentage));
}

}  // namespace orv::show
