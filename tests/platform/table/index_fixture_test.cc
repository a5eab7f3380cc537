// Every tag of every FoxPro-written fixture: our walk of the tree equals the
// records sorted by their evaluated keys, entry for entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "platform/table/index.h"
#include "platform/table/index_tree.h"

namespace orv::table {
namespace {

namespace fs = std::filesystem;

// Finds the tables by looking for an index file beside each one, so a new fixture is picked up
// without a list to maintain. A folder that cannot be read ends the loop and does not throw.
std::vector<std::string> IndexedFixtureTables() {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(ORV_FIXTURES_DIR, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string ext = it->path().extension().string();
    // Extensions are compared in lower case because some fixtures are named .DBF. The cast matters
    // because tolower is undefined for negative char values.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".dbf" && ext != ".dbc") continue;
    const std::string index = StructuralIndexPath(it->path().string());
    if (fs::exists(index)) out.push_back(it->path().string());
  }
  // Directory iteration has no fixed order, so sorting keeps the runs and their traces comparable.
  std::sort(out.begin(), out.end());
  return out;
}

// Walks every tag of `table` and compares it with the records' evaluated
// keys sorted with ties by record number; returns the tags checked.
size_t CheckAllTags(TableFile& table) {
  // The cast also gives null when the table has no structural index at all, which is why the
  // failure prints index_status(). The return below is needed because EXPECT does not stop the
  // function.
  auto* index = dynamic_cast<cdx::CdxIndex*>(table.structural_index());
  EXPECT_NE(index, nullptr) << table.index_status().ToString();
  if (!index) return 0;
  cdx::IndexFile& file = *index->file();
  size_t checked = 0;
  for (cdx::Tag& tag : file.tags()) {
    SCOPED_TRACE(tag.name + " on " + tag.header.expression);
    std::vector<cdx::Entry> want;
    for (uint32_t r = 1; r <= table.record_count(); ++r) {
      std::string key;
      bool indexed = false;
      // KeyOf clears indexed for a record that the tag's FOR clause leaves out. Such a record must
      // be missing from the tree as well, so it is not added to the expected list.
      EXPECT_TRUE(cdx::KeyOf(file.access(), tag, r, &key, &indexed).ok());
      if (indexed) want.push_back({key, r, 0});
    }
    // std::string compares bytes as unsigned, so keys with a high first byte, such as those of
    // positive integers, sort after the lower ones. Record numbers settle equal keys and make the
    // expected order unique.
    std::sort(want.begin(), want.end(), [](const cdx::Entry& a, const cdx::Entry& b) {
      return a.key != b.key ? a.key < b.key : a.recno < b.recno;
    });
    std::vector<cdx::Entry> got;
    EXPECT_TRUE(file.ReadAll(tag, &got).ok());
    EXPECT_EQ(got.size(), want.size());
    // The shorter length bounds the loop because a size mismatch above does not stop the function.
    // The first difference ends it, as one misplaced entry would shift all those behind it.
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
      if (got[i].recno != want[i].recno || got[i].key != want[i].key) {
        ADD_FAILURE() << "entry " << i << ": record " << got[i].recno << ", expected "
                      << want[i].recno;
        break;
      }
    }
    ++checked;
  }
  return checked;
}

// Changes and appends go through the table, whose open index has to follow them. The table is then
// closed and opened again, so the check reads what reached the disk and not what was still in
// memory.
TEST(IndexFixtureTest, ChangesKeepAFoxProWrittenIndexInOrder) {
  const fs::path from = fs::path(ORV_FIXTURES_DIR) / "nw-orders";
  if (!fs::exists(from)) GTEST_SKIP() << "fixture " << from << " is absent";
  // A scratch copy: the fixtures themselves are never written.
  const fs::path dir =
      fs::temp_directory_path() / ("orv_index_fixture_" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  for (const char* name : {"orders.dbf", "orders.cdx"}) {
    fs::copy_file(from / name, dir / name);
    // The fixture may be read-only, and a copied file keeps that mode, so both files are made
    // writable before they are opened for changes.
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write);
  }
  {
    std::unique_ptr<TableFile> table;
    ASSERT_TRUE(TableFile::Open((dir / "orders.dbf").string(), OpenOptions{}, &table).ok());
    ASSERT_NE(table->structural_index(), nullptr);
    const int customer = table->FieldIndex("customerid");
    const int employee = table->FieldIndex("employeeid");
    const int shipped = table->FieldIndex("shippeddate");
    // Every seventh record changes, 119 in all, with few distinct values so that many keys tie.
    // The dates show it: r % 28 takes the values 1, 8, 15 and 22, giving days 2, 9, 16 and 23.
    // Each record number divisible by 3 gets a null employee, which covers null keys too.
    for (uint32_t r = 1; r <= 830; r += 7) {
      ASSERT_TRUE(table->Write(r, customer, Value::text(r % 2 ? "AAAAA" : "ZZZZZ")).ok());
      ASSERT_TRUE(
          table->Write(r, employee, r % 3 ? Value::integer(static_cast<int64_t>(r % 11)) : Value())
              .ok());
      ASSERT_TRUE(
          table->Write(r, shipped, Value::date(Date{1999, 1, static_cast<int8_t>(1 + r % 28)}))
              .ok());
    }
    // Ten different customers are shared by 300 new records, so each key gains 30 entries in a row
    // of equal keys. Only this field is given; the other tags must still take in the new records.
    for (int i = 0; i < 300; ++i) {
      uint32_t r = 0;
      ASSERT_TRUE(
          table->Append({{customer, Value::text("NEW" + std::to_string(i % 10))}}, &r).ok());
    }
  }
  std::unique_ptr<TableFile> table;
  ASSERT_TRUE(TableFile::Open((dir / "orders.dbf").string(), OpenOptions{}, &table).ok());
  EXPECT_EQ(CheckAllTags(*table), 6u);
  // Closes the table before its folder is removed, since some platforms refuse to delete an open
  // file.
  table.reset();
  fs::remove_all(dir);
}

TEST(IndexFixtureTest, EveryTagWalksInTheOrderOfItsEvaluatedKeys) {
  if (!fs::exists(ORV_FIXTURES_DIR))
    GTEST_SKIP() << "fixtures folder " << ORV_FIXTURES_DIR << " is absent";
  const std::vector<std::string> tables = IndexedFixtureTables();
  // A lower bound lets fixtures be added freely, yet fails if the search silently finds too few.
  ASSERT_GE(tables.size(), 11u) << "every fixture set with a .cdx / .dcx";
  size_t tags_checked = 0;
  for (const std::string& path : tables) {
    SCOPED_TRACE(path);
    OpenOptions options;
    // The fixtures are opened in place here, unlike in the test above, so nothing may be written
    // to them.
    options.read_only = true;
    std::unique_ptr<TableFile> table;
    ASSERT_TRUE(TableFile::Open(path, options, &table).ok());
    ASSERT_TRUE(table->index_status().ok()) << table->index_status().ToString();
    auto* index = dynamic_cast<cdx::CdxIndex*>(table->structural_index());
    ASSERT_NE(index, nullptr);
    cdx::IndexFile& file = *index->file();
    ASSERT_FALSE(file.tags().empty());
    for (cdx::Tag& tag : file.tags()) {
      SCOPED_TRACE(tag.name + " on " + tag.header.expression);
      // Expected: every record's key, evaluated here, sorted with ties by
      // record number; records whose FOR clause is false left out.
      std::vector<cdx::Entry> want;
      for (uint32_t r = 1; r <= table->record_count(); ++r) {
        std::string key;
        bool indexed = false;
        ASSERT_TRUE(cdx::KeyOf(file.access(), tag, r, &key, &indexed).ok());
        if (indexed) want.push_back({key, r, 0});
      }
      std::sort(want.begin(), want.end(), [](const cdx::Entry& a, const cdx::Entry& b) {
        return a.key != b.key ? a.key < b.key : a.recno < b.recno;
      });
      std::vector<cdx::Entry> got;
      ASSERT_TRUE(file.ReadAll(tag, &got).ok());
      ASSERT_EQ(got.size(), want.size());
      // The sizes were asserted equal just before, so one index is valid for both lists.
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].recno, want[i].recno) << "entry " << i;
        ASSERT_EQ(got[i].key, want[i].key) << "entry " << i << " of record " << got[i].recno;
      }
      // The order the engine walks is the same.
      std::unique_ptr<RecordOrder> order;
      ASSERT_TRUE(index->OpenOrder(tag.name, &order).ok());
      uint32_t r = 0;
      size_t i = 0;
      // A record number of 0 marks the end of the walk. A tag without entries gives 0 at once,
      // leaving i at 0 to match the empty list.
      for (Status s = order->First(&r); r != 0; s = order->Next(&r), ++i) {
        ASSERT_TRUE(s.ok()) << s.ToString();
        ASSERT_LT(i, want.size());
        // ReadAll gives ascending keys even for a descending tag, and the direction appears in
        // this walk. With five entries, a descending walk starts at want[4], and records with
        // equal keys also come in reverse.
        ASSERT_EQ(r, want[tag.descending() ? want.size() - 1 - i : i].recno);
      }
      // Catches a walk that ends early, which the checks inside the loop would not notice.
      EXPECT_EQ(i, want.size());
      ++tags_checked;
    }
  }
  EXPECT_GE(tags_checked, 38u);
}

