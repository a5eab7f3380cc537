// xbdump --tags and --order on a table with a structural index.
#include <gtest/gtest.h>

#include <tuple>

#include "platform/table/index.h"
#include "test_support.h"

namespace orv::table {
namespace {

using testing::Quote;
using testing::RunCommand;
using testing::ScratchDir;
using testing::Xbdump;

// Another program renumbers frames and appends one without updating the
// ".cdx": --order follows the tag's key expression over the records as they
// are (all of them, the new one in its place) and says the index is stale.
TEST(IndexXbdumpTest, OrderOfAStaleTagIsBuiltFromTheRecords) {
  // The outside writer is a Python script that needs the dbf module, so without it the index can't
  // be made stale and the test is skipped.
  if (!testing::PythonHas("dbf"))
    GTEST_SKIP() << "python3-dbf is not installed for " << testing::SystemPython();
  ScratchDir dir;
  const std::string path = dir.file("exp_shw.dbf");
  {
    // The inner scope closes the table and its index before the other program opens the same path.
    TableSpec spec;
    FieldDef idshow, frame, xname;
    idshow.name = "IDSHOW";
    idshow.type = FieldType::kInteger;
    idshow.width = 4;
    frame = idshow;
    frame.name = "FRAME";
    xname.name = "XNAME";
    xname.width = 10;
    spec.fields = {idshow, frame, xname};
    std::unique_ptr<TableFile> t;
    ASSERT_TRUE(TableFile::Create(path, spec, &t).ok());
    // Records 1 to 4 are stored out of key order: record 3 belongs to show 2, record 4 to show 1.
    // A walk in record order would therefore differ from a walk in key order.
    for (auto [show, number, name] :
         {std::tuple{1, 1, "one"}, {1, 2, "two"}, {2, 1, "other"}, {1, 3, "three"}}) {
      uint32_t r = 0;
      ASSERT_TRUE(
          t->Append(
               {{0, Value::integer(show)}, {1, Value::integer(number)}, {2, Value::text(name)}}, &r)
              .ok());
    }
    // STR right-aligns each number in six columns, so comparing the joined text sorts by show
    // first and by frame within a show. Record 2 gives five blanks and 1, then five blanks and 2.
    ASSERT_TRUE(CreateIndex(*t, {{"id", "STR(idshow,6)+STR(frame,6)", "", false, false}}).ok());
  }
  int status = -1;
  RunCommand(testing::SystemPython() + " " + Quote(testing::OracleScript("pydbf_renumber.py")) +
                 " " + Quote(path) + " 1 2 new",
             &status);
  ASSERT_EQ(status, 0);
  const std::string command = Quote(Xbdump()) + " --order id " + Quote(path);
  // The staleness message goes to stderr, which is dropped here so that ParseLines gets the record
  // lines alone.
  const auto rows = testing::ParseLines(RunCommand(command + " 2>/dev/null", &status));
  EXPECT_EQ(status, 0);
  std::vector<std::string> names;
  for (const auto& row : rows) {
    std::string name = row.get("fields")->get("XNAME")->s;
    // Character fields come back padded to their width. For an all-blank name the search gives
    // npos, and npos + 1 wraps to 0, so the whole string is erased.
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"one", "new", "two", "three", "other"}));
  // The order of the redirections matters: stderr is first pointed at the pipe, then stdout is
  // discarded. Swapped, both would be lost.
  const std::string said = RunCommand(command + " 2>&1 >/dev/null", &status);
  EXPECT_NE(said.find("stale"), std::string::npos) << said;

  // The same walk through the engine, and a fresh index is trusted again.
  {
    OpenOptions o;
    std::unique_ptr<TableFile> t;
    ASSERT_TRUE(TableFile::Open(path, o, &t).ok());
    std::vector<uint32_t> order;
    bool stale = false;
    ASSERT_TRUE(TagOrderRecords(*t, "ID", &order, &stale).ok());
    EXPECT_TRUE(stale);
    // Record 5 is the appended "new", which sorts between records 1 and 2. Record 3 comes last
    // because it is in show 2.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 5, 2, 4, 3}));
    // Rebuilding must clear the stale flag and leave the order as it was, since the stale walk
    // already followed the records.
    ASSERT_TRUE(Reindex(*t).ok());
    ASSERT_TRUE(TagOrderRecords(*t, "ID", &order, &stale).ok());
    EXPECT_FALSE(stale);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 5, 2, 4, 3}));
  }
}

