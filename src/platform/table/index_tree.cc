/*
 * Reads, searches, changes and rebuilds a compound index: one file holding a directory of tags,
 * where a tag is a B-tree of keys paired with record numbers. Opening decodes the directory and
 * compiles the tags' expressions, and that has to succeed before a tag can be searched. Searches
 * go from the root to a leaf and then follow the sibling links between leaves. Inserts and
 * removals keep the path they came down, change the leaf in memory, and write the effects back up
 * that path. A full rebuild doesn't touch an open index: it lays the file out in memory from
 * sorted keys and swaps it in by rename. All offsets are 32-bit, and the known file size bounds
 * the pointers that are followed as well as the loop checks.
 */
#include "platform/table/index_tree.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace orv::table::cdx {

using file::File;

// ------------------------------------------------------------ record access

namespace {

std::string HexOffset(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", v);
  return b;
}

// Orders by key bytes first and record number second, so equal keys still have one definite place
// in the tree. Bytes compare as unsigned values, which agrees with the memcmp order that Build
// sorts by.
int Compare(const std::string& a, uint32_t ra, const std::string& b, uint32_t rb) {
  const int c = a.compare(b);
  if (c != 0) return c < 0 ? -1 : 1;
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

// Key cut to `n` bytes compared with `prefix`.
int ComparePrefix(const std::string& key, const std::string& prefix) {
  // Only the first prefix.size() bytes of the key take part, so "SMITH" against "SM" gives 0. A
  // key that runs out before the prefix does counts as smaller.
  const int c = key.compare(0, prefix.size(), prefix);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Upper limit on the nodes in one root-to-leaf path; Descend reports corruption instead of going
// deeper.
constexpr size_t kMaxDepth = 40;

}  // namespace

// ------------------------------------------------------------ tags

// The key type of an expression of `kind` and the bytes of its value; a text
// key is `text_length` bytes. False for a kind no key is made of.
static bool KeyOfKind(Value::Kind kind, int text_length, KeyType* type, int* body) {
  // text_length matters only for Text; the other kinds have a fixed size. When the result is
  // false, neither output has been written.
  switch (kind) {
    case Value::Kind::Text:
      *type = KeyType::kCharacter;
      *body = text_length;
      return true;
    case Value::Kind::Number:
    case Value::Kind::Currency:
      *type = KeyType::kNumeric;
      *body = 8;
      return true;
    case Value::Kind::Integer:
      *type = KeyType::kInteger;
      *body = 4;
      return true;
    case Value::Kind::Date:
      *type = KeyType::kDate;
      *body = 8;
      return true;
    case Value::Kind::DateTime:
      *type = KeyType::kDateTime;
      *body = 8;
      return true;
    case Value::Kind::Logical:
      *type = KeyType::kLogical;
      *body = 1;
      return true;
    default:
      return false;
  }
}

// Works on a local tag and moves it to *out at the very end, so a failure leaves *out as it was.
// The header offset and root stay unset here, because Build knows them only once it has laid out
// the nodes.
Status MakeTag(const TagSpec& spec, const RecordAccess& access, Tag* out) {
  Tag t;
  for (char c : spec.name)
    t.name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  // The first character must be a letter or underscore: "2ND" is refused, "_2ND" is accepted. The
  // name is already upper case at this point, which lets Build find clashes by plain comparison.
  if (t.name.empty() || t.name.size() > static_cast<size_t>(kDirectoryKeyLength) ||
      !(std::isalpha(static_cast<unsigned char>(t.name[0])) || t.name[0] == '_') ||
      !std::all_of(t.name.begin(), t.name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
      })) {
    return Status::InvalidArgument("tag name \"" + spec.name +
                                   "\" is not 1 to 10 letters, digits or underscores");
  }
  Status s = Expression::Compile(spec.expression, access, &t.key);
  if (!s.ok()) return s;
  if (!spec.for_expression.empty()) {
    s = Expression::Compile(spec.for_expression, access, &t.filter);
    if (!s.ok()) return s;
    // KeyOf reads the filter's result as a logical, so an expression of another type is turned
    // down here and not once per record.
    if (t.filter.type().kind != Value::Kind::Logical) {
      return Status::InvalidArgument("FOR expression \"" + spec.for_expression +
                                     "\" is not logical");
    }
  }
  const ExprType& type = t.key.type();
  KeyFormat f;
  f.nullable = type.nullable;
  int body = 0;
  if (!KeyOfKind(type.kind, type.width, &f.type, &body)) {
    return Status::InvalidArgument("expression \"" + spec.expression +
                                   "\" cannot form an index key");
  }
  // A nullable key carries one extra byte, so a nullable number takes 8 + 1 = 9 bytes. The upper
  // limit applies to this total, the lower one to the value bytes alone.
  f.length = body + (f.nullable ? 1 : 0);
  if (body <= 0 || f.length > kMaxKeyLength) {
    return Status::InvalidArgument("key of \"" + spec.expression + "\" is " +
                                   std::to_string(f.length) + " bytes; a key holds 1 to " +
                                   std::to_string(kMaxKeyLength));
  }
  t.format = f;
  t.header.key_length = static_cast<uint16_t>(f.length);
  // These flags are what a later open has to go on: BindTag takes nullability from kOptNullable in
  // the stored header, not from the expression.
  t.header.options = kOptCompact | kOptCompound | (spec.unique ? kOptUnique : 0) |
                     (f.nullable ? kOptNullable : 0) | (spec.for_expression.empty() ? 0 : kOptFor);
  t.header.descending = spec.descending;
  t.header.expression = spec.expression;
  t.header.for_expression = spec.for_expression;
  *out = std::move(t);
  return Status::Ok();
}

// Binds a tag read from a file: expressions must compile, and the key the
// expression gives must fit the stored key length.
static Status BindTag(const RecordAccess& access, Tag* t) {
  // A stored expression that does not compile is reported as Unsupported, while a key length that
  // contradicts the expression is reported as Corrupt.
  Status s = Expression::Compile(t->header.expression, access, &t->key);
  if (!s.ok()) return Status::Unsupported(t->Where() + ": " + s.text());
  if (!t->header.for_expression.empty()) {
    s = Expression::Compile(t->header.for_expression, access, &t->filter);
    if (!s.ok()) return Status::Unsupported(t->Where() + " FOR clause: " + s.text());
  }
  const ExprType& type = t->key.type();
  KeyFormat f;
  f.nullable = (t->header.options & kOptNullable) != 0;
  f.length = t->header.key_length;
  int body = 0;
  if (!KeyOfKind(type.kind, f.value_length(), &f.type, &body)) {
    return Status::Unsupported(t->Where() + ": expression \"" + t->header.expression +
                               "\" gives no key");
  }
  // For text the body is the stored value length itself, so only the test for zero or less can
  // fail. The other kinds must match exactly: a numeric expression needs 8 value bytes, and a
  // header that leaves 10 is rejected.
  if (body <= 0 || body != f.value_length()) {
    return Status::Corrupt(t->Where() + ": key length " + std::to_string(f.length) +
                           " does not fit the " + KeyTypeName(f.type) + " key of \"" +
                           t->header.expression + "\"");
  }
  t->format = f;
  return Status::Ok();
}

// ------------------------------------------------------------ file

IndexFile::IndexFile(std::string path, std::unique_ptr<IndexSource> source)
    : path_(std::move(path)), access_(std::move(source)) {}

IndexFile::~IndexFile() { Close(); }

// Once this has run, nothing that reads or writes nodes may be called, since those methods use
// file_ without testing it. Closing twice does no harm.
void IndexFile::Close() { file_.reset(); }

// Compares without regard to case and returns null when no tag matches. The pointer refers to an
// element of tags_, so it must not be kept across LoadDirectory, which clears and refills that
// container.
Tag* IndexFile::FindTag(std::string_view name) {
  for (Tag& t : tags_) {
    if (t.name.size() == name.size() &&
        std::equal(t.name.begin(), t.name.end(), name.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        })) {
      return &t;
    }
  }
  return nullptr;
}

