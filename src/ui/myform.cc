/*
 * Drives a window from Init() through showing, activation, resizing and key presses to its single
 * unload. Qt's event overrides at the end of the code translate Qt events into the virtual
 * handlers Show, Activate, Paint, Resize, KeyPress and QueryUnload, mostly once Init() has run.
 * Init() raises the application's count of open forms and Unload() lowers it, and a count of one
 * decides who takes or returns the main window's close box and the modal flag. Release() and the
 * close box meet in FinishUnload(), where the flag unloaded_ keeps Destroy() and Unload() from
 * running twice.
 */
#include "ui/myform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/presenter.h"
#include "locale/lookup.h"
#include "locale/toolkit.h"
#include "ui/color_schemes.h"
#include "ui/controls.h"
#include "ui/cue_card_hook.h"
#include "ui/keycodes.h"
#include "ui/main_window.h"
#include "ui/str2arr.h"

namespace orv::ui {
namespace {

std::string Upper(std::string s) {
  // The lambda takes unsigned char because std::toupper is undefined for negative char values,
  // which bytes above 127 can be.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Strips spaces only, so tabs stay; a text of nothing but spaces becomes empty.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Packs a colour with red in the lowest byte: red 255, green 128, blue 0 gives 255 + 32768 + 0 =
// 33023.
int ColorNumber(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

QSize ScreenSizeOf(const QWidget* w) {
  const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  return s ? s->geometry().size() : QSize(1024, 768);
}

// Runs the creation step of every base control below `w`, children first.
void InitControlsOf(QWidget* w) {
  for (QObject* o : w->children()) {
    auto* child = qobject_cast<QWidget*>(o);
    // A child that is a window of its own is left out together with everything below it.
    if (child == nullptr || child->isWindow()) continue;
    InitControlsOf(child);
    // Plain Qt widgets fail the cast and get no creation step, but the recursion above has already
    // visited their children.
    if (auto* control = dynamic_cast<BaseControl*>(child)) control->ControlInit();
  }
}

}  // namespace

QPoint ApplyPositionRules(QPoint top_left, QSize window, QSize screen, bool multiple_displays) {
  int left = top_left.x(), top = top_left.y();
  const int W = screen.width(), H = screen.height();
  if (multiple_displays) {
    if (left <= -W) left = -W;
    return {left, top};
  }
  if (left <= 0) left = 0;
  // On a 1920 by 1080 screen a 400 wide window at left 1900 exceeds 1870 and moves to 1520, while
  // one at 1870 stays. A window wider than the screen would get a negative left, so max() holds it
  // at 0.
  if (left > W - 50) left = std::max(0, W - window.width());
  if (top <= 0) top = 0;
  if (top > H - 50) top = std::max(0, H - window.height());
  return {left, top};
}

SizeGripImage::SizeGripImage(QWidget* parent) : QSizeGrip(parent) {
  setObjectName("imgResize");
  setProperty("Noresize", true);
  setProperty("NoReposition", true);
}

// The base handler is not called, and accepting the event keeps the double-click from passing on
// to the form.
void SizeGripImage::mouseDoubleClickEvent(QMouseEvent* event) {
  emit doubleClicked();
  event->accept();
}

myform::myform(QWidget* parent) : QDialog(parent) {
  setObjectName("Form");
  setWindowTitle("Form");
  // An accepted close also deletes the object, so a form must be created with new and not be used
  // after it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);

  tmrFormReleaser.setObjectName("tmrFormReleaser");
  // An interval of 0 fires as soon as the event loop is free, so a release started from a button
  // or key handler runs after that handler has returned.
  tmrFormReleaser.setInterval(0);
  connect(&tmrFormReleaser, &QTimer::timeout, this, &myform::onReleaserTick);

  imgResize = new SizeGripImage(this);
  connect(imgResize, &SizeGripImage::doubleClicked, this, &myform::imgResize_DblClick);

  tmrFormReleaser2.setObjectName("tmrFormReleaser2");
  tmrFormReleaser2.setInterval(0);

  tmrForm.setObjectName("tmrForm");
  tmrForm.setSingleShot(true);
  connect(&tmrForm, &QTimer::timeout, this, &myform::onTaskTick);

  // Key preview: the window sees every key before its controls.
  qApp->installEventFilter(this);
}

myform::~myform() {
  // A form can outlive the application object at shutdown, hence the test of qApp.
  if (qApp) qApp->removeEventFilter(this);
  // A window deleted without closing still leaves the count right.
  if (initialized_ && !unloaded_) {
    // Only the base Unload() can run here, because the subclass part is already destroyed;
    // Destroy() and overrides of Unload() are skipped on this path.
    unloaded_ = true;
    myform::Unload(false);
  }
  mreleasehint();
}

bool myform::Init() {
  if (initialized_) return true;
  // The controls' own creation comes first, members before their containers.
  InitControlsOf(this);
  app::cusForgeryApp* a = app::goapp.get();
  custResize.Init(this, rl7, a ? a->rlresizertypeold : false);
  // Shrinking a window never makes its texts smaller than the application allows.
  if (a) custResize.min_font = a->rnminfontsize;
  // Counted before anything asks OnlyFrameworkWindow(), which expects this window to be included.
  // Unload() takes the one off again.
  if (a) ++a->rnformsopened;
  app::glmodalmode = ModalWindowType();
  // From here on Qt events reach the form's own handlers, including those caused by the moves and
  // resizes below.
  initialized_ = true;

  // Auto-centring at the present size.
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (s) {
    const QRect area = s->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  if (a) setFont(QFont(QString::fromStdString(a->rcsystemfontname), a->rnsystemfontsize));
  if (custResize.rnresizemode == 2 || custResize.rnresizemode == 3) custResize.adjustcontrols();
  mremovemenu();
  // Runs after centring, so a stored position replaces the centred one; a form without a section
  // stays centred.
  if (!rcsection.empty()) mrestoretlhw();
  PlaceGrip();
  if (a && Upper(a->rclanguage) != "ORIGINAL" && locale::toolkit())
    locale::toolkit()->LocalizeForm(this);
  return true;
}

// Gives the prefix of the settings keys: an object named "Form" with empty rcnl stores its
// position under "FormTop" and "FormLeft". Changing either name makes the form lose its stored
// geometry.
std::string myform::KeyBase() const {
  return rcnl.empty() ? Trim(objectName().toStdString()) : rcnl;
}

int myform::WindowStateNumber() const {
  // Minimized is tested first, so a window that carries both flags counts as minimized.
  if (windowState() & Qt::WindowMinimized) return kStateMinimized;
  if (windowState() & Qt::WindowMaximized) return kStateMaximized;
  return kStateNormal;
}

void myform::SetWindowStateNumber(int state) {
  // Both bits are cleared first and other state flags are kept; a number other than 1 or 2
  // therefore means normal.
  Qt::WindowStates s = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == kStateMinimized) s |= Qt::WindowMinimized;
  if (state == kStateMaximized) s |= Qt::WindowMaximized;
  setWindowState(s);
}

bool myform::FixedSize() const {
  return maximumHeight() == minimumHeight() && maximumWidth() == minimumWidth() &&
         minimumHeight() > 0 && minimumWidth() > 0;
}

// False without an application object. At closing it must be asked before Unload() lowers the
// count, which is why Destroy() runs first.
bool myform::OnlyFrameworkWindow() const { return app::goapp && app::goapp->rnformsopened == 1; }

std::string myform::ReadSetting(const std::string& key, bool* found) const {
  std::string value;
  bool ok = false;
  if (app::goini && app::goapp && !rcsection.empty()) {
    ok = app::goini->GetIniEntry(value, rcsection, key, app::goapp->rcini);
  }
  if (found) *found = ok;
  return value;
}

void myform::WriteSetting(const std::string& key, const std::string& value) const {
  if (app::goini && app::goapp && !rcsection.empty()) {
    app::goini->WriteIniEntry(value, rcsection, key, app::goapp->rcini);
  }
}

void myform::PlaceGrip() {
  imgResize->resize(imgResize->sizeHint());
  // Child coordinates start at the form's top-left corner, so the grip has to be placed again
  // after each change of size.
  imgResize->move(width() - imgResize->width(), height() - imgResize->height());
}

void myform::mrestoretlhw() {
  setUpdatesEnabled(false);
  if (!rcsection.empty() && !rlinvisible) {
    const std::string base = KeyBase();
    mrestorehinttlhw(base);
    // Read before the sizes because a stored height or width is applied only to a window that was
    // saved in the normal state.
    const int state = static_cast<int>(std::trunc(NumericValue(ReadSetting(base + "State"))));
    const std::string h = ReadSetting(base + "Height");
    if (!h.empty() && state == kStateNormal) resize(width(), static_cast<int>(NumericValue(h)));
    const std::string w = ReadSetting(base + "Width");
    if (!w.empty() && state == kStateNormal) resize(static_cast<int>(NumericValue(w)), height());
    custResize.adjustcontrols();
    const std::string t = ReadSetting(base + "Top");
    const std::string l = ReadSetting(base + "Left");
    QPoint at(l.empty() ? 0 : static_cast<int>(NumericValue(l)),
              t.empty() ? 0 : static_cast<int>(NumericValue(t)));
    // The size is restored first because the position rules use it: on a 1920 wide screen a stored
    // left of 1900 becomes 1320 for a window restored to a width of 600. An empty Top or Left
    // counts as 0.
    move(ApplyPositionRules(at, size(), ScreenSizeOf(this), MultipleDisplays()));
    SetWindowStateNumber(state);
  }
  PlaceGrip();
  imgResize->setVisible(!FixedSize());
  mapplyscheme();
  setUpdatesEnabled(true);
}

void myform::mapplyscheme() {
  if (rcsection.empty()) return;
  // The window colour scheme: the stored colour through all containers.
  setpagecolor(this);
}

void myform::msavetlhw() {
  if (rcsection.empty() || rlinvisible || !app::goini) return;
  const std::string base = KeyBase();
  bool allowed = true;
  // A minimized or maximized window writes only its state, so the last normal size and position
  // remain in the settings file.
  if (WindowStateNumber() == kStateNormal) {
    const QSize screen_size = ScreenSizeOf(this);
    if (!MultipleDisplays()) {
      move(ApplyPositionRules(pos(), size(), screen_size, false));
    } else if (x() <= -screen_size.width()) {
      move(-screen_size.width(), y());
      // With several displays, a window a full screen width or more to the left is brought back to
      // -W and nothing is stored this time, neither its state nor its hint: on a 1920 wide screen
      // x = -2000 becomes -1920.
      allowed = false;
    }
    if (allowed) {
      WriteSetting(base + "Top", std::to_string(y()));
      WriteSetting(base + "Left", std::to_string(x()));
      WriteSetting(base + "Height", std::to_string(height()));
      WriteSetting(base + "Width", std::to_string(width()));
    }
  }
  if (allowed) {
    WriteSetting(base + "State", std::to_string(WindowStateNumber()));
    if (rlchangeback)
      WriteSetting(base + "SchemeBack",
                   std::to_string(ColorNumber(palette().color(QPalette::Window))));
    msavehinttlhw(base);
  }
}

void myform::mremovemenu() {
  if (!rlremovemenu) return;
  // Qt has no access to the items of a window's system menu; the nearest it
  // offers is the title-bar hints. The context-help button is what the trimmed
  // menu would drop on Windows; elsewhere the window manager keeps its own menu.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

myform* myform::EnableWindowThisDisabled(bool enabled) {
  // An rnidh of 0 means this form disabled no other, so there is nothing to look for.
  if (rnidh == 0) return nullptr;
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    auto* f = qobject_cast<myform*>(*it);
    if (f == nullptr || f == this || f->HelpContextID != rnidh) continue;
    f->setEnabled(enabled);
    if (QWidget* ole = f->findChild<QWidget*>("OLELIST")) ole->setEnabled(enabled);
    return f;
  }
  return nullptr;
}

void myform::mreturn_h(bool tlEnabled) {
  myform* f = EnableWindowThisDisabled(tlEnabled);
  if (f == nullptr) return;
  f->show();
  f->raise();
}

void myform::StartTimerTask(const std::string& task, int ms) {
  // There is one task slot and one timer: a second call before the timer fires replaces the
  // waiting task and restarts the delay.
  rctmrtask = task;
  tmrForm.start(ms);
}

void myform::onReleaserTick() {
  // mtimerrelease() comes first, and true means it has dealt with the tick itself, as the
  // secondary form does for F9. Otherwise mcancel() may still refuse the release.
  if (mtimerrelease()) return;
  if (mcancel()) Release();
}

void myform::onTaskTick() {
  tmrForm.stop();
  const std::string task = Upper(rctmrtask);
  // Cleared before the task runs, so that a task started from within the OK click is not wiped out
  // afterwards.
  rctmrtask.clear();
  if (task.empty() || rlcuestarted) return;
  if (task == "REMINDER") {
    rlhintvisible_assign(true);
  } else if (task == "PRESSOK") {
    auto* ok = findChild<QAbstractButton*>("cmdOK");
    if (ok && ok->isVisible() && ok->isEnabled()) {
      ok->setFocus();
      ok->click();
    }
  }
}

void myform::Show() {
  // Unlike TakeModalStateWhenAlone(), this takes the close box however many forms are open.
  if (rlmodal) SetMainWindowCloseBox(false);
  mautohint();
}

void myform::TakeModalStateWhenAlone() {
  if (!OnlyFrameworkWindow()) return;
  if (rlmodal) SetMainWindowCloseBox(false);
  if (ModalWindowType()) app::glmodal = true;
  if (rlfakemodal) {
    app::glmodal = true;
    setEnabled(true);
  }
}

void myform::Activate() {
  if (!app::goapp) return;
  TakeModalStateWhenAlone();
  // Reset so that after mcuecard() the flag tells whether this very call opened a card; if it did,
  // the hint is held back.
  rlcuestarted = false;
  if (rlcuecard && !rlcuecarddone) {
    // Set before the card opens, because the form is activated again when the card closes and
    // would otherwise offer it once more.
    rlcuecarddone = true;
    mcuecard(false);
  }
  if (!rlcuestarted) mactivatehint();
  rlcuestarted = false;
}

void myform::Deactivate() {}

void myform::Paint() {
  if (WindowStateNumber() == kStateMaximized && !rlpainted) {
    setUpdatesEnabled(false);
    // Set before the layout is adjusted so that later paints skip this; Resize() clears it when
    // the window is back to normal.
    rlpainted = true;
    custResize.adjustcontrols();
    PlaceGrip();
    setUpdatesEnabled(true);
  }
}

void myform::Resize() {
  if (rlnoadjust) return;
  custResize.adjustcontrols();
  PlaceGrip();
  if (WindowStateNumber() == kStateMaximized)
    imgResize->hide();
  else
    imgResize->setVisible(!FixedSize());
  if (WindowStateNumber() == kStateNormal) rlpainted = false;
}

bool myform::KeyPress(int nKeyCode, int nShiftAltCtrl) {
  // Ctrl+Shift+F5 opens the translations window where the application has a
  // translator switch; this application object has none.
  if (nKeyCode == -5 && nShiftAltCtrl == 0) {  // F6
    SetWindowStateNumber(kStateNormal);
    return true;
  }
  if (nKeyCode == -9 && nShiftAltCtrl == 0) {  // F10
    SetWindowStateNumber(kStateMinimized);
    return true;
  }
  return false;
}

bool myform::QueryUnload() {
  // The close box path does not run ReleaseEvent(), so the geometry has to be saved here.
  if (!rcsection.empty()) msavetlhw();
  return true;
}

void myform::ReleaseEvent() {
  if (QWidget* ole = findChild<QWidget*>("OLELIST")) {
    hide();
    delete ole;
  }
  if (!rcsection.empty()) msavetlhw();
  if (rlhint) mhidehints();
  if (OnlyFrameworkWindow() && rlmodal) SetMainWindowCloseBox(false);
}

void myform::Destroy() {
  if (OnlyFrameworkWindow() && rlmodal) SetMainWindowCloseBox(true);
}

void myform::Unload(bool tlWithout_rh) {
  app::cusForgeryApp* a = app::goapp.get();
  if (a == nullptr) return;
  // Lowered before the test: with two forms open the count goes from 2 to 1 and the modal state
  // stays, and only the last form clears it. A second call for the same form would spoil the
  // count.
  --a->rnformsopened;
  if (a->rnformsopened == 0) {
    if (rlmodal) SetMainWindowCloseBox(true);
    if (rlfakemodal || ModalWindowType()) app::glmodal = false;
  }
  // A caller passes true when it returns to the disabled window itself, as the secondary form
  // does.
  if (!tlWithout_rh && !a->rlquickunload) mreturn_h(true);
}

void myform::imgResize_DblClick() {
  const int before = ColorNumber(palette().color(QPalette::Window));
  int chosen = before;
  // The window colour chooser refuses, with its message, unless each window
  // keeps its own colour; it paints the window itself.
  if (!getpagecolor(this, before, SchemeSettings(), &chosen) || chosen == before) return;
  // Makes msavetlhw() store the colour again at closing, besides the write below.
  rlchangeback = true;
  WriteSetting(KeyBase() + "SchemeBack", std::to_string(chosen));
}

void myform::mcuecard(bool force) {
  if (const CueCardOpener& open = cue_card_opener()) open(this, force);
}

void myform::FinishUnload() {
  if (unloaded_) return;
  // Set before the calls below, so a nested Release() or close finds the work taken. A form that
  // never ran Init() is marked too but was not counted, so it skips the rest.
  unloaded_ = true;
  if (!initialized_) return;
  Destroy();
  Unload(false);
  mreleasehint();
}

void myform::Release() {
  if (releasing_ || unloaded_) return;
  releasing_ = true;
  ReleaseEvent();
  FinishUnload();
  // closeEvent() sees the flags and accepts without asking QueryUnload(); the accepted close then
  // deletes the form.
  close();
}

bool myform::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowActivate:
      if (initialized_) Activate();
      break;
    case QEvent::WindowDeactivate:
      if (initialized_) Deactivate();
      break;
    default:
      break;
  }
  return QDialog::event(e);
}

void myform::showEvent(QShowEvent* e) {
  // Spontaneous show events come from the window system, for example on restoring a minimized
  // window, and are not a new opening.
  if (initialized_ && !e->spontaneous()) Show();
  QDialog::showEvent(e);
}

void myform::closeEvent(QCloseEvent* e) {
  if (releasing_ || unloaded_) {
    e->accept();
    return;
  }
  if (!QueryUnload()) {
    // The query may itself have released the window (a dialog's Cancel).
    if (unloaded_)
      e->accept();
    else
      e->ignore();
    return;
  }
  FinishUnload();
  e->accept();
}

void myform::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Before Init() the resizer has not been set up, so only the grip follows the size.
  if (initialized_)
    Resize();
  else
    PlaceGrip();
}

