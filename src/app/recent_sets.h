// The show sets opened last, kept for the panel of a program started without
// a set. The list lives in the per-user settings file (never in a set's own
// file: a set passed on to others must not carry its reader's folders).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/os/user_folders.h"

namespace orv::app {

inline constexpr std::string_view kSectionRecentSets = "RecentSets";
inline constexpr size_t kMaxRecentSets = 8;

// The per-user settings file: <per-user folder>/orvShow.ini, the settings of
// the program started without a set. False with *error set when there is no
// per-user folder.
bool PerUserSettings(std::string* path, std::string* error,
                     orv::os::UserFolders& folders = orv::os::SystemUserFolders());

// The folders of the sets opened last, newest first, without a separator at
// their end; at most kMaxRecentSets. Empty when there is no list.
std::vector<std::string> RecentSets(orv::os::UserFolders& folders = orv::os::SystemUserFolders());

// Puts `folder` first in the list (once), dropping the oldest beyond
// kMaxRecentSets. False with *error set when the list could not be written
// (no per-user folder, a folder name the settings file cannot hold).
bool RememberRecentSet(const std::string& folder, std::string* error,
                       orv::os::UserFolders& folders = orv::os::SystemUserFolders());

}  // namespace orv::app