// An offset is accepted if it is a multiple of the node size, is not block 0, and has a whole node
// before the end of the file. With 512-byte nodes and a 3072-byte file, 2560 passes while 700 and
// 3072 fail. The sum is taken in 64 bits so that a huge offset cannot wrap round and pass.
Status IndexFile::CheckOffset(uint32_t offset, const std::string& what) const {
  if (offset == kNoNode || offset % kNodeSize != 0 || offset < kNodeSize ||
      uint64_t{offset} + kNodeSize > size_) {
    return Status::Corrupt(path_ + ": " + what + " points to " + HexOffset(offset) +
                           ", outside the file (" + std::to_string(size_) + " bytes)");
  }
  return Status::Ok();
}

// Asks for write access unless the source is read-only, and falls back to a read-only open if that
// fails. The fallback clears writable_, so later changes are refused with ReadOnly before they
// reach the file. *out is set only after the directory has loaded.
Status IndexFile::Open(const std::string& path, std::unique_ptr<IndexSource> source,
                       std::unique_ptr<IndexFile>* out) {
  const bool read_only = source->ReadOnly();
  std::unique_ptr<IndexFile> f(new IndexFile(path, std::move(source)));
  f->writable_ = !read_only;
  Status s = File::Open(path, f->writable_ ? File::Mode::kReadWrite : File::Mode::kRead, &f->file_);
  if (!s.ok() && f->writable_) {
    f->writable_ = false;
    s = File::Open(path, File::Mode::kRead, &f->file_);
  }
  // A missing file comes back with its status untouched; other failures keep their code and gain
  // the path in the text.
  if (!s.ok())
    return s.code() == Code::kNotFound
               ? s
               : Status(s.code(), path + ": cannot open the index file: " + s.text());
  uint64_t end = 0;
  if (!(s = f->file_->Size(&end)).ok()) return s;
  // 0xFFFFFE00 is 2^32 - 512, the last 512-byte boundary a 32-bit offset can express. Stopping
  // here makes the cast below lossless.
  if (end > 0xFFFFFE00ull) return Status::Unsupported(path + ": index larger than 4 GiB");
  f->size_ = static_cast<uint32_t>(end);
  s = f->LoadDirectory();
  if (!s.ok()) return s;
  *out = std::move(f);
  return Status::Ok();
}

// The directory is itself a tree whose keys are tag names and whose record numbers are the file
// offsets of the tag headers. That lets the ordinary tree walk read it before any tag is known. If
// a tag fails to load, tags_ is left partly filled, and Open then drops the whole object.
Status IndexFile::LoadDirectory() {
  char buf[kTagHeaderSize];
  if (size_ < kTagHeaderSize + kNodeSize)
    return Status::Corrupt(path_ + ": file too short for a compound index");
  if (!ReadExactly(0, buf, kTagHeaderSize))
    return Status::IoError(path_ + ": cannot read the header");
  Status s = TagHeader::DecodeFrom(buf, kTagHeaderSize, path_ + " directory", &directory_);
  if (!s.ok()) return s;
  if ((directory_.options & kOptCompound) == 0)
    return Status::Unsupported(path_ + ": not a compound index");
  // A made-up tag with just enough header and format for ReadAll to decode the directory's nodes.
  // It has no compiled key expression, so no key can be computed from it.
  Tag dir;
  dir.name = "(directory)";
  dir.header = directory_;
  dir.format.type = KeyType::kCharacter;
  dir.format.length = directory_.key_length;
  std::vector<Entry> names;
  s = ReadAll(dir, &names);
  if (!s.ok()) return s;
  tags_.clear();
  for (const Entry& e : names) {
    Tag t;
    t.name = e.key;
    while (!t.name.empty() && (t.name.back() == ' ' || t.name.back() == '\0')) t.name.pop_back();
    t.header_offset = e.recno;
    s = CheckOffset(e.recno, "directory entry " + t.name);
    if (!s.ok()) return s;
    // CheckOffset vouches for one node only, and a tag header needs kTagHeaderSize bytes, so its
    // end is tested separately.
    if (uint64_t{e.recno} + kTagHeaderSize > size_)
      return Status::Corrupt(path_ + ": tag header of " + t.name + " runs past the end");
    if (!ReadExactly(e.recno, buf, kTagHeaderSize))
      return Status::IoError(path_ + ": cannot read the header of tag " + t.name);
    s = TagHeader::DecodeFrom(buf, kTagHeaderSize, path_ + " tag " + t.name, &t.header);
    if (!s.ok()) return s;
    s = BindTag(*access_, &t);
    if (!s.ok()) return Status(s.code(), path_ + ": " + s.text());
    tags_.push_back(std::move(t));
  }
  // Creation order, as FoxPro numbers the tags.
  std::stable_sort(tags_.begin(), tags_.end(),
                   [](const Tag& a, const Tag& b) { return a.header_offset < b.header_offset; });
  ++generation_;
  return Status::Ok();
}

