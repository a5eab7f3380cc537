// ".dbt" memo files of dBASE III (and the dBASE IV block form); read only.
#include <algorithm>
#include <cstring>

#include "platform/table/memo_file.h"

namespace orv::table {

using file::File;

namespace {

constexpr uint32_t kDbtBlockSize = 512;

class DbtFile final : public MemoFile {
 public:
  explicit DbtFile(std::unique_ptr<File> file) : MemoFile(std::move(file)) {}

  uint32_t block_size() const override { return kDbtBlockSize; }

  // The content of data is meaningful only when Ok is returned: a read error in the middle of a
  // long value leaves the chunks appended so far.
  Status Read(uint32_t block, std::string* data, MemoBlockType* type) override {
    data->clear();
    *type = MemoBlockType::kText;
    uint64_t size = 0;
    Status s = file_->Size(&size);
    if (!s.ok()) return s;
    // Widened to 64 bits before multiplying: block 8388608 times 512 is 2^32, which would wrap to
    // 0 in 32 bits.
    const uint64_t offset = uint64_t{block} * kDbtBlockSize;
    if (block == 0 || offset >= size)
      return Status::Corrupt(path() + ": memo pointer " + std::to_string(block) +
                             " is beyond the end of the memo file (" + std::to_string(size) +
                             " bytes)");
    const uint8_t* p = nullptr;
    size_t got = 0;
    s = reader_.View(offset, 8, &p, &got);
    if (!s.ok()) return s;
    // A block with this mark carries its own length. A view shorter than 8 bytes cannot hold the
    // mark and length, so it is read in the plain form below.
    if (got == 8 && p[0] == 0xFF && p[1] == 0xFF && p[2] == 0x08 && p[3] == 0x00) {
      const uint32_t length =
          uint32_t{p[4]} | uint32_t{p[5]} << 8 | uint32_t{p[6]} << 16 | uint32_t{p[7]} << 24;
      // The length includes the 8 bytes of mark and length, so a 5-byte value says 13. Anything
      // under 8 would make length - 8 wrap around.
      if (length < 8 || offset + length > size)
        return Status::Corrupt(path() + ": memo block " + std::to_string(block) + " says " +
                               std::to_string(length) + " bytes, running past the end of the file");
      if (length > kMaxMemoValueBytes) return Status::Corrupt(MemoTooLong(path(), block, length));
      s = reader_.View(offset + 8, length - 8, &p, &got);
      if (!s.ok()) return s;
      data->assign(reinterpret_cast<const char*>(p), got);
      return Status::Ok();
    }
    // dBASE III: the value runs to the first 0x1A or the end of the file.
    uint64_t at = offset;
    while (at < size) {
      const size_t chunk =
          static_cast<size_t>(std::min<uint64_t>(CachedReader::kWindow, size - at));
      s = reader_.View(at, chunk, &p, &got);
      if (!s.ok()) return s;
      // Without progress the loop would never end, as at moves on by got.
      if (got == 0) break;
      const void* end = std::memchr(p, 0x1A, got);
      if (end) {
        data->append(reinterpret_cast<const char*>(p), static_cast<const uint8_t*>(end) - p);
        return Status::Ok();
      }
      data->append(reinterpret_cast<const char*>(p), got);
      at += got;
      // Keeps a value that lacks its 0x1A from pulling the rest of a huge file into memory.
      if (data->size() > kMaxMemoValueBytes) {
        const uint64_t seen = data->size();
        data->clear();
        return Status::Corrupt(MemoTooLong(path(), block, seen));
      }
    }
    return Status::Ok();
  }

  Status Write(uint32_t, MemoBlockType, std::string_view, uint32_t*) override {
    return Status::Unsupported(path() + ": writing dBASE \".dbt\" memo files is not supported");
  }
};

}  // namespace

Status OpenDbt(std::unique_ptr<File> file, std::unique_ptr<MemoFile>* out) {
  out->reset(new DbtFile(std::move(file)));
  return Status::Ok();
}

}  // namespace orv::table
