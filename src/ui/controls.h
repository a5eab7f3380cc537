// The base controls of the class library `myclass` and the line glyphs of
// `lineobj`, on Qt widgets. They share five rules: the application's font at
// creation, the advanced-mode switch, right-click forwarding, tooltip length
// limits and the colon after label captions.
//
// A control's creation rules run in ControlInit(), which the form's Init()
// calls for each of its base controls before its own steps (so a window's
// controls are settled when its Init runs, as with designed controls).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <string>

namespace orv::table {
class Session;
}

namespace orv::ui {

class myform;

// The creation step of a base control.
class BaseControl {
 public:
  virtual ~BaseControl() = default;
  virtual void ControlInit() {}
};

// The base form a control sits on; nullptr when it is on none.
myform* FormOf(const QWidget* w);
// Passes a right-click on: to the grid when the control sits in one, else to the form.
void ForwardRightClick(QWidget* from);

// The tooltip under a length limit: `limit` characters or more become the
// first limit - 3, trimmed, followed by "...".
QString LimitedToolTip(const QString& text, int limit);
// The caption with the colon rule: a caption that is not empty and does not
// end with ":" once trimmed gets " :".
QString WithColon(const QString& caption);

// Applies the application's font (or `name`/`size` when given) to `w`.
void ApplyApplicationFont(QWidget* w, const QString& name = {}, int size = 0);
// The advanced-mode rule: a control marked as advanced (rladvanced false) is
// disabled and hidden; this application object has no advanced mode.
void ApplyAdvancedMode(QWidget* w, bool rladvanced);

class mylabel : public QLabel, public BaseControl {
  Q_OBJECT
  Q_PROPERTY(QString caption READ caption WRITE caption_assign)
 public:
  explicit mylabel(QWidget* parent = nullptr, const QString& font_name = {}, int font_size = 0);
  bool rlcolon = true;
  bool rladvanced = true;
  QString caption() const { return text(); }
  // A caption set while the program runs: the colon rule applies.
  void caption_assign(const QString& caption);
  void tooltiptext_assign(const QString& tip) { setToolTip(LimitedToolTip(tip, 4095)); }
  void ControlInit() override;

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  QString font_name_;
  int font_size_ = 0;
};

class lblwocolon : public mylabel {
  Q_OBJECT
 public:
  explicit lblwocolon(QWidget* parent = nullptr) : mylabel(parent) { rlcolon = false; }
};

class lblgridsheader : public mylabel {
  Q_OBJECT
 public:
  explicit lblgridsheader(QWidget* parent = nullptr) : mylabel(parent) {}
};

class mycommandbutton : public QPushButton, public BaseControl {
  Q_OBJECT
 public:
  explicit mycommandbutton(QWidget* parent = nullptr, const QString& font_name = {},
                           int font_size = 0);
  bool rladvanced = true;
  bool rlfordebug = false;
  void tooltiptext_assign(const QString& tip) { setToolTip(LimitedToolTip(tip, 4095)); }
  void enabled_assign(bool v) { setEnabled(v); }
  void default_assign(bool v) { setDefault(v); }
  void ControlInit() override;
  // The button's own action: the application's help (this program has none).
  virtual void Click() {}

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  QString font_name_;
  int font_size_ = 0;
};

// The window's default button: Enter clicks it unless another button has the focus.
class myokbutton : public mycommandbutton {
  Q_OBJECT
 public:
  explicit myokbutton(QWidget* parent = nullptr);
};

// The window's cancel button: Escape clicks it; its click closes the window
// when the window's mcancel() agrees.
class mycancelbutton : public mycommandbutton {
  Q_OBJECT
 public:
  explicit mycancelbutton(QWidget* parent = nullptr);
  void Click() override;
};

class myhelpbutton : public mycommandbutton {
  Q_OBJECT
 public:
  explicit myhelpbutton(QWidget* parent = nullptr);
 signals:
  // A right click on the button (a dialog opens its cue card on it).
  void rightClicked();

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
};

// A toggle whose picture follows rlon; type 2 shows only its picture.
class mytoolbarbuttons : public mycommandbutton {
  Q_OBJECT
 public:
  explicit mytoolbarbuttons(QWidget* parent = nullptr);
  QString rcpictureon = "reminder2.jpg";
  QString rcpictureoff = "reminder1.jpg";
  bool rlon = false;
  int rntype = 0;
  void rlon_assign(bool on);
  // The picture shown now.
  const QString& picture() const { return picture_; }
  void ControlInit() override;

