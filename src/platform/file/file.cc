/*
 * Gives the program file access through two parallel bodies, Win32 and POSIX, of which the build
 * takes one. OpenRegularFile turns a path into a checked handle; File::Open wraps that handle in
 * an object which closes it on destruction, and its reads and writes carry their own offsets, so
 * they share no file position. System errors come back as a Status with the path in its text.
 * Operations that change a file call the fault hook before their system call. The code after the
 * platform split is common to both and builds on these calls; the last part converts names to and
 * from UTF-16.
 */
#include "platform/file/file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/text.h"

namespace orv::file {

namespace {
File::FaultHook g_fault_hook = nullptr;
// The hook returns nothing, so it cannot make an operation fail; if it returns at all, the
// operation goes ahead.
void Fault(const char* operation, const std::string& path) {
  if (g_fault_hook) g_fault_hook(operation, path);
}
}  // namespace

void File::SetFaultHook(FaultHook hook) { g_fault_hook = hook; }

#ifdef _WIN32

namespace {
// The length -1 makes the count include the terminating null, so "a" gives n = 2 and a string of
// one unit; the second call writes its null onto the string's own terminator. An empty or failed
// conversion gives an empty string.
std::wstring Wide(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, w.data(), n);
  return w;
}
// Takes the code from GetLastError itself, so it belongs directly after the call that failed.
Status Err(const std::string& what, const std::string& path) {
  return Status::IoError(what + " " + path + ": system error " + std::to_string(GetLastError()));
}
HANDLE H(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
}  // namespace

Status OpenRegularFile(const std::string& path, OpenMode mode, intptr_t* handle) {
  if (mode == OpenMode::kCreateNew) Fault("create", path);
  const bool write = mode != OpenMode::kRead;
  DWORD access = GENERIC_READ | (write ? GENERIC_WRITE : 0);
  DWORD disposition = mode == OpenMode::kCreateNew ? CREATE_NEW : OPEN_EXISTING;
  // Sharing all three ways lets others read, write, rename or delete the file while it is open
  // here; keeping users apart is left to the byte-range locks.
  HANDLE h = CreateFileW(Wide(path).c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    // Kept at once, because the attribute query below may replace the thread's last error.
    DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
      return Status::NotFound("no such file: " + path);
    if (e == ERROR_FILE_EXISTS) return Status::Exists("file exists: " + path);
    // A folder refuses the open as "access denied", like a read-only file.
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return Status::InvalidArgument("not a regular file: " + path);
    // Comes after the folder test, since a folder reports this same code and would otherwise be
    // called read-only.
    if (e == ERROR_ACCESS_DENIED) return Status::ReadOnly("access denied: " + path);
    return Err("cannot open", path);
  }
  // Device names such as NUL open without error, so the type can be checked only on the handle.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    return Status::InvalidArgument("not a regular file: " + path);
  }
  *handle = reinterpret_cast<intptr_t>(h);
  return Status::Ok();
}

void CloseRegularFile(intptr_t handle) { ::CloseHandle(H(handle)); }

Status File::Open(const std::string& path, Mode mode, std::unique_ptr<File>* out) {
  intptr_t h = 0;
  Status s = OpenRegularFile(path, mode, &h);
  if (!s.ok()) return s;
  // The constructor is private, which rules out make_unique here. On failure *out keeps what it
  // held.
  out->reset(new File(path, h, mode != Mode::kRead));
  return Status::Ok();
}

// True for a folder as well; any failure to read the attributes counts as absent.
bool File::Exists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Status File::Remove(const std::string& path) {
  Fault("remove", path);
  if (!DeleteFileW(Wide(path).c_str())) return Err("cannot remove", path);
  return Status::Ok();
}

Status File::Rename(const std::string& from, const std::string& to) {
  Fault("rename", from);
  // Without the replace flag the move fails when the target exists. Write-through holds the call
  // until the move is on disk, which leaves SyncFolder nothing to do.
  if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return Err("cannot rename to " + to + ":", from);
  return Status::Ok();
}

