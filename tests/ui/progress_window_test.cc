/*
 * Takes the progress windows through their life: Init and show, msetup for the title and maximum,
 * updates that move the bar, and Release. The plain, the cancellable and the framework-free window
 * are covered, with the texts, bar values and focus read straight from the widgets. Work reports
 * through mupdate or Report, and Report's result tells it whether to go on. Closing by the user is
 * refused, so Release is what ends a window.
 */
#include "ui/progress_window.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;
using testing::WaitUntil;

class ProgressTest : public AppFixture {
 protected:
  // Init comes before show, and the window is not yet set up: tests call msetup themselves. The
  // QPointer lets them notice its deletion.
  template <typename W>
  QPointer<W> Open() {
    auto* w = new W;
    EXPECT_TRUE(w->Init());
    w->show();
    return w;
  }
};

TEST_F(ProgressTest, SetupWithOnlyATitleTakesTheDefaults) {
  QPointer<mythermometer> w = Open<mythermometer>();
  EXPECT_EQ(w->percent1->text(), "  0%");  // the designed caption before setup
  w->msetup("Copying files");
  EXPECT_EQ(w->label1->text(), "Copying files");
  EXPECT_EQ(w->label2->text(), "");
  EXPECT_EQ(w->Olecontrol->maximum(), 100);
  EXPECT_EQ(w->percent1->text(), "0%");
  EXPECT_EQ(w->rccancelwhat(), "operation");
  EXPECT_FALSE(w->rlabort());
  w->mupdate("file 1", 33);
  EXPECT_EQ(w->label2->text(), "file 1");
  EXPECT_EQ(w->Olecontrol->value(), 33);
  EXPECT_EQ(w->percent1->text(), "33%");
  EXPECT_EQ(w->windowTitle(), "Progress");
  EXPECT_GE(w->minimumWidth(), kProgressWidth);
  // A refused close leaves the window both visible and unreleased, so the explicit Release is
  // needed to get rid of it.
  w->close();  // not closable by the user
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->released());
  w->Release();
}

TEST_F(ProgressTest, ALongTaskTextEndsInAnEllipsisAndTheBarScalesWithTheWindow) {
  QPointer<mythermometer> w = Open<mythermometer>();
  w->msetup("Copying files");
  const std::string path =
      "/home/someone/Pictures/family/" + std::string(200, 'x') + "/grandmother.jpg";
  w->mupdate(path, 10);
  const QString shown = w->label2->text();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  // The last character is the ellipsis; what remains without it must be an unchanged beginning of
  // the path.
  EXPECT_TRUE(QString::fromStdString(path).startsWith(shown.chopped(1)));
  EXPECT_LE(QFontMetrics(w->label2->font()).horizontalAdvance(shown), w->label2->width());
  // The tooltip carries the full text while the label is cut, and is empty when the label shows
  // everything.
  EXPECT_EQ(w->label2->toolTip().toStdString(), path);
  w->mupdate("file 2", 20);  // a short text shows whole
  EXPECT_EQ(w->label2->text(), "file 2");
  EXPECT_TRUE(w->label2->toolTip().isEmpty());
  // A text a little too long for the label is cut, and shows whole once the
  // window is made wider: the bar and the label are scaled by the resizer.
  const QFontMetrics metrics(w->label2->font());
  // Grown in steps until it is at least a quarter wider than the label: too long now, but short
  // enough for the label of a window twice as wide.
  QString medium = "/photos";
  while (metrics.horizontalAdvance(medium) < w->label2->width() * 5 / 4) medium += "/photos";
  w->mupdate(medium.toStdString(), 30);
  EXPECT_NE(w->label2->text(), medium);
  const int bar_width = w->Olecontrol->width();
  w->resize(w->width() * 2, w->height());
  // One pixel of tolerance for rounding in the scaling.
  EXPECT_NEAR(w->Olecontrol->width(), 2 * bar_width, 1);
  EXPECT_EQ(QFontMetrics(w->label2->font()).elidedText(medium, Qt::ElideRight, w->label2->width()),
            medium)
      << "the wider label holds the text";
  // No mupdate came between, so the resize itself must fit the text again, from the full string
  // and not from the cut one.
  EXPECT_EQ(w->label2->text(), medium);
  EXPECT_TRUE(w->label2->toolTip().isEmpty());
  w->Release();
}

TEST_F(ProgressTest, PercentageIsTruncatedAndProgressLimitedToTheMaximum) {
  // The bar holds the progress limited to 0..maximum, while the caption holds a whole percentage
  // of the maximum. For a maximum of 200 and a progress of 33 the bar stays at 33 and the caption
  // is 3300 / 200 = 16.
  struct Case {
    int maximum, progress;
    int bar;
    const char* percent;
  } cases[] = {
      {200, 33, 33, "16%"},     // 16.5 truncated
      {100, 150, 100, "100%"},  // beyond the maximum: full bar
      {100, 29, 29, "29%"},     // no floating-point 28.99...
      {0, 50, 50, "50%"},       // a maximum of 0 means 100
      {-5, 7, 7, "7%"},        {3, 1, 1, "33%"},
      {100, -4, 0, "0%"},  // below the start: an empty bar
  };
  QPointer<mythermometer> w = Open<mythermometer>();
  for (const Case& c : cases) {
    // One window serves all the cases, so msetup must also replace the maximum and values left by
    // the case before.
    w->msetup("Work", c.maximum);
    w->mupdate("step", c.progress);
    EXPECT_EQ(w->Olecontrol->value(), c.bar) << c.maximum << " " << c.progress;
    EXPECT_EQ(w->percent1->text().toStdString(), c.percent) << c.maximum << " " << c.progress;
  }
  w->Release();
}

