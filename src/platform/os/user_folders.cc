/*
 * Answers where the user's documents, settings and system folders lie, what the user is called and
 * how privileged an account is, with one implementation for Windows and one for POSIX systems.
 * Callers reach it through one shared object that holds no data of its own, so an answer is worked
 * out anew from the system or the environment on each call. On POSIX systems a folder comes from
 * an environment variable if that is usable, then from a file or a default below the home folder.
 * Failures come back as empty strings or error codes.
 */
#include "platform/os/user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifdef _WIN32
// windows.h first: lm.h and shlobj.h use its types without including it.
// clang-format off
#include <windows.h>
#include <lm.h>
#include <shlobj.h>
// clang-format on

#include "platform/os/wide.h"
#else
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>
#endif

namespace orv::os {
namespace {

// Strips spaces but not tabs. A string of nothing but spaces becomes empty; for "  ab " b is 2 and
// e is 3, so the two characters in between are kept.
std::string Trimmed(std::string s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

#ifdef _WIN32

class WindowsUserFolders : public UserFolders {
 public:
  std::string SpecialFolder(int id) override {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, buffer))) return {};
    std::string s = Narrow(buffer, wcslen(buffer));
    while (!s.empty() && (s.back() == '\\' || s.back() == '/')) s.pop_back();
    return s;
  }
  std::string UserName() override {
    wchar_t buffer[256] = {};
    DWORD size = 256;
    if (!GetUserNameW(buffer, &size)) return {};
    return Trimmed(Narrow(buffer, wcslen(buffer)));
  }
  std::string LongPath(const std::string& path) override {
    std::wstring w = Widen(path);
    // Without a buffer the call returns the size needed, terminator included. The second call
    // returns the length without the terminator, which is what Narrow expects.
    DWORD n = GetLongPathNameW(w.c_str(), nullptr, 0);
    if (n == 0) return {};
    std::wstring out(n, L'\0');
    n = GetLongPathNameW(w.c_str(), out.data(), n);
    if (n == 0) return {};
    return Narrow(out.c_str(), n);
  }
  int PrivilegeLevel(const std::string& user) override {
    std::wstring w = Widen(user);
    // The system allocates this buffer, and level 1 makes it a USER_INFO_1. The privilege has to
    // be copied out before the buffer is freed.
    LPBYTE info = nullptr;
    NET_API_STATUS status = NetUserGetInfo(nullptr, w.c_str(), 1, &info);
    if (status != NERR_Success) return static_cast<int>(status);
    int level = static_cast<int>(reinterpret_cast<USER_INFO_1*>(info)->usri1_priv);
    NetApiBufferFree(info);
    return level;
  }
};

#else

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string Home() {
  // A non-empty HOME wins; the password database, asked for the effective user, is the fallback.
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = getpwuid(geteuid())) return pw->pw_dir ? pw->pw_dir : "";
  return {};
}

// The size check keeps the root folder: "/data//" becomes "/data", but "/" stays "/".
std::string WithoutTrailingSlash(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// An XDG base directory: the variable when it holds an absolute path, else
// the default below the home folder.
std::string BaseDir(const char* variable, const char* below_home) {
  std::string v = Env(variable);
  if (!v.empty() && v.front() == '/') return WithoutTrailingSlash(v);
  std::string home = Home();
  return home.empty() ? std::string() : WithoutTrailingSlash(home) + "/" + below_home;
}

// XDG_DOCUMENTS_DIR of user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/Documents"
// (a path relative to $HOME or absolute). Empty when the file does not say.
std::string DocumentsFromUserDirs(const std::string& config_home, const std::string& home) {
  // If the file cannot be opened, the loop below ends at once and the result is empty.
  std::ifstream in(config_home + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    // The key must start the line, so a commented or indented entry does not count.
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // With home "/home/u", the value "$HOME/Docs" loses its first five characters and becomes
    // "/home/u/Docs". A value that is still not absolute is passed over and the search goes on.
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    if (!v.empty() && v.front() == '/') return WithoutTrailingSlash(v);
  }
  return {};
}

class PosixUserFolders : public UserFolders {
 public:
  std::string SpecialFolder(int id) override {
    switch (id) {
      case csidl::kPersonal: {
        std::string docs = Env("XDG_DOCUMENTS_DIR");
        if (!docs.empty() && docs.front() == '/') return WithoutTrailingSlash(docs);
        std::string home = WithoutTrailingSlash(Home());
        docs = DocumentsFromUserDirs(BaseDir("XDG_CONFIG_HOME", ".config"), home);
        if (!docs.empty()) return docs;
        return home.empty() ? std::string() : home + "/Documents";
      }
      case csidl::kAppData:
        return BaseDir("XDG_CONFIG_HOME", ".config");
      case csidl::kCommonAppData:
        return BaseDir("XDG_DATA_HOME", ".local/share");
      case csidl::kWindows:
        return "/etc";
      case csidl::kProgramFiles:
        return "/usr";
      default:
        return {};
    }
  }
  std::string UserName() override {
    if (const passwd* pw = getpwuid(geteuid())) {
      if (pw->pw_name) return Trimmed(pw->pw_name);
    }
    return Trimmed(Env("USER"));
  }
  std::string LongPath(const std::string& path) override {
    // With an error code the check does not throw when the path cannot be examined; such a path
    // counts as missing.
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? path : std::string();
  }
  int PrivilegeLevel(const std::string& user) override {
    const passwd* pw = getpwnam(user.c_str());
    if (!pw) return kUserNotFound;
    // User id 0 has full rights whatever the account is called or which groups it is in.
    if (pw->pw_uid == 0) return 2;
    // Members of the groups that administer the system count as administrators.
    int count = 64;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // With more than 64 groups the first call fails and leaves the needed number in count, so the
    // second try has room.
    if (getgrouplist(user.c_str(), pw->pw_gid, groups.data(), &count) < 0) {
      groups.resize(static_cast<size_t>(count));
      if (getgrouplist(user.c_str(), pw->pw_gid, groups.data(), &count) < 0) return 1;
    }
    groups.resize(static_cast<size_t>(count));
    for (gid_t g : groups) {
      const group* gr = getgrgid(g);
      if (!gr || !gr->gr_name) continue;
      const std::string name = gr->gr_name;
      if (name == "sudo" || name == "wheel" || name == "admin") return 2;
    }
    return 1;
  }
};

#endif

}  // namespace

// The object is built on the first call and must not be deleted by the caller.
UserFolders& SystemUserFolders() {
#ifdef _WIN32
  static WindowsUserFolders folders;
#else
  static PosixUserFolders folders;
#endif
  return folders;
}

}  // namespace orv::os
