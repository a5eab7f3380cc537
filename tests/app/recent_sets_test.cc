#include "app/recent_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "test_support.h"

namespace orv::app {
namespace {

using testing::ReadFile;
using testing::TempDir;

class FolderOf : public os::UserFolders {
 public:
  explicit FolderOf(std::string app_data) : app_data_(std::move(app_data)) {}
  std::string SpecialFolder(int csidl) override {
    return csidl == os::csidl::kAppData ? app_data_ : std::string();
  }
  std::string UserName() override { return "user"; }
  std::string LongPath(const std::string& path) override { return path; }
  int PrivilegeLevel(const std::string&) override { return 1; }

 private:
  std::string app_data_;
};

// The newest first, each set once however its name ends, at most eight,
// blanks at either end of a name kept; all in the per-user settings file.
TEST(RecentSets, NewestFirstOnceEachAndAtMostEight) {
  TempDir root;
  FolderOf folders(root / "config");
  EXPECT_TRUE(RecentSets(folders).empty());
  EXPECT_FALSE(std::filesystem::exists(root / "config"));  // reading makes nothing

  std::string error;
  for (int i = 1; i <= 10; ++i)
    ASSERT_TRUE(RememberRecentSet(root / ("set " + std::to_string(i)), &error, folders)) << error;
  std::vector<std::string> sets = RecentSets(folders);
  ASSERT_EQ(sets.size(), kMaxRecentSets);
  EXPECT_EQ(sets.front(), root / "set 10");
  EXPECT_EQ(sets.back(), root / "set 3");

  ASSERT_TRUE(RememberRecentSet(root / "set 5/", &error, folders));
  ASSERT_TRUE(RememberRecentSet(" padded ", &error, folders));
  sets = RecentSets(folders);
  ASSERT_EQ(sets.size(), kMaxRecentSets);
  EXPECT_EQ(sets[0], " padded ");
  EXPECT_EQ(sets[1], root / "set 5");
  EXPECT_EQ(sets[2], root / "set 10");
  EXPECT_EQ(std::count(sets.begin(), sets.end(), root / "set 5"), 1);
  EXPECT_NE(ReadFile(root / "config/orvshow/orvShow.ini").find("[RecentSets]"), std::string::npos);

  // A name the file cannot hold, and no per-user folder, are errors.
  EXPECT_FALSE(RememberRecentSet(root / "two\nlines", &error, folders));
  EXPECT_NE(error.find("orvShow.ini"), std::string::npos) << error;
  FolderOf none("");
  EXPECT_FALSE(RememberRecentSet(root / "set 1", &error, none));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(RecentSets(none).empty());
}

}  // namespace
}  // namespace orv::app