TEST(IndexFixtureTest, TagListingOfAFoxProFile) {
  const std::string path = std::string(ORV_FIXTURES_DIR) + "/foxunit-fxuresults/FXUResults.DBF";
  if (!fs::exists(path)) GTEST_SKIP() << "fixture " << path << " is absent";
  OpenOptions options;
  options.read_only = true;
  std::unique_ptr<TableFile> table;
  ASSERT_TRUE(TableFile::Open(path, options, &table).ok());
  std::vector<TagInfo> tags;
  ASSERT_TRUE(ListTags(*table, &tags).ok());
  ASSERT_EQ(tags.size(), 4u);
  // TNAME_U standing ahead of TCLNAME shows that the list is not sorted by name.
  EXPECT_EQ(tags[0].name, "TCLASS_U");  // creation order, not name order
  EXPECT_EQ(tags[1].name, "TNAME_U");
  EXPECT_EQ(tags[2].name, "TCLNAME");
  EXPECT_EQ(tags[2].expression, "UPPER(tclass)+UPPER(tname)");
  // The filter is reported apart from the key expression, and it keeps deleted records out of this
  // tag.
  EXPECT_EQ(tags[2].for_expression, ".NOT.DELETED()");
  EXPECT_EQ(tags[2].key_length, 240);
  EXPECT_EQ(tags[3].name, "TCLOC");
  EXPECT_EQ(tags[3].key_length, 120);
  // The stored name is TCLOC, so the lookup has to ignore case.
  EXPECT_TRUE(HasTag(*table, "tcloc"));
  EXPECT_FALSE(HasTag(*table, "nope"));
}

}  // namespace
}  // namespace orv::table
