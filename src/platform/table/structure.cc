// Creating tables and changing their structure. A structure change writes
// a new table beside the old one, copies every record (deletion marks and
// memo values included), then puts the new files in place of the old.
//
// Putting them in place takes several renames, and a crash between two of
// them would pair a table with the other version's memo file. So the new
// files are flushed first, then a journal naming every rename and removal
// still to do, with the size and check value of every new file, is written
// and flushed beside the table (its appearance under its final name is the
// moment the change counts as made), then the steps are done and the
// journal removed. Whoever opens the table for writing next and finds a
// journal does the steps that are left (each one is done at most once: a
// rename whose source is gone is done already); without a journal, the new
// files of an unfinished change are only leftovers and go.
//
// Tables come in show sets from other people, with whatever files beside
// them. So a journal is carried out only when it is one this program wrote
// for this table (structure_journal.h) and the new files it names are the
// ones it describes; an open for reading only never carries one out.
#include <cctype>
#include <vector>

#include "platform/table/dbf_header.h"
#include "platform/file/file.h"
#include "platform/table/index.h"
#include "platform/table/structure_journal.h"
#include "platform/table/table.h"
#include "platform/table/table_paths.h"

namespace orv::table {

using file::File;
using file::ReadRegularFile;

namespace {

constexpr uint64_t kMaxJournalBytes = 1 << 16;

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string NameOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string NewFilePath(const std::string& path) {
  return FolderOf(path) + NewFileName(NameOf(path));
}

Status SyncFile(const std::string& path) {
  std::unique_ptr<File> f;
  Status s = File::Open(path, File::Mode::kReadWrite, &f);
  if (s.ok()) s = f->Sync();
  return s;
}

// The size and check value of a whole file, as the journal records them.
// A file whose size is not `expected_size` (when given) is not read.
Status Measure(const std::string& path, uint64_t* size, uint64_t* check,
               const uint64_t* expected_size = nullptr) {
  std::unique_ptr<File> f;
  Status s = File::Open(path, File::Mode::kRead, &f);
  if (s.ok()) s = f->Size(size);
  if (!s.ok()) return s;
  *check = kFnv1a64Start;
  if (expected_size && *size != *expected_size) return Status::Ok();
  std::vector<char> buffer(1 << 20);
  for (uint64_t at = 0; at < *size;) {
    size_t got = 0;
    s = f->ReadAt(at, buffer.data(), buffer.size(), &got);
    if (!s.ok()) return s;
    if (got == 0) break;
    *check = Fnv1a64(buffer.data(), got, *check);
    at += got;
  }
  return Status::Ok();
}

Status WriteJournal(const std::string& dbf_path, const std::vector<JournalStep>& steps) {
  const std::string text = FormatStructureJournal(NameOf(dbf_path), steps);
  const std::string journal = StructureJournalPath(dbf_path);
  const std::string temp = journal + ".part";
  if (File::Exists(temp)) (void)File::Remove(temp);
  std::unique_ptr<File> f;
  Status s = File::Open(temp, File::Mode::kCreateNew, &f);
  if (!s.ok()) return s;
  s = f->WriteAt(0, text.data(), text.size());
  if (s.ok()) s = f->Sync();
  f.reset();
  if (s.ok()) s = File::Rename(temp, journal);
  if (s.ok()) s = File::SyncFolder(FolderOf(dbf_path));
  if (!s.ok()) (void)File::Remove(temp);
  return s;
}

// Does what is left of the steps; each may have been done already.
Status ApplySteps(const std::string& folder, const std::vector<JournalStep>& steps) {
  for (const JournalStep& st : steps) {
    const bool rename = st.kind == JournalStep::Kind::kRename;
    const std::string path = folder + (rename ? st.from : st.to);
    if (!File::Exists(path)) continue;
    Status s = rename ? File::Rename(path, folder + st.to) : File::Remove(path);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

// Why the journal's steps are not those of a change of this program that
// is left to finish; empty when they are. Every new file it names is there
// with its size and check value, or already in place of the file it
// replaces (a rename is done at most once), and the memo file goes only
// when the table that replaces the old one has none.
std::string NotOurs(const std::string& folder, const std::string& table_name,
                    const std::vector<JournalStep>& steps) {
  bool new_table_has_memo = true;
  for (const JournalStep& st : steps) {
    if (st.kind == JournalStep::Kind::kRemove) {
      if (new_table_has_memo) return "it removes " + st.to + " but the new table has a memo file";
      continue;
    }
    const std::string holder = folder + (File::Exists(folder + st.from) ? st.from : st.to);
    uint64_t size = 0, check = 0;
    const Status s = Measure(holder, &size, &check, &st.size);
    if (!s.ok()) return "its new file for " + st.to + " cannot be read: " + s.ToString();
    if (size != st.size)
      return holder + " has " + std::to_string(size) + " bytes, the new file it names " +
             std::to_string(st.size);
    if (check != st.check)
      return holder + " is not the new file it names (the check value differs)";
    if (st.to != table_name) continue;
    std::unique_ptr<File> f;
    uint8_t head[kDbfHeaderSize];
    size_t got = 0;
    if (File::Open(holder, File::Mode::kRead, &f).ok() &&
        f->ReadAt(0, head, sizeof head, &got).ok() && got == sizeof head)
      new_table_has_memo = DbfHeader::Parse(head).has_memo();
  }
  return {};
}

std::string Upper(std::string_view s) {
  std::string out;
  for (char c : s) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return out;
}

// Reads the database back-link of a Visual FoxPro table (263 bytes before
// the first record), so that a rewritten table keeps belonging to its
// database.
Status ReadBacklink(const TableFile& t, std::vector<uint8_t>* out) {
  out->clear();
  const auto v = static_cast<uint8_t>(t.version());
  if (v != 0x30 && v != 0x31 && v != 0x32) return Status::Ok();
  if (t.header_length() < kDbfHeaderSize + kVfpBacklinkSize) return Status::Ok();
  std::unique_ptr<File> f;
  Status s = File::Open(t.path(), File::Mode::kRead, &f);
  if (!s.ok()) return s;
  out->resize(kVfpBacklinkSize);
  size_t got = 0;
  s = f->ReadAt(t.header_length() - kVfpBacklinkSize, out->data(), out->size(), &got);
  if (!s.ok()) return s;
  if (got != kVfpBacklinkSize) out->clear();
  return Status::Ok();
}

// Rewrites the table at `path` with `fields`; `source_of[i]` is the old
// field index that new field i copies, or -1 for a new, blank field.
Status Rewrite(const std::string& path, const std::vector<FieldDef>& fields,
               const std::vector<int>& source_of) {
  OpenOptions exclusive;
  exclusive.exclusive = true;
  exclusive.skip_structural_index = true;
  std::unique_ptr<TableFile> old;
  Status s = TableFile::Open(path, exclusive, &old);
  if (!s.ok()) return s;

  TableSpec spec;
  spec.version = old->version();
  spec.code_page_mark = old->code_page_mark();
  spec.fields = fields;
  if (old->memo_block_size() != 0) spec.memo_block_size = old->memo_block_size();
  bool varlength = false;
  for (const auto& f : fields)
    varlength = varlength || f.type == FieldType::kVarchar || f.type == FieldType::kVarbinary;
  if (varlength) spec.version = TableVersion::kVisualFoxProVarchar;
  if (spec.version == TableVersion::kDBase3Memo) spec.version = TableVersion::kDBase3;

  const std::string temp = NewFilePath(path);
  // Leftovers of a change that never reached its journal (the open above
  // finished any that did).
  if (File::Exists(temp)) (void)File::Remove(temp);
  if (File::Exists(MemoPathFor(temp, false))) (void)File::Remove(MemoPathFor(temp, false));
  std::unique_ptr<TableFile> fresh;
  s = TableFile::Create(temp, spec, &fresh);
  if (!s.ok()) return s;
  auto cleanup = [&] {
    fresh.reset();
    (void)File::Remove(temp);
    const std::string memo = MemoPathFor(temp, false);
    if (File::Exists(memo)) (void)File::Remove(memo);
  };

  std::vector<std::pair<int, Value>> values;
  for (uint32_t r = 1; r <= old->record_count(); ++r) {
    values.clear();
    for (size_t i = 0; i < fields.size(); ++i) {
      if (source_of[i] < 0) continue;
      Value v;
      s = old->Read(r, source_of[i], &v);
      if (!s.ok()) {
        cleanup();
        return s;
      }
      values.emplace_back(static_cast<int>(i), std::move(v));
    }
    uint32_t n = 0;
    bool deleted = false;
    s = fresh->Append(values, &n);
    if (s.ok()) s = old->IsDeleted(r, &deleted);
    if (s.ok() && deleted) s = fresh->SetDeleted(n, true);
    if (!s.ok()) {
      cleanup();
      return s;
    }
  }
  const bool had_index = old->has_structural_index();
  if (had_index) s = fresh->SetStructuralIndexFlag(true);
  std::vector<uint8_t> backlink;
  if (s.ok()) s = ReadBacklink(*old, &backlink);
  const bool new_memo = fresh->has_memo_file();
  const uint32_t fresh_header = fresh->header_length();
  fresh.reset();
  if (s.ok() && !backlink.empty() && fresh_header >= kDbfHeaderSize + kVfpBacklinkSize) {
    std::unique_ptr<File> f;
    s = File::Open(temp, File::Mode::kReadWrite, &f);
    if (s.ok()) s = f->WriteAt(fresh_header - kVfpBacklinkSize, backlink.data(), backlink.size());
  }
  const bool old_memo = old->has_memo_file();
  const std::string old_memo_path = MemoPathFor(path, false);
  old.reset();
  if (!s.ok()) {
    cleanup();
    return s;
  }
  // Every byte of the new files on disk before the journal says to use them,
  // and their sizes and check values in it, so that only these files are
  // ever put in place by it.
  s = SyncFile(temp);
  if (s.ok() && new_memo) s = SyncFile(MemoPathFor(temp, false));
  std::vector<JournalStep> steps;
  auto replace = [&](const std::string& from, const std::string& to) {
    JournalStep st;
    st.from = NameOf(from);
    st.to = NameOf(to);
    if (s.ok()) s = Measure(from, &st.size, &st.check);
    steps.push_back(std::move(st));
  };
  if (new_memo) replace(MemoPathFor(temp, false), old_memo_path);
  replace(temp, path);
  if (old_memo && !new_memo) {
    JournalStep st;
    st.kind = JournalStep::Kind::kRemove;
    st.to = NameOf(old_memo_path);
    steps.push_back(std::move(st));
  }
  if (s.ok()) s = WriteJournal(path, steps);
  if (!s.ok()) {
    cleanup();
    return s;
  }
  // From here on the change is made: a failure leaves the journal for the
  // next open to finish with.
  s = ApplySteps(FolderOf(path), steps);
  if (!s.ok()) return s;
  s = File::SyncFolder(FolderOf(path));
  if (!s.ok()) return s;
  return File::Remove(StructureJournalPath(path));
}

// True when `expression` names `field` (as a field, not as a function).
bool UsesField(std::string_view expression, std::string_view field) {
  const std::string wanted = Upper(field);
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (size_t i = 0; i < expression.size();) {
    if (!word(expression[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < expression.size() && word(expression[end])) ++end;
    size_t next = end;
    while (next < expression.size() && expression[next] == ' ') ++next;
    const bool call = next < expression.size() && expression[next] == '(';
    // "alias.field" names the field too; only the part after the dot counts.
    if (!call && Upper(expression.substr(i, end - i)) == wanted) return true;
    i = end;
  }
  return false;
}

// Takes away the tags whose key or filter uses `field`, so that the index
// still opens, with its other tags, once the field is gone.
Status DropTagsUsing(const std::string& path, std::string_view field) {
  OpenOptions exclusive;
  exclusive.exclusive = true;
  std::unique_ptr<TableFile> t;
  Status s = TableFile::Open(path, exclusive, &t);
  if (!s.ok()) return s;
  if (!t->has_structural_index() || !t->index_status().ok()) return Status::Ok();
  std::vector<TagInfo> tags;
  s = ListTags(*t, &tags);
  if (!s.ok()) return s;
  for (const TagInfo& tag : tags) {
    if (!UsesField(tag.expression, field) && !UsesField(tag.for_expression, field)) continue;
    s = DeleteTag(*t, tag.name);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

Status CheckClosedTable(const std::string& path, std::unique_ptr<TableFile>* out) {
  OpenOptions options;
  options.exclusive = true;
  options.skip_structural_index = true;
  return TableFile::Open(path, options, out);
}

}  // namespace

Status FinishStructureChange(const std::string& dbf_path, Status* refused) {
  if (refused) *refused = Status::Ok();
  const std::string journal = StructureJournalPath(dbf_path);
  if (!File::Exists(journal)) return Status::Ok();
  const std::string folder = FolderOf(dbf_path);
  // A journal this program did not write for this change (one shipped with
  // a set, say) is left as it is, and so is every other file.
  auto refuse = [&](const std::string& why) {
    if (refused)
      *refused =
          Status::Corrupt(journal + ": not carried out, " + why + "; the table is read as it is");
    return Status::Ok();
  };
  std::string text;
  Status s = ReadRegularFile(journal, kMaxJournalBytes, &text);
  if (!s.ok()) return refuse(s.ToString());
  std::vector<JournalStep> steps;
  s = ParseStructureJournal(text, NameOf(dbf_path), &steps);
  if (!s.ok()) return refuse(s.text());
  const std::string why = NotOurs(folder, NameOf(dbf_path), steps);
  if (!why.empty()) return refuse(why);
  s = ApplySteps(folder, steps);
  if (s.ok()) s = File::SyncFolder(folder);
  if (s.ok()) s = File::Remove(journal);
  if (!s.ok())
    return Status(s.code(),
                  dbf_path + ": an interrupted structure change cannot be finished: " + s.text());
  return Status::Ok();
}

Status CreateTable(const std::string& dbf_path, const TableSpec& spec) {
  std::unique_ptr<TableFile> t;
  return TableFile::Create(dbf_path, spec, &t);
}

Status AddColumn(const std::string& dbf_path, const FieldDef& field) {
  std::unique_ptr<TableFile> t;
  Status s = CheckClosedTable(dbf_path, &t);
  if (!s.ok()) return s;
  if (t->FieldIndex(field.name) >= 0 && Upper(field.name).size() <= 10)
    return Status::Exists(dbf_path + ": a field named " + Upper(field.name) + " exists already");
  std::vector<FieldDef> fields = t->fields();
  std::vector<int> source_of;
  for (size_t i = 0; i < fields.size(); ++i) source_of.push_back(static_cast<int>(i));
  fields.push_back(field);
  source_of.push_back(-1);
  t.reset();
  return Rewrite(dbf_path, fields, source_of);
}

Status DropColumn(const std::string& dbf_path, std::string_view field_name) {
  std::unique_ptr<TableFile> t;
  Status s = CheckClosedTable(dbf_path, &t);
  if (!s.ok()) return s;
  const int drop = t->FieldIndex(field_name);
  if (drop < 0) return Status::NotFound(dbf_path + ": no field named " + std::string(field_name));
  if (t->fields().size() == 1)
    return Status::InvalidArgument(dbf_path + ": cannot drop the only field");
  std::vector<FieldDef> fields;
  std::vector<int> source_of;
  for (size_t i = 0; i < t->fields().size(); ++i) {
    if (static_cast<int>(i) == drop) continue;
    fields.push_back(t->fields()[i]);
    source_of.push_back(static_cast<int>(i));
  }
  const bool indexed = t->has_structural_index();
  const std::string dropped = t->fields()[static_cast<size_t>(drop)].name;
  t.reset();
  if (indexed) {
    s = DropTagsUsing(dbf_path, dropped);
    if (!s.ok()) return s;
  }
  return Rewrite(dbf_path, fields, source_of);
}

}  // namespace orv::table
