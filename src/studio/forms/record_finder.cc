/*
 * Finds records by conditions on their fields, moves through and deletes records from a toolbar,
 * and shows a table in a read-only window. In the find form each captioned field has one row; Add
 * turns the typed text into typed values through SetCondition, and Find walks the cursor until
 * RecordMeets accepts a record, where it stays. The toolbar looks its cursor up by alias for each
 * action. A deletion is held in the table's row buffer, if it has one, and written by updaterows
 * through SaveTable.
 */
#include "studio/forms/record_finder.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "locale/lookup.h"
#include "platform/table/table.h"
#include "ui/message_box.h"
#include "ui/waitw2.h"

namespace orv::ui {
namespace {

using locale::I;
using table::FieldType;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Cuts blanks and tabs at both ends. For "  ab " the first kept position is 2 and the last is 3,
// so two characters are copied; a text of blanks alone gives an empty string.
std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string Upper(std::string s) {
  // Folds byte by byte. The cast to unsigned char is needed because toupper is undefined for
  // negative values, which a plain char above 127 can have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool IsNumericType(char t) { return t == 'N' || t == 'Y' || t == 'F' || t == 'B' || t == 'I'; }
bool IsDateType(char t) { return t == 'D' || t == 'T'; }

// Drops each character found in chars: "07/04/2024" without "/," is "07042024". A zero byte is
// dropped too, since strchr also finds the terminator.
std::string Without(std::string s, const char* chars) {
  s.erase(
      std::remove_if(s.begin(), s.end(), [&](char c) { return std::strchr(chars, c) != nullptr; }),
      s.end());
  return s;
}

// The number must take up the whole trimmed text: "12.5" passes, while "12x" fails because strtod
// stops at the x. After such a failure *out holds the part already read, so callers must use it
// only on true.
bool ParseNumber(const std::string& text, double* out) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(t.c_str(), &end);
  return end != nullptr && *end == '\0';
}

// MM/DD/YYYY, as the input mask has it.
bool ParseDate(const std::string& text, Date* out) {
  int m = 0, d = 0, y = 0;
  char tail = 0;
  // The extra %c catches anything after the year: "02/03/2024x" fills four fields instead of three
  // and is refused.
  if (std::sscanf(Trim(text).c_str(), "%d/%d/%d%c", &m, &d, &y, &tail) != 3) return false;
  // Must come before the table lookup, as it keeps m - 1 within 0 to 11. It also keeps the year
  // within int16_t for the cast below.
  if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1 || y > 9999) return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The table allows 29 days in February and the second test takes the day back outside leap
  // years: 02/29/2000 passes, 02/29/1900 does not, since 1900 divides by 100 but not by 400.
  if (d > kDays[m - 1] || (m == 2 && d == 29 && !leap)) return false;
  *out = Date{static_cast<int16_t>(y), static_cast<int8_t>(m), static_cast<int8_t>(d)};
  return true;
}

// -1, 0, 1, or nullopt when the two cannot be compared.
template <typename T>
int Compare(const T& a, const T& b) {
  // Uses nothing but operator<, so one template serves strings, dates and numbers.
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Turns a three-way result into the answer for one operator: -1 holds for "<", "<=" and "<>". An
// operator it does not know gives false, so ConditionHolds must deal with "$" and "Between" before
// it calls this.
bool Holds(int cmp, const std::string& op) {
  if (op == "=") return cmp == 0;
  if (op == "<>") return cmp != 0;
  if (op == ">=") return cmp >= 0;
  if (op == "<=") return cmp <= 0;
  if (op == ">") return cmp > 0;
  if (op == "<") return cmp < 0;
  return false;
}

// The field's value as the condition compares it; false when it has none.
bool ConditionHolds(const Value& field, const FieldAndValue& row, bool match_case) {
  if (row.values.empty()) return false;
  const char t = row.type;
  if (t == 'C' || t == 'M' || t == 'V') {
    std::string left = field.is_null() ? std::string() : field.text_or_bytes();
    // Character fields are padded with blanks to their width, so without this "Smith     " would
    // not equal "Smith". Memo text keeps its trailing blanks.
    if (t != 'M')
      while (!left.empty() && left.back() == ' ') left.pop_back();
    // Memo fields are compared with their case as it stands, whatever match_case says; for the
    // other text types both sides are folded.
    const bool fold = t != 'M' && !match_case;
    auto prep = [&](const Value& v) { return fold ? Upper(v.text_or_bytes()) : v.text_or_bytes(); };
    if (fold) left = Upper(left);
    const std::string right = prep(row.values[0]);
    // The typed text is looked for inside the field, not the other way round. An empty search text
    // is found in any field.
    if (row.op == "$") return left.find(right) != std::string::npos;
    if (row.op == "Between")
      return row.values.size() == 2 && left >= right && left <= prep(row.values[1]);
    return Holds(Compare(left, right), row.op);
  }
  // A null has no value to compare, so it fails even "<>". Text fields differ: above, a null
  // counts as an empty string.
  if (field.is_null()) return false;
  if (t == 'L') {
    if (field.kind() != Value::Kind::Logical) return false;
    // Equal gives 0 and different gives 1, which is enough for "=" and "<>", the two operators
    // offered for this type.
    return Holds(field.as_logical() == row.values[0].as_logical() ? 0 : 1, row.op);
  }
  if (IsDateType(t)) {
    // Only the calendar day takes part: a field holding 03/05/2024 14:30 equals the condition
    // 03/05/2024.
    Date d;
    if (field.kind() == Value::Kind::Date)
      d = field.as_date();
    else if (field.kind() == Value::Kind::DateTime)
      d = field.as_datetime().date;
    else
      return false;
    // An empty date has no place in the order; without this test it could count as earlier than a
    // typed date.
    if (d.empty()) return false;
    if (row.op == "Between") {
      return row.values.size() == 2 && !(d < row.values[0].as_date()) &&
             !(row.values[1].as_date() < d);
    }
    return Holds(Compare(d, row.values[0].as_date()), row.op);
  }
  if (!field.is_numeric()) return false;
  const double x = field.to_double();
  // Both ends belong to the range: with 5 and 10, the values 5 and 10 themselves are found.
  if (row.op == "Between")
    return row.values.size() == 2 && x >= row.values[0].to_double() &&
           x <= row.values[1].to_double();
  return Holds(Compare(x, row.values[0].to_double()), row.op);
}

}  // namespace

// ---- Conditions ----

const std::vector<std::string>& OperatorsForType(char type) {
  static const std::vector<std::string> all = {"=", "<>", ">=", "<=", ">", "<", "$", "Between"};
  static const std::vector<std::string> ordered = {"=", "<>", ">=", "<=", ">", "<", "Between"};
  static const std::vector<std::string> logical = {"=", "<>"};
  static const std::vector<std::string> text = {"=", "<>", ">=", "<=", ">", "<", "$"};
  if (IsNumericType(type) || IsDateType(type)) return ordered;
  if (type == 'L') return logical;
  if (type == 'C' || type == 'M' || type == 'V') return text;
  // Reached for a type outside the groups above, such as the 0 that the form passes before a field
  // is chosen.
  return all;
}

std::string InputMaskFor(char type, const std::string& op) {
  if (!IsDateType(type)) return {};
  // The comma in the longer mask is the separator at which SetCondition splits the two dates.
  return op == "Between" ? "99/99/9999,99/99/9999" : "99/99/9999";
}

// Returns a warning text, or an empty string when the row was updated. The row is written only
// after all parts have passed, so a warning leaves the earlier condition in place. For a numeric
// field, "Between" with "10, 20" is cut at the comma and stored as 10 and 20, while shown keeps
// the typed text.
std::string SetCondition(FieldAndValue& row, const std::string& op, const std::string& typed) {
  const std::string value = Trim(typed);
  // An empty entry removes the condition: a row with an empty op is skipped by the search.
  if (value.empty()) {
    row.op.clear();
    row.values.clear();
    row.shown.clear();
    return {};
  }
  std::vector<std::string> parts;
  if (op == "Between") {
    // Exactly one comma is needed to tell the two limits apart: "5" and "1,2,3" are both refused.
    if (std::count(value.begin(), value.end(), ',') != 1) {
      return "Please use one and only one comma to seperate your search values";
    }
    const size_t comma = value.find(',');
    parts = {Trim(value.substr(0, comma)), Trim(value.substr(comma + 1))};
  } else {
    parts = {value};
  }
  std::vector<Value> values;
  for (const std::string& p : parts) {
    if (row.type == 'L') {
      if (p != "t" && p != "f" && p != "T" && p != "F") return "Please enter either 'T' or 'F'";
      values.push_back(Value::logical(p == "t" || p == "T"));
    } else if (IsNumericType(row.type)) {
      double x = 0;
      if (!ParseNumber(p, &x)) return "Please enter numeric data";
      values.push_back(Value::number(x));
    } else if (IsDateType(row.type)) {
      Date d;
      // An impossible date stays without a value: the search reports it.
      if (ParseDate(Without(p, "{}"), &d)) values.push_back(Value::date(d));
    } else {
      // Quotes around a text are optional. Typing two quotes and nothing else stores an empty
      // string, so "=" then finds blank fields.
      values.push_back(Value::text(Without(p, "\"'")));
    }
  }
  // If one of two dates was impossible, the other is dropped as well. An operator without values
  // is the state that Find reports as an invalid entry.
  if (IsDateType(row.type) && values.size() != parts.size()) values.clear();
  row.op = op;
  row.values = std::move(values);
  row.shown = value;
  return {};
}

// In any mode the first condition that holds decides, in the other mode the first that fails.
// Getting through the loop therefore means success only when all had to hold and at least one
// condition was checked; with no condition at all the result is false in both modes.
bool RecordMeets(const table::Cursor& c, const std::vector<FieldAndValue>& rows, bool any,
                 bool match_case) {
  bool some = false;
  for (const FieldAndValue& row : rows) {
    if (row.op.empty()) continue;
    Value v;
    // A field that cannot be read counts as a condition that does not hold.
    const bool holds = c.Get(row.name, &v).ok() && ConditionHolds(v, row, match_case);
    if (any && holds) return true;
    if (!any && !holds) return false;
    some = true;
  }
  return some && !any;
}

// ---- frmfind ----

frmfind::frmfind(table::Session& session, std::function<std::string(const std::string&)> caption_of,
                 QWidget* parent)
    : myform(parent), session_(session), caption_of_(std::move(caption_of)) {
  setObjectName("frmfind");
  setWindowTitle(Q(I("Find")));
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  resize(470, 300);
  auto label = [this](const char* name, const char* caption, int x, int y) {
    auto* l = new mylabel(this);
    l->setObjectName(name);
    l->caption_assign(Q(I(caption)));
    l->setGeometry(x, y, 110, 18);
    return l;
  };
  Label1 = label("Label1", "Fields", 10, 8);
  Label4 = label("Label4", "Operator", 140, 8);
  Label5 = label("Label5", "Value", 195, 8);
  Label2 = label("Label2", "Operator", 260, 60);
  Label3 = label("Label3", "Value", 260, 110);
  lstField = new QTreeWidget(this);
  lstField->setObjectName("lstField");
  lstField->setGeometry(10, 28, 240, 220);
  lstField->setColumnCount(3);
  lstField->setHeaderHidden(true);
  lstField->setRootIsDecorated(false);
  lstField->setColumnWidth(0, 120);
  lstField->setColumnWidth(1, 55);
  lstField->setColumnWidth(2, 55);
  cmbOperator = new mycombobox(this);
  cmbOperator->setObjectName("cmbOperator");
  cmbOperator->setGeometry(260, 80, 100, 24);
  txtValue = new mytextbox(this);
  txtValue->setObjectName("txtValue");
  txtValue->setGeometry(260, 130, 200, 24);
  Optiongroup1 = new QGroupBox(this);
  Optiongroup1->setObjectName("Optiongroup1");
  Optiongroup1->setGeometry(260, 165, 200, 36);
  // The two radio buttons share the group box as parent, which makes them exclude each other.
  optand = new QRadioButton(Q(I("And")), Optiongroup1);
  optand->setObjectName("optand");
  optand->setGeometry(8, 8, 80, 20);
  optand->setChecked(true);
  optor = new QRadioButton(Q(I("or")), Optiongroup1);
  optor->setObjectName("optor");
  optor->setGeometry(100, 8, 80, 20);
  chkCase = new mycheckbox(this);
  chkCase->setObjectName("chkCase");
  chkCase->setText(Q(I("Case register")));
  chkCase->setGeometry(260, 210, 200, 20);
  cmdAdd = new mycommandbutton(this);
  cmdAdd->setObjectName("cmdAdd");
  cmdAdd->setText(Q(I("Add")));
  cmdAdd->setGeometry(260, 250, 90, 26);
  cmdFind = new mycommandbutton(this);
  cmdFind->setObjectName("cmdFind");
  cmdFind->setText(Q(I("Find")));
  cmdFind->setGeometry(360, 250, 90, 26);
  // No field is chosen yet, so the full operator list is shown until FieldChosen replaces it.
  for (const std::string& op : OperatorsForType(0)) cmbOperator->addItem(Q(op));
  cmbOperator->setCurrentIndex(0);
  connect(lstField, &QTreeWidget::currentItemChanged, this, [this] { FieldChosen(); });
  // activated comes only from a choice by the user, not from setCurrentIndex, so FieldChosen has
  // to set the input mask itself.
  connect(cmbOperator, &QComboBox::activated, this, [this] { OperatorChosen(); });
  connect(cmdAdd, &QPushButton::clicked, this, [this] { Add(); });
  connect(cmdFind, &QPushButton::clicked, this, [this] { Find(); });
}

// Builds one row per field that has a caption. It returns false, and the base Init is not run,
// when no table is selected or no field qualifies; without caption_of no field does.
bool frmfind::Init() {
  table::Cursor* c = session_.Selected();
  if (c == nullptr) return false;
  // The alias is kept rather than the cursor, so Find can notice that the table has been closed
  // since.
  alias_ = c->alias();
  gaFieldAndValue.clear();
  for (const table::FieldDef& f : c->file().fields()) {
    if (f.type == FieldType::kGeneral) continue;
    const std::string caption = caption_of_ ? caption_of_(f.name) : std::string();
    if (caption.empty()) continue;
    gaFieldAndValue.push_back({caption, "", "", static_cast<char>(f.type), f.name, {}});
  }
  if (gaFieldAndValue.empty()) return false;
  if (!myform::Init()) return false;
  ShowRows();
  return true;
}

// Rebuilds the list in the order of gaFieldAndValue, which ChosenRow relies on to turn a list
// position into a row.
void frmfind::ShowRows() {
  const int current =
      lstField->currentItem() ? lstField->indexOfTopLevelItem(lstField->currentItem()) : -1;
  // With signals on, clearing and reselecting would call FieldChosen, which resets the operator to
  // the first entry. Blocked, a chosen ">=" survives an Add.
  lstField->blockSignals(true);
  lstField->clear();
  for (const FieldAndValue& row : gaFieldAndValue) {
    new QTreeWidgetItem(lstField, {Q(row.caption), Q(row.op), Q(row.shown)});
  }
  if (current >= 0) lstField->setCurrentItem(lstField->topLevelItem(current));
  lstField->blockSignals(false);
}

FieldAndValue* frmfind::ChosenRow() {
  QTreeWidgetItem* item = lstField->currentItem();
  if (item == nullptr) return nullptr;
  const int i = lstField->indexOfTopLevelItem(item);
  // The pointer leads into the vector, so it must not be kept across an Init, which refills it.
  return i >= 0 && i < static_cast<int>(gaFieldAndValue.size()) ? &gaFieldAndValue[i] : nullptr;
}

void frmfind::FieldChosen() {
  FieldAndValue* row = ChosenRow();
  if (row == nullptr) return;
  cmbOperator->clear();
  for (const std::string& op : OperatorsForType(row->type)) cmbOperator->addItem(Q(op));
  cmbOperator->setCurrentIndex(0);
  // The operator has just gone back to the first entry, "=", so a date field gets the mask for one
  // date. Other types get an empty mask, which removes the previous one.
  txtValue->setInputMask(Q(InputMaskFor(row->type, cmbOperator->currentText().toStdString())));
}

void frmfind::OperatorChosen() {
  FieldAndValue* row = ChosenRow();
  if (row == nullptr) {
    waitw2(I("Please select the field first"));
    return;
  }
  txtValue->setInputMask(Q(InputMaskFor(row->type, cmbOperator->currentText().toStdString())));
}

void frmfind::Add() {
  FieldAndValue* row = ChosenRow();
  if (row == nullptr) {
    waitw2(I("Please select the field first"));
    return;
  }
  const std::string op = cmbOperator->currentText().toStdString();
  if (op.empty()) {
    waitw2(I("Please select the operator"));
    return;
  }
  // A mask leaves its separators in an empty box.
  std::string typed = txtValue->text().toStdString();
  // For two dates an untouched box reads "//,//"; without the separators nothing is left, so
  // SetCondition receives an empty text and removes the condition.
  if (!txtValue->inputMask().isEmpty() && Trim(Without(typed, "/,")).empty()) typed.clear();
  const std::string warning = SetCondition(*row, op, typed);
  // The typed text stays in the box so that it can be corrected.
  if (!warning.empty()) {
    MessageBox2(I(warning), 48, I("Warning"));
    txtValue->setFocus();
    return;
  }
  txtValue->clear();
  ShowRows();
}

// On true the cursor stands on the first matching record. The other ways out, once the cursor is
// found, put it back where it was.
bool frmfind::Find() {
  table::Cursor* c = session_.Find(alias_);
  if (c == nullptr) return false;
  const uint32_t before = c->recno();
  // At the end of the file there is no record to return to by number, so go_back then goes to the
  // last record and steps one past it.
  const bool had_record = !c->eof();
  auto go_back = [&] {
    if (had_record)
      (void)c->GoTo(before);
    else
      (void)c->GoBottom(), (void)c->Skip(1);
  };
  const bool any_condition = std::any_of(gaFieldAndValue.begin(), gaFieldAndValue.end(),
                                         [](const FieldAndValue& r) { return !r.op.empty(); });
  if (!any_condition) {
    waitw2(I("Nothing to find"));
    go_back();
    return false;
  }
  for (const FieldAndValue& r : gaFieldAndValue) {
    // An operator without values comes from a date that SetCondition could not read.
    if (!r.op.empty() && r.values.empty()) {
      MessageBox2(
          I("You might have enter an invalid value or operator for this field, please re-enter"),
          48, I("Error"));
      txtValue->setFocus();
      go_back();
      return false;
    }
  }
  const bool any = optor->isChecked();
  const bool match_case = chkCase->isChecked();
  // Each search starts at the top, not at the current record. A failing move ends the loop like
  // the end of the file and is reported as not found.
  for (table::Status s = c->GoTop(); s.ok() && !c->eof(); s = c->Skip(1)) {
    if (RecordMeets(*c, gaFieldAndValue, any, match_case)) {
      Release();
      return true;
    }
  }
  waitw2(I("Record not found"));
  go_back();
  return false;
}

// ---- mainapptoolbar ----

mainapptoolbar::mainapptoolbar(table::Session& session, QWidget* parent)
    : mytoolbar(parent), session_(session) {
  setObjectName("mainapptoolbar");
  setWindowTitle(QString());
  setMovable(true);
  // The address of the member pointer lets one loop create the buttons and store each in its
  // member; a null address marks a separator.
  struct Def {
    mytoolbarbuttons** member;
    const char* name;
    std::string tip;
  };
  const Def defs[] = {{&cmdNew, "cmdNew", "New (F2)"},
                      {&cmdEdit, "cmdEdit", "Edit (F4)"},
                      {&cmdDelete, "cmdDelete", "Delete (F8)"},
                      {nullptr, "sepMTB1", ""},
                      {&cmdFind, "cmdFind", "Find (F7)"},
                      {&cmdFindAgain, "cmdFindAgain", "Find again (CTRL+F7)"},
                      {nullptr, "sepMTB2", ""},
                      {&cmdTop, "cmdTop", I("First record")},
                      {&cmdPrev, "cmdPrev", I("Previous record")},
                      {&cmdNext, "cmdNext", I("Next record")},
                      {&cmdBottom, "cmdBottom", I("Last record")},
                      {nullptr, "sepMTB3", ""},
                      {&cmdHelp, "cmdHelp", "Help (F1)"},
                      {nullptr, "sepMTB4", ""},
                      {&cmdExit, "cmdExit", I("Exit")}};
  for (const Def& d : defs) {
    if (d.member == nullptr) {
      auto* separator = new myseparator(this);
      separator->setObjectName(d.name);
      addWidget(separator);
      continue;
    }
    auto* b = new mytoolbarbuttons(this);
    b->setObjectName(d.name);
    b->setToolTip(Q(d.tip));
    addWidget(b);
    *d.member = b;
  }
  // The table selected when the toolbar is built is the one it works on, whatever is selected
  // later.
  if (table::Cursor* c = session_.Selected()) cworkarea = c->alias();
  connect(cmdNew, &QPushButton::clicked, this, [this] {
    if (tbrhndr) tbrhndr(cworkarea, false);
  });
  connect(cmdEdit, &QPushButton::clicked, this, [this] {
    if (tbrhndr) tbrhndr(cworkarea, true);
  });
  connect(cmdDelete, &QPushButton::clicked, this, [this] { Delete(); });
  connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFindAgain->setEnabled(true); });
  connect(cmdTop, &QPushButton::clicked, this, [this] { Move(0); });
  connect(cmdPrev, &QPushButton::clicked, this, [this] { Move(1); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { Move(2); });
  connect(cmdBottom, &QPushButton::clicked, this, [this] { Move(3); });
  connect(cmdHelp, &QPushButton::clicked, this, [this] {
    if (help) help();
  });
  connect(cmdExit, &QPushButton::clicked, this, [this] {
    lexit = true;
    if (onshutdown) onshutdown();
  });
  // Must follow the loop above, as it takes the button pointers that the loop stores.
  createshortcut();
}

