// Bounds-checked little-endian reading of a byte range, shared by the decoders.
// Implementation detail of orv_ole.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ole/ole_format.h"

namespace orv::ole {

// Reads little-endian values from a byte range; every read checks what is left.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  size_t position() const { return pos_; }
  size_t left() const { return data_.size() - pos_; }
  std::string_view rest() const { return data_.substr(pos_); }

  bool U16(uint16_t* v) {
    if (left() < 2) return false;
    *v = static_cast<uint16_t>(Byte(0) | Byte(1) << 8);
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t* v) {
    if (left() < 4) return false;
    *v = Byte(0) | Byte(1) << 8 | Byte(2) << 16 | static_cast<uint32_t>(Byte(3)) << 24;
    pos_ += 4;
    return true;
  }
  bool I16(int16_t* v) {
    uint16_t u;
    if (!U16(&u)) return false;
    *v = static_cast<int16_t>(u);
    return true;
  }
  bool U8(uint8_t* v) {
    if (left() < 1) return false;
    *v = static_cast<uint8_t>(Byte(0));
    pos_ += 1;
    return true;
  }
  bool I32(int32_t* v) {
    uint32_t u;
    if (!U32(&u)) return false;
    *v = static_cast<int32_t>(u);
    return true;
  }
  bool Bytes(size_t n, std::string_view* out) {
    if (left() < n) return false;
    *out = data_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(size_t n) {
    if (left() < n) return false;
    pos_ += n;
    return true;
  }
  // A NUL-terminated string; the NUL is consumed, not returned.
  bool CString(std::string* out) {
    const size_t end = data_.find('\0', pos_);
    if (end == std::string_view::npos) return false;
    out->assign(data_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return true;
  }
  // A u32 byte count (NUL included) and the bytes.
  bool LengthPrefixed(std::string* out) {
    uint32_t size;
    if (!U32(&size) || size > format::kMaxNameSize) return false;
    std::string_view bytes;
    if (!Bytes(size, &bytes)) return false;
    out->assign(bytes.substr(0, std::min(bytes.size(), bytes.find('\0'))));
    return true;
  }

 private:
  uint32_t Byte(size_t i) const { return static_cast<unsigned char>(data_[pos_ + i]); }

  std::string_view data_;
  size_t pos_ = 0;
};

}  // namespace orv::ole
