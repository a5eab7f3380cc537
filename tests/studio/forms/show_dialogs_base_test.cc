// The show settings dialogs as dialogs of the framework: the button row and
// its keys, Cancel, and who owns the window once it is closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "studio/forms/show_dialogs.h"
#include "player_fakes.h"

namespace orv::player {
namespace {

using testing::SettingsFixture;

// Runs `dialog` modally while `act` works on it from the event loop.
int ExecWith(QDialog& dialog, const std::function<void()>& act) {
  QTimer::singleShot(0, &dialog, [&] {
    act();
    // A dialog that did not close is closed by force, so the test ends.
    QTimer::singleShot(2000, &dialog, [&] { dialog.done(-1); });
  });
  return dialog.exec();
}

TEST(ShowDialogsBaseTest, SettingsDialogsCarryTheButtonRowUnderTheDivider) {
  SettingsFixture settings;
  StartFlags flags;
  frmSetShow with_colours(&flags);
  frmsetshow2 plain(&flags);
  for (frmSetShow* d : {&with_colours, static_cast<frmSetShow*>(&plain)}) {
    SCOPED_TRACE(d->objectName().toStdString());
    EXPECT_TRUE(d->initialized());
    EXPECT_EQ(d->cmdOk, d->cmdOK);
    EXPECT_EQ(d->cmdOK->text(), "Start");
    EXPECT_EQ(d->cmdCancel->text(), "Cancel");
    EXPECT_EQ(d->HelpContextID, 530);
    EXPECT_EQ(d->rcsection, "OtherWindows");
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(d->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The three buttons sit in one row inside the dialog, below the divider
    // and clear of the check boxes.
    const QRect ok = d->cmdOK->geometry(), cancel = d->cmdCancel->geometry(),
                help = d->cmdHelp->geometry();
    EXPECT_TRUE(d->rect().contains(ok) && d->rect().contains(cancel) && d->rect().contains(help));
    EXPECT_LT(ok.right(), cancel.left());
    EXPECT_LT(cancel.right(), help.left());
    EXPECT_GT(ok.top(), d->FORMDIVIDER1->geometry().bottom());
    EXPECT_GT(d->FORMDIVIDER1->geometry().top(), d->chkEffectOn->geometry().bottom());
    EXPECT_EQ(d->minimumSize(), d->size());
  }
  EXPECT_EQ(with_colours.maximumWidth(), with_colours.width());
  EXPECT_EQ(plain.maximumHeight(), plain.height());
}

// The settings dialog carries the size flags of a dialog whose controls keep
// their own layout: its resizer is off, so making it taller neither scales
// its fonts nor moves its check boxes, and its width stays the designed one.
TEST(ShowDialogsBaseTest, SettingsDialogGrowsTallerWithoutScalingItsControls) {
  SettingsFixture settings;
  StartFlags flags;
  frmSetShow dialog(&flags);
  EXPECT_TRUE(dialog.rl7);
  EXPECT_TRUE(dialog.rlminh && dialog.rlminw && dialog.rlmaxw);
  EXPECT_FALSE(dialog.rlmaxh);
  EXPECT_TRUE(dialog.custResize.rldisabled);
  EXPECT_EQ(dialog.custResize.rnresizemode, 0);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QSize designed = dialog.size();
  const QRect loop = dialog.chkLoopOn->geometry();
  const qreal font = dialog.chkLoopOn->font().pointSizeF();
  const QString caption = dialog.chkLoopOn->text();
  dialog.resize(designed.width() + 200, designed.height() * 2);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.width(), designed.width());
  EXPECT_EQ(dialog.height(), designed.height() * 2);
  EXPECT_EQ(dialog.chkLoopOn->geometry(), loop);
  EXPECT_EQ(dialog.chkLoopOn->font().pointSizeF(), font);
  EXPECT_EQ(dialog.chkLoopOn->text(), caption);
  // The caption still fits its box.
  EXPECT_LE(QFontMetrics(dialog.chkLoopOn->font()).horizontalAdvance(caption), loop.width());
  dialog.resize(designed.width() - 50, designed.height() - 40);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.size(), designed);  // neither narrower nor lower than designed
  dialog.Release();
}

TEST(ShowDialogsBaseTest, EnterStartsF9StartsLaterAndCancelOrEscapeStartsNothing) {
  struct Case {
    const char* name;
    std::function<void(frmSetShow&)> act;
    bool started;
  };
  const Case cases[] = {
      {"Enter", [](frmSetShow& d) { QTest::keyClick(d.chkLoopOn, Qt::Key_Return); }, true},
      {"F9", [](frmSetShow& d) { QTest::keyClick(d.chkLoopOn, Qt::Key_F9); }, true},
      {"Start", [](frmSetShow& d) { d.cmdOK->click(); }, true},
      {"Cancel", [](frmSetShow& d) { d.cmdCancel->click(); }, false},
      {"Escape", [](frmSetShow& d) { QTest::keyClick(d.chkLoopOn, Qt::Key_Escape); }, false},
      {"close box", [](frmSetShow& d) { d.close(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsFixture settings;
    StartFlags flags;
    frmSetShow dialog(&flags);
    QPointer<frmSetShow> alive(&dialog);
    const int result = ExecWith(dialog, [&] {
      dialog.activateWindow();
      c.act(dialog);
    });
    EXPECT_NE(result, -1) << "the dialog stayed open";
    EXPECT_EQ(result == QDialog::Accepted, c.started);
    EXPECT_EQ(flags.glstart, c.started);
    EXPECT_TRUE(dialog.released());
    EXPECT_FALSE(dialog.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive.isNull());  // still its creator's
  }
}

}  // namespace
}  // namespace orv::player
