/*
 * Wraps one file handle and the exclusive lock on it, with a Windows and a POSIX implementation
 * chosen at build time. Open first drops whatever was held, then opens the path, tries the lock
 * once and stores the handle as its last step. A stored handle therefore means the lock is held,
 * and Size, Append and Close test just that member. Append moves to the current end and loops
 * until the whole text is written.
 */
#include "platform/os/locked_file.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/os/wide.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orv::os {

#ifdef _WIN32

LockedFile::~LockedFile() { Close(); }

bool LockedFile::is_open() const { return handle_ != nullptr; }

LockedFile::OpenResult LockedFile::Open(const std::string& path) {
  Close();
  HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW signals failure with INVALID_HANDLE_VALUE, not null. Returning here keeps that
  // value out of handle_, where null alone means "not open".
  if (h == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_SHARING_VIOLATION ? OpenResult::kBusy : OpenResult::kFailed;
  }
  OVERLAPPED whole = {};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                  &whole)) {
    // Read the error before CloseHandle, which may replace it.
    DWORD err = GetLastError();
    CloseHandle(h);
    return err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING ? OpenResult::kBusy
                                                                  : OpenResult::kFailed;
  }
  handle_ = h;
  return OpenResult::kOk;
}

bool LockedFile::Size(uint64_t* bytes) {
  LARGE_INTEGER size;
  if (!handle_ || !GetFileSizeEx(static_cast<HANDLE>(handle_), &size)) return false;
  *bytes = static_cast<uint64_t>(size.QuadPart);
  return true;
}

bool LockedFile::Append(std::string_view bytes) {
  if (!handle_) return false;
  HANDLE h = static_cast<HANDLE>(handle_);
  LARGE_INTEGER zero = {};
  if (!SetFilePointerEx(h, zero, nullptr, FILE_END)) return false;
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so large texts go out in pieces of at most 1 GiB: 2.5 GiB
    // becomes 1, 1 and 0.5.
    DWORD chunk = bytes.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

void LockedFile::Close() {
  if (!handle_) return;
  HANDLE h = static_cast<HANDLE>(handle_);
  OVERLAPPED whole = {};
  // Unlocking must name the same range that Open locked.
  UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &whole);
  CloseHandle(h);
  handle_ = nullptr;
}

#else  // POSIX

namespace {

// Exclusive lock on the whole file, failing at once when someone holds it.
bool TryLockWhole(int fd, bool* busy) {
  // Zeroed because F_OFD_SETLK demands l_pid == 0 and fails otherwise.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end, however far the file grows
#ifdef F_OFD_SETLK
  const int command = F_OFD_SETLK;
#else
  const int command = F_SETLK;
#endif
  for (;;) {
    if (fcntl(fd, command, &lock) == 0) return true;
    if (errno == EINTR) continue;
    *busy = errno == EAGAIN || errno == EACCES;
    return false;
  }
}

}  // namespace

LockedFile::~LockedFile() { Close(); }

bool LockedFile::is_open() const { return fd_ >= 0; }

LockedFile::OpenResult LockedFile::Open(const std::string& path) {
  Close();
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return OpenResult::kFailed;
  bool busy = false;
  if (!TryLockWhole(fd, &busy)) {
    ::close(fd);
    return busy ? OpenResult::kBusy : OpenResult::kFailed;
  }
  // Stored only once the lock is held; on the failure paths above fd_ is still -1 from Close.
  fd_ = fd;
  return OpenResult::kOk;
}

bool LockedFile::Size(uint64_t* bytes) {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
  *bytes = static_cast<uint64_t>(st.st_size);
  return true;
}

// False can come after a partial write: the bytes written before the error stay in the file.
bool LockedFile::Append(std::string_view bytes) {
  if (fd_ < 0) return false;
  // Every writer holds the lock, so the end cannot move under us.
  off_t end = lseek(fd_, 0, SEEK_END);
  if (end < 0) return false;
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), end);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // pwrite may take less than asked. With 10 bytes for offset 100 and n = 4, the next round
    // writes 6 bytes at 104.
    bytes.remove_prefix(static_cast<size_t>(n));
    end += n;
  }
  return true;
}

void LockedFile::Close() {
  if (fd_ < 0) return;
  // Closing the last descriptor of the open releases its lock.
  ::close(fd_);
  fd_ = -1;
}

#endif

}  // namespace orv::os
