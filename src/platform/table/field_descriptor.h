// The 32-byte field descriptors that follow the ".dbf" header.
//
//   offset size  meaning
//   0      11    name, ASCII, zero-padded
//   11     1     type letter (C N F I L D T Y B M G W V Q, '0' = _NullFlags)
//   12     4     Visual FoxPro: offset of the field in the record (LE);
//                older versions: unused
//   16     1     width in bytes
//   17     1     decimals
//   18     1     flags: 0x01 system, 0x02 nullable, 0x04 binary, 0x08 autoinc
//   19     4     autoincrement: next value (LE)
//   23     1     autoincrement: step
//   24     8     reserved
//
// Visual FoxPro keeps one bit per nullable field and one per V/Q field in
// the hidden _NullFlags field, in field order; a nullable V/Q field has its
// length bit first, then its null bit. A set length bit means the value is
// shorter than the field and its length is in the field's last byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/table/dbf_header.h"
#include "platform/table/status.h"
#include "platform/table/table.h"

namespace orv::table {

constexpr size_t kFieldDescriptorSize = 32;
constexpr uint8_t kFieldFlagSystem = 0x01;
constexpr uint8_t kFieldFlagNullable = 0x02;
constexpr uint8_t kFieldFlagBinary = 0x04;
constexpr uint8_t kFieldFlagAutoinc = 0x08;

// Where a user field lives in a record.
struct FieldSlot {
  uint32_t offset = 0;      // from the start of the record (the deletion mark is byte 0)
  int null_bit = -1;        // bit in _NullFlags, -1 when the field has none
  int length_bit = -1;      // V/Q: bit saying the value is shorter than the field
  uint32_t descriptor = 0;  // position of the field's descriptor (0 = first)
};

struct TableLayout {
  std::vector<FieldDef> fields;  // user fields
  std::vector<FieldSlot> slots;  // parallel to fields
  uint32_t null_flags_offset = 0;
  uint32_t null_flags_width = 0;  // 0: the table has no _NullFlags field
  uint32_t descriptors_end = 0;   // offset of the 0x0D terminator
  uint32_t record_length = 0;     // computed from the field widths
};

// True for the memo-pointer types (M, G, W) and B in tables before Visual FoxPro.
bool IsMemoType(FieldType type, const DbfHeader& header);

// Parses the descriptors in header bytes [32, header.header_length).
// `bytes` holds exactly the header (header_length bytes).
Status ParseFieldDescriptors(const DbfHeader& header, const uint8_t* bytes, size_t size,
                             const std::string& path, TableLayout* out);

// Lays out `fields` for a new table of `version`: checks names, types and
// widths, adds _NullFlags when a field is nullable, computes offsets.
Status PlanLayout(TableVersion version, const std::vector<FieldDef>& fields, TableLayout* out);

// Writes the descriptors of `layout` (with _NullFlags) and the terminator.
std::vector<uint8_t> SerializeFieldDescriptors(const TableLayout& layout, bool visual_foxpro);

}  // namespace orv::table
