/*
 * Runs the windows in which an application browses and edits one table. They share one
 * RecordApplication by reference: closing, the toolbar, the tip and the working date go through
 * its flags and hooks, so it must outlive them. The main window needs its designed size and then
 * Init before resizing reaches its controls. In the editor, Init notes the current table and fills
 * the entry through hooks; Save checks the entry, has updatetable call the writing hook and save
 * the row buffer, then closes or starts the next record.
 */
#include "studio/forms/record_editor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QScreen>
#include <QToolBar>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "locale/lookup.h"
#include "platform/table/row_buffer.h"
#include "platform/table/table.h"
#include "ui/message_box.h"
#include "ui/waitw2.h"

namespace orv::ui {
namespace {

using locale::I;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---- frmtoplevel ----

frmtoplevel::frmtoplevel(RecordApplication& app, QWidget* parent) : QMainWindow(parent), app_(app) {
  setWindowTitle("Form");
  cusResize.form_defaultresolution = 2;
  menu_ = new QMenu(this);
  QAction* center = menu_->addAction(Q(I("Center")));
  menu_->addSeparator();
  QAction* minimize = menu_->addAction(Q(I("Minimize")));
  QAction* restore = menu_->addAction(Q(I("Restore")));
  QAction* maximize = menu_->addAction(Q(I("Maximize")));
  menu_->addSeparator();
  QAction* close = menu_->addAction(Q(I("Close")));
  // Subtracts half the window size from the middle of the usable screen area. On a 1920 x 1040
  // area the middle is (959, 519), so an 800 x 600 window moves to (559, 219).
  connect(center, &QAction::triggered, this, [this] {
    if (const QScreen* s = screen())
      move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  });
  connect(minimize, &QAction::triggered, this, [this] { showMinimized(); });
  connect(restore, &QAction::triggered, this, [this] { showNormal(); });
  connect(maximize, &QAction::triggered, this, [this] { showMaximized(); });
  // lexit is set before the hook runs, so a close event that arrives during the shutdown is
  // accepted at once and does not call onshutdown a second time.
  connect(close, &QAction::triggered, this, [this] {
    app_.lexit = true;
    if (app_.onshutdown) app_.onshutdown();
  });
}

void frmtoplevel::Init() {
  setUpdatesEnabled(false);
  lninitialheight = height();
  lninitialwidth = width();
  setWindowTitle(Q(app_.ccaption));
  if (!app_.cicon.empty()) setWindowIcon(QIcon(Q(app_.cicon)));
  if (app::goapp) setFont(QFont(Q(app::goapp->rcsystemfontname), app::goapp->rnsystemfontsize));
  cusResize.Init(this, false, true);
  if (const QScreen* s = screen())
    move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  // Until this is set, resizeEvent leaves the controls alone, because cusResize has not been
  // initialised for the window yet.
  initialized_ = true;
  setUpdatesEnabled(true);
}

void frmtoplevel::dotoolbar(const std::function<QToolBar*(QWidget*)>& create, int position) {
  if (!create) return;
  setUpdatesEnabled(false);
  QToolBar* bar = create(this);
  // Position 0 docks at the top, 1 on the left, 2 on the right, 3 at the bottom.
  const Qt::ToolBarArea areas[] = {Qt::TopToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea,
                                   Qt::BottomToolBarArea};
  // A position outside 0 to 3 falls back to index 0: 2 docks on the right, while 7 or -1 docks at
  // the top.
  addToolBar(areas[position >= 0 && position < 4 ? position : 0], bar);
  bar->show();
  app_.otoolbar = bar;
  setUpdatesEnabled(true);
}

void frmtoplevel::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (initialized_ && !app_.lexit) cusResize.adjustcontrols();
}

// Without lexit the window closes only when onshutdown exists and returns true; with no hook set,
// the event is ignored and the window stays open.
void frmtoplevel::closeEvent(QCloseEvent* e) {
  if (app_.lexit) {
    e->accept();
    return;
  }
  if (app_.onshutdown && app_.onshutdown())
    e->accept();
  else
    e->ignore();
}

void frmtoplevel::contextMenuEvent(QContextMenuEvent* e) {
  menu_->popup(e->globalPos());
  e->accept();
}

// ---- frmtopappform ----

frmtopappform::frmtopappform(RecordApplication& app, QWidget* parent) : frmtoplevel(app, parent) {}

// The base class handles the event first, so the window is already in its activated state when
// Activate runs; the base result is passed on unchanged.
bool frmtopappform::event(QEvent* e) {
  const bool handled = frmtoplevel::event(e);
  if (e->type() == QEvent::WindowActivate) Activate();
  return handled;
}

// With a date window set, the first activation installs the toolbar, skips the llfirstrun block
// and shows the date window, which clears llfirstrun. The second one then runs
// additionalactivateevent and may show the tip. The order of the blocks matters: with the date
// block first, the hook would already run on the first activation.
void frmtopappform::Activate() {
  if (needinstalltoolbar) {
    if (ctoolbarclass) dotoolbar(ctoolbarclass, 0);
    needinstalltoolbar = false;
    // A docked toolbar takes space from the controls, so they are fitted again.
    cusResize.adjustcontrols();
  }
  if (!llfirstrun) {
    if (additionalactivateevent) additionalactivateevent();
    if (showquicktip && app_.getappinfo && app_.getappinfo("ShowQuickTip") && cquicktipclass) {
      app_.oquicktip = cquicktipclass();
      if (app_.oquicktip) app_.oquicktip->show();
      showquicktip = false;
    }
  }
  if (needdateenter && cdateentryclass) {
    app_.odateentry = cdateentryclass();
    if (app_.odateentry) app_.odateentry->show();
    needdateenter = false;
    llfirstrun = false;
  }
}

// ---- frmeditrecords ----

frmeditrecords::frmeditrecords(RecordApplication& app, table::Session& session, QWidget* parent)
    : myform(parent), session_(session), app_(app) {
  setObjectName("frmeditrecords");
  setModal(true);
  setWindowTitle(QString::fromUtf8("Организация (редактирование)"));
  resize(400, 260);
  cmdSave = new mycommandbutton(this);
  cmdSave->setObjectName("cmdSave");
  cmdSave->setText(QString::fromUtf8("Сохранить"));
  cmdSave->setGeometry(200, 220, 90, 26);
  cmdCancel = new mycancelbutton(this);
  cmdCancel->setGeometry(300, 220, 90, 26);
  connect(cmdSave, &QPushButton::clicked, this, [this] { Save(); });
}

// The order matters to the hooks: cworkarea is set before any of them runs, and lockrecord runs
// before values are filled in. linitcompleted is read after both additionalinit and lockrecord, so
// either can refuse the editor by clearing it.
bool frmeditrecords::Init(bool is_edit) {
  if (!myform::Init()) return false;
  if (app::goapp) setFont(QFont(Q(app::goapp->rcsystemfontname), app::goapp->rnsystemfontsize));
  isedit = is_edit;
  if (table::Cursor* c = session_.Selected()) cworkarea = c->alias();
  additionalinit();
  lockrecord();
  if (!linitcompleted) return false;
  if (isedit)
    setupvaluesedit();
  else
    setupvalues();
  setWindowTitle(Q(I(isedit ? "Edit (F4)" : "New (F2)")));
  movefocustofirst();
  update();
  return true;
}

// The hooks write the record first and the buffer is saved after them. A false from a hook, a
// missing key or a failed save ends in fail(), which reverts the buffer if there is one.
bool frmeditrecords::updatetable() {
  // Whatever fails, nothing of the record stays held.
  auto fail = [this] {
    if (buffer) buffer->Revert();
    return false;
  };
  if (!isedit) {
    std::optional<double> key;
    // Stays empty when the table has no key field, and insertnewrec then receives nullopt. When
    // cpkey is set, the hook is reached only with a key.
    if (!app_.cpkey.empty()) {
      key = app_.generatepk ? app_.generatepk(app_.ctable, app_.cpkey) : std::nullopt;
      if (!key) {
        waitw2(QString::fromUtf8("Не могу создать уникальный номер выплаты").toStdString(), 3);
        return fail();
      }
    }
    if (!insertnewrec(key)) return fail();
    // Read from left to right: no buffer means the hook has already written, so the result is
    // true; otherwise a good save gives true, and a bad one runs fail(), which gives false.
    return buffer == nullptr || buffer->Save(false).ok() || fail();
  }
  if (!updaterecord()) return fail();
  if (buffer == nullptr) return true;
  table::Cursor* c = session_.Find(cworkarea);
  if (c == nullptr || c->eof()) return fail();
  return buffer->SaveRecord(c->recno(), false).ok() || fail();
}

void frmeditrecords::Save() {
  (void)session_.Select(cworkarea);
  if (!checkenteredvalues()) return;
  const bool saved = updatetable();
  // Runs before the result is looked at, because a failed save changes the held rows too:
  // updatetable has reverted the buffer.
  if (refreshgrid) refreshgrid();
  // After a failure the editor stays open, so the user can try again or cancel.
  if (!saved) return;
  if (isedit) {
    Release();
  } else {
    // A new record leaves the editor open and prepares the fields for the next one, so several can
    // be entered in a row.
    setupvalues();
    movefocustofirst();
  }
}

bool frmeditrecords::QueryUnload() {
  // The close box never closes the editor itself.
  if (MessageBox2(QString::fromUtf8("Отменить внесённые изменения?").toStdString(), 36,
                  I("Warning ")) == app::mb::kIdYes) {
    // Goes through the Cancel button, so the close box and the button take the same path.
    cmdCancel->click();
  }
  return false;
}

}  // namespace orv::ui
