/*
 * Translates between the raw bytes of one table record and Value objects, in both directions. The
 * layout in the RecordContext gives a field's offset and the numbers of its null and length bits;
 * the field type then picks the stored form. Decoding tests the null bit first and follows a
 * non-zero memo block number into the memo file. Encoding a value builds the field's image in a
 * temporary string and copies it in last, after any memo has been written. A new record buffer
 * needs BlankRecord before EncodeField, because encoding a memo reads the pointer already stored
 * and offers its blocks for reuse.
 */
#include "platform/table/record_codec.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace orv::table {
namespace {

// Assembled unsigned, so that a set top bit is not shifted into a signed int; FE FF FF FF gives
// -2.
int32_t LeI32(const uint8_t* p) {
  uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return static_cast<int32_t>(v);
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Starts at the most significant byte, p[7], so p[0] ends up in the low eight bits.
int64_t LeI64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return static_cast<int64_t>(v);
}
void PutLe64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bits count from the low end of the first flag byte: bit 10 is mask 0x04 of byte 1. A negative
// number means the field has no such flag and reads as false, so callers need no test of their
// own.
bool GetBit(const RecordContext& ctx, const uint8_t* record, int bit) {
  if (bit < 0) return false;
  const uint32_t at = ctx.layout->null_flags_offset + static_cast<uint32_t>(bit / 8);
  return (record[at] >> (bit % 8)) & 1;
}
// A negative bit number is ignored, which lets EncodeField clear the null bit of a field that has
// none.
void SetBit(const RecordContext& ctx, uint8_t* record, int bit, bool on) {
  if (bit < 0) return;
  uint8_t& b = record[ctx.layout->null_flags_offset + static_cast<uint32_t>(bit / 8)];
  const auto mask = static_cast<uint8_t>(1u << (bit % 8));
  b = on ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
}

// Prefix of the error messages here. It dereferences ctx.path, so the path must be set before a
// decode or encode can fail.
std::string FieldName(const RecordContext& ctx, int i) {
  return *ctx.path + ": field " + ctx.layout->fields[static_cast<size_t>(i)].name;
}

// The type letter alone does not settle this: B is a double in Visual FoxPro and a memo before it,
// hence the header.
bool IsMemoField(const RecordContext& ctx, const FieldDef& f) {
  return IsMemoType(f.type, *ctx.header);
}

// Zero bytes count as blanks too, in any mix with spaces.
bool IsBlank(const uint8_t* p, int width) {
  for (int i = 0; i < width; ++i)
    if (p[i] != ' ' && p[i] != 0) return false;
  return true;
}

// Trims blanks and zero bytes, then asterisks, from both ends and parses what remains. "  **12,50"
// shrinks to "12,50", becomes "12.50" and yields 12.5.
Status DecodeNumber(const RecordContext& ctx, int i, const uint8_t* p, int width, Value* out) {
  int b = 0, e = width;
  while (b < e && (p[b] == ' ' || p[b] == 0)) ++b;
  while (e > b && (p[e - 1] == ' ' || p[e - 1] == 0)) --e;
  // Some writers pad with '*'; a field of only '*' is FoxPro's overflow mark.
  while (b < e && p[b] == '*') ++b;
  while (e > b && p[e - 1] == '*') --e;
  // An empty field and one full of asterisks both read as null, not as zero.
  if (b == e) {
    *out = Value();
    return Status::Ok();
  }
  char buf[64];
  // At most 63 characters pass, so the copy below stays inside buf.
  if (e - b >= static_cast<int>(sizeof buf))
    return Status::Corrupt(FieldName(ctx, i) + " holds a number of " + std::to_string(e - b) +
                           " characters");
  int n = 0;
  // A decimal comma is turned into the point that from_chars expects, whatever the locale.
  for (int k = b; k < e; ++k) buf[n++] = p[k] == ',' ? '.' : static_cast<char>(p[k]);
  const char* first = buf;
  // from_chars takes a leading minus but not a plus.
  if (*first == '+') ++first;
  double d = 0;
  auto [end, ec] = std::from_chars(first, buf + n, d);
  // The whole text must be consumed: "12A" would parse as 12 and stop at the A, so it is reported
  // as corrupt.
  if (ec != std::errc() || end != buf + n)
    return Status::Corrupt(FieldName(ctx, i) + " holds no number: \"" + std::string(buf, n) + "\"");
  *out = Value::number(d);
  return Status::Ok();
}

// Blanks, '0' digits and zero bytes in any mix make the empty date, so "00000000" is accepted as
// well as eight blanks. Other content must parse to a valid, non-empty date or the field is
// corrupt.
Status DecodeDate(const RecordContext& ctx, int i, const uint8_t* p, Value* out) {
  bool empty = true;
  for (int k = 0; k < 8; ++k)
    if (p[k] != ' ' && p[k] != '0' && p[k] != 0) empty = false;
  if (empty) {
    *out = Value::date(Date{});
    return Status::Ok();
  }
  Date d;
  if (!Date::from_dtos(std::string_view(reinterpret_cast<const char*>(p), 8), &d) || !d.valid() ||
      d.empty())
    return Status::Corrupt(FieldName(ctx, i) + " holds no date: \"" +
                           std::string(reinterpret_cast<const char*>(p), 8) + "\"");
  *out = Value::date(d);
  return Status::Ok();
}

// ctx.memo_problem completes the sentence, so it has to read as a clause after "but".
Status NoMemoFile(const RecordContext& ctx, int i) {
  return Status::NotFound(FieldName(ctx, i) + " points to a memo, but " + ctx.memo_problem);
}

// The value of memo field `i`, stored from `block` on (0: empty). General
// and blob fields, and memo fields marked binary, hold bytes; memo fields
// text in the table's code page, unless the block says it holds an object.
Status DecodeMemo(const RecordContext& ctx, int i, uint32_t block, Value* out) {
  const FieldDef& f = ctx.layout->fields[static_cast<size_t>(i)];
  // Only a memo field without the binary mark can yield text; the other types that get here hold
  // bytes.
  const bool binary = f.type != FieldType::kMemo || f.binary;
  // Tested before ctx.memo, so an empty field decodes even when the table has no memo file.
  if (block == 0) {
    if (binary)
      out->reset_bytes();
    else
      out->reset_text();
    return Status::Ok();
  }
  if (!ctx.memo) return NoMemoFile(ctx, i);
  std::string_view data;
  MemoBlockType type = MemoBlockType::kText;
  // View lends bytes that last only until the next call on the memo file, so they are copied or
  // converted right away.
  Status s = ctx.memo->View(block, &data, &type);
  if (!s.ok()) return s;
  if (binary || type != MemoBlockType::kText)
    out->reset_bytes().assign(data);
  else
    ctx.code_page.ToUtf8(data, &out->reset_text());
  return Status::Ok();
}

}  // namespace

