// On-disk structures of a compound index file (".cdx"), as FoxPro writes
// them. The file is a sequence of 512-byte blocks:
//
//   offset 0     directory header (1024 bytes): a tag header whose tree maps
//                tag names (10 bytes, blank padded) to tag header offsets
//   anywhere     tag headers (1024 bytes each) and B+tree nodes (512 bytes)
//
// Tag header (little-endian unless noted):
//   0   u32  root node offset
//   4   u32  free node list (0 or 0xFFFFFFFF: none)
//   8   u32  change counter
//   12  u16  key length (1 .. 240)
//   14  u8   options: 0x01 unique, 0x02 nullable keys, 0x04 candidate,
//            0x08 FOR clause, 0x20 compact, 0x40 compound, 0x80 directory
//   15  u8   signature (1)
//   502 u16  1 = descending
//   504 u16  FOR expression offset in the pool
//   506 u16  FOR expression length, with its terminating NUL
//   508 u16  key expression offset in the pool
//   510 u16  key expression length, with its terminating NUL
//   512      expression pool (512 bytes)
//
// Node header:
//   0   u16  attributes: 0x01 root, 0x02 leaf (other bits ignored)
//   2   u16  number of keys
//   4   u32  left sibling (0xFFFFFFFF: none)
//   8   u32  right sibling (0xFFFFFFFF: none)
// Interior node, from 12: entries of key (key length bytes), record number
//   (u32 big-endian) and child offset (u32 big-endian); each entry's key and
//   record number are those of the last entry below its child.
// Leaf node:
//   12  u16  free bytes
//   14  u32  record number mask
//   18  u8   duplicate count mask
//   19  u8   trailing count mask
//   20  u8   bits of the record number
//   21  u8   bits of the duplicate count
//   22  u8   bits of the trailing count
//   23  u8   bytes per entry
//   24       entries (little-endian bit fields: record number, then the
//            count of bytes shared with the previous key, then the count of
//            trailing fill bytes dropped); the keys' remaining bytes are
//            stored from the end of the node backwards, first key last.
// The fill byte is a blank for character keys and 0x00 for all others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/table/status.h"

namespace orv::table::cdx {

constexpr uint32_t kNodeSize = 512;
constexpr uint32_t kTagHeaderSize = 1024;
constexpr uint32_t kExpressionPoolSize = 512;
constexpr uint32_t kNoNode = 0xFFFFFFFFu;
constexpr int kMaxKeyLength = 240;
constexpr int kDirectoryKeyLength = 10;  // tag names
constexpr uint32_t kNodeHeaderSize = 12;
constexpr uint32_t kLeafHeaderSize = 24;
constexpr uint32_t kLeafSpace = kNodeSize - kLeafHeaderSize;      // 488
constexpr uint32_t kInteriorSpace = kNodeSize - kNodeHeaderSize;  // 500

enum Option : uint8_t {
  kOptUnique = 0x01,
  kOptNullable = 0x02,
  kOptCandidate = 0x04,
  kOptFor = 0x08,
  kOptCompact = 0x20,
  kOptCompound = 0x40,
  kOptDirectory = 0x80,
};

enum Attribute : uint16_t { kAttrRoot = 0x01, kAttrLeaf = 0x02 };

struct TagHeader {
  uint32_t root = 0;
  uint32_t free_list = 0;
  uint32_t counter = 0;
  uint16_t key_length = 0;
  uint8_t options = kOptCompact | kOptCompound;
  uint8_t signature = 1;
  bool descending = false;
  std::string expression;
  std::string for_expression;

  // Writes the 1024 bytes of the header; false when the expressions do not
  // fit the pool.
  bool EncodeTo(char* out) const;
  // Reads a header from `n` bytes at `in`; `where` names it in errors.
  static Status DecodeFrom(const char* in, size_t n, const std::string& where, TagHeader* out);
};

// One key of a node. In a leaf `child` is unused.
struct Entry {
  std::string key;
  uint32_t recno = 0;
  uint32_t child = 0;
};

struct Node {
  uint16_t attributes = 0;
  uint32_t left = kNoNode;
  uint32_t right = kNoNode;
  std::vector<Entry> entries;

  bool leaf() const { return (attributes & kAttrLeaf) != 0; }
  bool root() const { return (attributes & kAttrRoot) != 0; }
};

// Decodes the 512 bytes of a node with keys of `key_length` bytes whose
// dropped trailing bytes are `fill`. Every count, bit width and key length
// is checked against the node; `where` names the node in errors.
Status DecodeNode(const char* in, int key_length, char fill, const std::string& where, Node* out);

// Bytes that `node`'s entries need (leaf: entries and compressed keys;
// interior: full entries), to compare with kLeafSpace / kInteriorSpace.
size_t EncodedSize(const Node& node, int key_length, char fill);
bool Fits(const Node& node, int key_length, char fill);

// Writes the 512 bytes of `node`; false when its entries do not fit.
bool EncodeNode(const Node& node, int key_length, char fill, char* out);

// A leaf key by reference, for building leaves without copying keys.
struct KeyView {
  const char* key;  // key length bytes
  uint32_t recno;
};

// The leading bytes `key` takes from `prev` in a leaf: the bytes they share,
// but never one that is a trailing fill byte of either key (readers rebuild
// the previous key without its fill, and FoxPro writes leaves this way).
size_t LeafSharedPrefix(const char* key, const char* prev, size_t key_length, char fill);

// Writes a leaf of `n` keys; false when they do not fit.
bool EncodeLeaf(const KeyView* keys, size_t n, int key_length, char fill, uint16_t attributes,
                uint32_t left, uint32_t right, char* out);

// Little- and big-endian helpers used by the index code.
uint16_t GetU16(const char* p);
uint32_t GetU32(const char* p);
uint32_t GetU32BE(const char* p);
void PutU16(char* p, uint16_t v);
void PutU32(char* p, uint32_t v);
void PutU32BE(char* p, uint32_t v);

}  // namespace orv::table::cdx
