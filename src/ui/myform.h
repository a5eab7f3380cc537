// `myform`: the base form every window of the program derives from.
//
// It counts open framework windows on the application object, applies the
// application's font, centres itself, trims its system menu, restores and
// saves its geometry in the settings file under its section, offers a cue
// card on its first activation, reacts to a few global keys (it sees every key
// before its controls), and owns a layout resizer, a size grip and three
// timers: the deferred releaser, a second releaser for subclasses and the
// one-shot task timer.
//
// Life of a window: construct it, build its controls, then call Init() (the
// subclass's designed size is then in place). Release() closes it from the
// program; the close box asks QueryUnload(). Both end in Destroy() and Unload().
#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QSizeGrip>
#include <QTimer>

#include <string>

#include "ui/resizer.h"

namespace orv::ui {

class myhint;
struct HintSettings;
struct ColorSchemeSettings;

// Window states as the settings file stores them.
inline constexpr int kStateNormal = 0, kStateMinimized = 1, kStateMaximized = 2;

// The position rules for a window's top and left on a screen of `screen` size:
// with one display a left of 0 or less becomes 0, a left beyond W - 50 becomes
// max(0, W - width), the same for top with H; with several displays only a
// left of -W or less becomes -W.
QPoint ApplyPositionRules(QPoint top_left, QSize window, QSize screen, bool multiple_displays);

// The size grip `imgResize`: always in the window's bottom-right corner, never
// resized or moved by the resizer; a double-click picks the window colour.
class SizeGripImage : public QSizeGrip {
  Q_OBJECT
 public:
  explicit SizeGripImage(QWidget* parent);
 signals:
  void doubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class myform : public QDialog {
  Q_OBJECT

 public:
  explicit myform(QWidget* parent = nullptr);
  ~myform() override;

  // Creation after the controls exist. False when the window refuses to be created.
  virtual bool Init();
  bool initialized() const { return initialized_; }
  // The program closes the window (the Release method): the Release event, then
  // Destroy and Unload; the object is deleted later.
  void Release();
  bool released() const { return unloaded_; }

  // --- Properties ---
  std::string rcsection;  // settings section of the geometry; empty: none
  std::string rcnl;       // base of the settings keys; empty: the object name
  bool rlinvisible = false;
  bool rlremovemenu = true;
  bool rlcuecard = true;
  bool rlcuecarddone = false;
  bool rlcuestarted = false;
  int rnidh = 0;  // help context of the window this one disabled
  bool rl7 = false;
  std::string rctmrtask;  // "REMINDER" or "PRESSOK" for tmrForm
  bool rlmodal = false;
  bool rlfakemodal = false;
  bool rlnoadjust = false;
  bool rlpainted = false;
  bool rlchangeback = false;
  bool rlhint = false;
  bool rlhintvisible = false;
  int HelpContextID = 0;

  // --- Members, in creation order ---
  QTimer tmrFormReleaser;    // the deferred release
  resizable custResize;      // the layout resizer
  SizeGripImage* imgResize;  // the size grip
  QTimer tmrFormReleaser2;   // no action here; dialogs give it one
  QTimer tmrForm;            // the one-shot task timer

  // --- Operations ---
  virtual void mrestoretlhw();
  virtual void msavetlhw();
  void mremovemenu();
  virtual void mreturn_h(bool tlEnabled = false);
  virtual bool mcancel() { return true; }
  virtual bool mtimerrelease() { return false; }
  virtual void mbeforekeypress(int nKeyCode, int nShiftAltCtrl) {}
  virtual void mrelease() {}
  virtual void enabled_assign(bool value) { setEnabled(value); }
  // Hint window operations (defined with the hint window, hint_window.cc).
  QPointer<myhint> rohint;    // the hint window, once created
  std::string rchinttlhw;     // ",top,left,height,width,colour," as restored; empty: none
  std::string rchintvalue;    // the hint text
  std::string rchintcaption;  // the hint's caption
  // Sets rchintvalue (and may set rchintcaption); every window with rlhint provides it.
  virtual void mgethint() {}
  // The application's reminder settings this window's hint follows.
  virtual HintSettings HintOptions() const;
  virtual void rlhintvisible_assign(bool value);
  void rchintvalue_assign(const std::string& text);
  void rchintcaption_assign(const std::string& text);
  virtual void msavehinttlhw(const std::string& base);
  virtual void mrestorehinttlhw(const std::string& base);
  virtual void mhidehints();
  virtual void mautohint();
  virtual void mactivatehint();
  // Releases the hint with its owner.
  void mreleasehint();
  // The cue-card routine for this window; sets rlcuestarted when it opens one.
  // The default hands the window to the application's cue-card opener
  // (ui/cue_card_hook.h), which follows the application's cue-card switches;
  // `force` opens the card even when they are off. Without an opener (the
  // viewer) no card opens.
  virtual void mcuecard(bool force = false);
  // The application's colour settings the colour chooser follows; null when
  // the application defines none (the chooser then refuses).
  virtual ColorSchemeSettings* SchemeSettings() { return nullptr; }
  // Applies the window colour scheme (stored background colour).
  virtual void mapplyscheme();

  // The base of this window's settings keys.
  std::string KeyBase() const;
  int WindowStateNumber() const;
  void SetWindowStateNumber(int state);
  // The window cannot change size: equal minimum and maximum, both minima > 0.
  bool FixedSize() const;
  // Modal by window type.
  bool ModalWindowType() const { return isModal(); }
  // Whether the application works with several displays (position rules).
  virtual bool MultipleDisplays() const { return false; }
  // The key last pressed in this window, as a code.
  int LastKeyCode() const { return last_key_code_; }

  // Runs `task` on the task timer after `ms` milliseconds.
  void StartTimerTask(const std::string& task, int ms);

  // --- Events; an override that does not call the base replaces it ---
  virtual void Show();
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  virtual void Resize();
  // The window's key handler; true when the key goes no further.
  virtual bool KeyPress(int nKeyCode, int nShiftAltCtrl);
  virtual void RightClick() {}
  // The close box; false keeps the window open.
  virtual bool QueryUnload();
  virtual void ReleaseEvent();
  virtual void Destroy();
  virtual void Unload(bool tlWithout_rh = false);
  virtual void imgResize_DblClick();

  // Settings-file access under this window's section.
  std::string ReadSetting(const std::string& key, bool* found = nullptr) const;
  void WriteSetting(const std::string& key, const std::string& value) const;

 protected:
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void changeEvent(QEvent* e) override;
  // Escape through QDialog: a base form has no cancel of its own (it would
  // hide the window without unloading it).
  void reject() override {}
  // Puts the size grip into the bottom-right corner.
  void PlaceGrip();
  // Only one framework window is open.
  bool OnlyFrameworkWindow() const;
  // Activation's common start: when this is the only framework window, a modal
  // form hides the main window's close box and the application becomes modal
  // (a fake-modal form is enabled again).
  void TakeModalStateWhenAlone();
  // The newest other form whose help context is rnidh (the window this one
  // disabled when it opened), enabled or disabled with its object list;
  // nullptr when there is none.
  myform* EnableWindowThisDisabled(bool enabled);
  // Runs Destroy and Unload once.
  void FinishUnload();

 private:
  void onReleaserTick();
  void onTaskTick();

  bool initialized_ = false;
  bool releasing_ = false;
  bool unloaded_ = false;
  int last_key_code_ = 0;
  // The key press climbing from a control to its parents, and where it is.
  const QEvent* chain_event_ = nullptr;
  QPointer<QWidget> chain_top_;
};

}  // namespace orv::ui
