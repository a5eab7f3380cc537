/*
 * Converts the tag headers and B+tree nodes of a compound index between their on-disk bytes and
 * the in-memory TagHeader and Node. The functions work on buffers the caller supplies, do no file
 * I/O and keep no state between calls. Leaf keys are compressed against the key before them, so a
 * leaf is written and read from its first key to its last. The size estimate and the leaf writer
 * share one prefix rule and one layout rule, which keeps Fits in agreement with EncodeLeaf. The
 * decoders build a local object and hand it over only on success.
 */
#include "platform/table/cdx_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace orv::table::cdx {

// Reads through unsigned char because plain char may be signed, and a byte of 0x80 or more would
// then sign-extend into the high bits. Going byte by byte also means p needs no alignment. Bytes
// 34 12 give 0x1234.
uint16_t GetU16(const char* p) {
  auto u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}
uint32_t GetU32(const char* p) {
  auto u = reinterpret_cast<const unsigned char*>(p);
  // Each byte is widened to uint32_t before its shift; as an int, a top byte of 0x80 or more would
  // not fit after a shift by 24.
  return uint32_t{u[0]} | (uint32_t{u[1]} << 8) | (uint32_t{u[2]} << 16) | (uint32_t{u[3]} << 24);
}
// Interior entries store their record number and child offset this way: bytes 00 00 02 00 read as
// 512.
uint32_t GetU32BE(const char* p) {
  auto u = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | uint32_t{u[3]};
}
void PutU16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
void PutU32(char* p, uint32_t v) {
  // Byte i takes the bits from 8 * i up, so 0x200 is stored as 00 02 00 00; PutU32BE mirrors the
  // shifts and stores 00 00 02 00.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutU32BE(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
}

// ---- tag header ----

bool TagHeader::EncodeTo(char* out) const {
  // Both lengths count the terminating NUL, so an empty FOR expression still takes one pool byte.
  // The check runs before the first write, which leaves out untouched on false, and it keeps both
  // lengths within their 16-bit fields.
  const size_t key_len = expression.size() + 1;
  const size_t for_len = for_expression.size() + 1;
  if (key_len + for_len > kExpressionPoolSize) return false;
  // Clearing the header first supplies the NUL after each expression and zeros for the bytes not
  // set below.
  std::memset(out, 0, kTagHeaderSize);
  PutU32(out + 0, root);
  PutU32(out + 4, free_list);
  PutU32(out + 8, counter);
  PutU16(out + 12, key_length);
  out[14] = static_cast<char>(options);
  out[15] = static_cast<char>(signature);
  PutU16(out + 502, descending ? 1 : 0);
  // The key text starts the pool and the FOR text follows its NUL. With the key NAME, key_len is
  // 5, so the FOR offset is 5 and its text begins at byte 517 of the header.
  PutU16(out + 504, static_cast<uint16_t>(key_len));
  PutU16(out + 506, static_cast<uint16_t>(for_len));
  PutU16(out + 508, 0);
  PutU16(out + 510, static_cast<uint16_t>(key_len));
  std::memcpy(out + 512, expression.data(), expression.size());
  std::memcpy(out + 512 + key_len, for_expression.data(), for_expression.size());
  return true;
}

namespace {

// The NUL-terminated text at [pos, pos + len) of the pool; the NUL is
// optional in the last byte.
Status PoolText(const char* pool, uint16_t pos, uint16_t len, const std::string& where,
                const char* what, std::string* out) {
  out->clear();
  // Without a length there is no text, so the position is accepted whatever it is.
  if (len == 0) return Status::Ok();
  // The sum is formed in 32 bits and cannot wrap. Position 500 with length 20 ends at 520, past
  // the 512 bytes of the pool.
  if (uint32_t{pos} + len > kExpressionPoolSize) {
    return Status::Corrupt(where + ": " + what + " expression runs past the expression pool");
  }
  const char* begin = pool + pos;
  const char* nul = static_cast<const char*>(std::memchr(begin, 0, len));
  out->assign(begin, nul ? static_cast<size_t>(nul - begin) : len);
  return Status::Ok();
}

}  // namespace