void myform::paintEvent(QPaintEvent* e) {
  if (initialized_) Paint();
  QDialog::paintEvent(e);
}

void myform::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // The grip follows the state also when a state change brings no resize.
  if (e->type() == QEvent::WindowStateChange && initialized_ && !rlnoadjust) {
    imgResize->setVisible(WindowStateNumber() != kStateMaximized && !FixedSize());
  }
}

void myform::contextMenuEvent(QContextMenuEvent* e) {
  RightClick();
  e->accept();
}

bool myform::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress && initialized_ && !unloaded_) {
    auto* w = qobject_cast<QWidget*>(watched);
    // The filter sits on the application and sees the events of all windows, so keys for other
    // windows are left alone.
    if (w && w->window() == this) {
      // A key the receiver ignores climbs to its parents with the same event
      // object; that climb is not a second key. Key events are often built at
      // one address, so the climb is told by its path: the same event at a
      // strict ancestor of its last receiver, before the window has had it.
      const bool climbing =
          e == chain_event_ && chain_top_ && w != chain_top_ && w->isAncestorOf(chain_top_);
      // Once the window itself has the key the climb is over. For a key in an edit inside a group,
      // the edit's event calls KeyPress(), those for the group and the form are skipped, and the
      // next key starts afresh.
      chain_event_ = w->isWindow() ? nullptr : e;
      chain_top_ = w;
      if (!climbing) {
        const KeyStroke k = KeyStrokeFrom(*static_cast<QKeyEvent*>(e));
        if (k.valid()) {
          // Stored before the handler runs, because the secondary form's F9 only starts a timer,
          // and mtimerrelease() later reads this code to choose between OK and release.
          last_key_code_ = k.code;
          if (KeyPress(k.code, k.modifier)) {
            chain_event_ = nullptr;
            return true;
          }
        }
      }
    }
  } else if (e->type() == QEvent::KeyRelease || e->type() == QEvent::FocusIn) {
    // A key release or focus change ends the climb, so a later press built at the same address
    // counts as new.
    chain_event_ = nullptr;
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace orv::ui
