// The show window and its panel, offscreen, with real timers and a real
// settings file.
#include "player/frmshow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QDir>
#include <QContextMenuEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "app/presenter.h"
#include "ui/qt_presenter.h"
#include "platform/imaging/image_surface.h"
#include "platform/media/media_player.h"
#include "platform/ole/ole_view.h"
#include "platform/richtext/rich_text_surface.h"
#include "player/consetshow.h"
#include "panel_input.h"
#include "player_fakes.h"

namespace orv::player {
namespace {

using testing::FakeShowSet;
using testing::Frames;
using testing::RecordingScreenSaver;
using testing::SettingsFixture;

// Each test owns a fresh settings file, a scripted presenter that answers dialogs and records
// messages, and a fake show set. Nothing reads the settings until Open() builds the window, so a
// test that needs stored values or shows must set them up first.
class FrmShowTest : public ::testing::Test {
 protected:
  // install_presenter hands back the presenter it replaces, which TearDown needs to restore the
  // state the next test starts from.
  void SetUp() override { previous_ = app::install_presenter(&presenter); }
  void TearDown() override {
    // The window goes first, while this fixture's presenter is still installed, so a message sent
    // during its destruction cannot reach another presenter. The show set, which the window knows
    // only by pointer, also outlives it this way.
    window.reset();
    app::install_presenter(previous_);
  }

  // The show window as start-up creates it: panel mode, first show chosen.
  frmShow& Open() {
    // The window gets a plain pointer to the set and does not own it. Changes a test makes to the
    // set after Open() are therefore seen by the window, and several tests rely on that.
    window = std::make_unique<frmShow>(&set);
    auto saver = std::make_unique<RecordingScreenSaver>();
    // Ownership moves to the window two lines down, so the raw pointer is taken before the move.
    // It is valid only as long as the window keeps this saver.
    screensaver = saver.get();
    window->set_screensaver(std::move(saver));
    window->setWindowTitle("Slideshow Viewer 1.0");
    window->seq().SetMediaFolder(settings.folder() + "/SOURCE/");
    window->mnewmode(playback::WindowMode::kPanel);
    playback::ShowEntry first;
    // With an unusable set there is no current show, so no id is assigned and the panel stays
    // without a selection.
    if (set.CurrentShow(&first)) window->seq().rnidshow_assign(first.idshow);
    return *window;
  }
  // Panel() and InPanel() dereference the window, so both need a preceding Open().
  consetshow& Panel() { return *window->ConSetShow; }
  bool InPanel() { return window->seq().state().rnmodeshow == playback::WindowMode::kPanel; }
  // The shows differ in what the tests compare: 3 frames against 2, other descriptions, and a
  // sound file for the second that is deliberately not on disk. Frames last 40 ms, so a whole show
  // plays through in a fraction of a second.
  void AddTwoShows() {
    set.AddShow({1, "Summer", "Holidays by the sea", ""}, Frames(3, {40}));
    set.AddShow({2, "Winter", "Snow", "BgrSound=missing.mp3"}, Frames(2, {40}));
  }