Status TagHeader::DecodeFrom(const char* in, size_t n, const std::string& where, TagHeader* out) {
  if (n < kTagHeaderSize) return Status::Corrupt(where + ": tag header cut short");
  // Filled locally and moved out at the end, so an error leaves the caller's header as it was.
  TagHeader h;
  h.root = GetU32(in + 0);
  h.free_list = GetU32(in + 4);
  h.counter = GetU32(in + 8);
  h.key_length = GetU16(in + 12);
  h.options = static_cast<uint8_t>(in[14]);
  h.signature = static_cast<uint8_t>(in[15]);
  h.descending = GetU16(in + 502) != 0;
  if (h.key_length == 0 || h.key_length > kMaxKeyLength) {
    return Status::Corrupt(where + ": key length " + std::to_string(h.key_length) + " outside 1.." +
                           std::to_string(kMaxKeyLength));
  }
  // The node code below knows just the compact layout, so a tag without this bit is reported as
  // unsupported, not as corrupt.
  if ((h.options & kOptCompact) == 0) {
    char opts[8];
    std::snprintf(opts, sizeof opts, "0x%02X", h.options);
    return Status::Unsupported(where + ": not a compact index tag (options " + opts + ")");
  }
  const char* pool = in + 512;
  Status s = PoolText(pool, GetU16(in + 508), GetU16(in + 510), where, "key", &h.expression);
  if (!s.ok()) return s;
  // Whether there is a FOR text follows from its stored length alone; kOptFor is not consulted.
  s = PoolText(pool, GetU16(in + 504), GetU16(in + 506), where, "FOR", &h.for_expression);
  if (!s.ok()) return s;
  *out = std::move(h);
  return Status::Ok();
}

// ---- nodes ----

namespace {

// Bits needed to hold v: 0 gives 0, 10 gives 4 and 240 gives 8.
int BitWidth(uint32_t v) {
  int bits = 0;
  while (v) {
    ++bits;
    v >>= 1;
  }
  return bits;
}

// Layout of a leaf's entries: bits of each field and bytes per entry.
struct LeafLayout {
  int rec_bits = 0;
  int dup_bits = 0;
  int trail_bits = 0;
  int bytes = 0;
};

// Either count can reach key_length, so each field gets the bits for that value. The entry is
// rounded up to whole bytes and the spare bits go to the record number, up to 32. Key length 10
// and highest record 1000 need 10 + 4 + 4 = 18 bits, so 3 bytes, which leaves 16 bits for the
// record number. One high record number can therefore widen all entries of its leaf.
LeafLayout LayoutFor(int key_length, uint32_t max_recno) {
  LeafLayout l;
  l.dup_bits = l.trail_bits = BitWidth(static_cast<uint32_t>(key_length));
  const int need = std::max(1, BitWidth(max_recno));
  l.bytes = (need + 2 * l.dup_bits + 7) / 8;
  l.rec_bits = std::min(32, l.bytes * 8 - 2 * l.dup_bits);
  return l;
}

// A key made up of fill bytes alone counts in full, so nothing of it is stored.
size_t TrailCount(const std::string& key, char fill) {
  const char* p = key.data();
  size_t n = key.size();
  while (n > 0 && p[n - 1] == fill) --n;
  return key.size() - n;
}

// Bytes of a key kept in the leaf after compression against `prev`.
void Compress(const std::string* prev, const std::string& key, char fill, size_t* dup,
              size_t* trail) {
  *trail = TrailCount(key, fill);
  *dup = prev && prev->size() == key.size()
             ? LeafSharedPrefix(key.data(), prev->data(), key.size(), fill)
             : 0;
}

}  // namespace

