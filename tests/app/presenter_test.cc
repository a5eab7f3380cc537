/*
 * Checks how message boxes, colour choices and file choices are answered without a user. The
 * default answer is worked out from the box type alone. The scripted presenter takes its queued
 * answers first, falls back once a queue is empty, and records the requests for later comparison.
 * The global presenter can be replaced for a while and then put back.
 */
#include "app/presenter.h"

#include <gtest/gtest.h>

namespace orv::app {
namespace {

TEST(DefaultAnswer, IsTheDefaultButtonOfEachBoxType) {
  struct Case {
    int type;
    int expected;
  } cases[] = {
      {mb::kOk, mb::kIdOk},
      {mb::kOkCancel | mb::kIconStop, mb::kIdOk},
      {mb::kOkCancel | mb::kDefault2, mb::kIdCancel},
      {mb::kAbortRetryIgnore, mb::kIdAbort},
      {mb::kAbortRetryIgnore | mb::kDefault3, mb::kIdIgnore},
      {mb::kYesNoCancel | mb::kDefault2 | mb::kIconQuestion, mb::kIdNo},
      {mb::kYesNoCancel | mb::kDefault3, mb::kIdCancel},
      {mb::kYesNo, mb::kIdYes},
      {mb::kYesNo | mb::kDefault3, mb::kIdYes},  // no third button: the first
      {mb::kRetryCancel | mb::kDefault2, mb::kIdCancel},
      {0xF, mb::kIdOk},  // unknown buttons
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultAnswer(c.type), c.expected) << "type " << c.type;
}

TEST(ScriptedPresenter, AnswersFromQueuesThenDefaultsAndRecords) {
  ScriptedPresenter p;
  p.message_answers = {mb::kIdNo};
  p.color_answers = {255, -1};
  p.file_answers = {"/tmp/a.ssv"};
  EXPECT_EQ(p.Message({"q", "t", mb::kYesNo}), mb::kIdNo);
  // The single queued answer is used up, so the box type decides from here on: kDefault2 of a
  // yes/no box gives No, and the next call without that flag gives Yes.
  EXPECT_EQ(p.Message({"q2", "t", mb::kYesNo | mb::kDefault2}), mb::kIdNo);
  EXPECT_EQ(p.Message({"q3", "t", mb::kYesNo}), mb::kIdYes);
  int chosen = 7;
  EXPECT_TRUE(p.ChooseColor(1, &chosen));
  EXPECT_EQ(chosen, 255);
  // A queued -1 stands for a cancelled choice: the call returns false and chosen keeps 255. The
  // third call finds the queue empty and ends the same way.
  EXPECT_FALSE(p.ChooseColor(2, &chosen));
  EXPECT_FALSE(p.ChooseColor(3, &chosen));
  EXPECT_EQ(chosen, 255);
  EXPECT_EQ(p.ChooseFile({}), "/tmp/a.ssv");
  EXPECT_EQ(p.ChooseFile({}), "");
  p.ShowTransient("wait", 0);
  p.ClearTransient();
  ASSERT_EQ(p.messages.size(), 3u);
  EXPECT_EQ(p.messages[1].text, "q2");
  EXPECT_EQ(p.color_requests, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p.file_requests.size(), 2u);
  EXPECT_EQ(p.transients, (std::vector<std::string>{"wait"}));
  EXPECT_EQ(p.transient_clears, 1);
}

TEST(Presenter, InstalledOneServesUntilRemoved) {
  ScriptedPresenter mine;
  mine.message_answers = {mb::kIdCancel};
  Presenter* before = install_presenter(&mine);
  EXPECT_EQ(presenter().Message({"x", "t", mb::kOkCancel}), mb::kIdCancel);
  EXPECT_EQ(mine.messages.size(), 1u);
  // Installing returns the presenter that was replaced. Putting the earlier one back also matters
  // because mine is a local object and must not stay installed after this test.
  EXPECT_EQ(install_presenter(before), &mine);
  // The fallback answers the default button and never blocks.
  EXPECT_EQ(presenter().Message({"x", "t", mb::kOkCancel | mb::kDefault2}), mb::kIdCancel);
  EXPECT_EQ(mine.messages.size(), 1u);
}

}  // namespace
}  // namespace orv::app
