#include "ui/file_name_incrementer.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

class IncrementerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("orv_incr_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Touch(const std::string& name) const { std::ofstream(dir_ / name) << "x"; }
  fs::path dir_;
};

TEST_F(IncrementerTest, FreeNameStaysTakenNamesCountUp) {
  EXPECT_EQ(NextFreeFileName(Path("show.dbf")), Path("show.dbf"));
  Touch("show.dbf");
  EXPECT_EQ(NextFreeFileName(Path("show.dbf")), Path("show1.dbf"));
  Touch("show1.dbf");
  Touch("show2.dbf");
  EXPECT_EQ(NextFreeFileName(Path("show.dbf")), Path("show3.dbf"));
  // A trailing number is raised, not appended to.
  Touch("tree9.txt");
  EXPECT_EQ(NextFreeFileName(Path("tree9.txt")), Path("tree10.txt"));
  // Another extension is another name.
  EXPECT_EQ(NextFreeFileName(Path("show.txt")), Path("show.txt"));
  // A very long run of digits is part of the name.
  Touch("20261222103000.log");
  EXPECT_EQ(NextFreeFileName(Path("20261222103000.log")), Path("202612221030001.log"));
}

}  // namespace
}  // namespace orv::ui
