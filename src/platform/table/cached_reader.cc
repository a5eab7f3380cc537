#include "platform/table/cached_reader.h"

#include <algorithm>

namespace orv::table {

Status CachedReader::Fill(uint64_t offset, size_t n, const uint8_t** data, size_t* got) {
  const size_t want = std::max(n, kWindow);
  if (buf_.size() < want) buf_.resize(want);
  // A read before the current window means a backward walk: put this read
  // in the middle of the new window, so that the steps back hit it, and so
  // do the reads just after this one (the other memo values of a record
  // lie after its first).
  uint64_t begin = offset;
  if (length_ > 0 && offset < start_) {
    const uint64_t back = (want - n) / 2;
    begin = offset > back ? offset - back : 0;
  }
  size_t read = 0;
  Status s = file_->ReadAt(begin, buf_.data(), want, &read);
  if (!s.ok()) {
    Drop();
    return s;
  }
  start_ = begin;
  length_ = read;
  const size_t skip = static_cast<size_t>(offset - begin);
  *data = buf_.data() + std::min(skip, read);
  *got = read > skip ? std::min(n, read - skip) : 0;
  return Status::Ok();
}

}  // namespace orv::table
