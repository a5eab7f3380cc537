/*
 * Drives a secondary dialog by its buttons, keys and close box and checks which action results,
 * when the user is asked about changes, and what is saved. A subclass counts the OK and help
 * actions, while the fixture's presenter records the questions and supplies scripted answers. Each
 * test opens a dialog on the heap, acts on it and then checks whether it has been deleted or stays
 * open. A dialog that a test leaves open is released by hand at its end.
 */
#include "ui/myformsecondary.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;

// OK and help count here and do nothing else, so a test can tell which button a key reached. As
// this OK does not close the dialog, tests that press it must close or release the dialog
// themselves.
class Dialog : public myformsecondary {
 public:
  int oks = 0, helps = 0;
  void OkClicked() override { ++oks; }  // a dialog's own confirming action
  void mhelp() override { ++helps; }
};

class DialogTest : public AppFixture {
 protected:
  // The dialog has no parent and deletes itself once closed, so callers get a QPointer that turns
  // null at that moment and not a plain pointer.
  QPointer<Dialog> Open(bool changed = false) {
    auto* d = new Dialog;
    d->setObjectName("frmSample");
    d->resize(360, 240);
    edit_ = new QLineEdit(d);
    edit_->setGeometry(20, 20, 200, 24);
    d->rlchanged = changed;
    EXPECT_TRUE(d->Init());
    d->show();
    d->activateWindow();
    edit_->setFocus();
    return d;
  }
  // Deletion is queued, not done inside the close. Delivering the pending deferred deletes here
  // makes the pointer null at once, without running the event loop.
  static bool Gone(const QPointer<Dialog>& d) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return d.isNull();
  }
  // A child of the latest dialog: it dies with that dialog and is replaced by the next Open.
  QLineEdit* edit_ = nullptr;
};

TEST_F(DialogTest, UnchangedDialogClosesWithoutAQuestion) {
  enum Way { kCancel, kEscape, kCloseBox };
  for (Way way : {kCancel, kEscape, kCloseBox}) {
    QPointer<Dialog> d = Open();
    if (way == kCancel) QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
    if (way == kEscape) QTest::keyClick(edit_, Qt::Key_Escape);
    if (way == kCloseBox) d->close();
    EXPECT_TRUE(Gone(d)) << way;
    EXPECT_TRUE(presenter_.messages.empty()) << way;
  }
}

TEST_F(DialogTest, ChangedDialogAsksBeforeLosingTheChanges) {
  QPointer<Dialog> d = Open(/*changed=*/true);
  // One answer is scripted, for the Escape below; the close box after it falls back on the
  // default.
  presenter_.message_answers = {app::mb::kIdNo};
  QTest::keyClick(edit_, Qt::Key_Escape);
  ASSERT_FALSE(Gone(d));
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text,
            "Are you sure that you want to lose the changes to this screen?");
  // 292 is 36 + 256: a Yes/No question whose default is moved from Yes to No.
  EXPECT_EQ(presenter_.messages[0].type, 292);
  EXPECT_EQ(presenter_.messages[0].title, "Slideshow Viewer 1.0");
  // A No leaves the flag unset, so the next attempt to close asks again.
  EXPECT_FALSE(d->rl2sure);

  // The close box asks too (the default answer of 292 is No).
  d->close();
  ASSERT_FALSE(Gone(d));
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(presenter_.messages.size(), 2u);

  presenter_.message_answers = {app::mb::kIdYes};
  QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
  EXPECT_EQ(presenter_.messages.size(), 3u);
  EXPECT_TRUE(Gone(d));
}

TEST_F(DialogTest, AfterOneYesNoFurtherQuestion) {
  QPointer<Dialog> d = Open(true);
  // With this flag set the dialog goes without a question, although rlchanged is still true.
  d->rl2sure = true;
  QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
  EXPECT_TRUE(Gone(d));
  EXPECT_TRUE(presenter_.messages.empty());
}

TEST_F(DialogTest, F9PressesOkAbout100msLater) {
  QPointer<Dialog> d = Open();
  QTest::keyClick(edit_, Qt::Key_F9);
  EXPECT_EQ(d->oks, 0);  // not at once
  EXPECT_TRUE(d->tmrFormReleaser.isActive());
  EXPECT_EQ(d->tmrFormReleaser.interval(), 100);
  // The pointer is tested before the count, as the dialog could vanish while the loop waits.
  ASSERT_TRUE(testing::WaitUntil([&] { return d && d->oks == 1; }));
  EXPECT_FALSE(d->tmrFormReleaser.isActive());
  d->Release();
}

