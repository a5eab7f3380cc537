// Index keys as FoxPro stores them: fixed-length byte strings that sort
// with memcmp (machine collation).
//
//   character  the text in the table's code page, blank padded or cut
//   numeric    8 bytes: the IEEE double big-endian, sign bit flipped for
//              values >= 0, every bit flipped for negative values
//              (N, F, B, Y fields and numbers computed by expressions)
//   integer    4 bytes: big-endian with the sign bit flipped (I fields)
//   date       the numeric form of the Julian day number (empty date: 0)
//   date-time  the numeric form of Julian day + fraction of the day
//   logical    1 byte, "T" or "F"
// A tag over nullable fields (option 0x02) puts one marker byte in front:
// 0x80 for a value, 0x00 for null (the rest of a null key is fill bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/table/status.h"
#include "platform/table/value.h"

namespace orv::table {

enum class KeyType : uint8_t { kCharacter, kNumeric, kInteger, kDate, kDateTime, kLogical };

struct KeyFormat {
  KeyType type = KeyType::kCharacter;
  int length = 0;  // whole key, marker byte included
  bool nullable = false;

  // Byte that stands for dropped trailing bytes in leaf nodes.
  char fill() const { return type == KeyType::kCharacter ? ' ' : '\0'; }
  int value_length() const { return length - (nullable ? 1 : 0); }
};

// Sortable 8-byte form of a double and of a 4-byte integer.
std::string EncodeDoubleKey(double v);
std::string EncodeIntegerKey(int32_t v);
double DecodeDoubleKey(std::string_view bytes);

// The key of `value` (text already in the table's code page) in `format`.
// kInvalidArgument when the value's kind cannot form such a key.
Status EncodeKey(const Value& value, const KeyFormat& format, std::string* out);

// The bytes a SEEK compares: the full key when `exact` or for non-character
// keys; for a character key without `exact`, the given text unpadded (cut
// to the key length), so that it matches as a prefix.
Status EncodeSeekKey(const Value& value, const KeyFormat& format, bool exact, std::string* out);

const char* KeyTypeName(KeyType type);

}  // namespace orv::table