const std::vector<std::pair<std::string, std::string>>& mainapptoolbar::ShortcutEntries() {
  static const std::vector<std::pair<std::string, std::string>> entries = {
      {"New (F2)", "F2"},
      {"Edit (F4)", "F4"},
      {"Delete (F8)", "F8"},
      {"Find (F7)", "F7"},
      {"Find again (CTRL+F7)", "Ctrl+F7"},
      {"Help (F1)", "F1"}};
  return entries;
}

void mainapptoolbar::createshortcut() {
  // Owned by the toolbar: its destruction takes the menu with it.
  shortcut_ = new QMenu(this);
  // Runs parallel to ShortcutEntries: entry i clicks target i, so both lists must change together
  // and keep the same length.
  mytoolbarbuttons* const targets[] = {cmdNew, cmdEdit, cmdDelete, cmdFind, cmdFindAgain, cmdHelp};
  const auto& entries = ShortcutEntries();
  for (size_t i = 0; i < entries.size(); ++i) {
    QAction* a = shortcut_->addAction(Q(entries[i].first));
    a->setShortcut(QKeySequence(Q(entries[i].second)));
    mytoolbarbuttons* target = targets[i];
    // click() does nothing on a disabled button, so the menu entries follow the states set by
    // refreshbuttons.
    connect(a, &QAction::triggered, target, [target] { target->click(); });
  }
}

