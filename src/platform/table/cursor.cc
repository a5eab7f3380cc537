/*
 * Moves a current position through the records of one table and reads or changes the record it
 * stands on. The position is recno_ with the eof_ and bof_ flags; with a controlling index, order_
 * keeps a position of its own that has to follow recno_. Movement goes through FirstVisible and
 * Step, which pass over hidden records and report 0 when there is none left. SetOrder has to
 * choose a tag before Seek can work.
 */
#include <cctype>

#include "platform/table/table.h"

namespace orv::table {

// A new cursor stands at end of file, so Replace, Delete and Recall are refused until a move or an
// append succeeds. The file must not be null, because SetEof asks it for the record count; a null
// session is allowed and hides nothing.
Cursor::Cursor(Session* session, std::string alias, int work_area, std::unique_ptr<TableFile> file)
    : session_(session), alias_(std::move(alias)), work_area_(work_area), file_(std::move(file)) {
  SetEof();
}

// End of file is one past the last record, so 1 in an empty table. bof_ is left to the caller.
void Cursor::SetEof() {
  recno_ = file_->record_count() + 1;
  eof_ = true;
}

bool Cursor::Hidden(uint32_t recno) const {
  if (!session_ || !session_->hide_deleted()) return false;
  bool deleted = false;
  // An unreadable mark hides nothing: the read that follows reports the fault.
  return file_->IsDeleted(recno, &deleted).ok() && deleted;
}

// Finds the next visible record without changing recno_ or the flags. With an order, recno is
// ignored and the order moves on from its own position; without one, direction must be +1 or -1.
// If records 3 and 4 of 5 are hidden, a step forward from 2 gives 5, and one from 5 gives 0.
Status Cursor::Step(uint32_t recno, int direction, uint32_t* out) {
  *out = 0;
  if (order_) {
    uint32_t r = 0;
    do {
      Status s = direction > 0 ? order_->Next(&r) : order_->Prev(&r);
      if (!s.ok()) return s;
    } while (r != 0 && Hidden(r));
    *out = r;
    return Status::Ok();
  }
  const uint32_t count = file_->record_count();
  // Signed 64-bit arithmetic lets a step back from record 1 reach 0, and one past the highest
  // record number, without wrapping.
  int64_t r = static_cast<int64_t>(recno) + direction;
  while (r >= 1 && r <= count && Hidden(static_cast<uint32_t>(r))) r += direction;
  if (r >= 1 && r <= count) *out = static_cast<uint32_t>(r);
  return Status::Ok();
}

Status Cursor::FirstVisible(int direction, uint32_t* out) {
  *out = 0;
  if (order_) {
    uint32_t r = 0;
    Status s = direction > 0 ? order_->First(&r) : order_->Last(&r);
    if (!s.ok()) return s;
    // First or Last has put the order on the hidden entry, so Step can go on from there.
    if (r != 0 && Hidden(r)) return Step(r, direction, out);
    *out = r;
    return Status::Ok();
  }
  const uint32_t count = file_->record_count();
  // Starts just outside the table, at 0 or count + 1, so that the first or last record is itself
  // tested.
  return Step(direction > 0 ? 0 : count + 1, direction, out);
}

Status Cursor::GoTop() {
  // In shared use other processes may have appended since we last looked.
  if (!file_->exclusive()) {
    Status refreshed = file_->Refresh();
    if (!refreshed.ok()) return refreshed;
  }
  uint32_t r = 0;
  Status s = FirstVisible(+1, &r);
  if (!s.ok()) return s;
  // With no visible record, both end of file and beginning of file hold.
  if (r == 0) {
    SetEof();
    bof_ = true;
    return Status::Ok();
  }
  recno_ = r;
  eof_ = bof_ = false;
  return Status::Ok();
}

Status Cursor::GoBottom() {
  // Without the refresh, records appended by other processes would be missing from the count and
  // the bottom would be too early.
  if (!file_->exclusive()) {
    Status refreshed = file_->Refresh();
    if (!refreshed.ok()) return refreshed;
  }
  uint32_t r = 0;
  Status s = FirstVisible(-1, &r);
  if (!s.ok()) return s;
  if (r == 0) {
    SetEof();
    bof_ = true;
    return Status::Ok();
  }
  recno_ = r;
  eof_ = bof_ = false;
  return Status::Ok();
}

// Hidden is not asked here, so a deleted record can be reached by number even while deleted
// records are hidden.
Status Cursor::GoTo(uint32_t recno) {
  if (recno < 1 || recno > file_->record_count())
    return Status::InvalidArgument(alias_ + ": record " + std::to_string(recno) +
                                   " is out of range 1.." + std::to_string(file_->record_count()));
  // The order moves first; if that fails, recno_ and the flags still describe the old record.
  if (order_) {
    Status s = order_->PositionAt(recno);
    if (!s.ok()) return s;
  }
  recno_ = recno;
  eof_ = bof_ = false;
  return Status::Ok();
}

// Running off either end is not an error: it sets eof_ or bof_ and returns Ok. If a step fails
// partway, the cursor stays on the last record it reached.
Status Cursor::Skip(int64_t n) {
  if (n == 0) return Status::Ok();
  if (n > 0) {
    if (eof_) return Status::Ok();
    bof_ = false;
    for (int64_t i = 0; i < n; ++i) {
      uint32_t r = 0;
      Status s = Step(recno_, +1, &r);
      if (!s.ok()) return s;
      if (r == 0) {
        SetEof();
        return Status::Ok();
      }
      recno_ = r;
    }
    return Status::Ok();
  }
  // Backwards from end of file starts at the last record.
  if (eof_) {
    uint32_t r = 0;
    Status s = FirstVisible(-1, &r);
    if (!s.ok()) return s;
    if (r == 0) {
      bof_ = true;
      return Status::Ok();
    }
    recno_ = r;
    eof_ = false;
    // Landing on the last record uses up one step. From the end of 10 visible records, Skip(-3)
    // goes to 10, then 9, then 8.
    ++n;
  }
  for (int64_t i = 0; i > n; --i) {
    uint32_t r = 0;
    Status s = Step(recno_, -1, &r);
    if (!s.ok()) return s;
    if (r == 0) {
      // Before the first record: bof, positioned on the first record.
      bof_ = true;
      // The failed step ran the order off its start, so it is put back on its first visible entry
      // to match recno_. In record order recno_ has not changed and needs no repair.
      if (order_) {
        uint32_t first = 0;
        s = FirstVisible(+1, &first);
        if (!s.ok()) return s;
        if (first) recno_ = first;
      }
      return Status::Ok();
    }
    recno_ = r;
  }
  return Status::Ok();
}

// The range is tested as well as eof_, so a write never goes to a record number outside the
// current count.
Status Cursor::NeedRecord() const {
  if (eof_ || recno_ < 1 || recno_ > file_->record_count())
    return Status::InvalidArgument(alias_ + ": no current record (end of file)");
  return Status::Ok();
}

// Reports the mark itself, whatever the session hides. An unreadable mark reads as not deleted.
bool Cursor::Deleted() const {
  if (eof_) return false;
  bool deleted = false;
  return file_->IsDeleted(recno_, &deleted).ok() && deleted;
}

Status Cursor::Get(int field, Value* out) const { return file_->Read(recno_, field, out); }

Status Cursor::Get(std::string_view field, Value* out) const {
  const int i = file_->FieldIndex(field);
  if (i < 0) return Status::NotFound(alias_ + ": no field named " + std::string(field));
  return Get(i, out);
}

Status Cursor::Replace(int field, const Value& value) {
  Status s = NeedRecord();
  if (!s.ok()) return s;
  return file_->Write(recno_, field, value);
}

Status Cursor::Replace(std::string_view field, const Value& value) {
  const int i = file_->FieldIndex(field);
  if (i < 0) return Status::NotFound(alias_ + ": no field named " + std::string(field));
  return Replace(i, value);
}

Status Cursor::AppendBlank() { return Append({}); }

// All names are resolved before the file is touched, so an unknown field adds no record.
Status Cursor::Append(const std::vector<std::pair<std::string, Value>>& values) {
  std::vector<std::pair<int, Value>> by_index;
  by_index.reserve(values.size());
  for (const auto& [name, value] : values) {
    const int i = file_->FieldIndex(name);
    if (i < 0) return Status::NotFound(alias_ + ": no field named " + name);
    by_index.emplace_back(i, value);
  }
  uint32_t r = 0;
  Status s = file_->Append(by_index, &r);
  if (!s.ok()) return s;
  // The record already exists at this point; an error from the order leaves the cursor where it
  // was but does not take the record back.
  if (order_) {
    s = order_->PositionAt(r);
    if (!s.ok()) return s;
  }
  recno_ = r;
  eof_ = bof_ = false;
  return Status::Ok();
}

// Only sets the mark. The cursor stays on the record even when deleted records are hidden, so
// Recall can still undo it.
Status Cursor::Delete() {
  Status s = NeedRecord();
  if (!s.ok()) return s;
  return file_->SetDeleted(recno_, true);
}

Status Cursor::Recall() {
  Status s = NeedRecord();
  if (!s.ok()) return s;
  return file_->SetDeleted(recno_, false);
}

// Reads the mark of each record, ignoring the order and the session's setting. On an error *count
// holds a partial tally.
Status Cursor::CountUndeleted(uint32_t* count) const {
  *count = 0;
  const uint32_t n = file_->record_count();
  for (uint32_t r = 1; r <= n; ++r) {
    bool deleted = false;
    Status s = file_->IsDeleted(r, &deleted);
    if (!s.ok()) return s;
    if (!deleted) ++*count;
  }
  return Status::Ok();
}

Status Cursor::SetOrder(std::string_view tag) {
  if (tag.empty()) {
    order_.reset();
    order_name_.clear();
    return Status::Ok();
  }
  StructuralIndex* index = file_->structural_index();
  if (!index) {
    std::string why = file_->index_status().ok() ? "the table has no structural index"
                                                 : file_->index_status().text();
    return Status::NotFound(alias_ + ": no tag " + std::string(tag) + ": " + why);
  }
  // The new order is opened and positioned in a local variable, so on failure the old order and
  // its name stay in force.
  std::unique_ptr<RecordOrder> order;
  Status s = index->OpenOrder(tag, &order);
  if (!s.ok()) return s;
  if (!order) return Status::NotFound(alias_ + ": no tag " + std::string(tag));
  // The current record stays current in the new order.
  if (!eof_ && recno_ >= 1 && recno_ <= file_->record_count()) {
    s = order->PositionAt(recno_);
    if (!s.ok()) return s;
  }
  order_ = std::move(order);
  order_name_.clear();
  for (char c : tag)
    order_name_.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return Status::Ok();
}

// A miss is not an error: it returns Ok with *found false and the cursor at end of file.
Status Cursor::Seek(const Value& key, bool* found, bool exact) {
  *found = false;
  if (!order_) return Status::InvalidArgument(alias_ + ": SEEK needs a controlling index tag");
  uint32_t r = 0;
  bool hit = false;
  Status s = order_->Seek(key, exact, &r, &hit);
  if (!s.ok()) return s;
  // A hidden (deleted) match does not count: the first visible entry after
  // it is found when it still has the key, as FoxPro's SEEK with SET
  // DELETED ON does.
  if (hit && r != 0 && Hidden(r)) {
    // Step passes over further hidden entries too, so one call is enough, but it may land on
    // another key. If the key's entries are records 4 (deleted) and 9, the result is 9; if 4 is
    // its sole entry, the match test fails and the seek misses.
    s = Step(r, +1, &r);
    if (!s.ok()) return s;
    bool matches = false;
    if (r != 0 && order_->CurrentMatches(key, exact, &matches).ok())
      hit = matches;
    else
      hit = false;
  }
  if (!hit || r == 0) {
    SetEof();
    bof_ = false;
    return Status::Ok();
  }
  *found = true;
  recno_ = r;
  eof_ = bof_ = false;
  return Status::Ok();
}

}  // namespace orv::table