// Stopping before either key's trailing fill keeps the shared and trailing counts from
// overlapping. For two equal 4-byte keys of one letter and three blanks, with a blank fill, 1 byte
// is shared and 3 are trailing, so 0 are stored. Comparing all 4 bytes would count the blanks
// twice and push the sum past the key length.
size_t LeafSharedPrefix(const char* key, const char* prev, size_t key_length, char fill) {
  size_t keep = key_length, prev_keep = key_length;
  while (keep > 0 && key[keep - 1] == fill) --keep;
  while (prev_keep > 0 && prev[prev_keep - 1] == fill) --prev_keep;
  const size_t limit = std::min(keep, prev_keep);
  return static_cast<size_t>(std::mismatch(key, key + limit, prev).first - key);
}

// For a leaf this does the sums of EncodeLeaf without writing, so a change to the compression must
// reach both. Interior keys are stored whole with 8 more bytes: at key length 10 an entry takes 18
// bytes and 27 fit, at 240 it takes 248 and two fit.
size_t EncodedSize(const Node& node, int key_length, char fill) {
  if (!node.leaf()) return node.entries.size() * (static_cast<size_t>(key_length) + 8);
  uint32_t max_recno = 0;
  size_t stored = 0;
  const std::string* prev = nullptr;
  for (const Entry& e : node.entries) {
    max_recno = std::max(max_recno, e.recno);
    size_t dup, trail;
    Compress(prev, e.key, fill, &dup, &trail);
    stored += e.key.size() - dup - trail;
    prev = &e.key;
  }
  const LeafLayout l = LayoutFor(key_length, max_recno);
  return stored + node.entries.size() * static_cast<size_t>(l.bytes);
}

bool Fits(const Node& node, int key_length, char fill) {
  return EncodedSize(node, key_length, fill) <= (node.leaf() ? kLeafSpace : kInteriorSpace);
}

bool EncodeNode(const Node& node, int key_length, char fill, char* out) {
  // The key count is a 16-bit field on disk.
  if (node.entries.size() > 0xFFFF) return false;
  const size_t klen = static_cast<size_t>(key_length);
  if (!node.leaf()) {
    std::memset(out, 0, kNodeSize);
    PutU16(out + 0, node.attributes);
    PutU16(out + 2, static_cast<uint16_t>(node.entries.size()));
    PutU32(out + 4, node.left);
    PutU32(out + 8, node.right);
    // The header is already in the buffer at this point, so after a false return out must not be
    // used as a node.
    if (node.entries.size() * (klen + 8) > kInteriorSpace) return false;
    char* p = out + kNodeHeaderSize;
    for (const Entry& e : node.entries) {
      if (e.key.size() != klen) return false;
      std::memcpy(p, e.key.data(), klen);
      PutU32BE(p + klen, e.recno);
      PutU32BE(p + klen + 4, e.child);
      p += klen + 8;
    }
    return true;
  }
  // The views point into node.entries, whose strings must stay unchanged until EncodeLeaf returns.
  std::vector<KeyView> views(node.entries.size());
  for (size_t i = 0; i < node.entries.size(); ++i) {
    if (node.entries[i].key.size() != klen) return false;
    views[i] = {node.entries[i].key.data(), node.entries[i].recno};
  }
  return EncodeLeaf(views.data(), views.size(), key_length, fill, node.attributes, node.left,
                    node.right, out);
}