Status File::SyncFolder(const std::string&) { return Status::Ok(); }

File::~File() { ::CloseHandle(H(handle_)); }

Status File::ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) const {
  *got = 0;
  auto* p = static_cast<char*>(buf);
  while (*got < n) {
    // The structure carries the position as two 32-bit halves: offset 0x140000000 (5 GiB) becomes
    // Offset 0x40000000 and OffsetHigh 1.
    OVERLAPPED ov{};
    uint64_t at = offset + *got;
    ov.Offset = static_cast<DWORD>(at);
    ov.OffsetHigh = static_cast<DWORD>(at >> 32);
    // ReadFile counts in 32 bits, so a larger request goes in pieces of at most 1 GiB; 2.5 GiB
    // takes reads of 1, 1 and 0.5.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(n - *got, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(H(handle_), p + *got, chunk, &read, &ov)) {
      // With an explicit offset, reading at the end of the file is reported as a failure; here it
      // just ends the loop, with *got short and the status Ok.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return Err("cannot read", path_);
    }
    if (read == 0) break;
    *got += read;
  }
  return Status::Ok();
}

// The hook runs once per call, not once per chunk. If a later chunk fails, the earlier ones stay
// written.
Status File::WriteAt(uint64_t offset, const void* buf, size_t n) {
  if (!writable_) return Status::ReadOnly("opened for reading only: " + path_);
  Fault("write", path_);
  const auto* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    OVERLAPPED ov{};
    uint64_t at = offset + done;
    ov.Offset = static_cast<DWORD>(at);
    ov.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(H(handle_), p + done, chunk, &written, &ov)) return Err("cannot write", path_);
    done += written;
  }
  return Status::Ok();
}

Status File::Size(uint64_t* size) const {
  LARGE_INTEGER li;
  if (!GetFileSizeEx(H(handle_), &li)) return Err("cannot stat", path_);
  *size = static_cast<uint64_t>(li.QuadPart);
  return Status::Ok();
}

Status File::Truncate(uint64_t size) {
  Fault("truncate", path_);
  // Sets the length directly on the handle, with no need to move the file pointer there first.
  FILE_END_OF_FILE_INFO info;
  info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFileInformationByHandle(H(handle_), FileEndOfFileInfo, &info, sizeof info))
    return Err("cannot truncate", path_);
  return Status::Ok();
}

Status File::Sync() {
  Fault("sync", path_);
  if (!FlushFileBuffers(H(handle_))) return Err("cannot flush", path_);
  return Status::Ok();
}

Status File::Lock(uint64_t offset, uint64_t length, bool exclusive) {
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(offset);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  // Failing immediately is what keeps the call from waiting for the other holder.
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (!LockFileEx(H(handle_), flags, 0, static_cast<DWORD>(length),
                  static_cast<DWORD>(length >> 32), &ov)) {
    if (GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING)
      return Status::Locked("in use by another: " + path_);
    return Err("cannot lock", path_);
  }
  return Status::Ok();
}

// Windows releases a range only when offset and length match those of the lock exactly; part of a
// locked range cannot be released.
void File::Unlock(uint64_t offset, uint64_t length) {
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(offset);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  UnlockFileEx(H(handle_), 0, static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &ov);
}

// LockFileEx accepts a handle with read access alone even for an exclusive lock, so the ordinary
// range lock on one byte does. It therefore also conflicts with any Lock range covering that byte.
Status File::LockExclusiveAnyMode(uint64_t offset) { return Lock(offset, 1, true); }
void File::UnlockExclusiveAnyMode(uint64_t offset) { Unlock(offset, 1); }

#else  // POSIX

namespace {
// Takes the error number as an argument so that callers can save errno before a close() that might
// change it.
Status Err(const std::string& what, const std::string& path, int err) {
  return Status::IoError(what + " " + path + ": " + std::strerror(err));
}
}  // namespace

