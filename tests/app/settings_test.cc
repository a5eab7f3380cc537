/*
 * Checks how slide-show settings are read from and written back to an ini file, and how raw
 * setting text becomes flags, colours, grain sizes and hint placements. Most of the functions that
 * touch the file take no path: they reach it through the globals goini and goapp->rcini, so the
 * SettingsTest fixture must fill these before a test calls them. The SettingRules tests need no
 * globals, since they pass text, or a file path, straight to the function.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/startup.h"
#include "test_support.h"

namespace orv::app {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class SettingsTest : public ::testing::Test {
 protected:
  // ResetGlobals comes first so nothing from an earlier test is left. The temp folder is set
  // before the application object is built from os_, and rcini is assigned after that, so each
  // test works on an ini file in its own folder, which does not exist yet.
  void SetUp() override {
    ResetGlobals();
    os_.temp_folder = dir_.folder();
    goini = std::make_unique<orv::ini::oldinireg>();
    goapp = std::make_unique<cusForgeryApp>(os_);
    goapp->rcini = dir_ / "orvShow.ini";
  }
  void TearDown() override { ResetGlobals(); }

  // Reads through goini directly, because GetShowLProperty and GetPropertyEL would write their
  // default for a missing key and so change what is being checked. It needs goini to be set.
  std::string Stored(std::string_view section, std::string_view key) {
    std::string value = "<absent>";
    goini->GetIniEntry(value, section, key, goapp->rcini);
    return value;
  }

  TempDir dir_;
  testing::FakeOs os_;
};

TEST_F(SettingsTest, FlagsAreTrueOnlyWithAnUpperCaseY) {
  struct Case {
    const char* stored;
    bool expected;
  } cases[] = {{"Y", true},   {"Yes", true}, {"Yesterday", true}, {"yes", false},
               {"No", false}, {"y", false},  {"XYes", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(goini->WriteIniEntry(c.stored, "SlideShow", "Loop", goapp->rcini));
    // The default passed is the opposite of the expected result, so falling back to it by mistake
    // fails the case.
    EXPECT_EQ(GetShowLProperty("Loop", !c.expected), c.expected) << c.stored;
    EXPECT_EQ(IsFlagTrue(c.stored), c.expected) << c.stored;
  }
}

// A value of blanks counts as absent: the default is returned and also stored, true as "Yes" and
// false as "No".
TEST_F(SettingsTest, AbsentOrBlankFlagWritesAndReturnsItsDefault) {
  EXPECT_TRUE(GetShowLProperty("Loop"));  // default true when left out
  EXPECT_FALSE(GetShowLProperty("FullScreen", false));
  ASSERT_TRUE(goini->WriteIniEntry("   ", "SlideShow", "Effect", goapp->rcini));
  EXPECT_TRUE(GetShowLProperty("Effect", true));
  EXPECT_EQ(Stored("SlideShow", "Loop"), "Yes");
  EXPECT_EQ(Stored("SlideShow", "FullScreen"), "No");
  EXPECT_EQ(Stored("SlideShow", "Effect"), "Yes");
  // Once stored, the stored value wins over the caller's default.
  EXPECT_FALSE(GetShowLProperty("FullScreen", true));
}

TEST_F(SettingsTest, AddedSettingsAreReadAndKeptButNeverAddedToAFileThatLacksThem) {
  for (std::string_view key : kAddedShowSettings) {
    SCOPED_TRACE(std::string(key));
    WriteFile(goapp->rcini, "[SlideShow]\r\nLoop=No\r\n");
    const std::string before = ReadFile(goapp->rcini);
    // Absent: the default is returned and nothing is written, by any route.
    EXPECT_FALSE(GetShowLProperty(key, false));
    // The opposite default shows that the call before stored nothing: a stored "No" would make
    // this false.
    EXPECT_TRUE(GetShowLProperty(key, true));
    EXPECT_EQ(ReadFile(goapp->rcini), before);
    EXPECT_FALSE(HasSetting(kSectionSlideShow, key));
    // Present, even blank: read, and written as every other key is.
    ASSERT_TRUE(goini->WriteIniEntry("Yes", "SlideShow", key, goapp->rcini));
    EXPECT_TRUE(GetShowLProperty(key, false));
    // A key that is present but blank is treated like an ordinary flag, so the default false is
    // written as "No".
    ASSERT_TRUE(goini->WriteIniEntry("", "SlideShow", key, goapp->rcini));
    EXPECT_FALSE(GetShowLProperty(key, false));
    EXPECT_EQ(Stored("SlideShow", key), "No");
  }
  // Other sections and the settings the file has always held are not concerned.
  EXPECT_FALSE(IsAddedSetting("Exhibits", "QuickResponse"));
  EXPECT_TRUE(IsAddedSetting("slideshow", "quickresponse"));
  EXPECT_FALSE(IsAddedSetting("SlideShow", "Loop"));
}

// The range is 0 to 16777215. "-0.5" gives the fallback 65535, although cutting it to an integer
// first would give a valid 0. Text without a number counts as 0, which is in range, so "abc" gives
// 0 and not the fallback.
TEST(SettingRules, ColoursOutsideTheRangeGiveTheirFallback) {
  struct Case {
    const char* stored;
    int fallback;
    int expected;
  } cases[] = {
      {"16777216", kBackColorFallback, 0},
      {"-1", kForeColorFallback, 65535},
      {"16777215", kBackColorFallback, 16777215},
      {"0", kForeColorFallback, 0},
      {"255", kBackColorFallback, 255},
      {"abc", kForeColorFallback, 0},  // no number reads 0
      {"  65280xyz", kBackColorFallback, 65280},
      {"-0.5", kForeColorFallback, 65535},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorFromSetting(c.stored, c.fallback), c.expected) << c.stored;
  }
}

// The fraction is dropped before the range check: "7.9" gives 7, while "0.9" becomes 0 and so
// gives the default 20. A number too large for a 32-bit int also gives 20.
TEST(SettingRules, GrainIsTheIntegerPartWithinOneToHundred) {
  struct Case {
    const char* stored;
    int expected;
  } cases[] = {{"0", 20}, {"101", 20}, {"abc", 20},  {"100", 100}, {"7.9", 7},
               {"1", 1},  {"-5", 20},  {" 42 ", 42}, {"0.9", 20},  {"99999999999", 20}};
  for (const Case& c : cases)
    EXPECT_EQ(GrainFromSetting(c.stored, kDefaultGrain), c.expected) << c.stored;
}

TEST_F(SettingsTest, DefaultGrainSettingReplacesTheApplicationGrainWhenPresent) {
  EXPECT_EQ(ApplyDefaultGrain(), 20);  // absent: stays
  struct Case {
    const char* stored;
    int expected;
  } cases[] = {{"0", 20}, {"101", 20}, {"x", 20}, {"100", 100}, {"7.9", 7}};
  for (const Case& c : cases) {
    // ApplyDefaultGrain changes rngrain, so it is set back to 20 to keep one case's grain out of
    // the next.
    goapp->rngrain = 20;
    ASSERT_TRUE(goini->WriteIniEntry(c.stored, "SlideShow", "DefaultGrain", goapp->rcini));
    EXPECT_EQ(ApplyDefaultGrain(), c.expected) << c.stored;
    EXPECT_EQ(goapp->rngrain, c.expected) << c.stored;
  }
}

// Four commas make five fields, in the order top, left, height, width, colour. The -1 values show
// whether a refused text changed the placement.
TEST(SettingRules, HintPlacementNeedsExactlyFourCommas) {
  HintPlacement hint{-1, -1, -1, -1, -1};
  EXPECT_FALSE(ParseHintTLHW("10,20,30,40", &hint));        // three commas
  EXPECT_FALSE(ParseHintTLHW("10,20,30,40,50,60", &hint));  // five commas
  EXPECT_FALSE(ParseHintTLHW("", &hint));
  EXPECT_EQ(hint.top, -1);  // untouched
  ASSERT_TRUE(ParseHintTLHW(" 10, 20,30,40,65535", &hint));
  EXPECT_EQ(hint.top, 10);
  EXPECT_EQ(hint.left, 20);
  EXPECT_EQ(hint.height, 30);
  EXPECT_EQ(hint.width, 40);
  EXPECT_EQ(hint.color, 65535);
  // Empty fields read as 0 and must replace the numbers left by the parse before.
  ASSERT_TRUE(ParseHintTLHW(",,,,", &hint));
  EXPECT_EQ(hint.top + hint.left + hint.height + hint.width + hint.color, 0);
}

// The quotes keep the outer blanks in the file. Trimming applies to the returned value alone, so
// reading does not alter what is stored.
TEST_F(SettingsTest, GetPropertyELStoresItsDefaultAndTrimsPresentValues) {
  EXPECT_EQ(GetPropertyEL("Folder", "C:\\Images"), "C:\\Images");
  EXPECT_EQ(Stored("Exhibits", "Folder"), "C:\\Images");
  ASSERT_TRUE(goini->WriteIniEntry("\"  padded value  \"", "Exhibits", "Padded", goapp->rcini));
  EXPECT_EQ(GetPropertyEL("Padded", "default"), "padded value");
  EXPECT_EQ(Stored("Exhibits", "Padded"), "  padded value  ");  // not rewritten
}

TEST_F(SettingsTest, SetPropertyELWritesPrintedValuesAndNeedsAReader) {
  SetPropertyEL("Text", "abc");
  SetPropertyEL("Count", Value::integer(42));
  SetPropertyEL("Ratio", Value::number(2.5));
  SetPropertyEL("On", Value::logical(true));
  EXPECT_EQ(Stored("Exhibits", "Text"), "abc");
  EXPECT_EQ(Stored("Exhibits", "Count"), "42");
  EXPECT_EQ(Stored("Exhibits", "Ratio"), "2.5");
  EXPECT_EQ(Stored("Exhibits", "On"), ".T.");
  const std::string before = ReadFile(goapp->rcini);
  // Without a reader the call must leave the file as it was. Stored needs goini too, so the whole
  // file is compared instead.
  goini.reset();
  SetPropertyEL("Text", "changed");
  EXPECT_EQ(ReadFile(goapp->rcini), before);
}

// Section and key match whatever their case, and a missing file, a missing key and a blank value
// all give the fallback. The type letter decides the result: "C" keeps "false" as text, "N" turns
// "7" into a number.
TEST(SettingRules, CueCardLookupReturnsStoredTextOrDefault) {
  TempDir dir;
  const std::string file = dir / "orvShow.ini";
  const Value fallback = Value::text("true");
  EXPECT_EQ(GetIniSetting(file, "CueCards", "CueCard12", "C", fallback), fallback);  // no file
  WriteFile(file, "[CueCards]\r\nCueCard12=false\r\nCueCard13=\r\nCount=7\r\n");
  EXPECT_EQ(GetIniSetting(file, "cuecards", "CUECARD12", "C", fallback), Value::text("false"));
  EXPECT_EQ(GetIniSetting(file, "CueCards", "CueCard13", "C", fallback), fallback);  // blank
  EXPECT_EQ(GetIniSetting(file, "CueCards", "CueCard14", "C", fallback), fallback);
  EXPECT_EQ(GetIniSetting(file, "CueCards", "Count", "N", Value::number(0)), Value::number(7));
}

}  // namespace
}  // namespace orv::app
