/*
 * Checks what windows inherit from myform: stored position, size and state, the resize grip, timer
 * tasks, key handling, the count of open windows and the background colour. A test makes a Probe,
 * sets its fields, and calls Init, which reads the stored values and counts the window; Release or
 * close saves them and counts down. The fields have to be set before Init to take effect there.
 * The counter and the modal flags are shared by the whole application, so a window left open would
 * disturb later checks.
 */
#include "ui/myform.h"

#include <QApplication>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/color_schemes.h"
#include "ui_test_support.h"

namespace orv::ui {
namespace {

using testing::AppFixture;

// On one display a position is corrected only when less than 50 pixels of the window's start would
// remain. With a width of 1000, x = 950 stays, but 951 becomes 1000 - 300 = 700; y = 751 becomes
// 800 - 200 = 600. With several displays just the far left is limited, to minus one screen width,
// and y is left alone.
TEST(PositionRules, OneAndSeveralDisplays) {
  const QSize screen(1000, 800), window(300, 200);
  struct {
    QPoint in;
    bool multiple;
    QPoint out;
  } cases[] = {
      {{-3000, 10}, false, {0, 10}},      {{0, 0}, false, {0, 0}},
      {{951, 5}, false, {700, 5}},        {{950, 751}, false, {950, 600}},
      {{100, -5}, false, {100, 0}},       {{500, 300}, false, {500, 300}},
      {{-3000, -50}, true, {-1000, -50}}, {{-1000, 900}, true, {-1000, 900}},
      {{-999, 10}, true, {-999, 10}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ApplyPositionRules(c.in, window, screen, c.multiple), c.out) << c.in.x();
  // A window wider than the screen is pulled to 0, not beyond.
  EXPECT_EQ(ApplyPositionRules({990, 0}, QSize(1200, 100), screen, false), QPoint(0, 0));
}

// A base form with counting hooks.
class Probe : public myform {
 public:
  int cue_cards = 0;
  std::vector<std::pair<int, int>> keys;
  // Records the key and then calls the base, so the base form's own keys, such as F6 and F10, keep
  // working in a Probe.
  bool KeyPress(int code, int modifier) override {
    keys.emplace_back(code, modifier);
    return myform::KeyPress(code, modifier);
  }
  bool allow_close = true;
  bool several_displays = false;
  void mcuecard(bool) override { ++cue_cards; }
  // Returning false vetoes the closing, which lets a test hold a window open.
  bool mcancel() override { return allow_close; }
  // Replaces the real display check, so both position rules can be tested on a machine with one
  // screen.
  bool MultipleDisplays() const override { return several_displays; }
};

class MyFormTest : public AppFixture {
 protected:
  // A window named "frmProbe" of 300 x 200 in section "Test".
  Probe* Make(const std::string& section = "Test") {
    // Not deleted by the test: the window deletes itself after Release or close, so the pointer
    // must not be used after that.
    auto* f = new Probe;
    f->setObjectName("frmProbe");
    f->rcsection = section;
    f->resize(300, 200);
    return f;
  }
  // Expected positions are worked out from the real screen, as its size differs between machines.
  QSize Screen() const { return QGuiApplication::primaryScreen()->geometry().size(); }
};

TEST_F(MyFormTest, NothingStoredOpensAtTheCornerAndClosingWritesAllFiveKeys) {
  QPointer<Probe> f = Make();
  ASSERT_TRUE(f->Init());
  EXPECT_EQ(f->pos(), QPoint(0, 0));
  EXPECT_EQ(f->size(), QSize(300, 200));
  EXPECT_EQ(f->WindowStateNumber(), kStateNormal);
  f->move(40, 30);
  f->Release();
  for (const char* key : {"Top", "Left", "Height", "Width", "State"}) {
    EXPECT_TRUE(HasIni("Test", std::string("frmProbe") + key)) << key;
  }
  EXPECT_EQ(Ini("Test", "frmProbeTop"), "30");
  EXPECT_EQ(Ini("Test", "frmProbeLeft"), "40");
  EXPECT_EQ(Ini("Test", "frmProbeHeight"), "200");
  EXPECT_EQ(Ini("Test", "frmProbeWidth"), "300");
  EXPECT_EQ(Ini("Test", "frmProbeState"), "0");
  // Release only queues the deletion. It is carried out here, and the QPointer then shows that the
  // window is gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(f.isNull());
}

TEST_F(MyFormTest, StoredGeometryRestoredUnderTheKeyBase) {
  SetIni("Test", "MineTop", "50");
  SetIni("Test", "MineLeft", "60");
  SetIni("Test", "MineHeight", "250");
  SetIni("Test", "MineWidth", "350");
  SetIni("Test", "MineState", "0");
  Probe* f = Make();
  // Takes the place of the object name in the stored keys: MineTop is read and not frmProbeTop. It
  // has to be set before Init reads them.
  f->rcnl = "Mine";
  ASSERT_TRUE(f->Init());
  EXPECT_EQ(f->geometry().size(), QSize(350, 250));
  EXPECT_EQ(f->pos(), QPoint(60, 50));
  f->Release();
}

TEST_F(MyFormTest, MaximisedStateKeepsTheDesignedSizeAndRewritesOnlyState) {
  SetIni("Test", "frmProbeState", "2");
  SetIni("Test", "frmProbeHeight", "900");
  SetIni("Test", "frmProbeTop", "11");
  Probe* f = Make();
  ASSERT_TRUE(f->Init());
  // The stored height of 900 is ignored for a maximised window, so the designed 200 is there to
  // return to.
  EXPECT_EQ(f->height(), 200);
  EXPECT_EQ(f->WindowStateNumber(), kStateMaximized);
  f->show();
  EXPECT_TRUE(f->isMaximized());
  EXPECT_FALSE(f->imgResize->isVisible());  // no grip on a maximised window
  f->showNormal();
  // Lets the change of window state be delivered before the grip is looked at.
  QCoreApplication::processEvents();
  EXPECT_TRUE(f->imgResize->isVisible());
  f->showMaximized();
  QCoreApplication::processEvents();
  // A planted value. That it reads "2" afterwards proves that State was written, while the
  // untouched 900 and 11 prove that the other keys were not.
  SetIni("Test", "frmProbeState", "7");
  f->Release();
  EXPECT_EQ(Ini("Test", "frmProbeState"), "2");
  EXPECT_EQ(Ini("Test", "frmProbeHeight"), "900");
  EXPECT_EQ(Ini("Test", "frmProbeTop"), "11");
}

TEST_F(MyFormTest, StoredPositionsOffTheScreenArePulledBack) {
  const QSize s = Screen();
  SetIni("Test", "frmProbeLeft", "-3000");
  // Ten pixels from the bottom is inside the 50-pixel limit, so the window moves up to the screen
  // height less its own 200. The max below covers a screen lower than the window.
  SetIni("Test", "frmProbeTop", std::to_string(s.height() - 10));
  Probe* f = Make();
  ASSERT_TRUE(f->Init());
  EXPECT_EQ(f->x(), 0);
  EXPECT_EQ(f->y(), std::max(0, s.height() - 200));
  f->Release();
}

TEST_F(MyFormTest, SeveralDisplaysCorrectOnlyFarLeftAndSkipTheSave) {
  const QSize s = Screen();
  SetIni("Test", "frmProbeLeft", std::to_string(-s.width() - 500));
  SetIni("Test", "frmProbeTop", "-40");
  SetIni("Test", "frmProbeState", "0");
  Probe* f = Make();
  f->several_displays = true;
  ASSERT_TRUE(f->Init());
  EXPECT_EQ(f->x(), -s.width());
  EXPECT_EQ(f->y(), -40);
  // Planted after Init. If Release saved anything, this 5 would be replaced by the real state.
  SetIni("Test", "frmProbeState", "5");
  f->Release();
  EXPECT_EQ(Ini("Test", "frmProbeState"), "5");  // nothing written, not even State
  EXPECT_EQ(Ini("Test", "frmProbeLeft"), std::to_string(-s.width() - 500));
}

TEST_F(MyFormTest, InvisibleWindowsNeitherRestoreNorSave) {
  SetIni("Test", "frmProbeWidth", "500");
  Probe* f = Make();
  f->rlinvisible = true;
  ASSERT_TRUE(f->Init());
  EXPECT_EQ(f->width(), 300);
  // The grip is still put into the corner.
  EXPECT_EQ(f->imgResize->geometry().bottomRight(), QPoint(299, 199));
  f->Release();
  EXPECT_FALSE(HasIni("Test", "frmProbeState"));
}

TEST_F(MyFormTest, FixedSizeWindowHasNoGrip) {
  Probe* f = Make();
  f->setFixedSize(300, 200);
  ASSERT_TRUE(f->Init());
  f->show();
  EXPECT_FALSE(f->imgResize->isVisible());
  f->Release();
}

TEST_F(MyFormTest, CueCardOfferedOnTheFirstActivationOnly) {
  Probe* f = Make("");
  ASSERT_TRUE(f->Init());
  f->show();
  // Activation is sent by hand, as show may or may not deliver one. However many arrive, the card
  // must be offered once.
  QCoreApplication::sendEvent(f, new QEvent(QEvent::WindowActivate));
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(f, &activate);
  QCoreApplication::sendEvent(f, &activate);
  EXPECT_EQ(f->cue_cards, 1);
  EXPECT_TRUE(f->rlcuecarddone);
  f->Release();

  Probe* g = Make("");
  g->rlcuecard = false;
  ASSERT_TRUE(g->Init());
  QCoreApplication::sendEvent(g, &activate);
  EXPECT_EQ(g->cue_cards, 0);
  g->Release();
}

TEST_F(MyFormTest, PressOkClicksOnlyAVisibleEnabledOk) {
  struct {
    bool visible, enabled;
    int clicks;
  } cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
  for (const auto& c : cases) {
    Probe* f = Make("");
    auto* ok = new QPushButton("OK", f);
    ok->setObjectName("cmdOK");
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    ASSERT_TRUE(f->Init());
    f->show();
    ok->setVisible(c.visible);
    ok->setEnabled(c.enabled);
    // The window empties rctmrtask when the task has run. Waiting for that, and not for a click,
    // also works in the two cases where no click may come.
    f->StartTimerTask("pressok", 1);
    ASSERT_TRUE(testing::WaitUntil([&] { return f->rctmrtask.empty(); }));  // the task ran
    EXPECT_EQ(clicks, c.clicks) << c.visible << c.enabled;
    EXPECT_FALSE(f->tmrForm.isActive());
    f->Release();
  }
}

TEST_F(MyFormTest, ReleaserAsksAgainWhileVetoed) {
  QPointer<Probe> f = Make("");
  f->allow_close = false;
  ASSERT_TRUE(f->Init());
  f->show();
  // A period of 5 ms within a wait of 40 ms leaves room for several attempts. Each one is vetoed,
  // and the timer has to stay active for the next.
  f->tmrFormReleaser.start(5);
  QTest::qWait(40);
  ASSERT_FALSE(f.isNull());
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->tmrFormReleaser.isActive());
  f->allow_close = true;
  // Once the veto is lifted, the next tick closes the window and its deletion clears the QPointer.
  EXPECT_TRUE(testing::WaitUntil([&] { return f.isNull(); }));
}

TEST_F(MyFormTest, OpenWindowsAreCountedAndTheModalFlagFollows) {
  // Compared as a difference, so that windows counted before this test do not matter.
  const int before = app::goapp->rnformsopened;
  Probe* a = Make("");
  Probe* b = Make("");
  ASSERT_TRUE(a->Init());
  ASSERT_TRUE(b->Init());
  EXPECT_EQ(app::goapp->rnformsopened, before + 2);
  // Two ways of leaving, Release and the close box, must each count down exactly once.
  b->Release();
  a->close();  // the close box
  EXPECT_EQ(app::goapp->rnformsopened, before);

  // A fake-modal window that is the only one sets the flag, its unload clears it.
  Probe* c = Make("");
  c->rlfakemodal = true;
  ASSERT_TRUE(c->Init());
  QEvent activate(QEvent::WindowActivate);
  // The flag is worked out on activation, not in Init, so the event has to be sent before glmodal
  // is checked.
  QCoreApplication::sendEvent(c, &activate);
  EXPECT_TRUE(app::glmodal);
  c->Release();
  EXPECT_FALSE(app::glmodal);

  // Creating a window notes whether it is modal.
  Probe* m = Make("");
  m->setModal(true);
  ASSERT_TRUE(m->Init());
  EXPECT_TRUE(app::glmodalmode);
  QCoreApplication::sendEvent(m, &activate);
  EXPECT_TRUE(app::glmodal);  // the only framework window, modal by type
  m->Release();
  EXPECT_FALSE(app::glmodal);
  Probe* n = Make("");
  ASSERT_TRUE(n->Init());
  // glmodalmode follows the window created last, so an ordinary window sets it back.
  EXPECT_FALSE(app::glmodalmode);
  n->Release();

  // A window deleted without closing still counts down.
  Probe* d = Make("");
  ASSERT_TRUE(d->Init());
  delete d;
  EXPECT_EQ(app::goapp->rnformsopened, before);
}

TEST_F(MyFormTest, CloseBoxSavesAndF6F10ChangeTheState) {
  Probe* f = Make();
  auto* button = new QPushButton("x", f);
  ASSERT_TRUE(f->Init());
  f->show();
  button->setFocus();
  QTest::keyClick(button, Qt::Key_F10);
  EXPECT_EQ(f->WindowStateNumber(), kStateMinimized);
  QTest::keyClick(button, Qt::Key_F6);
  EXPECT_EQ(f->WindowStateNumber(), kStateNormal);
  // F6 is -5 in the numbering that starts with -1 for F2.
  EXPECT_EQ(f->LastKeyCode(), -5);
  f->close();
  EXPECT_EQ(Ini("Test", "frmProbeWidth"), "300");
}

TEST_F(MyFormTest, EveryKeyReachesTheWindowsHandlerOnceBeforeItsControls) {
  Probe* f = Make("");
  auto* box = new QWidget(f);  // a container that passes keys on to its parent
  auto* label = new QLabel("x", box);
  auto* edit = new QLineEdit(f);
  ASSERT_TRUE(f->Init());
  f->show();
  edit->setFocus();
  // The edit field would use this key itself, so its arrival in the list shows that the window
  // sees keys ahead of its controls.
  QTest::keyClick(edit, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(label, Qt::Key_F,
                  Qt::ControlModifier);  // ignored by the label, climbs to the form
  QTest::keyClick(f, Qt::Key_Escape);
  // Shift+Right is 54 with 1, Ctrl+F is 6 with 2 and Escape is 27. Ctrl+F passes the label, the
  // box and the form on its way up but may be recorded only once.
  const std::vector<std::pair<int, int>> expected = {{54, 1}, {6, 2}, {27, 0}};
  EXPECT_EQ(f->keys, expected);
  EXPECT_TRUE(f->isVisible());  // Escape does not close a base form
  // Keys of another window are not this window's.
  QWidget other;
  other.show();
  QTest::keyClick(&other, Qt::Key_A);
  EXPECT_EQ(f->keys.size(), 3u);
  f->Release();
}

TEST_F(MyFormTest, ClosingReenablesTheWindowThatCalledIt) {
  Probe* caller = Make("");
  caller->HelpContextID = 1510;
  ASSERT_TRUE(caller->Init());
  caller->show();
  caller->setEnabled(false);
  Probe* called = Make("");
  // The caller is found by number: the closing window's rnidh is compared with the HelpContextID
  // of the open windows.
  called->rnidh = 1510;
  ASSERT_TRUE(called->Init());
  called->Release();
  EXPECT_TRUE(caller->isEnabled());

  // Without a window of that help context nothing happens.
  caller->setEnabled(false);
  Probe* stray = Make("");
  stray->rnidh = 999;
  ASSERT_TRUE(stray->Init());
  stray->Release();
  EXPECT_FALSE(caller->isEnabled());
  // A quick unload leaves the caller alone.
  app::goapp->rlquickunload = true;
  Probe* quick = Make("");
  quick->rnidh = 1510;
  ASSERT_TRUE(quick->Init());
  quick->Release();
  EXPECT_FALSE(caller->isEnabled());
  caller->Release();
}

TEST_F(MyFormTest, GripDoubleClickGoesThroughTheWindowColourChooser) {
  // Without the application's colour settings the chooser refuses with its
  // message: no colour dialog, nothing stored, the colour stays.
  Probe* f = Make();
  ASSERT_TRUE(f->Init());
  f->show();
  const QColor before = f->palette().color(QPalette::Window);
  // An answer is prepared so that a chooser opened by mistake would go through and change the
  // colour, which the checks below would notice.
  presenter_.color_answers = {0x0000FF};
  QTest::mouseDClick(f->imgResize, Qt::LeftButton);
  EXPECT_TRUE(presenter_.color_requests.empty());
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_NE(presenter_.messages[0].text.find("Customize each window"), std::string::npos);
  EXPECT_FALSE(f->rlchangeback);
  EXPECT_FALSE(HasIni("Test", "frmProbeSchemeBack"));
  EXPECT_EQ(f->palette().color(QPalette::Window), before);
  f->Release();
}

// A window whose application keeps a colour per window.
class ColourProbe : public Probe {
 public:
  // Handing out its own settings object is what sets this window apart from a plain Probe, whose
  // colour chooser refuses.
  ColorSchemeSettings settings;
  ColorSchemeSettings* SchemeSettings() override { return &settings; }
};

TEST_F(MyFormTest, GripDoubleClickStoresTheChosenBackgroundWhenEachWindowKeepsItsOwn) {
  auto* f = new ColourProbe;
  f->setObjectName("frmProbe");
  f->rcsection = "Test";
  // Mode 3 lets the window keep its own colour; it is set before Init.
  f->settings.rnbackgroundcolormode = 3;
  ASSERT_TRUE(f->Init());
  f->show();
  presenter_.color_answers = {0x0000FF};
  QTest::mouseDClick(f->imgResize, Qt::LeftButton);
  EXPECT_EQ(presenter_.color_requests.size(), 1u);
  EXPECT_TRUE(presenter_.messages.empty());
  EXPECT_TRUE(f->rlchangeback);
  // Stored as a decimal number with red in the lowest byte: 0x0000FF is 255, which is the colour
  // (255, 0, 0) and not blue.
  EXPECT_EQ(Ini("Test", "frmProbeSchemeBack"), "255");
  EXPECT_EQ(f->palette().color(QPalette::Window), QColor(255, 0, 0));
  f->Release();
  // The next window of that name opens in that colour.
  Probe* g = Make();
  ASSERT_TRUE(g->Init());
  // A plain Probe without colour settings: the stored value alone is enough to colour the window
  // when it opens.
  EXPECT_EQ(g->palette().color(QPalette::Window), QColor(255, 0, 0));
  g->Release();
  // Cancelling the chooser changes nothing.
  SetIni("Test", "frmProbeSchemeBack", "");
  auto* h = new ColourProbe;
  h->setObjectName("frmProbe");
  h->rcsection = "Test";
  h->settings.rnbackgroundcolormode = 3;
  ASSERT_TRUE(h->Init());
  // -1 stands for a cancelled chooser. It cannot be confused with black, which is 0.
  presenter_.color_answers = {-1};
  h->imgResize_DblClick();
  EXPECT_FALSE(h->rlchangeback);
  EXPECT_EQ(Ini("Test", "frmProbeSchemeBack"), "");
  h->Release();
}

}  // namespace
}  // namespace orv::ui
