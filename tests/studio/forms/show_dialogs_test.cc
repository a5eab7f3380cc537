/*
 * Checks how the show settings dialogs load settings into their controls and, on Start, turn the
 * controls into start flags and settings entries. A test creates the SettingsFixture and the
 * StartFlags before the dialog, since the dialog reads the one and fills the other. Most tests set
 * controls and call StartClicked directly, without running the dialog. The last one goes through
 * msetstartshow, which runs it modally and hands the outcome to the show window.
 */
#include "studio/forms/show_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/presenter.h"
#include "player/frmshow.h"
#include "player_fakes.h"

namespace orv::player {
namespace {

using testing::SettingsFixture;

TEST(FrmSetShowTest, MissingForeColorShowsBlackUnlikeThePanel) {
  SettingsFixture settings;
  StartFlags flags;
  frmSetShow dialog(&flags);
  EXPECT_EQ(dialog.windowTitle(), "Play Slideshow");
  EXPECT_EQ(dialog.cmdOk->text(), "Start");
  EXPECT_EQ(dialog.con->rnbackcolor(), 0);
  EXPECT_EQ(dialog.con->rnforecolor(), 0);
  EXPECT_EQ(dialog.con->lblexample->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  EXPECT_TRUE(dialog.chkLoopOn->isChecked());
  EXPECT_TRUE(dialog.chkAutorepeat->isChecked());
  EXPECT_FALSE(dialog.chkFullScreen->isChecked());
  EXPECT_TRUE(dialog.chkEffectOn->isChecked());
  EXPECT_FALSE(flags.glstart);
}

TEST(FrmSetShowTest, StartWithoutLoopStoresItAndSetsTheFlags) {
  SettingsFixture settings;
  settings.Set("ForeColor", "255");  // the settings file exists
  StartFlags flags;
  frmSetShow dialog(&flags);
  dialog.chkLoopOn->setChecked(false);
  // The background alone changes here, so ForeColor must still be 255 afterwards, beside the new
  // 65280.
  dialog.con->rnbackcolor_assign(65280);
  dialog.StartClicked();
  EXPECT_TRUE(flags.glstart);
  EXPECT_FALSE(flags.glloopon);
  EXPECT_TRUE(flags.glautorepeat);
  EXPECT_EQ(settings.Get("Loop"), "No");
  EXPECT_EQ(settings.Get("BackColor"), "65280");
  EXPECT_EQ(settings.Get("ForeColor"), "255");
  EXPECT_EQ(settings.Get("UseForAll"), "No");
}

TEST(FrmSetShowTest, PlainVariantWritesOnlyTheFourOptions) {
  SettingsFixture settings;
  StartFlags flags;
  frmsetshow2 dialog(&flags);
  // This variant has no colour controls, so code shared by both dialogs must allow for a null con.
  // BackColor accordingly stays unwritten below.
  EXPECT_EQ(dialog.con, nullptr);
  dialog.chkFullScreen->setChecked(true);
  dialog.StartClicked();
  EXPECT_TRUE(flags.glfullscreen);
  EXPECT_EQ(settings.Get("FullScreen"), "Yes");
  EXPECT_EQ(settings.Get("BackColor"), "");
}

TEST(FrmSetShowTest, WithoutASettingsFileNothingIsWrittenOnStart) {
  SettingsFixture settings;
  app::goapp->rcini = settings.folder() + "/missing/orvShow.ini";  // cannot be created
  StartFlags flags;
  frmsetshow2 dialog(&flags);
  dialog.chkLoopOn->setChecked(false);
  dialog.StartClicked();
  // Start takes effect without a file: the flags carry the choices even though nothing could be
  // stored.
  EXPECT_TRUE(flags.glstart);
  EXPECT_FALSE(flags.glloopon);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(app::goapp->rcini)));
}

TEST(FrmSetShowTest, MsetstartshowStartsTheShowWithTheChosenOptions) {
  SettingsFixture settings;
  testing::FakeShowSet set;
  set.AddShow({1, "A", "", ""}, testing::Frames(3, {2000}));
  frmShow window(&set);
  window.set_screensaver(std::make_unique<testing::RecordingScreenSaver>());
  window.seq().rnidshow_assign(1);
  // Queued before the call that blocks: msetstartshow runs the dialog's own event loop, and the
  // timer fires inside it to work the controls.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<frmSetShow*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->chkLoopOn->setChecked(false);
    dialog->chkAutorepeat->setChecked(false);
    dialog->chkFullScreen->setChecked(true);
    dialog->StartClicked();
  });
  StartFlags flags;
  msetstartshow(window, &flags);
  EXPECT_TRUE(flags.glstart);
  EXPECT_FALSE(window.seq().options().rlloopon);
  EXPECT_FALSE(window.seq().options().rlautorepeat);
  EXPECT_FALSE(window.seq().options().rlfullscreen);  // not taken over
  EXPECT_EQ(window.seq().state().rnshowpointer, 1);
}

}  // namespace
}  // namespace orv::player
