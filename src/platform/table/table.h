// Public interface of the dBASE / FoxPro table engine.
//
//   TableFile  one open ".dbf" with its memo file: structure, records, fields.
//   Cursor     a work area: a TableFile opened under an alias, with a current
//              record, an optional controlling index tag and a whole-table lock.
//   Session    the work areas by alias, the selected alias, next free work area
//              and the hiding of deleted records.
//
// Text crosses this interface as UTF-8; the engine converts from and to the
// table's code page. Binary fields (G, W, Q, binary memos) are never converted.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/status.h"
#include "platform/table/value.h"

namespace orv::table {

// Field type letters as stored in the field descriptor.
enum class FieldType : char {
  kCharacter = 'C',
  kNumeric = 'N',
  kFloat = 'F',
  kInteger = 'I',
  kLogical = 'L',
  kDate = 'D',
  kDateTime = 'T',
  kCurrency = 'Y',
  kDouble = 'B',
  kMemo = 'M',
  kGeneral = 'G',
  kBlob = 'W',
  kVarchar = 'V',
  kVarbinary = 'Q',
  kNullFlags = '0',  // the hidden _NullFlags field of Visual FoxPro
};

struct FieldDef {
  std::string name;  // upper case, at most 10 characters
  FieldType type = FieldType::kCharacter;
  int width = 0;
  int decimals = 0;
  bool nullable = false;  // descriptor flag 0x02
  bool binary = false;    // descriptor flag 0x04 (NOCPTRANS / binary memo)
  bool system = false;    // descriptor flag 0x01 (_NullFlags)
  bool autoincrement = false;
  int64_t autoinc_next = 0;
  int autoinc_step = 0;
};

// Version byte (first byte of the ".dbf").
enum class TableVersion : uint8_t {
  kDBase3 = 0x03,
  kDBase3Memo = 0x83,
  kFoxPro2 = 0xFB,
  kFoxPro2Memo = 0xF5,
  kVisualFoxPro = 0x30,
  kVisualFoxProAutoinc = 0x31,
  kVisualFoxProVarchar = 0x32,
};

struct TableSpec {
  TableVersion version = TableVersion::kVisualFoxPro;
  uint8_t code_page_mark = 0x03;  // byte 29; 0x03 = cp1252
  std::vector<FieldDef> fields;   // without _NullFlags; the engine adds it when needed
  uint32_t memo_block_size = 64;
};

struct OpenOptions {
  bool exclusive = false;  // another process's open fails while we hold the file
  // A table without write access (read-only media, permissions) opens for
  // reading only whatever this says; read_only() tells.
  bool read_only = false;
  // Code page of the table's text (437, 850, 1252, ...); 0 = as the header's
  // code-page mark says (a table without a mark: 1252 for Visual FoxPro,
  // 850 for the DOS versions).
  int code_page = 0;
  // Do not attach the structural index (for the index layer's own rebuilds
  // and for structure changes).
  bool skip_structural_index = false;
};

class TableFile;
class StructuralIndex;

// A position in some order over the records of one table (an index tag).
// Every call returns the record number reached, 0 when there is none.
class RecordOrder {
 public:
  virtual ~RecordOrder() = default;
  virtual Status First(uint32_t* recno) = 0;
  virtual Status Last(uint32_t* recno) = 0;
  virtual Status Next(uint32_t* recno) = 0;
  virtual Status Prev(uint32_t* recno) = 0;
  // Make `recno` the current position (after a go-to in record terms).
  virtual Status PositionAt(uint32_t recno) = 0;
  // Finds the first entry whose key equals `key` (exact) or starts with it.
  // On a miss *recno is 0 and the position is past the end.
  virtual Status Seek(const Value& key, bool exact, uint32_t* recno, bool* found) = 0;
  // Whether the entry at the current position matches `key` as Seek
  // compares. Cursor::Seek asks it after stepping over hidden (deleted)
  // matches; an order that cannot tell answers kUnsupported, and the seek
  // then counts as a miss.
  virtual Status CurrentMatches(const Value& key, bool exact, bool* matches) {
    *matches = false;
    return Status::Unsupported("this order cannot compare keys");
  }
};

// The open ".cdx" of a table, provided by the index layer. The table calls
// BeforeChange while a record still holds its old values and AfterChange
// once the new values are written (append: AfterChange only).
class StructuralIndex {
 public:
  virtual ~StructuralIndex() = default;
  virtual Status BeforeChange(uint32_t recno) = 0;
  virtual Status AfterChange(uint32_t recno) = 0;
  // Removes every key of a record that is about to be cut off the table
  // (a transaction undoing its appends).
  virtual Status Forget(uint32_t recno) {
    return Status::Unsupported("this index cannot forget a record");
  }
  virtual Status OpenOrder(std::string_view tag, std::unique_ptr<RecordOrder>* out) = 0;
  virtual std::vector<std::string> TagNames() const = 0;
};

// Opens the ".cdx" beside `table` when its header says it has one; leaves
// *out empty when it has none. Defined by the index layer.
Status OpenStructuralIndex(TableFile& table, std::unique_ptr<StructuralIndex>* out);

// One open table file with its memo file.
class TableFile {
 public:
  static Status Open(const std::string& dbf_path, const OpenOptions& options,
                     std::unique_ptr<TableFile>* out);
  static Status Create(const std::string& dbf_path, const TableSpec& spec,
                       std::unique_ptr<TableFile>* out);
  ~TableFile();

