#include "studio/forms/repeat_values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/routines.h"
#include "locale/lookup.h"
#include "studio/forms/table_routines.h"
#include "platform/table/index.h"
#include "platform/table/table.h"
#include "ui/controls.h"
#include "ui/cursor_model.h"
#include "ui/message_box.h"

namespace orv::ui {
namespace {

using table::FieldType;
using table::Status;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string RightTrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

bool FolderExists(const std::string& folder) {
  std::error_code ec;
  return !folder.empty() && std::filesystem::is_directory(folder, ec);
}

void MakeFolderQuietly(const std::string& folder) {
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
}

std::string Text(const Value& v) { return v.is_null() ? std::string() : v.text_or_bytes(); }

// The structure of one of the three tables.
struct RepeatTable {
  const char* file;
  const char* alias;
  std::vector<table::FieldDef> fields;
  std::vector<table::TagSpec> tags;
};

const std::vector<RepeatTable>& RepeatTables() {
  static const std::vector<RepeatTable> tables = {
      {"Repeat.DBF",
       kRepeatAlias,
       {{"form_name", FieldType::kCharacter, 30},
        {"cont_name", FieldType::kCharacter, 30},
        {"field_name", FieldType::kCharacter, 30},
        {"rep_value", FieldType::kMemo, 4},
        {"sequence", FieldType::kInteger, 4}},
       {{"deleted", "DELETED()"}, {"byfield", "field_name"}, {"byseq", "sequence"}}},
      {"Repeat_R.DBF",
       kRepeatRAlias,
       {{"rep_num", FieldType::kNumeric, 10}, {"sequence", FieldType::kInteger, 4}},
       {{"deleted", "DELETED()"}, {"byseq", "sequence"}}},
      {"Repeat_S.DBF",
       kRepeatSAlias,
       {{"rep_maj", FieldType::kNumeric, 10},
        {"rep_sub", FieldType::kMemo, 4},
        {"sequence", FieldType::kInteger, 4}},
       {{"deleted", "DELETED()"}, {"byseq", "sequence"}}},
  };
  return tables;
}

Status CreateRepeatTable(const std::string& path, const RepeatTable& t) {
  table::TableSpec spec;
  spec.fields = t.fields;
  Status s = table::CreateTable(path, spec);
  if (!s.ok()) return s;
  std::unique_ptr<table::TableFile> file;
  s = table::TableFile::Open(path, table::OpenOptions{true}, &file);
  if (!s.ok()) return s;
  return table::CreateIndex(*file, t.tags);
}

// Puts back what a routine touched: the hiding of deleted rows, the selected
// work area and the repeat table's order.
class Restore {
 public:
  explicit Restore(table::Session& s) : s_(s), hide_(s.hide_deleted()), area_(s.selected_area()) {}
  ~Restore() {
    s_.set_hide_deleted(hide_);
    (void)s_.SelectArea(area_);
  }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  table::Session& s_;
  bool hide_;
  int area_;
};

// The text a value is filed and compared as.
std::string ValueText(const Value& v) {
  return v.is_null() ? std::string() : locale::TextOfValue(v);
}

// Gives a number back when the caller passed one.
Value Answer(const std::string& text, const Value& given) {
  if (given.is_numeric()) return Value::number(std::strtod(text.c_str(), nullptr));
  return Value::text(text);
}

void NoValuesMessage() {
  MessageBox2(locale::I("No repeat values found for this field."), 0, DefaultMessageTitle());
}

}  // namespace

bool NotFiled(const std::string& value) {
  if (value.empty() || value.back() == '=') return true;
  std::string zero = value;
  std::replace_if(
      zero.begin(), zero.end(), [](char c) { return c == ';' || c == '-' || c == '.'; }, ':');
  return zero == "0" || zero == "0:0";
}

// ---- The list window ----

frmCTRLF3list::frmCTRLF3list(table::Session& session, QWidget* parent)
    : myformsecondary(parent), session_(session) {
  setObjectName("frmCTRLF3list");
  setWindowTitle(QString::fromStdString(locale::I("Repeat values")));
  setModal(true);
  resize(360, 300);
  grdList = new mygrid(this);
  grdList->setObjectName("grdList");
  grdList->setGeometry(kDialogMargin, kDialogMargin, 340, 230);
  grdList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdList->SetRecordSource(session_, kChoiceAlias, {"rep_value"});
  grdList->model()->setHeaderData(0, Qt::Horizontal, QString::fromStdString(locale::I("Value")));
  connect(grdList, &QAbstractItemView::doubleClicked, this, [this] { OkClicked(); });
}

void frmCTRLF3list::OkClicked() { hide(); }

bool frmCTRLF3list::mcancel() {
  (void)locale::TblClose(session_, kChoiceAlias);
  hide();
  return false;
}

// ---- The lists ----

RepeatLists::RepeatLists(table::Session& session, RepeatPlaces places)
    : session_(session), places_(std::move(places)) {
  show_list = [](frmCTRLF3list& list) {
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    list.exec();
  };
}

std::string RepeatLists::Standard(const std::string& window) const {
  return Upper(Trim(mstandf ? mstandf(window) : window));
}

bool RepeatLists::mkRepeat(bool recreate) {
  const int area = session_.selected_area();
  std::string folder = places_.repeat_directory;
  const bool usable = !folder.empty() && app::IsValidPathUAC(folder, "").empty();
  if (usable && !FolderExists(folder)) MakeFolderQuietly(folder);
  if (!usable || !FolderExists(folder)) {
    folder = places_.default_folder;
    if (app::goini && !places_.project_ini.empty()) {
      app::goini->WriteIniEntry(folder, "Advanced", "RepeatDirectory", places_.project_ini);
    }
    if (!FolderExists(folder)) MakeFolderQuietly(folder);
  }
  folder_ = WithSeparator(folder);
  bool all_open = !folder.empty();
  if (recreate) {
    for (const RepeatTable& t : RepeatTables()) locale::EraseTable(session_, folder_ + t.file);
  }
  for (const RepeatTable& t : RepeatTables()) {
    if (!all_open) break;
    const std::string path = folder_ + t.file;
    const std::string stem = locale::StemOf(path);
    std::string existing = locale::ExistingTableFile(stem, ".dbf");
    if (existing.empty()) existing = locale::ExistingTableFile(stem, ".DBF");
    if (session_.Used(t.alias)) continue;
    // A table that exists but cannot be opened is left alone: creating it
    // anew would throw its values away.
    if (existing.empty() && !CreateRepeatTable(path, t).ok()) {
      all_open = false;
      break;
    }
    if (!session_.Use(existing.empty() ? path : existing, t.alias, table::OpenOptions{}).ok())
      all_open = false;
  }
  (void)session_.SelectArea(area);
  return all_open && session_.Used(kRepeatAlias);
}

std::vector<RepeatLists::Row> RepeatLists::ListRows(const std::string& window,
                                                    const std::string& container,
                                                    const std::string& field) {
  std::vector<Row> rows;
  table::Cursor* c = session_.Find(kRepeatAlias);
  if (c == nullptr) return rows;
  const table::TableFile& f = c->file();
  const int i_form = f.FieldIndex("form_name"), i_cont = f.FieldIndex("cont_name"),
            i_field = f.FieldIndex("field_name"), i_value = f.FieldIndex("rep_value"),
            i_seq = f.FieldIndex("sequence");
  if (i_form < 0 || i_cont < 0 || i_field < 0 || i_value < 0 || i_seq < 0) return rows;
  std::vector<Value> values;
  bool deleted = false;
  for (uint32_t r = 1; r <= f.record_count(); ++r) {
    if (!f.ReadRecord(r, &values, &deleted).ok() || deleted) continue;
    if (RightTrim(Text(values[i_field])) != field || RightTrim(Text(values[i_form])) != window ||
        RightTrim(Text(values[i_cont])) != container) {
      continue;
    }
    const int seq = values[i_seq].is_null() ? 0 : static_cast<int>(values[i_seq].to_double());
    rows.push_back({r, seq, Text(values[i_value])});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.sequence < b.sequence; });
  return rows;
}

