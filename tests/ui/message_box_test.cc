/*
 * Checks three stages of showing a message: sorting freely ordered arguments by type, choosing
 * between the custom and the native box, and the complete MessageBox2 call. The first two are
 * tables over plain functions and need no application. The last runs on the fixture, whose
 * presenter_ records each box and hands back prepared answers.
 */
#include "ui/message_box.h"

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;

TEST(MessageBoxArgs, SortedByType) {
  // A logical value carries nothing into the result but still uses up a position: five of them
  // push the text "late" to sixth place, where it is not read.
  const Value t = Value::logical(true);
  struct {
    const char* name;
    std::vector<Value> args;
    // In the order message, title, extra text, type, time-out, and whether there was a message.
    // The last one separates no text at all from an empty text.
    MessageBoxArgs expected;
  } cases[] = {
      {"message, type, title",
       {Value::text("Sure?"), Value::number(36), Value::text("Delete")},
       {"Sure?", "Delete", "", 36, 0, true}},
      {"type before message",
       {Value::number(36), Value::text("Sure?")},
       {"Sure?", "Default", "", 36, 0, true}},
      {"two texts, no number",
       {Value::text("Saved"), Value::text("Export")},
       {"Saved", "Export", "", 0, 0, true}},
      {"time-out is the second number",
       {Value::number(64), Value::text("Wait"), Value::integer(1500)},
       {"Wait", "Default", "", 64, 1500, true}},
      {"extra text is the third text",
       {Value::text("m"), Value::text("t"), Value::text("x"), Value::text("ignored")},
       {"m", "t", "x", 0, 0, true}},
      {"logical and omitted are ignored",
       {t, Value(), Value::text("m"), Value::number(48)},
       {"m", "Default", "", 48, 0, true}},
      {"nothing at all", {}, {"", "Default", "", 0, 0, false}},
      {"only five arguments count",
       {t, t, t, t, t, Value::text("late")},
       {"", "Default", "", 0, 0, false}},
      {"fractional type is truncated",
       {Value::number(292.9), Value::text("q")},
       {"q", "Default", "", 292, 0, true}},
  };
  for (const auto& c : cases) {
    // "Default" is the title to fall back on; it gives way as soon as there is a second text.
    const MessageBoxArgs got = SortMessageBoxArgs(c.args, "Default");
    EXPECT_EQ(got.message, c.expected.message) << c.name;
    EXPECT_EQ(got.title, c.expected.title) << c.name;
    EXPECT_EQ(got.extra, c.expected.extra) << c.name;
    EXPECT_EQ(got.type, c.expected.type) << c.name;
    EXPECT_EQ(got.timeout_ms, c.expected.timeout_ms) << c.name;
    EXPECT_EQ(got.has_message, c.expected.has_message) << c.name;
  }
}

TEST(MessageBoxRoute, CustomDialogOnlyWithSettingsFileFontAndNoUpperY) {
  struct {
    bool file;
    const char* msg2off;
    bool font;
    bool custom;
  } cases[] = {
      {false, "", true, false},    // no settings file: native
      {true, "Yes", true, false},  // "Y..." switches the custom dialog off
      {true, "yes", true, true},   // only an upper-case Y counts
      {true, "", true, true},
      {true, "", false, false},  // no custom font size (the viewer): native
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UseCustomMessageBox({c.file, c.msg2off, c.font}), c.custom)
        << c.msg2off << c.file << c.font;
  }
}

class MessageBox2Test : public AppFixture {};

TEST_F(MessageBox2Test, ShowsTheNativeBoxWithDefaultsAndReturnsTheAnswer) {
  presenter_.message_answers = {app::mb::kIdYes};
  EXPECT_EQ(MessageBox2("Delete the show?", 36, "Shows"), 6);
  // The presenter keeps its list through the whole test, so the later checks use indexes 1, 2 and
  // 3.
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text, "Delete the show?");
  EXPECT_EQ(presenter_.messages[0].title, "Shows");
  EXPECT_EQ(presenter_.messages[0].type, 36);

  // Without a title: the application's caption; the default answer of 292 is No.
  EXPECT_EQ(MessageBox2(292, "Lose the changes?"), 7);
  EXPECT_EQ(presenter_.messages[1].title, "Slideshow Viewer 1.0");

  // "MSG2OFF" in lower case changes nothing in this program: still the native box.
  SetIni("Prompts", "MSG2OFF", "yes");
  EXPECT_EQ(MessageBox2("Saved"), 1);
  EXPECT_EQ(presenter_.messages[2].type, 0);

  // Without an application object the title is "ORV".
  app::goapp.reset();
  MessageBox2("x");
  EXPECT_EQ(presenter_.messages[3].title, "ORV");
}

}  // namespace
}  // namespace orv::ui