TEST(IndexXbdumpTest, TagsAndOrderAndAMissingTag) {
  ScratchDir dir;
  const std::string path = dir.file("exp_sht.dbf");
  {
    TableSpec spec;
    FieldDef id, name;
    id.name = "IDSHOW";
    id.type = FieldType::kInteger;
    id.width = 4;
    name.name = "NAME";
    name.width = 15;
    spec.fields = {id, name};
    std::unique_ptr<TableFile> t;
    ASSERT_TRUE(TableFile::Create(path, spec, &t).ok());
    // Record numbers are 1 Wedding, 2 Baptism and 3 Holiday. The orders expected below are written
    // in these numbers.
    for (auto [n, s] : {std::pair{3, "Wedding"}, {1, "Baptism"}, {2, "Holiday"}}) {
      uint32_t r = 0;
      ASSERT_TRUE(t->Append({{0, Value::integer(n)}, {1, Value::text(s)}}, &r).ok());
    }
    // The last two flags of a tag are unique and descending, so the second tag is descending and
    // not unique, as the --tags output is checked to say.
    ASSERT_TRUE(CreateIndex(*t, {{"idshow", "idshow", "", false, false},
                                 {"name", "UPPER(name)", ".NOT.DELETED()", false, true}})
                    .ok());
  }
  int status = -1;
  const auto tags =
      testing::ParseLines(RunCommand(Quote(Xbdump()) + " --tags " + Quote(path), &status));
  EXPECT_EQ(status, 0);
  ASSERT_EQ(tags.size(), 2u);
  // Tag names are listed in upper case although they were created in lower case, while the
  // expression keeps its spelling.
  EXPECT_EQ(tags[0].get("name")->s, "IDSHOW");
  EXPECT_EQ(tags[0].get("expression")->s, "idshow");
  EXPECT_EQ(tags[0].get("for")->s, "");
  EXPECT_FALSE(tags[0].get("descending")->b);
  EXPECT_EQ(tags[1].get("name")->s, "NAME");
  EXPECT_EQ(tags[1].get("for")->s, ".NOT.DELETED()");
  EXPECT_TRUE(tags[1].get("descending")->b);
  EXPECT_FALSE(tags[1].get("unique")->b);
  EXPECT_EQ(tags[1].get("collation")->s, "MACHINE");

  struct Case {
    const char* tag;
    std::vector<double> recnos;
  };
  // Ascending show numbers 1, 2, 3 sit in records 2, 3, 1. Descending names run WEDDING, HOLIDAY,
  // BAPTISM, which is 1, 3, 2. The lower-case "idshow" also checks that the lookup ignores case.
  for (const Case& c : {Case{"idshow", {2, 3, 1}}, Case{"NAME", {1, 3, 2}}}) {
    const auto rows = testing::ParseLines(
        RunCommand(Quote(Xbdump()) + " --order " + c.tag + " " + Quote(path), &status));
    EXPECT_EQ(status, 0);
    std::vector<double> got;
    for (const auto& row : rows) got.push_back(row.get("recno")->n);
    EXPECT_EQ(got, c.recnos) << c.tag;
    ASSERT_FALSE(rows.empty());
    EXPECT_NE(rows[0].get("fields")->get("IDSHOW"), nullptr) << "same lines as the plain dump";
  }

  // An unknown tag must end with status 2 and exactly one line on stderr that names the tag.
  const std::string err =
      RunCommand(Quote(Xbdump()) + " --order nosuch " + Quote(path) + " 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("nosuch"), std::string::npos) << err;
}

}  // namespace
}  // namespace orv::table