Status OpenRegularFile(const std::string& path, OpenMode mode, intptr_t* handle) {
  if (mode == OpenMode::kCreateNew) Fault("create", path);
  // O_NONBLOCK: opening a FIFO for reading would wait for a writer, a
  // device for its carrier; on a regular file it changes nothing and is
  // cleared again below.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OpenMode::kReadWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::kCreateNew:
      // O_EXCL makes the existence check and the creation one step, so of two programs creating
      // the same name only one succeeds.
      flags |= O_RDWR | O_CREAT | O_EXCL;
      break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT) return Status::NotFound("no such file: " + path);
    if (e == EEXIST) return Status::Exists("file exists: " + path);
    // Every refusal of access ends here, including one met when opening for reading only.
    if (e == EACCES || e == EROFS || e == EPERM)
      return Status::ReadOnly("no write access: " + path);
    if (e == EISDIR) return Status::InvalidArgument("a folder, not a file: " + path);
    // ENXIO is what opening a socket by name gives, or a device node with no device behind it.
    if (e == ENXIO) return Status::InvalidArgument("not a regular file: " + path);
    return Err("cannot open", path, e);
  }
  struct stat st;
  // Checks the open descriptor rather than the path, so the file examined is the one opened even
  // if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return Err("cannot stat", path, e);
  }
  // A folder opens without error for reading, so that case is caught here; EISDIR above covers
  // opening one for writing.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::InvalidArgument(
        std::string(S_ISDIR(st.st_mode) ? "a folder, not a file: " : "not a regular file: ") +
        path);
  }
  // The flags are read first so that only O_NONBLOCK is cleared and the others stay as they are.
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    const int e = errno;
    ::close(fd);
    return Err("cannot set blocking mode on", path, e);
  }
  *handle = fd;
  return Status::Ok();
}

void CloseRegularFile(intptr_t handle) { ::close(static_cast<int>(handle)); }

Status File::Open(const std::string& path, Mode mode, std::unique_ptr<File>* out) {
  intptr_t fd = -1;
  Status s = OpenRegularFile(path, mode, &fd);
  if (!s.ok()) return s;
  out->reset(new File(path, fd, mode != Mode::kRead));
  return Status::Ok();
}

// stat follows symbolic links, so a link whose target is gone counts as absent; a folder counts as
// present.
bool File::Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

Status File::Remove(const std::string& path) {
  Fault("remove", path);
  if (::unlink(path.c_str()) != 0) return Err("cannot remove", path, errno);
  return Status::Ok();
}

Status File::Rename(const std::string& from, const std::string& to) {
  Fault("rename", from);
  if (::rename(from.c_str(), to.c_str()) != 0)
    return Err("cannot rename to " + to + ":", from, errno);
  return Status::Ok();
}

Status File::SyncFolder(const std::string& folder) {
  // open() rejects an empty path, so the current folder needs a name.
  const std::string path = folder.empty() ? "." : folder;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Err("cannot open folder", path, errno);
  const int r = ::fsync(fd);
  // Saved before close(), which may overwrite errno.
  const int e = errno;
  ::close(fd);
  // Some file systems cannot flush a folder; the renames stand all the same.
  if (r != 0 && e != EINVAL && e != EROFS) return Err("cannot flush folder", path, e);
  return Status::Ok();
}

File::~File() { ::close(static_cast<int>(handle_)); }

