// The compound controls of `myclass`: button groups, the page frame, the
// time of day entry, the rotating choice, the date range and the tree
// connector glyphs.
#pragma once

#include <QButtonGroup>
#include <QFrame>
#include <QRadioButton>
#include <QTabWidget>

#include <optional>
#include <vector>

#include "platform/table/value.h"
#include "ui/controls.h"
#include "ui/textboxes.h"

namespace orv::ui {

// Two option buttons, "Option1" chosen; enabling the group enables each button.
class myoptiongroup : public mycontainer {
  Q_OBJECT
 public:
  explicit myoptiongroup(QWidget* parent = nullptr);
  std::vector<QRadioButton*> buttons;
  void enabled_assign(bool value);
  int value() const;  // the chosen button, from 1; 0 for none
  void ControlInit() override;
};

// Two command buttons "Command1" and "Command2".
class mycommandgroup : public mycontainer {
  Q_OBJECT
 public:
  explicit mycommandgroup(QWidget* parent = nullptr);
  std::vector<QPushButton*> buttons;
  void ControlInit() override { ApplyApplicationFont(this); }
};

// Two pages "Page1" and "Page2"; right-clicks on a page go to the form, on
// the frame itself they do nothing.
class mypageframe : public QTabWidget, public BaseControl {
  Q_OBJECT
 public:
  explicit mypageframe(QWidget* parent = nullptr);
  void ControlInit() override;

 protected:
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
};

// Time of day: hour and minute spinners, with AM/PM in 12-hour mode.
class cnttimefield : public mycontainer {
  Q_OBJECT
 public:
  explicit cnttimefield(QWidget* parent = nullptr);
  bool lampm = false;
  myspinner* spnHour;
  mylabel* lblHour;
  myspinner* spnMinutes;
  mylabel* lblMin;
  myspinner* spnAMPM;
  mytextbox* txtAMPM;
  void ControlInit() override;
  int gethours() const { return spnHour->value(); }
  int getminutes() const { return spnMinutes->value(); }
  QString gettimeformat() const { return txtAMPM->isVisibleTo(this) ? txtAMPM->text() : QString(); }
  // The hour spinner's change handler; `wrapped` signals that the hour wrapped.
  void spnHour_InteractiveChange(bool wrapped);
};

// A choice that rotates through a list with the arrow keys.
class cnttimeentry : public mycontainer {
  Q_OBJECT
 public:
  explicit cnttimeentry(QWidget* parent = nullptr);
  QStringList iaclist;
  myspinner* spnRotated;
  mytextbox* txtPortion;
  // Fills iaclist; empty here.
  virtual void filllist() {}
  void ControlInit() override;
  // False when there was nothing to choose: the control is not created.
  bool created() const { return created_; }
  QString choice() const { return txtPortion->text(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowChoice();
  // Sends the Up-arrow press left in the keyboard buffer at creation.
  void DeliverPendingUp();
  bool created_ = false;
  bool up_pending_ = false;
};

// A date range "from" - "to" with its order check.
class cntdaterange : public mycontainer {
  Q_OBJECT
 public:
  explicit cntdaterange(QWidget* parent = nullptr);
  mylabel* lblFrom;
  mylabel* lblTo;
  mytextbox* txtDateFrom;
  mytextbox* txtDateTo;
  void ControlInit() override;
  Date getdatefrom() const;
  Date getdateto() const;
  // Complains when To is before a given From, and puts the focus on To.
  bool validatedate();
};

// The tree connector glyph: one vertical and two horizontal lines.
class treelinegen1 : public mycontainer {
  Q_OBJECT
 public:
  explicit treelinegen1(QWidget* parent = nullptr);
  vline* Vline1;
  hline* Hline1;
  hline* Hline2;
};
using treelinegen2 = treelinegen1;
using treelinegen3 = treelinegen1;

// An input field: a label `lblInput` and an editable text box `txtInput`
// beside it, without a border.
class inp_field : public mycontainer {
  Q_OBJECT
 public:
  explicit inp_field(QWidget* parent = nullptr);
  mylabel* lblInput;
  mytextbox* txtInput;
};

// An input field of several lines: an enhanced edit box
// `Myenchancededitbox1` under its label `Mylabel1`, without a border.
class myenchancedinputfield : public mycontainer {
  Q_OBJECT
 public:
  explicit myenchancedinputfield(QWidget* parent = nullptr);
  myenchancededitbox* Myenchancededitbox1;
  mylabel* Mylabel1;
};

// A date typed as MM/DD/YYYY; nullopt for an empty or impossible date.
std::optional<Date> ParseDateText(const QString& text);

}  // namespace orv::ui
