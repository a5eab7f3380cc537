/*
 * Reads and edits single entries of a profile file, and seeds a file from another, with no state
 * kept between calls except the replace function. A lookup reads the whole file, parses it and
 * asks the document for the key. An edit first checks the names and the path, then reads, changes
 * the parsed document and hands its bytes to WriteWholeFile, which writes a temporary file and
 * moves it over the target. The file helpers exist twice, for Windows and POSIX, with the same
 * signatures, so the class methods contain no platform code.
 */
#include "platform/ini/oldinireg.h"

#include <utility>

#include "platform/ini/profile.h"
#include "platform/file/file.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orv::ini {

namespace {

// Missing and failed are kept apart because a write may start from an empty document only when
// there is no file; after a failed read that would discard the existing entries.
enum class ReadResult { kOk, kMissing, kFailed };

#ifdef _WIN32

std::wstring Widen(const std::string& s) {
  // MultiByteToWideChar treats a length of zero as an error, so empty text returns before the
  // measuring call.
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

ReadResult ReadWholeFile(const std::string& path, std::string* out) {
  intptr_t handle = 0;
  const Status opened = file::OpenRegularFile(path, file::OpenMode::kRead, &handle);
  if (!opened.ok())
    return opened.code() == StatusCode::kNotFound ? ReadResult::kMissing : ReadResult::kFailed;
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  LARGE_INTEGER size;
  ReadResult result = ReadResult::kFailed;
  // The limit is tested before the buffer is sized; it also keeps the size within a DWORD for
  // ReadFile.
  if (GetFileSizeEx(h, &size) && static_cast<uint64_t>(size.QuadPart) <= kMaxSettingsFileBytes) {
    out->resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (out->empty() || (ReadFile(h, out->data(), static_cast<DWORD>(out->size()), &got, nullptr) &&
                         got == out->size())) {
      result = ReadResult::kOk;
    }
  }
  CloseHandle(h);
  return result;
}

// Writes `bytes` to a new file beside `target` and flushes it; its name in *temp.
bool WriteTempBeside(const std::string& target, const std::string& bytes, std::string* temp) {
  // CREATE_NEW: whatever already lies at a temporary name (a leftover, a
  // planted link) is left alone and the next name tried.
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    *temp = target + ".tmp" + std::to_string(GetCurrentProcessId()) + "." + std::to_string(attempt);
    h = CreateFileW(Widen(*temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only a taken name is worth another attempt; an error such as a missing folder would recur
    // for every number.
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = bytes.empty() ||
            (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size());
  // The flush stands on the left so that it runs even after a failed write, while an earlier
  // failure still keeps ok false.
  ok = FlushFileBuffers(h) && ok;
  // The file was opened with share mode 0, so the handle must be closed before the file can be
  // deleted here or renamed by the caller.
  CloseHandle(h);
  if (!ok) DeleteFileW(Widen(*temp).c_str());
  return ok;
}

void RemoveFile(const std::string& path) { DeleteFileW(Widen(path).c_str()); }

bool IsPlainFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

bool MayReplace(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;  // absent: created
  return (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY)) == 0;
}

#else  // POSIX

ReadResult ReadWholeFile(const std::string& path, std::string* out) {
  // Never blocks on a FIFO or device left where the settings file belongs.
  intptr_t handle = -1;
  const Status opened = file::OpenRegularFile(path, file::OpenMode::kRead, &handle);
  if (!opened.ok())
    return opened.code() == StatusCode::kNotFound ? ReadResult::kMissing : ReadResult::kFailed;
  const int fd = static_cast<int>(handle);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > kMaxSettingsFileBytes) {
    ::close(fd);
    return ReadResult::kFailed;
  }
  out->clear();
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal can interrupt the read before any data arrives; that is no failure, so the read is
    // repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    out->append(buffer, static_cast<size_t>(n));
    // Checked again on the bytes received, since the file can grow after fstat reported its size.
    if (out->size() > kMaxSettingsFileBytes) {
      ::close(fd);
      return ReadResult::kFailed;
    }
  }
  ::close(fd);
  return ReadResult::kOk;
}

bool WriteTempBeside(const std::string& target, const std::string& bytes, std::string* temp) {
  // mkostemp creates the file exclusively (O_CREAT | O_EXCL): a link planted
  // at the temporary name is refused, never followed.
  std::string pattern = target + ".XXXXXX";
  // Overwrites the six X characters in place, so the pattern holds the real file name afterwards.
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return false;
  *temp = pattern;
  // Keep the old file's permissions; a new file gets the usual 0644.
  struct stat st;
  // mkostemp creates the file with mode 0600, hence the explicit change. The mask drops the file
  // type bits: a st_mode of 0100640 gives 0640.
  fchmod(fd,
         ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0644);
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    // A write may accept only part of the data: if 4096 of 10000 bytes go through, the next call
    // starts at offset 4096 with 5904 left.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  // The close comes first so that the descriptor is released even after an error, and a failure
  // reported by close counts too.
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(temp->c_str());
  return ok;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

bool IsPlainFile(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MayReplace(const std::string& path) {
  struct stat st;
  // Any other error, such as a folder that may not be searched, leaves it unknown what lies there
  // and refuses the write.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;  // absent: created
  // A file without any write bit stays as it is, also for root.
  return !S_ISLNK(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

#endif

}  // namespace

bool ReplaceFileAtomically(const std::string& temp, const std::string& target) {
#ifdef _WIN32
  return MoveFileExW(Widen(temp).c_str(), Widen(target).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  if (::rename(temp.c_str(), target.c_str()) != 0) return false;
  // Make the rename itself durable.
  std::string folder = ".";
  // "/etc/a.ini" gives "/etc", "/a.ini" gives "/", and a bare "a.ini" keeps ".".
  if (size_t slash = target.rfind('/'); slash != std::string::npos) {
    folder = slash == 0 ? "/" : target.substr(0, slash);
  }
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    // The result does not count: the rename has already taken effect, and returning false would
    // report an unchanged target.
    fsync(dir);
    ::close(dir);
  }
  return true;
#endif
}

oldinireg::oldinireg() : replace_(ReplaceFileAtomically) {}

oldinireg::oldinireg(ReplaceFileFn replace) : replace_(std::move(replace)) {}

bool oldinireg::GetIniEntry(std::string& value, std::string_view section, std::string_view key,
                            const std::string& file) const {
  if (file.empty()) return false;
  std::string bytes;
  // A file that exists but cannot be read, or exceeds the size limit, gives the same false as an
  // absent one.
  if (ReadWholeFile(file, &bytes) != ReadResult::kOk) return false;
  std::optional<std::string> stored = ProfileDocument::Parse(bytes).Get(section, key);
  if (!stored) return false;
  value = std::move(*stored);
  return true;
}

bool oldinireg::WriteIniEntry(std::string_view value, std::string_view section,
                              std::string_view key, const std::string& file) {
  // Set relies on these checks having been made; a line break in a value, for example, would be
  // parsed as a further line at the next read.
  if (file.empty() || !ProfileDocument::IsValidSection(section) ||
      !ProfileDocument::IsValidKey(key) || !ProfileDocument::IsValidValue(value)) {
    return false;
  }
  // A link is neither read through nor replaced: what it points at may lie
  // anywhere. A read-only file is kept as it is.
  if (!MayReplace(file)) return false;
  std::string bytes;
  switch (ReadWholeFile(file, &bytes)) {
    case ReadResult::kOk:
      break;
    case ReadResult::kMissing:
      bytes.clear();
      break;
    case ReadResult::kFailed:
      return false;  // never replace what we could not read
  }
  ProfileDocument doc = ProfileDocument::Parse(bytes);
  doc.Set(section, key, value);
  return WriteWholeFile(file, doc.Serialize());
}

bool oldinireg::CopyIfMissing(const std::string& from, const std::string& to) {
  std::string existing;
  // Any result but kMissing ends here, so an existing file that cannot be read is not overwritten
  // either.
  if (ReadWholeFile(to, &existing) != ReadResult::kMissing) return true;
  std::string bytes;
  if (!IsPlainFile(from)) return false;
  if (ReadWholeFile(from, &bytes) != ReadResult::kOk) return false;
  return MayReplace(to) && WriteWholeFile(to, bytes);
}

// A failed WriteTempBeside removes its own file; once it succeeds, the temporary file belongs to
// this method until replace_ has moved it.
bool oldinireg::WriteWholeFile(const std::string& target, const std::string& bytes) {
  std::string temp;
  if (!WriteTempBeside(target, bytes, &temp)) return false;
  if (!replace_(temp, target)) {
    RemoveFile(temp);
    return false;
  }
  return true;
}

}  // namespace orv::ini