// Writes the keys in the order given, without sorting or checking it. The size is settled before
// out is touched, so a false return leaves the buffer as it was.
bool EncodeLeaf(const KeyView* keys, size_t n, int key_length, char fill, uint16_t attributes,
                uint32_t left, uint32_t right, char* out) {
  // An entry takes at least one byte, so more than 488 keys can't fit. The bound also keeps i
  // inside the two fixed arrays below.
  if (n > kLeafSpace) return false;
  const size_t klen = static_cast<size_t>(key_length);
  // One pass for the compression counts, then the size check, then the bytes.
  uint32_t max_recno = 0;
  size_t stored_total = 0;
  uint16_t dups[kLeafSpace], trails[kLeafSpace];
  for (size_t i = 0; i < n; ++i) {
    const char* k = keys[i].key;
    max_recno = std::max(max_recno, keys[i].recno);
    size_t keep = klen;
    while (keep > 0 && k[keep - 1] == fill) --keep;
    const size_t dup = i > 0 ? LeafSharedPrefix(k, keys[i - 1].key, klen, fill) : 0;
    dups[i] = static_cast<uint16_t>(dup);
    trails[i] = static_cast<uint16_t>(klen - keep);
    stored_total += keep - dup;
  }
  const LeafLayout l = LayoutFor(key_length, max_recno);
  if (l.rec_bits < BitWidth(max_recno)) return false;
  const size_t size = stored_total + n * static_cast<size_t>(l.bytes);
  if (size > kLeafSpace) return false;
  std::memset(out, 0, kNodeSize);
  PutU16(out + 0, attributes);
  PutU16(out + 2, static_cast<uint16_t>(n));
  PutU32(out + 4, left);
  PutU32(out + 8, right);
  PutU16(out + 12, static_cast<uint16_t>(kLeafSpace - size));
  // Shifting a 32-bit value by 32 is undefined, so the full-width mask is written out.
  PutU32(out + 14, l.rec_bits >= 32 ? 0xFFFFFFFFu : ((1u << l.rec_bits) - 1));
  out[18] = static_cast<char>((1u << l.dup_bits) - 1);
  out[19] = static_cast<char>((1u << l.trail_bits) - 1);
  out[20] = static_cast<char>(l.rec_bits);
  out[21] = static_cast<char>(l.dup_bits);
  out[22] = static_cast<char>(l.trail_bits);
  out[23] = static_cast<char>(l.bytes);
  char* entry = out + kLeafHeaderSize;
  char* key_end = out + kNodeSize;
  for (size_t i = 0; i < n; ++i) {
    const size_t dup = dups[i], trail = trails[i];
    // Packs the record number lowest, then the shared count, then the trailing count. With widths
    // 16/4/4, record 5, dup 2 and trail 3 give 0x320005, stored as 05 00 32; a 10-byte key then
    // keeps 10 - 2 - 3 = 5 bytes.
    const uint64_t v = uint64_t{keys[i].recno} | (uint64_t{dup} << l.rec_bits) |
                       (uint64_t{trail} << (l.rec_bits + l.dup_bits));
    for (int b = 0; b < l.bytes; ++b) entry[b] = static_cast<char>((v >> (8 * b)) & 0xFF);
    entry += l.bytes;
    const size_t stored = klen - dup - trail;
    // Key bytes grow down from the end of the node while entries grow up. The size check above
    // keeps the two from meeting, and the gap between them stays zero.
    key_end -= stored;
    std::memcpy(key_end, keys[i].key + dup, stored);
  }
  return true;
}

