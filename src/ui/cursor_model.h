// A table model over a work area, so that a grid shows a table's records in
// the table's controlling order and moves its current record.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

namespace orv::table {
class Session;
}

namespace orv::ui {

class CursorTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Shows `fields` (all when empty) of the table open under `alias`.
  CursorTableModel(table::Session& session, std::string alias, QStringList fields = {},
                   QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
  bool setHeaderData(int section, Qt::Orientation o, const QVariant& value,
                     int role = Qt::EditRole) override;

  // Reads the record order again (after an order change or an append).
  void Refresh();
  // Row of a record number; -1 when it is not shown.
  int RowOfRecno(uint32_t recno) const;
  uint32_t RecnoOfRow(int row) const;
  // The row of the work area's current record; -1 at the end of the table.
  int CurrentRow() const;
  // Makes the record of `row` the work area's current record.
  bool GoToRow(int row);
  const std::string& alias() const { return alias_; }

 private:
  table::Session& session_;
  std::string alias_;
  QStringList fields_;
  QStringList headers_;
  std::vector<uint32_t> recnos_;
};

}  // namespace orv::ui