  SettingsFixture settings;
  app::ScriptedPresenter presenter;
  app::Presenter* previous_ = nullptr;
  FakeShowSet set;
  std::unique_ptr<frmShow> window;
  // Null until Open() runs, and not owned here.
  RecordingScreenSaver* screensaver = nullptr;
};

// No key is stored beforehand, so each value checked here is a default. The settings are read back
// as well, because opening the window alone must write them, without a click on Start.
TEST_F(FrmShowTest, FreshSettingsFileGivesThePanelDefaultsAndStoresThem) {
  AddTwoShows();
  Open();
  consetshow& p = Panel();
  EXPECT_TRUE(p.chkLoopOn->isChecked());
  EXPECT_TRUE(p.chkAutorepeat->isChecked());
  EXPECT_FALSE(p.chkFullScreen->isChecked());
  EXPECT_TRUE(p.chkEffectOn->isChecked());
  EXPECT_FALSE(p.con->chk1->isChecked());
  // The colour controls are usable only while the colours apply to all frames, and that option
  // starts as No.
  EXPECT_FALSE(p.con->cmdBackColor->isEnabled());
  EXPECT_FALSE(p.con->cmdForeColor->isEnabled());
  EXPECT_FALSE(p.con->lblexample->isEnabled());
  EXPECT_EQ(p.con->rnbackcolor(), 0);
  // Colours are numbers with red in the lowest byte, then green, then blue. 65535 is 255 + 255 *
  // 256, so red and green are full and blue is 0, which gives the yellow checked below.
  EXPECT_EQ(p.con->rnforecolor(), 65535);
  EXPECT_EQ(p.con->con->palette().color(QPalette::Window), QColor(0, 0, 0));
  EXPECT_EQ(p.con->lblexample->palette().color(QPalette::WindowText), QColor(255, 255, 0));
  // The panel's defaults are written first (Effect = Yes), the window keeps them.
  EXPECT_EQ(settings.Get("Loop"), "Yes");
  EXPECT_EQ(settings.Get("Autorepeat"), "Yes");
  EXPECT_EQ(settings.Get("FullScreen"), "No");
  EXPECT_EQ(settings.Get("Effect"), "Yes");
  EXPECT_EQ(settings.Get("UseForAll"), "No");
}

// A missing ForeColor does not always mean yellow. With neither key stored the text is 65535, but
// with only BackColor stored it is 0, here black on the red of 255.
TEST_F(FrmShowTest, RedBackgroundWithoutForeColorShowsBlackOnRed) {
  settings.Set("BackColor", "255");
  AddTwoShows();
  Open();
  EXPECT_EQ(Panel().con->rnbackcolor(), 255);
  EXPECT_EQ(Panel().con->rnforecolor(), 0);
  EXPECT_EQ(Panel().con->con->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_EQ(Panel().con->lblexample->palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

// Valid colours run from 0 to 16777215 (256 * 256 * 256 - 1). The two stored values lie one above
// and one below that range, and each is replaced by its own default, not clamped to the nearest
// limit.
TEST_F(FrmShowTest, ColoursOutOfRangeFallBackToBlackAndYellow) {
  settings.Set("BackColor", "16777216");
  settings.Set("ForeColor", "-1");
  AddTwoShows();
  Open();
  EXPECT_EQ(Panel().con->rnbackcolor(), 0);
  EXPECT_EQ(Panel().con->rnforecolor(), 65535);
  // The setter checks the range as well, and a bad value leaves the current colour as it was.
  Panel().con->rnbackcolor_assign(16777216);  // ignored
  EXPECT_EQ(Panel().con->rnbackcolor(), 0);
}

TEST_F(FrmShowTest, PanelModeIsAFixed400By300BoxCentredOnItsScreen) {
  AddTwoShows();
  frmShow& w = Open();
  EXPECT_EQ(w.size(), QSize(400, 300));
  // Equal minimum and maximum sizes are what stop the user from resizing the panel.
  EXPECT_EQ(w.minimumSize(), QSize(400, 300));
  EXPECT_EQ(w.maximumSize(), QSize(400, 300));
  EXPECT_EQ(Panel().geometry(), QRect(0, 0, 400, 300));
  EXPECT_TRUE(w.isVisible());
  // Centred by the frame the platform reports (a thin one offscreen).
  const QRect s = w.screen()->geometry();
  // The outer frame is centred, not the 400 by 300 client area. On a screen 800 wide, a frame of
  // 402 starts at (800 - 402) / 2 = 199.
  const QRect frame = w.frameGeometry();
  EXPECT_EQ(frame.x(), s.x() + (s.width() - frame.width()) / 2);
  EXPECT_EQ(frame.y(), s.y() + (s.height() - frame.height()) / 2);
  EXPECT_TRUE(Panel().cmdStart->isEnabled());
  EXPECT_EQ(Panel().cboNameShow->count(), 2);
  EXPECT_EQ(Panel().cboNameShow->currentText(), "Summer");
  EXPECT_EQ(Panel().edtDescription->toPlainText(), "Holidays by the sea");
}

// With no usable set, Open and Cancel must stay enabled, or the user could neither choose another
// set nor leave the viewer.
TEST_F(FrmShowTest, WithoutAShowSetThePanelControlsAreOff) {
  set.usable = false;
  Open();
  EXPECT_FALSE(Panel().cboNameShow->isEnabled());
  EXPECT_EQ(Panel().cboNameShow->count(), 0);
  EXPECT_FALSE(Panel().edtDescription->isEnabled());
  EXPECT_FALSE(Panel().cmdStart->isEnabled());
  EXPECT_TRUE(Panel().CmdCancel->isEnabled());
  EXPECT_TRUE(Panel().cmdOpen->isEnabled());
  Panel().CmdCancel->click();
  // Cancel releases the window but does not delete it; the fixture still owns it, so it can be
  // queried here.
  EXPECT_TRUE(window->released());
}

TEST_F(FrmShowTest, StartStoresTheSevenKeysAndPlaysTheShowBackToThePanel) {
  AddTwoShows();
  Open();
  consetshow& p = Panel();
  // Loop is switched off so that the show ends after its last frame. With it on, the wait for the
  // panel further down would run into its time limit.
  p.chkLoopOn->setChecked(false);
  p.chkEffectOn->setChecked(false);
  p.con->SetUseForAll(true);
  p.con->rnbackcolor_assign(255);
  p.con->rnforecolor_assign(16777215);
  // click() returns only after its handlers have run, so the stored keys can be read at once,
  // before the event loop runs again.
  p.cmdStart->click();
  EXPECT_EQ(settings.Get("Loop"), "No");
  EXPECT_EQ(settings.Get("Autorepeat"), "Yes");
  EXPECT_EQ(settings.Get("FullScreen"), "No");
  EXPECT_EQ(settings.Get("Effect"), "No");
  EXPECT_EQ(settings.Get("BackColor"), "255");
  EXPECT_EQ(settings.Get("ForeColor"), "16777215");
  EXPECT_EQ(settings.Get("UseForAll"), "Yes");
  EXPECT_TRUE(window->seq().options().rluseforall);
  // The chosen colours must reach the show set too, since frames take their default colours from
  // there.
  EXPECT_EQ(set.default_back, 255);
  EXPECT_EQ(set.default_fore, 16777215);
  EXPECT_TRUE(set.hide_deleted);

  EXPECT_FALSE(InPanel());
  EXPECT_EQ(window->size(), QSize(633, 475));
  // In the show only the lower limit of 400 by 300 remains, and the fixed maximum of the panel no
  // longer applies.
  EXPECT_EQ(window->minimumSize(), QSize(400, 300));
  EXPECT_TRUE(screensaver->inhibited());
  // The caption gives position, count and duration: a frame of 40 ms reads as 0.04 sec.
  EXPECT_EQ(window->InfoCaption(), "1 / 3  0.04 sec.");
  // The timers only run while the event loop does, which qWaitFor provides. Three frames of 40 ms
  // need about 120 ms plus the steps between them, so 3000 ms leaves ample room.
  ASSERT_TRUE(QTest::qWaitFor([&] { return InPanel(); }, 3000));
  // The pointer stays on the last frame after the show has ended and is not reset to the first.
  EXPECT_EQ(window->seq().state().rnshowpointer, 3);
  EXPECT_FALSE(screensaver->inhibited());
  EXPECT_EQ(window->size(), QSize(400, 300));
  EXPECT_TRUE(window->isVisible());
}

TEST_F(FrmShowTest, ChoosingAShowTakesItsDescriptionAndMusicBox) {
  AddTwoShows();
  // The folder has to exist before the file is created, because QFile does not create missing
  // directories.
  QDir().mkpath(QString::fromStdString(settings.folder() + "/SOURCE"));
  QFile music(QString::fromStdString(settings.folder() + "/SOURCE/waltz.mp3"));
  ASSERT_TRUE(music.open(QIODevice::WriteOnly));
  // The file stays empty: it only has to exist for the music box to be offered, and nothing is
  // played here.
  music.close();
  set.AddShow({3, "Spring", "Flowers", "BgrSound=waltz.mp3"}, Frames(1));
  Open();
  consetshow& p = Panel();

  // The list index counts from 0 while show ids here start at 1, so index 1 selects id 2.
  testing::ChooseInList(p, 1);  // "Winter": its BgrSound names a missing file
  EXPECT_EQ(window->seq().state().rnidshow, 2);
  EXPECT_EQ(p.edtDescription->toPlainText(), "Snow");
  EXPECT_FALSE(p.chkBgrSound->isEnabled());
  EXPECT_FALSE(p.chkBgrSound->isChecked());
  // A sound file that cannot be found leaves no path behind, so the show runs without music.
  EXPECT_EQ(window->seq().state().rcbgrsound, "");

  testing::ChooseInList(p, 2);  // "Spring": the file is there
  EXPECT_EQ(window->seq().state().rnidshow, 3);
  EXPECT_TRUE(p.chkBgrSound->isEnabled());
  EXPECT_TRUE(p.chkBgrSound->isChecked());
  EXPECT_EQ(window->seq().state().rcbgrsound, settings.folder() + "/SOURCE/waltz.mp3");
  // isHidden() tells that the box itself is hidden, even though it is enabled and checked and so
  // still carries the choice.
  EXPECT_TRUE(p.chkBgrSound->isHidden());
}

TEST_F(FrmShowTest, OpeningAFolderThatFailsTheCheckKeepsTheCurrentShowSet) {
  AddTwoShows();
  Open();
  set.check_error = "SOURCES directory not found";
  // One answer is queued for two clicks on Open. The second click finds the queue empty, which
  // counts as cancelling the dialog.
  presenter.file_answers.push_back("/elsewhere/set/slideshow.ssv");
  Panel().cmdOpen->click();
  ASSERT_EQ(presenter.file_requests.size(), 1u);
  EXPECT_EQ(presenter.file_requests[0].filter, "Slideshow|*.ssv");
  // The check receives the folder, with the file name chosen in the dialog cut off.
  EXPECT_EQ(set.checked, (std::vector<std::string>{"/elsewhere/set"}));
  ASSERT_EQ(presenter.messages.size(), 1u);
  EXPECT_EQ(presenter.messages[0].text, "SOURCES directory not found");
  // The mask keeps bits 4 to 7 of the message type, which hold the icon, so the comparison does
  // not depend on the buttons.
  EXPECT_EQ(presenter.messages[0].type & 0xF0, app::mb::kIconStop);
  // The check comes before the opening. A folder that fails it is never opened, which is why the
  // two shows are still listed.
  EXPECT_TRUE(set.opened.empty());
  EXPECT_EQ(Panel().cboNameShow->count(), 2);

  Panel().cmdOpen->click();  // cancelled: nothing happens
  EXPECT_EQ(set.checked.size(), 1u);
}

TEST_F(FrmShowTest, OpeningAGoodFolderSelectsItsFirstShow) {
  AddTwoShows();
  Open();
  // The second show is chosen first, so that the id 1 expected at the end proves that opening a
  // set moves the selection.
  testing::ChooseInList(Panel(), 1);
  // Made on Windows: the media folder is "Source".
  QTemporaryDir other;
  ASSERT_TRUE(QDir(other.path()).mkpath("Source"));
  const std::string folder = other.path().toStdString();
  presenter.file_answers.push_back(folder + "/slideshow.ssv");
  Panel().cmdOpen->click();
  EXPECT_EQ(set.opened, (std::vector<std::string>{folder}));
  // The path takes the spelling found on disk, "Source" and not "SOURCE", and ends in a slash so
  // that file names can be appended directly.
  EXPECT_EQ(window->seq().state().rcsourcepath, folder + "/Source/");
  EXPECT_EQ(window->seq().state().rnidshow, 1);
  EXPECT_TRUE(presenter.messages.empty());
}

// A folder that passes the check but whose tables do not open: the panel
// shows the engine's message, offers no show and leaves Open as the way on.
TEST_F(FrmShowTest, ASetThatDoesNotOpenIsToldInThePanel) {
  AddTwoShows();
  Open();
  // Unlike check_error, this error arises after the folder has passed its check. It appears in the
  // description field, and the old shows leave the list.
  set.open_error = "Show not open: exp_shw.dbf: header is corrupt at byte 8";
  presenter.file_answers.push_back("/broken/set/slideshow.ssv");
  Panel().cmdOpen->click();
  EXPECT_EQ(Panel().edtDescription->toPlainText().toStdString(), set.open_error);
  EXPECT_EQ(Panel().cboNameShow->count(), 0);
  EXPECT_FALSE(Panel().cmdStart->isEnabled());
  EXPECT_TRUE(Panel().cmdOpen->isEnabled());

  // The next good set takes the panel back.
  set.open_error.clear();
  presenter.file_answers.push_back("/good/set/slideshow.ssv");
  Panel().cmdOpen->click();
  EXPECT_EQ(Panel().cboNameShow->count(), 2);
  EXPECT_EQ(Panel().edtDescription->toPlainText(), "Holidays by the sea");
  EXPECT_TRUE(Panel().cmdStart->isEnabled());
}

TEST_F(FrmShowTest, TheShowDescriptionIsShownWithoutItsMarkup) {
  // Each code becomes a blank, so the cleaned text has extra spaces at its ends and around "of".
  // simplified() trims and collapses them, which leaves "album of 1950".
  set.AddShow({1, "Album", "[BOLD:]album[:BOLD] of [ITAL:]1950[:ITAL]", ""}, Frames(1, {40}));
  set.AddShow({2, "Other", "[BOLD:]second[:BOLD]", ""}, Frames(1, {40}));
  Open();
  // The cleaner leaves a blank where a code stood, as in the frames' texts.
  EXPECT_EQ(Panel().edtDescription->toPlainText().simplified(), "album of 1950");
  // The description is filled in on opening and again on each choice, so the second show covers
  // the other way in.
  testing::ChooseInList(Panel(), 1);
  EXPECT_EQ(Panel().edtDescription->toPlainText().simplified(), "second");
}

TEST_F(FrmShowTest, ColourButtonsUseTheColourDialog) {
  AddTwoShows();
  Open();
  // The colour buttons start disabled, and click() does nothing on a disabled button, so the
  // option must be set first.
  Panel().con->SetUseForAll(true);
  // The first answer is 65280, pure green. The second, -1, stands for a cancelled dialog and must
  // not be stored as a colour.
  presenter.color_answers = {255 * 256, -1};
  Panel().con->cmdBackColor->click();
  EXPECT_EQ(Panel().con->rnbackcolor(), 255 * 256);
  Panel().con->cmdForeColor->click();  // cancelled
  EXPECT_EQ(Panel().con->rnforecolor(), 65535);
  // Each dialog opens with the colour in force at that moment: 0 for the background, 65535 for the
  // text.
  EXPECT_EQ(presenter.color_requests, (std::vector<int>{0, 65535}));
}

// Sends a key press the way the window system does: to the focused widget.
void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
           const QString& text = {}) {
  QTest::qWait(5);  // the event loop runs between two key presses
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  // sendEvent delivers the key before it returns, so direct effects can be checked right after
  // Press(). Work the key leaves to a timer or the event queue needs a wait as well.
  QApplication::sendEvent(target, &press);
}

// A key could be lost on a surface that swallows it, or handled twice if both the surface and the
// window react. One key is sent to each of three widgets, and the trace must show exactly three.
TEST_F(FrmShowTest, EveryKeyReachesTheHandlerOnceWhicheverSurfaceHasFocus) {
  AddTwoShows();
  Open();
  QTemporaryDir dir;  // one of our own: suites may run side by side
  const std::string trace = dir.filePath("keys.jsonl").toStdString();
  std::remove(trace.c_str());
  window->seq().set_trace_file(trace);
  Panel().chkAutorepeat->setChecked(false);
  Panel().cmdStart->click();
  ASSERT_FALSE(InPanel());
  Press(window->cmdForgery, Qt::Key_L, Qt::NoModifier, "l");
  // With Ctrl held, a letter arrives as its control character: L is the 12th letter, hence code
  // 12.
  Press(window->oleWM, Qt::Key_L, Qt::ControlModifier, QString(QChar(12)));
  Press(window->OleRich, Qt::Key_Q, Qt::NoModifier, "q");
  window->seq().set_trace_file("");
  // L switches looping on and Ctrl+L off again, so the final state also shows that the keys were
  // handled in order.
  EXPECT_FALSE(window->seq().options().rlloopon);
  // Only Q puts up a message here; the two loop keys change the option silently.
  ASSERT_EQ(presenter.transients.size(), 1u);
  EXPECT_EQ(presenter.transients[0].substr(0, 8), "LOOP OFF");
  EXPECT_EQ(presenter.transient_clears, 3);  // every key closes the message window first

  std::FILE* f = std::fopen(trace.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  int keys = 0;
  char buf[512];
  while (std::fgets(buf, sizeof buf, f))
    if (std::string(buf).find("\"key\"") != std::string::npos) ++keys;
  std::fclose(f);
  std::remove(trace.c_str());
  EXPECT_EQ(keys, 3);
}

TEST_F(FrmShowTest, EscInShowModeReturnsToThePanelAndEscThereEndsTheViewer) {
  AddTwoShows();
  Open();
  // Looping keeps the show from ending by itself, so the return to the panel can only come from
  // Esc.
  Panel().chkLoopOn->setChecked(true);
  Panel().cmdStart->click();
  ASSERT_FALSE(InPanel());
  Press(window->cmdForgery, Qt::Key_Escape);
  EXPECT_TRUE(InPanel());
  EXPECT_FALSE(window->released());
  EXPECT_EQ(window->size(), QSize(400, 300));
  // This Esc goes to the list inside the panel, which must not keep the key for itself.
  Press(Panel().cboNameShow, Qt::Key_Escape);
  EXPECT_TRUE(window->released());
}

TEST_F(FrmShowTest, FullScreenKeysCoverTheWindowsScreenAndComeBackTo633By475) {
  AddTwoShows();
  Open();
  // Without autorepeat the show stays on frame 1, so a further step can only come from the switch
  // of mode.
  Panel().chkAutorepeat->setChecked(false);
  Panel().cmdStart->click();
  ASSERT_FALSE(InPanel());
  const QRect screen = window->screen()->geometry();
  Press(window->cmdForgery, Qt::Key_F, Qt::NoModifier, "f");
  // The option and the window geometry change at once with the key. The frame is presented again
  // later, by a timed step, which the wait below looks for.
  EXPECT_TRUE(window->seq().options().rlfullscreen);
  EXPECT_EQ(window->geometry().size(), screen.size());
  EXPECT_EQ(window->rnheightinfo(), 30);
  EXPECT_EQ(window->rnheightdescription(), 100);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->seq().steps_run() == 2; }, 2000));
  EXPECT_EQ(window->seq().state().rnshowpointer, 1);  // the same frame again

  Press(window->cmdForgery, Qt::Key_F, Qt::ControlModifier, QString(QChar(6)));
  EXPECT_FALSE(window->seq().options().rlfullscreen);
  EXPECT_EQ(window->size(), QSize(633, 475));
  EXPECT_EQ(window->rnheightinfo(), 25);
  // Before the step has run, the picture area does not yet leave room for the description.
  // Afterwards it is 80 pixels lower: 446 - 80 = 366.
  EXPECT_EQ(window->shpAllow(), QRect(5, 5, 623, 446));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->seq().steps_run() == 3; }, 2000));
  EXPECT_EQ(window->seq().state().rnshowpointer, 1);
  EXPECT_EQ(window->shpAllow().size(), QSize(623, 366));  // with the description band
}