// A short read counts as a failure, so callers never decode a buffer that is only partly filled.
bool IndexFile::ReadExactly(uint32_t offset, char* buf, size_t n) const {
  size_t got = 0;
  return file_->ReadAt(offset, buf, n, &got).ok() && got == n;
}

Status IndexFile::ReadNode(const Tag& tag, uint32_t offset, Node* out) {
  const std::string where = path_ + " " + tag.Where() + " node " + HexOffset(offset);
  Status s = CheckOffset(offset, tag.Where() + " node pointer");
  if (!s.ok()) return s;
  char buf[kNodeSize];
  if (!ReadExactly(offset, buf, kNodeSize)) return Status::IoError(where + ": cannot read");
  return DecodeNode(buf, tag.header.key_length, tag.format.fill(), where, out);
}

// The node is encoded into a local buffer first, so one that does not fit leaves the block on disk
// unchanged. Nothing is split here; callers whose node may have grown go through Commit.
Status IndexFile::WriteNode(const Tag& tag, uint32_t offset, const Node& node) {
  char buf[kNodeSize];
  if (!EncodeNode(node, tag.header.key_length, tag.format.fill(), buf)) {
    return Status::InvalidArgument(path_ + " " + tag.Where() + ": node does not fit 512 bytes");
  }
  return WriteBlock(offset, buf);
}

Status IndexFile::WriteBlock(uint32_t offset, const char* buf) {
  if (!writable_) return Status::ReadOnly(path_ + ": index opened read-only");
  Status s = file_->WriteAt(offset, buf, kNodeSize);
  if (!s.ok())
    return Status::IoError(path_ + ": cannot write node " + HexOffset(offset) + ": " + s.text());
  if (offset + kNodeSize > size_) size_ = offset + kNodeSize;
  return Status::Ok();
}

// Needed when the root moves, because the header is where a search finds the root's offset. Commit
// calls it after the new root node has been written.
Status IndexFile::WriteHeader(const Tag& tag) {
  char buf[kTagHeaderSize];
  if (!tag.header.EncodeTo(buf))
    return Status::InvalidArgument(tag.Where() + ": expressions do not fit the header");
  // Only the first 512 bytes change after creation.
  Status s = file_->WriteAt(tag.header_offset, buf, kNodeSize);
  if (!s.ok())
    return Status::IoError(path_ + ": cannot write the header of " + tag.Where() + ": " + s.text());
  return Status::Ok();
}

// Takes new space at the end of the file; blocks dropped by removals are not reused. The end is
// rounded up to a node boundary: a size of 3000 gives offset 3072, and 3072 stays 3072. Writing
// the zero block at once makes the file as long as size_ says, so pointers to the block pass
// CheckOffset.
Status IndexFile::Allocate(uint32_t* offset) {
  if (!writable_) return Status::ReadOnly(path_ + ": index opened read-only");
  const uint32_t at = (size_ + kNodeSize - 1) / kNodeSize * kNodeSize;
  if (uint64_t{at} + kNodeSize > 0xFFFFFE00ull)
    return Status::Unsupported(path_ + ": index would pass 4 GiB");
  char zero[kNodeSize] = {};
  Status s = file_->WriteAt(at, zero, kNodeSize);
  if (!s.ok()) return Status::IoError(path_ + ": cannot grow the index: " + s.text());
  size_ = at + kNodeSize;
  *offset = at;
  return Status::Ok();
}

// The filter runs first, and a record it excludes returns Ok with *indexed false and the key not
// written. A filter value that is not of logical kind excludes the record too. *indexed starts out
// true, so on an error the status must be looked at first.
Status KeyOf(const RecordAccess& access, const Tag& tag, uint32_t recno, std::string* key,
             bool* indexed) {
  *indexed = true;
  Value v;
  Status s;
  if (!tag.filter.empty()) {
    if (!(s = tag.filter.Evaluate(access, recno, &v)).ok()) return s;
    *indexed = v.kind() == Value::Kind::Logical && v.as_logical();
    if (!*indexed) return Status::Ok();
  }
  if (!(s = tag.key.Evaluate(access, recno, &v)).ok()) return s;
  return EncodeKey(v, tag.format, key);
}

Status IndexFile::KeyOf(const Tag& tag, uint32_t recno, std::string* key, bool* indexed) {
  return cdx::KeyOf(*access_, tag, recno, key, indexed);
}

// ------------------------------------------------------------ walking