// Binary pointers are read as they stand. In the ASCII form leading blanks are skipped and the
// first blank after a digit ends the number: "       123" gives 123, and a field of blanks gives
// 0.
Status MemoPointer(const RecordContext& ctx, const uint8_t* record, int i, uint32_t* block) {
  const FieldDef& f = ctx.layout->fields[static_cast<size_t>(i)];
  const uint8_t* p = record + ctx.layout->slots[static_cast<size_t>(i)].offset;
  *block = 0;
  if (!ctx.header->ascii_memo_pointers()) {
    *block = static_cast<uint32_t>(LeI32(p));
    return Status::Ok();
  }
  uint64_t v = 0;
  bool digits = false;
  for (int k = 0; k < f.width; ++k) {
    if (p[k] == ' ' || p[k] == 0) {
      if (digits) break;
      continue;
    }
    if (p[k] < '0' || p[k] > '9')
      return Status::Corrupt(FieldName(ctx, i) + " holds no memo block number");
    digits = true;
    v = v * 10 + (p[k] - '0');
    // Checked after each digit, so v stays far below the 64-bit limit however wide the field is.
    // 4294967295 passes, 4294967296 does not.
    if (v > 0xFFFFFFFFu)
      return Status::Corrupt(FieldName(ctx, i) + ": memo block number too large");
  }
  *block = static_cast<uint32_t>(v);
  return Status::Ok();
}

