/*
 * Converts between the raw field descriptors of a table header and a TableLayout, in both
 * directions. ParseFieldDescriptors walks the bytes of an existing header, while PlanLayout builds
 * the same structure from a field list for a new table, and SerializeFieldDescriptors turns a
 * layout back into bytes. In both builders the fields and slots vectors grow together, and record
 * offsets come from adding up widths, starting at 1. Null and length bits are handed out only
 * after the whole field list is known, because the size of the hidden bit field has to be compared
 * or computed first.
 */
#include "platform/table/field_descriptor.h"

#include <cctype>
#include <cstring>
#include <set>

namespace orv::table {
namespace {

// Each byte is widened to unsigned before the shift; a plain uint8_t would promote to int, and a
// top byte of 0x80 or more would shift into the sign bit. Bytes 2C 01 00 00 give 300.
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Guards the cast from a raw byte to FieldType in ParseFieldDescriptors. The match is
// case-sensitive, so a lowercase 'c' is rejected.
bool KnownType(char t) {
  switch (t) {
    case 'C':
    case 'N':
    case 'F':
    case 'I':
    case 'L':
    case 'D':
    case 'T':
    case 'Y':
    case 'B':
    case 'M':
    case 'G':
    case 'W':
    case 'V':
    case 'Q':
    case '0':
      return true;
    default:
      return false;
  }
}

// The width a fixed-size type must have; 0 when any width is allowed.
int FixedWidth(FieldType type, bool vfp) {
  switch (type) {
    case FieldType::kInteger:
      return 4;
    case FieldType::kLogical:
      return 1;
    case FieldType::kDate:
      return 8;
    case FieldType::kDateTime:
      return 8;
    case FieldType::kCurrency:
      return 8;
    case FieldType::kDouble:
      // The letter B means two things: an 8-byte double in Visual FoxPro, a 10-byte memo pointer
      // before it. IsMemoType makes the same split.
      return vfp ? 8 : 10;
    case FieldType::kMemo:
    case FieldType::kGeneral:
    case FieldType::kBlob:
      return vfp ? 4 : 10;
    default:
      return 0;
  }
}

// Needs slots as long as fields, with both bits still at -1. The order of the two tests fixes the
// on-disk meaning: a nullable V, a nullable C and a plain Q get length 0 and null 1, null 2, and
// length 3.
void AssignBits(TableLayout* layout) {
  int bit = 0;
  for (size_t i = 0; i < layout->fields.size(); ++i) {
    const FieldDef& f = layout->fields[i];
    FieldSlot& s = layout->slots[i];
    if (f.type == FieldType::kVarchar || f.type == FieldType::kVarbinary) s.length_bit = bit++;
    if (f.nullable) s.null_bit = bit++;
  }
}

// Must count by the same conditions as AssignBits, since its result decides whether the hidden
// field is wide enough for the bits given out there.
int BitsNeeded(const TableLayout& layout) {
  int bits = 0;
  for (const auto& f : layout.fields) {
    if (f.type == FieldType::kVarchar || f.type == FieldType::kVarbinary) ++bits;
    if (f.nullable) ++bits;
  }
  return bits;
}

}  // namespace

bool IsMemoType(FieldType type, const DbfHeader& header) {
  switch (type) {
    case FieldType::kMemo:
    case FieldType::kGeneral:
    case FieldType::kBlob:
      return true;
    case FieldType::kDouble:
      return !header.is_visual_foxpro();
    default:
      return false;
  }
}

// Resets `out` first and fills it as it goes, so after an error it may hold the fields read so far
// and must not be used.
Status ParseFieldDescriptors(const DbfHeader& header, const uint8_t* bytes, size_t size,
                             const std::string& path, TableLayout* out) {
  *out = TableLayout{};
  const bool vfp = header.is_visual_foxpro();
  uint32_t offset = 1;  // after the deletion mark
  size_t pos = kDbfHeaderSize;
  bool terminated = false;
  while (pos < size) {
    // Tested before the length check below because the terminator is a single byte: after two
    // fields it sits at byte 96, and a 97-byte header has no room there for another descriptor.
    if (bytes[pos] == kFieldTerminator) {
      terminated = true;
      break;
    }
    if (pos + kFieldDescriptorSize > size)
      return Status::Corrupt(path + ": field descriptor at byte " + std::to_string(pos) +
                             " runs past the header length " + std::to_string(size));
    const uint8_t* d = bytes + pos;
    FieldDef f;
    size_t name_len = 0;
    while (name_len < 11 && d[name_len] != 0) ++name_len;
    for (size_t i = 0; i < name_len; ++i) f.name.push_back(static_cast<char>(std::toupper(d[i])));
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    const char type = static_cast<char>(d[11]);
    if (!KnownType(type)) {
      std::string shown = std::isprint(static_cast<unsigned char>(type))
                              ? std::string(1, type)
                              : "0x" + std::to_string(static_cast<unsigned char>(type));
      return Status::Unsupported(path + ": field " + f.name + " has unknown type '" + shown + "'");
    }
    f.type = static_cast<FieldType>(type);
    f.width = d[16];
    f.decimals = d[17];
    // Older tables get zero flags whatever the byte holds, so none of their fields becomes system,
    // nullable, binary or autoincrementing.
    const uint8_t flags = vfp ? d[18] : 0;
    f.system = (flags & kFieldFlagSystem) != 0;
    f.nullable = (flags & kFieldFlagNullable) != 0;
    f.binary = (flags & kFieldFlagBinary) != 0;
    f.autoincrement = (flags & kFieldFlagAutoinc) != 0 && f.type == FieldType::kInteger;
    if (f.autoincrement) {
      f.autoinc_next = static_cast<int32_t>(Le32(d + 19));
      f.autoinc_step = d[23];
    }
    if (f.width == 0) return Status::Corrupt(path + ": field " + f.name + " has width 0");
    const int fixed = FixedWidth(f.type, vfp);
    // B before Visual FoxPro is exempt, so its width is taken as stored, even when it is not 10.
    if (fixed != 0 && f.width != fixed && !(f.type == FieldType::kDouble && !vfp))
      return Status::Corrupt(path + ": field " + f.name + " of type " + std::string(1, type) +
                             " has width " + std::to_string(f.width) + ", expected " +
                             std::to_string(fixed));
    // The name was uppercased above, hence the spelling here. The hidden field goes into its own
    // members and never into `fields`, so callers see user fields only.
    if (f.type == FieldType::kNullFlags || (f.system && f.name == "_NULLFLAGS")) {
      out->null_flags_offset = offset;
      out->null_flags_width = static_cast<uint32_t>(f.width);
    } else {
      FieldSlot slot;
      slot.offset = offset;
      // Counts descriptors, not user fields: if the hidden field came second, the next user field
      // would have index 1 in `fields` but descriptor 2.
      slot.descriptor = static_cast<uint32_t>((pos - kDbfHeaderSize) / kFieldDescriptorSize);
      out->fields.push_back(std::move(f));
      out->slots.push_back(slot);
    }
    // Runs for the hidden field too, since it also takes up record bytes. The raw byte is used
    // because `f` may have been moved from.
    offset += d[16];
    pos += kFieldDescriptorSize;
  }
  if (!terminated)
    return Status::Corrupt(path + ": no field terminator within the header length " +
                           std::to_string(size));
  if (out->fields.empty()) return Status::Corrupt(path + ": the table has no fields");
  out->descriptors_end = static_cast<uint32_t>(pos);
  out->record_length = offset;
  // A header that claims more than the fields need is accepted; only less is an error. Widths 10
  // and 5 need 1 + 10 + 5 = 16 bytes, so 20 passes and 12 fails.
  if (offset > header.record_length)
    return Status::Corrupt(path + ": fields need " + std::to_string(offset) +
                           " bytes per record but the header says " +
                           std::to_string(header.record_length));
  // Null and length bits exist only where the _NullFlags field can hold them.
  if (out->null_flags_width * 8 >= static_cast<uint32_t>(BitsNeeded(*out))) {
    AssignBits(out);
  } else {
    // All bits stay at -1 here, length bits included, so no field may go on claiming that it can
    // hold null.
    for (auto& f : out->fields) f.nullable = false;
  }
  return Status::Ok();
}

Status PlanLayout(TableVersion version, const std::vector<FieldDef>& fields, TableLayout* out) {
  *out = TableLayout{};
  const auto v = static_cast<uint8_t>(version);
  // Decided from the version byte, as no parsed header exists yet for a new table.
  const bool vfp = v == 0x30 || v == 0x31 || v == 0x32;
  if (fields.empty()) return Status::InvalidArgument("a table needs at least one field");
  if (fields.size() > 255) return Status::InvalidArgument("a table holds at most 255 fields");
  std::set<std::string> names;
  uint32_t offset = 1;
  // Takes a copy, so uppercasing, forced widths and defaults show up in `out` but not in the
  // caller's list.
  for (FieldDef f : fields) {
    std::string upper;
    for (char c : f.name)
      upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    f.name = upper;
    if (f.name.empty() || f.name.size() > 10)
      return Status::InvalidArgument("field name must have 1 to 10 characters: '" + f.name + "'");
    for (size_t i = 0; i < f.name.size(); ++i) {
      const auto c = static_cast<unsigned char>(f.name[i]);
      if (!(std::isalnum(c) || c == '_') || (i == 0 && std::isdigit(c)))
        return Status::InvalidArgument("field name may hold letters, digits and '_': " + f.name);
    }
    // Names are uppercase by now, so "Name" and "NAME" count as the same field.
    if (!names.insert(f.name).second)
      return Status::InvalidArgument("field name used twice: " + f.name);
    const char t = static_cast<char>(f.type);
    std::string what = "field " + f.name + " of type " + std::string(1, t);
    switch (f.type) {
      case FieldType::kCharacter:
        if (f.width < 1 || f.width > 254) return Status::InvalidArgument(what + ": width 1..254");
        f.decimals = 0;
        break;
      case FieldType::kNumeric:
      case FieldType::kFloat:
        if (f.width < 1 || f.width > 20) return Status::InvalidArgument(what + ": width 1..20");
        // Two places are kept for a digit and the decimal point: width 5 allows 3 decimals, as in
        // 1.234, and widths 1 and 2 allow none.
        if (f.decimals < 0 || (f.decimals > 0 && f.decimals > f.width - 2))
          return Status::InvalidArgument(what + ": too many decimals for the width");
        break;
      case FieldType::kVarchar:
      case FieldType::kVarbinary:
        if (!vfp) return Status::Unsupported(what + " needs a Visual FoxPro table");
        if (f.width < 1 || f.width > 254) return Status::InvalidArgument(what + ": width 1..254");
        f.decimals = 0;
        if (f.type == FieldType::kVarbinary) f.binary = true;
        break;
      case FieldType::kLogical:
      case FieldType::kDate:
        // The caller's width is replaced, not checked; the same holds for the other fixed-size
        // types below.
        f.width = FixedWidth(f.type, vfp);
        f.decimals = 0;
        break;
      case FieldType::kMemo:
      case FieldType::kGeneral:
        f.width = FixedWidth(f.type, vfp);
        f.decimals = 0;
        break;
      case FieldType::kInteger:
      case FieldType::kDateTime:
      case FieldType::kCurrency:
      case FieldType::kDouble:
      case FieldType::kBlob:
        // Among these, B must be refused for older tables because it would read back there as a
        // memo pointer.
        if (!vfp) return Status::Unsupported(what + " needs a Visual FoxPro table");
        f.width = FixedWidth(f.type, vfp);
        if (f.type == FieldType::kCurrency) f.decimals = 4;
        // Doubles keep the decimals the caller gave; the other types here have a fixed count.
        if (f.type != FieldType::kDouble) f.decimals = f.type == FieldType::kCurrency ? 4 : 0;
        break;
      default:
        return Status::Unsupported(what + ": this engine does not write that type");
    }
    if (f.nullable && !vfp) return Status::Unsupported(what + ": null values need Visual FoxPro");
    if (f.autoincrement && (f.type != FieldType::kInteger || !vfp))
      return Status::InvalidArgument(what + ": only Visual FoxPro integers autoincrement");
    // Zero stands for "not set" in both the step and the next value, so a counter cannot be asked
    // to start at 0.
    if (f.autoincrement && f.autoinc_step == 0) f.autoinc_step = 1;
    if (f.autoincrement && f.autoinc_next == 0) f.autoinc_next = 1;
    if (f.type == FieldType::kGeneral || f.type == FieldType::kBlob) f.binary = true;
    // A user field may be named _NULLFLAGS, which has 10 characters. Without the system flag the
    // parser keeps it as an ordinary field.
    f.system = false;
    FieldSlot slot;
    slot.offset = offset;
    slot.descriptor = static_cast<uint32_t>(out->fields.size());
    offset += static_cast<uint32_t>(f.width);
    out->fields.push_back(std::move(f));
    out->slots.push_back(slot);
  }
  const int bits = BitsNeeded(*out);
  if (bits > 0) {
    out->null_flags_offset = offset;
    // Rounds up to whole bytes: 8 bits take 1 byte, 9 bits take 2. The hidden field follows the
    // last user field, so no offset given out above changes.
    out->null_flags_width = static_cast<uint32_t>((bits + 7) / 8);
    offset += out->null_flags_width;
    AssignBits(out);
  }
  // The header stores the record length in two bytes. The check comes after the hidden field so
  // that its bytes count too.
  if (offset > 65535) return Status::InvalidArgument("records longer than 65535 bytes");
  out->record_length = offset;
  const size_t count = out->fields.size() + (out->null_flags_width ? 1 : 0);
  // Three user fields plus the hidden one give 32 + 4 * 32 = 160, the position of the terminator.
  out->descriptors_end = static_cast<uint32_t>(kDbfHeaderSize + count * kFieldDescriptorSize);
  return Status::Ok();
}

std::vector<uint8_t> SerializeFieldDescriptors(const TableLayout& layout, bool vfp) {
  std::vector<uint8_t> out;
  auto put = [&](const FieldDef& f, uint32_t offset) {
    uint8_t d[kFieldDescriptorSize] = {};
    // At most 10 bytes are copied into the zeroed descriptor, so byte 10 stays zero and ends the
    // name.
    std::memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), 10));
    d[11] = static_cast<uint8_t>(f.type);
    // ParseFieldDescriptors does not read these four bytes; it works offsets out again from the
    // widths.
    if (vfp)
      for (int i = 0; i < 4; ++i) d[12 + i] = static_cast<uint8_t>(offset >> (8 * i));
    d[16] = static_cast<uint8_t>(f.width);
    d[17] = static_cast<uint8_t>(f.decimals);
    if (vfp) {
      uint8_t flags = 0;
      if (f.system) flags |= kFieldFlagSystem;
      if (f.nullable) flags |= kFieldFlagNullable;
      if (f.binary) flags |= kFieldFlagBinary;
      if (f.autoincrement) flags |= kFieldFlagAutoinc;
      d[18] = flags;
      if (f.autoincrement) {
        // Goes through unsigned so that a negative counter shifts cleanly; Le32 and a cast back
        // restore it when parsing.
        const auto next = static_cast<uint32_t>(f.autoinc_next);
        for (int i = 0; i < 4; ++i) d[19 + i] = static_cast<uint8_t>(next >> (8 * i));
        d[23] = static_cast<uint8_t>(f.autoinc_step);
      }
    }
    out.insert(out.end(), d, d + kFieldDescriptorSize);
  };
  for (size_t i = 0; i < layout.fields.size(); ++i) put(layout.fields[i], layout.slots[i].offset);
  // Written last, which matches the offsets from PlanLayout. Descriptor order has to follow record
  // order, because the parser derives offsets from it.
  if (layout.null_flags_width) {
    FieldDef nf;
    nf.name = "_NullFlags";
    nf.type = FieldType::kNullFlags;
    nf.width = static_cast<int>(layout.null_flags_width);
    nf.system = true;
    nf.binary = true;
    put(nf, layout.null_flags_offset);
  }
  // Lands at descriptors_end when the result is placed right after the 32-byte header.
  out.push_back(kFieldTerminator);
  return out;
}

}  // namespace orv::table
