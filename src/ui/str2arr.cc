/*
 * Splits a delimited text into typed values: NumericValue scans the number a text starts with, and
 * str2arr runs it on elements of type N and I.
 */
#include "ui/str2arr.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace orv::ui {

double NumericValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  // Digits on both sides of the point count together, so "5." and ".5" are numbers while "-" and
  // "." give 0.
  if (digits == 0) return 0;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // j looks ahead and i follows only past a digit: "2e+" reads as 2, "2e3" as 2000.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      i = j;
    }
  }
  // strtod needs a terminated string, and the cut keeps it from reading past the scan: "0x10"
  // gives 0.
  const std::string number(text.substr(start, i - start));
  const double v = std::strtod(number.c_str(), nullptr);
  return std::isfinite(v) ? v : 0;
}

Value str2arr(std::vector<Value>* out, std::string_view text, std::string_view type,
              std::string_view delimiter) {
  if (delimiter.empty()) delimiter = ",";
  if (text.empty()) return Value::text("");

  std::vector<Value> items;
  auto add = [&](std::string_view element) {
    if (type == "N" || type == "n") {
      items.push_back(Value::number(NumericValue(element)));
    } else if (type == "I" || type == "i") {
      items.push_back(Value::number(std::trunc(NumericValue(element))));
    } else {
      items.push_back(Value::text(std::string(element)));
    }
  };
  size_t begin = 0;
  // "a,,b," gives "a", "" and "b": after the last delimiter begin equals the size and the loop
  // ends.
  while (begin < text.size()) {
    const size_t at = text.find(delimiter, begin);
    if (at == std::string_view::npos) {
      add(text.substr(begin));
      break;
    }
    add(text.substr(begin, at - begin));
    // The next element starts after the whole delimiter.
    begin = at + delimiter.size();
  }
  const double count = static_cast<double>(items.size());
  // The old array must live until here, because text may view a string inside it.
  if (out) *out = std::move(items);
  return Value::number(count);
}

}  // namespace orv::ui