TEST_F(DialogTest, F9ThenAnotherKeyClosesWithoutOk) {
  QPointer<Dialog> d = Open();
  int oks_seen = -1;
  QTest::keyClick(edit_, Qt::Key_F9);
  QTest::keyClick(edit_, Qt::Key_A);
  // The count has to be read now: the wait below ends with the dialog deleted.
  oks_seen = d->oks;
  EXPECT_TRUE(testing::WaitUntil([&] { return Gone(d); }));
  EXPECT_EQ(oks_seen, 0);
}

TEST_F(DialogTest, F9WithoutOkPressesCancelAtOnce) {
  QPointer<Dialog> d = Open();
  // With no visible OK there is nothing to wait for, so the dialog is gone without the 100 ms
  // delay.
  d->cmdOK->hide();
  QTest::keyClick(edit_, Qt::Key_F9);
  EXPECT_TRUE(Gone(d));
}

TEST_F(DialogTest, EnterOkEscapeCancelF1Help) {
  QPointer<Dialog> d = Open();
  QTest::keyClick(edit_, Qt::Key_Return);
  EXPECT_EQ(d->oks, 1);
  QTest::keyClick(edit_, Qt::Key_F1);
  EXPECT_EQ(d->helps, 1);
  // Enter on another focused button clicks that button, not OK.
  d->cmdHelp->setFocus();
  QTest::keyClick(d->cmdHelp, Qt::Key_Return);
  EXPECT_EQ(d->oks, 1);
  EXPECT_EQ(d->helps, 2);
  QTest::keyClick(d->cmdHelp, Qt::Key_Escape);
  EXPECT_TRUE(Gone(d));
}

TEST_F(DialogTest, SizeLimitsFromTheDesignedSize) {
  auto* d = new Dialog;
  d->resize(360, 240);
  d->rl7 = true;
  // Both minimums and the maximum width are fixed at the 360 by 240 in force at Init; the maximum
  // height stays open. So 200 by 100 springs back to 360 by 240, and 600 by 500 becomes 360 by
  // 500.
  d->rlminh = d->rlminw = d->rlmaxw = true;
  ASSERT_TRUE(d->Init());
  d->resize(200, 100);
  EXPECT_EQ(d->size(), QSize(360, 240));
  d->resize(600, 500);
  EXPECT_EQ(d->size(), QSize(360, 500));  // only the height can grow
  EXPECT_TRUE(d->custResize.rldisabled);
  d->Release();
}

TEST_F(DialogTest, NotSavePosCloseBoxSavesNothingButReleaseDoes) {
  QPointer<Dialog> d = Open(true);
  d->rlnotsavepos = true;
  d->close();  // asks, the default answer keeps it open
  ASSERT_FALSE(Gone(d));
  EXPECT_FALSE(HasIni("OtherWindows", "frmSampleWidth"));
  presenter_.message_answers = {app::mb::kIdYes};
  d->close();
  EXPECT_TRUE(Gone(d));
  // The key is the object name given in Open followed by "Width".
  EXPECT_EQ(Ini("OtherWindows", "frmSampleWidth"), "360");
}

TEST_F(DialogTest, ButtonRowSitsAtTheBottomRightUnderTheDivider) {
  QPointer<Dialog> d = Open();
  // QRect::right() is left + width - 1, hence the extra 1.
  EXPECT_EQ(d->cmdHelp->geometry().right(), 360 - kDialogMargin - 1);
  EXPECT_LT(d->cmdCancel->geometry().right(), d->cmdHelp->geometry().left());
  EXPECT_LT(d->cmdOK->geometry().right(), d->cmdCancel->geometry().left());
  EXPECT_LT(d->FORMDIVIDER1->geometry().bottom(), d->cmdOK->geometry().top());
  EXPECT_TRUE(d->cmdOK->isDefault());
  EXPECT_FALSE(d->windowFlags() & Qt::WindowMinimizeButtonHint);
  d->Release();
}

}  // namespace
}  // namespace orv::ui
