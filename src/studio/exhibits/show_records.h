// What the frame property holder's files share when they read and write the
// show tables: fields of a cursor's current record that forgive a table
// lacking the field (tables of other writers may), the records of a show,
// copies of records and of table structures, and parts of file names.
// (A block that selects other work areas keeps the selection with
// table::KeepSelection, platform/table/keep_selection.h.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/table/index.h"
#include "platform/table/table.h"

namespace orv::show {

// ---- fields of the current record ----

// (Whether the cursor stands on a record: OnRecord, show/show_set.h.)
// A field as text or bytes; empty when the table has no such field.
std::string Field(const table::Cursor& c, std::string_view name);
// The same without blanks at either end.
std::string Trimmed(const table::Cursor& c, std::string_view name);
// Zero, false, blank or missing.
bool FieldEmpty(const table::Cursor& c, std::string_view name);
// Ok when record `recno` of `file` can be read whole, its memo values too;
// otherwise the engine's reason after the table's name and the record
// (a table or memo file that shrank or changed since it was opened).
table::Status CheckRecordReadable(const table::TableFile& file, uint32_t recno);
// A value as a whole number: numbers truncated, texts read; 0 otherwise.
int64_t IntValue(const Value& v);
int64_t IntField(const table::Cursor& c, std::string_view name);
int64_t IntField(const table::TableFile& file, uint32_t recno, int field);
// Replaces a field when the table has it (ok when it has not); tables of
// other writers may lack some of the fields.
table::Status SetField(table::Cursor& c, std::string_view name, const Value& value);

// ---- records and tables of shows ----

// A show number argument: missing, non-numeric or zero gives 0.
int64_t ShowNumber(const Value& show);
// Records of `file` without the deletion mark whose idshow is `idshow`.
std::vector<uint32_t> RecordsOfShow(const table::TableFile& file, int64_t idshow);
// The frames of a show in playing order: by frame number, ties by record.
std::vector<uint32_t> FramesOfShow(const table::TableFile& file, int64_t idshow);
// The first record of a show without the deletion mark; 0 when none.
uint32_t FindShow(const table::TableFile& file, int64_t idshow);
// The values of record `recno` of `from` for every field `to` also has
// (null values are left out: the new record's blank stands for them).
std::vector<std::pair<std::string, Value>> CommonFields(const table::TableFile& from,
                                                        uint32_t recno, const table::TableFile& to);
// Copies record `recno` of `from` into a new record of `to`, which is left
// on it.
table::Status CopyRecord(const table::TableFile& from, uint32_t recno, table::Cursor& to);
// The structure of an open table as a spec for a new one.
table::TableSpec SpecOf(const table::TableFile& file);
// The tags of an open table, followed by those of `standard` that it lacks.
std::vector<table::TagSpec> TagsOf(table::TableFile& file,
                                   const std::vector<table::TagSpec>& standard);
// Creates a table with its tags.
table::Status CreateWithTags(const std::string& path, const table::TableSpec& spec,
                             const std::vector<table::TagSpec>& tags);
// Opens `path` shared as `alias` in a free work area; the selection stays.
table::Status UseShared(table::Session& session, const std::string& path, std::string_view alias);

// ---- parts of file names ----

// The folder of a full file name, with its separator; "" without one.
std::string FolderOf(const std::string& path);
// The folder part of a path compared ignoring case and the kind of separator.
bool SameFolder(const std::string& a, const std::string& b);
// A file name without its extension.
std::string StemOf(const std::string& name);
// The extension of a file-name part without its point; "" without one.
std::string ExtensionOf(const std::string& name);

}  // namespace orv::show
