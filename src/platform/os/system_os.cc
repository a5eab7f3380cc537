/*
 * Answers the program's questions about the operating system, with one implementation class for
 * Windows and one for POSIX; SystemOs hands out the single object of the class that was built.
 * Failures come back as plain values, such as empty text, false or 0, not as exceptions of its
 * own. On Windows, paths pass through Widen and Narrow around the wide calls. Real paths are asked
 * of the system first; helpers work them out folder by folder where its own call gives up.
 */
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/os/os.h"
#include "platform/file/file.h"

#ifdef _WIN32
#include <objbase.h>
#include <windows.h>

#include "platform/os/wide.h"
#else
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

namespace orv::os {

bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

std::string WithSeparator(const std::string& folder) {
  // Empty text means the current folder in places such as ListFiles; a separator added to it would
  // turn it into the root.
  if (folder.empty() || IsSeparator(folder.back())) return folder;
  return folder + kSeparator;
}

std::string FolderOf(const std::string& file) {
  // Looks for both separators on every system, unlike IsSeparator: "a/b\c.txt" gives "a/b" even on
  // Linux.
  const size_t cut = file.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : file.substr(0, cut);
}

void SleepMilliseconds(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

LocalTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm = {};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {

#ifdef _WIN32

// Version straight from the kernel: GetVersionEx lies to unmanifested programs.
bool KernelVersion(DWORD* major, DWORD* minor, DWORD* build) {
  using RtlGetVersionFn = LONG(WINAPI*)(PRTL_OSVERSIONINFOW);
  // ntdll is loaded in every Windows process, so its handle is only looked up; no reference is
  // taken and none has to be freed.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!ntdll) return false;
  // Through void*: FARPROC has no arguments, the casts between function types warn.
  auto fn = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (!fn) return false;
  RTL_OSVERSIONINFOW info = {};
  // The size must be filled in before the call; the function tells by it which form of the
  // structure it was given.
  info.dwOSVersionInfoSize = sizeof(info);
  // 0 is success. The caller's three values are written only after it.
  if (fn(&info) != 0) return false;
  *major = info.dwMajorVersion;
  *minor = info.dwMinorVersion;
  *build = info.dwBuildNumber;
  return true;
}

class WindowsOs final : public Os {
 public:
  std::string SystemDescription() override {
    DWORD major = 0, minor = 0, build = 0;
    if (!KernelVersion(&major, &minor, &build)) return "Windows";
    return "Windows " + std::to_string(major) + "." + std::to_string(minor) + "." +
           std::to_string(build);
  }
  int MajorVersion() override {
    DWORD major = 0, minor = 0, build = 0;
    // An unknown version counts as 6, the same number the POSIX class reports.
    return KernelVersion(&major, &minor, &build) ? static_cast<int>(major) : 6;
  }
  std::string SystemFolder() override {
    wchar_t buffer[256];
    UINT n = GetSystemDirectoryW(buffer, 255);
    // When the buffer is too small the call returns the size it needs, not a length, so such a
    // value must not be used to read the buffer.
    if (n == 0 || n >= 255) return {};
    return WithSeparator(Narrow(buffer, n));
  }
  std::string TempFolder() override {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // Above MAX_PATH the value is the size needed, and the buffer holds no usable path.
    if (n == 0 || n > MAX_PATH) return {};
    return WithSeparator(Narrow(buffer, n));
  }
  std::string SystemDriveRoot() override { return "c:\\"; }
  bool FreeSpace(const std::string& path, uint64_t* bytes) override {
    ULARGE_INTEGER avail;
    // The first value returned counts what the calling user may use, quotas included, not all that
    // is free on the volume.
    if (!GetDiskFreeSpaceExW(Widen(path).c_str(), &avail, nullptr, nullptr)) return false;
    *bytes = avail.QuadPart;
    return true;
  }
  uint64_t MemoryAvailable() override {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
  }
  std::string CurrentFolder() override {
    // Asked with no buffer, the call returns the length with the terminating zero; the second call
    // returns it without. A second value that does not fit means that the current folder changed
    // to a longer one in between.
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return {};
    std::wstring buffer(n, L'\0');
    n = GetCurrentDirectoryW(n, buffer.data());
    if (n == 0 || n >= buffer.size()) return {};
    return WithSeparator(Narrow(buffer.data(), n));
  }
  bool SetCurrentFolder(const std::string& folder) override {
    return SetCurrentDirectoryW(Widen(folder).c_str()) != 0;
  }
  bool FolderExists(const std::string& path) override {
    DWORD a = GetFileAttributesW(Widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool FileExists(const std::string& path) override {
    DWORD a = GetFileAttributesW(Widen(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }
  std::vector<std::string> ListFiles(const std::string& folder) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(Widen(WithSeparator(folder) + "*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      // This also drops "." and "..", which are listed as folders.
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        names.push_back(Narrow(data.cFileName, wcslen(data.cFileName)));
    } while (FindNextFileW(h, &data));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
  }
  CopyResult CopyFileNoOverwrite(const std::string& from, const std::string& to) override {
    // Asked beforehand so that a missing source is told apart from a destination folder that does
    // not exist.
    if (!FileExists(from)) return CopyResult::kSourceMissing;
    // TRUE makes the copy itself fail on an existing destination, so no separate test beforehand
    // is needed.
    if (CopyFileW(Widen(from).c_str(), Widen(to).c_str(), TRUE)) return CopyResult::kCopied;
    DWORD err = GetLastError();
    return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS ? CopyResult::kExists
                                                                   : CopyResult::kFailed;
  }
  bool CanCreateControl(const std::string& prog_id) override {
    // Succeeds also when the thread was initialized before in the same mode, and each success
    // needs its own CoUninitialize. If the thread is in another mode the call fails; the control
    // is tried all the same, and nothing is undone at the end.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool ok = false;
    CLSID clsid;
    if (SUCCEEDED(CLSIDFromProgID(Widen(prog_id).c_str(), &clsid))) {
      IUnknown* unknown = nullptr;
      if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                     IID_IUnknown, reinterpret_cast<void**>(&unknown)))) {
        // The object must go before CoUninitialize, which may unload the library its code lives
        // in.
        unknown->Release();
        ok = true;
      }
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return ok;
  }
  RegisterResult RegisterControlLibrary(const std::string& library_path) override {
    RegisterResult result;
    HMODULE lib = LoadLibraryW(Widen(library_path).c_str());
    if (!lib) return result;
    using EntryFn = HRESULT(STDAPICALLTYPE*)();
    auto entry = reinterpret_cast<EntryFn>(
        reinterpret_cast<void*>(GetProcAddress(lib, "DllRegisterServer")));
    // A library that loads but lacks the entry point leaves the result at its defaults, loaded
    // false and code -1, as if it had not loaded.
    if (entry) {
      result.loaded = true;
      result.code = static_cast<int32_t>(entry());
    }
    // The entry point is valid only while the library is loaded, so this comes after the call.
    FreeLibrary(lib);
    return result;
  }
};

#else  // POSIX

bool StatPath(const std::string& path, struct stat* st) {
  // stat() follows links, so what a link leads to is what FolderExists and FileExists judge.
  return !path.empty() && ::stat(path.c_str(), st) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  // Inode numbers repeat from one file system to another; only together with the device do they
  // name one file.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The real path of the folder open as `fd` (closed here), for folders
// deeper than realpath() can answer (PATH_MAX): walks up through ".." and
// finds each folder's name in its parent by device and inode, as getcwd
// does. Empty when a parent cannot be read.
std::string RealPathOfFolder(int fd) {
  // An upper bound of 65536 levels, so that the walk ends in any case.
  constexpr int kMaxDepth = 1 << 16;
  std::vector<std::string> names;  // from the folder up
  for (int depth = 0; fd >= 0 && depth < kMaxDepth; ++depth) {
    struct stat here, up;
    // The parent is opened relative to the folder's descriptor, so no path text is involved and
    // its length cannot matter. This must come before that descriptor is closed; the parent then
    // takes its place, and one descriptor is carried from round to round.
    const int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool stated = fstat(fd, &here) == 0;
    ::close(fd);
    fd = parent;
    // Leaves `fd` either at -1 or at the open parent, which is closed after the loop.
    if (parent < 0 || !stated || fstat(parent, &up) != 0) break;
    if (SameFile(here, up)) {  // the root is its own parent
      ::close(parent);
      std::string path;
      // The names were collected from the deepest folder up, so they are joined backwards: "c",
      // "b", "a" give "/a/b/c". With no names the folder is the root itself.
      for (auto it = names.rbegin(); it != names.rend(); ++it) path += "/" + *it;
      return path.empty() ? "/" : path;
    }
    // fdopendir() takes over the descriptor it gets, and closedir() closes it. The duplicate
    // leaves `parent` open for fstatat() and for the next round.
    const int listing = dup(parent);
    DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
    if (dir == nullptr) {
      if (listing >= 0) ::close(listing);
      break;
    }
    std::string found;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      // Each entry is examined with fstatat(), not by the inode number in the listing: at a mount
      // point that number can belong to the covered folder, and the comparison would miss.
      struct stat st;
      // Not following links: the folder's own name, not a link's.
      if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, here)) {
        found = name;
        break;
      }
    }
    closedir(dir);
    // No entry matched, for example because the folder was removed while still open.
    if (found.empty()) break;
    names.push_back(found);
  }
  if (fd >= 0) ::close(fd);
  return {};
}

// RealPath of a path whose real path is longer than realpath() takes.
std::string LongRealPath(std::string path) {
  constexpr int kMaxLinks = 40;  // as the system allows (ELOOP)
  // Each round either answers or replaces one link by its target. Two links that point at each
  // other use up the 41 rounds and give an empty result.
  for (int links = 0; links <= kMaxLinks; ++links) {
    // Opening follows links, so a link to a folder is answered here as well. RealPathOfFolder
    // closes the descriptor.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) return RealPathOfFolder(fd);
    // Not a folder: its folder's real path and its own name, a link
    // replaced by its target first.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t cut = path.find_last_of('/');
    // "x" lies in ".", "/x" in "/", and "a/x" in "a".
    const std::string folder = cut == std::string::npos ? "."
                               : cut == 0 ? "/"
                                          : path.substr(0, cut);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    struct stat st;
    // "." and ".." are no names to append to a real path. lstat() also makes sure that the file
    // exists, since the result is otherwise only put together as text.
    if (name.empty() || name == "." || name == ".." || lstat(path.c_str(), &st) != 0) return {};
    if (!S_ISLNK(st.st_mode)) {
      const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder_fd < 0) return {};
      const std::string real_folder = RealPathOfFolder(folder_fd);
      if (real_folder.empty()) return {};
      // The root already is a slash; without this case "x" in it would become "//x".
      return (real_folder == "/" ? "" : real_folder) + "/" + name;
    }
    // st_size is the length of the link's text, but some file systems, such as /proc, report 0;
    // then 255 is assumed. The extra byte is there to detect a cut.
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    // readlink() adds no terminating zero and cuts without an error, so a completely filled buffer
    // may hold only part of the target.
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return {};
    target.resize(static_cast<size_t>(n));
    // A relative target counts from the link's folder: "a/link" to "../b" becomes "a/../b". The
    // next open resolves the "..".
    path = target.front() == '/' ? target : folder + "/" + target;
  }
  return {};
}

class PosixOs final : public Os {
 public:
  std::string SystemDescription() override {
    struct utsname u;
    if (uname(&u) != 0) return "POSIX";
    return std::string(u.sysname) + " " + u.release;
  }
  int MajorVersion() override { return 6; }
  std::string SystemFolder() override { return {}; }
  std::string TempFolder() override {
    const char* env = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as not set.
    std::string folder = env && *env ? env : "/tmp";
    return WithSeparator(folder);
  }
  std::string SystemDriveRoot() override { return "/"; }
  bool FreeSpace(const std::string& path, uint64_t* bytes) override {
    // f_bavail counts blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes are 4096000 bytes. Both are widened before the product.
    struct statvfs vfs;
    if (path.empty() || statvfs(path.c_str(), &vfs) != 0) return false;
    *bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    return true;
  }
  uint64_t MemoryAvailable() override {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    // sysconf() returns -1 for what it cannot tell; converted to unsigned, that would look like an
    // enormous amount of memory.
    if (pages < 0 || size < 0) return 0;
    // Widened first, as a 32-bit long would overflow: 2000000 pages of 4096 bytes are 8192000000
    // bytes.
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
  }
  std::string CurrentFolder() override {
    std::string buffer(256, '\0');
    for (;;) {
      if (getcwd(buffer.data(), buffer.size())) {
        // The buffer is longer than the path; without the cut, the separator would be added after
        // a run of zero bytes.
        buffer.resize(std::char_traits<char>::length(buffer.c_str()));
        return WithSeparator(buffer);
      }
      // Only ERANGE, a buffer too short, is worth another try. The size doubles from 256 bytes,
      // and the last one tried is 2 MiB.
      if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
      buffer.resize(buffer.size() * 2);
    }
  }
  bool SetCurrentFolder(const std::string& folder) override {
    return !folder.empty() && chdir(folder.c_str()) == 0;
  }
  bool FolderExists(const std::string& path) override {
    struct stat st;
    return StatPath(path, &st) && S_ISDIR(st.st_mode);
  }
  bool FileExists(const std::string& path) override {
    struct stat st;
    return StatPath(path, &st) && S_ISREG(st.st_mode);
  }
  std::vector<std::string> ListFiles(const std::string& folder) override {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    // Stays empty for an empty folder, so the names are then looked up in the current folder, the
    // one opened above.
    const std::string prefix = WithSeparator(folder);
    while (const dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      // Follows links: a link to an ordinary file is listed, while a dangling one or a link to a
      // folder is not.
      if (FileExists(prefix + name)) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
  }
  CopyResult CopyFileNoOverwrite(const std::string& from, const std::string& to) override {
    // A FIFO or device in place of the source never blocks the copy.
    intptr_t handle = -1;
    const Status opened = file::OpenRegularFile(from, file::OpenMode::kRead, &handle);
    if (!opened.ok())
      return opened.code() == StatusCode::kNotFound || opened.code() == StatusCode::kInvalidArgument
                 ? CopyResult::kSourceMissing
                 : CopyResult::kFailed;
    const int in = static_cast<int>(handle);
    // Read from the open descriptor, so the mode is that of the very file being copied. Its nine
    // permission bits, less the umask, become the destination's.
    struct stat st;
    if (fstat(in, &st) != 0) {
      ::close(in);
      return CopyResult::kFailed;
    }
    // O_EXCL: an existing destination, even one created a moment ago by
    // someone else, is never replaced.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
      // Kept because close() may change errno before it is examined.
      int err = errno;
      ::close(in);
      return err == EEXIST ? CopyResult::kExists : CopyResult::kFailed;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
      // A signal may interrupt the read before any data came; it is then repeated. 0 is the end of
      // the file and leaves `ok` true.
      ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      // write() may take less than it is offered: if 40000 of 65536 bytes went, the next round
      // offers the remaining 25536.
      for (ssize_t done = 0; done < n;) {
        ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
          ok = false;
          break;
        }
        done += w;
      }
      if (!ok) break;
    }
    ::close(in);
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(out) != 0) ok = false;
    // O_EXCL above means that this call created the destination, so removing it cannot lose a file
    // that was there before.
    if (!ok) {
      ::unlink(to.c_str());
      return CopyResult::kFailed;
    }
    return CopyResult::kCopied;
  }
  bool CanCreateControl(const std::string&) override { return true; }
  RegisterResult RegisterControlLibrary(const std::string&) override {
    // No control libraries exist here; E_NOTIMPL.
    return RegisterResult{false, static_cast<int32_t>(0x80004001u)};
  }
};

