// The engine's only contact with the operating system: a file opened for
// positioned reads and writes, with non-blocking byte-range locks.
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

#include "platform/table/status.h"

namespace orv::table {

class File {
 public:
  enum class Mode { kRead, kReadWrite, kCreateNew };

  // kCreateNew fails with kExists when the file is there.
  static Status Open(const std::string& path, Mode mode, std::unique_ptr<File>* out);
  static bool Exists(const std::string& path);
  static Status Remove(const std::string& path);
  // Replaces `to` with `from` (atomically where the system allows).
  static Status Rename(const std::string& from, const std::string& to);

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

  // Maps the first `length` bytes of the file for reading (length > 0).
  // The view stays valid while the File lives or until Unmap; the bytes
  // follow writes made through any handle. nullptr when the system says no.
  const uint8_t* Map(uint64_t length);
  void Unmap();
  uint64_t mapped_length() const { return mapped_length_; }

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
  const uint8_t* mapped_ = nullptr;
  uint64_t mapped_length_ = 0;
#ifdef _WIN32
  intptr_t mapping_ = 0;  // the file-mapping object
#endif
};

}  // namespace orv::table
