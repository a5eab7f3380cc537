/*
 * Checks the reminder notes that windows can own: when they appear, which one is on top, and how
 * their place and colour are kept. Each owner holds its note in rohint, while the global list
 * gaReminders has a row per note with its visible state. Showing a note hides the others, and
 * releasing an owner removes or empties its row and may bring an earlier note back. The list must
 * be gone after each test.
 */
#include "ui/hint_window.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/color_schemes.h"
#include "ui/globals.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;
using testing::WaitUntil;

// A window with hints whose text the test sets.
class HintOwner : public myform {
 public:
  // The section and the object name together form the key under which the note's geometry is
  // stored, so two owners with one name share it.
  explicit HintOwner(const char* name) {
    setObjectName(name);
    rcsection = "Test";
    rlhint = true;
    rlcuecard = false;
    resize(300, 200);
  }
  std::string text = "Remember the photos";
  HintSettings settings;
  int asked = 0;
  void mgethint() override {
    ++asked;
    rchintvalue = text;
  }
  HintSettings HintOptions() const override { return settings; }
};

class HintTest : public AppFixture {
 protected:
  // Pending deletions run first, so the list is checked after the last window is gone. The reset
  // then keeps a failed test from passing its rows to the next.
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gaReminders, nullptr);  // the last release removes the list
    gaReminders.reset();
    AppFixture::TearDown();
  }
  // The default place is well away from the screen corner where a note without stored geometry
  // opens, so the owner is not pushed aside.
  HintOwner* Open(const char* name, int left = 200, int top = 200) {
    auto* f = new HintOwner(name);
    EXPECT_TRUE(f->Init());
    f->move(left, top);
    return f;
  }
  static bool Shown(const HintOwner* f) { return f->rohint && f->rohint->isVisible(); }
};

TEST_F(HintTest, FontSizeFollowsTheWidthWithinTheEditFontRange) {
  HintSettings s;
  s.rnmineditfontsize = 8;
  s.rnmaxeditfontsize = 14;
  struct Case {
    // The sizes fit 10 points at the starting width, scaled with the width and held to 8 to 14:
    // 260 / 200 gives 13, 300 / 200 gives 15 and is cut to 14, and 100 / 200 gives 5 and is raised
    // to 8.
    int width, start, expected;
  } cases[] = {{200, 200, 10}, {300, 200, 14}, {260, 200, 13},
               {100, 200, 8},  {159, 200, 8},  {500, 200, 14}};
  for (const Case& c : cases) EXPECT_EQ(HintFontSize(c.width, c.start, s), c.expected) << c.width;
  s.rnmaxeditfontsize = 8;
  EXPECT_EQ(HintFontSize(500, 200, s), 8);  // a range of one size
}

TEST_F(HintTest, StoredGeometryNeedsExactlyFiveFields) {
  HintGeometry g;
  // The order is top, left, height, width, colour, with a comma at both ends. Four or six fields
  // are refused as a whole.
  EXPECT_TRUE(ParseHintTLHW(",10,20,150,250,255,", &g));
  EXPECT_EQ(g.top, 10);
  EXPECT_EQ(g.left, 20);
  EXPECT_EQ(g.height, 150);
  EXPECT_EQ(g.width, 250);
  EXPECT_EQ(g.color, 255);
  for (const char* bad : {"", ",10,20,150,", ",1,2,3,4,5,6,"})
    EXPECT_FALSE(ParseHintTLHW(bad, &g)) << bad;
}

// Asking for the hint is not enough: without text the flag falls back to false and no window or
// list is made.
TEST_F(HintTest, EmptyHintTextNeverCreatesAHint) {
  HintOwner* f = Open("frmA");
  f->text.clear();
  f->rlhintvisible_assign(true);
  EXPECT_FALSE(f->rlhintvisible);
  EXPECT_TRUE(f->rohint.isNull());
  EXPECT_EQ(gaReminders, nullptr);
  // A window without hints never shows one whatever its text.
  f->text = "x";
  f->rlhint = false;
  f->rlhintvisible_assign(true);
  EXPECT_FALSE(f->rlhintvisible);
  EXPECT_TRUE(f->rohint.isNull());
  f->Release();
}

