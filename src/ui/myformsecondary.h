// `myformsecondary`: the base of every dialog.
//
// Adds to the base form the button row (Help, Cancel, OK) under a divider,
// the question before changes are thrown away, Enter as OK, Escape and the
// close box as Cancel, F9 as a deferred OK (or Cancel where OK is not
// offered), F1 as help, and size limits from the designed size. Its geometry
// lives in the settings section "OtherWindows".
#pragma once

#include "ui/controls.h"
#include "ui/myform.h"

namespace orv::ui {

class myformsecondary : public myform {
  Q_OBJECT

 public:
  explicit myformsecondary(QWidget* parent = nullptr);

  bool Init() override;

  // --- Properties ---
  bool rlchanged = false;
  bool rl2sure = false;
  bool rlminh = false, rlminw = false, rlmaxh = false, rlmaxw = false;
  bool rlnotsavepos = false;
  bool rlwithoutresetmenu = false;

  // --- Members after the base form's ---
  myhelpbutton* cmdHelp;
  mycancelbutton* cmdCancel;
  formdivider* FORMDIVIDER1;
  myokbutton* cmdOK;

  virtual bool mvalidate() { return true; }
  virtual void rlchanged_assign(bool value) { rlchanged = value; }
  void enabled_assign(bool value) override;
  void mreturn_h(bool tlEnabled = false) override;
  virtual void mreturn_h2(bool tlEnabled) {}
  void mrelease() override { cmdCancel->click(); }
  bool mtimerrelease() override;

  // The click of Cancel: false when the user keeps the changes and the dialog
  // stays open.
  bool CancelClicked();
  // The click of OK; dialogs that show OK replace it with their own action.
  virtual void OkClicked();
  // The application's help (F1, the Help button).
  virtual void mhelp() {}

  // The size the dialog was designed at (taken when Init starts).
  QSize DesignedSize() const { return designed_; }
  // Places the divider and the buttons along the bottom of the present size.
  void PlaceButtonRow();

  // Events.
  void Activate() override;
  void Resize() override;
  bool KeyPress(int nKeyCode, int nShiftAltCtrl) override;
  bool QueryUnload() override;
  void Unload(bool tlWithout_rh = false) override;

 protected:
  void reject() override;  // Escape through the dialog: Cancel
  void accept() override;  // Enter on the default button is OK's click

 private:
  void onReleaser2Tick();
  QSize designed_;
};

// Layout of the standard button row.
inline constexpr int kButtonWidth = 80, kButtonHeight = 26, kDialogMargin = 10, kButtonGap = 8;

}  // namespace orv::ui
