/*
 * Checks the functions that read, set, delete and sort entries in a property text, plus two
 * helpers that turn text or values into numbers. The text is a list of key=value lines joined by a
 * carriage return and line feed. A function that changes an entry returns the new text, so a
 * caller passes each result on to the next call. Reading and setting run from tables of named
 * cases, the rest as plain tests.
 */
#include "show/property_string.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::show {
namespace {

// The name becomes part of the test's name through the lambda below, so it has to be unique within
// the list and made of letters, digits or underscores.
struct GetCase {
  const char* name;
  std::string key;
  std::string text;
  std::string expected;
};

class GetPrExhTest : public ::testing::TestWithParam<GetCase> {};

TEST_P(GetPrExhTest, ReadsValue) {
  const GetCase& c = GetParam();
  EXPECT_EQ(GetPrExh(c.key, c.text), c.expected);
}

// The value runs from the equals sign to the next carriage return and is not trimmed: A= 5 gives a
// blank and 5. An absent key and an empty value both give an empty string, so the result cannot
// tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetPrExhTest,
    ::testing::Values(
        // A key matches only at a line start: "frame" inside "TypeFrame" does not count.
        GetCase{"KeyOnlyAtLineStart", "frame", "TypeFrame=1\r\nframe=10,20,30,40", "10,20,30,40"},
        GetCase{"KeyInsideAnotherKeyFirst", "frame", "TypeFrame=1", ""},
        GetCase{"CaseInsensitiveKey", "showon", "SoundOn=Yes\r\nShowOn=No", "No"},
        GetCase{"FirstEntry", "IFileName", "IFileName=a.jpg\r\nX=1", "a.jpg"},
        GetCase{"TrailingBlanksKept", "DFontName", "DFontName=Times  \r\nX=1", "Times  "},
        GetCase{"LeadingBlankKept", "A", "A= 5", " 5"},
        GetCase{"AbsentKey", "BackColor", "ForeColor=255", ""}, GetCase{"EmptyText", "A", "", ""},
        GetCase{"FirstMatchWins", "A", "A=1\r\nA=2", "1"},
        GetCase{"EmptyValue", "A", "A=\r\nB=2", ""},
        GetCase{"TextBeginsWithLineBreak", "A", "\r\nA=7", "7"},
        GetCase{"LoneLineFeedIsNoLineStart", "B", "A=1\nB=2", ""},
        GetCase{"ValueEndsAtCarriageReturn", "A", "A=x\ry\r\nB=2", "x"},
        GetCase{"KeyNeedsEqualsSignDirectlyAfter", "Sound", "SoundOn=Yes\r\nSound =1", ""},
        GetCase{"LineWithoutEqualsNotMatched", "Junk", "Junk\r\nA=1", ""},
        GetCase{"ValueMayHoldEquals", "A", "A=b=c", "b=c"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SetCase {
  const char* name;
  std::string key;
  std::string value;
  std::string default_value;
  std::string text;
  std::string expected;
};

class SetPrExhTest : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetPrExhTest, WritesEntry) {
  const SetCase& c = GetParam();
  // The string_view picks the overload for plain text; the tests further down also pass a Value.
  EXPECT_EQ(SetPrExh(c.key, std::string_view(c.value), c.default_value, c.text), c.expected);
}

// A value equal to its default is kept by having no entry: SoundOn=No with default No turns
// SoundOn=Yes into an empty text. If the key was absent, a line break is still appended, so A=1
// becomes A=1 plus a break.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetPrExhTest,
    ::testing::Values(
        SetCase{"NewOnEmpty", "SoundOn", "Yes", "No", "", "SoundOn=Yes"},
        SetCase{"DefaultRemovesEntry", "SoundOn", "No", "No", "SoundOn=Yes", ""},
        SetCase{"AbsentKeyDefaultValueAppendsLineBreak", "SoundOn", "No", "No", "A=1", "A=1\r\n"},
        SetCase{"StoredSpellingReplaced", "SoundOn", "No", "", "soundon=Yes", "SoundOn=No"},
        SetCase{"AppendAfterOthers", "B", "2", "", "A=1", "A=1\r\nB=2"},
        SetCase{"ReplaceInMiddleKeepsOrder", "B", "9", "", "A=1\r\nB=2\r\nC=3",
                "A=1\r\nB=9\r\nC=3"},
        SetCase{"RemoveInMiddle", "B", "", "", "A=1\r\nB=2\r\nC=3", "A=1\r\nC=3"},
        SetCase{"KeyAndValueTrimmed", " DBold ", " Yes ", "", "", "DBold=Yes"},
        // The default is compared with the value before trimming.
        SetCase{"UntrimmedValueIsNotDefault", "A", "No ", "No", "", "A=No"},
        SetCase{"EmptyLinesCollapsed", "C", "3", "", "A=1\r\n\r\n\r\nB=2", "A=1\r\nB=2\r\nC=3"},
        SetCase{"LeadingLineBreakRemoved", "B", "2", "", "\r\nA=1", "A=1\r\nB=2"},
        SetCase{"KeyOnlyAtLineStart", "frame", "1,2,3,4", "", "TypeFrame=1",
                "TypeFrame=1\r\nframe=1,2,3,4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetPrExhValue, PrintedFormOfValues) {
  EXPECT_EQ(SetPrExh("DelayShow", Value::integer(3000), "", ""), "DelayShow=3000");
  EXPECT_EQ(SetPrExh("DFontSize", Value::number(12.5), "", ""), "DFontSize=12.5");
  // The default is compared with the printed form, so the number 15 equals the text 15 and the
  // entry is removed.
  EXPECT_EQ(SetPrExh("DFontSize", Value::number(15), "15", "DFontSize=20"), "");
  EXPECT_EQ(SetPrExh("Flag", Value::logical(true), "", ""), "Flag=.T.");
}

TEST(SetPrExhValue, RoundTripsWithGetPrExh) {
  std::string text;
  text = SetPrExh("IFileName", std::string_view("a.jpg"), "", text);
  text = SetPrExh("frame", std::string_view("1,2,3,4"), "", text);
  text = SetPrExh("TypeFrame", std::string_view("1"), "", text);
  // Setting an existing key replaces its line in place, so IFileName stays first in the final
  // text.
  text = SetPrExh("IFileName", std::string_view("b.jpg"), "", text);
  EXPECT_EQ(GetPrExh("ifilename", text), "b.jpg");
  EXPECT_EQ(GetPrExh("frame", text), "1,2,3,4");
  EXPECT_EQ(GetPrExh("TypeFrame", text), "1");
  EXPECT_EQ(text, "IFileName=b.jpg\r\nframe=1,2,3,4\r\nTypeFrame=1");
}

TEST(DelPrExh, RemovesEntry) {
  EXPECT_EQ(DelPrExh("B", "A=1\r\nB=2\r\nC=3"), "A=1\r\nC=3");
  EXPECT_EQ(DelPrExh("a", "A=1\r\nB=2"), "B=2");
  EXPECT_EQ(DelPrExh("B", "A=1\r\nB=2"), "A=1");
  EXPECT_EQ(DelPrExh("A", "A=1"), "");
  // Absent key: a line break is appended, as with SetPrExh.
  EXPECT_EQ(DelPrExh("Z", "A=1"), "A=1\r\n");
  // The leading break goes before pairs collapse, so one break is left.
  EXPECT_EQ(DelPrExh("Z", ""), "\r\n");
}

TEST(SetPrExhOld, ReplacesLastLineHoldingKey) {
  // The key is searched anywhere in a line, ignoring case: the last such line wins.
  EXPECT_EQ(SetPrExhOld("Sound", Value::text("No"), "SoundOn=Yes\r\nA=1\r\nSoundValue=-10"),
            "SoundOn=Yes\r\nA=1\r\nSound=No");
  // The whole line is replaced, key included, so the new spelling of the key is stored.
  EXPECT_EQ(SetPrExhOld("a", Value::text("2"), "A=1"), "a=2");
  EXPECT_EQ(SetPrExhOld("B", Value::text("2"), "A=1"), "A=1\r\nB=2");
  EXPECT_EQ(SetPrExhOld(" B ", Value::text(" 2 "), ""), "B=2");
  // Every occurrence of the found line's text is replaced.
  EXPECT_EQ(SetPrExhOld("X", Value::text("9"), "X=1\r\nX=1"), "X=9\r\nX=9");
}

TEST(SortProp, SortsEntries) {
  // Each line of a sorted result ends with a break, even when the last input line had none.
  EXPECT_EQ(SortProp(Value::text("b=1\r\na=2")), "a=2\r\nb=1\r\n");
  EXPECT_EQ(SortProp(Value::text("a=1")), "a=1\r\n");
  EXPECT_EQ(SortProp(Value::text("")), "");
  EXPECT_EQ(SortProp(Value()), "");
  EXPECT_EQ(SortProp(Value::integer(5)), "");
  // Character-code order: upper-case initials before lower-case ones.
  EXPECT_EQ(SortProp(Value::text("frame=1\r\nTypeFrame=1\r\nAFileName=x")),
            "AFileName=x\r\nTypeFrame=1\r\nframe=1\r\n");
  // Trailing blanks and a trailing line break do not make extra lines.
  EXPECT_EQ(SortProp(Value::text("b=1\r\na=2\r\n   ")), "a=2\r\nb=1\r\n");
  // Text of blanks alone comes back unchanged, unlike the blank last line above, which is dropped.
  EXPECT_EQ(SortProp(Value::text("   ")), "   ");
}

// Fields are separated by commas and n counts from 1; a number below 1 or past the last field
// gives 0.
struct ValNumCase {
  std::string text;
  int n;
  double expected;
};

TEST(GetValNum, FieldsReadAsNumbers) {
  const ValNumCase cases[] = {
      {"10,20,30,40", 3, 30},  {"10,20,30,40", 1, 10}, {"10,20,30,40", 4, 40},
      {"10,20,30,40", 5, 0},   {"5, 7", 2, 7},         {"", 1, 0},
      {"1.5,-2.25", 2, -2.25}, {"x,12abc", 2, 12},     {"10,20", 0, 0},
      {",,3", 3, 3},           {"10,20", -1, 0}};
  // Leading blanks are skipped and reading stops at the first character that is not part of a
  // number, so 12abc counts as 12.
  for (const ValNumCase& c : cases) {
    EXPECT_DOUBLE_EQ(GetValNum(c.text, c.n), c.expected) << c.text << " n=" << c.n;
  }
}

TEST(TRangeSound, PercentToVolume) {
  // The scale is linear, 25 for each percent on top of -2500: 40 * 25 - 2500 = -1500.
  EXPECT_DOUBLE_EQ(TRangeSound(Value::integer(0)), -2500);
  EXPECT_DOUBLE_EQ(TRangeSound(Value::integer(40)), -1500);
  EXPECT_DOUBLE_EQ(TRangeSound(Value::integer(100)), 0);
  EXPECT_DOUBLE_EQ(TRangeSound(Value::integer(120)), 500);  // not clamped
  EXPECT_DOUBLE_EQ(TRangeSound(Value::text("40")), -1500);
  EXPECT_DOUBLE_EQ(TRangeSound(Value::text("")), -2500);
  EXPECT_DOUBLE_EQ(TRangeSound(Value::number(50.5)), -1237.5);
}

}  // namespace
}  // namespace orv::show
