/*
 * Decides whether a set's settings file can be replaced where it lies, and names and creates the
 * per-user place used instead. CheckSetSettingsFile goes through the obstacles in a fixed order
 * and returns the first it meets; two small functions turn that answer into a log text and into
 * whether the file may be read. PerUserSettingsFile resolves the set's real path, has
 * PerUserFolder create the folder, and builds the file name from a readable part and a hash.
 * Nothing is kept between calls.
 */
#include "platform/os/settings_place.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include "platform/os/wide.h"
#else
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/hash.h"

namespace orv::os {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAppFolderName = "orvshow";
// In bytes. With a possible "s" in front, the dash, 16 hash digits and ".ini", a file name has at
// most 41 + 1 + 16 + 4 = 62 bytes.
constexpr size_t kMaxReadablePart = 40;

fs::path PathOf(const std::string& utf8) {
  // Through char8_t, so that the bytes are taken as UTF-8; a plain std::string would be read in
  // the system's code page on Windows.
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

// The folder's real absolute path; empty when it does not exist or is no folder.
std::string RealFolder(const std::string& folder) {
  std::error_code ec;
  const fs::path real = fs::canonical(PathOf(folder), ec);
  if (ec || !fs::is_directory(real, ec) || ec) return {};
  return Utf8(real);
}

std::string JoinName(const std::string& folder, std::string_view name) {
  std::string path = folder;
  // An empty folder gets no separator: the result is then the bare name, relative to the current
  // folder, not a name in the root.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  return path;
}

// The folder's last name reduced to characters every file system takes.
std::string ReadablePart(const std::string& real_folder) {
  // Empty for a root folder, which has no last name; the result is then "s".
  std::string name = Utf8(PathOf(real_folder).filename());
  std::string out;
  for (char c : name) {
    if (out.size() >= kMaxReadablePart) break;
    // Works byte by byte, so a letter of two UTF-8 bytes becomes two underscores: "Bär 1" gives
    // "B__r_1". Different folders may give the same text; the hash tells them apart.
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    out += plain ? c : '_';
  }
  // A leading point would make a hidden file on POSIX systems: ".set" becomes "s.set".
  if (out.empty() || out.front() == '.') out.insert(out.begin(), 's');
  return out;
}

#ifdef _WIN32

bool MakeOwnFolder(const std::string& folder, std::string* error) {
  const std::wstring w = Widen(folder);
  if (CreateDirectoryW(w.c_str(), nullptr)) return true;
  // Fetched before the next system call, which may overwrite it.
  const DWORD e = GetLastError();
  const DWORD attributes = GetFileAttributesW(w.c_str());
  if (e == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return true;
  }
  *error = "cannot create the settings folder " + folder + " (error " + std::to_string(e) + ")";
  return false;
}

#else

bool MakeOwnFolder(const std::string& folder, std::string* error) {
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  // Saved before stat(), which sets errno itself. A folder that exists already is accepted with
  // the permissions it has; mode 0700 applies to a new one only.
  const int e = errno;
  struct stat st;
  if (e == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
  *error = "cannot create the settings folder " + folder + ": " + std::strerror(e);
  return false;
}

#endif

}  // namespace

SetFileUse CheckSetSettingsFile(const std::string& set_folder, std::string_view file_name) {
  // The real path serves for comparison and for the folder's write test; the file itself is looked
  // up through the name as given.
  const std::string real_folder = RealFolder(set_folder);
  if (real_folder.empty()) return SetFileUse::kUnchecked;
  const std::string path = JoinName(set_folder, file_name);
#ifdef _WIN32
  const std::wstring w = Widen(path);
  const DWORD attributes = GetFileAttributesW(w.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? SetFileUse::kWriteInPlace
                                                                  : SetFileUse::kUnchecked;
  }
  // Comes before the folder test because a junction carries both attributes and must be reported
  // as a link.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return SetFileUse::kLink;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
    return SetFileUse::kNotRegularFile;
  if (attributes & FILE_ATTRIBUTE_READONLY) return SetFileUse::kReadOnly;
  return SetFileUse::kWriteInPlace;
#else
  struct stat st;
  // lstat() looks at the link itself, so a dangling link is found as a link and not taken for an
  // absent file.
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return SetFileUse::kUnchecked;
    // A new file is made beside the set's other files.
    return ::access(real_folder.c_str(), W_OK) == 0 ? SetFileUse::kWriteInPlace
                                                    : SetFileUse::kFolderReadOnly;
  }
  if (S_ISLNK(st.st_mode)) return SetFileUse::kLink;
  if (!S_ISREG(st.st_mode)) return SetFileUse::kNotRegularFile;
  // Not a link, so its real place is its folder's; checked all the same in
  // case the folder's name resolves differently from the set's.
  std::error_code ec;
  // Catches a name that climbs out: in the set "/s/a", an existing "../b.ini" has the real parent
  // "/s" and gives kOutsideSet. On an error the path is empty, and the code is tested next.
  const fs::path real_parent = fs::canonical(PathOf(path), ec).parent_path();
  if (ec) return SetFileUse::kUnchecked;
  if (Utf8(real_parent) != real_folder) return SetFileUse::kOutsideSet;
  // Two tests: mode 0444 fails the first even where access() would grant root, and another user's
  // 0644 file fails the second.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)
    return SetFileUse::kReadOnly;
  // The new text replaces the file by a rename in its folder.
  if (::access(real_folder.c_str(), W_OK) != 0) return SetFileUse::kFolderReadOnly;
  return SetFileUse::kWriteInPlace;
#endif
}

std::string_view SetFileUseReason(SetFileUse use) {
  switch (use) {
    case SetFileUse::kWriteInPlace:
      return "is written in place";
    case SetFileUse::kLink:
      return "is a symbolic link";
    case SetFileUse::kNotRegularFile:
      return "is not a regular file";
    case SetFileUse::kOutsideSet:
      return "lies outside the show set";
    case SetFileUse::kReadOnly:
      return "is read-only";
    case SetFileUse::kFolderReadOnly:
      return "lies in a folder that cannot be written";
    case SetFileUse::kUnchecked:
      return "cannot be examined";
  }
  // Reached only by a value outside the enumeration; the switch has no default, so compilers can
  // warn when a new enumerator is left out.
  return "cannot be examined";
}

bool SetFileReadable(SetFileUse use) {
  // In these three cases only writing may be hindered. kWriteInPlace also covers an absent file,
  // so true does not promise that there is one to read.
  return use == SetFileUse::kWriteInPlace || use == SetFileUse::kReadOnly ||
         use == SetFileUse::kFolderReadOnly;
}

std::string PerUserFolderName(UserFolders& folders) {
  // Creates nothing, so the name can be asked for without leaving a folder behind.
  const std::string app_data = folders.SpecialFolder(csidl::kAppData);
  return app_data.empty() ? std::string() : JoinName(app_data, kAppFolderName);
}

bool PerUserFolder(std::string* folder, std::string* error, UserFolders& folders) {
  const std::string app_data = folders.SpecialFolder(csidl::kAppData);
  if (app_data.empty()) {
    *error = "no folder for per-user settings (no home folder)";
    return false;
  }
  // The application-data folder itself may be missing on a fresh account.
  if (!MakeOwnFolder(app_data, error)) return false;
  // Each call makes a single level, so the application-data folder has to exist before this one.
  const std::string own = JoinName(app_data, kAppFolderName);
  if (!MakeOwnFolder(own, error)) return false;
  *folder = own;
  return true;
}

bool PerUserSettingsFile(const std::string& set_folder, std::string* path, std::string* error,
                         UserFolders& folders) {
  std::string real = RealFolder(set_folder);
  if (real.empty()) real = set_folder;  // a name still tells sets apart
  // Only the key for the hash is brought to one case on Windows; the readable part keeps the
  // folder's own spelling.
  std::string key = real;
#ifdef _WIN32
  // Names that differ only in case are one folder there.
  for (char& c : key) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
#endif
  // 64 bits are 16 hex digits, zero-filled to a fixed width, plus the terminating zero. A set
  // "Night Show" gets "Night_Show-", the 16 digits and ".ini". Another hash, key or format would
  // make every set lose sight of the file it already has.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(Fnv1a64(key.data(), key.size())));
  std::string folder;
  if (!PerUserFolder(&folder, error, folders)) return false;
  *path = JoinName(folder, ReadablePart(real) + "-" + hash + ".ini");
  return true;
}

}  // namespace orv::os
