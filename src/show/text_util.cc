/*
 * Scans and builds text byte by byte. The trimming helpers return views into the caller's buffer,
 * which has to outlive the result, while ReplaceAll and PrintedForm return strings of their own.
 * Comparisons go through FoldCase, and ReadInteger builds on ReadNumber, so both number readers
 * accept the same input. Reading a number reports no failure: text without digits gives 0, and a
 * caller that must tell this from a stored 0 has to test for an empty value first.
 */
#include "show/text_util.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace orv::show {

std::string_view TrimLeftBlanks(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

std::string_view TrimRightBlanks(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == ' ') --e;
  return s.substr(0, e);
}

std::string_view TrimBlanks(std::string_view s) { return TrimRightBlanks(TrimLeftBlanks(s)); }

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

size_t FindIgnoreCase(std::string_view hay, std::string_view needle, size_t from) {
  if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
  if (hay.size() < needle.size()) return std::string_view::npos;
  const char first = FoldCase(needle[0]);
  for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
    if (FoldCase(hay[i]) != first) continue;
    if (EqualsIgnoreCase(hay.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    const size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    // The search resumes behind the match in the source text, so inserted text is never looked at:
    // replacing "a" by "aa" in "aba" gives "aabaa" and ends.
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

double ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  double value = 0;
  bool any = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    any = true;
    ++i;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value += (text[i] - '0') * scale;
      scale /= 10;
      any = true;
      ++i;
    }
  }
  // A lone sign or point counts as no number and gives plain 0. With digits the rest is ignored:
  // "-12.5abc" builds 12, adds 5 * 0.1 and returns -12.5.
  if (!any) return 0;
  return negative ? -value : value;
}

int64_t ReadInteger(std::string_view text) {
  // trunc cuts toward zero, so "-2.9" gives -2. The limits are tested before the cast because
  // converting a double outside the int64_t range is undefined.
  const double d = std::trunc(ReadNumber(text));
  // 2^63 is exactly representable; anything at or beyond it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  if (d >= kLimit) return std::numeric_limits<int64_t>::max();
  if (d <= -kLimit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// Both flags are false for an empty value, so a caller picks the default by its choice: IsYes(v)
// is off unless set, !IsNo(v) is on unless cleared.
bool IsYes(std::string_view value) { return TrimRightBlanks(value) == "Yes"; }
bool IsNo(std::string_view value) { return TrimRightBlanks(value) == "No"; }

namespace {
std::string PrintDouble(double d) {
  if (std::isnan(d) || std::isinf(d)) return "0";
  if (d == std::trunc(d) && std::fabs(d) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", d);
    return buf;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10f", d);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // Ten decimals are printed and then cut back: 2.5 goes from "2.5000000000" to "2.5". A value too
  // small for ten decimals leaves "0." and loses the point here.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
}  // namespace

std::string PrintedForm(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
      return ".NULL.";
    case Value::Kind::Text:
      return value.as_text();
    case Value::Kind::Binary:
      return value.as_bytes();
    case Value::Kind::Integer:
      return std::to_string(value.as_integer());
    case Value::Kind::Number:
      return PrintDouble(value.to_double());
    case Value::Kind::Currency:
      return PrintDouble(value.to_double());
    case Value::Kind::Logical:
      return value.as_logical() ? ".T." : ".F.";
    case Value::Kind::Date: {
      const Date d = value.as_date();
      if (d.empty()) return "  /  /    ";
      char buf[24];
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.month, d.day, d.year);
      return buf;
    }
    case Value::Kind::DateTime: {
      const DateTime t = value.as_datetime();
      if (t.empty()) return "  /  /       :  :   AM";
      // Hour 0 and hour 12 both print as 12. For example 47109000 ms is 47109 s: hour 13 becomes 1
      // with PM, minute 785 % 60 = 5, second 9, printed "01:05:09 PM".
      const int secs = t.millis / 1000;
      int hour = secs / 3600;
      const bool pm = hour >= 12;
      hour %= 12;
      if (hour == 0) hour = 12;
      char buf[40];
      std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d %s", t.date.month, t.date.day,
                    t.date.year, hour, (secs / 60) % 60, secs % 60, pm ? "PM" : "AM");
      return buf;
    }
  }
  return std::string();
}

}  // namespace orv::show