Status DecodeField(const RecordContext& ctx, const uint8_t* record, int i, Value* out) {
  const FieldDef& f = ctx.layout->fields[static_cast<size_t>(i)];
  const FieldSlot& slot = ctx.layout->slots[static_cast<size_t>(i)];
  const uint8_t* p = record + slot.offset;
  // Comes before any look at the field's bytes, since a null memo may still hold its old block
  // number.
  if (GetBit(ctx, record, slot.null_bit)) {
    *out = Value();
    return Status::Ok();
  }
  switch (f.type) {
    case FieldType::kCharacter:
      ctx.code_page.ToUtf8(std::string_view(reinterpret_cast<const char*>(p), f.width),
                           &out->reset_text());
      return Status::Ok();
    case FieldType::kVarchar:
    case FieldType::kVarbinary: {
      size_t n = static_cast<size_t>(f.width);
      // With the length bit set, the last byte is the length, capped at width - 1 so that a
      // damaged byte cannot reach past the field: in a width of 10, a 3 gives three bytes and a
      // 200 gives nine. With the bit clear, all bytes are data.
      if (GetBit(ctx, record, slot.length_bit)) n = std::min<size_t>(p[f.width - 1], n - 1);
      std::string_view raw(reinterpret_cast<const char*>(p), n);
      if (f.type == FieldType::kVarbinary)
        out->reset_bytes().assign(raw);
      else
        ctx.code_page.ToUtf8(raw, &out->reset_text());
      return Status::Ok();
    }
    case FieldType::kNumeric:
    case FieldType::kFloat:
      return DecodeNumber(ctx, i, p, f.width, out);
    case FieldType::kInteger:
      out->set_integer(LeI32(p));
      return Status::Ok();
    case FieldType::kLogical:
      switch (p[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
          *out = Value::logical(true);
          break;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
          *out = Value::logical(false);
          break;
        // '?', a blank or any other byte means unknown and becomes null, not false.
        default:
          *out = Value();
          break;
      }
      return Status::Ok();
    case FieldType::kDate:
      return DecodeDate(ctx, i, p, out);
    case FieldType::kDateTime: {
      // Must precede the integer decoding, which would take four spaces for the day number
      // 0x20202020.
      if (IsBlank(p, 8)) {
        *out = Value::datetime(DateTime{});
        return Status::Ok();
      }
      const int32_t day = LeI32(p);
      const int32_t ms = LeI32(p + 4);
      DateTime t;
      t.date = Date::from_julian_day(day);
      // Negative times become midnight, and larger ones wrap within the same day: 86,400,500 gives
      // 500 ms without moving the date. An empty date takes no time from the record.
      if (!t.date.empty()) t.millis = ms < 0 ? 0 : ms % 86'400'000;
      *out = Value::datetime(t);
      return Status::Ok();
    }
    case FieldType::kCurrency:
      *out = Value::currency(Currency{LeI64(p)});
      return Status::Ok();
    case FieldType::kDouble:
      if (ctx.header->is_visual_foxpro()) {
        double d;
        std::memcpy(&d, p, 8);  // IEEE 754 little-endian, as on every supported host
        *out = Value::number(d);
        return Status::Ok();
      }
      [[fallthrough]];  // dBASE: a binary memo
    case FieldType::kMemo:
    case FieldType::kGeneral:
    case FieldType::kBlob: {
      uint32_t block = 0;
      if (!ctx.header->ascii_memo_pointers()) {
        // The same result as MemoPointer in its binary form, without the call.
        block = static_cast<uint32_t>(LeI32(p));
      } else {
        Status s = MemoPointer(ctx, record, i, &block);
        if (!s.ok()) return s;
      }
      return DecodeMemo(ctx, i, block, out);
    }
    case FieldType::kNullFlags:
      break;
  }
  return Status::Unsupported(FieldName(ctx, i) + ": unknown type");
}

// Elements already in *values are reused, so one vector can serve many records. An error stops the
// loop at once: fields before the failing one are decoded, later ones keep what they held.
Status DecodeRecord(const RecordContext& ctx, const uint8_t* record, std::vector<Value>* values) {
  const TableLayout& layout = *ctx.layout;
  values->resize(layout.fields.size());
  const bool binary_pointers = !ctx.header->ascii_memo_pointers();
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldDef& f = layout.fields[i];
    const FieldSlot& slot = layout.slots[i];
    const uint8_t* p = record + slot.offset;
    Value& out = (*values)[i];
    const int field = static_cast<int>(i);
    if (GetBit(ctx, record, slot.null_bit)) {
      out = Value();
      continue;
    }
    // The types of a show set's tables, decoded here without the general
    // path's dispatch; the others take the general path.
    switch (f.type) {
      case FieldType::kCharacter:
        ctx.code_page.ToUtf8(std::string_view(reinterpret_cast<const char*>(p), f.width),
                             &out.reset_text());
        continue;
      case FieldType::kInteger:
        out.set_integer(LeI32(p));
        continue;
      case FieldType::kMemo:
      case FieldType::kGeneral:
        if (binary_pointers) {
          Status s = DecodeMemo(ctx, field, static_cast<uint32_t>(LeI32(p)), &out);
          if (!s.ok()) return s;
          continue;
        }
        break;
      default:
        break;
    }
    Status s = DecodeField(ctx, record, field, &out);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

namespace {

Status Mismatch(const RecordContext& ctx, int i, const Value& v) {
  const FieldDef& f = ctx.layout->fields[static_cast<size_t>(i)];
  // The enum value of a field type is its letter, which is why the cast prints as "N" or "C".
  return Status::InvalidArgument(FieldName(ctx, i) + " of type " +
                                 std::string(1, static_cast<char>(f.type)) + " cannot hold a " +
                                 kind_name(v.kind()) + " value");
}

// Right-aligned ASCII with `decimals` places; fewer places when the
// integer part needs the room, an error when even that does not fit.
bool FormatNumber(double d, int width, int decimals, std::string* out) {
  // Infinity and NaN have no stored form. Otherwise decimals are given up one at a time, never
  // integer digits: 1234.567 in width 6 with 2 decimals is tried as "1234.57", seven characters,
  // and stored as "1234.6".
  if (!std::isfinite(d)) return false;
  for (int dec = decimals; dec >= 0; --dec) {
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%.*f", dec, d);
    if (n > 0 && n <= width) {
      out->assign(static_cast<size_t>(width - n), ' ');
      out->append(buf, static_cast<size_t>(n));
      return true;
    }
  }
  return false;
}

// Binary values pass unchanged even into a text field. Text keeps its UTF-8 bytes in a binary
// field and is converted to the table's code page elsewhere. Callers check the kind first; only
// Text and Binary values may come here.
std::string RawOf(const RecordContext& ctx, const Value& v, bool binary) {
  if (v.kind() == Value::Kind::Binary) return v.as_bytes();
  return binary ? v.as_text() : ctx.code_page.FromUtf8(v.as_text());
}

}  // namespace

Status EncodeField(const RecordContext& ctx, uint8_t* record, int i, const Value& v) {
  const FieldDef& f = ctx.layout->fields[static_cast<size_t>(i)];
  const FieldSlot& slot = ctx.layout->slots[static_cast<size_t>(i)];
  uint8_t* p = record + slot.offset;
  const auto width = static_cast<size_t>(f.width);
  const bool memo = IsMemoField(ctx, f);

  if (v.is_null()) {
    if (slot.null_bit >= 0) {
      SetBit(ctx, record, slot.null_bit, true);
      // A null memo keeps its pointer bytes. Decoding is stopped by the null bit, and a later
      // EncodeField still finds the old block to reuse.
      if (!memo) {
        // The stored bytes of a null are blank, as FoxPro leaves them.
        const bool binary_type = f.type == FieldType::kInteger || f.type == FieldType::kCurrency ||
                                 f.type == FieldType::kDateTime || f.type == FieldType::kDouble;
        std::memset(p, binary_type ? 0 : ' ', width);
      }
      return Status::Ok();
    }
    // A field without null support takes null as its empty value.
    if (memo) {
      if (ctx.header->ascii_memo_pointers())
        std::memset(p, ' ', width);
      else
        std::memset(p, 0, width);
      return Status::Ok();
    }
  }

  // A null that gets this far belongs to a non-memo field without a null bit, and the cases below
  // turn it into that type's empty form.
  std::string bytes;
  switch (f.type) {
    case FieldType::kCharacter:
    case FieldType::kVarchar:
    case FieldType::kVarbinary: {
      if (!v.is_null() && v.kind() != Value::Kind::Text && v.kind() != Value::Kind::Binary)
        return Mismatch(ctx, i, v);
      const std::string raw =
          v.is_null() ? std::string() : RawOf(ctx, v, f.type == FieldType::kVarbinary);
      if (f.type == FieldType::kCharacter) {
        // Cut or padded in bytes, after the code page conversion: in width 5, "ab" gains three
        // blanks and "abcdefg" becomes "abcde".
        bytes = raw.substr(0, width);
        bytes.resize(width, ' ');
      } else {
        const size_t n = std::min(raw.size(), width);
        bytes.assign(width, f.type == FieldType::kVarbinary ? '\0' : ' ');
        std::memcpy(bytes.data(), raw.data(), n);
        // In a width of 10, three bytes of data leave filler behind them, a 3 in the last byte and
        // the length bit set. Ten bytes use the last byte for data, so the bit must be cleared in
        // case the previous value had set it.
        const bool short_value = n < width;
        if (short_value) bytes[width - 1] = static_cast<char>(n);
        SetBit(ctx, record, slot.length_bit, short_value);
      }
      break;
    }
    case FieldType::kNumeric:
    case FieldType::kFloat:
      if (v.is_null()) {
        bytes.assign(width, ' ');
      } else if (v.is_numeric()) {
        if (!FormatNumber(v.to_double(), f.width, f.decimals, &bytes))
          return Status::InvalidArgument(FieldName(ctx, i) + ": " + std::to_string(v.to_double()) +
                                         " does not fit width " + std::to_string(f.width));
      } else {
        return Mismatch(ctx, i, v);
      }
      break;
    case FieldType::kInteger: {
      int64_t n = 0;
      // Integers are taken exactly; Numbers are rounded to the nearest, halves away from zero, so
      // 2.5 is stored as 3.
      if (v.kind() == Value::Kind::Integer)
        n = v.as_integer();
      else if (v.kind() == Value::Kind::Number)
        n = static_cast<int64_t>(std::llround(v.to_double()));
      else if (!v.is_null())
        return Mismatch(ctx, i, v);
      // Checked while still 64 bits wide, because the cast below would silently keep just the low
      // 32 bits.
      if (n < INT32_MIN || n > INT32_MAX)
        return Status::InvalidArgument(FieldName(ctx, i) + ": " + std::to_string(n) +
                                       " is out of the integer range");
      bytes.resize(4);
      PutLe32(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(n));
      break;
    }
    case FieldType::kLogical:
      if (v.is_null())
        bytes = " ";
      else if (v.kind() == Value::Kind::Logical)
        bytes = v.as_logical() ? "T" : "F";
      else
        return Mismatch(ctx, i, v);
      break;
    case FieldType::kDate: {
      Date d;
      if (v.kind() == Value::Kind::Date)
        d = v.as_date();
      else if (v.kind() == Value::Kind::DateTime)
        d = v.as_datetime().date;
      else if (!v.is_null())
        return Mismatch(ctx, i, v);
      if (!d.valid()) return Status::InvalidArgument(FieldName(ctx, i) + ": invalid date");
      bytes = d.to_dtos();
      break;
    }
    case FieldType::kDateTime: {
      DateTime t;
      if (v.kind() == Value::Kind::DateTime)
        t = v.as_datetime();
      else if (v.kind() == Value::Kind::Date)
        t.date = v.as_date();
      else if (!v.is_null())
        return Mismatch(ctx, i, v);
      // The last time accepted is 86,399,999 ms. Encoding refuses what decoding would clamp or
      // wrap.
      if (!t.date.valid() || t.millis < 0 || t.millis >= 86'400'000)
        return Status::InvalidArgument(FieldName(ctx, i) + ": invalid date-time");
      bytes.resize(8);
      auto* b = reinterpret_cast<uint8_t*>(bytes.data());
      PutLe32(b, static_cast<uint32_t>(t.date.julian_day()));
      // An empty date is stored with time zero, whatever t.millis says.
      PutLe32(b + 4, t.date.empty() ? 0u : static_cast<uint32_t>(t.millis));
      break;
    }
    case FieldType::kCurrency: {
      int64_t c = 0;
      // Scaled to ten-thousandths: the Integer 3 is stored as 30000, the Number 1.23456 is rounded
      // to 12346.
      if (v.kind() == Value::Kind::Currency)
        c = v.as_currency().ten_thousandths;
      else if (v.kind() == Value::Kind::Integer)
        c = v.as_integer() * 10000;
      else if (v.kind() == Value::Kind::Number)
        c = std::llround(v.to_double() * 10000.0);
      else if (!v.is_null())
        return Mismatch(ctx, i, v);
      bytes.resize(8);
      PutLe64(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint64_t>(c));
      break;
    }
    case FieldType::kDouble:
      if (ctx.header->is_visual_foxpro()) {
        double d = 0;
        if (v.is_numeric())
          d = v.to_double();
        else if (!v.is_null())
          return Mismatch(ctx, i, v);
        bytes.resize(8);
        std::memcpy(bytes.data(), &d, 8);
        break;
      }
      [[fallthrough]];
    case FieldType::kMemo:
    case FieldType::kGeneral:
    case FieldType::kBlob: {
      if (v.kind() != Value::Kind::Text && v.kind() != Value::Kind::Binary)
        return Mismatch(ctx, i, v);
      const bool binary = f.type != FieldType::kMemo || f.binary;
      const std::string raw = RawOf(ctx, v, binary);
      // Read before anything is overwritten, so that Write can put the new value into the old
      // blocks.
      uint32_t old_block = 0;
      Status s = MemoPointer(ctx, record, i, &old_block);
      if (!s.ok()) old_block = 0;  // a damaged pointer is simply replaced
      uint32_t block = 0;
      // An empty value writes nothing to the memo file and needs none; the field just gets the
      // empty pointer.
      if (!raw.empty()) {
        if (!ctx.memo)
          return Status::NotFound(FieldName(ctx, i) + ": cannot write a memo, " + ctx.memo_problem);
        // Visual FoxPro marks general fields as objects and everything else as text.
        const MemoBlockType type =
            f.type == FieldType::kGeneral ? MemoBlockType::kObject : MemoBlockType::kText;
        // The value goes out before the record changes, so a failed write leaves the old pointer
        // in the field.
        s = ctx.memo->Write(old_block, type, raw, &block);
        if (!s.ok()) return s;
      }
      // Starts as the empty pointer. ASCII digits are then right-aligned over the blanks: block 57
      // in width 10 is eight blanks and "57".
      bytes.assign(width, ctx.header->ascii_memo_pointers() ? ' ' : '\0');
      if (block != 0) {
        if (ctx.header->ascii_memo_pointers()) {
          const std::string digits = std::to_string(block);
          if (digits.size() > width)
            return Status::InvalidArgument(FieldName(ctx, i) + ": memo block number too large");
          std::memcpy(bytes.data() + width - digits.size(), digits.data(), digits.size());
        } else {
          PutLe32(reinterpret_cast<uint8_t*>(bytes.data()), block);
        }
      }
      break;
    }
    case FieldType::kNullFlags:
      return Status::InvalidArgument(FieldName(ctx, i) + " is the table's own");
  }
  std::memcpy(p, bytes.data(), width);
  SetBit(ctx, record, slot.null_bit, false);
  return Status::Ok();
}

// Fills with blanks first, which also clears the deletion mark in byte 0, then zeroes the fields
// whose empty form is binary. Numeric, date, logical and ASCII pointer fields stay blank.
void BlankRecord(const RecordContext& ctx, uint8_t* record) {
  const TableLayout& layout = *ctx.layout;
  std::memset(record, ' ', layout.record_length);
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldDef& f = layout.fields[i];
    uint8_t* p = record + layout.slots[i].offset;
    const bool memo = IsMemoType(f.type, *ctx.header);
    switch (f.type) {
      case FieldType::kInteger:
      case FieldType::kCurrency:
      case FieldType::kDateTime:
        std::memset(p, 0, static_cast<size_t>(f.width));
        break;
      case FieldType::kDouble:
        // A B field that is a memo is left to the pointer test below, since it may need blanks
        // rather than zeros.
        if (!memo) std::memset(p, 0, static_cast<size_t>(f.width));
        break;
      case FieldType::kVarbinary:
        std::memset(p, 0, static_cast<size_t>(f.width));
        break;
      default:
        break;
    }
    if (memo && !ctx.header->ascii_memo_pointers()) std::memset(p, 0, static_cast<size_t>(f.width));
  }
  // No field starts out null. This has to come before the loop below, which sets length bits in
  // the same bytes.
  if (layout.null_flags_width)
    std::memset(record + layout.null_flags_offset, 0, layout.null_flags_width);
  // Blank V/Q values are empty, not a field full of blanks.
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldDef& f = layout.fields[i];
    if (f.type == FieldType::kVarchar || f.type == FieldType::kVarbinary) {
      // Length 0 with the length bit set decodes to an empty value; without the bit the whole
      // width would count as data.
      record[layout.slots[i].offset + static_cast<uint32_t>(f.width) - 1] = 0;
      SetBit(ctx, record, layout.slots[i].length_bit, true);
    }
  }
}

}  // namespace orv::table