 private:
  QString picture_;
};

class mycheckbox : public QCheckBox, public BaseControl {
  Q_OBJECT
 public:
  explicit mycheckbox(QWidget* parent = nullptr);
  bool rladvanced = true;
  void ControlInit() override;

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
};

class mybasecheckbox : public QCheckBox, public BaseControl {
  Q_OBJECT
 public:
  explicit mybasecheckbox(QWidget* parent = nullptr);
  bool rladvanced = true;
  void ControlInit() override { ApplyApplicationFont(this); }
};

class mycombobox : public QComboBox, public BaseControl {
  Q_OBJECT
 public:
  explicit mycombobox(QWidget* parent = nullptr);
  bool rladvanced = true;
  int rowsourcetype = 0;  // 3: an SQL statement that ends with its result cursor
  QString rowsource;
  QString ccursorname;
  void ControlInit() override;

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
};

class mylistbox : public QListWidget, public BaseControl {
  Q_OBJECT
 public:
  explicit mylistbox(QWidget* parent = nullptr);
  QString rcobj;  // object name of the button Enter clicks
  // The rows of a value list, kept sorted (by the user's locale, ignoring case).
  void SetValueList(const QStringList& rows);
  // The value is the chosen row's number, counted from 1; 0 for none.
  int value() const { return currentRow() + 1; }
  void value_assign(int row) { setCurrentRow(row - 1); }
  void listindex_assign(int row) { setCurrentRow(row - 1); }
  void fontsize_assign(int size) {
    QFont f = font();
    f.setPointSize(size);
    setFont(f);
  }
  // Rows are counted from 1.
  bool disableitem(int n);
  bool enableitem(int n);
  void ControlInit() override { ApplyApplicationFont(this); }

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// A spinner whose keyboard limits are checked when the user leaves it.
class myspinner : public QSpinBox, public BaseControl {
  Q_OBJECT
 public:
  explicit myspinner(QWidget* parent = nullptr);
  int noldvalue = 0;
  void tooltiptext_assign(const QString& tip) { setToolTip(LimitedToolTip(tip, 127)); }
  // Keyboard limits (the spinning range is the box's own minimum and maximum).
  int keyboardlowvalue = 0, keyboardhighvalue = 99;
  void ControlInit() override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  // False when the value was outside the limits (then it is the lower limit).
  bool CheckRange(bool with_message);
};

// A grid whose font size stays the application's and whose column widths are
// kept in the settings file under the form's section.
class CursorTableModel;

class mygrid : public QTableView, public BaseControl {
  Q_OBJECT
 public:
  explicit mygrid(QWidget* parent = nullptr);
  bool rlsaveprc = false;
  // Binds the grid to the table open under `alias`: rows in its controlling
  // order, the current row following the work area's current record.
  void SetRecordSource(table::Session& session, const std::string& alias,
                       const QStringList& fields = {});
  CursorTableModel* recordSource() const { return source_; }
  // Selects the row of the work area's current record (after a seek).
  void SyncToCursor();
  void fontsize_assign(int size);
  void msavecolumns();
  void mrestorecolumns();
  void ControlInit() override;

 protected:
  void changeEvent(QEvent* e) override;

 private:
  bool fixing_font_ = false;
  CursorTableModel* source_ = nullptr;
};

class mycontainer : public QFrame, public BaseControl {
  Q_OBJECT
 public:
  explicit mycontainer(QWidget* parent = nullptr);

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
};

class myimage : public QLabel, public BaseControl {
  Q_OBJECT
 public:
  explicit myimage(QWidget* parent = nullptr);

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
};

class myshape : public QFrame, public BaseControl {
  Q_OBJECT
 public:
  explicit myshape(QWidget* parent = nullptr);

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override;
};

class myline : public QFrame, public BaseControl {
  Q_OBJECT
 public:
  explicit myline(QWidget* parent = nullptr, Qt::Orientation o = Qt::Horizontal);
};

// Line glyphs of `lineobj`.
class hline : public myline {
  Q_OBJECT
 public:
  explicit hline(QWidget* parent = nullptr) : myline(parent, Qt::Horizontal) {}
};
class vline : public myline {
  Q_OBJECT
 public:
  explicit vline(QWidget* parent = nullptr) : myline(parent, Qt::Vertical) {}
};

// The divider above a dialog's buttons: an etched line whose height the resizer keeps.
class formdivider : public myshape {
  Q_OBJECT
 public:
  explicit formdivider(QWidget* parent = nullptr);
};

class mytimer : public QTimer {
  Q_OBJECT
 public:
  using QTimer::QTimer;
};

// A toolbar separator: a short etched line between groups of toolbar
// buttons, enabled.
class myseparator : public QFrame {
  Q_OBJECT
 public:
  explicit myseparator(QWidget* parent = nullptr);
};

// A toolbar, captioned "Toolbar1".
class mytoolbar : public QToolBar {
  Q_OBJECT
 public:
  explicit mytoolbar(QWidget* parent = nullptr);
};

// The plain bases of an embedded-control container, a bound one, a custom
// control and a hyperlink; they add nothing to the platform's classes.
class myolecontrol : public QWidget {
  Q_OBJECT
 public:
  explicit myolecontrol(QWidget* parent = nullptr) : QWidget(parent) {
    setProperty("baseclass", "Olecontrol");
  }
};

class myoleboundcontrol : public QWidget {
  Q_OBJECT
 public:
  explicit myoleboundcontrol(QWidget* parent = nullptr) : QWidget(parent) {
    setProperty("baseclass", "Oleboundcontrol");
  }
};

class mycontrol : public QWidget {
  Q_OBJECT
 public:
  explicit mycontrol(QWidget* parent = nullptr) : QWidget(parent) {
    setProperty("baseclass", "Control");
  }
};

class myhyperlink : public QObject {
  Q_OBJECT
 public:
  explicit myhyperlink(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace orv::ui
