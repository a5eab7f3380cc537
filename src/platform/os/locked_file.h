// A file that several processes append to: open, take an exclusive lock on
// the whole file, append, close. The lock is an open-file-description lock
// on Linux (F_OFD_SETLK: owned by this open, not by the process, so two
// opens in one process exclude each other too), a POSIX record lock on other
// POSIX systems and LockFileEx on Windows. Other writers that use this class
// wait for each other; readers are not blocked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::os {

class LockedFile {
 public:
  enum class OpenResult {
    kOk,
    kBusy,    // another holder has the lock; nothing was changed
    kFailed,  // the file could not be opened or created
  };

  LockedFile() = default;
  ~LockedFile();  // releases the lock and closes
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Opens `path` for reading and writing, creating it when missing, and
  // takes the lock without waiting.
  OpenResult Open(const std::string& path);
  bool is_open() const;

  // Current size in bytes; false on failure.
  bool Size(uint64_t* bytes);
  // Writes all of `bytes` at the end of the file.
  bool Append(std::string_view bytes);
  // Releases the lock and closes; safe to call twice.
  void Close();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace orv::os
