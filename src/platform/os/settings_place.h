// Where a show set's settings may be written. A received set is untrusted:
// its settings file may be a link out of the set, a device, or a file its
// sender made read-only. Such a file is never written; the set's settings
// then live in a per-user file instead, one per set.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/user_folders.h"

namespace orv::os {

// What the set's own settings file allows.
enum class SetFileUse {
  kWriteInPlace,    // a writable regular file in the set, or absent and creatable there
  kLink,            // a symbolic link (or another reparse point)
  kNotRegularFile,  // a folder, a FIFO, a device
  kOutsideSet,      // its real place lies outside the set's real folder
  kReadOnly,        // a regular file in the set without write permission
  kFolderReadOnly,  // the set's folder cannot take a new or replaced file
  kUnchecked,       // the set's folder or the file cannot be examined
};

// Examines `file_name` (a plain name) in `set_folder` without following a
// link at the file itself; the set's folder may be reached through links.
// A file with no write bit counts as read-only even for a user (root) whom
// the system would let write it.
SetFileUse CheckSetSettingsFile(const std::string& set_folder, std::string_view file_name);

// Why the file is not written, for the log ("is a symbolic link", ...).
std::string_view SetFileUseReason(SetFileUse use);

// True when the set's file may still be read: a regular file inside the
// set (its shipped settings are the starting values of the per-user file).
bool SetFileReadable(SetFileUse use);

// The per-user settings folder, <application data>/orvshow, created (owner
// only) when missing; no separator at its end. It is also the home folder of
// the program started without a show set. False with *error set when there
// is no application-data folder or it cannot be made.
bool PerUserFolder(std::string* folder, std::string* error,
                   UserFolders& folders = SystemUserFolders());
// Its name, made or not; empty when there is no application-data folder.
std::string PerUserFolderName(UserFolders& folders = SystemUserFolders());

// The per-user settings file of the set in `set_folder`:
// <application data>/orvshow/<folder name>-<hash of its real path>.ini, so
// that two sets never share one and a set finds its own again on the next
// run. The folder `orvshow` is created (owner only) when missing. False with
// *error set when there is no application-data folder or it cannot be made.
bool PerUserSettingsFile(const std::string& set_folder, std::string* path, std::string* error,
                         UserFolders& folders = SystemUserFolders());

}  // namespace orv::os
