/*
 * Reads, finds, copies and creates the records and tables of slide shows, and cuts file names into
 * parts. Cursor fields are read through one check that turns a failed read into an empty value,
 * and the whole-number readers end in IntValue. The record searches build on each other:
 * RecordsOfShow scans the table, FramesOfShow sorts what it finds and FindShow takes its first
 * entry. CopyRecord appends what CommonFields collects, while SpecOf and TagsOf describe an open
 * table in the form CreateWithTags takes. No state is kept here between calls.
 */
#include "studio/exhibits/show_records.h"

#include <algorithm>

#include "app/globals.h"
#include "app/log.h"
#include "show/media_names.h"
#include "show/text_util.h"

namespace orv::show {

using table::Status;

namespace {

// A field that cannot be read (its table or memo file shrank or is damaged)
// reads as empty, so that its frame is skipped; the reason goes to the log.
// A table that simply lacks the field is no failure.
bool Readable(const Status& s) {
  if (s.ok()) return true;
  if (s.code() == table::Code::kIoError || s.code() == table::Code::kCorrupt)
    app::SLog(app::gclogfile, app::kLogFailure, s.ToString());
  return false;
}

}  // namespace

std::string Field(const table::Cursor& c, std::string_view name) {
  Value v;
  if (!Readable(c.Get(name, &v))) return {};
  return v.text_or_bytes();
}

std::string Trimmed(const table::Cursor& c, std::string_view name) {
  return std::string(TrimBlanks(Field(c, name)));
}

// The kind of the value picks the test, so the number 0 is empty but the text "0" is not. A field
// that cannot be read counts as empty.
bool FieldEmpty(const table::Cursor& c, std::string_view name) {
  Value v;
  if (!Readable(c.Get(name, &v))) return true;
  if (v.is_numeric()) return v.to_double() == 0;
  if (v.kind() == Value::Kind::Logical) return !v.as_logical();
  return TrimBlanks(v.text_or_bytes()).empty();
}

// Reads the whole record only for its status and drops the values. The status code is passed on
// unchanged, so callers can still branch on it; just the text is extended.
Status CheckRecordReadable(const table::TableFile& file, uint32_t recno) {
  std::vector<Value> values;
  bool deleted = false;
  const Status s = file.ReadRecord(recno, &values, &deleted);
  if (s.ok()) return s;
  return Status(s.code(),
                file.path() + ", record " + std::to_string(recno) + " cannot be read: " + s.text());
}

int64_t IntValue(const Value& v) {
  if (v.kind() == Value::Kind::Integer) return v.as_integer();
  // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
  if (v.is_numeric()) return static_cast<int64_t>(v.to_double());
  if (v.is_text()) return ReadInteger(v.as_text());
  return 0;
}

int64_t IntField(const table::Cursor& c, std::string_view name) {
  Value v;
  if (!Readable(c.Get(name, &v))) return 0;
  return IntValue(v);
}

// Takes the result of FieldIndex unchecked: a negative index, meaning no such column, gives 0
// before the file is read. Unlike the cursor overload, a failed read is not logged.
int64_t IntField(const table::TableFile& file, uint32_t recno, int field) {
  Value v;
  if (field < 0 || !file.Read(recno, field, &v).ok()) return 0;
  return IntValue(v);
}

Status SetField(table::Cursor& c, std::string_view name, const Value& value) {
  if (c.file().FieldIndex(name) < 0) return Status::Ok();
  return c.Replace(name, value);
}

// Text is turned down here although IntValue would read it: the number 12 gives 12, the text "12"
// gives 0.
int64_t ShowNumber(const Value& show) { return show.is_numeric() ? IntValue(show) : 0; }

// Scans the table without an index, so the result ascends by record number; FindShow relies on
// that order. Records are numbered from 1, hence the inclusive upper bound. A record whose
// deletion mark cannot be read is skipped, and an idshow that cannot be read counts as 0.
std::vector<uint32_t> RecordsOfShow(const table::TableFile& file, int64_t idshow) {
  std::vector<uint32_t> out;
  const int field = file.FieldIndex("idshow");
  if (field < 0) return out;
  for (uint32_t r = 1; r <= file.record_count(); ++r) {
    bool deleted = false;
    if (!file.IsDeleted(r, &deleted).ok() || deleted) continue;
    if (IntField(file, r, field) == idshow) out.push_back(r);
  }
  return out;
}

std::vector<uint32_t> FramesOfShow(const table::TableFile& file, int64_t idshow) {
  std::vector<uint32_t> recnos = RecordsOfShow(file, idshow);
  const int frame = file.FieldIndex("frame");
  std::vector<std::pair<int64_t, uint32_t>> keyed;
  keyed.reserve(recnos.size());
  // Pairs compare by frame number first and record number second. Frames 2, 1, 2 in records 3, 9,
  // 5 come out as records 9, 3, 5. Without a frame column each key is 0 and record order remains.
  for (uint32_t r : recnos) keyed.emplace_back(IntField(file, r, frame), r);
  std::sort(keyed.begin(), keyed.end());
  recnos.clear();
  for (const auto& k : keyed) recnos.push_back(k.second);
  return recnos;
}

// 0 is free to mean "none" because record numbers start at 1.
uint32_t FindShow(const table::TableFile& file, int64_t idshow) {
  const std::vector<uint32_t> found = RecordsOfShow(file, idshow);
  return found.empty() ? 0 : found.front();
}

std::vector<std::pair<std::string, Value>> CommonFields(const table::TableFile& from,
                                                        uint32_t recno,
                                                        const table::TableFile& to) {
  std::vector<std::pair<std::string, Value>> out;
  std::vector<Value> values;
  bool deleted = false;
  // An unreadable record gives the same empty list as two tables with no field in common;
  // CheckRecordReadable tells the cases apart.
  if (!from.ReadRecord(recno, &values, &deleted).ok()) return out;
  for (size_t i = 0; i < from.fields().size() && i < values.size(); ++i) {
    const std::string& name = from.fields()[i].name;
    if (to.FieldIndex(name) < 0 || values[i].is_null()) continue;
    out.emplace_back(name, values[i]);
  }
  return out;
}

Status CopyRecord(const table::TableFile& from, uint32_t recno, table::Cursor& to) {
  return to.Append(CommonFields(from, recno, to.file()));
}

table::TableSpec SpecOf(const table::TableFile& file) {
  table::TableSpec spec;
  spec.version = file.version();
  spec.code_page_mark = file.code_page_mark();
  spec.fields = file.fields();
  // A block size of 0 is not copied, so the spec keeps its own default.
  if (file.memo_block_size() != 0) spec.memo_block_size = file.memo_block_size();
  return spec;
}

// The table's own tags come first and win: a standard tag is added only if no tag has its name,
// ignoring case, even when the expressions differ. If the tags cannot be listed, the result is the
// standard set.
std::vector<table::TagSpec> TagsOf(table::TableFile& file,
                                   const std::vector<table::TagSpec>& standard) {
  std::vector<table::TagSpec> tags;
  std::vector<table::TagInfo> infos;
  if (table::ListTags(file, &infos).ok()) {
    for (const table::TagInfo& info : infos) {
      table::TagSpec tag;
      tag.name = info.name;
      tag.expression = info.expression;
      tag.for_expression = info.for_expression;
      tag.unique = info.unique;
      tag.descending = info.descending;
      tags.push_back(std::move(tag));
    }
  }
  for (const table::TagSpec& want : standard) {
    const bool present = std::any_of(tags.begin(), tags.end(), [&](const table::TagSpec& t) {
      return EqualsIgnoreCase(t.name, want.name);
    });
    if (!present) tags.push_back(want);
  }
  return tags;
}

// The new table's handle is dropped on return, so a caller that wants to work with the table opens
// it by path.
Status CreateWithTags(const std::string& path, const table::TableSpec& spec,
                      const std::vector<table::TagSpec>& tags) {
  std::unique_ptr<table::TableFile> file;
  Status s = table::TableFile::Create(path, spec, &file);
  if (!s.ok()) return s;
  return table::CreateIndex(*file, tags);
}

Status UseShared(table::Session& session, const std::string& path, std::string_view alias) {
  const int area = session.selected_area();
  (void)session.SelectArea(0);
  // The status is kept while the former area is selected again, so the selection is restored after
  // a failed open too.
  Status s = session.Use(path, std::string(alias), table::OpenOptions());
  (void)session.SelectArea(area);
  return s;
}

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool SameFolder(const std::string& a, const std::string& b) {
  // Both names are brought to one form first: "C:\Show\" and "c:/show" each become "c:/show".
  // Trailing separators go, but a lone "/" stays, so the root does not turn into an empty name.
  auto norm = [](std::string s) {
    for (char& c : s) c = c == '\\' ? '/' : FoldCase(c);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  return norm(a) == norm(b);
}

// Cuts at the last point: "a.b.jpg" gives "a.b". A leading point starts no extension, so ".ssv"
// stays whole. Pass the name without its folder, since a point in a folder name would be found as
// well.
std::string StemOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ExtensionOf(const std::string& name) {
  const std::string part = FileNamePart(name);
  const size_t dot = part.rfind('.');
  return dot == std::string::npos ? std::string() : part.substr(dot + 1);
}

}  // namespace orv::show