table::Cursor* mainapptoolbar::Cursor() { return session_.Find(cworkarea); }

// Finds out whether the record is the first or last by stepping to each side and returning to it.
// On the first record the step back sets bof, and cmdTop and cmdPrev are switched off.
void mainapptoolbar::refreshbuttons() {
  table::Cursor* c = Cursor();
  const QList<mytoolbarbuttons*> all = {cmdNew,  cmdEdit, cmdDelete, cmdFind, cmdFindAgain, cmdTop,
                                        cmdPrev, cmdNext, cmdBottom, cmdHelp, cmdExit};
  if (c == nullptr || c->eof()) {
    // Without a current record there is nothing to edit, delete or move to, so only New and Help
    // stay available.
    for (mytoolbarbuttons* b : all) b->setEnabled(b == cmdNew || b == cmdHelp);
    return;
  }
  for (mytoolbarbuttons* b : all) b->setEnabled(true);
  const uint32_t here = c->recno();
  (void)c->Skip(-1);
  const bool first = c->bof();
  (void)c->GoTo(here);
  (void)c->Skip(1);
  const bool last = c->eof();
  (void)c->GoTo(here);
  if (first) {
    cmdTop->setEnabled(false);
    cmdPrev->setEnabled(false);
  } else if (last) {
    cmdNext->setEnabled(false);
    cmdBottom->setEnabled(false);
  }
}

