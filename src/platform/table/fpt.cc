// ".fpt" memo files; the layout is described in memo_file.h.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/table/lock_ranges.h"

#include "platform/table/memo_file.h"

namespace orv::table {

using file::File;

namespace {

// Reads and writes memo values in blocks of a fixed size, each value behind a small header that
// gives its type and length, all integers big-endian. View does the checking and returns bytes
// held by the inherited reader_, while Read copies what View found. Write reuses the old blocks
// when the value fits and otherwise appends under a lock shared with other processes. The cached
// size_ ties these together: View refreshes it only when a block seems to lie past it, and an
// append moves it on. OpenFpt and CreateFpt refuse a block size of 0, on which the divisions in
// the class depend.
uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Four bytes of type and four of length come before the data; the length does not count these
// eight bytes.
constexpr size_t kBlockHeaderSize = 8;

class FptFile final : public MemoFile {
 public:
  FptFile(std::unique_ptr<File> file, uint32_t block_size)
      : MemoFile(std::move(file)), block_size_(block_size) {}

  uint32_t block_size() const override { return block_size_; }

  Status Read(uint32_t block, std::string* data, MemoBlockType* type) override {
    std::string_view view;
    Status s = View(block, &view, type);
    if (s.ok())
      data->assign(view.data(), view.size());
    else
      data->clear();
    return s;
  }

  Status View(uint32_t block, std::string_view* data, MemoBlockType* type) override {
    *data = std::string_view();
    if (block < first_block_) return PointsIntoHeader(block);
    // Widened before multiplying, since block numbers use all 32 bits: block 70000 of 65535 bytes
    // starts at 4587450000, past what 32 bits hold.
    const uint64_t offset = uint64_t{block} * block_size_;
    Status s = KnownSize(offset + kBlockHeaderSize);
    if (!s.ok()) return s;
    if (offset + kBlockHeaderSize > size_) return PointsPastEnd(block);
    const uint8_t* p = nullptr;
    size_t got = 0;
    s = reader_.View(offset, kBlockHeaderSize, &p, &got);
    if (!s.ok()) return s;
    if (got < kBlockHeaderSize) return Shrank();
    // Both fields are decoded now because the second reader_.View below overwrites p.
    const uint32_t raw_type = Be32(p);
    const uint32_t length = Be32(p + 4);
    const uint64_t end = offset + kBlockHeaderSize + length;
    // The header fits but the value may not. The size is asked for again before the block is
    // called corrupt, as another process may have appended the value since size_ was taken.
    if (end > size_) {
      s = KnownSize(end);
      if (!s.ok()) return s;
      if (end > size_) return RunsPastEnd(block, length);
    }
    if (length > kMaxMemoValueBytes) return Status::Corrupt(MemoTooLong(path(), block, length));
    *type = raw_type == 1   ? MemoBlockType::kText
            : raw_type == 2 ? MemoBlockType::kObject
                            : MemoBlockType::kPicture;
    if (length == 0) return Status::Ok();
    s = reader_.View(offset + kBlockHeaderSize, length, &p, &got);
    if (!s.ok()) return s;
    if (got < length) return Shrank();
    *data = std::string_view(reinterpret_cast<const char*>(p), length);
    return Status::Ok();
  }

  Status Write(uint32_t old_block, MemoBlockType type, std::string_view data,
               uint32_t* block) override {
    // Keeps header plus data within 32 bits, so the cast of the length below loses nothing.
    if (data.size() > 0xFFFFFFFFu - kBlockHeaderSize)
      return Status::InvalidArgument(path() + ": memo value too long");
    // Rounds up to whole blocks. With 64-byte blocks, 56 bytes of data give (8 + 56 + 63) / 64 = 1
    // block and 57 bytes give 2.
    const uint64_t needed_blocks = (kBlockHeaderSize + data.size() + block_size_ - 1) / block_size_;
    std::vector<uint8_t> buf(needed_blocks * block_size_, 0);
    PutBe32(buf.data(), static_cast<uint32_t>(type));
    PutBe32(buf.data() + 4, static_cast<uint32_t>(data.size()));
    // Copied before Read and Drop touch reader_, so data may itself be a view into it. The test
    // for empty avoids passing memcpy the null pointer an empty view can have.
    if (!data.empty()) std::memcpy(buf.data() + kBlockHeaderSize, data.data(), data.size());

    // In place when the old value's blocks can hold the new one.
    if (old_block != 0) {
      std::string old;
      MemoBlockType old_type;
      // An old value that cannot be read is no error here; the new one is appended instead.
      if (Read(old_block, &old, &old_type).ok()) {
        // Room is judged by the old value's present length, not by what was once allocated. With
        // 64-byte blocks, a 100-byte value counts as 2 blocks; after 20 bytes are written over it,
        // it counts as 1, and another 100-byte value is appended.
        const uint64_t old_blocks = (kBlockHeaderSize + old.size() + block_size_ - 1) / block_size_;
        if (needed_blocks <= old_blocks) {
          // Only the used bytes: the rest of the old blocks may be followed
          // directly by another value when the old one ended mid-block.
          Status s = file_->WriteAt(uint64_t{old_block} * block_size_, buf.data(),
                                    kBlockHeaderSize + data.size());
          // Dropped before the status is looked at, because a failed write may still have changed
          // some of the bytes.
          reader_.Drop();
          if (!s.ok()) return s;
          *block = old_block;
          return Status::Ok();
        }
      }
    }
    // Append at the next free block: the block first, the header after, so a
    // crash in between leaves only unreferenced bytes. Other processes
    // appending to the same memo file wait for each other.
    Status locked = LockAppends();
    if (!locked.ok()) return locked;
    // Releases the append lock on every return below, failures included.
    struct Unlocker {
      File* f;
      ~Unlocker() { f->Unlock(kMemoAppendLock, 1); }
    } unlocker{file_.get()};
    uint8_t header[8];
    size_t got = 0;
    // Read only once the lock is held: the next free block may have moved while this call waited.
    Status s = file_->ReadAt(0, header, sizeof header, &got);
    if (!s.ok()) return s;
    if (got < sizeof header) return Status::Corrupt(path() + ": memo file header is truncated");
    uint64_t next = Be32(header);
    uint64_t size = 0;
    s = file_->Size(&size);
    if (!s.ok()) return s;
    size_ = size;
    // Never overwrite what the file already holds, whatever the header says.
    next = std::max({next, first_block_, (size + block_size_ - 1) / block_size_});
    // The header stores the sum in 32 bits. next is 64 bits wide, so the sum itself cannot wrap
    // before the test.
    if (next + needed_blocks > 0xFFFFFFFFu)
      return Status::InvalidArgument(path() + ": memo file is full");
    s = file_->WriteAt(next * block_size_, buf.data(), buf.size());
    reader_.Drop();
    if (!s.ok()) return s;
    size_ = std::max<uint64_t>(size_, next * block_size_ + buf.size());
    PutBe32(header, static_cast<uint32_t>(next + needed_blocks));
    // Only the next-free field is written; the block size in bytes 6 and 7 stays as it is.
    s = file_->WriteAt(0, header, 4);
    if (!s.ok()) return s;
    *block = static_cast<uint32_t>(next);
    return Status::Ok();
  }

