// Row buffering of a table: changes are held in memory until they are saved
// (all in one transaction) or reverted.
//
// The first change of a record keeps the record as it was read. Saving
// locks every changed record (a record another holder has locked stops the
// save), compares, unless forced, the kept values with those on disk (a
// difference means another process changed the record since it was read),
// and writes all changes, with the appended records, through one
// TableTransaction. Locks are given back in every case.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/table/status.h"
#include "platform/table/table.h"
#include "platform/table/value.h"

namespace orv::table {

class RowBuffer {
 public:
  explicit RowBuffer(TableFile& file) : file_(file) {}
  // Buffers the changes of a cursor's table (the cursor's current record
  // is the one ReplaceCurrent changes).
  explicit RowBuffer(Cursor& cursor) : file_(cursor.file()), cursor_(&cursor) {}

  TableFile& file() { return file_; }

  // Records 1..record_count() are the table's; the appended ones follow.
  Status Replace(uint32_t recno, int field, const Value& value);
  Status ReplaceCurrent(int field, const Value& value);
  Status Get(uint32_t recno, int field, Value* out) const;
  Status SetDeleted(uint32_t recno, bool deleted);
  Status IsDeleted(uint32_t recno, bool* deleted) const;
  // A new record, held until saved; *recno is the number it reads under.
  Status Append(const std::vector<std::pair<int, Value>>& values, uint32_t* recno);

  bool modified() const { return !rows_.empty() || !appended_.empty(); }
  // The changed records of the table and the appended ones, in order.
  std::vector<uint32_t> ModifiedRecords() const;
  // The deletion mark of a table record was changed in the buffer.
  bool DeletionChanged(uint32_t recno) const;

  // The first changed record whose fields on disk (general fields aside)
  // differ from those it had when it was first changed; 0 when none.
  Status FirstChangedByOthers(uint32_t* recno);

  struct SaveResult {
    enum class Outcome { kSaved, kLocked, kConflict, kFailed };
    Outcome outcome = Outcome::kSaved;
    uint32_t recno = 0;  // the record that was locked or changed by another
    Status status;
    bool ok() const { return outcome == Outcome::kSaved; }
  };
  // Saves every change (TABLEUPDATE); `force` overwrites changes of
  // others. The buffer is empty afterwards only when the save succeeded.
  SaveResult Save(bool force);
  // Saves the changes of one table record only; the others stay held.
  SaveResult SaveRecord(uint32_t recno, bool force);
  // Throws every change away (TABLEREVERT).
  void Revert();

 private:
  // The index in appended_ of a record appended but not saved yet.
  std::optional<size_t> AppendedSlot(uint32_t recno) const;
  struct Row {
    std::vector<Value> original;
    bool original_deleted = false;
    std::vector<Value> values;
    bool deleted = false;
    std::vector<bool> changed;  // by field
  };
  Status RowFor(uint32_t recno, Row** row);
  // Saves the held rows `wanted` accepts, with the appended records when
  // `appended` is set; what was saved leaves the buffer.
  SaveResult SaveRows(const std::function<bool(uint32_t)>& wanted, bool appended, bool force);
  Status FirstChangedByOthers(const std::function<bool(uint32_t)>& wanted, uint32_t* recno);
  Status CheckField(int field) const;

  TableFile& file_;
  Cursor* cursor_ = nullptr;
  std::map<uint32_t, Row> rows_;
  std::vector<std::vector<Value>> appended_;
  std::vector<bool> appended_deleted_;
};

}  // namespace orv::table
