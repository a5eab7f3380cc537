#include "platform/os/file_store.h"

#include "platform/table/file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace orv::os {

namespace fs = std::filesystem;

bool MakeFolders(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(fs::u8path(folder), ec);
  return fs::is_directory(fs::u8path(folder), ec);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string* error) {
  const fs::path target = fs::u8path(path);
  fs::path temp = target;
  temp += ".tmp~";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      if (error) *error = "cannot create " + path;
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
  // Through the engine's routine: never blocks on a FIFO or device, and a
  // file claiming more than a whole-file read may hold is refused unread.
  constexpr uint64_t kMaxWholeFileBytes = uint64_t{256} << 20;
  std::string data;
  if (!table::ReadRegularFile(path, kMaxWholeFileBytes, &data).ok()) return false;
  *bytes = std::move(data);
  return true;
}

bool RenameNoOverwrite(const std::string& from, const std::string& to) {
  std::error_code ec;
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
  uint64_t size_a = 0, size_b = 0;
  if (!FileSize(a, &size_a) || !FileSize(b, &size_b) || size_a != size_b) return false;
  std::ifstream in_a(fs::u8path(a), std::ios::binary);
  std::ifstream in_b(fs::u8path(b), std::ios::binary);
  if (!in_a || !in_b) return false;
  constexpr size_t kBlock = 1 << 16;
  std::string block_a(kBlock, '\0'), block_b(kBlock, '\0');
  while (in_a && in_b) {
    in_a.read(block_a.data(), kBlock);
    in_b.read(block_b.data(), kBlock);
    const std::streamsize got = in_a.gcount();
    if (got != in_b.gcount()) return false;
    if (block_a.compare(0, static_cast<size_t>(got), block_b, 0, static_cast<size_t>(got)) != 0) {
      return false;
    }
    if (got == 0) break;
  }
  return !in_a.bad() && !in_b.bad();
}

}  // namespace orv::os
