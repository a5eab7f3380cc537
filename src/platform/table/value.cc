/*
 * Converts dates between calendar fields, Julian day numbers and eight-character text, and reads
 * numbers or bytes out of a Value whatever its kind. The empty date passes through as day 0 or
 * eight blanks and comes back empty. A kind that does not fit yields 0.0 or an empty string rather
 * than an exception.
 */
#include "platform/table/value.h"

#include <cstdio>

namespace orv {

namespace {
bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m must be 1 to 12, as it indexes the table; valid() checks the month first.
int days_in_month(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}
}  // namespace

bool Date::valid() const {
  if (empty()) return true;
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= days_in_month(year, month);
}

// Gregorian calendar to Julian day number (Fliegel & Van Flandern).
int32_t Date::julian_day() const {
  if (empty()) return 0;
  // January and February count as months 10 and 11 of the year before, which puts the leap day at
  // the end. For 2000-01-01 a is 1, y 6799 and m 10, and the result is 2451545.
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

Date Date::from_julian_day(int32_t jdn) {
  if (jdn <= 0) return Date{};
  // 64 bits because 4 * a can exceed 32 for a large jdn.
  const int64_t a = int64_t{jdn} + 32044;
  const int64_t b = (4 * a + 3) / 146097;
  const int64_t c = a - 146097 * b / 4;
  const int64_t d = (4 * c + 3) / 1461;
  const int64_t e = c - 1461 * d / 4;
  const int64_t m = (5 * e + 2) / 153;
  Date out;
  out.day = static_cast<int8_t>(e - (153 * m + 2) / 5 + 1);
  // m counts from March: 10 becomes January, and m / 10 adds one to the year below.
  out.month = static_cast<int8_t>(m + 3 - 12 * (m / 10));
  const int64_t year = 100 * b + d - 4800 + m / 10;
  if (year < 1 || year > 9999) return Date{};
  out.year = static_cast<int16_t>(year);
  return out;
}

std::string Date::to_dtos() const {
  if (empty()) return std::string(8, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
  return buf;
}

bool Date::from_dtos(std::string_view text, Date* out) {
  *out = Date{};
  if (text.size() != 8) return false;
  if (text.find_first_not_of(' ') == std::string_view::npos) return true;  // empty date
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < widths[i]; ++k, ++pos) {
      const char ch = text[pos];
      if (ch < '0' || ch > '9') return false;
      parts[i] = parts[i] * 10 + (ch - '0');
    }
  }
  Date d{static_cast<int16_t>(parts[0]), static_cast<int8_t>(parts[1]),
         static_cast<int8_t>(parts[2])};
  // Year 0 needs its own test, since valid() accepts any date with that year as empty.
  if (d.year == 0 || !d.valid()) return false;
  *out = d;
  return true;
}

double Value::to_double() const {
  switch (kind()) {
    case Kind::Number:
      return std::get<double>(v_);
    case Kind::Integer:
      return static_cast<double>(std::get<int64_t>(v_));
    case Kind::Currency:
      return std::get<orv::Currency>(v_).to_double();
    default:
      return 0.0;
  }
}

const std::string& Value::text_or_bytes() const {
  // Static, so that the returned reference outlives the call.
  static const std::string kEmpty;
  if (kind() == Kind::Text) return std::get<std::string>(v_);
  if (kind() == Kind::Binary) return std::get<Bytes>(v_).data;
  return kEmpty;
}

const char* kind_name(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Text:
      return "text";
    case Value::Kind::Number:
      return "number";
    case Value::Kind::Integer:
      return "integer";
    case Value::Kind::Logical:
      return "logical";
    case Value::Kind::Date:
      return "date";
    case Value::Kind::DateTime:
      return "datetime";
    case Value::Kind::Currency:
      return "currency";
    case Value::Kind::Binary:
      return "binary";
  }
  return "?";
}

}  // namespace orv
