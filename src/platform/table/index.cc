// The tag-management API over the structural index of a table, and the
// hook the engine calls to attach that index when it opens a table.
#include "platform/table/index.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/file/file.h"
#include "platform/table/index_tree.h"

namespace orv::table {

using file::File;

namespace {

using cdx::IndexFile;
using cdx::Tag;

// Changes tags by collecting the present tag specs, editing that list and having Rebuild write the
// whole index again from the records. The attached index can be there with its file closed, which
// is why callers test both the index and its file. ListTags and HasTag look only at the attached
// index, while CurrentSpecs also tries the file on disk. TagOrderRecords checks a tag against the
// records as it walks and falls back to sorting keys in memory. The path and lookup-key helpers at
// the end need no open table.
cdx::CdxIndex* Attached(TableFile& table) {
  return dynamic_cast<cdx::CdxIndex*>(table.structural_index());
}

std::vector<TagSpec> SpecsOf(IndexFile& file) {
  std::vector<TagSpec> specs;
  for (const Tag& t : file.tags()) {
    specs.push_back(
        {t.name, t.header.expression, t.header.for_expression, t.unique(), t.descending()});
  }
  return specs;
}

// Sizes are compared first because std::equal reads as many characters of b as a has. The casts
// matter: toupper is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Writes the index of `table` anew with `specs` and attaches it.
Status Rebuild(TableFile& table, const std::vector<TagSpec>& specs) {
  // Tested before anything is closed, so a refused call leaves the attached index working.
  if (table.read_only()) return Status::ReadOnly(table.path() + ": table opened read-only");
  const std::string path = StructuralIndexPath(table.path());
  cdx::CdxIndex* attached = Attached(table);
  // Close our handle first: some systems refuse to replace an open file.
  if (attached) attached->Replace(nullptr);
  // No tags means no index: the file goes, the index is detached and the header flag is cleared.
  // Orders still open share the holder, find no file in it and report the index as closed.
  if (specs.empty()) {
    if (File::Exists(path)) {
      Status s = File::Remove(path);
      if (!s.ok()) return s;
    }
    table.set_structural_index(nullptr);
    return table.SetStructuralIndexFlag(false);
  }
  Status s = IndexFile::Build(path, cdx::TableAccess(table), specs);
  if (!s.ok()) {
    // Keep what was there: reopen the old file when it is still in place.
    std::unique_ptr<IndexFile> old;
    // If reopening fails too, the index stays attached but closed, and BeforeChange then refuses
    // changes to the table. The caller gets the error from Build either way.
    if (attached && IndexFile::Open(path, std::make_unique<cdx::TableAccess>(table), &old).ok())
      attached->Replace(std::move(old));
    return s;
  }
  // Set only after Build succeeded, so the header does not announce an index that was never
  // written.
  if (!(s = table.SetStructuralIndexFlag(true)).ok()) return s;
  std::unique_ptr<IndexFile> file;
  if (!(s = IndexFile::Open(path, std::make_unique<cdx::TableAccess>(table), &file)).ok()) return s;
  // The attached object is kept and given the new file, so orders already open on it find their
  // tag again by name; a new object would cut them off.
  if (attached)
    attached->Replace(std::move(file));
  else
    table.set_structural_index(std::make_unique<cdx::CdxIndex>(std::move(file)));
  return Status::Ok();
}

// The tags now in place; an index that exists but could not be opened is
// an error, so that its tags are never dropped unseen.
Status CurrentSpecs(TableFile& table, std::vector<TagSpec>* out) {
  out->clear();
  if (cdx::CdxIndex* a = Attached(table); a && a->file()) {
    *out = SpecsOf(*a->file());
    return Status::Ok();
  }
  // Without the header flag the table counts as having no tags, even when an index file lies
  // beside it.
  if (!table.has_structural_index()) return Status::Ok();
  const std::string path = StructuralIndexPath(table.path());
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return Status::Ok();
  std::unique_ptr<IndexFile> file;
  Status s = IndexFile::Open(path, std::make_unique<cdx::TableAccess>(table), &file);
  if (!s.ok()) return Status(s.code(), "the existing index cannot be read: " + s.text());
  *out = SpecsOf(*file);
  return Status::Ok();
}

}  // namespace

namespace cdx {

static bool IsVisualFoxPro(TableVersion v) {
  return v == TableVersion::kVisualFoxPro || v == TableVersion::kVisualFoxProAutoinc ||
         v == TableVersion::kVisualFoxProVarchar;
}

// The table's own code page number comes first. If it is not known, the header mark decides, with
// 1252 as the fallback for Visual FoxPro tables and 850 for others.
TableAccess::TableAccess(TableFile& table)
    : table_(table), code_page_(CodePage::FromNumber(table.code_page())) {
  if (!code_page_.known()) {
    code_page_ =
        CodePage::FromMark(table.code_page_mark(), IsVisualFoxPro(table.version()) ? 1252 : 850);
  }
}

Status TableAccess::Read(uint32_t recno, int field, Value* out) const {
  Status s = table_.Read(recno, field, out);
  // Text arrives as UTF-8 and is turned back into the table's code page, so that keys are built
  // from the bytes the table uses.
  if (s.ok() && out->is_text()) *out = Value::text(code_page_.FromUtf8(out->as_text()));
  return s;
}

}  // namespace cdx

// Ok with an empty *out means the table has no usable index, either for lack of the flag or of the
// file. A file that is there but does not open is an error.
Status OpenStructuralIndex(TableFile& table, std::unique_ptr<StructuralIndex>* out) {
  out->reset();
  if (!table.has_structural_index()) return Status::Ok();
  const std::string path = StructuralIndexPath(table.path());
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return Status::Ok();  // record order
  std::unique_ptr<IndexFile> file;
  Status s = IndexFile::Open(path, std::make_unique<cdx::TableAccess>(table), &file);
  if (!s.ok()) return s;
  *out = std::make_unique<cdx::CdxIndex>(std::move(file));
  return Status::Ok();
}

// Does not read the old tags first, so it can also replace an index that no longer opens.
Status CreateIndex(TableFile& table, const std::vector<TagSpec>& tags) {
  return Rebuild(table, tags);
}

Status AddTag(TableFile& table, const TagSpec& tag) {
  std::vector<TagSpec> specs;
  Status s = CurrentSpecs(table, &specs);
  if (!s.ok()) return s;
  auto it = std::find_if(specs.begin(), specs.end(),
                         [&](const TagSpec& t) { return SameName(t.name, tag.name); });
  // A replaced tag keeps its place in the list; the others are rebuilt with it.
  if (it != specs.end())
    *it = tag;
  else
    specs.push_back(tag);
  return Rebuild(table, specs);
}

Status DeleteTag(TableFile& table, std::string_view name) {
  std::vector<TagSpec> specs;
  Status s = CurrentSpecs(table, &specs);
  if (!s.ok()) return s;
  auto it = std::find_if(specs.begin(), specs.end(),
                         [&](const TagSpec& t) { return SameName(t.name, name); });
  if (it == specs.end()) return Status::NotFound("tag " + std::string(name) + " not found");
  specs.erase(it);
  return Rebuild(table, specs);
}

Status Reindex(TableFile& table) {
  std::vector<TagSpec> specs;
  Status s = CurrentSpecs(table, &specs);
  if (!s.ok()) return s;
  // Rebuild would take the empty list as an order to delete the file and clear the flag.
  if (specs.empty()) return Status::Ok();
  return Rebuild(table, specs);
}

Status ListTags(TableFile& table, std::vector<TagInfo>* out) {
  out->clear();
  cdx::CdxIndex* a = Attached(table);
  // A closed index gives an empty list and Ok, just like a table without one.
  if (!a || !a->file()) return Status::Ok();
  for (const Tag& t : a->file()->tags()) {
    TagInfo info;
    info.name = t.name;
    info.expression = t.header.expression;
    info.for_expression = t.header.for_expression;
    info.unique = t.unique();
    info.descending = t.descending();
    info.candidate = (t.header.options & cdx::kOptCandidate) != 0;
    info.nullable = (t.header.options & cdx::kOptNullable) != 0;
    info.key_length = t.header.key_length;
    info.collation = "MACHINE";
    out->push_back(std::move(info));
  }
  return Status::Ok();
}

bool HasTag(TableFile& table, std::string_view name) {
  cdx::CdxIndex* a = Attached(table);
  return a && a->file() && a->file()->FindTag(name) != nullptr;
}

namespace {

// The order of `tag` built from the records alone: keys compared as bytes,
// ties by record number, the first of each key for a unique tag, reversed
// for a descending one.
Status OrderInMemory(IndexFile& file, const Tag& tag, uint32_t count, std::vector<uint32_t>* out) {
  std::vector<std::pair<std::string, uint32_t>> keyed;
  keyed.reserve(count);
  for (uint32_t r = 1; r <= count; ++r) {
    std::string key;
    bool indexed = false;
    Status s = file.KeyOf(tag, r, &key, &indexed);
    if (!s.ok()) return s;
    if (indexed) keyed.emplace_back(std::move(key), r);
  }
  std::sort(keyed.begin(), keyed.end());
  // Done before the reversal, while the lowest record number of each key still comes first and is
  // the one std::unique keeps.
  if (tag.unique()) {
    keyed.erase(std::unique(keyed.begin(), keyed.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                keyed.end());
  }
  if (tag.descending()) std::reverse(keyed.begin(), keyed.end());
  out->clear();
  for (const auto& [key, recno] : keyed) out->push_back(recno);
  return Status::Ok();
}

}  // namespace

Status TagOrderRecords(TableFile& table, std::string_view name, std::vector<uint32_t>* out,
                       bool* stale) {
  out->clear();
  *stale = false;
  cdx::CdxIndex* a = Attached(table);
  IndexFile* file = a ? a->file() : nullptr;
  Tag* tag = file ? file->FindTag(name) : nullptr;
  if (tag == nullptr) return Status::NotFound(table.path() + ": no tag " + std::string(name));
  const uint32_t count = table.record_count();
  std::unique_ptr<RecordOrder> order;
  Status s = a->OpenOrder(name, &order);
  if (!s.ok()) return s;
  // The walk, checked as it goes: every record once, and each record's own
  // key in the tag's order.
  bool trusted = true;
  // Record numbers start at 1, so slot 0 is unused and the vector has one more entry than there
  // are records.
  std::vector<bool> seen(size_t{count} + 1, false);
  std::string previous, key;
  uint32_t recno = 0;
  for (s = order->First(&recno); s.ok() && recno != 0 && trusted; s = order->Next(&recno)) {
    bool indexed = false;
    // The range test must come first, as it guards the index into seen. A record met twice also
    // ends the walk, so entries that lead back to earlier ones cannot keep it going forever. A key
    // that cannot be computed only marks the tag stale here.
    if (recno > count || seen[recno] || !file->KeyOf(*tag, recno, &key, &indexed).ok() ||
        !indexed) {
      trusted = false;
      break;
    }
    // Equal keys pass; only a step against the tag's direction counts.
    if (!out->empty() && (tag->descending() ? key > previous : key < previous)) trusted = false;
    seen[recno] = true;
    out->push_back(recno);
    previous.swap(key);
  }
  // A tag of every record holds each one; with a FOR clause or unique keys
  // the count cannot tell, the keys still can.
  if (!s.ok() || (trusted && tag->filter.empty() && !tag->unique() && out->size() != count)) {
    trusted = false;
  }
  if (trusted) return Status::Ok();
  *stale = true;
  return OrderInMemory(*file, *tag, count, out);
}

// The innermost STRTRAN runs first, so the marks go in the same order as in LookupKey. Keep the
// two in step, or sought keys stop matching the stored ones.
std::string LookupKeyExpression(std::string_view column, int width) {
  const std::string c(column);
  return "PADR(CHRTRAN(STRTRAN(STRTRAN(STRTRAN(" + c +
         ",\"\\<\",\"\"),\"\\!\",\"\"),\"\\?\",\"\"),\":=\",\"\")," + std::to_string(width) + ")";
}

std::string LookupKey(std::string_view text) {
  std::string s(text);
  // Order matters, since removing one mark can join characters into another. Backslash, backslash,
  // <, ! loses \< first and then the \! this leaves, and ends empty; backslash, backslash, !, <
  // ends as \<, because that pass is already over.
  for (const char* mark : {"\\<", "\\!", "\\?"}) {
    std::string out;
    size_t at = 0;
    // Each mark is two characters long, hence hit + 2. Text joined by a removal is not searched
    // again for the same mark.
    for (size_t hit; (hit = s.find(mark, at)) != std::string::npos; at = hit + 2)
      out.append(s, at, hit - at);
    out.append(s, at, std::string::npos);
    s = std::move(out);
  }
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ':' || c == '='; }), s.end());
  return s;
}

