// Reads a File through one large window so that walking records and their
// memo blocks in order costs one system call per window, not one per field;
// or, for a file opened for reading only, straight from a read-only mapping
// of it (no copy at all).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/table/file.h"

namespace orv::table {

class CachedReader {
 public:
  static constexpr size_t kWindow = 1 << 20;

  explicit CachedReader(const File* file) : file_(file) {}

  // Serves reads of [0, length) from a mapping of the file. The caller
  // promises that the file does not shrink below `length` while mapped
  // (it is open for reading only, and writers never truncate).
  void UseMapping(File* file, uint64_t length) {
    if (file && length > 0) map_ = file->Map(length);
    map_length_ = map_ ? length : 0;
  }

  // Points *data at bytes [offset, offset + n) of the file; *got < n only at
  // the end of the file. The bytes stay valid until the next View or Drop.
  Status View(uint64_t offset, size_t n, const uint8_t** data, size_t* got) {
    // The common cases inline: mapped, or inside the current window.
    if (offset + n <= map_length_) {
      *data = map_ + offset;
      *got = n;
      return Status::Ok();
    }
    if (offset >= start_ && offset + n <= start_ + length_) {
      *data = buf_.data() + (offset - start_);
      *got = n;
      return Status::Ok();
    }
    return Fill(offset, n, data, got);
  }
  // Forgets the window (after a write to the file).
  void Drop() { start_ = 0; length_ = 0; }

 private:
  Status Fill(uint64_t offset, size_t n, const uint8_t** data, size_t* got);

  const File* file_;
  const uint8_t* map_ = nullptr;
  uint64_t map_length_ = 0;
  std::vector<uint8_t> buf_;
  uint64_t start_ = 0;
  size_t length_ = 0;  // valid bytes in buf_
};

}  // namespace orv::table
