// Every fixture table dumps with the values python3-dbfread reads from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/table/table.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

// Each side gets its own hint: encoding goes to the Python script and codepage to xbdump. The
// folder part of file also becomes the test's name, so two cases in one folder would clash.
struct FixtureCase {
  const char* file;
  const char* encoding;  // what dbfread needs; "" = from the header
  int codepage;          // what we are told, 0 = from the header
};

// The DOS table has no code-page mark; the manifest says its text is cp850,
// which is also what we assume for an unmarked DOS table, so we are not told.
const FixtureCase kFixtures[] = {
    {"europa-photos/photos.dbf", "", 0},
    {"foxunit-fxuresults/FXUResults.DBF", "", 0},
    {"godbase-employees/employees.dbf", "", 0},
    {"infused-calls/calls.dbf", "", 0},
    {"infused-contacts/contacts.dbf", "", 0},
    {"infused-foxpro2x-f5/dbase_f5.dbf", "cp850", 0},
    {"nw-categories/categories.dbf", "", 0},
    {"nw-employees/employees.dbf", "", 0},
    {"nw-orders/orders.dbf", "", 0},
    {"samples-testdata-dbc/testdata.dbc", "", 0},
    {"tt-category/category.dbf", "", 0},
    {"tt-employee/employee.dbf", "", 0},
    {"tt-orders/orders.dbf", "", 0},
};

class FixtureOracle : public ::testing::TestWithParam<FixtureCase> {};

// Runs two separate programs on the same file and compares their printed records. A missing
// fixture folder or Python module skips the case instead of failing it.
TEST_P(FixtureOracle, DumpMatchesDbfread) {
  if (!HaveFixtures()) GTEST_SKIP() << "fixture folder " << FixturesDir() << " is absent";
  if (!PythonHas("dbfread"))
    GTEST_SKIP() << "python3-dbfread is not installed for " << SystemPython();
  const FixtureCase& c = GetParam();
  const std::string path = FixturesDir() + "/" + c.file;
  int ours_status = 0, theirs_status = 0;
  // The --codepage option is added for a nonzero value. Every listed case has 0, so xbdump has to
  // settle the code page by itself.
  std::string ours =
      RunCommand(Quote(Xbdump()) + (c.codepage ? " --codepage " + std::to_string(c.codepage) : "") +
                     " " + Quote(path),
                 &ours_status);
  std::string theirs =
      RunCommand(Quote(SystemPython()) + " " + Quote(OracleScript("dbfread_dump.py")) + " " +
                     Quote(path) + " " + Quote(c.encoding),
                 &theirs_status);
  // Both exit codes are checked before the text, so a crashed program is reported as such and not
  // as a long list of differences.
  ASSERT_EQ(ours_status, 0) << "xbdump failed on " << path;
  ASSERT_EQ(theirs_status, 0) << "dbfread failed on " << path;
  // Without this check, a script that printed nothing would leave nothing to compare against.
  ASSERT_FALSE(theirs.empty());
  ExpectSameDump(ours, theirs, c.file);
}

INSTANTIATE_TEST_SUITE_P(AllFixtures, FixtureOracle, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                           // GoogleTest wants unique names made of letters, digits and
                           // underscores. The part before the slash is kept and the rest replaced:
                           // "nw-orders/orders.dbf" becomes "nw_orders".
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('/'));
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace orv::table::testing