template <class Pred>
Status IndexFile::Descend(const Tag& tag, Pred goes_right, std::vector<PathItem>* path) {
  // goes_right must hold for a leading run of a node's entries and for none after it, since the
  // scan stops at the first refusal. For separators 10, 20, 30 and a target of 15, index 1 is
  // taken. The path records the chosen index at each level, which Commit later uses to find the
  // separator of a child. In the leaf the index may equal the entry count, meaning "after the last
  // entry".
  path->clear();
  uint32_t offset = tag.header.root;
  for (;;) {
    if (path->size() >= kMaxDepth)
      return Status::Corrupt(path_ + " " + tag.Where() + ": tree deeper than " +
                             std::to_string(kMaxDepth) + " levels (a loop?)");
    // A node that turns up twice on one path would send the descent round in a circle, so it is
    // reported with its offset before the depth limit is reached.
    for (const PathItem& p : *path) {
      if (p.offset == offset)
        return Status::Corrupt(path_ + " " + tag.Where() + ": node " + HexOffset(offset) +
                               " is its own descendant");
    }
    PathItem item{offset, {}, 0};
    Status s = ReadNode(tag, offset, &item.node);
    if (!s.ok()) return s;
    const auto& es = item.node.entries;
    int i = 0;
    while (i < static_cast<int>(es.size()) && goes_right(es[static_cast<size_t>(i)])) ++i;
    item.index = i;
    const bool leaf = item.node.leaf();
    path->push_back(std::move(item));
    if (leaf) return Status::Ok();
    PathItem& back = path->back();
    // Without this test an empty interior node would step the index back to -1 and read outside
    // its entries.
    if (back.node.entries.empty())
      return Status::Corrupt(path_ + " " + tag.Where() + ": interior node " + HexOffset(offset) +
                             " without keys");
    // A target above all separators belongs under the last child: with 10, 20, 30 and a target of
    // 35, index 3 becomes 2. If a key is then inserted there, Commit raises the separator to
    // match.
    if (back.index == static_cast<int>(back.node.entries.size()))
      --back.index;  // past every separator
    offset = back.node.entries[static_cast<size_t>(back.index)].child;
  }
}

namespace {

// The index may lie one place outside the node, at -1 or at the entry count. Callers rely on this,
// because the Step that follows moves the index before anything is read.
Position FromPath(uint32_t offset, Node node, int index) {
  Position p;
  p.leaf = offset;
  p.node = std::move(node);
  p.index = index;
  return p;
}

}  // namespace

// Moves one entry along the leaf chain, passing over empty leaves. Running off either end sets the
// leaf to kNoNode, and a position in that state stays there on further calls. The position holds
// its own copy of the node, so later writes to that leaf do not show in it.
Status IndexFile::Step(const Tag& tag, Position* pos, bool forward) {
  if (pos->leaf == kNoNode) return Status::Ok();
  pos->index += forward ? 1 : -1;
  // A chain without a loop cannot have more leaves than the file has blocks; 3072 bytes allow 6 +
  // 1 = 7 hops. The count lives in the position and carries over between calls, so a loop of
  // filled leaves is caught as well as one of empty leaves.
  const uint32_t max_hops = size_ / kNodeSize + 1;
  while (pos->index < 0 || pos->index >= static_cast<int>(pos->node.entries.size())) {
    const uint32_t next = forward ? pos->node.right : pos->node.left;
    // Both kNoNode and 0 mean that there is no sibling; the same pair of tests guards the links in
    // Commit and RemoveFromParent.
    if (next == kNoNode || next == 0) {
      pos->leaf = kNoNode;
      pos->index = 0;
      return Status::Ok();
    }
    if (++pos->hops > max_hops)
      return Status::Corrupt(path_ + " " + tag.Where() + ": loop in the leaf chain");
    Node n;
    Status s = ReadNode(tag, next, &n);
    if (!s.ok()) return s;
    if (!n.leaf())
      return Status::Corrupt(path_ + " " + tag.Where() + ": sibling " + HexOffset(next) +
                             " of a leaf is not a leaf");
    pos->leaf = next;
    pos->node = std::move(n);
    pos->index = forward ? 0 : static_cast<int>(pos->node.entries.size()) - 1;
  }
  return Status::Ok();
}

// Always refusing to go right leads to the leftmost leaf. Starting at -1 and stepping forward
// gives entry 0, or moves on to the next leaf if this one is empty.
Status IndexFile::First(const Tag& tag, Position* pos) {
  std::vector<PathItem> path;
  Status s = Descend(
      tag, [](const Entry&) { return false; }, &path);
  if (!s.ok()) return s;
  *pos = FromPath(path.back().offset, std::move(path.back().node), -1);
  return Step(tag, pos, true);
}

Status IndexFile::Last(const Tag& tag, Position* pos) {
  std::vector<PathItem> path;
  Status s = Descend(
      tag, [](const Entry&) { return true; }, &path);
  if (!s.ok()) return s;
  // The count has to be taken before the node is moved out of the path, which would leave its
  // entry list without usable contents.
  const int n = static_cast<int>(path.back().node.entries.size());
  *pos = FromPath(path.back().offset, std::move(path.back().node), n);
  return Step(tag, pos, false);
}

// Finds the first entry at or above the pair (key, recno), or an invalid position if there is
// none. It starts one place before the index found and steps forward, so that an index past the
// leaf's end crosses over: with 3 entries and index 3 it starts at 2, and the step lands on the
// next leaf's first entry.
Status IndexFile::LowerBound(const Tag& tag, const std::string& key, uint32_t recno,
                             Position* pos) {
  std::vector<PathItem> path;
  auto right = [&](const Entry& e) { return Compare(e.key, e.recno, key, recno) < 0; };
  Status s = Descend(tag, right, &path);
  if (!s.ok()) return s;
  *pos = FromPath(path.back().offset, std::move(path.back().node), path.back().index - 1);
  s = Step(tag, pos, true);
  // Separators that are larger than their subtree (after removals) are
  // harmless: walk on until the first entry not below the target.
  while (s.ok() && pos->valid() && right(pos->entry())) s = Step(tag, pos, true);
  return s;
}

