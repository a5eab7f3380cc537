/*
 * Presents a table's records as rows by keeping a list of record numbers in the controlling order.
 * Refresh() fills the list and a row is an index into it, so it has to run again when the order or
 * the set of records changes. The cursor is looked up by alias on each use, and a closed table
 * gives empty cells. Cells are read by record number without a GoTo(), while setData() and
 * GoToRow() move the current record.
 */
#include "ui/cursor_model.h"

#include "platform/table/table.h"

namespace orv::ui {
namespace {

QString TextOf(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Text: {
      std::string s = v.as_text();
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return QString::fromStdString(s);
    }
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Currency:
      // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3, and 1234.50 as
      // 1234.5.
      return QString::number(v.to_double(), 'g', 15);
    case Value::Kind::Logical:
      return v.as_logical() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    case Value::Kind::Date: {
      const Date d = v.as_date();
      return d.empty() ? QString() : QString::asprintf("%02d/%02d/%04d", d.month, d.day, d.year);
    }
    default:
      return {};
  }
}

}  // namespace

CursorTableModel::CursorTableModel(table::Session& session, std::string alias, QStringList fields,
                                   QObject* parent)
    : QAbstractTableModel(parent),
      session_(session),
      alias_(std::move(alias)),
      fields_(std::move(fields)) {
  // Column names are taken from the table once, here; if it is not open yet, the model stays
  // without columns even after a later Refresh().
  if (fields_.isEmpty()) {
    if (table::Cursor* c = session_.Find(alias_)) {
      for (const table::FieldDef& f : c->file().fields()) fields_ << QString::fromStdString(f.name);
    }
  }
  headers_ = fields_;
  Refresh();
}

void CursorTableModel::Refresh() {
  beginResetModel();
  recnos_.clear();
  if (table::Cursor* c = session_.Find(alias_)) {
    // The walk moves the current record, so its number is kept and gone back to. A cursor that was
    // at the end is left where the walk stops.
    const uint32_t current = c->recno();
    const bool at_end = c->eof();
    for (table::Status s = c->GoTop(); s.ok() && !c->eof(); s = c->Skip(1))
      recnos_.push_back(c->recno());
    if (!at_end) (void)c->GoTo(current);
  }
  endResetModel();
}

int CursorTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(recnos_.size());
}

int CursorTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant CursorTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const table::Cursor* c = const_cast<table::Session&>(session_).Find(alias_);
  if (c == nullptr || index.row() >= static_cast<int>(recnos_.size())) return {};
  const int field = c->file().FieldIndex(fields_[index.column()].toStdString());
  if (field < 0) return {};
  Value v;
  if (!c->file().Read(recnos_[index.row()], field, &v).ok()) return {};
  return TextOf(v);
}

bool CursorTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  table::Cursor* c = session_.Find(alias_);
  if (c == nullptr || index.row() >= static_cast<int>(recnos_.size())) return false;
  // The edited row becomes the current record and stays so, even when the replacement fails. The
  // row keeps its place until Refresh(), also if the edit changes its sort key.
  if (!c->GoTo(recnos_[index.row()]).ok()) return false;
  if (!c->Replace(fields_[index.column()].toStdString(),
                  Value::text(value.toString().toStdString()))
           .ok()) {
    return false;
  }
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags CursorTableModel::flags(const QModelIndex& index) const {
  return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant CursorTableModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size()) {
    return headers_[section];
  }
  return QAbstractTableModel::headerData(section, o, role);
}

bool CursorTableModel::setHeaderData(int section, Qt::Orientation o, const QVariant& value,
                                     int role) {
  if (o != Qt::Horizontal || section < 0 || section >= headers_.size() ||
      (role != Qt::EditRole && role != Qt::DisplayRole)) {
    return false;
  }
  // Just the heading changes; fields_ keeps the names used to find the data.
  headers_[section] = value.toString();
  emit headerDataChanged(o, section, section);
  return true;
}

int CursorTableModel::RowOfRecno(uint32_t recno) const {
  // With recnos_ {5, 2, 9}, record 2 is row 1 and record 7 gives -1.
  for (size_t i = 0; i < recnos_.size(); ++i) {
    if (recnos_[i] == recno) return static_cast<int>(i);
  }
  return -1;
}

uint32_t CursorTableModel::RecnoOfRow(int row) const {
  // 0 stands for no such row, which GoToRow() tests before it moves the cursor.
  return row >= 0 && row < static_cast<int>(recnos_.size()) ? recnos_[row] : 0;
}

int CursorTableModel::CurrentRow() const {
  const table::Cursor* c = const_cast<table::Session&>(session_).Find(alias_);
  if (c == nullptr || c->eof()) return -1;
  // Also -1 for a record appended since the last Refresh().
  return RowOfRecno(c->recno());
}

bool CursorTableModel::GoToRow(int row) {
  table::Cursor* c = session_.Find(alias_);
  const uint32_t recno = RecnoOfRow(row);
  return c != nullptr && recno != 0 && c->GoTo(recno).ok();
}

}  // namespace orv::ui
