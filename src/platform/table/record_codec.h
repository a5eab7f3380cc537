// Field values in record bytes: decoding a field of a record into a Value
// and encoding a Value into a record, memo values included.
//
// Stored forms (the deletion mark is byte 0 of a record, ' ' or '*'):
//   C  text in the table's code page, blank-padded
//   V  like C; shorter values set their length bit and keep the length in
//      the last byte. Q: the same, binary
//   N F  ASCII number, right-aligned, blank when empty
//   I  int32 LE          Y  int64 LE, ten-thousandths       B  double LE
//   L  'T' 't' 'Y' 'y' / 'F' 'f' 'N' 'n' / '?' or ' ' unknown
//   D  "YYYYMMDD", blanks when empty
//   T  int32 LE Julian day, int32 LE milliseconds since midnight; day 0 empty
//   M G W (and B before Visual FoxPro)  memo block number: int32 LE in Visual
//      FoxPro, 10 ASCII digits before; 0 or blanks when empty
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/table/codepage.h"
#include "platform/table/dbf_header.h"
#include "platform/table/field_descriptor.h"
#include "platform/table/memo_file.h"
#include "platform/table/value.h"

namespace orv::table {

struct RecordContext {
  const DbfHeader* header = nullptr;
  const TableLayout* layout = nullptr;
  CodePage code_page = CodePage::FromNumber(1252);
  MemoFile* memo = nullptr;  // nullptr when the table has none
  std::string memo_problem;  // why there is no memo file, for errors
  const std::string* path = nullptr;
};

// Reads field `i` of `record` (record_length bytes) into *out.
Status DecodeField(const RecordContext& ctx, const uint8_t* record, int i, Value* out);
// Reads every field of `record` into *values, resized to the field count;
// the same values as DecodeField field by field, in a fraction of the time.
Status DecodeRecord(const RecordContext& ctx, const uint8_t* record, std::vector<Value>* values);
// Writes `value` into field `i` of `record` (and its memo into the memo file,
// reusing the blocks of the value it replaces when it fits).
Status EncodeField(const RecordContext& ctx, uint8_t* record, int i, const Value& value);
// Fills `record` with a blank record: no deletion mark, empty values.
void BlankRecord(const RecordContext& ctx, uint8_t* record);
// Memo block number stored in field `i`; 0 when empty.
Status MemoPointer(const RecordContext& ctx, const uint8_t* record, int i, uint32_t* block);

}  // namespace orv::table