// With after false this finds the first entry whose leading bytes are not below the prefix; with
// after true, the first entry beyond all that match it. Over AA, AB1, AB2, AC the prefix "AB"
// gives AB1 and AC, so the two calls enclose the matching range. A found position need not match
// the prefix, so the caller has to compare.
Status IndexFile::SeekPrefix(const Tag& tag, const std::string& prefix, bool after, Position* pos) {
  std::vector<PathItem> path;
  auto right = [&](const Entry& e) {
    const int c = ComparePrefix(e.key, prefix);
    return after ? c <= 0 : c < 0;
  };
  Status s = Descend(tag, right, &path);
  if (!s.ok()) return s;
  *pos = FromPath(path.back().offset, std::move(path.back().node), path.back().index - 1);
  s = Step(tag, pos, true);
  while (s.ok() && pos->valid() && right(pos->entry())) s = Step(tag, pos, true);
  return s;
}

// Collects the entries in key order. On failure *out keeps what was read up to that point, so the
// status must be checked before it is used.
Status IndexFile::ReadAll(const Tag& tag, std::vector<Entry>* out) {
  out->clear();
  Position pos;
  Status s = First(tag, &pos);
  const uint64_t limit = uint64_t{size_ / kNodeSize} * (kLeafSpace + 1);
  while (s.ok() && pos.valid()) {
    if (out->size() > limit)
      return Status::Corrupt(path_ + " " + tag.Where() +
                             ": more keys than the file can hold (a loop?)");
    out->push_back(pos.entry());
    s = Step(tag, &pos, true);
  }
  return s;
}

// ------------------------------------------------------------ maintenance

