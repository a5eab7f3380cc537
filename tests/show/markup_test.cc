#include "show/markup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

namespace orv::show {
namespace {

struct NcCase {
  const char* name;
  std::string text;
  std::string spacer;
  bool keep_links;
  bool preview;
  std::string expected;
};

class NcTest : public ::testing::TestWithParam<NcCase> {};

TEST_P(NcTest, Strips) {
  const NcCase& c = GetParam();
  EXPECT_EQ(nc(c.text, c.spacer, c.keep_links, c.preview), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NcTest,
    ::testing::Values(
        NcCase{"NoCodeUnchanged", "a [word] b [BOLD:", " ", false, false, "a [word] b [BOLD:"},
        NcCase{"BoldWithBlankSpacer", "x[BOLD:]word[:BOLD]y", " ", false, false, "x word y"},
        NcCase{"EmptySpacerByDefault", "x[BOLD:]word[:BOLD]y", "", false, false, "xwordy"},
        NcCase{"LowerCaseTagsStay", "[bold:]w[:bold]", " ", false, false, "[bold:]w[:bold]"},
        NcCase{"LineBreakAlways", "a[:CR:]b", "|", false, true, "a|b"},
        NcCase{"EveryFormattingCode",
               "[BOLD:][:BOLD][ITAL:][:ITAL][UND:][:UND][SUP:][:SUP][SUB:][:SUB][:NB:][:CAP]"
               "[CAP:][:FCAP][FCAP:][:TAB:]",
               "-", false, false, "----------------"},
        NcCase{"PreviewKeepsFormatting", "[ITAL:]a[:ITAL][SCAP:]b[:SCAP]", "_", false, true,
               "[ITAL:]a[:ITAL]_b_"},
        NcCase{"FontCodes", "[FONTT:]a[:FONTT][FONTP:]b[:FONTP]", " ", false, false, " a  b "},
        NcCase{"EveryFontCode",
               "[FONTT:][:FONTT][FONTS:][:FONTS][FONTG:][:FONTG][FONTD:][:FONTD][FONTL:][:FONTL]"
               "[FONTM:][:FONTM][FONTE:][:FONTE][FONTB:][:FONTB][FONTI:][:FONTI][FONTP:][:FONTP]",
               "-", false, false, "--------------------"},
        NcCase{"UnknownFontLetterStays", "[FONTX:]a[:FONTX]", "-", false, false,
               "[FONTX:]a[:FONTX]"},
        NcCase{"HiddenWithBlankBefore", "Before [HID:]secret[:HID] after", " ", false, false,
               "Before after"},
        NcCase{"HiddenWithoutBlankBefore", "Before[HID:]secret[:HID] after", " ", false, false,
               "Before after"},
        NcCase{"MemoCitHtmlIndexRemoved",
               "a [MEMO:]m[:MEMO]b [CIT:]c[:CIT]c [HTML:]<p>[:HTML]d [INDEX:]i[:INDEX]e", " ",
               false, false, "abcde"},
        NcCase{"CitWithoutCloseStays", "a [CIT:]open text [HID:]h[:HID]", " ", false, false,
               "a [CIT:]open text"},
        NcCase{"LaterCitNotRemovedAfterUnclosed", "x[:CIT]y [CIT:]z", " ", false, false,
               "x[:CIT]y [CIT:]z"},
        NcCase{"WebAndEmailDropped", "see [WEB:]http://x[:WEB] or [EMAIL:]a@b[:EMAIL]!", " ", false,
               false, "see or!"},
        NcCase{"WebAndEmailKept", "see [WEB:]http://x[:WEB] or [EMAIL:]a@b[:EMAIL]!", "", true,
               false, "see http://x or a@b!"},
        NcCase{"SizeValueRemoved", "a[SIZE:]12;big[:SIZE]b", " ", false, false, "abigb"},
        NcCase{"SizeWithoutSemicolonOnlyTags", "a[SIZE:]big[:SIZE]b", " ", false, false, "abigb"},
        NcCase{"SizeSemicolonAfterCloseNotUsed", "a[SIZE:]big[:SIZE]b;c", " ", false, false,
               "abigb;c"},
        NcCase{"SizeCloseBeforeOpen", "a[:SIZE]b[SIZE:]12;c", " ", false, false, "ab12;c"},
        NcCase{"TwoSizeBlocks", "[SIZE:]8;a[:SIZE] [SIZE:]9;b[:SIZE]", " ", false, false, "a b"},
        NcCase{"BlockAcrossFormatting", "t [MEMO:][BOLD:]m[:BOLD][:MEMO]", " ", false, false, "t"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Dels1, RemovesBlocks) {
  EXPECT_EQ(dels1("a [X:]1[:X] b [X:]2[:X] c", "X"), "a b c");
  EXPECT_EQ(dels1("[X:]1[:X]rest", "X"), "rest");
  // Only a closing tag after the opening one counts.
  EXPECT_EQ(dels1("[:X]a [X:]b", "X"), "[:X]a [X:]b");
  // The loop stops at the first opening tag that has no closing tag after it.
  EXPECT_EQ(dels1("a [X:]1[:X] b [X:]2", "X"), "a b [X:]2");
  EXPECT_EQ(dels1("no blocks", "X"), "no blocks");
  // Only one blank before the opening tag goes.
  EXPECT_EQ(dels1("a  [X:]1[:X]", "X"), "a ");
}

TEST(ClearText, WithoutCaptionMarkers) {
  EXPECT_EQ(ClearText("  [BOLD:]Anna[:BOLD]   Berg  "), "Anna    Berg");
  EXPECT_EQ(ClearText("plain"), "plain");
  EXPECT_EQ(ClearText(""), "");
}

TEST(ClearText, WithCaptionMarkers) {
  EXPECT_EQ(ClearText("dropped Caption: first part Caption: second"), "first part second");
  EXPECT_EQ(ClearText("x caption:one CAPTION:two"), "one two");
  EXPECT_EQ(ClearText("x Caption:one[HID:]h[:HID]Caption:two"), "onetwo");
  // Pairs of blanks become one in one pass: four blanks become two.
  EXPECT_EQ(ClearText("Caption:a    b"), "a  b");
  EXPECT_EQ(ClearText("head Caption:[HID:]no[:HID] [BOLD:]kept[:BOLD]"), "kept");
  EXPECT_EQ(ClearText("Caption:"), "");
}

// The cleaner copies the text once instead of erasing block by block; these
// are the places where that can go wrong: a tag that forms where the text
// closes up over a removed block, a size value that swallows later opening
// tags, closing tags before opening ones, and codes made by an empty spacer.
TEST(Nc, ClosingUpAndPairingAsRoundByRound) {
  const struct {
    const char* in;
    const char* spacer;
    const char* out;
  } cases[] = {
      // "[HI" + block + "D:]" closes up into an opening tag, whose block goes too.
      {"a[HI[HID:]x[:HID]D:]y[:HID]b", "", "ab"},
      // Only one blank before the opening tag goes.
      {"a  [HID:]x[:HID]b", "", "a b"},
      {"[HID:]x[:HID] [HID:]y[:HID]", "", ""},
      // The n-th opening size tag pairs with the n-th closing one.
      {"[SIZE:]1;a[SIZE:]2;b[:SIZE]c[:SIZE]", "", "abc"},
      // The value through the first semicolon swallows the opening tag in it.
      {"[SIZE:]1[SIZE:]2;x[:SIZE][:SIZE]", "", "x[:SIZE]"},
      // A closing tag first: both tags go, the text between stays.
      {"[:SIZE]a;[SIZE:]b", "", "a;b"},
      // No semicolon before the closing tag: only the tags go.
      {"[SIZE:]ab[:SIZE]c;", "", "abc;"},
      // An empty spacer closes "[:B" + code + "OLD]" up into a code.
      {"[:B[BOLD:]OLD]x", "", "x"},
      {"[:B[BOLD:]OLD]x", "-", "[:B-OLD]x"},
      // An unclosed block keeps everything from its tag on.
      {"a[CIT:]b[HID:]c[:HID]", "", "a[CIT:]b"},
  };
  for (const auto& c : cases) EXPECT_EQ(nc(c.in, c.spacer), c.out) << c.in;
}

// Megabytes of blocks come out right (the cleaner is linear; its speed is
// measured by bench_markup).
TEST(Nc, LongTextsOfBlocks) {
  std::string pairs, expected;
  for (int i = 0; i < 100000; ++i) {
    pairs += "w" + std::to_string(i % 10) + " [HID:]hidden[:HID]";
    expected += "w" + std::to_string(i % 10);
  }
  EXPECT_EQ(nc(pairs), expected);

  std::string nested = std::string(300000, 'a');
  std::string opens, closes;
  for (int i = 0; i < 50000; ++i) opens += "[SIZE:]";
  for (int i = 0; i < 50000; ++i) closes += "[:SIZE]";
  EXPECT_EQ(nc(opens + nested + closes), nested);

  std::string unclosed;
  for (int i = 0; i < 100000; ++i) unclosed += "[CIT:]x";
  EXPECT_EQ(nc(unclosed), unclosed);
}

// What a window lays out of a description: cut on a character boundary,
// marked, and breakable in every long run.
TEST(BoundForLayout, CutsAndBreaksLongRuns) {
  bool cut = true;
  EXPECT_EQ(BoundForLayout("short words", 100, &cut), "short words");
  EXPECT_FALSE(cut);

  // "é" is two bytes: a cut never splits it.
  const std::string accents = "aé" + std::string(20, 'b');
  EXPECT_EQ(BoundForLayout(accents, 2, &cut), "a \xE2\x80\xA6");
  EXPECT_TRUE(cut);
  EXPECT_EQ(BoundForLayout(accents, 3, &cut), "aé \xE2\x80\xA6");

  const std::string unbroken(1000, 'x');
  const std::string shown = BoundForLayout(unbroken, 1 << 20, &cut);
  EXPECT_FALSE(cut);
  std::string without;
  size_t run = 0, longest = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown.compare(i, 3, "\xE2\x80\x8B") == 0) {
      run = 0;
      i += 2;
      continue;
    }
    without.push_back(shown[i]);
    longest = std::max(longest, ++run);
  }
  EXPECT_EQ(without, unbroken);
  EXPECT_LE(longest, 128u);
  // Words keep their own breaks: nothing is added.
  std::string words;
  for (int i = 0; i < 1000; ++i) words += "word ";
  EXPECT_EQ(BoundForLayout(words, 1 << 20), words);
  EXPECT_LE(BoundForLayout(std::string(10 << 20, 'x')).size(),
            kMaxLaidOutBytes + kMaxLaidOutBytes / 32);
}

}  // namespace
}  // namespace orv::show
