// Files as the program opens them: one routine that never blocks on a
// special file, and a file opened for positioned reads and writes with
// non-blocking byte-range locks (the table engine's only contact with the
// operating system).
//
// Locks are owned by the open file (open-file-description locks on Linux,
// LockFileEx on Windows), not by the process: two opens of one file in this
// process conflict like two processes do, and closing one never drops the
// locks of the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/status.h"

namespace orv::file {

// The one way the program opens a file it did not just create for itself:
// a FIFO, socket or device named like a table, memo, index, settings file
// or medium must never block the open, and only a regular file is taken.
// POSIX: opened with O_NONBLOCK, checked with fstat, then switched back to
// blocking reads. Windows: opened, then refused unless GetFileType says
// it is a disk file. *handle receives an fd (POSIX) or a HANDLE (Windows)
// that the caller closes with CloseRegularFile. kNotFound when absent,
// kInvalidArgument ("not a regular file") for anything special.
enum class OpenMode { kRead, kReadWrite, kCreateNew };
Status OpenRegularFile(const std::string& path, OpenMode mode, intptr_t* handle);
void CloseRegularFile(intptr_t handle);
// True when `path` opens as a regular file through OpenRegularFile (for
// callers that hand the path on to a library that opens it itself).
bool IsRegularFile(const std::string& path, Status* why = nullptr);
// Reads a whole regular file of at most `max_bytes` into *out; a larger
// file is refused with kCorrupt naming both sizes, before anything is read.
Status ReadRegularFile(const std::string& path, uint64_t max_bytes, std::string* out);

// File names as UTF-16 text (Qt's) and back, without loss. On POSIX a name
// is bytes and need not be UTF-8 (a folder unzipped from a Windows archive
// keeps Latin-1 bytes): each byte that starts no well-formed UTF-8 sequence
// becomes an unpaired surrogate U+DC80 ... U+DCFF, which PathFromUtf16
// turns back into that byte. UTF-8 names map as UTF-8 does.
std::u16string PathToUtf16(std::string_view path);
std::string PathFromUtf16(std::u16string_view text);

class File {
 public:
  using Mode = OpenMode;

  // kCreateNew fails with kExists when the file is there.
  static Status Open(const std::string& path, Mode mode, std::unique_ptr<File>* out);
  static bool Exists(const std::string& path);
  static Status Remove(const std::string& path);
  // Replaces `to` with `from` (atomically where the system allows).
  static Status Rename(const std::string& from, const std::string& to);
  // Makes the renames and removals done in `folder` (ending in a separator
  // or empty for the current folder) durable: fsync of the folder on
  // POSIX; Windows has nothing to flush.
  static Status SyncFolder(const std::string& folder);

  // Crash tests: when set, called before every change made to a file
  // through this class (creation, write, truncation, flush, rename,
  // removal) with the operation's name and the path. A test's hook may end the process
  // there. Not for production use; not thread-safe to change.
  using FaultHook = void (*)(const char* operation, const std::string& path);
  static void SetFaultHook(FaultHook hook);

  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const std::string& path() const { return path_; }
  bool writable() const { return writable_; }

  // Reads up to n bytes at `offset`; *got is short only at the end of file.
  Status ReadAt(uint64_t offset, void* buf, size_t n, size_t* got) const;
  Status WriteAt(uint64_t offset, const void* buf, size_t n);
  Status Size(uint64_t* size) const;
  Status Truncate(uint64_t size);
  Status Sync();

  // Takes a lock on [offset, offset + length) without waiting; kLocked when
  // another holder has a conflicting one.
  Status Lock(uint64_t offset, uint64_t length, bool exclusive);
  void Unlock(uint64_t offset, uint64_t length);

  // An exclusive lock that a handle opened for reading only can take too
  // (a table on read-only media can still be locked as a whole): flock(2)
  // of the whole file on POSIX, where `offset` is not used; the byte at
  // `offset` on Windows. Owned by the open file like the range locks.
  Status LockExclusiveAnyMode(uint64_t offset);
  void UnlockExclusiveAnyMode(uint64_t offset);

 private:
  File(std::string path, intptr_t handle, bool writable)
      : path_(std::move(path)), handle_(handle), writable_(writable) {}
  std::string path_;
  intptr_t handle_;  // fd on POSIX, HANDLE on Windows
  bool writable_;
};

}  // namespace orv::file
