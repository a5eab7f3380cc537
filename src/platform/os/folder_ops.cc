/*
 * Wraps folder listing, creation, deletion, copying and path queries so that callers pass UTF-8
 * strings and get plain results. Paths are converted on the way in and names on the way out by one
 * pair of helpers, and filesystem errors are taken as codes and turned into return values.
 * Creation and deletion look at the disk afterwards and report what is there, not what the call
 * said. No state is kept between calls.
 */
#include "platform/os/folder_ops.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>

#include "platform/os/os.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/os/wide.h"
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace orv::os {
namespace fs = std::filesystem;

namespace {

// The cast is needed because tolower is undefined for negative values, which bytes of UTF-8 text
// can be where char is signed.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// On a mismatch the latest "*" swallows one more byte and matching resumes behind it. With "*ab"
// and "aab", the "b" fails on the second "a"; the star then takes the first "a", and "ab" matches
// the rest. Earlier stars need no second try, as the latest one can absorb whatever they could.
bool GlobMatch(const char* m, const char* n) {
  // Iterative match with one back-tracking point per "*".
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*m == '*') {
      star = m++;
      resume = n;
    } else if (*m == '?' || (*m && Lower(*m) == Lower(*n))) {
      ++m;
      ++n;
    } else if (star) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*m == '*') ++m;
  // The name is used up, so whatever is left of the mask apart from stars means no match.
  return *m == 0;
}

fs::path PathOf(const std::string& s) { return fs::u8path(s); }
std::string TextOf(const fs::path& p) {
  // The element type of u8string depends on the language standard (char, or char8_t from C++20);
  // copying by iterators suits both.
  auto u8 = p.u8string();
  return std::string(u8.begin(), u8.end());
}

}  // namespace

std::string NameAsStored(const std::string& path) {
  fs::path p = PathOf(path);
  // "data/" has an empty filename, so it is cut to "data". A root such as "/" is its own parent,
  // and the last test keeps it from looping for ever.
  while (!p.empty() && p.filename().empty() && p.has_parent_path() && p != p.parent_path()) {
    p = p.parent_path();  // a trailing separator
  }
  const std::string want = TextOf(p.filename());
  std::string twin;
  std::error_code ec;
  // A bare name has no parent part and is looked up in the current folder.
  const fs::path parent = p.parent_path().empty() ? fs::path(".") : p.parent_path();
  for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = TextOf(it->path().filename());
    if (name == want) return name;  // the exact spelling wins over a case twin
    // Once a case twin is found, the listing goes on only to look for the exact spelling. Lower
    // works byte by byte, so names of different sizes cannot be twins.
    if (!twin.empty() || name.size() != want.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = Lower(name[i]) == Lower(want[i]);
    if (same) twin = std::move(name);
  }
  if (!twin.empty()) return twin;
  return want;
}

bool MaskMatches(const std::string& mask, const std::string& name) {
  // Taken literally, "*.*" would demand a dot and miss "README".
  if (mask == "*.*" || mask == "*") return true;
  return GlobMatch(mask.c_str(), name.c_str());
}

