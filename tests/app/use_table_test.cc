/*
 * Checks opening a table by folder and request through UseTable3: which number it returns, which
 * alias ends up in the data session, and that the process's current folder is put back. The
 * fixture makes a table in one folder and moves the process to a second, so a relative table name
 * resolves only if UseTable3 really changes folder. Data session and current folder belong to the
 * whole process, so TearDown resets both between tests. The last test reaches UseTable3 through
 * Startup's table_opener and does its own cleanup.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/error_handler.h"
#include "app/globals.h"
#include "app/routines.h"
#include "app/startup.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "test_support.h"

namespace orv::app {
namespace {

using testing::TempDir;

// A small categories table made for the test in a folder of its own.
class UseTable3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture_ = tables_.folder();
    orv::table::TableSpec spec;
    spec.fields = {{"CATEGORY", orv::table::FieldType::kCharacter, 15}};
    std::unique_ptr<orv::table::TableFile> file;
    ASSERT_TRUE(orv::table::TableFile::Create(tables_ / "categories.dbf", spec, &file).ok());
    for (int i = 0; i < 9; ++i) {
      uint32_t recno = 0;
      ASSERT_TRUE(file->AppendBlank(&recno).ok());
    }
    // Lets go of the creating handle, so the tests meet the table only through the openings they
    // make themselves.
    file.reset();
    os::SystemOs().SetCurrentFolder(start_.folder());
    // Read back from the system instead of copied from start_, because later checks compare with
    // the system's own spelling of the path.
    before_ = os::SystemOs().CurrentFolder();
  }
  // Runs before the TempDir members are destroyed: tables are closed and the process has left
  // start_ by the time the folders are removed.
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

  TempDir tables_;
  TempDir start_;
  std::string fixture_;
  std::string before_;
};

TEST_F(UseTable3Test, EmptyFolderOrRequestDoesNothing) {
  // The next free work area must be the same afterwards, which shows that no area was taken; the
  // return value 0 alone would not, since a successful opening returns 0 too.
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
  // Nine is the number of blank records SetUp appended, so this is the fixture's table and not
  // another of that name.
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
  // Takes the alias cats first, so that the "alias in use" row below has something to collide
  // with.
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
  // The "missing folder" row also asks for the taken alias cats, yet expects kInvalidPath: the
  // folder is judged before the alias.
  for (const Case& c : cases) {
    EXPECT_EQ(UseTable3(c.folder, c.request), c.number) << c.what;
    EXPECT_EQ(os::SystemOs().CurrentFolder(), before_) << c.what;
  }
  EXPECT_FALSE(data_session().Used("x"));
  EXPECT_FALSE(data_session().Used("far"));
}

TEST_F(UseTable3Test, StaysInTheFolderWhenTheOldOneIsGone) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows does not remove a folder that a process has as its current folder";
#endif
  TempDir doomed;
  ASSERT_TRUE(os::SystemOs().SetCurrentFolder(doomed.folder()));
  std::filesystem::remove_all(doomed.path());
  // The opening still counts as a success, 0, although there is no folder to go back to.
  EXPECT_EQ(UseTable3(fixture_, Categories()), 0);
  // canonical resolves links in the temporary path, and the empty last part adds the separator
  // that CurrentFolder has at its end.
  EXPECT_EQ(std::filesystem::path(os::SystemOs().CurrentFolder()),
            std::filesystem::canonical(fixture_) / "");
}

// Start-up opens the translation table exclusively under the alias strings.
TEST(TranslationTable, StartupOpensItExclusively) {
  TempDir home;
  orv::table::TableSpec spec;
  spec.fields = {{"ORIGINAL", orv::table::FieldType::kCharacter, 40}};
  ASSERT_TRUE(orv::table::CreateTable(home / "strings.dbf", spec).ok());
  testing::WriteFile(home / "slideshow.ssv", "slideshow");  // a show set's home folder
  const std::string before = os::SystemOs().CurrentFolder();

  StartupOptions options;
  options.home_folder = home.folder();
  // Passes UseTable3's number on unchanged, so Startup sees the real result of the opening.
  options.table_opener = [](const std::string& folder, const TableRequest& request) {
    return UseTable3(folder, request);
  };
  Startup startup(std::move(options));
  ASSERT_EQ(startup.RunUntilShowWindow(), Startup::Result::kContinue);
  ASSERT_TRUE(data_session().Used("strings"));
  EXPECT_TRUE(data_session().Find("strings")->file().exclusive());
  EXPECT_EQ(os::SystemOs().CurrentFolder(), before);

  // Held exclusively: a second opening is refused with "File is in use".
  TableRequest again;
  again.table = "strings";
  // A different alias from the one in use, so the refusal can only come from the file being held.
  again.alias = "again";
  EXPECT_EQ(UseTable3(home.folder(), again), use_error::kFileInUse);
  EXPECT_FALSE(data_session().Used("again"));
  // This test has no fixture, so it closes the tables and undoes the global state that start-up
  // leaves for later tests.
  data_session().CloseAll();
  UninstallErrorHandler();
  ResetGlobals();
}

}  // namespace
}  // namespace orv::app
