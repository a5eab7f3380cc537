// The settings-file reader and writer `oldinireg`. Every read goes to the
// file again (no cache), so a value written anywhere is seen by the next
// read. A write replaces the whole file atomically: the new text goes to a
// temporary file in the same folder, is flushed to disk and then renamed
// over the old one, so a crash leaves either the old or the new file, never
// half of one. The temporary file is created exclusively and the rename goes
// onto the settings path itself: a settings path that is a symbolic link, or
// a file without write permission, is never written (nor read for a write).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orv::ini {

// Moves `temp` over `target` in one step. Tests inject a failing one.
using ReplaceFileFn = std::function<bool(const std::string& temp, const std::string& target)>;

// Settings files larger than this are not ours; they are neither read nor
// rewritten.
inline constexpr uint64_t kMaxSettingsFileBytes = 16u << 20;

class oldinireg {
 public:
  oldinireg();
  explicit oldinireg(ReplaceFileFn replace);

  // `value` receives the stored text of `key` in `section`, or stays
  // unchanged when the file, the section or the key is absent. True when
  // the key was found.
  bool GetIniEntry(std::string& value, std::string_view section, std::string_view key,
                   const std::string& file) const;

  // Stores `value` under `key`, creating the file, the section or the key as
  // needed and keeping every other line as it was. False when nothing was
  // written: a name or value that the format cannot hold (a line break, a
  // ']' in a section name, a '=' in a key), a file that exists but cannot be
  // read, a symbolic link or a file without write permission, or a failed
  // write; the old file (or the link's target) is then untouched.
  bool WriteIniEntry(std::string_view value, std::string_view section, std::string_view key,
                     const std::string& file);

  // Gives `to`, when it does not exist yet, the content of `from`, a regular
  // file that is no link. True when `to` exists afterwards.
  bool CopyIfMissing(const std::string& from, const std::string& to);

 private:
  bool WriteWholeFile(const std::string& target, const std::string& bytes);

  ReplaceFileFn replace_;
};

// The platform's atomic rename over an existing file.
bool ReplaceFileAtomically(const std::string& temp, const std::string& target);

}  // namespace orv::ini
