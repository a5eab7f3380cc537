#include "platform/os/settings_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "../../support/temp_folder.h"

namespace orv::os {
namespace {

namespace fs = std::filesystem;

class FolderAt : public UserFolders {
 public:
  explicit FolderAt(std::string app_data) : app_data_(std::move(app_data)) {}
  std::string SpecialFolder(int csidl) override {
    return csidl == csidl::kAppData ? app_data_ : std::string();
  }
  std::string UserName() override { return "tester"; }
  std::string LongPath(const std::string& path) override { return path; }
  int PrivilegeLevel(const std::string&) override { return 1; }

 private:
  std::string app_data_;
};

// One file per set: two sets of the same name in different places never
// share one; the same set, named again or through a link, finds its own
// again. The name starts with the folder's name in characters every file
// system takes; the folders are made, owner only.
TEST(PerUserSettingsFile, OneStableFilePerSet) {
  orv::testing::TempFolder root;
  const fs::path config = root.path() / "fresh" / "config";
  fs::create_directories(config.parent_path());
  FolderAt folders(config.string());
  const fs::path first = root.path() / "a" / "Family set";
  const fs::path second = root.path() / "b" / "Family set";
  const fs::path odd = root.path() / "b" / fs::path(u8"R\u00e9union 1999 [copy]");
  for (const fs::path& p : {first, second, odd}) fs::create_directories(p);

  // The routine takes the program's UTF-8 texts (a narrow path text is in
  // the ANSI code page on Windows).
  auto file_of = [&](const fs::path& set) {
    const std::u8string utf8 = set.u8string();
    std::string path, error;
    EXPECT_TRUE(PerUserSettingsFile(std::string(utf8.begin(), utf8.end()), &path, &error, folders))
        << error;
    return path;
  };
  const std::string a = file_of(first), b = file_of(second), c = file_of(odd);
  EXPECT_EQ(std::set<std::string>({a, b, c}).size(), 3u);
  EXPECT_EQ(file_of(first), a);
  EXPECT_EQ(file_of(first.string() + "/"), a);
#ifndef _WIN32
  fs::create_directory_symlink(first, root.path() / "shortcut");
  EXPECT_EQ(file_of(root.path() / "shortcut"), a);
  EXPECT_EQ(fs::status(config).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(config / "orvshow").permissions() & fs::perms::all, fs::perms::owner_all);
#endif
  EXPECT_EQ(fs::path(a).parent_path(), config / "orvshow");
  EXPECT_EQ(fs::path(a).filename().string().rfind("Family_set-", 0), 0u) << a;
  EXPECT_EQ(fs::path(c).filename().string().rfind("R__union_1999__copy_-", 0), 0u) << c;
  EXPECT_EQ(fs::path(a).extension(), ".ini");
  EXPECT_FALSE(fs::exists(a));  // the name only; the file is the writer's

  // Without an application-data folder there is no per-user file.
  FolderAt none("");
  std::string path, error;
  EXPECT_FALSE(PerUserSettingsFile(first.string(), &path, &error, none));
  EXPECT_FALSE(error.empty());
  // A file where the folder should be.
  FolderAt blocked((root.path() / "a" / "Family set" / "file").string());
  { std::ofstream((root.path() / "a" / "Family set" / "file").string()) << "x"; }
  EXPECT_FALSE(PerUserSettingsFile(first.string(), &path, &error, blocked));
  EXPECT_NE(error.find("cannot create the settings folder"), std::string::npos) << error;
}

#ifndef _WIN32
// What the set's own file allows, examined without following a link at the
// file; the set's folder itself may be reached through a link.
TEST(CheckSetSettingsFile, EachKindOfFile) {
  orv::testing::TempFolder root;
  const fs::path set = root.path() / "set";
  const fs::path file = set / "orvShow.ini";
  const fs::path outside = root.path() / "outside.ini";
  { std::ofstream(outside.string()) << "[A]\r\n"; }
  fs::create_directory(set);
  fs::create_directory_symlink(set, root.path() / "via link");
  struct Case {
    const char* name;
    std::function<void()> make;
    SetFileUse use;
  } cases[] = {
      {"absent", [] {}, SetFileUse::kWriteInPlace},
      {"writable", [&] { std::ofstream(file.string()) << "x"; }, SetFileUse::kWriteInPlace},
      {"link", [&] { fs::create_symlink(outside, file); }, SetFileUse::kLink},
      {"dangling link", [&] { fs::create_symlink(root.path() / "none.ini", file); },
       SetFileUse::kLink},
      {"link to a file of the set",
       [&] {
         std::ofstream((set / "other.ini").string()) << "x";
         fs::create_symlink("other.ini", file);
       },
       SetFileUse::kLink},
      {"folder", [&] { fs::create_directory(file); }, SetFileUse::kNotRegularFile},
      {"read-only",
       [&] {
         std::ofstream(file.string()) << "x";
         fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
       },
       SetFileUse::kReadOnly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(file);
    fs::remove(set / "other.ini");
    c.make();
    EXPECT_EQ(CheckSetSettingsFile(set.string(), "orvShow.ini"), c.use);
    EXPECT_EQ(CheckSetSettingsFile((root.path() / "via link").string() + "/", "orvShow.ini"),
              c.use);
  }
  EXPECT_EQ(CheckSetSettingsFile((root.path() / "missing").string(), "orvShow.ini"),
            SetFileUse::kUnchecked);
  EXPECT_TRUE(SetFileReadable(SetFileUse::kReadOnly));
  EXPECT_FALSE(SetFileReadable(SetFileUse::kLink));
  EXPECT_FALSE(SetFileReadable(SetFileUse::kNotRegularFile));
}
#endif

}  // namespace
}  // namespace orv::os
