/*
 * Exercises the dialogs that start a slideshow and the one that picks or creates a show. The tests
 * build a dialog, change its widgets, call its start or OK handler directly and then check what
 * came out: the caller's StartFlags and the stored settings for the start dialogs, the show id and
 * the show table for the chooser. One test goes the whole way through the show window, where the
 * dialog runs modally and its choices end up as playback options. A settings fixture is set up
 * before any dialog is built.
 */
#include "player/show_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/presenter.h"
#include "player/frmshow.h"
#include "player_fakes.h"
#include "show/show_set_writer.h"

namespace orv::player {
namespace {

using testing::SettingsFixture;

// No colour is set beforehand, so both colours come out as 0, which the example label must paint
// as black. Building the dialog alone must not raise glstart.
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
  // 65280 is 255 * 256; the settings keep it as plain decimal text, "65280". ForeColor is left
  // alone here and must come through the start still as 255.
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
  // This variant has no colour control, so con is null and code shared with frmSetShow has to
  // allow for that. BackColor therefore still reads back empty after the start.
  EXPECT_EQ(dialog.con, nullptr);
  dialog.chkFullScreen->setChecked(true);
  dialog.StartClicked();
  EXPECT_TRUE(flags.glfullscreen);
  EXPECT_EQ(settings.Get("FullScreen"), "Yes");
  EXPECT_EQ(settings.Get("BackColor"), "");
}

// Failing to store the options must not stop the show: the choices still reach the flags.
TEST(FrmSetShowTest, WithoutASettingsFileNothingIsWrittenOnStart) {
  SettingsFixture settings;
  app::goapp->rcini = settings.folder() + "/missing/orvShow.ini";  // cannot be created
  StartFlags flags;
  frmsetshow2 dialog(&flags);
  dialog.chkLoopOn->setChecked(false);
  dialog.StartClicked();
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
  // Queued before msetstartshow because that call blocks in the dialog's own event loop; the timer
  // fires inside that loop, when the dialog is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<frmSetShow*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->chkLoopOn->setChecked(false);
    dialog->chkAutorepeat->setChecked(false);
    dialog->chkFullScreen->setChecked(true);
    dialog->StartClicked();
  });
  window.msetstartshow();
  EXPECT_TRUE(window.start_flags().glstart);
  EXPECT_FALSE(window.seq().options().rlloopon);
  EXPECT_FALSE(window.seq().options().rlautorepeat);
  EXPECT_FALSE(window.seq().options().rlfullscreen);  // not taken over
  // Pointer 1 means the show already stands on its first frame when the call returns.
  EXPECT_EQ(window.seq().state().rnshowpointer, 1);
}

TEST(FrmChoiceShowTest, ATypedNewNameCreatesTheNextShow) {
  SettingsFixture settings;
  const std::string folder = settings.folder() + "/set";
  show::ShowSetWriter w;
  ASSERT_TRUE(w.Create(folder).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 4, .name = "Family", .descript = "All of us", .order = 2}).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 9, .name = "Garden", .descript = "Flowers", .order = 1}).ok());
  ASSERT_TRUE(w.Finish().ok());
  table::Session session;
  table::Cursor* shows = nullptr;
  ASSERT_TRUE(session.Use(folder + "/exp_sht.dbf", "file_sht", {}, &shows).ok());
  ASSERT_TRUE(shows->GoTop().ok());

  frmchoiceshow dialog(shows);
  EXPECT_EQ(dialog.windowTitle(), "Choose show or enter new");
  EXPECT_EQ(dialog.cboNameShow->count(), 2);
  // The list follows the records, not their order field: Family has order 2 yet comes before
  // Garden with order 1.
  EXPECT_EQ(dialog.cboNameShow->currentText(), "Family");
  EXPECT_EQ(dialog.rnidshow, 4);
  dialog.ChooseName(1);
  EXPECT_EQ(dialog.rnidshow, 9);
  EXPECT_EQ(dialog.edtDescription->toPlainText(), "Flowers");

  dialog.cboNameShow->setEditText("Travels");
  dialog.edtDescription->setPlainText("Far away");
  dialog.OkClicked();
  // The new id is one above the highest, 9 + 1 = 10, not the record count plus one.
  EXPECT_EQ(dialog.rnidshow, 10);
  EXPECT_EQ(shows->record_count(), 3u);
  Value order, name;
  // No move is needed first: OK leaves the cursor on the added record. Its order is 3, after the
  // existing 1 and 2.
  ASSERT_TRUE(shows->Get("order", &order).ok());
  ASSERT_TRUE(shows->Get("name", &name).ok());
  EXPECT_EQ(order.to_double(), 3);
  // Only the seven letters typed are compared, so padding after the name does not matter.
  EXPECT_EQ(name.text_or_bytes().substr(0, 7), "Travels");
}

// An unedited name counts as the existing show, so no second Family record is added.
TEST(FrmChoiceShowTest, OkWithTheCurrentNameKeepsTheShow) {
  SettingsFixture settings;
  const std::string folder = settings.folder() + "/set";
  show::ShowSetWriter w;
  ASSERT_TRUE(w.Create(folder).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 4, .name = "Family"}).ok());
  ASSERT_TRUE(w.Finish().ok());
  table::Session session;
  table::Cursor* shows = nullptr;
  ASSERT_TRUE(session.Use(folder + "/exp_sht.dbf", "file_sht", {}, &shows).ok());
  ASSERT_TRUE(shows->GoTop().ok());
  frmchoiceshow dialog(shows);
  dialog.OkClicked();
  EXPECT_EQ(dialog.rnidshow, 4);
  EXPECT_EQ(shows->record_count(), 1u);
}

}  // namespace
}  // namespace orv::player
