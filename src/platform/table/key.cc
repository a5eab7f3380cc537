/*
 * Turns table values into byte strings that sort, compared as unsigned bytes, in the same order as
 * the values. EncodeKey makes full keys and EncodeSeekKey makes search keys, handing over to
 * EncodeKey except for inexact character searches. EncodeBody picks the encoding by key type, and
 * its callers put the null marker in front when the format is nullable. Nothing is shared between
 * calls.
 */
#include "platform/table/key.h"

#include <cmath>
#include <cstring>

namespace orv::table {

std::string EncodeDoubleKey(double v) {
  if (v == 0.0) v = 0.0;  // -0.0 sorts with +0.0
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // Raw negative doubles grow with magnitude, so all their bits are flipped; the others only get
  // the top bit set, which puts them above. 1.0 (3FF0...) becomes BFF0... and -1.0 (BFF0...)
  // becomes 400F FF....
  bits = (bits & (1ull << 63)) ? ~bits : (bits | (1ull << 63));
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((bits >> (8 * (7 - i))) & 0xFF);
  return out;
}

// Undoes EncodeDoubleKey. Fewer than 8 bytes give 0.0 and extra bytes are ignored; a null marker
// must be stripped first, since reading starts at byte 0.
double DecodeDoubleKey(std::string_view bytes) {
  if (bytes.size() < 8) return 0.0;
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
  bits = (bits & (1ull << 63)) ? (bits & ~(1ull << 63)) : ~bits;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string EncodeIntegerKey(int32_t v) {
  // Flipping the sign bit makes negatives sort first: -1 becomes 7FFFFFFF, 0 becomes 80000000.
  const uint32_t u = static_cast<uint32_t>(v) ^ 0x80000000u;
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((u >> (8 * (3 - i))) & 0xFF);
  return out;
}

const char* KeyTypeName(KeyType type) {
  switch (type) {
    case KeyType::kCharacter:
      return "character";
    case KeyType::kNumeric:
      return "numeric";
    case KeyType::kInteger:
      return "integer";
    case KeyType::kDate:
      return "date";
    case KeyType::kDateTime:
      return "date-time";
    case KeyType::kLogical:
      return "logical";
  }
  return "?";
}

namespace {

double DateTimeDays(const DateTime& t) {
  if (t.empty()) return 0.0;
  // The time is a fraction of a day, so noon (43,200,000 ms) adds 0.5.
  return t.date.julian_day() + t.millis / 86'400'000.0;
}

Status Mismatch(const Value& value, const KeyFormat& format) {
  return Status::InvalidArgument(std::string("a ") + kind_name(value.kind()) +
                                 " value cannot form a " + KeyTypeName(format.type) + " key");
}

// The key without the null marker.
Status EncodeBody(const Value& value, const KeyFormat& format, std::string* out) {
  const int n = format.value_length();
  switch (format.type) {
    case KeyType::kCharacter: {
      if (!value.is_text() && value.kind() != Value::Kind::Binary) return Mismatch(value, format);
      const std::string& t = value.text_or_bytes();
      // Longer text is cut, so values differing only past n bytes share a key; shorter text is
      // padded, "AB" with n = 4 giving "AB" and two spaces.
      out->assign(t, 0, std::min<size_t>(t.size(), n));
      out->resize(n, ' ');
      return Status::Ok();
    }
    case KeyType::kInteger:
      // A Number is rounded with halves away from zero: 2.5 keys as 3.
      if (value.kind() == Value::Kind::Integer) {
        *out = EncodeIntegerKey(static_cast<int32_t>(value.as_integer()));
      } else if (value.kind() == Value::Kind::Number) {
        *out = EncodeIntegerKey(static_cast<int32_t>(std::llround(value.to_double())));
      } else {
        return Mismatch(value, format);
      }
      return Status::Ok();
    case KeyType::kNumeric:
      if (!value.is_numeric()) return Mismatch(value, format);
      *out = EncodeDoubleKey(value.to_double());
      return Status::Ok();
    case KeyType::kDate:
      // A date-time loses its time here, so all moments of one day share a key.
      if (value.kind() == Value::Kind::Date) {
        *out = EncodeDoubleKey(value.as_date().empty() ? 0.0 : value.as_date().julian_day());
      } else if (value.kind() == Value::Kind::DateTime) {
        *out = EncodeDoubleKey(value.as_datetime().empty() ? 0.0
                                                           : value.as_datetime().date.julian_day());
      } else {
        return Mismatch(value, format);
      }
      return Status::Ok();
    case KeyType::kDateTime:
      // A plain date keys as midnight of its day.
      if (value.kind() == Value::Kind::DateTime) {
        *out = EncodeDoubleKey(DateTimeDays(value.as_datetime()));
      } else if (value.kind() == Value::Kind::Date) {
        *out = EncodeDoubleKey(value.as_date().empty() ? 0.0 : value.as_date().julian_day());
      } else {
        return Mismatch(value, format);
      }
      return Status::Ok();
    case KeyType::kLogical:
      if (value.kind() != Value::Kind::Logical) return Mismatch(value, format);
      *out = value.as_logical() ? "T" : "F";
      return Status::Ok();
  }
  return Mismatch(value, format);
}

}  // namespace

Status EncodeKey(const Value& value, const KeyFormat& format, std::string* out) {
  if (value.is_null()) {
    if (!format.nullable) {
      // A null in a tag without null support keys as the empty value.
      out->assign(format.length, format.fill());
      return Status::Ok();
    }
    // Marker 00 sorts nulls before every value, whose marker is 80. The marker counts towards
    // format.length.
    out->assign(1, '\0');
    out->append(format.length - 1, format.fill());
    return Status::Ok();
  }
  // Encoding into a local leaves *out untouched on a mismatch.
  std::string body;
  Status s = EncodeBody(value, format, &body);
  if (!s.ok()) return s;
  if (format.nullable) {
    out->assign(1, '\x80');
    out->append(body);
  } else {
    *out = std::move(body);
  }
  return Status::Ok();
}

Status EncodeSeekKey(const Value& value, const KeyFormat& format, bool exact, std::string* out) {
  if (format.type != KeyType::kCharacter || exact || value.is_null()) {
    return EncodeKey(value, format, out);
  }
  if (!value.is_text() && value.kind() != Value::Kind::Binary) return Mismatch(value, format);
  const std::string& t = value.text_or_bytes();
  // No padding is added, so the result works as a prefix: "AB" also finds "ABC". Empty text in a
  // nullable tag leaves just the marker, which passes over the nulls.
  out->assign(format.nullable ? "\x80" : "");
  out->append(t, 0, std::min<size_t>(t.size(), format.value_length()));
  return Status::Ok();
}

}  // namespace orv::table
