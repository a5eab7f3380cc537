// The text entry classes: `mytextbox`, `myeditbox`, `myenchancededitbox` and
// the incremental-seek boxes of grid columns `ingrid` and `ingrideb`.
//
// Shared rules: read-only lifted at creation (the data set is never locked
// here), the changed flag the dialog consults before discarding changes, a
// notice when the user types into a read-only box, Escape as the form's
// Cancel, Shift+Insert / Shift+Delete / Ctrl+Insert as paste / cut / copy.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

#include "ui/controls.h"

class QAbstractItemModel;

namespace orv::table {
class Session;
}

namespace orv::ui {

// Sets the form's changed flag (a dialog's rlchanged) for `box`.
void MarkFormChanged(QWidget* box);
// Clicks the form's cmdCancel; false when the window has none.
bool ClickFormCancel(QWidget* box);
// The notice shown when the user types into a read-only box.
void ShowReadOnlyNotice();

class mytextbox : public QLineEdit, public BaseControl {
  Q_OBJECT
 public:
  explicit mytextbox(QWidget* parent = nullptr, const QString& font_name = {}, int font_size = 0);

  bool rldisabledback = true;
  bool rladvanced = true;
  QString rnseltext;
  QString rcrightclickoptions;
  QString rcname;
  bool rlchanged = false;
  bool rlkeepdisabledcolor = false;
  bool rlnomessage = false;
  bool rlf2 = false;

  void ControlInit() override;
  void sellength_assign(int length) {
    setSelection(selectionStart() < 0 ? cursorPosition() : selectionStart(), length);
  }
  // F2 with rlf2; subclasses provide it.
  virtual void mf2process() {}
  // The repeat-value hooks (F3: the next value, Ctrl+F3: one from the whole
  // list), through the installed TextBoxHost; F3 and Ctrl+F3 reach them
  // while a host is installed.
  virtual void mf3process();
  virtual void mctrlf3process();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  // Handles the shared keys; true when the key is used up.
  bool SharedKeys(QKeyEvent* e);
  int last_key_ = 0;

 private:
  QString font_name_;
  int font_size_ = 0;
};

class myeditbox : public QPlainTextEdit, public BaseControl {
  Q_OBJECT
 public:
  explicit myeditbox(QWidget* parent = nullptr);

  bool rlopenform = true;
  int rnpos = 1;     // where the next search starts, from 1
  QString rcsearch;  // the text last searched for
  bool rldisabledback = true;
  bool rladvanced = true;
  QString rnseltext;
  QString rcrightclickoptions;
  QString rctitle;
  bool rltitle = false;
  QString rcrco;
  bool rlchanged = false;
  bool rlnomessage = false;
  // Find options: whole words (a blank on each side) and exact case.
  bool rlmatchword = false;
  bool rlcasesensitive = false;

  void ControlInit() override;
  // Ctrl+F: asks for the text and searches from the start.
  void mfind();
  // Ctrl+G: searches again for rcsearch.
  void mfindagain();
  // The search step from rnpos; true when found (then selected).
  bool SearchStep();
  // The question Ctrl+F asks; an empty answer or nullopt means cancelled.
  std::function<std::optional<QString>()> ask_search_text;
  virtual void mf3process();
  virtual void mctrlf3process();
  // F7: the application's memo editor on the value.
  void mopenmemo();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  bool SharedKeys(QKeyEvent* e);
  int last_key_ = 0;
};

// An edit box where Enter in an empty box, or on an empty last line, moves on.
class myenchancededitbox : public myeditbox {
  Q_OBJECT
 public:
  explicit myenchancededitbox(QWidget* parent = nullptr);
  bool lenhanced = false;
  bool luppercase = false;
  bool lallowtabs = false;
  int nnewkeycode = 0;
  int noldkeycode = 0;
  QString inputformat;
  void ControlInit() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  void OnChange();
};

// The table a seek box positions: the grid's record source in a session.
struct SeekTarget {
  table::Session* session = nullptr;
  std::string alias;
  // The column header that previews the typed prefix.
  QPointer<QAbstractItemModel> header_model;
  int column = 0;
  // The grid that shows the table; it moves to the record the seek reached.
  QPointer<mygrid> grid;
};

// Seeking state and rules shared by the two seek boxes.
class IncrementalSeek {
 public:
  bool lingridactive = true;
  QString csearchstring;
  double nlastpress = 0;
  uint32_t nholdrecord = 0;
  bool lseekmode = false;
  QString clocateexpression;
  QString cseektag;
  QString cordertag;
  bool lsearchpreview = true;
  QString choldcaption;

  SeekTarget target;
  // Seconds since midnight now; tests set their own clock.
  std::function<double()> clock;

  // A key in the box; true when the box swallows it. `pause_factor` is 3 for
  // ingrid, 5 for ingrideb; `is_search_char` says which codes take part.
  bool Key(int code, int pause_factor, bool (*is_search_char)(int));
  // Positions the table on the typed prefix.
  void keyseek(bool prefix_match);
  void FocusIn();
  void FocusOut();

 private:
  void SetHeader(const QString& caption);
  QString Header() const;
  double Now() const;
};

class ingrid : public mytextbox, public IncrementalSeek {
  Q_OBJECT
 public:
  explicit ingrid(QWidget* parent = nullptr);
  void ControlInit() override;
  static bool IsSearchChar(int code);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

class ingrideb : public myeditbox, public IncrementalSeek {
  Q_OBJECT
 public:
  explicit ingrideb(QWidget* parent = nullptr);
  void ControlInit() override;
  static bool IsSearchChar(int code);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
};

}  // namespace orv::ui