  const std::string& path() const;
  TableVersion version() const;
  uint8_t code_page_mark() const;
  int code_page() const;              // the code page text is converted from
  bool has_structural_index() const;  // header byte 28, bit 0x01
  bool read_only() const;
  bool exclusive() const;
  uint32_t header_length() const;
  uint32_t record_length() const;
  uint8_t table_flags() const;  // header byte 28
  bool in_database() const;     // belongs to a database container (flag 0x04)
  bool has_memo_file() const;
  uint32_t memo_block_size() const;  // 0 without a memo file
  Date last_update() const;          // header bytes 1-3; empty when invalid
  // Why the structural index could not be attached (Ok when it was, or
  // when the table has none). The table then stays in record order.
  const Status& index_status() const;
  // Why a structure-change journal found beside the table was not carried
  // out (Ok when there was none, or it was): one that is not this
  // program's, or any journal at an open for reading only, which changes
  // no file. The table is then read as it is.
  const Status& journal_status() const;

  // The user fields, without _NullFlags.
  const std::vector<FieldDef>& fields() const;
  // Index of a field by name ignoring case; a longer name matches the field
  // named by its first 10 characters. -1 when there is none.
  int FieldIndex(std::string_view name) const;

  uint32_t record_count() const;
  Status IsDeleted(uint32_t recno, bool* deleted) const;
  Status Read(uint32_t recno, int field, Value* out) const;
  // Every field of one record at once (the fast way to walk a table):
  // values->size() becomes fields().size(); values of the same kind keep
  // their storage from the previous call.
  Status ReadRecord(uint32_t recno, std::vector<Value>* values, bool* deleted) const;

  // Reads and writes take record numbers 1..record_count(); Read also takes
  // record_count() + 1, the blank record at end of file. Empty N, F and L
  // values read as null; empty dates as the empty Date.
  Status Write(uint32_t recno, int field, const Value& value);
  Status AppendBlank(uint32_t* recno);
  // Appends one record with the given values (by field index); the other
  // fields are blank, autoincrement fields take their next value.
  Status Append(const std::vector<std::pair<int, Value>>& values, uint32_t* recno);
  Status SetDeleted(uint32_t recno, bool deleted);
  // Re-reads the record count (after other processes appended).
  Status Refresh();

  // Whole-table lock (FLOCK): fails at once when another holder has it.
  Status LockTable();
  void UnlockTable();
  bool table_locked() const;

  // The lock of one record (RLOCK): fails at once with kLocked when another
  // holder has it. Locks of different records do not meet.
  Status LockRecord(uint32_t recno);
  void UnlockRecord(uint32_t recno);

  // For the transaction journal: a record's bytes as stored (deletion mark
  // first), and writing them back with the structural index kept in step.
  Status ReadRawRecord(uint32_t recno, std::string* bytes) const;
  Status WriteRawRecord(uint32_t recno, const std::string& bytes);
  // Drops the records after `count` (their index keys first); the file
  // ends after the last record kept.
  Status TruncateRecords(uint32_t count);
  // Forces what was written to the table and its memo file to the disk.
  Status Sync();

  StructuralIndex* structural_index();
  void set_structural_index(std::unique_ptr<StructuralIndex> index);
  // Sets or clears the structural-index flag in the header.
  Status SetStructuralIndexFlag(bool on);

  struct Impl;