// Takes 0 for first, 1 for previous, 2 for next and any other value for last. A step over either
// end is undone with the record number noted before it. The buttons are refreshed even when the
// table is gone.
void mainapptoolbar::Move(int how) {
  table::Cursor* c = Cursor();
  if (c != nullptr) {
    const uint32_t here = c->recno();
    switch (how) {
      case 0:
        (void)c->GoTop();
        break;
      case 1:
        (void)c->Skip(-1);
        if (c->bof()) (void)c->GoTo(here);  // stays at the start
        break;
      case 2:
        (void)c->Skip(1);
        if (c->eof()) (void)c->GoTo(here);  // stays at the end
        break;
      default:
        (void)c->GoBottom();
        break;
    }
  }
  refreshbuttons();
  if (QWidget* w = QApplication::activeWindow()) w->update();
}

// Returns true once the changes are written. On false the buffer has been reverted, so the caller
// must not expect the edits to be still held. A conflict leads to a question, and only Yes repeats
// the save with overwriting.
bool mainapptoolbar::SaveTable(const std::string& alias, table::RowBuffer& buffer) {
  using Outcome = table::RowBuffer::SaveResult::Outcome;
  const std::string question =
      I("Data has been changed by another user. Overwrite changes with your edits?");
  table::Cursor* c = session_.Find(alias);
  table::RowBuffer::SaveResult r;
  std::string reason;
  if (c != nullptr && !c->eof() && buffer.DeletionChanged(c->recno())) {
    // A deleted or recalled current record is saved alone, overwriting.
    r = buffer.SaveRecord(c->recno(), true);
  } else {
    // Every changed record is locked and compared with the disk before
    // anything is written; all rows then go in one transaction.
    r = buffer.Save(false);
    if (r.outcome == Outcome::kConflict) {
      // No keeps the other user's record: a failure without a reason.
      if (MessageBox2(question, 52, DefaultMessageTitle()) != app::mb::kIdYes) {
        buffer.Revert();
        return false;
      }
      r = buffer.Save(true);
      // In a database a forced save that fails again has its own message.
      if (!r.ok() && buffer.file().in_database()) reason = I("Could not force table updates.");
    }
  }
  if (r.ok()) return true;
  // Keeps a text that was already set for the forced save. A conflict outcome gets no text here,
  // so it ends without a message.
  if (reason.empty()) {
    if (r.outcome == Outcome::kLocked)
      reason = I("Record in use by another user");
    else if (r.outcome == Outcome::kFailed)
      reason = r.status.text();
  }
  // The held changes are dropped before the message box waits for the user.
  buffer.Revert();
  if (!reason.empty())
    MessageBox2(I("Failed to update table: ") + reason, 48, DefaultMessageTitle());
  return false;
}

