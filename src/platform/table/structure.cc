// Creating tables and changing their structure. A structure change writes
// a new table beside the old one, copies every record (deletion marks and
// memo values included), then puts the new files in place of the old.
#include <cctype>
#include <vector>

#include "platform/table/dbf_header.h"
#include "platform/table/file.h"
#include "platform/table/table.h"
#include "platform/table/table_paths.h"

namespace orv::table {
namespace {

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

  const std::string temp = WithExtension(path, "") + "_orvnew" +
                           path.substr(WithExtension(path, "").size());
  if (File::Exists(temp)) (void)File::Remove(temp);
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
  // The memo file first: until the table is replaced, the old table with
  // its old memo file is still whole on disk.
  if (new_memo) {
    s = File::Rename(MemoPathFor(temp, false), old_memo_path);
    if (!s.ok()) {
      cleanup();
      return s;
    }
  }
  s = File::Rename(temp, path);
  if (!s.ok()) return s;
  if (old_memo && !new_memo) (void)File::Remove(old_memo_path);
  return Status::Ok();
}

Status CheckClosedTable(const std::string& path, std::unique_ptr<TableFile>* out) {
  OpenOptions options;
  options.exclusive = true;
  options.skip_structural_index = true;
  return TableFile::Open(path, options, out);
}

}  // namespace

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
  t.reset();
  return Rewrite(dbf_path, fields, source_of);
}

}  // namespace orv::table