 private:
  explicit TableFile(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class Session;

// A work area.
class Cursor {
 public:
  const std::string& alias() const { return alias_; }
  int work_area() const { return work_area_; }
  TableFile& file() { return *file_; }
  const TableFile& file() const { return *file_; }

  uint32_t recno() const { return recno_; }  // record_count() + 1 at end of file
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  uint32_t record_count() const { return file_->record_count(); }

  // Navigation in the controlling order, hiding deleted records when the
  // session says so.
  Status GoTop();
  Status GoBottom();
  Status GoTo(uint32_t recno);
  Status Skip(int64_t n = 1);

  bool Deleted() const;
  Status Get(int field, Value* out) const;
  Status Get(std::string_view field, Value* out) const;
  Status Replace(int field, const Value& value);
  Status Replace(std::string_view field, const Value& value);
  Status AppendBlank();
  Status Append(const std::vector<std::pair<std::string, Value>>& values);
  Status Delete();
  Status Recall();
  Status CountUndeleted(uint32_t* count) const;

  Status LockTable() { return file_->LockTable(); }
  void UnlockTable() { file_->UnlockTable(); }

  // Controlling tag by name ignoring case; empty name = record order.
  Status SetOrder(std::string_view tag);
  const std::string& order() const { return order_name_; }
  // FoxPro SEEK in the controlling tag; a miss leaves the cursor at end of file.
  Status Seek(const Value& key, bool* found, bool exact = false);

 private:
  friend class Session;
  Cursor(Session* session, std::string alias, int work_area, std::unique_ptr<TableFile> file);

  bool Hidden(uint32_t recno) const;  // deleted while the session hides them
  // Steps from `recno` in `direction` (+1 / -1) to the next visible record
  // of the current order; 0 when there is none.
  Status Step(uint32_t recno, int direction, uint32_t* out);
  Status FirstVisible(int direction, uint32_t* out);  // +1 top, -1 bottom
  void SetEof();
  Status NeedRecord() const;

  Session* session_;
  std::string alias_;
  int work_area_;
  std::unique_ptr<TableFile> file_;
  std::unique_ptr<RecordOrder> order_;
  std::string order_name_;
  uint32_t recno_ = 0;
  bool eof_ = true;
  bool bof_ = true;
};

class Session {
 public:
  Session();
  ~Session();

  // USE path ALIAS alias [SHARED|EXCLUSIVE] in the next free work area,
  // which becomes the selected one; the cursor starts on the first record.
  // An empty alias means the file's base name. A relative path resolves
  // against the process's current folder. The same file may be open under
  // two aliases (each with its own handle and locks).
  Status Use(const std::string& path, const std::string& alias, const OpenOptions& options,
             Cursor** out = nullptr);
  Cursor* Find(std::string_view alias);  // nullptr when the alias is not open
  bool Used(std::string_view alias) { return Find(alias) != nullptr; }
  Status Select(std::string_view alias);
  // SELECT n; 0 selects the next free work area.
  Status SelectArea(int area);
  int selected_area() const { return selected_area_; }
  Cursor* Selected();
  int NextFreeWorkArea() const;
  Status Close(std::string_view alias);
  void CloseAll();

  // SET DELETED ON/OFF: hide records with the deletion mark.
  bool hide_deleted() const { return hide_deleted_; }
  void set_hide_deleted(bool on) { hide_deleted_ = on; }

 private:
  std::map<int, std::unique_ptr<Cursor>> areas_;  // by work area number
  int selected_area_ = 1;
  bool hide_deleted_ = false;
};

// Creates a table from a structure; fails with kExists when the file exists.
Status CreateTable(const std::string& dbf_path, const TableSpec& spec);
// Structure changes; they need the table closed everywhere (exclusive use)
// and keep every record and memo value.
Status AddColumn(const std::string& dbf_path, const FieldDef& field);
Status DropColumn(const std::string& dbf_path, std::string_view field_name);
// Finishes a structure change that a crash interrupted after it was made
// (its journal beside the table says what is left to do); every open of
// the table for writing calls it first. Ok when there is nothing to finish
// or it is finished. A journal that is not one of this program's changes
// of this table, or whose new files differ from what it records, is left
// as it is and nothing is changed: the result is Ok and *refused
// (optional) says why. An error when a change of ours cannot be finished.
Status FinishStructureChange(const std::string& dbf_path, Status* refused = nullptr);

}  // namespace orv::table
