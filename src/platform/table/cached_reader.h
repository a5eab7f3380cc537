// Reads a File through one large window so that walking records and their
// memo blocks in order costs one system call per window, not one per field.
// Files are never mapped: another program may truncate a table while it is
// open (a set copied over the one being shown), and a read past the end of
// a mapping kills the process, where a short read is an error to report.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/file/file.h"

namespace orv::table {

class CachedReader {
 public:
  static constexpr size_t kWindow = 1 << 20;

  explicit CachedReader(const file::File* file) : file_(file) {}

  // Points *data at bytes [offset, offset + n) of the file; *got < n only at
  // the end of the file. The bytes stay valid until the next View or Drop.
  Status View(uint64_t offset, size_t n, const uint8_t** data, size_t* got) {
    // The common case inline: inside the current window.
    if (offset >= start_ && offset + n <= start_ + length_) {
      *data = buf_.data() + (offset - start_);
      *got = n;
      return Status::Ok();
    }
    return Fill(offset, n, data, got);
  }
  // Forgets the window (after a write to the file).
  void Drop() {
    start_ = 0;
    length_ = 0;
  }

 private:
  Status Fill(uint64_t offset, size_t n, const uint8_t** data, size_t* got);

  const file::File* file_;
  std::vector<uint8_t> buf_;
  uint64_t start_ = 0;
  size_t length_ = 0;  // valid bytes in buf_
};

}  // namespace orv::table
