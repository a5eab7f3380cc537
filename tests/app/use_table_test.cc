#include <gtest/gtest.h>

#include <filesystem>

#include "app/globals.h"
#include "app/routines.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "test_support.h"

namespace orv::app {
namespace {

using testing::TempDir;

// The Northwind categories table, opened for reading only: fixtures are never written.
class UseTable3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_ = std::string(ORV_FIXTURES_DIR) + "/nw-categories/";
    if (!std::filesystem::exists(fixture_ + "categories.dbf")) {
      GTEST_SKIP() << "fixture folder not found: " << fixture_;
    }
    os::SystemOs().SetCurrentFolder(start_.folder());
    before_ = os::SystemOs().CurrentFolder();
  }
  void TearDown() override {
    data_session().CloseAll();
    os::SystemOs().SetCurrentFolder(std::filesystem::temp_directory_path().string());
  }
  TableRequest Categories(std::string table = "categories", std::string alias = "cats") {
    TableRequest request;
    request.table = std::move(table);
    request.alias = std::move(alias);
    request.no_update = true;
    return request;
  }

  TempDir start_;
  std::string fixture_;
  std::string before_;
};

TEST_F(UseTable3Test, EmptyFolderOrRequestDoesNothing) {
  const int free_area = data_session().NextFreeWorkArea();
  EXPECT_EQ(UseTable3("", Categories()), 0);
  EXPECT_EQ(UseTable3("   ", Categories()), 0);
  EXPECT_EQ(UseTable3(fixture_, TableRequest{}), 0);
  EXPECT_EQ(data_session().NextFreeWorkArea(), free_area);
  EXPECT_FALSE(data_session().Used("cats"));
  EXPECT_EQ(os::SystemOs().CurrentFolder(), before_);
}

TEST_F(UseTable3Test, OpensRelativeToTheFolderAndGoesBack) {
  EXPECT_EQ(UseTable3("  " + fixture_ + "  ", Categories()), 0);
  ASSERT_TRUE(data_session().Used("cats"));
  EXPECT_EQ(data_session().Find("cats")->record_count(), 9u);
  EXPECT_EQ(os::SystemOs().CurrentFolder(), before_);
  // Spelled as a FoxPro program on Windows would: upper case, with the extension.
  EXPECT_EQ(UseTable3(fixture_, Categories("CATEGORIES.DBF", "second")), 0);
  EXPECT_TRUE(data_session().Used("second"));
  // Without an alias the table's name serves.
  EXPECT_EQ(UseTable3(fixture_, Categories("categories", "")), 0);
  EXPECT_TRUE(data_session().Used("categories"));
  EXPECT_EQ(os::SystemOs().CurrentFolder(), before_);
}

TEST_F(UseTable3Test, FailuresGiveTheirErrorNumbersAndTheFolderComesBack) {
  ASSERT_EQ(UseTable3(fixture_, Categories()), 0);
  TableRequest far_area = Categories("categories", "far");
  far_area.work_area = 200;
  struct Case {
    const char* what;
    std::string folder;
    TableRequest request;
    int number;
  } cases[] = {
      {"missing table", fixture_, Categories("no_such_table", "x"), use_error::kFileDoesNotExist},
      {"missing folder", fixture_ + "no/such/folder", Categories(), use_error::kInvalidPath},
      {"alias in use", fixture_, Categories(), use_error::kAliasInUse},
      {"work area", fixture_, far_area, use_error::kInvalidArgument},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UseTable3(c.folder, c.request), c.number) << c.what;
    EXPECT_EQ(os::SystemOs().CurrentFolder(), before_) << c.what;
  }
  EXPECT_FALSE(data_session().Used("x"));
  EXPECT_FALSE(data_session().Used("far"));
}

TEST_F(UseTable3Test, StaysInTheFolderWhenTheOldOneIsGone) {
  TempDir doomed;
  ASSERT_TRUE(os::SystemOs().SetCurrentFolder(doomed.folder()));
  std::filesystem::remove_all(doomed.path());
  EXPECT_EQ(UseTable3(fixture_, Categories()), 0);
  EXPECT_EQ(std::filesystem::path(os::SystemOs().CurrentFolder()),
            std::filesystem::canonical(fixture_) / "");
}

}  // namespace
}  // namespace orv::app
