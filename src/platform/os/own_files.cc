/*
 * Creates files that must be new, holds each through a descriptor, and clears out what ended
 * processes left in a shared folder. NewFile stores descriptor and path only once the exclusive
 * create has succeeded, so a descriptor of -1 means no file is open. The sweep takes a process id
 * from each entry's name through the caller's function, then checks process, entry type and owner
 * before it removes anything. The functions that build and parse tagged names share one format and
 * must change together.
 */
#include "platform/os/own_files.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "platform/os/wide.h"
#else
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orv::os {
namespace fs = std::filesystem;

NewFile::~NewFile() { Close(); }

void NewFile::Close() {
  // Makes a second call harmless, as when the destructor follows an explicit Close; a descriptor
  // number closed twice could by then belong to another file.
  if (fd_ < 0) return;
#ifdef _WIN32
  ::_close(fd_);
#else
  ::close(fd_);
#endif
  fd_ = -1;
}

#ifdef _WIN32

NewFile::Result NewFile::Create(const std::string& path, bool owner_only, std::string* error) {
  // The object can be reused: a file from an earlier Create is closed first and stays on disk.
  Close();
  // CREATE_NEW fails on any existing name, a link or junction included. A
  // file created here gets the folder's inherited permissions; without
  // FILE_SHARE_DELETE nobody can remove or replace it while it is open.
  (void)owner_only;
  HANDLE h = ::CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = ::GetLastError();
    if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) return Result::kExists;
    *error = path + ": cannot create (Windows error " + std::to_string(e) + ")";
    return Result::kFailed;
  }
  // On success the descriptor owns the handle, and closing it closes both. Until then the handle
  // has to be closed by hand, and the empty file deleted so that a retry does not meet kExists.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_RDWR);
  if (fd < 0) {
    ::CloseHandle(h);
    ::DeleteFileW(Widen(path).c_str());
    *error = path + ": cannot create (no descriptor)";
    return Result::kFailed;
  }
  fd_ = fd;
  path_ = path;
  return Result::kCreated;
}

std::string NewFile::ReopenName() const { return {}; }

int CurrentProcessId() { return static_cast<int>(::GetCurrentProcessId()); }

bool ProcessExists(int pid) {
  if (pid <= 0) return false;
  HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // ERROR_INVALID_PARAMETER is the answer for an id without a process. Another error, such as
  // access denied, means that there is one.
  if (h == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  // An ended process keeps its id while someone holds a handle to it, so opening it is not enough;
  // the exit code tells.
  const bool running = ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
  ::CloseHandle(h);
  return running;
}

namespace {
bool OwnedByCurrentUser(const fs::path&) { return true; }
}  // namespace

#else

NewFile::Result NewFile::Create(const std::string& path, bool owner_only, std::string* error) {
  Close();
  // O_EXCL fails on any existing name, a link (dangling or not) included.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        owner_only ? 0600 : 0666);
  if (fd < 0) {
    if (errno == EEXIST) return Result::kExists;
    *error = path + ": " + std::strerror(errno);
    return Result::kFailed;
  }
  fd_ = fd;
  path_ = path;
  return Result::kCreated;
}

std::string NewFile::ReopenName() const {
  if (fd_ < 0) return {};
  const std::string name = "/proc/self/fd/" + std::to_string(fd_);
  // The name is handed out only if it leads to the same device and inode as the descriptor;
  // without a usable /proc the result is empty.
  struct stat by_name = {}, open = {};
  if (::stat(name.c_str(), &by_name) != 0 || ::fstat(fd_, &open) != 0) return {};
  if (by_name.st_dev != open.st_dev || by_name.st_ino != open.st_ino) return {};
  return name;
}

int CurrentProcessId() { return static_cast<int>(::getpid()); }

bool ProcessExists(int pid) {
  // kill() takes 0 and negative ids as process groups, so they are turned away first.
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and only checks. EPERM means the process exists but belongs to
  // another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

namespace {
bool OwnedByCurrentUser(const fs::path& path) {
  struct stat st = {};
  return ::lstat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
}
}  // namespace

#endif

std::string BesideTargetPrefix(const std::string& target_name, int pid) {
  return "." + target_name + "." + std::to_string(pid) + ".";
}

std::string PidTaggedPrefix(const std::string& program) {
  return program + "-" + std::to_string(CurrentProcessId()) + "-";
}

// With program "orv", "orv-123-ab" is read from position 4, gives 123, finds the dash at 7 and a
// rest of 2 characters, and returns 123.
int PidOfTaggedName(const std::string& name, const std::string& program) {
  if (name.size() <= program.size() + 1 || name.compare(0, program.size(), program) != 0 ||
      name[program.size()] != '-')
    return 0;
  size_t at = program.size() + 1;
  int64_t pid = 0;
  const size_t digits = at;
  // Ten digits at most keep the sum far inside 64 bits, so the range test below sees the true
  // value. An eleventh digit stops the loop on a digit and fails the test for a dash.
  while (at < name.size() && name[at] >= '0' && name[at] <= '9' && at - digits < 10)
    pid = pid * 10 + (name[at++] - '0');
  if (at == digits || at >= name.size() || name[at] != '-' || pid <= 0 || pid > 0x7FFFFFFF)
    return 0;
  const size_t rest = name.size() - at - 1;
  if (rest < 1 || rest > 32) return 0;
  for (size_t i = at + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
          c == '_'))
      return 0;
  }
  return static_cast<int>(pid);
}

int RemoveLeftoversOfGoneProcesses(const std::string& folder,
                                   const std::function<int(const std::string& name)>& pid_of) {
  const int self = CurrentProcessId();
  std::error_code ec;
  fs::directory_iterator it(fs::path(std::u8string(folder.begin(), folder.end())), ec);
  if (ec) return 0;
  int removed = 0;
  for (const fs::directory_entry& entry : it) {
    const std::u8string name = entry.path().filename().u8string();
    const int pid = pid_of(std::string(name.begin(), name.end()));
    // A gone process's id may have been given to a new one; its leftover then stays until a run
    // that finds the id free.
    if (pid <= 0 || pid == self || ProcessExists(pid)) continue;
    // Only plain files and folders: a link is nobody's leftover here.
    const fs::file_status status = entry.symlink_status(ec);
    if (ec || !(fs::is_regular_file(status) || fs::is_directory(status))) continue;
    if (!OwnedByCurrentUser(entry.path())) continue;
    // On an error remove_all returns the largest unsigned value, which is above 0 too, so the
    // error code must be tested as well.
    if (fs::remove_all(entry.path(), ec) > 0 && !ec) ++removed;
  }
  return removed;
}

}  // namespace orv::os
