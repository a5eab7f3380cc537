// Structure-change journals that come with a show set: a set unpacked into
// a folder of the user's own files may hold a "<table>_orvjournal.txt" that
// names anything. Opening its tables, for reading or for writing, must not
// remove, rename or overwrite any file for it; only a journal of a change
// this program made to that table, whose new files are the ones it
// records, is finished, and only by an open for writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/table/structure_journal.h"
#include "platform/table/table.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Every file under `root` by its path relative to it, with its bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = Bytes(e.path());
  return out;
}

void MakeTable(const std::string& dbf, bool memo, const char* extra_field = nullptr) {
  TableSpec spec;
  spec.fields = {{"IDSHOW", FieldType::kInteger, 4}, {"NAME", FieldType::kCharacter, 20}};
  if (memo) spec.fields.push_back({"DESCRIPT", FieldType::kMemo, 4});
  if (extra_field) spec.fields.push_back({extra_field, FieldType::kCharacter, 8});
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Create(dbf, spec, &t).ok());
  for (int i = 1; i <= 3; ++i) {
    std::vector<std::pair<int, Value>> values = {{0, Value::integer(i)},
                                                 {1, Value::text("show " + std::to_string(i))}};
    if (memo) values.emplace_back(2, Value::text(std::string(100, 'a' + i)));
    uint32_t r;
    ASSERT_TRUE(t->Append(values, &r).ok());
  }
}

// Opens the table and reads every field of every record.
Status ReadAll(const std::string& dbf, bool read_only, std::unique_ptr<TableFile>* t,
               std::vector<std::string>* fields = nullptr) {
  OpenOptions options;
  options.read_only = read_only;
  Status s = TableFile::Open(dbf, options, t);
  if (!s.ok()) return s;
  std::vector<Value> row;
  bool deleted = false;
  for (uint32_t r = 1; r <= (*t)->record_count() && s.ok(); ++r)
    s = (*t)->ReadRecord(r, &row, &deleted);
  if (fields)
    for (const auto& f : (*t)->fields()) fields->push_back(f.name);
  return s;
}

JournalStep Rename(const std::string& from, const std::string& to, const std::string& bytes) {
  JournalStep st;
  st.from = from;
  st.to = to;
  st.size = bytes.size();
  st.check = Fnv1a64(bytes.data(), bytes.size());
  return st;
}

JournalStep Remove(const std::string& name) {
  JournalStep st;
  st.kind = JournalStep::Kind::kRemove;
  st.to = name;
  return st;
}

// The user's folder "docs" with a show set unpacked into it, beside a
// file one level up.
class ShippedJournal : public ::testing::Test {
 protected:
  void SetUp() override {
    docs = fs::path(dir.file("docs"));
    fs::create_directories(docs);
    dbf = (docs / "exp_sht.dbf").string();
    MakeTable(dbf, true);
    Put(docs / "thesis.docx", "the user's thesis");
    Put(docs / "budget.xlsx", "the user's budget");
    Put(dir.file("outside.txt"), "a file outside the set's folder");
    // Contents a hostile set might want in place of the table: another
    // table of the same name, without memo file.
    ScratchDir other;
    MakeTable(other.file("exp_sht.dbf"), false, "PLACE");
    other_table = Bytes(other.file("exp_sht.dbf"));
  }

  ScratchDir dir;
  fs::path docs;
  std::string dbf, other_table;
};

