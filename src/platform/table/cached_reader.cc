#include "platform/table/cached_reader.h"

#include <algorithm>

namespace orv::table {

Status CachedReader::Fill(uint64_t offset, size_t n, const uint8_t** data, size_t* got) {
  const size_t want = std::max(n, kWindow);
  if (buf_.size() < want) buf_.resize(want);
  size_t read = 0;
  Status s = file_->ReadAt(offset, buf_.data(), want, &read);
  if (!s.ok()) {
    Drop();
    return s;
  }
  start_ = offset;
  length_ = read;
  *data = buf_.data();
  *got = std::min(n, read);
  return Status::Ok();
}

}  // namespace orv::table