// The caller must supply a full kNodeSize bytes, since no length is passed in. On an error *out
// keeps its old value.
Status DecodeNode(const char* in, int key_length, char fill, const std::string& where, Node* out) {
  Node node;
  node.attributes = GetU16(in + 0);
  const uint16_t count = GetU16(in + 2);
  node.left = GetU32(in + 4);
  node.right = GetU32(in + 8);
  const size_t klen = static_cast<size_t>(key_length);
  if (key_length <= 0 || key_length > kMaxKeyLength) {
    return Status::Corrupt(where + ": key length " + std::to_string(key_length) +
                           " does not fit a node");
  }
  node.entries.reserve(size_t{count} + 2);  // room for an insert and a split
  node.entries.resize(count);
  if (!node.leaf()) {
    if (count * (klen + 8) > kInteriorSpace) {
      return Status::Corrupt(where + ": " + std::to_string(count) + " interior keys of " +
                             std::to_string(klen) + " bytes do not fit the node");
    }
    const char* p = in + kNodeHeaderSize;
    for (Entry& e : node.entries) {
      e.key.assign(p, klen);
      e.recno = GetU32BE(p + klen);
      e.child = GetU32BE(p + klen + 4);
      p += klen + 8;
    }
    *out = std::move(node);
    return Status::Ok();
  }
  const uint32_t rec_mask = GetU32(in + 14);
  const int rec_bits = static_cast<unsigned char>(in[20]);
  const int dup_bits = static_cast<unsigned char>(in[21]);
  const int trail_bits = static_cast<unsigned char>(in[22]);
  const int bytes = static_cast<unsigned char>(in[23]);
  // These limits keep an entry within the 64-bit v and the shifts below under 64. The widths
  // stored here are used as they are, so a leaf need not have the layout LayoutFor would choose.
  if (bytes < 1 || bytes > 8 || rec_bits > 32 || dup_bits > 8 || trail_bits > 8 ||
      rec_bits + dup_bits + trail_bits > bytes * 8) {
    return Status::Corrupt(where + ": leaf entry layout " + std::to_string(rec_bits) + "/" +
                           std::to_string(dup_bits) + "/" + std::to_string(trail_bits) +
                           " bits in " + std::to_string(bytes) + " bytes is impossible");
  }
  const size_t entry_bytes = size_t{count} * static_cast<size_t>(bytes);
  if (entry_bytes > kLeafSpace) {
    return Status::Corrupt(where + ": " + std::to_string(count) +
                           " leaf entries do not fit the node");
  }
  const uint64_t rmask = rec_bits >= 32 ? 0xFFFFFFFFull : ((1ull << rec_bits) - 1);
  const uint64_t dmask = (1ull << dup_bits) - 1;
  const uint64_t tmask = (1ull << trail_bits) - 1;
  const char* entry = in + kLeafHeaderSize;
  size_t key_pos = kNodeSize;  // stored key bytes run backwards from here
  // The entry array ends here, and no key byte may lie below it: 10 entries of 3 bytes put the
  // floor at 24 + 30 = 54.
  const size_t key_floor = kLeafHeaderSize + entry_bytes;
  const std::string* prev = nullptr;
  for (uint16_t i = 0; i < count; ++i) {
    uint64_t v = 0;
    for (int b = 0; b < bytes; ++b) v |= uint64_t{static_cast<unsigned char>(entry[b])} << (8 * b);
    entry += bytes;
    Entry& e = node.entries[i];
    // The record number keeps just the bits that both its width and the stored mask allow.
    e.recno = static_cast<uint32_t>(v & rmask & rec_mask);
    const size_t dup = (v >> rec_bits) & dmask;
    const size_t trail = (v >> (rec_bits + dup_bits)) & tmask;
    // The first key has no predecessor to borrow from, and counts beyond the key length would make
    // the unsigned subtraction below wrap.
    if (dup + trail > klen || (dup > 0 && prev == nullptr)) {
      return Status::Corrupt(where + ": key " + std::to_string(i) + " has duplicate count " +
                             std::to_string(dup) + " and trailing count " + std::to_string(trail) +
                             " for a key of " + std::to_string(klen) + " bytes");
    }
    const size_t stored = klen - dup - trail;
    // Written as an addition because key_pos - stored could wrap below zero and pass the test.
    if (key_pos < key_floor + stored) {
      return Status::Corrupt(where + ": compressed keys overlap the entries (key " +
                             std::to_string(i) + ")");
    }
    key_pos -= stored;
    e.key.reserve(klen);
    // The shared bytes come from the rebuilt previous key, so keys must be decoded in order. The
    // pointer stays valid because entries got its final size before the loop.
    if (dup) e.key.assign(*prev, 0, dup);
    e.key.append(in + key_pos, stored);
    e.key.append(trail, fill);
    prev = &e.key;
  }
  *out = std::move(node);
  return Status::Ok();
}

}  // namespace orv::table::cdx
