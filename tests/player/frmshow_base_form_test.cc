// The show window as a base form: what it keeps of the base form's life and
// what it replaces, and who owns it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "player/frmshow.h"
#include "player_fakes.h"

namespace orv::player {
namespace {

using testing::FakeShowSet;
using testing::Frames;

class FrmShowBaseFormTest : public ::testing::Test {
 protected:
  frmShow& Open() {
    set.AddShow({1, "Summer", "", ""}, Frames(3, {40}));
    window = std::make_unique<frmShow>(&set);
    window->set_screensaver(std::make_unique<testing::RecordingScreenSaver>());
    window->mnewmode(playback::WindowMode::kPanel);
    window->seq().rnidshow_assign(1);
    return *window;
  }
  void StartShow() {
    window->seq().SetOption(&playback::PlaybackOptions::rlautorepeat,
                            false);  // stays on the first frame
    window->mnewmode(playback::WindowMode::kShow);
    window->mstart();
  }
  static void DeliverDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  testing::SettingsFixture settings;
  FakeShowSet set;
  std::unique_ptr<frmShow> window;
};

TEST_F(FrmShowBaseFormTest, CreationRunsTheBaseFormAndReleaseUnloadsItWithoutDeletingTheWindow) {
  const int before = app::goapp->rnformsopened;
  frmShow& w = Open();
  EXPECT_TRUE(w.initialized());
  EXPECT_EQ(app::goapp->rnformsopened, before + 1);
  EXPECT_TRUE(w.rcsection.empty());
  EXPECT_EQ(w.font().family().toStdString(), app::goapp->rcsystemfontname);

  QPointer<frmShow> alive(&w);
  w.release();
  EXPECT_TRUE(w.released());
  EXPECT_TRUE(w.myform::released());  // the base form's Destroy and Unload ran
  EXPECT_EQ(app::goapp->rnformsopened, before);
  EXPECT_FALSE(w.isVisible());
  DeliverDeferredDeletes();
  EXPECT_FALSE(alive.isNull());  // its owner still holds it
  window.reset();
  EXPECT_EQ(app::goapp->rnformsopened, before);  // not counted down twice
}

TEST_F(FrmShowBaseFormTest, EveryWayOutEndsInTheWindowsOwnRelease) {
  // The base form's deferred releaser, the close box and the program itself.
  const char* ways[] = {"deferred releaser", "close box", "program"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    set = FakeShowSet();
    frmShow& w = Open();
    StartShow();
    int released = 0;
    QObject::connect(&w, &frmShow::windowReleased, [&] { ++released; });
    const std::string how = way;
    if (how == "deferred releaser") {
      w.tmrFormReleaser.start();
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.released(); }, 1000));
    } else if (how == "close box") {
      w.close();
    } else {
      w.release();
    }
    EXPECT_TRUE(w.released());
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(w.seq().step_timer_enabled());
    DeliverDeferredDeletes();
    window.reset();  // deleted once, by its owner
  }
}

TEST_F(FrmShowBaseFormTest, TheGripStaysHiddenAndTheWindowStoresNoGeometry) {
  frmShow& w = Open();
  w.show();
  EXPECT_FALSE(w.imgResize->isVisible());
  EXPECT_FALSE(w.imgResize->isEnabled());
  StartShow();
  w.resize(700, 500);
  w.setWindowState(Qt::WindowMaximized);
  QCoreApplication::processEvents();
  w.setWindowState(Qt::WindowNoState);
  QCoreApplication::processEvents();
  EXPECT_FALSE(w.imgResize->isVisible());
  EXPECT_FALSE(w.imgResize->isEnabled());

  w.release();
  QFile ini(QString::fromStdString(settings.ini_path()));
  std::string text;
  if (ini.open(QIODevice::ReadOnly)) text = ini.readAll().toStdString();
  for (const char* key : {"Top=", "Left=", "Height=", "Width=", "State="})
    EXPECT_EQ(text.find(key), std::string::npos) << key << " in\n" << text;
}

TEST_F(FrmShowBaseFormTest, BaseFormKeyCommandsAndRightClickDoNothingInTheShow) {
  frmShow& w = Open();
  w.show();
  StartShow();
  const Qt::WindowStates state = w.windowState();
  // F10 minimises a base form; in the show it is no command of the window.
  QTest::keyClick(w.cmdForgery, Qt::Key_F10);
  EXPECT_EQ(w.windowState(), state);
  EXPECT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kShow);
  QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(10, 10), w.mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(&w, &right);
  EXPECT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kShow);
  EXPECT_EQ(w.seq().state().rnshowpointer, 1);
}

}  // namespace
}  // namespace orv::player
