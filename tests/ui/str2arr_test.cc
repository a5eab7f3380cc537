/*
 * Checks how str2arr splits a text into a vector of Values and how NumericValue reads the number
 * at the front of a text. str2arr takes the target vector, the text, an optional type letter and
 * an optional delimiter; it fills the vector and returns the element count as a number Value. The
 * tables cover delimiters first, then conversion to numbers, and last empty input and reuse of a
 * vector.
 */
#include "ui/str2arr.h"

#include <gtest/gtest.h>

namespace orv::ui {
namespace {

// Turns the Values into strings so that a whole result is compared with its expected list in one
// step.
std::vector<std::string> AsTexts(const std::vector<Value>& v) {
  std::vector<std::string> out;
  for (const Value& x : v) out.push_back(x.as_text());
  return out;
}

TEST(Str2arr, DelimitersAndEmptyElements) {
  struct {
    const char* text;
    const char* delimiter;
    std::vector<std::string> items;
  } cases[] = {
      {"a,b", ",", {"a", "b"}},
      {"a,b,", ",", {"a", "b"}},      // a final delimiter adds nothing
      {",a", ",", {"", "a"}},         // a leading one gives an empty first element
      {"a,,b", ",", {"a", "", "b"}},  // two in a row give an empty element
      {",", ",", {""}},
      {" a , b ", ",", {" a ", " b "}},  // elements are not trimmed
      {"a;b,c", ";", {"a", "b,c"}},
      {"a,b", "", {"a", "b"}},       // empty delimiter means ","
      {"a::b::", "::", {"a", "b"}},  // a longer delimiter is skipped whole
      {"abc", ",", {"abc"}},
  };
  for (const auto& c : cases) {
    std::vector<Value> out;
    const Value n = str2arr(&out, c.text, "", c.delimiter);
    EXPECT_EQ(AsTexts(out), c.items) << c.text;
    EXPECT_EQ(n, Value::number(static_cast<double>(c.items.size()))) << c.text;
  }
}

TEST(Str2arr, NumbersAndWholeNumbers) {
  std::vector<Value> out;
  // "I" cuts toward zero, so -3.7 gives -3 and not -4. Text without a number gives 0, and the
  // blank before 4 is skipped.
  EXPECT_EQ(str2arr(&out, "1.5,2,-3.7,abc, 4", "I"), Value::number(5));
  const double whole[] = {1, 2, -3, 0, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(out[i], Value::number(whole[i])) << i;

  EXPECT_EQ(str2arr(&out, "1.5;2e2;x", "N", ";"), Value::number(3));
  EXPECT_EQ(out[0], Value::number(1.5));
  EXPECT_EQ(out[1], Value::number(200));
  EXPECT_EQ(out[2], Value::number(0));
}

TEST(Str2arr, EmptyTextLeavesTheArrayAndReturnsEmptyText) {
  std::vector<Value> out = {Value::text("kept")};
  // Empty input returns an empty text, not the number 0, and does not clear the vector.
  EXPECT_EQ(str2arr(&out, ""), Value::text(""));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], Value::text("kept"));
}

TEST(Str2arr, SixtyItemsAndAShorterRefill) {
  std::string text;
  // Each number is followed by a comma, so the text ends in a delimiter that must not add a 61st
  // element.
  for (int i = 1; i <= 60; ++i) text += std::to_string(i) + ",";
  std::vector<Value> out;
  EXPECT_EQ(str2arr(&out, text, "N"), Value::number(60));
  ASSERT_EQ(out.size(), 60u);
  EXPECT_EQ(out[59], Value::number(60));
  // The caller's array is resized to exactly the new count.
  EXPECT_EQ(str2arr(&out, "x,y"), Value::number(2));
  EXPECT_EQ(out.size(), 2u);
}

TEST(NumericValue, ReadsTheLeadingNumber) {
  struct {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12}, {"  -3.25xyz", -3.25}, {".5", 0.5}, {"1e3", 1000}, {"1e", 1}, {"abc", 0}, {"", 0},
      {"+7", 7},  {"0x10", 0},           {"inf", 0}};
  // Reading stops at the first character that cannot continue a decimal number: "1e" gives 1
  // because the exponent has no digits, and "0x10" gives 0 because it stops at the x.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace orv::ui
