// The program's one value type: what a table field holds and what routines
// that accept "any value" take (text, number, integer, logical, date,
// date-time, currency, binary, null / omitted). No Qt in here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace orv {

// A calendar date. The empty date (year 0) is a valid value, as in FoxPro.
struct Date {
  int16_t year = 0;
  int8_t month = 0;
  int8_t day = 0;

  bool empty() const { return year == 0; }
  friend bool operator==(const Date&, const Date&) = default;
  friend auto operator<=>(const Date&, const Date&) = default;

  // Julian day number (FoxPro's day count); 0 for the empty date.
  int32_t julian_day() const;
  static Date from_julian_day(int32_t jdn);
  // "YYYYMMDD" as FoxPro stores it (blanks for the empty date) and back.
  std::string to_dtos() const;
  static bool from_dtos(std::string_view text, Date* out);
  bool valid() const;
};

// A date with a time of day in milliseconds.
struct DateTime {
  Date date;
  int32_t millis = 0;  // 0 .. 86'399'999

  bool empty() const { return date.empty(); }
  friend bool operator==(const DateTime&, const DateTime&) = default;
  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

// Currency (FoxPro type Y): a 64-bit count of ten-thousandths.
struct Currency {
  int64_t ten_thousandths = 0;
  double to_double() const { return static_cast<double>(ten_thousandths) / 10000.0; }
  friend bool operator==(const Currency&, const Currency&) = default;
  friend auto operator<=>(const Currency&, const Currency&) = default;
};

// Raw bytes that are never converted between code pages.
struct Bytes {
  std::string data;
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

class Value {
 public:
  enum class Kind : uint8_t {
    Null,
    Text,
    Number,
    Integer,
    Logical,
    Date,
    DateTime,
    Currency,
    Binary
  };

  Value() = default;  // null; also what an omitted argument reads as
  static Value text(std::string s) { return Value(Storage(std::move(s))); }
  static Value number(double d) { return Value(Storage(d)); }
  static Value integer(int64_t i) { return Value(Storage(i)); }
  static Value logical(bool b) { return Value(Storage(b)); }
  static Value date(orv::Date d) { return Value(Storage(d)); }
  static Value datetime(orv::DateTime t) { return Value(Storage(t)); }
  static Value currency(orv::Currency c) { return Value(Storage(c)); }
  static Value binary(std::string bytes) { return Value(Storage(Bytes{std::move(bytes)})); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_text() const { return kind() == Kind::Text; }
  bool is_numeric() const {
    return kind() == Kind::Number || kind() == Kind::Integer || kind() == Kind::Currency;
  }

  // Accessors for the held kind; calling one for another kind is a bug
  // (std::bad_variant_access).
  const std::string& as_text() const { return std::get<std::string>(v_); }
  const std::string& as_bytes() const { return std::get<Bytes>(v_).data; }
  bool as_logical() const { return std::get<bool>(v_); }
  int64_t as_integer() const { return std::get<int64_t>(v_); }
  orv::Date as_date() const { return std::get<orv::Date>(v_); }
  orv::DateTime as_datetime() const { return std::get<orv::DateTime>(v_); }
  orv::Currency as_currency() const { return std::get<orv::Currency>(v_); }

  // Make the value Text (or Binary) and return its empty string for filling
  // in place; the string keeps its storage when the value already was of
  // that kind, so that a Value reused for reading costs no allocation.
  std::string& reset_text() {
    if (auto* s = std::get_if<std::string>(&v_)) {
      s->clear();
      return *s;
    }
    return v_.emplace<std::string>();
  }
  std::string& reset_bytes() {
    if (auto* b = std::get_if<Bytes>(&v_)) {
      b->data.clear();
      return b->data;
    }
    return v_.emplace<Bytes>().data;
  }

  void set_integer(int64_t i) { v_ = i; }

  // Number, Integer or Currency as a double; 0 for every other kind.
  double to_double() const;
  // Text or Binary bytes; empty for every other kind.
  const std::string& text_or_bytes() const;

  friend bool operator==(const Value&, const Value&) = default;

 private:
  using Storage = std::variant<std::monostate, std::string, double, int64_t, bool, orv::Date,
                               orv::DateTime, orv::Currency, Bytes>;
  explicit Value(Storage v) : v_(std::move(v)) {}

  Storage v_;
};

const char* kind_name(Value::Kind kind);

}  // namespace orv
