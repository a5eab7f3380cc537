/*
 * Collects edits to a table in memory and writes them together. Records of the file are copied
 * into rows_ at their first edit, with the values as read kept beside the current ones; new
 * records wait in appended_ and are numbered after the file's last. Lookups ask the buffer first
 * and then the file. Saving locks the edited records, compares the kept originals with the disk
 * unless forced, commits through a TableTransaction and only then drops the saved edits, so they
 * survive a failed save.
 */
#include "platform/table/row_buffer.h"

#include "platform/table/transaction.h"

namespace orv::table {

Status RowBuffer::CheckField(int field) const {
  if (field < 0 || static_cast<size_t>(field) >= file_.fields().size())
    return Status::InvalidArgument(file_.path() + ": no field number " + std::to_string(field));
  return Status::Ok();
}

// Finds the buffered copy or makes one from the file. The original half is the baseline for
// FirstChangedByOthers and for the deletion mark, so edits must touch only values, deleted and
// changed. A failed read adds no row.
Status RowBuffer::RowFor(uint32_t recno, Row** row) {
  auto it = rows_.find(recno);
  if (it == rows_.end()) {
    Row r;
    Status s = file_.ReadRecord(recno, &r.original, &r.original_deleted);
    if (!s.ok()) return s;
    r.values = r.original;
    r.deleted = r.original_deleted;
    r.changed.assign(r.values.size(), false);
    it = rows_.emplace(recno, std::move(r)).first;
  }
  *row = &it->second;
  return Status::Ok();
}

Status RowBuffer::Replace(uint32_t recno, int field, const Value& value) {
  Status s = CheckField(field);
  if (!s.ok()) return s;
  // Appended rows need no changed flags, since saving takes their non-null values.
  if (const std::optional<size_t> slot = AppendedSlot(recno)) {
    appended_[*slot][static_cast<size_t>(field)] = value;
    return Status::Ok();
  }
  Row* row = nullptr;
  s = RowFor(recno, &row);
  if (!s.ok()) return s;
  row->values[static_cast<size_t>(field)] = value;
  row->changed[static_cast<size_t>(field)] = true;
  return Status::Ok();
}

Status RowBuffer::ReplaceCurrent(int field, const Value& value) {
  if (cursor_ == nullptr || cursor_->eof())
    return Status::InvalidArgument(file_.path() + ": no current record");
  return Replace(cursor_->recno(), field, value);
}

// With 10 records in the file and 2 appended, 11 is slot 0, 12 is slot 1 and 13 is none. Testing
// recno > count first keeps the unsigned subtraction from wrapping.
std::optional<size_t> RowBuffer::AppendedSlot(uint32_t recno) const {
  const uint32_t count = file_.record_count();
  if (recno > count && recno - count <= appended_.size()) return recno - count - 1;
  return std::nullopt;
}

Status RowBuffer::Get(uint32_t recno, int field, Value* out) const {
  Status s = CheckField(field);
  if (!s.ok()) return s;
  if (const std::optional<size_t> slot = AppendedSlot(recno)) {
    *out = appended_[*slot][static_cast<size_t>(field)];
    return Status::Ok();
  }
  // Once a record is buffered, its unedited fields also come from the copy made at the first edit.
  auto it = rows_.find(recno);
  if (it != rows_.end()) {
    *out = it->second.values[static_cast<size_t>(field)];
    return Status::Ok();
  }
  return file_.Read(recno, field, out);
}

Status RowBuffer::SetDeleted(uint32_t recno, bool deleted) {
  if (const std::optional<size_t> slot = AppendedSlot(recno)) {
    appended_deleted_[*slot] = deleted;
    return Status::Ok();
  }
  Row* row = nullptr;
  Status s = RowFor(recno, &row);
  if (!s.ok()) return s;
  row->deleted = deleted;
  return Status::Ok();
}

Status RowBuffer::IsDeleted(uint32_t recno, bool* deleted) const {
  if (const std::optional<size_t> slot = AppendedSlot(recno)) {
    *deleted = appended_deleted_[*slot];
    return Status::Ok();
  }
  auto it = rows_.find(recno);
  if (it != rows_.end()) {
    *deleted = it->second.deleted;
    return Status::Ok();
  }
  return file_.IsDeleted(recno, deleted);
}

// The row is complete before it is stored, so a bad field number leaves the buffer unchanged.
// Fields not named stay null, and the last value wins when a field is named twice.
Status RowBuffer::Append(const std::vector<std::pair<int, Value>>& values, uint32_t* recno) {
  std::vector<Value> row(file_.fields().size());
  for (const auto& [field, value] : values) {
    Status s = CheckField(field);
    if (!s.ok()) return s;
    row[static_cast<size_t>(field)] = value;
  }
  appended_.push_back(std::move(row));
  // Runs parallel to appended_; both must grow and be cleared together.
  appended_deleted_.push_back(false);
  *recno = file_.record_count() + static_cast<uint32_t>(appended_.size());
  return Status::Ok();
}

std::vector<uint32_t> RowBuffer::ModifiedRecords() const {
  std::vector<uint32_t> out;
  // Includes records whose edits put the old values back.
  for (const auto& [recno, row] : rows_) out.push_back(recno);
  for (size_t i = 0; i < appended_.size(); ++i)
    out.push_back(file_.record_count() + 1 + static_cast<uint32_t>(i));
  return out;
}

bool RowBuffer::DeletionChanged(uint32_t recno) const {
  auto it = rows_.find(recno);
  return it != rows_.end() && it->second.deleted != it->second.original_deleted;
}

Status RowBuffer::FirstChangedByOthers(uint32_t* recno) {
  return FirstChangedByOthers([](uint32_t) { return true; }, recno);
}

// Compares whole records, so a change by others to a field not edited here counts too. *recno
// stays 0 when nothing differs; a difference is reported through it, with an Ok status.
Status RowBuffer::FirstChangedByOthers(const std::function<bool(uint32_t)>& wanted,
                                       uint32_t* recno) {
  *recno = 0;
  // Read past this handle's read cache: another process may have written.
  Status s = file_.Refresh();
  if (!s.ok()) return s;
  const std::vector<FieldDef>& fields = file_.fields();
  std::vector<Value> disk;
  for (const auto& [number, row] : rows_) {
    if (!wanted(number)) continue;
    bool deleted = false;
    s = file_.ReadRecord(number, &disk, &deleted);
    if (!s.ok()) return s;
    bool differs = deleted != row.original_deleted;
    for (size_t i = 0; !differs && i < fields.size(); ++i) {
      // General fields take no part, so a change in one of them alone is no difference.
      if (fields[i].type == FieldType::kGeneral) continue;
      differs = !(disk[i] == row.original[i]);
    }
    if (differs) {
      *recno = number;
      return Status::Ok();
    }
  }
  return Status::Ok();
}

RowBuffer::SaveResult RowBuffer::Save(bool force) {
  return SaveRows([](uint32_t) { return true; }, true, force);
}

RowBuffer::SaveResult RowBuffer::SaveRecord(uint32_t recno, bool force) {
  return SaveRows([recno](uint32_t r) { return r == recno; }, false, force);
}

RowBuffer::SaveResult RowBuffer::SaveRows(const std::function<bool(uint32_t)>& wanted,
                                          bool appended, bool force) {
  SaveResult result;
  std::vector<uint32_t> locked;
  // Releases the locks taken so far on each way out. It refers to the vector itself, so records
  // added later are covered, and it is declared before the transaction, which is therefore
  // destroyed while the locks are still held.
  struct Unlock {
    TableFile& file;
    std::vector<uint32_t>& records;
    ~Unlock() {
      for (uint32_t r : records) file.UnlockRecord(r);
    }
  } unlock{file_, locked};
  // All locks are taken before the comparison, so that nobody who honours them can change a record
  // between the check and the commit.
  for (const auto& [recno, row] : rows_) {
    if (!wanted(recno)) continue;
    Status s = file_.LockRecord(recno);
    if (!s.ok()) {
      result.outcome =
          s.code() == Code::kLocked ? SaveResult::Outcome::kLocked : SaveResult::Outcome::kFailed;
      result.recno = recno;
      result.status = s;
      return result;
    }
    locked.push_back(recno);
  }
  if (!force) {
    uint32_t changed = 0;
    Status s = FirstChangedByOthers(wanted, &changed);
    if (!s.ok() || changed != 0) {
      result.outcome = s.ok() ? SaveResult::Outcome::kConflict : SaveResult::Outcome::kFailed;
      result.recno = changed;
      result.status = s.ok() ? Status::Locked(file_.path() + ": record " + std::to_string(changed) +
                                              " was changed by another user")
                             : s;
      return result;
    }
  }
  std::vector<RecordChange> changes;
  for (const auto& [recno, row] : rows_) {
    if (!wanted(recno)) continue;
    RecordChange c;
    c.recno = recno;
    for (size_t i = 0; i < row.values.size(); ++i) {
      // Only replaced fields are passed on, so a forced save does not send old copies of the
      // others.
      if (row.changed[i]) c.values.emplace_back(static_cast<int>(i), row.values[i]);
    }
    if (row.deleted != row.original_deleted) c.deleted = row.deleted;
    changes.push_back(std::move(c));
  }
  for (size_t i = 0; appended && i < appended_.size(); ++i) {
    RecordChange c;
    for (size_t f = 0; f < appended_[i].size(); ++f) {
      // Nulls are left out, so a field set to null and one never set are treated alike.
      if (!appended_[i][f].is_null()) c.values.emplace_back(static_cast<int>(f), appended_[i][f]);
    }
    if (appended_deleted_[i]) c.deleted = true;
    changes.push_back(std::move(c));
  }
  TableTransaction transaction(file_);
  Status s = transaction.Commit(changes);
  if (!s.ok()) {
    result.outcome = SaveResult::Outcome::kFailed;
    result.status = s;
    return result;
  }
  // Reached only after a successful commit; edits to records that were not wanted stay buffered.
  std::erase_if(rows_, [&](const auto& entry) { return wanted(entry.first); });
  if (appended) {
    appended_.clear();
    appended_deleted_.clear();
  }
  return result;
}

void RowBuffer::Revert() {
  rows_.clear();
  appended_.clear();
  appended_deleted_.clear();
}

}  // namespace orv::table
