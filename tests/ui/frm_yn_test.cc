/*
 * Runs the custom message box through its buttons, the Enter key and its time-out, then checks
 * that the viewer still uses the native box. Run blocks until there is an answer, so each press is
 * put on a timer before the call.
 */
#include "ui/frm_yn.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;
namespace mb = app::mb;

class FrmYNTest : public AppFixture {};

TEST_F(FrmYNTest, ButtonsDefaultAnswerAndTimeOut) {
  // Types 36 and 292 differ by 256, and with that the default moves from the first button to the
  // second.
  struct {
    int type;
    std::vector<QString> captions;
    int default_index;
    int press;  // index of the button clicked; -1: Enter; -2: wait for the time-out
    int timeout_ms;
    int expected;
  } cases[] = {
      {292, {"&Yes", "&No"}, 1, -1, 0, mb::kIdNo},
      {36, {"&Yes", "&No"}, 0, 0, 0, mb::kIdYes},
      {17, {"OK", "Cancel"}, 0, 1, 0, mb::kIdCancel},
      {0, {"OK"}, 0, -2, 30, mb::kTimedOut},
  };
  for (const auto& c : cases) {
    MessageBoxArgs args{"Keep the changes?", "Shows", "An extra line", c.type, c.timeout_ms, true};
    auto* d = new frmYN(args);
    ASSERT_TRUE(d->Init());
    // Stops the test on a wrong count, since the loop and the presses below index this list.
    ASSERT_EQ(d->answer_buttons.size(), c.captions.size()) << c.type;
    for (size_t i = 0; i < c.captions.size(); ++i)
      EXPECT_EQ(d->answer_buttons[i]->text(), c.captions[i]) << c.type;
    EXPECT_TRUE(d->answer_buttons[c.default_index]->isDefault()) << c.type;
    EXPECT_EQ(d->lblExtra->text(), "An extra line");
    EXPECT_EQ(d->windowTitle(), "Shows");
    if (c.press >= 0) {
      QTimer::singleShot(10, d->answer_buttons[c.press],
                         [b = d->answer_buttons[c.press]] { b->click(); });
    } else if (c.press == -1) {
      // Enter goes to the button that has the focus: the default one.
      QTimer::singleShot(10, d, [d] {
        // Falls back to the dialog when no widget has the focus or the focus is in another window.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == d ? focus : d, Qt::Key_Return);
      });
    }
    // With press -2 no timer was set above, so only the 30 ms time-out can end this call.
    EXPECT_EQ(d->Run(), c.expected) << c.type;
  }
}

TEST_F(FrmYNTest, TheViewerAlwaysShowsTheNativeBox) {
  SetIni("Prompts", "MSG2OFF", "no");
  const MessageBoxSetting s = CurrentMessageBoxSetting();
  EXPECT_TRUE(s.settings_file_exists);
  EXPECT_EQ(s.msg2off, "no");
  EXPECT_FALSE(UseCustomMessageBox(s));
  EXPECT_EQ(MessageBox2("Through the presenter"), mb::kIdOk);
  EXPECT_EQ(presenter_.messages.size(), 1u);
}

}  // namespace
}  // namespace orv::ui