// The mouse has no commands in a show: a right click on a text exhibit opens
// no menu, and the next key is the show's.
TEST_F(FrmShowTest, RightClickOnATextExhibitOpensNoMenu) {
  // At 60000 ms a frame cannot run out during the test, so a change of frame can only come from
  // the key N.
  std::vector<testing::TestFrame> frames = Frames(2, {60000});
  frames[0].attribute = "T";
  frames[0].text = "note.txt";
  set.AddShow({1, "Letters", "", ""}, frames);
  const QString source = QString::fromStdString(settings.folder()) + "/SOURCE/";
  QDir().mkpath(source);
  QFile note(source + "note.txt");
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.write("Dear cousin, the photographs of the wedding are on their way.");
  note.close();
  Open();
  Panel().chkAutorepeat->setChecked(false);
  Panel().cmdStart->click();
  ASSERT_FALSE(InPanel());
  ASSERT_TRUE(window->OleRich->isVisible());
  // In a scrolling text widget the viewport receives the mouse and menu events, not the widget
  // around it.
  QWidget* text = window->OleRich->viewport();
  QTest::mouseClick(text, Qt::RightButton, Qt::NoModifier, text->rect().center());
  QContextMenuEvent menu_key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                             text->mapToGlobal(QPoint(5, 5)),
                             Qt::NoModifier);  // the menu key
  QCoreApplication::sendEvent(text, &menu_key);
  QTest::qWait(30);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  // An open menu would take the key for itself, so reaching frame 2 also shows that none is in the
  // way.
  Press(window->cmdForgery, Qt::Key_N, Qt::NoModifier, "n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->seq().state().rnshowpointer == 2; }, 2000));
}

