// Every fixture table dumps with the values python3-dbfread reads from it.
#include <gtest/gtest.h>

#include "test_support.h"

namespace orv::table::testing {
namespace {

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

TEST_P(FixtureOracle, DumpMatchesDbfread) {
  if (!HaveFixtures()) GTEST_SKIP() << "fixture folder " << FixturesDir() << " is absent";
  if (!PythonHas("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed for " << SystemPython();
  const FixtureCase& c = GetParam();
  const std::string path = FixturesDir() + "/" + c.file;
  int ours_status = 0, theirs_status = 0;
  std::string ours = RunCommand(Quote(Xbdump()) +
                             (c.codepage ? " --codepage " + std::to_string(c.codepage) : "") + " " +
                             Quote(path),
                         &ours_status);
  std::string theirs = RunCommand(Quote(SystemPython()) + " " + Quote(OracleScript("dbfread_dump.py")) +
                               " " + Quote(path) + " " + Quote(c.encoding),
                           &theirs_status);
  ASSERT_EQ(ours_status, 0) << "xbdump failed on " << path;
  ASSERT_EQ(theirs_status, 0) << "dbfread failed on " << path;
  ASSERT_FALSE(theirs.empty());
  ExpectSameDump(ours, theirs, c.file);
}

INSTANTIATE_TEST_SUITE_P(AllFixtures, FixtureOracle, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                           std::string name = info.param.file;
                           name = name.substr(0, name.find('/'));
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace orv::table::testing