std::vector<std::string> RepeatLists::Values(const std::string& field_name,
                                             const std::string& container_name,
                                             const std::string& window_name) {
  std::vector<std::string> out;
  for (const Row& r :
       ListRows(Standard(window_name), Upper(Trim(container_name)), Upper(Trim(field_name)))) {
    out.push_back(r.value);
  }
  return out;
}

void RepeatLists::reppush(const std::string& field_name, const Value& value,
                          const std::string& window_name, const std::string& container_name) {
  Restore restore(session_);
  if (!session_.Used(kRepeatAlias) && !mkRepeat()) return;
  const std::string window = Standard(window_name);
  const std::string container = Upper(Trim(container_name));
  const std::string field = Upper(Trim(field_name));
  const std::string text = Trim(ValueText(value));
  if (NotFiled(text)) return;
  session_.set_hide_deleted(false);  // retired rows must be found

  table::Cursor* c = session_.Find(kRepeatAlias);
  table::TableFile& f = c->file();
  const int i_form = f.FieldIndex("form_name"), i_cont = f.FieldIndex("cont_name"),
            i_field = f.FieldIndex("field_name"), i_value = f.FieldIndex("rep_value"),
            i_seq = f.FieldIndex("sequence");
  // The same value as the row the table stands on, in the same container,
  // was filed just now.
  if (!c->eof() && c->recno() >= 1 && c->recno() <= f.record_count()) {
    Value v, cont;
    if (f.Read(c->recno(), i_value, &v).ok() && f.Read(c->recno(), i_cont, &cont).ok() &&
        Text(v) == text && RightTrim(Text(cont)) == container) {
      return;
    }
  }

  std::vector<Row> rows = ListRows(window, container, field);
  uint32_t filed = 0;
  auto found =
      std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.value == text; });
  if (found != rows.end()) {
    for (const Row& r : rows) {
      if (r.sequence < found->sequence)
        (void)f.Write(r.recno, i_seq, Value::integer(r.sequence + 1));
    }
    (void)f.Write(found->recno, i_seq, Value::integer(1));
    filed = found->recno;
  } else {
    for (const Row& r : rows) {
      if (r.sequence >= kRepeatListSize) {
        (void)f.Write(r.recno, i_field, Value::text("-1"));
        (void)f.Write(r.recno, i_seq, Value::integer(0));
        (void)f.Write(r.recno, i_value, Value::text(""));
        (void)f.SetDeleted(r.recno, true);
      } else {
        (void)f.Write(r.recno, i_seq, Value::integer(r.sequence + 1));
      }
    }
    // A retired row is taken back before the table grows.
    for (uint32_t r = 1; r <= f.record_count() && filed == 0; ++r) {
      bool deleted = false;
      Value v;
      if (f.IsDeleted(r, &deleted).ok() && deleted && f.Read(r, i_field, &v).ok() &&
          RightTrim(Text(v)) == "-1") {
        if (f.SetDeleted(r, false).ok()) filed = r;
      }
    }
    if (filed == 0 && !f.AppendBlank(&filed).ok()) return;
    (void)f.Write(filed, i_field, Value::text(field));
    (void)f.Write(filed, i_value, Value::text(text));
    (void)f.Write(filed, i_seq, Value::integer(1));
    (void)f.Write(filed, i_form, Value::text(window));
    (void)f.Write(filed, i_cont, Value::text(container));
  }
  (void)c->GoTo(filed);
}