// The show layout gives the picture's surface and the window the background
// of the frame the holder has loaded (the settings' colour before a frame),
// full screen and windowed, and the window shows it.
TEST_F(FrmShowTest, ShowLayoutTakesTheHoldersBackgroundColour) {
  // The bytes are red, green, blue from the lowest up, so these become QColor(0, 200, 0) and
  // QColor(0, 0, 200).
  const int green = 200 * 256, blue = 200 * 65536;
  settings.Set("BackColor", std::to_string(green));
  set.AddShow({1, "Summer", "", ""}, Frames(3, {60000}));
  Open();
  // Both colours are set to black before each layout, so a right colour afterwards must come from
  // mresizelbl() and not from an earlier call.
  auto reset = [&] {
    window->SetBackColor(0);
    window->LEAD->SetBackColor(Qt::black);
  };
  reset();
  window->mresizelbl();  // no frame loaded yet
  EXPECT_EQ(window->back_color(), green);
  EXPECT_EQ(window->LEAD->BackColor(), QColor(0, 200, 0));

  Panel().chkAutorepeat->setChecked(false);
  Panel().cmdStart->click();
  ASSERT_FALSE(InPanel());
  // Frame 1 is already loaded and keeps its colour, so N is needed to load a frame with the new
  // one.
  set.default_back = blue;  // the next frame's own background
  Press(window->cmdForgery, Qt::Key_N, Qt::NoModifier, "n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->seq().state().rnshowpointer == 2; }, 2000));
  for (bool full_screen : {true, false}) {
    SCOPED_TRACE(full_screen ? "full screen" : "windowed");
    reset();
    // Setting the option directly, without the F key, starts no new step, so the layout call alone
    // is tested.
    window->seq().SetOption(&playback::PlaybackOptions::rlfullscreen, full_screen);
    window->mresizelbl();
    EXPECT_EQ(window->back_color(), blue);
    EXPECT_EQ(window->LEAD->BackColor(), QColor(0, 0, 200));
    QTest::qWait(20);
    // When windowed, the picture area starts at (5, 5), so pixel (1, 1) shows the window's own
    // background and not the picture surface.
    EXPECT_EQ(window->grab().toImage().pixelColor(1, 1), QColor(0, 0, 200));
  }
}

// The surface switch no screen uses: which surfaces each letter leaves on
// screen, and the focus on the focus button.
TEST_F(FrmShowTest, SurfaceSwitchShowsOneKindOfSurface) {
  set.AddShow({1, "Summer", "", ""}, Frames(2, {60000}));
  Open();
  Panel().chkAutorepeat->setChecked(false);
  Panel().cmdStart->click();
  ASSERT_FALSE(InPanel());
  QWidget* lead = window->LEAD;
  QWidget* text = window->OleRich;
  QWidget* ole = window->OLE;
  QWidget* film = window->oleWM;
  // Each row lists which surfaces stay on screen for a letter. None of these letters leaves the
  // OLE surface there, and "N" clears them all.
  const struct {
    const char* letter;
    bool lead, text, ole, film;
  } cases[] = {{"I", true, false, false, false},
               {"T", false, true, false, false},
               {"V", false, false, false, true},
               {"N", false, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    // The surfaces are laid side by side at x = 5, 115, 225 and 335, all inside the 633 pixel
    // window, so one that is gone afterwards was removed by the switch.
    int left = 5;
    for (QWidget* w : {lead, text, ole, film}) {
      w->setGeometry(left, 5, 100, 80);
      w->show();
      left += 110;
    }
    window->OleRich->move(-25000, 5);  // the text out of sight: "T" brings it back
    window->mshowcontrol(c.letter);
    // A surface may be put away by moving it and not by hiding it, so being visible is not enough:
    // it must also overlap the window.
    auto on_screen = [&](QWidget* w) {
      return w->isVisible() && w->geometry().intersects(window->rect());
    };
    EXPECT_EQ(on_screen(lead), c.lead);
    EXPECT_EQ(on_screen(text), c.text);
    EXPECT_EQ(on_screen(ole), c.ole);
    EXPECT_EQ(on_screen(film), c.film);
    EXPECT_EQ(QApplication::focusWidget(), window->cmdForgery);
    if (std::string(c.letter) == "N") {
      // Parked surfaces go to minus twice their width: 100 wide gives x = -200, so the right edge
      // still lies 100 pixels outside.
      for (QWidget* w : {lead, text, ole, film}) EXPECT_EQ(w->x(), -2 * w->width());
    }
  }
}

// U and Q through the real message window: each key closes the message that
// is up and its own message takes its place.
TEST_F(FrmShowTest, HelpAndStatusKeysReplaceTheMessageThatIsUp) {
  ui::QtPresenter messages;
  app::install_presenter(&messages);
  AddTwoShows();
  Open();
  // This can only follow Open(), which creates the window.
  messages.setMainWindow(window.get());
  Panel().chkAutorepeat->setChecked(false);
  Panel().cmdStart->click();
  ASSERT_FALSE(InPanel());
  // No message window, or a hidden one, both count as an empty text, so a closed message can be
  // compared with "".
  auto text = [&] {
    auto* label = qobject_cast<QLabel*>(messages.transientWindow());
    return label != nullptr && label->isVisible() ? label->text().toStdString() : std::string();
  };
  const struct {
    Qt::Key key;
    const char* text;
    const char* first_line;
  } keys[] = {{Qt::Key_U, "u", "R - Restart"},
              {Qt::Key_Q, "q", "LOOP"},
              {Qt::Key_Q, "q", "LOOP"},
              {Qt::Key_U, "u", "R - Restart"}};
  for (const auto& k : keys) {
    Press(window->cmdForgery, k.key, Qt::NoModifier, k.text);
    QTest::qWait(30);  // the key's queued work has run
    // rfind with position 0 can only match at the very start, so this is a test for the prefix.
    EXPECT_EQ(text().rfind(k.first_line, 0), 0u) << k.text << ": " << text();
  }
  // ORV_SHOT_DIR=docs/img refreshes the picture of the help in the docs.
  if (const QString shots = qEnvironmentVariable("ORV_SHOT_DIR"); !shots.isEmpty())
    messages.transientWindow()->grab().save(shots + "/help_window.png");
  Press(window->cmdForgery, Qt::Key_L, Qt::NoModifier, "l");  // any other key closes it
  QTest::qWait(30);
  EXPECT_EQ(text(), "");
  // The local presenter is gone before TearDown destroys the window, so the fixture's own must be
  // installed again by then.
  app::install_presenter(&presenter);
}

// Real key events, each let through the event loop, faster than the 100 ms
// of the step: however many switches come, the frame on screen stays the one
// presented and the show does not fall out of its frame list.
TEST_F(FrmShowTest, FullScreenSwitchesInQuickSuccessionKeepTheFrameOnScreen) {
  set.AddShow({1, "Summer", "Holidays by the sea", ""}, Frames(3, {60000}));
  Open();
  Panel().chkAutorepeat->setChecked(true);
  Panel().cmdStart->click();
  ASSERT_FALSE(InPanel());
  ASSERT_EQ(window->seq().state().rnshowpointer, 1);
  // The frames last 60 seconds, so only the key can bring up frame 2. Being past the first frame
  // makes a wrong restart or a skipped frame visible in the pointer.
  Press(window->cmdForgery, Qt::Key_Right);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->seq().state().rnshowpointer == 2; }, 2000));
  window->seq().SetOption(&playback::PlaybackOptions::rlautorepeat,
                          true);  // self-running on the second frame
  const int steps = window->seq().steps_run();
  for (int k = 0; k < 5; ++k) {
    // Five presses alternate on and off beginning with on, so the last one (k = 4) leaves full
    // screen on. At about 5 ms apart they all fall within one 100 ms step.
    if (k % 2 == 0) {
      Press(window->cmdForgery, Qt::Key_F, Qt::NoModifier, "f");
    } else {
      Press(window->cmdForgery, Qt::Key_F, Qt::ControlModifier, QString(QChar(6)));
    }
    EXPECT_EQ(window->seq().options().rlfullscreen, k % 2 == 0) << k;
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->seq().steps_run() > steps; }, 2000));
  // The extra wait gives any further step left over from the earlier switches time to run and move
  // the pointer wrongly.
  QTest::qWait(300);
  EXPECT_FALSE(InPanel());
  EXPECT_EQ(window->seq().state().rnshowpointer, 2);
  EXPECT_TRUE(window->seq().options().rlautorepeat);
  EXPECT_EQ(window->InfoCaption().rfind("2 / 3  ", 0), 0u) << window->InfoCaption();
  // The timer must be back at the frame's own 60000 ms; the short interval of the step would send
  // the show on at once.
  EXPECT_EQ(window->seq().step_timer_interval(), 60000);
  EXPECT_EQ(window->geometry().size(), window->screen()->geometry().size());
}

}  // namespace
}  // namespace orv::player
