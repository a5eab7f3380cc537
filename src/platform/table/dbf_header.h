// The fixed 32-byte header at the start of every ".dbf".
//
//   offset size  meaning
//   0      1     version byte (0x03, 0x83, 0xF5, 0xFB, 0x30, 0x31, 0x32)
//   1      3     date of last update: year, month, day; FoxPro stores the
//                year modulo 100 (2002 as 2), some writers year - 1900
//   4      4     record count, little-endian
//   8      2     header length (everything before the first record), LE
//   10     2     record length, deletion mark included, LE
//   12     16    reserved
//   28     1     table flags: 0x01 structural index, 0x02 memo, 0x04 database
//   29     1     code-page mark
//   30     2     reserved
//
// Field descriptors follow (field_descriptor.h), then the terminator 0x0D,
// then for Visual FoxPro the 263-byte back-link to a database container.
// Records follow the header; an optional 0x1A ends the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/table/status.h"

namespace orv::table {

constexpr size_t kDbfHeaderSize = 32;
constexpr size_t kVfpBacklinkSize = 263;
constexpr uint8_t kFieldTerminator = 0x0D;
constexpr uint8_t kEndOfFile = 0x1A;

constexpr uint8_t kFlagStructuralIndex = 0x01;
constexpr uint8_t kFlagMemo = 0x02;
constexpr uint8_t kFlagDatabase = 0x04;

struct DbfHeader {
  uint8_t version = 0x30;
  uint8_t update_year = 0;  // as stored; see update_full_year()
  uint8_t update_month = 1;
  uint8_t update_day = 1;
  uint32_t record_count = 0;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  uint8_t flags = 0;
  uint8_t code_page_mark = 0;

  bool is_visual_foxpro() const { return version == 0x30 || version == 0x31 || version == 0x32; }
  // Versions whose memo pointers are 10 ASCII digits instead of 4 binary bytes.
  bool ascii_memo_pointers() const { return !is_visual_foxpro(); }
  // True for the versions this engine knows.
  bool known_version() const;
  // The version byte says the table has a memo file.
  bool has_memo() const;

  // Reads the 32 bytes at `bytes` (the caller checks the size).
  static DbfHeader Parse(const uint8_t* bytes);
  void Serialize(uint8_t* bytes) const;  // writes 32 bytes
  void SetUpdateDateToday();
  // The stored year as a full year: 0-79 are 2000-2079, 80-99 1980-1999,
  // 100 and more count from 1900.
  int update_full_year() const {
    return update_year < 80 ? 2000 + update_year : 1900 + update_year;
  }
};

}  // namespace orv::table
