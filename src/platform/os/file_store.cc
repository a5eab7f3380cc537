#include "platform/os/file_store.h"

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
  std::ifstream in(fs::u8path(path), std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  *bytes = std::move(data);
  return true;
}

bool RenameNoOverwrite(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (fs::exists(fs::u8path(to), ec)) return false;
  fs::rename(fs::u8path(from), fs::u8path(to), ec);
  return !ec;
}

}  // namespace orv::os