Status File::ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) const {
  *got = 0;
  auto* p = static_cast<char*>(buf);
  while (*got < n) {
    // pread may return less than asked before the end of the file, so the loop goes on from *got;
    // only a return of 0 means the end.
    ssize_t r =
        ::pread(static_cast<int>(handle_), p + *got, n - *got, static_cast<off_t>(offset + *got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Err("cannot read", path_, errno);
    }
    if (r == 0) break;
    *got += static_cast<size_t>(r);
  }
  return Status::Ok();
}

Status File::WriteAt(uint64_t offset, const void* buf, size_t n) {
  if (!writable_) return Status::ReadOnly("opened for reading only: " + path_);
  Fault("write", path_);
  const auto* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    // A short write continues where it stopped: if 4096 of 10000 bytes went out, the next call
    // writes 5904 bytes at offset + 4096.
    ssize_t w =
        ::pwrite(static_cast<int>(handle_), p + done, n - done, static_cast<off_t>(offset + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return Err("cannot write", path_, errno);
    }
    done += static_cast<size_t>(w);
  }
  return Status::Ok();
}

Status File::Size(uint64_t* size) const {
  struct stat st;
  if (::fstat(static_cast<int>(handle_), &st) != 0) return Err("cannot stat", path_, errno);
  *size = static_cast<uint64_t>(st.st_size);
  return Status::Ok();
}

Status File::Truncate(uint64_t size) {
  Fault("truncate", path_);
  // A size beyond the present end lengthens the file, and the added part reads as zeros.
  if (::ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) != 0)
    return Err("cannot truncate", path_, errno);
  return Status::Ok();
}

Status File::Sync() {
  Fault("sync", path_);
  if (::fsync(static_cast<int>(handle_)) != 0) return Err("cannot flush", path_, errno);
  return Status::Ok();
}

Status File::Lock(uint64_t offset, uint64_t length, bool exclusive) {
  struct flock fl;
  // Clearing matters beyond tidiness: the open-file-description commands require l_pid to be 0 and
  // fail with EINVAL otherwise.
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  // A length of 0 means to the end of the file, however far it grows, not an empty range.
  fl.l_len = static_cast<off_t>(length);
#ifdef F_OFD_SETLK
  const int cmd = F_OFD_SETLK;
#else
  const int cmd = F_SETLK;  // systems without open-file-description locks
#endif
  while (::fcntl(static_cast<int>(handle_), cmd, &fl) != 0) {
    if (errno == EINTR) continue;
    // POSIX lets a system report a conflicting lock with either code.
    if (errno == EAGAIN || errno == EACCES) return Status::Locked("in use by another: " + path_);
    // An exclusive fcntl lock needs a descriptor open for writing, so asking for one on a
    // read-only file ends here.
    if (errno == EBADF) return Status::ReadOnly("opened for reading only: " + path_);
    return Err("cannot lock", path_, errno);
  }
  return Status::Ok();
}

void File::Unlock(uint64_t offset, uint64_t length) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
#ifdef F_OFD_SETLK
  (void)::fcntl(static_cast<int>(handle_), F_OFD_SETLK, &fl);
#else
  (void)::fcntl(static_cast<int>(handle_), F_SETLK, &fl);
#endif
}

// flock asks for no write access, unlike the exclusive fcntl lock. On Linux local file systems the
// two kinds do not see each other, so this excludes other callers of this method but not holders
// of a Lock range.
Status File::LockExclusiveAnyMode(uint64_t) {
  while (::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Status::Locked("in use by another: " + path_);
    return Err("cannot lock", path_, errno);
  }
  return Status::Ok();
}

void File::UnlockExclusiveAnyMode(uint64_t) { (void)::flock(static_cast<int>(handle_), LOCK_UN); }

#endif

// Really opens the file, so one the user may not read gives false too. *why is set on success as
// well, and the answer holds only for that moment.
bool IsRegularFile(const std::string& path, Status* why) {
  intptr_t h = 0;
  Status s = OpenRegularFile(path, OpenMode::kRead, &h);
  if (s.ok()) CloseRegularFile(h);
  if (why) *why = s;
  return s.ok();
}