namespace {

// Index where `entries` best splits into two nodes that both fit.
bool SplitPoint(const Node& node, int key_length, char fill, size_t* at) {
  // Tries the middle first and then moves outwards: for 5 entries the candidates are 2, 2, 3, 1,
  // 4. The middle may not do, because leaf keys share prefixes and equal counts need not take
  // equal space. Both halves have at least one entry, which Commit depends on when it reads their
  // last keys.
  const size_t n = node.entries.size();
  if (n < 2) return false;
  const size_t mid = n / 2;
  for (size_t d = 0; d < n; ++d) {
    for (int sign : {1, -1}) {
      const long cand = static_cast<long>(mid) + sign * static_cast<long>(d);
      if (cand < 1 || cand >= static_cast<long>(n)) continue;
      Node a, b;
      a.attributes = b.attributes = node.attributes;
      a.entries.assign(node.entries.begin(), node.entries.begin() + cand);
      b.entries.assign(node.entries.begin() + cand, node.entries.end());
      if (Fits(a, key_length, fill) && Fits(b, key_length, fill)) {
        *at = static_cast<size_t>(cand);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Writes path[level] after its entries changed, splitting it when it no
// longer fits, and carries the change (new maximum, new sibling) upwards.
// New nodes are written before the nodes that point to them, and the tag
// header last, so that a reader between two writes sees a usable tree.
Status IndexFile::Commit(Tag& tag, std::vector<PathItem>& path, size_t level) {
  // Expects a path from Descend whose node at this level has been changed in memory but not yet
  // written. The index stored one level up must still select this node, because its separator is
  // found through it.
  const int klen = tag.header.key_length;
  const char fill = tag.format.fill();
  PathItem& item = path[level];
  Node& node = item.node;
  Status s;
  char buf[kNodeSize];
  if (EncodeNode(node, klen, fill, buf)) {
    if (!(s = WriteBlock(item.offset, buf)).ok()) return s;
  } else {
    size_t at = 0;
    if (!SplitPoint(node, klen, fill, &at))
      return Status::InvalidArgument(tag.Where() + ": a key does not fit a node");
    Node right;
    // The new node keeps the leaf flag but loses the root flag. The left half loses it too, since
    // after splitting a root neither half is the root.
    right.attributes = static_cast<uint16_t>(node.attributes & ~kAttrRoot);
    right.entries.assign(node.entries.begin() + static_cast<long>(at), node.entries.end());
    node.entries.resize(at);
    node.attributes = static_cast<uint16_t>(node.attributes & ~kAttrRoot);
    uint32_t right_offset = 0;
    // The left block on disk keeps its full set of entries until it is rewritten as the last of
    // these steps. Writing it earlier would cut off the moved entries before anything pointed to
    // them.
    if (!(s = Allocate(&right_offset)).ok()) return s;
    right.left = item.offset;
    right.right = node.right;
    if (!(s = WriteNode(tag, right_offset, right)).ok()) return s;
    if (node.right != kNoNode && node.right != 0) {
      Node far;
      if (!(s = ReadNode(tag, node.right, &far)).ok()) return s;
      far.left = right_offset;
      if (!(s = WriteNode(tag, node.right, far)).ok()) return s;
    }
    node.right = right_offset;
    if (!(s = WriteNode(tag, item.offset, node)).ok()) return s;
    const Entry& lmax = node.entries.back();
    const Entry& rmax = right.entries.back();
    // Splitting the root is what makes the tree one level deeper. The two halves become the
    // children of a fresh node, and the tag header is switched to that node only after it has been
    // written.
    if (level == 0) {
      Node root;
      root.attributes = kAttrRoot;
      root.entries.push_back({lmax.key, lmax.recno, item.offset});
      root.entries.push_back({rmax.key, rmax.recno, right_offset});
      uint32_t root_offset = 0;
      if (!(s = Allocate(&root_offset)).ok()) return s;
      if (!(s = WriteNode(tag, root_offset, root)).ok()) return s;
      tag.header.root = root_offset;
      return WriteHeader(tag);
    }
    PathItem& parent = path[level - 1];
    auto& pe = parent.node.entries;
    const size_t pi = static_cast<size_t>(parent.index);
    // One separator becomes two: the old slot is given to the right half and the left half goes in
    // before it. If node A under separator 20 splits into maxima 12 and 20, the parent's [20:A,
    // 40:B] becomes [12:A, 20:new, 40:B]. The parent has grown and may need a split of its own,
    // hence the recursion.
    pe[pi] = {rmax.key, rmax.recno, right_offset};
    pe.insert(pe.begin() + static_cast<long>(pi), Entry{lmax.key, lmax.recno, item.offset});
    return Commit(tag, path, level - 1);
  }
  if (level == 0 || node.entries.empty()) return Status::Ok();
  // Keep the parent's separator equal to this node's last key.
  PathItem& parent = path[level - 1];
  Entry& sep = parent.node.entries[static_cast<size_t>(parent.index)];
  const Entry& last = node.entries.back();
  // Nothing changes further up when the last key stays the same. Adding 25 to a leaf of 10, 20, 30
  // writes that leaf alone; adding 35 to it as the last leaf also changes the separator from 30 to
  // 35 and writes the parent.
  if (sep.key == last.key && sep.recno == last.recno) return Status::Ok();
  sep.key = last.key;
  sep.recno = last.recno;
  return Commit(tag, path, level - 1);
}

Status IndexFile::Insert(Tag& tag, const std::string& key, uint32_t recno) {
  if (key.size() != tag.header.key_length)
    return Status::InvalidArgument(tag.Where() + ": key of the wrong length");
  Status s;
  // The prefix has the full key length, so the search lands on the first entry with this key
  // whatever its record number. If one is there, the call succeeds without storing anything.
  if (tag.unique()) {
    Position p;
    if (!(s = SeekPrefix(tag, key, false, &p)).ok()) return s;
    if (p.valid() && p.entry().key == key) return Status::Ok();  // the first record keeps the key
  }
  std::vector<PathItem> path;
  // Equal keys with lower record numbers go to the left, so duplicates stay in record order. An
  // identical pair is not looked for: inserting it twice into a tag that is not unique stores it
  // twice.
  s = Descend(
      tag, [&](const Entry& e) { return Compare(e.key, e.recno, key, recno) < 0; }, &path);
  if (!s.ok()) return s;
  PathItem& leaf = path.back();
  leaf.node.entries.insert(leaf.node.entries.begin() + leaf.index, Entry{key, recno, 0});
  // Counted before the write, so a change that fails halfway also moves the generation on.
  ++generation_;
  return Commit(tag, path, path.size() - 1);
}

// Needs a level of at least 1, since it edits the parent. If the parent loses its last separator
// it is empty in turn, and the same unlinking is repeated one level up, until a level keeps an
// entry or the root is reached.
Status IndexFile::RemoveFromParent(Tag& tag, std::vector<PathItem>& path, size_t level) {
  // path[level] is empty and not the root: unlink it from its siblings and
  // drop its separator from the parent.
  Status s;
  Node& node = path[level].node;
  if (node.left != kNoNode && node.left != 0) {
    Node l;
    // Only the neighbour's link changes and its entries do not, so WriteNode is enough and no
    // separator has to follow.
    if (!(s = ReadNode(tag, node.left, &l)).ok()) return s;
    l.right = node.right;
    if (!(s = WriteNode(tag, node.left, l)).ok()) return s;
  }
  if (node.right != kNoNode && node.right != 0) {
    Node r;
    if (!(s = ReadNode(tag, node.right, &r)).ok()) return s;
    r.left = node.left;
    if (!(s = WriteNode(tag, node.right, r)).ok()) return s;
  }
  PathItem& parent = path[level - 1];
  parent.node.entries.erase(parent.node.entries.begin() + parent.index);
  if (!parent.node.entries.empty()) {
    // Drops the emptied node from the path, which ends the life of the node reference above.
    // Shrinking does not move the remaining items, so the parent stays in place. Commit then also
    // lowers the separator above the parent if the erased one was its last.
    path.resize(level);
    return Commit(tag, path, level - 1);
  }
  if (level - 1 == 0) {
    // The whole tree is empty: the root becomes an empty leaf.
    parent.node.attributes = kAttrRoot | kAttrLeaf;
    // The root keeps its block, so the tag header still points to the right place and is not
    // rewritten.
    parent.node.left = parent.node.right = kNoNode;
    return WriteNode(tag, parent.offset, parent.node);
  }
  path.resize(level);
  return RemoveFromParent(tag, path, level - 1);
}

// Removes the exact pair of key and record number. A missing pair is an error for an ordinary tag,
// but not for a unique one, where later records with the same key were never stored.
Status IndexFile::Remove(Tag& tag, const std::string& key, uint32_t recno) {
  std::vector<PathItem> path;
  Status s = Descend(
      tag, [&](const Entry& e) { return Compare(e.key, e.recno, key, recno) < 0; }, &path);
  if (!s.ok()) return s;
  PathItem& leaf = path.back();
  auto& es = leaf.node.entries;
  const size_t i = static_cast<size_t>(leaf.index);
  if (i >= es.size() || es[i].key != key || es[i].recno != recno) {
    // Not where the separators say: look along the chain (a tree written
    // by another program may place separators differently).
    Position p;
    if (!(s = LowerBound(tag, key, recno, &p)).ok()) return s;
    if (!p.valid() || p.entry().key != key || p.entry().recno != recno) {
      if (tag.unique()) return Status::Ok();  // only the first record of a key is indexed
      return Status::Corrupt(path_ + " " + tag.Where() + ": record " + std::to_string(recno) +
                             " is missing from the tag");
    }
    // This position came from the leaf chain and has no path, so the leaf is rewritten alone.
    // Separators above may then be larger than needed and the leaf may be left empty; LowerBound
    // walks on past the first and Step skips the second.
    p.node.entries.erase(p.node.entries.begin() + p.index);
    ++generation_;
    return WriteNode(tag, p.leaf, p.node);
  }
  es.erase(es.begin() + static_cast<long>(i));
  ++generation_;
  // A tree that is a single leaf has no parent to unlink from. It goes to Commit instead, which
  // writes the empty root and stops there.
  if (es.empty() && path.size() > 1) return RemoveFromParent(tag, path, path.size() - 1);
  return Commit(tag, path, path.size() - 1);
}

// ------------------------------------------------------------ bulk build

namespace {

// Appends the nodes of one tag built from sorted keys to `image`, whose
// byte 0 is file offset 0; returns the root's offset. Leaves are filled as
// far as they go, left to right, then each interior level above them.
bool BulkLoad(const std::vector<KeyView>& keys, int key_length, char fill, std::string* image,
              uint32_t* root) {
  // The keys must already be sorted and free of unwanted duplicates, since nothing here compares
  // their order. One failed encoding makes the result false, but the layout still runs to its end,
  // so the caller must discard the image in that case.
  bool ok = true;
  // Number of bits needed to write a value: 0 for 0, 4 for 10, 10 for 1000.
  auto width = [](uint32_t v) {
    int b = 0;
    while (v) {
      ++b;
      v >>= 1;
    }
    return b;
  };
  const int count_bits = width(static_cast<uint32_t>(key_length));
  const size_t klen = static_cast<size_t>(key_length);
  const uint32_t first_leaf = static_cast<uint32_t>(image->size());
  std::vector<Entry> parents;  // one per leaf: its last key
  // The right link is set to the following block before it is known whether another leaf comes;
  // the last one is corrected after the loop. With no keys at all this writes one empty leaf, so
  // an empty tag still has a root.
  auto emit = [&](size_t begin, size_t end) {
    const uint32_t at = static_cast<uint32_t>(image->size());
    image->resize(image->size() + kNodeSize);
    ok = ok && EncodeLeaf(keys.data() + begin, end - begin, key_length, fill, kAttrLeaf,
                          at == first_leaf ? kNoNode : at - kNodeSize, at + kNodeSize,
                          image->data() + at);
    if (end > begin)
      parents.push_back({std::string(keys[end - 1].key, klen), keys[end - 1].recno, at});
  };
  size_t begin = 0, stored = 0;
  uint32_t max_recno = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    const char* k = keys[i].key;
    size_t keep = klen;
    while (keep > 0 && k[keep - 1] == fill) --keep;
    // A leaf stores only the bytes of a key that differ from the key before it, without trailing
    // fill. "SMITH" after "SMILE" in a 10-byte key has 5 bytes to keep, of which the shared "SMI"
    // need not be stored again.
    const size_t dup = i > begin ? LeafSharedPrefix(k, keys[i - 1].key, klen, fill) : 0;
    const uint32_t mr = std::max(max_recno, keys[i].recno);
    // Besides its key bytes, an entry takes a record number and two counts, packed into whole
    // bytes. With a largest record number of 1000 and 10-byte keys that is 10 + 4 + 4 = 18 bits,
    // so 3 bytes.
    const size_t bytes = static_cast<size_t>((std::max(1, width(mr)) + 2 * count_bits + 7) / 8);
    // The packed width follows the largest record number in the leaf and applies to all its
    // entries, hence the multiplication. If record 100000 joins, 17 + 8 = 25 bits need 4 bytes,
    // and ten entries go from 30 bytes to 40. Testing i > begin keeps a leaf from being closed
    // before it has a key.
    if (i > begin && stored + (keep - dup) + (i - begin + 1) * bytes > kLeafSpace) {
      emit(begin, i);
      begin = i;
      stored = keep;  // the first key of a leaf shares nothing
      max_recno = keys[i].recno;
    } else {
      stored += keep - dup;
      max_recno = mr;
    }
  }
  emit(begin, keys.size());
  const size_t leaves = (image->size() - first_leaf) / kNodeSize;
  // The last leaf has no right sibling; a single leaf is the root.
  char* last = image->data() + image->size() - kNodeSize;
  PutU32(last + 8, kNoNode);
  // The leaves were encoded with the leaf flag alone, so a lone leaf has to be marked as root
  // afterwards.
  if (leaves == 1) {
    PutU16(last, kAttrRoot | kAttrLeaf);
    *root = first_leaf;
    return ok;
  }
  // Interior entries are not compressed: the full key plus 8 bytes, 18 for a 10-byte key. This
  // must come to at least 2 per node, or the levels above would not shrink and the loop would not
  // end.
  const size_t per_interior = kInteriorSpace / (klen + 8);
  std::vector<Entry> level = std::move(parents);
  for (;;) {
    const uint32_t first = static_cast<uint32_t>(image->size());
    // Rounds up. If 27 entries fit a node, 60 children need (60 + 26) / 27 = 3 nodes, holding 27,
    // 27 and 6.
    const size_t nodes = (level.size() + per_interior - 1) / per_interior;
    std::vector<Entry> above;
    for (size_t i = 0; i < nodes; ++i) {
      Node node;
      node.attributes = nodes == 1 ? kAttrRoot : 0;
      // The nodes of a level lie next to each other, so both sibling offsets can be worked out
      // before the neighbours exist.
      const uint32_t at = first + static_cast<uint32_t>(i * kNodeSize);
      node.left = i ? at - kNodeSize : kNoNode;
      node.right = i + 1 < nodes ? at + kNodeSize : kNoNode;
      const size_t from = i * per_interior, to = std::min(level.size(), from + per_interior);
      node.entries.assign(std::make_move_iterator(level.begin() + static_cast<long>(from)),
                          std::make_move_iterator(level.begin() + static_cast<long>(to)));
      above.push_back({node.entries.back().key, node.entries.back().recno, at});
      image->resize(image->size() + kNodeSize);
      ok = ok && EncodeNode(node, key_length, fill, image->data() + at);
    }
    if (nodes == 1) {
      *root = first;
      return ok;
    }
    level = std::move(above);
  }
}

void ToUpper(std::string& s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

// Lays out the directory header first, then for each tag its header followed by its nodes, and the
// directory's own nodes last. The whole image is held in memory, and the disk is not touched until
// all of it has been encoded, so a bad expression or key leaves the existing index as it was.
Status IndexFile::Build(const std::string& path, const IndexSource& access,
                        const std::vector<TagSpec>& specs) {
  std::vector<Tag> tags(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    Status s = MakeTag(specs[i], access, &tags[i]);
    if (!s.ok()) return s;
    // Names were put in upper case by MakeTag, so "id" and "ID" count as the same tag.
    for (size_t j = 0; j < i; ++j) {
      if (tags[j].name == tags[i].name)
        return Status::InvalidArgument("tag " + tags[i].name + " given twice");
    }
  }
  std::string image(kTagHeaderSize, '\0');
  std::vector<Entry> directory;
  const uint32_t count = access.RecordCount();
  for (Tag& tag : tags) {
    // Keys side by side in one buffer, sorted through 8-byte big-endian
    // prefixes so that most comparisons are one integer compare.
    const size_t klen = tag.header.key_length;
    std::string keys;
    keys.reserve(size_t{count} * klen);
    struct Item {
      uint64_t prefix;
      uint32_t recno;
      // Position of the key in the shared buffer, needed because sorting moves the items. It is
      // not the record number less one: if the filter admits records 1 and 3 only, record 3 has
      // slot 1.
      uint32_t slot;
    };
    std::vector<Item> items;
    items.reserve(count);
    std::string key;
    for (uint32_t r = 1; r <= count; ++r) {
      bool indexed = false;
      Status s = cdx::KeyOf(access, tag, r, &key, &indexed);
      if (!s.ok())
        return Status(s.code(), tag.Where() + ", record " + std::to_string(r) + ": " + s.text());
      if (!indexed) continue;
      uint64_t prefix = 0;
      // Putting the first byte highest makes integer order equal to byte order. Keys under 8 bytes
      // are filled with zeros on the right: 80 00 00 05 becomes 0x8000000500000000. That cannot
      // confuse two keys, since all keys of a tag have the same length.
      for (size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < klen ? static_cast<unsigned char>(key[i]) : 0u);
      items.push_back({prefix, r, static_cast<uint32_t>(items.size())});
      keys.append(key);
    }
    const char* base = keys.data();
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      // Up to 8 bytes the prefix is the whole key and equal prefixes mean equal keys. Longer keys
      // are decided by the bytes after the eighth, and full ties by record number, the same order
      // that Compare gives to searches.
      if (klen > 8) {
        const int c = std::memcmp(base + a.slot * klen + 8, base + b.slot * klen + 8, klen - 8);
        if (c != 0) return c < 0;
      }
      return a.recno < b.recno;
    });
    // These views point into the key buffer, which therefore must not grow or go away until
    // BulkLoad has returned.
    std::vector<KeyView> sorted;
    sorted.reserve(items.size());
    for (const Item& item : items) {
      const char* k = base + size_t{item.slot} * klen;
      // A unique tag keeps the first record of each key.
      if (tag.unique() && !sorted.empty() && std::memcmp(sorted.back().key, k, klen) == 0) continue;
      sorted.push_back({k, item.recno});
    }
    // The header's place is reserved before the nodes, but it is encoded after them, because the
    // root's offset comes out of BulkLoad. The image may be reallocated in between, so its address
    // is taken afresh for the encoding.
    tag.header_offset = static_cast<uint32_t>(image.size());
    image.resize(image.size() + kTagHeaderSize);
    if (!BulkLoad(sorted, tag.header.key_length, tag.format.fill(), &image, &tag.header.root)) {
      return Status::InvalidArgument(tag.Where() + ": keys do not fit the nodes");
    }
    if (!tag.header.EncodeTo(image.data() + tag.header_offset)) {
      return Status::InvalidArgument(tag.Where() + ": expressions longer than the header holds");
    }
    std::string name = tag.name;
    ToUpper(name);
    // Directory keys have a fixed length, so "ID" is filled up with blanks; LoadDirectory strips
    // them again.
    name.resize(kDirectoryKeyLength, ' ');
    directory.push_back(Entry{name, tag.header_offset, 0});
  }
  // A tree needs its keys in order, so the entries are sorted by name, while the tag headers stay
  // in the order of the specs. LoadDirectory gets that order back by sorting on header offset.
  std::sort(directory.begin(), directory.end(),
            [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::vector<KeyView> names;
  for (const Entry& e : directory) names.push_back({e.key.data(), e.recno});
  TagHeader dir;
  dir.key_length = kDirectoryKeyLength;
  dir.options = kOptCompact | kOptCompound | kOptDirectory;
  if (!BulkLoad(names, kDirectoryKeyLength, ' ', &image, &dir.root)) {
    return Status::InvalidArgument("tag names do not fit the directory nodes");
  }
  dir.EncodeTo(image.data());

  // The temporary file sits beside the target, so the rename stays within one directory and needs
  // no copy between volumes.
  const std::string temp = path + ".new";
  if (File::Exists(temp)) (void)File::Remove(temp);  // left by an interrupted rebuild
  {
    // The handle lives in this block so that the file is closed before the rename below; some
    // systems refuse to rename or delete an open file. The error path releases it before removing
    // the file for the same reason.
    std::unique_ptr<File> f;
    Status s = File::Open(temp, File::Mode::kCreateNew, &f);
    if (!s.ok()) return s;
    // Complete before it takes the old file's place, so that a process
    // stopped at any point leaves the old index or the new one.
    s = f->WriteAt(0, image.data(), image.size());
    if (!s.ok()) {
      f.reset();
      (void)File::Remove(temp);
      return s;
    }
  }
  Status s = File::Rename(temp, path);
  // When the swap fails, the new file is deleted and the caller gets the rename's status.
  if (!s.ok()) {
    (void)File::Remove(temp);
    return s;
  }
  return Status::Ok();
}

}  // namespace orv::table::cdx
