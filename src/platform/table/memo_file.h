// Memo files: the variable-length values (M, G, W, and B before Visual
// FoxPro) that a record points to by block number.
//
// ".fpt" (FoxPro, Visual FoxPro), big-endian:
//   header, 512 bytes: 0-3 next free block, 4-5 unused, 6-7 block size
//   block at number * block size: 0-3 type (0 picture, 1 text, 2 object),
//   4-7 data length, then the data; a value takes whole blocks
// ".dbt" (dBASE III), read only:
//   header: 0-3 next free block (LE); blocks of 512 bytes; a value runs up
//   to the first 0x1A. Blocks starting FF FF 08 00 (dBASE IV) hold their
//   length (LE, header included) in bytes 4-7 instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/table/cached_reader.h"
#include "platform/file/file.h"
#include "platform/table/status.h"

namespace orv::table {

enum class MemoBlockType : uint32_t { kPicture = 0, kText = 1, kObject = 2 };

class MemoFile {
 public:
  virtual ~MemoFile() = default;
  const std::string& path() const { return file_->path(); }
  virtual uint32_t block_size() const = 0;
  // Reads the value starting at `block` (not 0) into *data.
  virtual Status Read(uint32_t block, std::string* data, MemoBlockType* type) = 0;
  // The same without a copy: *data points at the value's bytes, valid until
  // the next call on this memo file.
  virtual Status View(uint32_t block, std::string_view* data, MemoBlockType* type) {
    Status s = Read(block, &scratch_, type);
    *data = scratch_;
    return s;
  }
  // Writes a value; in place when it fits the blocks of `old_block` (0: none),
  // else at the end. *block receives where it went.
  virtual Status Write(uint32_t old_block, MemoBlockType type, std::string_view data,
                       uint32_t* block) = 0;
  // Forces what was written to the disk.
  Status Sync() { return file_->Sync(); }
  // Forgets what the read window holds (another process may have written).
  void DropCache() { reader_.Drop(); }

 protected:
  explicit MemoFile(std::unique_ptr<file::File> file)
      : file_(std::move(file)), reader_(file_.get()) {}
  std::unique_ptr<file::File> file_;
  CachedReader reader_;
  std::string scratch_;
};

constexpr size_t kFptHeaderSize = 512;

// The longest memo value a read accepts. A block's length comes from the
// file and a sparse file can back any claim with holes; a frame's names,
// texts and embedded objects stay far below this, so a longer claim is
// refused as corrupt before anything is allocated for it.
constexpr uint64_t kMaxMemoValueBytes = uint64_t{64} << 20;
std::string MemoTooLong(const std::string& path, uint32_t block, uint64_t length);

// Opens an existing ".fpt".
Status OpenFpt(std::unique_ptr<file::File> file, std::unique_ptr<MemoFile>* out);
// Writes a fresh ".fpt" header into an empty file and opens it.
Status CreateFpt(std::unique_ptr<file::File> file, uint32_t block_size,
                 std::unique_ptr<MemoFile>* out);
// Opens an existing ".dbt" (read only).
Status OpenDbt(std::unique_ptr<file::File> file, std::unique_ptr<MemoFile>* out);

}  // namespace orv::table
