// Code pages of table text: the header's code-page mark (byte 29) and the
// conversion between a single-byte code page and UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::table {

class CodePage {
 public:
  // The code page a table's mark names. Mark 0 ("none") means the code page
  // of the machine that wrote the table: `fallback` (Windows ANSI for Visual
  // FoxPro tables, the Western European DOS page for older ones).
  static CodePage FromMark(uint8_t mark, int fallback);
  // By number (437, 850, 1252, ...); nullptr-like (number() == 0) when unknown.
  static CodePage FromNumber(int number);
  // The mark that names a code page; 0 when it has none.
  static uint8_t MarkFor(int number);

  int number() const { return number_; }
  bool known() const { return table_ != nullptr; }

  // Bytes of the code page to UTF-8, appended to *out.
  void ToUtf8(std::string_view bytes, std::string* out) const;
  // UTF-8 to the code page; characters it cannot hold become '?'.
  // Invalid UTF-8 bytes are taken as Latin-1.
  std::string FromUtf8(std::string_view utf8) const;

 private:
  CodePage(int number, const uint16_t* table) : number_(number), table_(table) {}
  int number_ = 0;
  const uint16_t* table_ = nullptr;  // 128 code points for bytes 0x80-0xFF
};

}  // namespace orv::table