// Saves the modified buffers in turn and stops at the first failure. Tables saved before it stay
// saved, and those after it keep their changes held.
bool mainapptoolbar::updaterows() {
  // Remembered because saving may change the selected area; it is restored after success and
  // failure alike.
  const int area = session_.selected_area();
  bool ok = true;
  for (const auto& [alias, buffer] : buffered_tables) {
    // Unbuffered tables wrote their changes at once.
    if (buffer == nullptr || !buffer->modified()) continue;
    if (!SaveTable(alias, *buffer)) {
      ok = false;
      break;
    }
  }
  (void)session_.SelectArea(area);
  return ok;
}

void mainapptoolbar::Delete() {
  table::Cursor* c = Cursor();
  if (c == nullptr || c->eof()) return;
  if (MessageBox2(I("Delete current record?"), 292, I("Warning ")) == app::mb::kIdYes) {
    const uint32_t recno = c->recno();
    table::RowBuffer* buffer = nullptr;
    for (const auto& [alias, b] : buffered_tables) {
      // Compares cursors rather than names, so the buffer found belongs to the very table the
      // toolbar stands on.
      if (session_.Find(alias) == c) buffer = b;
    }
    // A buffered table holds the deletion until updaterows saves it; an
    // unbuffered one writes it at once. The log line follows a saved
    // deletion only.
    const bool deleted = buffer ? buffer->SetDeleted(recno, true).ok() : c->Delete().ok();
    // updaterows runs only if the record could be marked. It saves all modified buffers, so the
    // deletion counts as saved only when those tables went through too.
    const bool saved = deleted && updaterows();
    if (saved) {
      if (!home_path.empty()) {
        std::string folder = home_path;
        // Adds a separator only when home_path lacks one: "data" and "data/" both lead to
        // "data/applog.txt".
        if (folder.back() != '/' && folder.back() != '\\') folder += '/';
        // Opened for appending, so earlier entries stay. Binary mode keeps the written "\r\n" as
        // it is on platforms that translate line ends.
        std::ofstream log(folder + "applog.txt", std::ios::app | std::ios::binary);
        const std::time_t now = std::time(nullptr);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%d.%m.%Y %H:%M:%S", std::localtime(&now));
        log << stamp << " Удалена запись № " << recno << " из таблицы " << ctable << "\r\n";
      }
      (void)c->Skip(1);
      // Moving on from the last record runs past the end, so the cursor goes back to the bottom.
      if (c->eof()) (void)c->GoBottom();
    }
  }
  refreshbuttons();
  if (QWidget* w = QApplication::activeWindow()) w->update();
}

