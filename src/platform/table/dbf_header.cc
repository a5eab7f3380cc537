/*
 * Converts the fixed table header between its stored bytes and a DbfHeader, with multi-byte
 * numbers low byte first. Parse and Serialize share the same offsets, so a field moved in one must
 * move in the other. Neither checks the version, which callers can test with known_version().
 */
#include "platform/table/dbf_header.h"

#include <chrono>
#include <cstring>

namespace orv::table {
namespace {
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

bool DbfHeader::known_version() const {
  switch (version) {
    case 0x03:
    case 0x83:
    case 0xF5:
    case 0xFB:
    case 0x30:
    case 0x31:
    case 0x32:
      return true;
    default:
      return false;
  }
}

// Visual FoxPro tables show a memo by a flag bit; for the other versions the version byte alone
// decides and flags is ignored.
bool DbfHeader::has_memo() const {
  if (is_visual_foxpro()) return (flags & kFlagMemo) != 0;
  return version == 0x83 || version == 0xF5;
}

DbfHeader DbfHeader::Parse(const uint8_t* b) {
  DbfHeader h;
  h.version = b[0];
  h.update_year = b[1];
  h.update_month = b[2];
  h.update_day = b[3];
  h.record_count = Le32(b + 4);
  h.header_length = Le16(b + 8);
  h.record_length = Le16(b + 10);
  h.flags = b[28];
  h.code_page_mark = b[29];
  return h;
}

void DbfHeader::Serialize(uint8_t* b) const {
  // Also zeroes the reserved bytes, which Parse does not keep.
  std::memset(b, 0, kDbfHeaderSize);
  b[0] = version;
  b[1] = update_year;
  b[2] = update_month;
  b[3] = update_day;
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(record_count >> (8 * i));
  b[8] = static_cast<uint8_t>(header_length);
  b[9] = static_cast<uint8_t>(header_length >> 8);
  b[10] = static_cast<uint8_t>(record_length);
  b[11] = static_cast<uint8_t>(record_length >> 8);
  b[28] = flags;
  b[29] = code_page_mark;
}

void DbfHeader::SetUpdateDateToday() {
  using namespace std::chrono;
  // system_clock counts in UTC, so the stored day is the UTC day.
  const year_month_day ymd{floor<days>(system_clock::now())};
  update_year = static_cast<uint8_t>(static_cast<int>(ymd.year()) % 100);  // as FoxPro does
  update_month = static_cast<uint8_t>(static_cast<unsigned>(ymd.month()));
  update_day = static_cast<uint8_t>(static_cast<unsigned>(ymd.day()));
}

}  // namespace orv::table