std::vector<std::string> FilesMatching(const std::string& folder, const std::string& mask) {
  std::vector<std::string> out;
  std::error_code ec;
  // The error_code forms do not throw: a folder that cannot be opened gives an empty list, and an
  // error on the way ends the listing with the names found so far.
  for (fs::directory_iterator it(PathOf(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (!it->is_regular_file(ec2)) continue;
    std::string name = TextOf(it->path().filename());
    if (MaskMatches(mask, name)) out.push_back(std::move(name));
  }
  // Directory order is unspecified. The sort is by bytes, so "B" comes before "a".
  std::sort(out.begin(), out.end());
  return out;
}

bool CreateOneFolder(const std::string& path) {
  std::error_code ec;
  fs::create_directory(PathOf(path), ec);
  return fs::is_directory(PathOf(path), ec);
}

bool CreateFolderTree(const std::string& path) {
  std::error_code ec;
  fs::create_directories(PathOf(path), ec);
  return fs::is_directory(PathOf(path), ec);
}

bool DeleteOneFile(const std::string& path) {
  std::error_code ec;
  fs::path p = PathOf(path);
  // fs::remove would also take an empty folder, hence the test. symlink_status does not follow
  // links, so a link to a folder passes and the link itself is removed.
  if (fs::is_directory(fs::symlink_status(p, ec))) return false;
  fs::remove(p, ec);
  return !fs::exists(fs::symlink_status(p, ec));
}

bool RemoveEmptyFolder(const std::string& path) {
  std::error_code ec;
  fs::path p = PathOf(path);
  // A symbolic link to a folder is refused, since the link itself is no folder.
  if (!fs::is_directory(fs::symlink_status(p, ec))) return false;
  fs::remove(p, ec);  // fails on a folder that is not empty
  return !fs::exists(fs::symlink_status(p, ec));
}

bool GetFileFacts(const std::string& path, FileFacts* facts) {
  std::error_code ec;
  fs::path p = PathOf(path);
  if (!fs::is_regular_file(p, ec)) return false;
  facts->size = fs::file_size(p, ec);
  if (ec) return false;
  auto ftime = fs::last_write_time(p, ec);
  if (ec) return false;
  // The file clock may count from another epoch than the system clock, so the file's age is
  // carried over: a file written 60 seconds ago becomes the system's now minus 60 seconds.
  auto sys = std::chrono::time_point_cast<std::chrono::seconds>(
      ftime - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
  std::time_t t = std::chrono::system_clock::to_time_t(sys);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 mean January 2024.
  facts->year = tm.tm_year + 1900;
  facts->month = tm.tm_mon + 1;
  facts->day = tm.tm_mday;
  return true;
}

bool CopyFileReplacing(const std::string& from, const std::string& to, std::string* error) {
  std::error_code ec;
  fs::path target = PathOf(to);
  std::random_device rd;
  fs::path temp = target;
  temp += ".part" + std::to_string(rd() % 100000);
  fs::copy_file(PathOf(from), temp, fs::copy_options::overwrite_existing, ec);
  // The target is touched only here, after a complete copy. A failed copy and a failed rename
  // share the cleanup below.
  if (!ec) fs::rename(temp, target, ec);
  if (ec) {
    // A separate code, so that the removal does not overwrite the one `error` is made from.
    std::error_code ignored;
    fs::remove(temp, ignored);
    if (error) *error = ec.message();
    return false;
  }
  return true;
}

bool CopyFileSharedRead(const std::string& from, const std::string& to, std::string* error) {
#ifdef _WIN32
  HANDLE in = CreateFileW(Widen(from).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OPEN_NO_RECALL, nullptr);
  if (in == INVALID_HANDLE_VALUE) {
    if (error) *error = "cannot open " + from;
    return false;
  }
  // CREATE_NEW fails when `to` exists, so the deletion after a failure can only hit a file this
  // call made.
  HANDLE out = CreateFileW(Widen(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    CloseHandle(in);
    if (error) *error = "cannot create " + to;
    return false;
  }
  bool ok = true;
  char block[65536];
  DWORD got = 0;
  // At the end of the file ReadFile succeeds with 0 bytes, which leaves `ok` true; a failed read
  // ends the loop with `ok` false. A short write counts as a failure.
  while ((ok = ReadFile(in, block, sizeof block, &got, nullptr) != 0) && got > 0) {
    DWORD put = 0;
    ok = WriteFile(out, block, got, &put, nullptr) && put == got;
    if (!ok) break;
  }
  // Closing comes before the deletion below, because `out` was opened without sharing and would
  // block it.
  if (!CloseHandle(out)) ok = false;
  CloseHandle(in);
  if (!ok) {
    // Half a copy would pass for the file; the caller sees it missing instead.
    DeleteFileW(Widen(to).c_str());
    if (error) *error = "cannot copy " + from + " to " + to;
  }
  return ok;
#else
  // Nothing to share here: the copy that never replaces, never blocks on a
  // special file and leaves nothing behind when it fails.
  switch (SystemOs().CopyFileNoOverwrite(from, to)) {
    case CopyResult::kCopied:
      return true;
    case CopyResult::kSourceMissing:
      if (error) *error = "cannot open " + from;
      return false;
    case CopyResult::kExists:
      if (error) *error = to + " exists";
      return false;
    case CopyResult::kFailed:
      break;
  }
  if (error) *error = "cannot copy " + from + " to " + to;
  return false;
#endif
}

std::string NormalizedPath(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(PathOf(path), ec);
  // If no absolute path can be made, the path is normalised as given. "/data/./a/../b" becomes
  // "/data/b" without a look at the disk.
  if (ec) p = PathOf(path);
  return TextOf(p.lexically_normal());
}

bool IsRootFolder(const std::string& path) {
  const fs::path p = PathOf(path).lexically_normal();
  // "/data/.." normalises to "/" and counts as a root; an empty path does not.
  return !p.empty() && p.relative_path().empty();
}

std::string HomeFolder() {
#ifdef _WIN32
  const wchar_t* profile = _wgetenv(L"USERPROFILE");
  return profile ? Narrow(profile, wcslen(profile)) : std::string();
#else
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset, and the password entry of the effective user is asked instead.
  if (home && *home) return home;
  if (const passwd* pw = getpwuid(geteuid())) return pw->pw_dir ? pw->pw_dir : "";
  return {};
#endif
}

}  // namespace orv::os
