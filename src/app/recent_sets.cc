#include "app/recent_sets.h"

#include "app/settings.h"
#include "platform/ini/oldinireg.h"
#include "platform/os/settings_place.h"

namespace orv::app {

namespace {

std::string KeyOf(size_t index) { return "Set" + std::to_string(index + 1); }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Without the separators at its end, so that "a/" and "a" are one entry;
// a root stays as it is.
std::string WithoutSeparator(std::string folder) {
  while (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != ':')
    folder.pop_back();
  return folder;
}

// The stored text of each key, empty where a key is absent or blank.
std::vector<std::string> StoredEntries(const std::string& file) {
  const orv::ini::oldinireg reader;
  std::vector<std::string> stored(kMaxRecentSets);
  for (size_t i = 0; i < kMaxRecentSets; ++i)
    reader.GetIniEntry(stored[i], kSectionRecentSets, KeyOf(i), file);
  return stored;
}

}  // namespace

bool PerUserSettings(std::string* path, std::string* error, orv::os::UserFolders& folders) {
  std::string folder;
  if (!orv::os::PerUserFolder(&folder, error, folders)) return false;
  *path = folder + "/" + std::string(kSettingsFileName);
  return true;
}

std::vector<std::string> RecentSets(orv::os::UserFolders& folders) {
  // Read without making the per-user folder.
  const std::string folder = orv::os::PerUserFolderName(folders);
  std::vector<std::string> sets;
  if (folder.empty()) return sets;
  const std::string file = folder + "/" + std::string(kSettingsFileName);
  for (const std::string& value : StoredEntries(file)) {
    if (value.empty()) continue;
    bool seen = false;
    for (const std::string& s : sets) seen = seen || s == value;
    if (!seen) sets.push_back(value);
  }
  return sets;
}

bool RememberRecentSet(const std::string& folder, std::string* error,
                       orv::os::UserFolders& folders) {
  const std::string entry = WithoutSeparator(folder);
  if (entry.empty()) {
    *error = "no folder to remember";
    return false;
  }
  std::string file;
  if (!PerUserSettings(&file, error, folders)) return false;
  const std::vector<std::string> before = RecentSets(folders);
  const std::vector<std::string> stored = StoredEntries(file);
  std::vector<std::string> after{entry};
  for (const std::string& s : before)
    if (s != entry && after.size() < kMaxRecentSets) after.push_back(s);
  orv::ini::oldinireg writer;
  // Only the entries that change are written: each write replaces the file.
  for (size_t i = 0; i < kMaxRecentSets; ++i) {
    const std::string value = i < after.size() ? after[i] : std::string();
    if (value == stored[i]) continue;
    // Quoted, so that blanks at either end of a name stay.
    if (!writer.WriteIniEntry(value.empty() ? value : "\"" + value + "\"", kSectionRecentSets,
                              KeyOf(i), file)) {
      *error = "cannot write the recent show sets to " + file;
      return false;
    }
  }
  return true;
}

}  // namespace orv::app