#endif

}  // namespace

#ifdef _WIN32
namespace {

// A path without the long-path prefix: "\\?\C:\x" is "C:\x",
// "\\?\UNC\server\share\x" is "\\server\share\x"; the drive letter in
// capitals. One form for every answer of RealPath.
std::wstring PlainForm(std::wstring path) {
  // The longer prefix is tested first, because the shorter one matches it too and would leave
  // "UNC\server" behind. Its 8 characters give way to the two backslashes of a share.
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
    path.replace(0, 8, L"\\\\");
  else if (path.rfind(L"\\\\?\\", 0) == 0)
    path.erase(0, 4);
  if (path.size() >= 2 && path[1] == L':' && path[0] >= L'a' && path[0] <= L'z')
    path[0] -= L'a' - L'A';
  return path;
}

// True for a drive ("C:") or a share ("\\server\share"), in plain form.
bool IsVolumeRoot(const std::wstring& plain) {
  if (plain.size() == 2 && plain[1] == L':') return true;
  if (plain.rfind(L"\\\\", 0) != 0) return false;
  const size_t server_end = plain.find(L'\\', 2);
  // In "\\srv\data" the server name ends at 5 and no separator follows the share name, so it is a
  // root; "\\srv\data\x" is not. An empty server or share name is refused.
  return server_end != std::wstring::npos && server_end > 2 && server_end + 1 < plain.size() &&
         plain.find(L'\\', server_end + 1) == std::wstring::npos;
}

// RealPath of a full path with no separator at its end.
std::wstring RealPathOf(const std::wstring& full, int depth) {
  // FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened. Links are followed because no flag
  // asks for the link itself.
  HANDLE h = CreateFileW(full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  std::wstring real(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h, real.data(), static_cast<DWORD>(real.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) real.clear();
    // A length without the terminating zero is below the buffer size and ends the loop. A needed
    // size of 300 enlarges the buffer to 300, and the next call returns 299.
    if (n == 0 || n < real.size()) {
      real.resize(n);
      break;
    }
    real.resize(n);  // n counts the terminating zero when the buffer was short
  }
  CloseHandle(h);
  if (!real.empty()) return PlainForm(real);
  // Some file systems cannot tell (network redirectors, RAM disks; Wine past
  // MAX_PATH): the parent's real path and the name as the folder lists it.
  const size_t cut = full.find_last_of(L"\\/");
  // Each level of the recursion takes one name off the path; the bound of 512 limits the stack it
  // uses.
  if (cut == std::wstring::npos || cut + 1 >= full.size() || depth > 512) return {};
  WIN32_FIND_DATAW data;
  // The name as given stands in when the folder's listing cannot be read.
  std::wstring name = full.substr(cut + 1);
  HANDLE find = FindFirstFileW(full.c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    name = data.cFileName;
    FindClose(find);
  }
  const std::wstring parent = full.substr(0, cut);
  const std::wstring plain_parent = PlainForm(parent);
  // Ends the recursion at the volume. "C:" must not be opened as a path, since without a backslash
  // it means the current folder of that drive.
  if (IsVolumeRoot(plain_parent)) return plain_parent + L"\\" + name;
  const std::wstring real_parent = RealPathOf(parent, depth + 1);
  if (real_parent.empty()) return {};
  // A real parent that is a drive's root already ends in a backslash, which must not be doubled.
  return real_parent + (real_parent.back() == L'\\' ? L"" : L"\\") + name;
}

}  // namespace
#endif

std::string Os::RealPath(const std::string& path) {
  if (path.empty()) return {};
#ifdef _WIN32
  // The file system's own answer: links and junctions followed, every name
  // in its stored letter case, 8.3 names long. std::filesystem::canonical
  // of MinGW keeps the spelling it was given, follows no links and refuses
  // "\\?\" paths. No access is asked: files others hold open still answer.
  const std::wstring wide = Widen(path);
  // The size counts the terminating zero, while the second call's length does not; a second value
  // that reaches the size means that the text did not fit.
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring full(n, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (got == 0 || got >= n) return {};
  full.resize(got);
  // "C:\x\" is "C:\x"; a root keeps its separator.
  while (full.size() > 1 && (full.back() == L'\\' || full.back() == L'/') &&
         full[full.size() - 2] != L':')
    full.pop_back();
  const std::wstring real = RealPathOf(full, 0);
  return Narrow(real.data(), real.size());
#else
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(std::filesystem::u8path(path), ec);
  // A set deeper than PATH_MAX, reached by a shorter relative path.
  if (ec == std::errc::filename_too_long) return LongRealPath(path);
  if (ec) return {};
  const auto text = real.u8string();
  return std::string(text.begin(), text.end());
#endif
}

std::string Os::NameTooLong(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return {};
#else
  struct stat st;
  // errno has a meaning only after stat() failed, so the order of these tests matters.
  if (path.empty() || ::stat(path.c_str(), &st) == 0 || errno != ENAMETOOLONG) return {};
  // The constant is used again because building the text may change errno.
  return path + ": " + std::strerror(ENAMETOOLONG);
#endif
}

// The object is made at the first call, which C++ keeps to one thread, so other static
// initializers may use it as well.
Os& SystemOs() {
#ifdef _WIN32
  static WindowsOs os;
#else
  static PosixOs os;
#endif
  return os;
}

}  // namespace orv::os