// *out is emptied first and stays empty when the file is refused for its size; after a read error
// it keeps the pieces that arrived before.
Status ReadRegularFile(const std::string& path, uint64_t max_bytes, std::string* out) {
  out->clear();
  std::unique_ptr<File> f;
  Status s = File::Open(path, OpenMode::kRead, &f);
  if (!s.ok()) return s;
  uint64_t size = 0;
  s = f->Size(&size);
  if (!s.ok()) return s;
  // Refuses early from the reported size; the loop below checks again by the bytes received,
  // because the size can change after this.
  if (size > max_bytes)
    return Status::Corrupt(path + ": " + std::to_string(size) + " bytes, more than the " +
                           std::to_string(max_bytes) + " bytes allowed");
  // Read in pieces up to what is really there: the file may shrink or grow
  // meanwhile, and the buffer follows what arrives.
  constexpr size_t kPiece = 1 << 20;
  uint64_t at = 0;
  for (;;) {
    // One byte past the limit is asked for, to notice a file that grew.
    const uint64_t room = max_bytes - at;
    // With max_bytes 10 the first request is for 11 bytes: 10 received is a short read and ends
    // the loop, 11 is over the limit. A larger room is read in whole pieces, and the extra byte
    // comes with the last one.
    const size_t want = room < kPiece ? static_cast<size_t>(room) + 1 : kPiece;
    const size_t old = out->size();
    out->resize(old + want);
    size_t got = 0;
    s = f->ReadAt(at, out->data() + old, want, &got);
    // Cuts the buffer back to the bytes received, so no zero filling from the resize is left in
    // the result.
    out->resize(old + (s.ok() ? got : 0));
    if (!s.ok()) return s;
    at += got;
    if (at > max_bytes) {
      out->clear();
      return Status::Corrupt(path + ": more than the " + std::to_string(max_bytes) +
                             " bytes allowed");
    }
    // ReadAt fills the whole request unless the file ends, so a short piece needs no further read
    // to confirm the end.
    if (got < want) break;
  }
  return Status::Ok();
}

namespace {

constexpr char16_t kByteEscape = 0xDC00;  // + the byte, for bytes 0x80 ... 0xFF

bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

}  // namespace

// A high surrogate is written only together with its low one, so an escaped byte cannot be
// mistaken for half of a pair. This relies on Utf8SequenceAt yielding no surrogate code points.
std::u16string PathToUtf16(std::string_view path) {
  std::u16string text;
  text.reserve(path.size());
  for (size_t i = 0; i < path.size();) {
    char32_t cp = 0;
    const size_t n = orv::Utf8SequenceAt(path, i, &cp);
    if (n == 0) {
      // The Latin-1 byte 0xE9 becomes 0xDCE9. Only one byte is skipped, so a valid sequence
      // starting right after it is still recognised.
      text.push_back(static_cast<char16_t>(kByteEscape + static_cast<unsigned char>(path[i])));
      ++i;
      continue;
    }
    if (cp < 0x10000) {
      text.push_back(static_cast<char16_t>(cp));
    } else {
      // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten,
      // 0x200, give 0xDE00.
      text.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
    i += n;
  }
  return text;
}

std::string PathFromUtf16(std::u16string_view text) {
  std::string path;
  path.reserve(text.size());
  // Appends one code point as UTF-8 of one to four bytes. The shifts bind tighter than the OR:
  // U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
  auto put = [&](char32_t c) {
    if (c < 0x80) {
      path.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      path.push_back(static_cast<char>(0xC0 | c >> 6));
      path.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      path.push_back(static_cast<char>(0xE0 | c >> 12));
      path.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      path.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      path.push_back(static_cast<char>(0xF0 | c >> 18));
      path.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      path.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      path.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    // Pairs must be tested before escapes, because a low half can lie in the escape range: U+10080
    // is 0xD800 0xDC80, and its second unit alone would read as the byte 0x80.
    if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      put(0x10000 + ((char32_t{u} - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (u >= kByteEscape + 0x80 && u <= kByteEscape + 0xFF) {
      // Goes in as a raw byte, not through put, which would encode it as a character: 0xDCE9 must
      // come back as the single byte 0xE9.
      path.push_back(static_cast<char>(u - kByteEscape));
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      put(0xFFFD);  // an unpaired surrogate no name was made of
    } else {
      put(u);
    }
  }
  return path;
}

}  // namespace orv::file