// ---- frmdictionaryview ----

frmdictionaryview::frmdictionaryview(table::Session& session, const std::string& alias,
                                     const std::string& header, QWidget* parent)
    : myform(parent), session_(session), alias_(alias) {
  setObjectName("frmdictionaryview");
  setWindowTitle(QString());
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  resize(520, 380);
  Lblgridsheader1 = new lblgridsheader(this);
  Lblgridsheader1->setObjectName("Lblgridsheader1");
  Lblgridsheader1->setText(Q(header));
  Lblgridsheader1->setGeometry(8, 8, 504, 20);
  grdViewDict = new mygrid(this);
  grdViewDict->setObjectName("grdViewDict");
  grdViewDict->setGeometry(8, 32, 504, 340);
  // Switches off the ways to start editing a cell, so the grid is for viewing only.
  grdViewDict->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The hook runs first, so it can still open the table before the alias is checked. If the alias is
// not in use, the grid gets no source and the window is initialised all the same.
bool frmdictionaryview::Init() {
  if (additionalinit) additionalinit();
  if (session_.Used(alias_)) grdViewDict->SetRecordSource(session_, alias_);
  return myform::Init();
}

void frmdictionaryview::Activate() {
  myform::Activate();
  // The window opened last before the viewer waits while it is up.
  if (disabled_) return;
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    // Only another visible myform qualifies; a main window that is not a myform keeps its input.
    // The loop stops after one, as Destroy can give back only the one it remembers.
    if (*it != this && qobject_cast<myform*>(*it) && (*it)->isVisible()) {
      disabled_ = *it;
      disabled_->setEnabled(false);
      break;
    }
  }
}

void frmdictionaryview::Destroy() {
  // Undoes what Activate did; without it the other form would stay locked after the viewer has
  // gone.
  if (disabled_) disabled_->setEnabled(true);
  myform::Destroy();
}

}  // namespace orv::ui