std::string StructuralIndexPath(const std::string& dbf_path) {
  namespace fs = std::filesystem;
  const fs::path p(dbf_path);
  std::string ext = p.extension().string();
  std::string lower = ext;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool container = lower == ".dbc";
  // The last letter of the extension sets the case tried first: "A.DBF" looks for "A.CDX" and then
  // "A.cdx".
  const bool upper_case = !ext.empty() && std::isupper(static_cast<unsigned char>(ext.back()));
  const std::string want = container ? "dcx" : "cdx";
  std::string want_upper = want;
  for (char& c : want_upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  fs::path first = p, second = p;
  first.replace_extension(upper_case ? want_upper : want);
  second.replace_extension(upper_case ? want : want_upper);
  // With an error code the filesystem calls do not throw; a path that cannot be examined counts as
  // not found.
  std::error_code ec;
  if (fs::exists(first, ec)) return first.string();
  if (fs::exists(second, ec)) return second.string();
  // Any other letter case of the whole name (".Cdx", a renamed table).
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  const std::string stem = first.filename().string();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A path given without a directory comes back without one, not with the "." used for the scan.
    if (SameName(name, stem)) return (p.has_parent_path() ? dir / name : fs::path(name)).string();
  }
  return first.string();
}

}  // namespace orv::table
