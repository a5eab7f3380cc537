#include "ui/myformsecondary.h"

#include <QApplication>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/presenter.h"
#include "locale/lookup.h"
#include "ui/cue_card_hook.h"
#include "ui/keycodes.h"
#include "ui/main_window.h"
#include "ui/message_box.h"

namespace orv::ui {

myformsecondary::myformsecondary(QWidget* parent) : myform(parent) {
  rcsection = "OtherWindows";
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);

  cmdHelp = new myhelpbutton(this);
  cmdCancel = new mycancelbutton(this);
  FORMDIVIDER1 = new formdivider(this);
  cmdOK = new myokbutton(this);
  // The dialog's own actions replace the buttons' base ones.
  disconnect(cmdCancel, &QPushButton::clicked, nullptr, nullptr);
  connect(cmdCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
  disconnect(cmdOK, &QPushButton::clicked, nullptr, nullptr);
  connect(cmdOK, &QPushButton::clicked, this, [this] { OkClicked(); });
  disconnect(cmdHelp, &QPushButton::clicked, nullptr, nullptr);
  connect(cmdHelp, &QPushButton::clicked, this, [this] { mhelp(); });
  // A right click on Help opens the cue card even when cue cards are off.
  connect(cmdHelp, &myhelpbutton::rightClicked, this, [this] { mcuecard(true); });

  connect(&tmrFormReleaser2, &QTimer::timeout, this, &myformsecondary::onReleaser2Tick);
  resize(400, 300);
}

void myformsecondary::PlaceButtonRow() {
  const int y = height() - kDialogMargin - kButtonHeight;
  int x = width() - kDialogMargin - kButtonWidth;
  // Right to left: Help, Cancel, OK; hidden buttons give their place up.
  for (QPushButton* b : {static_cast<QPushButton*>(cmdHelp), static_cast<QPushButton*>(cmdCancel),
                         static_cast<QPushButton*>(cmdOK)}) {
    b->setGeometry(x, y, kButtonWidth, kButtonHeight);
    if (b->isVisibleTo(this)) x -= kButtonWidth + kButtonGap;
  }
  FORMDIVIDER1->setGeometry(kDialogMargin, y - kDialogMargin - 2, width() - 2 * kDialogMargin, 2);
}

bool myformsecondary::Init() {
  if (initialized()) return true;
  designed_ = size();
  PlaceButtonRow();
  if (!myform::Init()) return false;
  app::cusForgeryApp* a = app::goapp.get();
  if (OnlyFrameworkWindow() && !rlwithoutresetmenu) {
    // The application's menu reset sits between clearing and setting the flag;
    // this application has no menu to reset.
    app::glmodal = false;
    app::glmodal = true;
  }
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  if (a) setFont(QFont(QString::fromStdString(a->rcsystemfontname), a->rnsystemfontsize));
  if (rl7 && !(a && a->rlresizertypeold)) {
    if (rlminh) setMinimumHeight(designed_.height());
    if (rlminw) setMinimumWidth(designed_.width());
    if (rlmaxh) setMaximumHeight(designed_.height());
    if (rlmaxw) setMaximumWidth(designed_.width());
  }
  return true;
}

void myformsecondary::enabled_assign(bool value) {
  setEnabled(value);
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowCloseButtonHint, value);
  if (visible) show();
}

void myformsecondary::mreturn_h(bool tlEnabled) {
  myform* f = EnableWindowThisDisabled(tlEnabled);
  if (f == nullptr) return;
  if (auto* dialog = qobject_cast<myformsecondary*>(f)) dialog->mreturn_h2(tlEnabled);
  f->show();
  f->raise();
}

bool myformsecondary::CancelClicked() {
  if (rlchanged && !rl2sure) {
    const int answer =
        MessageBox2(locale::I("Are you sure that you want to lose the changes to this screen?"),
                    292, DefaultMessageTitle());
    if (answer == app::mb::kIdYes) {
      rl2sure = true;
    } else {
      rl2sure = false;
      return false;
    }
  }
  if (rlmodal) SetMainWindowCloseBox(true);
  // The cancel button's own action (a form set goes as a whole).
  cmdCancel->Click();
  return true;
}

void myformsecondary::OkClicked() {
  if (rlmodal) SetMainWindowCloseBox(true);
  // The base command button's action is the application's help.
  mhelp();
}

void myformsecondary::Activate() {
  if (!app::goapp) return;
  TakeModalStateWhenAlone();
  mactivatehint();
  // The application-wide switch, not the dialog's own rlcuecard, decides.
  if (cue_card_settings().rlcuecards && !rlcuecarddone) {
    rlcuecarddone = true;
    mcuecard(false);
  }
}

void myformsecondary::Resize() {
  FORMDIVIDER1->hide();
  myform::Resize();
  FORMDIVIDER1->show();
}

bool myformsecondary::KeyPress(int nKeyCode, int nShiftAltCtrl) {
  mbeforekeypress(nKeyCode, nShiftAltCtrl);
  if (nKeyCode == key::kF9) {
    if (cmdOK->isVisible() && cmdOK->isEnabled()) {
      tmrFormReleaser.setInterval(100);
      tmrFormReleaser.start();
      return true;
    }
    if (cmdCancel->isVisible() && cmdCancel->isEnabled()) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      cmdCancel->click();
      QApplication::restoreOverrideCursor();
      return true;
    }
  }
  if (nKeyCode == key::kF1) {
    mhelp();
    return true;
  }
  return myform::KeyPress(nKeyCode, nShiftAltCtrl);
}

bool myformsecondary::mtimerrelease() {
  if (LastKeyCode() == key::kF9) {
    tmrFormReleaser.stop();
    tmrFormReleaser.setInterval(0);
    cmdOK->setFocus();
    cmdOK->click();
    return true;
  }
  Release();
  return true;
}

void myformsecondary::onReleaser2Tick() {
  tmrFormReleaser2.stop();
  tmrFormReleaser2.setInterval(0);
  cmdCancel->setFocus();
  cmdCancel->click();
}

bool myformsecondary::QueryUnload() {
  if (!app::goapp) return false;
  if (!rlnotsavepos) msavetlhw();
  cmdCancel->click();
  return false;  // Cancel released the dialog, or the user kept it open
}

void myformsecondary::Unload(bool) {
  if (!app::goapp) return;
  myform::Unload(true);
  // The menu reset when the last window goes belongs to an application menu
  // this program does not have.
  mreturn_h(true);
}

void myformsecondary::reject() { cmdCancel->click(); }

void myformsecondary::accept() { cmdOK->click(); }

}  // namespace orv::ui
