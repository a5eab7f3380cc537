// The user's special folders, name and privilege level, behind an
// interface that tests replace. No Qt in here.
//
// Folders are named by their Windows CSIDL numbers. Off Windows they map to
// the XDG base directories of the freedesktop.org specification:
//
//   CSIDL  Windows                        Linux and other POSIX systems
//   5      the user's documents           XDG_DOCUMENTS_DIR (user-dirs.dirs), else ~/Documents
//   26     the user's application data    $XDG_CONFIG_HOME, else ~/.config
//   35     common application data        $XDG_DATA_HOME, else ~/.local/share
//   36     the Windows folder             /etc
//   38     program files                  /usr
//
// (POSIX has no writable folder shared by all users that an unprivileged
// program may create folders in, so the shared data lands in the user's
// data home.)
#pragma once

#include <string>

namespace orv::os {

namespace csidl {
inline constexpr int kPersonal = 5;
inline constexpr int kAppData = 26;
inline constexpr int kCommonAppData = 35;
inline constexpr int kWindows = 36;
inline constexpr int kProgramFiles = 38;
}  // namespace csidl

// Error code of a privilege query for a user the system does not know
// (Windows' NERR_UserNotFound).
inline constexpr int kUserNotFound = 2221;

class UserFolders {
 public:
  virtual ~UserFolders() = default;
  // The special folder, without a separator at its end; empty when the
  // system has none.
  virtual std::string SpecialFolder(int csidl) = 0;
  // The name the user logged in with, blanks trimmed; empty when unknown.
  virtual std::string UserName() = 0;
  // The long form of a path that may hold 8.3 short names; empty when the
  // system cannot convert it (the path does not exist). POSIX paths have no
  // short forms: an existing path comes back as it is.
  virtual std::string LongPath(const std::string& path) = 0;
  // 0 guest, 1 user, 2 administrator; kUserNotFound or another system error
  // code when the query fails.
  virtual int PrivilegeLevel(const std::string& user) = 0;
};

// The real system's; lives for the whole run.
UserFolders& SystemUserFolders();

}  // namespace orv::os