TEST_F(ProgressTest, ReleaseBeforeAnyUpdateShowsCompleteAndGivesTheTextCursorBack) {
  QWidget owner;
  auto* edit = new QLineEdit(&owner);
  owner.show();
  owner.activateWindow();
  edit->setFocus();
  // The focus must really have arrived first, or there would be nothing for the progress window to
  // take away and give back.
  ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }));

  QPointer<mythermometer> w = Open<mythermometer>();
  w->msetup("Copying", 10, "copy");
  // The state of the text cursor is noted at setup, before the focus is lost, so that Release can
  // restore it.
  EXPECT_EQ(w->rcursorstate(), "ON");
  EXPECT_FALSE(edit->hasFocus());
  w->Release();
  // The window outlives the Release call, its deletion being left for later, so its widgets can
  // still be read here.
  EXPECT_EQ(w->label2->text(), "Complete");
  EXPECT_EQ(w->Olecontrol->value(), 10);
  EXPECT_EQ(w->percent1->text(), "100%");
  // hasFocus() is true only in an active window, so the owner has to be activated before the
  // restored focus can show.
  owner.activateWindow();
  EXPECT_TRUE(WaitUntil([&] { return edit->hasFocus(); }));
}

TEST_F(ProgressTest, CancelAnsweredNoGoesOnYesStopsTheWork) {
  QPointer<mythermometer_abort> w = Open<mythermometer_abort>();
  w->msetup("Copying", 100, "copy");
  EXPECT_EQ(w->cmdCancelThermometer->text(), "Cancel");

  presenter_.message_answers = {app::mb::kIdNo};
  QTest::mouseClick(w->cmdCancelThermometer, Qt::LeftButton);
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text, "Are you sure that you want to cancel this copy?");
  EXPECT_EQ(presenter_.messages[0].title, "Interrupted");
  // The low four bits carry the set of buttons; icon and default button lie above them and are
  // left out of the comparison.
  EXPECT_EQ(presenter_.messages[0].type & 0xF, app::mb::kYesNo);
  EXPECT_FALSE(w->misabort());
  // True means go on: a No leaves neither the abort flag nor the title changed.
  EXPECT_TRUE(w->Report("file 2", 20));
  EXPECT_EQ(w->label1->text(), "Copying");

  presenter_.message_answers = {app::mb::kIdYes};
  QTest::mouseClick(w->cmdCancelThermometer, Qt::LeftButton);
  EXPECT_TRUE(w->misabort());
  EXPECT_EQ(w->label1->text(), "Cancelling...");
  EXPECT_EQ(w->label2->text(), "");
  EXPECT_TRUE(w->misabort());  // from then on
  // After a Yes the report returns false, which is the work's signal to stop.
  EXPECT_FALSE(w->Report("file 3", 30));
  w->Release();
}

// Busy work that only reports: a click arriving while it runs is seen through
// the event loop that mupdate runs, and the work stops at the next report.
TEST_F(ProgressTest, ClickDuringBusyWorkIsNoticedByTheNextReport) {
  QPointer<mythermometer_abort> w = Open<mythermometer_abort>();
  w->msetup("Counting", 1000);
  presenter_.message_answers = {app::mb::kIdYes};
  // The window is the timer's context, so the click is dropped if the window has gone before it is
  // due.
  QTimer::singleShot(30, w, [&] { QTest::mouseClick(w->cmdCancelThermometer, Qt::LeftButton); });
  // The work sees the window through the reporting interface alone.
  ProgressSink& sink = *w;
  int reached = 0;
  for (int step = 1; step <= 1000; ++step) {
    QThread::msleep(2);  // a piece of work that does not yield
    reached = step;
    if (!sink.Report("step", step)) break;
  }
  // 1000 steps of 2 ms take at least 2 seconds, while the click is due after 30 ms, so a loop that
  // reaches the end has missed it.
  EXPECT_LT(reached, 1000);
  EXPECT_TRUE(w->rlabort());
  w->Release();
}

TEST_F(ProgressTest, PlainWindowHasTheSameDisplayWithoutTheFramework) {
  // Compared with the count before, as other forms may already be open.
  const int opened = app::goapp->rnformsopened;
  auto* w = new mythermometer4;
  w->setAttribute(Qt::WA_DeleteOnClose);
  QPointer<mythermometer4> guard = w;
  w->show();
  EXPECT_EQ(app::goapp->rnformsopened, opened);  // not counted
  EXPECT_EQ(w->percent1->text(), "0%");
  w->msetup("Moving data", 200);
  w->mupdate("folder A", 150);
  EXPECT_EQ(w->percent1->text(), "75%");
  // Repeating the same text and value must leave the display as it is.
  w->mupdate("folder A", 150);
  EXPECT_EQ(w->Label2->text(), "folder A");
  w->close();
  EXPECT_TRUE(w->isVisible());
  w->Release();
  EXPECT_EQ(w->Label2->text(), "Complete");
  EXPECT_EQ(w->percent1->text(), "100%");
  // The window deletes itself after Release, in its own time, so the test waits for the guard to
  // become null.
  EXPECT_TRUE(WaitUntil([&] { return guard.isNull(); }));
}

}  // namespace
}  // namespace orv::ui