TEST_F(ShippedJournal, IsNeverCarriedOutUnlessItIsOursAndItsFilesMatch) {
  const std::string outside = fs::path(dir.file("outside.txt")).string();
  const std::string memo = Bytes(docs / "exp_sht.fpt");
  const std::string with_memo = Bytes(dbf);
  struct Case {
    const char* name;
    std::string journal;
    std::map<std::string, std::string> beside;  // more files in the set's folder
  };
  const std::vector<Case> cases = {
      {"the old format: remove a document, a memo over another",
       "orv structure change 1\nremove\tthesis.docx\nrename\texp_sht.fpt\tbudget.xlsx\nend\n",
       {}},
      {"remove a document",
       FormatStructureJournal(
           "exp_sht.dbf", {Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", ""), Remove("thesis.docx")}),
       {{"exp_sht_orvnew.dbf", ""}}},
      {"the memo file over a document",
       FormatStructureJournal("exp_sht.dbf", {Rename("exp_sht.fpt", "budget.xlsx", memo),
                                              Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", "")}),
       {{"exp_sht_orvnew.dbf", ""}}},
      {"a new file over a document",
       FormatStructureJournal("exp_sht.dbf",
                              {Rename("exp_sht_orvnew.dbf", "thesis.docx", other_table)}),
       {{"exp_sht_orvnew.dbf", other_table}}},
      {"an absolute path",
       FormatStructureJournal("exp_sht.dbf",
                              {Rename(outside, "exp_sht.dbf", "x"), Remove(outside)}),
       {}},
      {"a path up the tree",
       FormatStructureJournal(
           "exp_sht.dbf",
           {Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", other_table), Remove("../outside.txt")}),
       {{"exp_sht_orvnew.dbf", other_table}}},
      {"the journal of another table",
       FormatStructureJournal("exp_shw.dbf",
                              {Rename("exp_shw_orvnew.dbf", "exp_shw.dbf", other_table)}),
       {{"exp_shw_orvnew.dbf", other_table}, {"exp_shw.dbf", "frames"}}},
      {"another table's files",
       FormatStructureJournal("exp_sht.dbf",
                              {Rename("exp_shw_orvnew.dbf", "exp_shw.dbf", other_table)}),
       {{"exp_shw_orvnew.dbf", other_table}, {"exp_shw.dbf", "frames"}}},
      {"a new file whose check value differs",
       FormatStructureJournal("exp_sht.dbf",
                              {Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", other_table)}),
       {{"exp_sht_orvnew.dbf", other_table.substr(0, other_table.size() - 1) + "!"}}},
      {"a new file of another size",
       FormatStructureJournal("exp_sht.dbf",
                              {Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", other_table)}),
       {{"exp_sht_orvnew.dbf", other_table + "x"}}},
      {"a rename that names the table as done without the new bytes in it",
       FormatStructureJournal(
           "exp_sht.dbf",
           {Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", other_table), Remove("exp_sht.fpt")}),
       {}},
      {"the memo file removed under a table that keeps one",
       FormatStructureJournal(
           "exp_sht.dbf",
           {Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", with_memo), Remove("exp_sht.fpt")}),
       {{"exp_sht_orvnew.dbf", with_memo}}},
      {"a truncated journal",
       FormatStructureJournal("exp_sht.dbf",
                              {Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", other_table)})
           .substr(0, 60),
       {{"exp_sht_orvnew.dbf", other_table}}},
      {"a journal with a changed size",
       [&] {
         std::string j = FormatStructureJournal(
             "exp_sht.dbf", {Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", other_table)});
         const std::string size = "\t" + std::to_string(other_table.size()) + "\t";
         j.replace(j.find(size), size.size(), "\t" + std::to_string(other_table.size() + 1) + "\t");
         return j;
       }(),
       {{"exp_sht_orvnew.dbf", other_table + "x"}}},
      {"steps after the check value",
       FormatStructureJournal("exp_sht.dbf",
                              {Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", other_table)}) +
           "remove\tthesis.docx\n",
       {{"exp_sht_orvnew.dbf", other_table}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string journal = StructureJournalPath(dbf);
    Put(journal, c.journal);
    for (const auto& [name, bytes] : c.beside) Put(docs / name, bytes);
    const auto before = Files(dir.file(""));
    for (bool read_only : {true, false}) {
      SCOPED_TRACE(read_only ? "read only" : "read and write");
      std::unique_ptr<TableFile> t;
      std::vector<std::string> fields;
      ASSERT_TRUE(ReadAll(dbf, read_only, &t, &fields).ok());
      EXPECT_EQ(fields, (std::vector<std::string>{"IDSHOW", "NAME", "DESCRIPT"}));
      EXPECT_FALSE(t->journal_status().ok());
      EXPECT_NE(t->journal_status().text().find(journal), std::string::npos)
          << t->journal_status().ToString();
      t.reset();
      EXPECT_EQ(Files(dir.file("")), before);
    }
    fs::remove(journal);
    for (const auto& [name, bytes] : c.beside) fs::remove(docs / name);
  }
}

// A journal as this program writes it, with its new file there: an open for
// reading leaves it and reads the old table; an open for writing puts the
// new table in place and removes the old memo file (the new table has
// none), and nothing else.
TEST_F(ShippedJournal, OneOfOursIsFinishedOnlyByAnOpenForWriting) {
  const std::string journal = StructureJournalPath(dbf);
  Put(journal, FormatStructureJournal("exp_sht.dbf",
                                      {Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", other_table),
                                       Remove("exp_sht.fpt")}));
  Put(docs / "exp_sht_orvnew.dbf", other_table);
  auto expected = Files(dir.file(""));

  std::unique_ptr<TableFile> t;
  std::vector<std::string> fields;
  ASSERT_TRUE(ReadAll(dbf, /*read_only=*/true, &t, &fields).ok());
  EXPECT_EQ(t->journal_status().code(), Code::kReadOnly);
  EXPECT_EQ(fields, (std::vector<std::string>{"IDSHOW", "NAME", "DESCRIPT"}));
  t.reset();
  EXPECT_EQ(Files(dir.file("")), expected);

  fields.clear();
  ASSERT_TRUE(ReadAll(dbf, /*read_only=*/false, &t, &fields).ok());
  EXPECT_TRUE(t->journal_status().ok()) << t->journal_status().ToString();
  EXPECT_EQ(fields, (std::vector<std::string>{"IDSHOW", "NAME", "PLACE"}));
  t.reset();
  expected.erase("docs/exp_sht_orvjournal.txt");
  expected.erase("docs/exp_sht_orvnew.dbf");
  expected.erase("docs/exp_sht.fpt");
  expected["docs/exp_sht.dbf"] = other_table;
  EXPECT_EQ(Files(dir.file("")), expected);
}

// A table whose memo file is named in upper case (as Windows programs
// leave it) gets the new memo file the change wrote in the table's case.
TEST_F(ShippedJournal, OursWithAMemoFileInAnotherCaseIsFinished) {
#ifdef _WIN32
  GTEST_SKIP() << "names that differ only in letter case are one file here";
#endif
  fs::rename(docs / "exp_sht.fpt", docs / "exp_sht.FPT");
  ScratchDir other;
  MakeTable(other.file("exp_sht.dbf"), true, "PLACE");
  const std::string new_table = Bytes(other.file("exp_sht.dbf"));
  const std::string new_memo = Bytes(other.file("exp_sht.fpt"));
  Put(docs / "exp_sht_orvnew.dbf", new_table);
  Put(docs / "exp_sht_orvnew.fpt", new_memo);
  Put(StructureJournalPath(dbf),
      FormatStructureJournal("exp_sht.dbf",
                             {Rename("exp_sht_orvnew.fpt", "exp_sht.FPT", new_memo),
                              Rename("exp_sht_orvnew.dbf", "exp_sht.dbf", new_table)}));
  auto expected = Files(dir.file(""));
  std::unique_ptr<TableFile> t;
  std::vector<std::string> fields;
  ASSERT_TRUE(ReadAll(dbf, /*read_only=*/false, &t, &fields).ok());
  EXPECT_TRUE(t->journal_status().ok()) << t->journal_status().ToString();
  EXPECT_EQ(fields, (std::vector<std::string>{"IDSHOW", "NAME", "DESCRIPT", "PLACE"}));
  Value v;
  ASSERT_TRUE(t->Read(2, 2, &v).ok());
  EXPECT_EQ(v.text_or_bytes(), std::string(100, 'c'));
  t.reset();
  for (const char* gone :
       {"docs/exp_sht_orvjournal.txt", "docs/exp_sht_orvnew.dbf", "docs/exp_sht_orvnew.fpt"})
    expected.erase(gone);
  expected["docs/exp_sht.dbf"] = new_table;
  expected["docs/exp_sht.FPT"] = new_memo;
  EXPECT_EQ(Files(dir.file("")), expected);
}

// The check value is FNV-1a of 64 bits (docs/file-formats.md), the same
// in every build.
TEST(StructureJournal, CheckValueIsFnv1a64) {
  EXPECT_EQ(Fnv1a64("", 0), 0xcbf29ce484222325ULL);
  EXPECT_EQ(Fnv1a64("a", 1), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(Fnv1a64("bar", 3, Fnv1a64("foo", 3)), Fnv1a64("foobar", 6));
}

}  // namespace
}  // namespace orv::table::testing
