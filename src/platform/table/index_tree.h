// The open ".cdx" of one table: its tags and the B+tree operations on them
// (search, walk, insert, remove, bulk build). Internal to the index layer;
// the public interface is index.h.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/table/cdx_format.h"
#include "platform/table/codepage.h"
#include "platform/table/expr.h"
#include "platform/file/file.h"
#include "platform/table/index.h"
#include "platform/table/key.h"
#include "platform/table/status.h"
#include "platform/table/table.h"

namespace orv::table::cdx {

// The records an index is built over.
class IndexSource : public RecordAccess {
 public:
  virtual uint32_t RecordCount() const = 0;
  virtual bool ReadOnly() const = 0;
  // Text of the caller (UTF-8) in the table's code page.
  virtual std::string ToTable(const std::string& utf8) const = 0;
};

// IndexSource over an open TableFile, with text in the table's code page.
class TableAccess : public IndexSource {
 public:
  explicit TableAccess(TableFile& table);
  const std::vector<FieldDef>& Fields() const override { return table_.fields(); }
  int FieldIndex(std::string_view name) const override { return table_.FieldIndex(name); }
  Status Read(uint32_t recno, int field, Value* out) const override;
  Status IsDeleted(uint32_t recno, bool* deleted) const override {
    return table_.IsDeleted(recno, deleted);
  }
  bool LatinLetters() const override { return code_page_.number() == 1252; }
  uint32_t RecordCount() const override { return table_.record_count(); }
  bool ReadOnly() const override { return table_.read_only(); }
  std::string ToTable(const std::string& utf8) const override { return code_page_.FromUtf8(utf8); }

 private:
  TableFile& table_;
  CodePage code_page_;
};

// A tag of the open index.
struct Tag {
  std::string name;  // upper case, no padding
  uint32_t header_offset = 0;
  TagHeader header;
  Expression key;
  Expression filter;  // empty when the tag has no FOR clause
  KeyFormat format;
  bool unique() const { return (header.options & kOptUnique) != 0; }
  bool descending() const { return header.descending; }
  std::string Where() const { return "tag " + name; }
};

// Compiles `spec` into a tag (no tree yet).
Status MakeTag(const TagSpec& spec, const RecordAccess& access, Tag* out);

// Key of record `recno` in `tag`; *indexed false when its FOR clause is false.
Status KeyOf(const RecordAccess& access, const Tag& tag, uint32_t recno, std::string* key,
             bool* indexed);

// A position in a tag's leaf chain.
struct Position {
  uint32_t leaf = kNoNode;  // kNoNode: before the first / past the last entry
  Node node;
  int index = 0;
  uint32_t hops = 0;  // leaves entered since the position was found (loop guard)
  bool valid() const {
    return leaf != kNoNode && index >= 0 && index < static_cast<int>(node.entries.size());
  }
  const Entry& entry() const { return node.entries[static_cast<size_t>(index)]; }
};

// The ".cdx" file with its tags.
class IndexFile {
 public:
  ~IndexFile();
  static Status Open(const std::string& path, std::unique_ptr<IndexSource> source,
                     std::unique_ptr<IndexFile>* out);

  // Writes a new file at `path` with `specs` built from the records of
  // `source` (through a temporary file renamed over `path`).
  static Status Build(const std::string& path, const IndexSource& source,
                      const std::vector<TagSpec>& specs);

  const std::string& path() const { return path_; }
  std::vector<Tag>& tags() { return tags_; }
  Tag* FindTag(std::string_view name);
  IndexSource& access() { return *access_; }
  uint64_t generation() const { return generation_; }

  // Key of record `recno` in `tag`; *indexed false when its FOR clause is false.
  Status KeyOf(const Tag& tag, uint32_t recno, std::string* key, bool* indexed);

  // Walking.
  Status First(const Tag& tag, Position* pos);  // ascending order
  Status Last(const Tag& tag, Position* pos);
  Status Step(const Tag& tag, Position* pos, bool forward);
  // First entry not less than (key, recno), comparing the whole key
  // and then the record number.
  Status LowerBound(const Tag& tag, const std::string& key, uint32_t recno, Position* pos);
  // First entry whose key, cut to prefix.size(), is >= prefix (or > when
  // `after`).
  Status SeekPrefix(const Tag& tag, const std::string& prefix, bool after, Position* pos);

  // Maintenance.
  Status Insert(Tag& tag, const std::string& key, uint32_t recno);
  Status Remove(Tag& tag, const std::string& key, uint32_t recno);

  // Every leaf entry of `tag` in order, with a bound on the nodes visited
  // (for checks and tools).
  Status ReadAll(const Tag& tag, std::vector<Entry>* out);

 private:
  IndexFile(std::string path, std::unique_ptr<IndexSource> source);
  struct PathItem {
    uint32_t offset;
    Node node;
    int index;
  };
  template <class Pred>
  Status Descend(const Tag& tag, Pred goes_right, std::vector<PathItem>* path);
  Status ReadNode(const Tag& tag, uint32_t offset, Node* out);
  Status WriteNode(const Tag& tag, uint32_t offset, const Node& node);
  bool ReadExactly(uint32_t offset, char* buf, size_t n) const;
  Status WriteBlock(uint32_t offset, const char* buf);
  Status WriteHeader(const Tag& tag);
  Status Allocate(uint32_t* offset);
  Status Commit(Tag& tag, std::vector<PathItem>& path, size_t level);
  Status RemoveFromParent(Tag& tag, std::vector<PathItem>& path, size_t level);
  Status CheckOffset(uint32_t offset, const std::string& what) const;
  Status LoadDirectory();
  void Close();

  std::string path_;
  std::unique_ptr<IndexSource> access_;
  std::unique_ptr<file::File> file_;
  bool writable_ = false;
  uint32_t size_ = 0;  // bytes in the file
  TagHeader directory_;
  std::vector<Tag> tags_;
  uint64_t generation_ = 0;
};

struct Holder;

// The StructuralIndex attached to a TableFile: keeps every tag up to date
// through BeforeChange / AfterChange and opens tag orders.
class CdxIndex final : public StructuralIndex {
 public:
  explicit CdxIndex(std::unique_ptr<IndexFile> file);
  ~CdxIndex() override;
  Status BeforeChange(uint32_t recno) override;
  Status AfterChange(uint32_t recno) override;
  Status Forget(uint32_t recno) override;
  Status OpenOrder(std::string_view tag, std::unique_ptr<RecordOrder>* out) override;
  std::vector<std::string> TagNames() const override;

  // The open file; nullptr while it is being replaced.
  IndexFile* file();
  // Puts another file in place; open orders follow it by tag name.
  void Replace(std::unique_ptr<IndexFile> file);

 private:
  Status Keys(uint32_t recno, std::vector<std::optional<std::string>>* out);
  std::shared_ptr<Holder> holder_;
  // Keys of records between BeforeChange and AfterChange.
  std::map<uint32_t, std::vector<std::optional<std::string>>> pending_;
};

}  // namespace orv::table::cdx