namespace orv::table::testing {
namespace {

// The header facts the manifest gives for Northwind's orders table.
TEST(XbdumpStructure, PrintsHeaderFactsAndFields) {
  if (!HaveFixtures()) GTEST_SKIP() << "fixture folder " << FixturesDir() << " is absent";
  int status = 0;
  const std::string out = RunCommand(
      Quote(Xbdump()) + " --structure " + Quote(FixturesDir() + "/nw-orders/orders.dbf"), &status);
  ASSERT_EQ(status, 0);
  const std::vector<Json> lines = ParseLines(out);
  // The count is asserted before lines[0] is used, since an empty output would have no first
  // element.
  ASSERT_EQ(lines.size(), 1u) << "one JSON object";
  const Json& s = lines[0];
  EXPECT_EQ(s.get("version")->s, "0x31");
  EXPECT_EQ(s.get("records")->n, 830);
  // The length agrees with fifteen field descriptors, the 14 user fields and _NullFlags: 32 + 15 *
  // 32 + 1 for the terminator + 263 for the database link = 776.
  EXPECT_EQ(s.get("header_length")->n, 776);
  EXPECT_EQ(s.get("record_length")->n, 207);
  EXPECT_EQ(s.get("table_flags")->n, 1);
  EXPECT_TRUE(s.get("structural_index")->b);
  EXPECT_FALSE(s.get("memo_file")->b);
  EXPECT_EQ(s.get("code_page_mark")->n, 3);
  EXPECT_EQ(s.get("code_page")->n, 1252);
  EXPECT_EQ(s.get("last_update")->s, "2002-08-05");
  const auto& fields = s.get("fields")->a;
  ASSERT_EQ(fields.size(), 14u) << "_NullFlags is not a user field";
  EXPECT_EQ(fields[0].get("name")->s, "ORDERID");
  EXPECT_EQ(fields[0].get("type")->s, "I");
  EXPECT_TRUE(fields[0].get("autoincrement")->b);
  // One step past the last ORDERID in the table, 11077, which the next test reads from record 830.
  EXPECT_EQ(fields[0].get("autoinc_next")->n, 11078);
  EXPECT_EQ(fields[0].get("autoinc_step")->n, 1);
  EXPECT_EQ(fields[1].get("name")->s, "CUSTOMERID");
  EXPECT_EQ(fields[1].get("width")->n, 5);
  EXPECT_TRUE(fields[1].get("nullable")->b);
  EXPECT_EQ(fields[7].get("name")->s, "FREIGHT");
  EXPECT_EQ(fields[7].get("type")->s, "Y");
  EXPECT_EQ(fields[7].get("decimals")->n, 4);
}

TEST(FixtureTables, UnreadableStructuralIndexLeavesTheTableInRecordOrder) {
  if (!HaveFixtures()) GTEST_SKIP() << "fixture folder " << FixturesDir() << " is absent";
  // Our own copy of a table whose header says it has a ".cdx", beside a
  // ".cdx" of garbage.
  ScratchDir dir;
  const std::string path = dir.file("orders.dbf");
  std::filesystem::copy_file(FixturesDir() + "/nw-orders/orders.dbf", path);
  // The copy takes over the fixture's permissions, which may be read-only, while the default
  // options open the table for writing.
  std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  {
    // The fixed seed gives the same garbage on each run. The enclosing block closes the stream, so
    // all 5000 bytes are written out before the table is opened.
    std::mt19937 random(20240);
    std::ofstream garbage(dir.file("orders.cdx"), std::ios::binary);
    for (int i = 0; i < 5000; ++i) garbage.put(static_cast<char>(random()));
  }
  std::unique_ptr<TableFile> t;
  Status s = TableFile::Open(path, OpenOptions{}, &t);
  ASSERT_TRUE(s.ok()) << s.ToString();
  // This reports the flag in the table's header, which stays set even though the index beside it
  // cannot be used.
  EXPECT_TRUE(t->has_structural_index());
  Value v;
  // Records count from 1 and fields from 0, so this reads ORDERID of the last record and shows
  // that the data is reachable without the index.
  ASSERT_TRUE(t->Read(830, 0, &v).ok());
  EXPECT_EQ(v, Value::integer(11077));
  Session session;
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(path, "o", OpenOptions{}, &c).ok());
  EXPECT_EQ(c->recno(), 1u);
  // A refused tag must leave the order empty. The checks before and after this block apply
  // whatever the index status is, because record order is expected in both cases.
  if (!c->file().index_status().ok()) {
    EXPECT_EQ(c->SetOrder("ORDERID").code(), Code::kNotFound);
    EXPECT_EQ(c->order(), "");
  }
  ASSERT_TRUE(c->GoBottom().ok());
  EXPECT_EQ(c->recno(), 830u);
}

}  // namespace
}  // namespace orv::table::testing
