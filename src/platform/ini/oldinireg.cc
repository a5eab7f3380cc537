/*
 * Reads and updates single entries in settings files on disk, with one set of file helpers for
 * Windows and one for POSIX. A read loads the whole file, parses it into a ProfileDocument and
 * looks the entry up. A write does the same load and parse, edits the document, puts its text in a
 * temporary file beside the target and hands both names to replace_. The order matters: the target
 * is not touched until the complete new text has been flushed and closed.
 */
#include "platform/ini/oldinireg.h"

#include <utility>

#include "platform/ini/profile.h"
#include "platform/table/file.h"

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

// kMissing is kept apart from kFailed because a write may start a new document for a missing file,
// but has to give up on one it could not read.
enum class ReadResult { kOk, kMissing, kFailed };

#ifdef _WIN32

std::wstring Widen(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

ReadResult ReadWholeFile(const std::string& path, std::string* out) {
  intptr_t handle = 0;
  const table::Status opened = table::OpenRegularFile(path, table::OpenMode::kRead, &handle);
  if (!opened.ok())
    return opened.code() == table::Code::kNotFound ? ReadResult::kMissing : ReadResult::kFailed;
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  LARGE_INTEGER size;
  ReadResult result = ReadResult::kFailed;
  // The limit also keeps the cast to DWORD below from losing bits. An empty file skips ReadFile
  // and counts as read.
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
  *temp = target + ".tmp" + std::to_string(GetCurrentProcessId());
  HANDLE h = CreateFileW(Widen(*temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = bytes.empty() ||
            (WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
             written == bytes.size());
  // The flush comes first in the expression so that it runs even after a failed write. The handle
  // has to be closed before the delete below, since it was opened with no sharing.
  ok = FlushFileBuffers(h) && ok;
  CloseHandle(h);
  if (!ok) DeleteFileW(Widen(*temp).c_str());
  return ok;
}

void RemoveFile(const std::string& path) { DeleteFileW(Widen(path).c_str()); }

#else  // POSIX

ReadResult ReadWholeFile(const std::string& path, std::string* out) {
  // Never blocks on a FIFO or device left where the settings file belongs.
  intptr_t handle = -1;
  const table::Status opened = table::OpenRegularFile(path, table::OpenMode::kRead, &handle);
  if (!opened.ok())
    return opened.code() == table::Code::kNotFound ? ReadResult::kMissing : ReadResult::kFailed;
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
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    out->append(buffer, static_cast<size_t>(n));
    if (out->size() > kMaxSettingsFileBytes) {
      ::close(fd);
      return ReadResult::kFailed;
    }
  }
  ::close(fd);
  return ReadResult::kOk;
}

bool WriteTempBeside(const std::string& target, const std::string& bytes, std::string* temp) {
  std::string pattern = target + ".XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  *temp = pattern;
  // Keep the old file's permissions; a new file gets the usual 0644.
  struct stat st;
  fchmod(fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
  bool ok = true;
  size_t done = 0;
  // write may accept fewer bytes than asked, so done advances by what was taken: 10000 bytes with
  // 4096 accepted leaves 5904 for the next pass.
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  // The close stands on the left so that the descriptor is released even after an error, and a
  // failing close counts as a failed write.
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(temp->c_str());
  return ok;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

// The file a settings path stands for: a symbolic link is followed (to the
// end of a chain) so that the link stays and its target is updated. A path
// that is no link, or whose target cannot be resolved, stands for itself.
std::string ThroughLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // One byte more than the reported length tells a full read from a cut one: a 5-byte target
    // gets a 6-byte buffer, so n = 5 is accepted, while n = 6 may be truncated and is refused.
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return current;
    target.resize(static_cast<size_t>(n));
    // A relative target is resolved against the folder of the link, not the working directory:
    // /etc/app.ini pointing to conf/a.ini becomes /etc/conf/a.ini.
    if (target[0] != '/') {
      const size_t slash = current.rfind('/');
      if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
    }
    current = target;
  }
  return path;  // a loop: the write fails on the link as it would anyway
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
  if (size_t slash = target.rfind('/'); slash != std::string::npos) {
    folder = slash == 0 ? "/" : target.substr(0, slash);
  }
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The rename has already taken effect, so failing to open or sync the folder does not change the
  // result.
  if (dir >= 0) {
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
  if (ReadWholeFile(file, &bytes) != ReadResult::kOk) return false;
  // The parsed document is a temporary that is gone after this statement; Get returns a string of
  // its own, so `stored` stays valid.
  std::optional<std::string> stored = ProfileDocument::Parse(bytes).Get(section, key);
  if (!stored) return false;
  value = std::move(*stored);
  return true;
}

bool oldinireg::WriteIniEntry(std::string_view value, std::string_view section,
                              std::string_view key, const std::string& file) {
  // These checks run before the file is opened, because Set writes the names and the value without
  // checking them, and a line break in one would add lines to the document.
  if (file.empty() || !ProfileDocument::IsValidSection(section) ||
      !ProfileDocument::IsValidKey(key) || !ProfileDocument::IsValidValue(value)) {
    return false;
  }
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
#ifdef _WIN32
  const std::string& target = file;
#else
  // A settings file that is a link is updated where it points.
  const std::string target = ThroughLinks(file);
#endif
  std::string temp;
  if (!WriteTempBeside(target, doc.Serialize(), &temp)) return false;
  // WriteTempBeside removes its own file when it fails; once it has succeeded, the temporary
  // belongs to this method, which deletes it if the replacement fails.
  if (!replace_(temp, target)) {
    RemoveFile(temp);
    return false;
  }
  return true;
}

}  // namespace orv::ini