TEST_F(HintTest, ShownAutomaticallyAfterTheOwnerIsShown) {
  HintOwner* f = Open("frmA");
  f->show();
  // The test never asks for the hint here; showing the owner brings it up a little later, hence
  // the wait.
  EXPECT_TRUE(WaitUntil([&] { return Shown(f); }));
  EXPECT_TRUE(f->rlhintvisible);
  EXPECT_EQ(f->rohint->edt1->toPlainText(), "Remember the photos");
  EXPECT_EQ(f->rohint->windowTitle(), "Reminder");
  EXPECT_TRUE(f->rohint->edt1->isReadOnly());
  // True only if the identifier starts with "Rem".
  EXPECT_EQ(f->rohint->rcuc.rfind("Rem", 0), 0u);
  ASSERT_NE(gaReminders, nullptr);
  ASSERT_EQ(gaReminders->size(), 1u);
  EXPECT_TRUE((*gaReminders)[0].shown);
  // The text follows its setter; an empty one hides the note.
  f->rchintvalue_assign("Call aunt Vera");
  EXPECT_EQ(f->rohint->edt1->toPlainText(), "Call aunt Vera");
  f->rchintcaption_assign("Today");
  EXPECT_EQ(f->rohint->windowTitle(), "Today");
  f->rchintvalue_assign("");
  EXPECT_FALSE(Shown(f));
  // Hiding keeps the row and just clears its mark.
  EXPECT_FALSE((*gaReminders)[0].shown);
  f->Release();
}

TEST_F(HintTest, SecondHintHidesTheFirstAndItsReleaseBringsTheFirstBack) {
  HintOwner* a = Open("frmA");
  HintOwner* b = Open("frmB");
  a->rlhintvisible_assign(true);
  EXPECT_TRUE(Shown(a));
  b->rlhintvisible_assign(true);
  EXPECT_TRUE(Shown(b));
  EXPECT_FALSE(Shown(a));
  ASSERT_EQ(gaReminders->size(), 2u);
  EXPECT_FALSE((*gaReminders)[0].shown);
  EXPECT_TRUE((*gaReminders)[1].shown);

  // Releasing the last row's owner makes the note before it visible again.
  b->Release();
  ASSERT_EQ(gaReminders->size(), 1u);
  EXPECT_TRUE(Shown(a));
  EXPECT_TRUE((*gaReminders)[0].shown);
  a->Release();
}

TEST_F(HintTest, HintReleasedOutOfOrderLeavesAnEmptyRowThatLaterPassesSkip) {
  HintOwner* a = Open("frmA");
  HintOwner* b = Open("frmB");
  HintOwner* c = Open("frmC");
  for (HintOwner* f : {a, b, c}) f->rlhintvisible_assign(true);
  a->Release();  // the first row empties and stays
  ASSERT_EQ(gaReminders->size(), 3u);
  // Only rows at the end are removed, so b and c keep their places in the list. The empty row goes
  // with b at the end, or TearDown would still find a list.
  EXPECT_EQ((*gaReminders)[0].hint, nullptr);
  EXPECT_EQ((*gaReminders)[0].rcuc, "");
  c->Release();  // the last row goes; b comes back
  ASSERT_EQ(gaReminders->size(), 2u);
  EXPECT_TRUE(Shown(b));
  b->mhidehints();
  EXPECT_FALSE(Shown(b));
  b->Release();
}

TEST_F(HintTest, NoAutomaticReturnWhenAutomaticRemindersAreOff) {
  HintOwner* a = Open("frmA");
  HintOwner* b = Open("frmB");
  // Set on both owners, so the result does not depend on whose setting is read when b goes.
  a->settings.rlreminderauto = false;
  b->settings.rlreminderauto = false;
  a->rlhintvisible_assign(true);
  b->rlhintvisible_assign(true);
  b->Release();
  EXPECT_FALSE(Shown(a));
  a->Release();
}

TEST_F(HintTest, CloseBoxSkipsTheNextActivationOnly) {
  HintOwner* f = Open("frmA");
  f->rlhintvisible_assign(true);
  ASSERT_TRUE(Shown(f));
  f->rohint->close();
  EXPECT_FALSE(f->rohint.isNull());  // only hidden
  EXPECT_FALSE(Shown(f));
  EXPECT_TRUE(f->rohint->rlhintclosed);
  // The close box left a mark that uses up one activation: this call only clears it, and the next
  // one shows the note.
  f->mactivatehint();
  EXPECT_FALSE(Shown(f));
  EXPECT_FALSE(f->rohint->rlhintclosed);
  f->mactivatehint();
  EXPECT_TRUE(Shown(f));
  // Escape in the note hides it without marking it closed.
  f->rohint->activateWindow();
  f->rohint->edt1->setFocus();
  QTest::keyClick(f->rohint->edt1, Qt::Key_Escape);
  EXPECT_FALSE(Shown(f));
  EXPECT_FALSE(f->rohint->rlhintclosed);
  f->mactivatehint();
  EXPECT_TRUE(Shown(f));
  f->Release();
}

