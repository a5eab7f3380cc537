// A table held in memory for the index tests: fields, rows and deletion
// marks, seen by the index layer through its IndexSource interface.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "platform/table/index_tree.h"

namespace orv::table::testing {

// Holds rows and one deletion mark per row, and answers the index layer's read calls from them.
// Record numbers count from 1, so record r sits at position r - 1 of both vectors. The setters
// change the data in place and tell no index, so a test has to report each change to its index
// itself. MemView forwards to a table it does not own, which lets an index own a view while the
// test goes on changing the rows.
class MemTable : public cdx::IndexSource {
 public:
  explicit MemTable(std::vector<FieldDef> fields) : fields_(std::move(fields)) {}

  const std::vector<FieldDef>& Fields() const override { return fields_; }
  // The wanted name is cut to 10 characters and put in capitals before an exact comparison, so
  // "name" finds a field stored as "NAME". No match gives -1.
  int FieldIndex(std::string_view name) const override {
    std::string want(name.substr(0, 10));
    for (char& c : want) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].name == want) return static_cast<int>(i);
    }
    return -1;
  }
  Status Read(uint32_t recno, int field, Value* out) const override {
    if (recno < 1 || recno > rows_.size())
      return Status::InvalidArgument("no record " + std::to_string(recno));
    *out = rows_[recno - 1][static_cast<size_t>(field)];
    return Status::Ok();
  }
  Status IsDeleted(uint32_t recno, bool* deleted) const override {
    if (recno < 1 || recno > rows_.size()) return Status::InvalidArgument("no record");
    *deleted = deleted_[recno - 1];
    return Status::Ok();
  }
  uint32_t RecordCount() const override { return static_cast<uint32_t>(rows_.size()); }
  bool ReadOnly() const override { return false; }
  std::string ToTable(const std::string& utf8) const override { return utf8; }

  // The row count after the push is the new record's number, so the first row gets 1. Both vectors
  // grow together to stay parallel.
  uint32_t Append(std::vector<Value> row) {
    rows_.push_back(std::move(row));
    deleted_.push_back(false);
    return static_cast<uint32_t>(rows_.size());
  }
  void Set(uint32_t recno, int field, Value v) {
    rows_[recno - 1][static_cast<size_t>(field)] = std::move(v);
  }
  void SetDeleted(uint32_t recno, bool d) { deleted_[recno - 1] = d; }
  const Value& Get(uint32_t recno, int field) const {
    return rows_[recno - 1][static_cast<size_t>(field)];
  }
  bool Deleted(uint32_t recno) const { return deleted_[recno - 1]; }

 private:
  std::vector<FieldDef> fields_;
  std::vector<std::vector<Value>> rows_;
  std::vector<bool> deleted_;
};

// A view that shares another MemTable's rows (an index file owns its
// source; the test keeps the data).
class MemView : public cdx::IndexSource {
 public:
  // Only a reference is kept, so the table must outlive the view and whatever owns the view.
  explicit MemView(const MemTable& t) : t_(t) {}
  const std::vector<FieldDef>& Fields() const override { return t_.Fields(); }
  int FieldIndex(std::string_view name) const override { return t_.FieldIndex(name); }
  Status Read(uint32_t r, int f, Value* out) const override { return t_.Read(r, f, out); }
  Status IsDeleted(uint32_t r, bool* d) const override { return t_.IsDeleted(r, d); }
  uint32_t RecordCount() const override { return t_.RecordCount(); }
  bool ReadOnly() const override { return false; }
  std::string ToTable(const std::string& utf8) const override { return utf8; }

 private:
  const MemTable& t_;
};

// Give the name in capitals: FieldIndex folds the name it looks for, not the stored one.
inline FieldDef Field(const char* name, FieldType type, int width, int decimals = 0,
                      bool nullable = false) {
  FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  f.nullable = nullable;
  return f;
}

}  // namespace orv::table::testing
