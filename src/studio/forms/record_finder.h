// The record-browser parts of the framework: the record toolbar
// `mainapptoolbar`, the find dialog `frmfind` with the conditions it builds,
// and the read-only table viewer `frmdictionaryview`.
//
// Typed find values enter a search only as values of the field's type; they
// are never put into an expression.
#pragma once

#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/table/row_buffer.h"
#include "platform/table/value.h"
#include "ui/controls.h"
#include "ui/myform.h"
#include "ui/textboxes.h"

class QRadioButton;

namespace orv::table {
class Cursor;
class Session;
}  // namespace orv::table

namespace orv::ui {

// ---- Find conditions ----

// One row of gaFieldAndValue: a searchable field and its condition.
struct FieldAndValue {
  std::string caption;        // (1) the field's caption
  std::string op;             // (2) the operator; empty: no condition
  std::string shown;          // (3) the value as the list shows it
  char type = 'C';            // (4) the field's type letter
  std::string name;           // (5) the field's name
  std::vector<Value> values;  // the value (two for "Between")
};

// Operators the list offers for a field type (all of them for 0).
const std::vector<std::string>& OperatorsForType(char type);
// "99/99/9999" for date and date-time fields ("99/99/9999,99/99/9999" with
// "Between"); empty otherwise.
std::string InputMaskFor(char type, const std::string& op);

// Tests and converts a typed value for `row` with operator `op`; on success
// sets row.op, row.values and row.shown and returns an empty text, otherwise
// returns the warning to show.
std::string SetCondition(FieldAndValue& row, const std::string& op, const std::string& typed);

// Whether the current record of `c` meets the conditions of every row that
// has one (`any`: of at least one). Character fields compare in upper case
// unless `match_case`; memo fields always respect case.
bool RecordMeets(const table::Cursor& c, const std::vector<FieldAndValue>& rows, bool any,
                 bool match_case);

// ---- The find dialog ----

class frmfind : public myform {
  Q_OBJECT
 public:
  // `caption_of` gives a field's caption in its database; a field without
  // one is not searchable (free tables have none).
  frmfind(table::Session& session, std::function<std::string(const std::string&)> caption_of,
          QWidget* parent = nullptr);
  // False when no field of the current table qualifies.
  bool Init() override;

  std::vector<FieldAndValue> gaFieldAndValue;
  QTreeWidget* lstField;
  mycombobox* cmbOperator;
  mytextbox* txtValue;
  QWidget* Optiongroup1;
  QRadioButton* optand;
  QRadioButton* optor;
  mycheckbox* chkCase;
  mycommandbutton* cmdAdd;
  mycommandbutton* cmdFind;
  mylabel* Label1;
  mylabel* Label2;
  mylabel* Label3;
  mylabel* Label4;
  mylabel* Label5;

  void FieldChosen();
  void OperatorChosen();
  void Add();
  // True when a record was found (the dialog then closes on it).
  bool Find();

 private:
  void ShowRows();
  FieldAndValue* ChosenRow();
  table::Session& session_;
  std::function<std::string(const std::string&)> caption_of_;
  std::string alias_;
};

// ---- The record toolbar ----

class mainapptoolbar : public mytoolbar {
  Q_OBJECT
 public:
  explicit mainapptoolbar(table::Session& session, QWidget* parent = nullptr);

  std::string cworkarea;  // the alias the toolbar works on
  mytoolbarbuttons *cmdNew, *cmdEdit, *cmdDelete, *cmdFind, *cmdFindAgain, *cmdTop, *cmdPrev,
      *cmdNext, *cmdBottom, *cmdHelp, *cmdExit;

  void refreshbuttons();
  // The shortcut menu's entries, in order (prompt and key name).
  static const std::vector<std::pair<std::string, std::string>>& ShortcutEntries();
  void createshortcut();
  QMenu* shortcut() const { return shortcut_; }
  void Delete();
  // Saves the buffered changes of every buffered table, each in one
  // transaction: a record in use stops with its message, a record another
  // user changed asks whether to overwrite; a table that fails has its
  // changes reverted and the reason shown, and the tables after it are not
  // saved. The selected work area is kept. False when one failed.
  bool updaterows();
  // The row buffers of the open tables, by alias; a table without one is
  // unbuffered and written at once.
  std::vector<std::pair<std::string, table::RowBuffer*>> buffered_tables;

  // The application's routines and facts the toolbar calls on.
  std::function<void(const std::string& work_area, bool is_edit)> tbrhndr;
  std::function<void()> onshutdown;
  std::function<void()> help;
  std::string ctable;     // the table being edited (for the activity log)
  std::string home_path;  // folder of applog.txt
  bool lexit = false;

 private:
  table::Cursor* Cursor();
  void Move(int how);
  // Saves one buffered table; false (its changes reverted) when it failed.
  bool SaveTable(const std::string& alias, table::RowBuffer& buffer);
  table::Session& session_;
  QMenu* shortcut_ = nullptr;
};

// ---- The table viewer ----

class frmdictionaryview : public myform {
  Q_OBJECT
 public:
  frmdictionaryview(table::Session& session, const std::string& alias, const std::string& header,
                    QWidget* parent = nullptr);
  bool Init() override;
  void Activate() override;
  void Destroy() override;

  lblgridsheader* Lblgridsheader1;
  mygrid* grdViewDict;
  std::function<void()> additionalinit;

 private:
  table::Session& session_;
  std::string alias_;
  QPointer<QWidget> disabled_;
};

}  // namespace orv::ui
