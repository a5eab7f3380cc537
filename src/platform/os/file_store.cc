/*
 * Reads, writes, renames and compares whole files by UTF-8 path, reporting failure through return
 * values and error codes rather than filesystem exceptions. Writing goes through a temporary file
 * that is renamed over the target, while reading and comparing go through the file layer. Output
 * parameters for contents and sizes are set only on success.
 */
#include "platform/os/file_store.h"

#include "platform/file/file.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace orv::os {

namespace fs = std::filesystem;

bool MakeFolders(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(fs::u8path(folder), ec);
  // The answer rests on this check and not on the creation's error code, so an existing folder
  // counts as success and an ordinary file of that name as failure.
  return fs::is_directory(fs::u8path(folder), ec);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
  const fs::path target = fs::u8path(path);
  fs::path temp = target;
  // Appended to the full name, so the temporary file lies in the target's folder and the rename
  // stays within one file system.
  temp += ".tmp~";
  {
    // The stream lives in its own block so that it is closed before the rename; Windows may refuse
    // to move an open file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      if (error) *error = "cannot create " + path;
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Pushes out buffered bytes so that a late write error shows in the test below, before the old
    // file is replaced.
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + path;
      out.close();
      std::error_code ignored;
      fs::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) {
    if (error) *error = "cannot replace " + path + ": " + ec.message();
    std::error_code ignored;
    fs::remove(temp, ignored);
    return false;
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  // Through the file layer's routine: never blocks on a FIFO or device, and a
  // file claiming more than a whole-file read may hold is refused unread.
  constexpr uint64_t kMaxWholeFileBytes = uint64_t{256} << 20;
  std::string data;
  if (!file::ReadRegularFile(path, kMaxWholeFileBytes, &data).ok()) return false;
  *bytes = std::move(data);
  return true;
}

bool RenameNoOverwrite(const std::string& from, const std::string& to) {
  std::error_code ec;
  // Needed because rename by itself can replace an existing file.
  if (fs::exists(fs::u8path(to), ec)) return false;
  fs::rename(fs::u8path(from), fs::u8path(to), ec);
  return !ec;
}

bool FileSize(const std::string& path, uint64_t* bytes) {
  std::error_code ec;
  const fs::path p = fs::u8path(path);
  if (!fs::is_regular_file(p, ec)) return false;
  const uintmax_t size = fs::file_size(p, ec);
  if (ec) return false;
  *bytes = static_cast<uint64_t>(size);
  return true;
}

bool SameFileContent(const std::string& a, const std::string& b) {
  // Opened as regular files only: a FIFO or device in place of either is
  // refused, never waited on, and the sizes come from the open files.
  std::unique_ptr<file::File> file_a, file_b;
  if (!file::File::Open(a, file::File::Mode::kRead, &file_a).ok() ||
      !file::File::Open(b, file::File::Mode::kRead, &file_b).ok())
    return false;
  uint64_t size_a = 0, size_b = 0;
  // Files of different sizes are told apart here without reading any content.
  if (!file_a->Size(&size_a).ok() || !file_b->Size(&size_b).ok() || size_a != size_b) return false;
  constexpr size_t kBlock = 1 << 16;
  std::string block_a(kBlock, '\0'), block_b(kBlock, '\0');
  for (uint64_t offset = 0;; offset += kBlock) {
    size_t got_a = 0, got_b = 0;
    if (!file_a->ReadAt(offset, block_a.data(), kBlock, &got_a).ok() ||
        !file_b->ReadAt(offset, block_b.data(), kBlock, &got_b).ok() || got_a != got_b)
      return false;
    if (block_a.compare(0, got_a, block_b, 0, got_b) != 0) return false;
    // A short block marks the end. Two equal files of exactly 65536 bytes take a second round that
    // reads 0 bytes, and two empty files finish in the first.
    if (got_a < kBlock) return true;
  }
}

}  // namespace orv::os