 private:
  // Retries every 5 ms while another holder has the lock, up to 400 sleeps or about two seconds,
  // then returns kLocked. Other failures return at once.
  Status LockAppends() {
    for (int attempt = 0;; ++attempt) {
      Status s = file_->Lock(kMemoAppendLock, 1, true);
      if (s.code() != Code::kLocked || attempt >= 400) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Makes sure size_ is current when `end` lies beyond what we last saw
  // (another process may have appended since).
  Status KnownSize(uint64_t end) {
    // Ok does not mean that `end` is inside the file, only that size_ is fresh enough to tell, so
    // callers compare again.
    if (end <= size_) return Status::Ok();
    return file_->Size(&size_);
  }

  // The failures of View, apart, so that View reads as the path through a good block.
  Status PointsIntoHeader(uint32_t block) const {
    return Status::Corrupt(path() + ": memo pointer " + std::to_string(block) +
                           " points into the memo file header");
  }
  Status PointsPastEnd(uint32_t block) const {
    return Status::Corrupt(path() + ": memo pointer " + std::to_string(block) +
                           " is beyond the end of the memo file (" + std::to_string(size_) +
                           " bytes)");
  }
  Status RunsPastEnd(uint32_t block, uint32_t length) const {
    return Status::Corrupt(path() + ": memo block " + std::to_string(block) + " says " +
                           std::to_string(length) + " bytes, running past the end of the file (" +
                           std::to_string(size_) + " bytes)");
  }
  Status Shrank() const { return Status::Corrupt(path() + ": memo file shrank while reading"); }

  // Must stay declared before first_block_, whose initializer reads it: members are initialized in
  // declaration order.
  const uint32_t block_size_;
  // Blocks before this one hold the file header.
  const uint64_t first_block_ = (kFptHeaderSize + block_size_ - 1) / block_size_;
  uint64_t size_ = 0;
};

}  // namespace

std::string MemoTooLong(const std::string& path, uint32_t block, uint64_t length) {
  return path + ": memo block " + std::to_string(block) + " says " + std::to_string(length) +
         " bytes, more than the " + std::to_string(kMaxMemoValueBytes) +
         " bytes a memo value may hold";
}

Status OpenFpt(std::unique_ptr<File> file, std::unique_ptr<MemoFile>* out) {
  uint8_t header[8];
  size_t got = 0;
  Status s = file->ReadAt(0, header, sizeof header, &got);
  if (!s.ok()) return s;
  if (got < sizeof header)
    return Status::Corrupt(file->path() + ": memo file header is truncated (" +
                           std::to_string(got) + " bytes)");
  // Big-endian in bytes 6 and 7: 0x02 0x00 is 512.
  const uint32_t block_size = uint32_t{header[6]} << 8 | header[7];
  if (block_size == 0) return Status::Corrupt(file->path() + ": memo block size is 0");
  out->reset(new FptFile(std::move(file), block_size));
  return Status::Ok();
}

Status CreateFpt(std::unique_ptr<File> file, uint32_t block_size, std::unique_ptr<MemoFile>* out) {
  // The header has two bytes for the block size, hence the upper limit.
  if (block_size == 0 || block_size > 0xFFFF)
    return Status::InvalidArgument("memo block size must be 1..65535");
  std::vector<uint8_t> header(kFptHeaderSize, 0);
  // Rounded up, so a block larger than the header still counts as one. The same formula gives
  // first_block_, which makes the first free block the first one View accepts.
  const uint32_t first = static_cast<uint32_t>((kFptHeaderSize + block_size - 1) / block_size);
  PutBe32(header.data(), first);
  header[6] = static_cast<uint8_t>(block_size >> 8);
  header[7] = static_cast<uint8_t>(block_size);
  // The header takes whole blocks.
  header.resize(uint64_t{first} * block_size, 0);
  Status s = file->WriteAt(0, header.data(), header.size());
  if (!s.ok()) return s;
  out->reset(new FptFile(std::move(file), block_size));
  return Status::Ok();
}

}  // namespace orv::table