TEST_F(HintTest, ActivatingAWindowWithoutHintsHidesEveryHint) {
  HintOwner* a = Open("frmA");
  a->rlhintvisible_assign(true);
  ASSERT_TRUE(Shown(a));
  HintOwner* plain = Open("frmPlain");
  plain->rlhint = false;
  // The call reaches notes of other windows too, through the shared list.
  plain->mactivatehint();
  EXPECT_FALSE(Shown(a));
  EXPECT_FALSE((*gaReminders)[0].shown);
  plain->Release();
  a->Release();
}

TEST_F(HintTest, OwnerInTheTopLeftCornerMovesAwayFromAHintAtTheCorner) {
  HintOwner* f = Open("frmA", /*left=*/20, /*top=*/10);
  f->rlhintvisible_assign(true);
  EXPECT_EQ(f->rohint->pos(), QPoint(0, 0));
  // The owner moves by 60 both ways, from 20, 10 to 80, 70. At left 40 it is far enough away to
  // stay.
  EXPECT_EQ(f->pos(), QPoint(80, 70));
  f->Release();
  // Farther from the corner it stays.
  HintOwner* g = Open("frmB", 40, 10);
  g->rlhintvisible_assign(true);
  EXPECT_EQ(g->pos(), QPoint(40, 10));
  g->Release();
}

TEST_F(HintTest, ChosenColourSurvivesClosingAndReopeningTheOwner) {
  HintOwner* f = Open("frmA");
  // Only this mode lets the user pick a colour; the default mode refuses, as the last test shows.
  f->settings.rnbackgroundcolormode = 3;
  f->rlhintvisible_assign(true);
  f->rohint->move(300, 250);
  f->rohint->resize(240, 160);
  presenter_.color_answers = {0x00FF00};
  f->rohint->imgResize_DblClick();
  EXPECT_TRUE(f->rohint->rlchangeback);
  EXPECT_EQ(f->rohint->rnubackcolor, 0x00FF00);
  EXPECT_EQ(f->rohint->edt1->palette().color(QPalette::Base), QColor(0, 255, 0));
  f->Release();
  // Top comes before left and height before width, the reverse of move and resize above. The
  // colour 0x00FF00 is written in decimal as 65280.
  EXPECT_EQ(Ini("Test", "frmAHintTLHW"), "250,300,160,240,65280");

  HintOwner* g = new HintOwner("frmA");
  // The mode is set before Init, so it already applies when the stored geometry is read.
  g->settings.rnbackgroundcolormode = 3;
  ASSERT_TRUE(g->Init());
  EXPECT_EQ(g->rchinttlhw, ",250,300,160,240,65280,");
  g->rlhintvisible_assign(true);
  EXPECT_EQ(g->rohint->rnubackcolor, 65280);
  EXPECT_EQ(g->rohint->palette().color(QPalette::Window), QColor(0, 255, 0));
  EXPECT_EQ(g->rohint->pos(), QPoint(300, 250));
  EXPECT_EQ(g->rohint->size(), QSize(240, 160));
  g->Release();
}

TEST_F(HintTest, MalformedStoredGeometryOpensAtTheCornerInTheOwnersColour) {
  SetIni("Test", "frmAHintTLHW", "250,300,160");
  HintOwner* f = new HintOwner("frmA");
  ASSERT_TRUE(f->Init());
  // Three fields are not enough, so nothing of the text is used, not even the valid top and left.
  EXPECT_EQ(f->rchinttlhw, "");
  f->move(200, 200);
  f->rlhintvisible_assign(true);
  EXPECT_EQ(f->rohint->pos(), QPoint(0, 0));
  EXPECT_EQ(f->rohint->rnubackcolor, ColorNumberOf(f->palette().color(QPalette::Window)));
  f->Release();
}

TEST_F(HintTest, ChooserRefusesOutsideTheOwnColourMode) {
  HintOwner* f = Open("frmA");
  f->rlhintvisible_assign(true);
  // An answer is ready although none should be used, so a chooser that opened by mistake would
  // change the colour and be noticed.
  presenter_.color_answers = {0x00FF00};
  f->rohint->imgResize_DblClick();
  EXPECT_FALSE(f->rohint->rlchangeback);
  EXPECT_EQ(presenter_.messages.size(), 1u);
  EXPECT_TRUE(presenter_.color_requests.empty());
  f->Release();
}

}  // namespace
}  // namespace orv::ui
