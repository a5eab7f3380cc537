// The bundled sample table is what mksample writes today.
#include <gtest/gtest.h>

#include "test_support.h"

namespace orv::table::testing {
namespace {

TEST(SampleTable, CommittedFilesReadAsFreshlyWrittenOnes) {
  const std::string committed = std::string(ORV_SOURCE_DIR) + "/data/sample/family.dbf";
  ScratchDir dir;
  int status = 0;
  RunCommand(Quote(ORV_MKSAMPLE) + " " + Quote(dir.file("")), &status);
  ASSERT_EQ(status, 0);
  const std::string fresh =
      RunCommand(Quote(Xbdump()) + " " + Quote(dir.file("family.dbf")), &status);
  ASSERT_EQ(status, 0);
  const std::string ours = RunCommand(Quote(Xbdump()) + " " + Quote(committed), &status);
  ASSERT_EQ(status, 0) << "data/sample/family.dbf does not read";
  EXPECT_EQ(ours, fresh) << "run mksample data/sample to bring the sample up to date";
  const std::vector<Json> records = ParseLines(ours);
  ASSERT_EQ(records.size(), 7u);
  EXPECT_TRUE(records.back().get("deleted")->b);
  EXPECT_EQ(records[4].get("fields")->get("SURNAME")->s, "M\xC3\xBCller              ");
}

// On Windows main's argv is in the ANSI code page; the tools must read the
// wide command line to open a folder named in letters beyond it.
TEST(SampleTable, ToolsTakeFolderNamesBeyondTheAnsiCodePage) {
  ScratchDir dir;
  // Greek and Cyrillic letters: no ANSI code page holds both.
  const std::string folder = dir.file("\xCE\xA9 \xD0\x96 caf\xC3\xA9");
  std::filesystem::create_directories(std::filesystem::u8path(folder));
  int status = 0;
  RunCommand(Quote(ORV_MKSAMPLE) + " " + Quote(folder), &status);
  ASSERT_EQ(status, 0) << "mksample did not take " << folder;
  const std::string dump =
      RunCommand(Quote(Xbdump()) + " " + Quote(folder + "/family.dbf"), &status);
  ASSERT_EQ(status, 0) << "xbdump did not take the table in " << folder;
  EXPECT_EQ(ParseLines(dump).size(), 7u);
}

}  // namespace
}  // namespace orv::table::testing
