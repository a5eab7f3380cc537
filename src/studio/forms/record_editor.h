// The record-browser windows: the top-level window `frmtoplevel` with its
// window menu and close rule, the application form `frmtopappform` with its
// first activations (toolbar, working date, tip of the day), and the record
// editor `frmeditrecords` with the hooks a concrete application fills in.
//
// A buffered table's editor is given its row buffer: the hooks write into
// it and the save writes the held rows in one engine transaction.
#pragma once

#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

#include "ui/controls.h"
#include "ui/myform.h"
#include "ui/resizer.h"

class QToolBar;

namespace orv::table {
class RowBuffer;
}

namespace orv::ui {

// What the record-browser windows ask of the application that uses them.
struct RecordApplication {
  std::string ccaption;
  std::string cicon;
  bool lexit = false;                                  // the application is exiting
  std::function<bool()> onshutdown;                    // asks to end; true when it may
  std::function<bool(const std::string&)> getappinfo;  // stored logical values ("ShowQuickTip")
  std::string ctable;                                  // the table being edited
  std::string cpkey;                                   // its primary-key field; empty: none
  // A new key for the table's key field; nullopt when none could be made.
  std::function<std::optional<double>(const std::string& table, const std::string& key)> generatepk;
  QPointer<QToolBar> otoolbar;
  QPointer<QWidget> oquicktip;
  QPointer<QWidget> odateentry;
};

// `frmtoplevel`.
class frmtoplevel : public QMainWindow {
  Q_OBJECT
 public:
  explicit frmtoplevel(RecordApplication& app, QWidget* parent = nullptr);
  // The creation once the window has its designed size.
  virtual void Init();

  int lninitialheight = 0;
  int lninitialwidth = 0;
  resizable cusResize;

  // Creates the toolbar as the application's otoolbar and docks it.
  void dotoolbar(const std::function<QToolBar*(QWidget*)>& create, int position);
  // The window menu of a right-click, built once.
  QMenu* oMenuShortcut() const { return menu_; }
  RecordApplication& app() { return app_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

  RecordApplication& app_;

 private:
  QMenu* menu_;
  bool initialized_ = false;
};

// `frmtopappform`.
class frmtopappform : public frmtoplevel {
  Q_OBJECT
 public:
  explicit frmtopappform(RecordApplication& app, QWidget* parent = nullptr);

  bool needinstalltoolbar = true;
  std::function<QToolBar*(QWidget*)> ctoolbarclass;  // empty: no toolbar
  bool llfirstrun = true;
  std::function<QWidget*()> cquicktipclass;  // the tip-of-the-day window
  bool needdateenter = true;
  std::function<QWidget*()> cdateentryclass;  // the working-date window
  bool showquicktip = true;
  std::function<void()> additionalactivateevent;

  // What an activation does (the first ones install and ask; later ones
  // run the application's hook and may show the tip of the day).
  void Activate();

 protected:
  bool event(QEvent* e) override;
};

// `frmeditrecords`: a modal editor of one record of the current table.
class frmeditrecords : public myform {
  Q_OBJECT
 public:
  frmeditrecords(RecordApplication& app, table::Session& session, QWidget* parent = nullptr);
  // False when a hook refused the editor (cleared linitcompleted).
  bool Init(bool is_edit);
  using myform::Init;

  bool isedit = false;
  std::string cworkarea;
  bool linitcompleted = true;
  mycommandbutton* cmdSave;
  mycancelbutton* cmdCancel;

  // Hooks.
  virtual void additionalinit() {}
  virtual void lockrecord() {}
  virtual void setupvalues() {}
  virtual void setupvaluesedit() {}
  virtual void movefocustofirst() {}
  virtual bool checkenteredvalues() { return true; }
  virtual bool insertnewrec(std::optional<double> key) { return true; }
  virtual bool updaterecord() { return true; }
  // The grid the application shows the table in; refreshed after a save.
  std::function<void()> refreshgrid;
  // The row buffer of the edited table, which the hooks write into; null
  // when the table is unbuffered and the hooks write at once.
  table::RowBuffer* buffer = nullptr;

  // Saves the edited or new record; false when it could not. With a buffer,
  // a new record saves all held rows and an edited one its own row; a
  // failed save (a record locked or changed by another user, a refused
  // write) throws the held changes away.
  bool updatetable();
  void Save();
  bool QueryUnload() override;

 protected:
  table::Session& session_;
  RecordApplication& app_;
};

}  // namespace orv::ui
