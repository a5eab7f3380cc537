// The per-user folders from the Windows shell (Known Folders through their
// CSIDL numbers), the user's name and the long form of short paths.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/os/user_folders.h"

namespace orv::os {
namespace {

TEST(WindowsUserFolders, ShellFoldersExistWithoutSeparatorAtTheEnd) {
  UserFolders& f = SystemUserFolders();
  for (int id : {csidl::kPersonal, csidl::kAppData, csidl::kCommonAppData, csidl::kWindows,
                 csidl::kProgramFiles}) {
    const std::string folder = f.SpecialFolder(id);
    // ASSERT, because back() below needs a string that is not empty.
    ASSERT_FALSE(folder.empty()) << id;
    EXPECT_TRUE(folder.size() > 2 && folder[1] == ':') << folder;  // a drive path
    EXPECT_NE(folder.back(), '\\') << folder;
    EXPECT_NE(folder.back(), '/') << folder;
    EXPECT_NE(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << folder;
  }
  // The user's own application data and those shared by all users must not be the same folder.
  EXPECT_NE(f.SpecialFolder(csidl::kAppData), f.SpecialFolder(csidl::kCommonAppData));
  EXPECT_EQ(f.SpecialFolder(-5), "");  // no such folder
}

TEST(WindowsUserFolders, UserNameAndPrivilege) {
  UserFolders& f = SystemUserFolders();
  const std::string name = f.UserName();
  ASSERT_FALSE(name.empty());
  EXPECT_NE(name.front(), ' ');
  EXPECT_NE(name.back(), ' ');
  const int level = f.PrivilegeLevel(name);
  EXPECT_TRUE(level >= 0 && level <= 2) << "the logged-in user: " << level;
  EXPECT_EQ(f.PrivilegeLevel("no such user orvshow"), kUserNotFound);
}

TEST(WindowsUserFolders, LongPathOfAShortName) {
  // Blanks and a length far over eight characters make this name unfit as an 8.3 name, so a volume
  // that keeps short names gives it a different one.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / "orvshow long folder name for short forms";
  std::filesystem::create_directories(dir);
  wchar_t buffer[MAX_PATH];
  // On a volume without short names the long path comes back unchanged, and the checks below still
  // hold.
  const DWORD n = GetShortPathNameW(dir.wstring().c_str(), buffer, MAX_PATH);
  ASSERT_GT(n, 0u);
  std::string short_form(buffer, buffer + n);  // 8.3 names are ASCII
  const std::string long_form = SystemUserFolders().LongPath(short_form);
  // Only the last part is looked for, because the temporary folder before it may be spelled
  // differently in its long form.
  EXPECT_NE(long_form.find("orvshow long folder name for short forms"), std::string::npos)
      << short_form << " -> " << long_form;
  // Asked while dir still exists, so that only the last part is missing; a path that does not
  // exist gives an empty string.
  EXPECT_EQ(SystemUserFolders().LongPath(dir.string() + "\\missing"), "");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orv::os

#endif  // _WIN32