Value RepeatLists::repeat(const Value& value, const std::string& field_name,
                          const std::string& container_name, const std::string& window_name) {
  Restore restore(session_);
  if (!session_.Used(kRepeatAlias) && !mkRepeat()) return Answer("", value);
  const std::string given = RightTrim(ValueText(value));
  const std::vector<Row> rows =
      ListRows(Standard(window_name), Upper(Trim(container_name)), Upper(Trim(field_name)));
  // After a lookup the table stands on the first row in field-name order.
  if (table::Cursor* c = session_.Find(kRepeatAlias)) {
    const std::string order = c->order();
    if (c->SetOrder("byfield").ok()) (void)c->GoTop();
    (void)c->SetOrder(order);
  }
  if (rows.empty()) {
    NoValuesMessage();
    return Answer("", value);
  }
  if (given.empty()) return Answer(rows.front().value, value);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].value == given) return Answer(rows[(i + 1) % rows.size()].value, value);
  }
  return Answer(rows.front().value, value);
}

Value RepeatLists::replist(const Value& value, const std::string& field_name,
                           const std::string& container_name, const std::string& window_name) {
  const int area = session_.selected_area();
  table::Cursor* before = session_.Selected();
  const uint32_t before_recno = before ? before->recno() : 0;
  const std::string before_alias = before ? before->alias() : std::string();
  auto go_back = [&] {
    (void)session_.SelectArea(area);
    if (table::Cursor* c = session_.Find(before_alias)) {
      if (before_recno >= 1 && before_recno <= c->record_count())
        (void)c->GoTo(before_recno);
      else
        (void)c->GoTop();
    }
  };
  if (!session_.Used(kRepeatAlias) && !mkRepeat()) return Value::text("");

  const std::vector<Row> rows =
      ListRows(Standard(window_name), Upper(Trim(container_name)), Upper(Trim(field_name)));
  const std::string choice_path = WithSeparator(places_.tmp_session) + "curList.dbf";
  locale::EraseTable(session_, choice_path);
  Value answer = Value::text("");
  if (rows.empty()) {
    NoValuesMessage();
    go_back();
    return answer;
  }
  table::TableSpec spec;
  spec.fields = {{"rep_value", FieldType::kCharacter, 100},
                 {"sequence", FieldType::kInteger, 4},
                 {"lchoice", FieldType::kLogical, 1},
                 {"fullval", FieldType::kMemo, 4}};
  table::Cursor* list = nullptr;
  Status s = table::CreateTable(choice_path, spec);
  if (s.ok()) s = session_.Use(choice_path, kChoiceAlias, table::OpenOptions{true}, &list);
  for (const Row& r : rows) {
    if (!s.ok()) break;
    s = list->Append({{"rep_value", Value::text(r.value.substr(0, 100))},
                      {"sequence", Value::integer(r.sequence)},
                      {"lchoice", Value::logical(true)},
                      {"fullval", Value::text(r.value)}});
  }
  if (s.ok()) s = table::CreateIndex(list->file(), {{"byseq", "sequence"}});
  if (s.ok()) s = list->SetOrder("byseq");
  if (s.ok()) s = list->GoTop();
  if (s.ok()) {
    auto* window = new frmCTRLF3list(session_);
    if (window->Init()) show_list(*window);
    window->Release();
    if (table::Cursor* chosen = session_.Find(kChoiceAlias); chosen && !chosen->eof()) {
      Value full;
      if (chosen->Get("fullval", &full).ok()) answer = Answer(Text(full), value);
    }
  }
  (void)locale::TblClose(session_, kChoiceAlias);
  locale::EraseTable(session_, choice_path);
  go_back();
  return answer;
}

}  // namespace orv::ui
