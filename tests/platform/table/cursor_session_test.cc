// Work areas and cursor navigation: record order and an index order, with
// and without the hiding of deleted records.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/table/table.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

// Five records NAME "r1".."r5", N = 1..5; records 2 and 4 deleted.
void MakeTable(const std::string& path) {
  TableSpec spec;
  spec.fields = {FieldDef{"NAME", FieldType::kCharacter, 4}, FieldDef{"N", FieldType::kInteger, 4}};
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Create(path, spec, &t).ok());
  for (int i = 1; i <= 5; ++i) {
    uint32_t r;
    ASSERT_TRUE(
        t->Append({{0, Value::text("r" + std::to_string(i))}, {1, Value::integer(i)}}, &r).ok());
    // Deleting sets a mark and leaves the record in place, so the table still counts 5 records.
    // The end-of-file checks for record number 6 in the tests below depend on that.
    if (i == 2 || i == 4) {
      ASSERT_TRUE(t->SetDeleted(r, true).ok());
    }
  }
}

// An order over a fixed sequence of record numbers, keyed by N, standing
// in for an index tag. It records the change calls the table makes.
class FakeOrder : public RecordOrder {
 public:
  // The two vectors run in parallel: keys_[i] is the key of record seq_[i]. They must have the
  // same length, because Seek counts through seq_ and reads keys_ at the same index.
  explicit FakeOrder(std::vector<uint32_t> seq, std::vector<int64_t> keys)
      : seq_(seq), keys_(keys) {}
  Status First(uint32_t* r) override {
    pos_ = 0;
    return At(r);
  }
  // With an empty sequence this sets pos_ to -1, which At turns into record number 0, so no
  // separate check for emptiness is needed.
  Status Last(uint32_t* r) override {
    pos_ = static_cast<int>(seq_.size()) - 1;
    return At(r);
  }
  // The position is not clamped. Stepping past the last entry gives record number 0, and one Prev
  // from there is back on the last entry; two steps past the end would take two steps back.
  Status Next(uint32_t* r) override {
    ++pos_;
    return At(r);
  }
  Status Prev(uint32_t* r) override {
    --pos_;
    return At(r);
  }
  // A record missing from the sequence leaves pos_ where it was, so a failed call does not lose
  // the current place.
  Status PositionAt(uint32_t recno) override {
    auto it = std::find(seq_.begin(), seq_.end(), recno);
    if (it == seq_.end()) return Status::NotFound("not in order");
    pos_ = static_cast<int>(it - seq_.begin());
    return Status::Ok();
  }
  // Scans from the front, so among equal keys the earliest in the sequence wins. A miss is not an
  // error: the status is Ok, found is false, the record number is 0 and the position is one past
  // the end. The unnamed flag is ignored, so keys match only when equal.
  Status Seek(const Value& key, bool, uint32_t* recno, bool* found) override {
    for (size_t i = 0; i < seq_.size(); ++i) {
      if (keys_[i] == key.as_integer()) {
        pos_ = static_cast<int>(i);
        *found = true;
        return At(recno);
      }
    }
    pos_ = static_cast<int>(seq_.size());
    *found = false;
    *recno = 0;
    return Status::Ok();
  }
  // Tells whether the entry at the current position still has the key, so equal keys can be
  // followed with Next after a Seek. With keys 1 7 7 9, a Seek for 7 stops at index 1; one Next
  // still matches at index 2, and a second reaches 9 and does not. The range check covers
  // positions before the first and after the last entry.
  Status CurrentMatches(const Value& key, bool, bool* matches) override {
    *matches = pos_ >= 0 && pos_ < static_cast<int>(keys_.size()) &&
               keys_[static_cast<size_t>(pos_)] == key.as_integer();
    return Status::Ok();
  }

 private:
  // Record number 0 means that the position is outside the sequence. Running off either end is
  // therefore reported through the number, with an Ok status.
  Status At(uint32_t* r) {
    *r = pos_ >= 0 && pos_ < static_cast<int>(seq_.size()) ? seq_[static_cast<size_t>(pos_)] : 0;
    return Status::Ok();
  }
  std::vector<uint32_t> seq_;
  std::vector<int64_t> keys_;
  // Starts before the first entry, so a Next without an earlier First gives the first record.
  int pos_ = -1;
};

// Stands in for a table's index: it writes each change hook to a log, in call order and with the
// record number, and hands out FakeOrder objects by tag name. Tests read the log to see which
// hooks ran around a write, and use the orders to drive a cursor without an index file.
class FakeIndex : public StructuralIndex {
 public:
  std::vector<std::string> calls;
  Status BeforeChange(uint32_t r) override {
    calls.push_back("before " + std::to_string(r));
    return Status::Ok();
  }
  Status AfterChange(uint32_t r) override {
    calls.push_back("after " + std::to_string(r));
    return Status::Ok();
  }
  Status OpenOrder(std::string_view tag, std::unique_ptr<RecordOrder>* out) override {
    std::string t(tag);
    // Upper-casing makes the tag lookup ignore case, so "desc" and "DESC" give the same order. The
    // cast to unsigned char is needed because toupper is undefined for negative char values other
    // than EOF.
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (t != "DESC") return Status::NotFound("no tag " + t);
    // N descending: 5 4 3 2 1.
    out->reset(new FakeOrder({5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}));
    return Status::Ok();
  }
  std::vector<std::string> TagNames() const override { return {"DESC"}; }
};

// Collects record numbers from the top until end of file. The limit of 20, well above the 5
// records of the table, makes a cursor that misses its end fail the comparison instead of looping
// forever. EXPECT is used because the ASSERT macros cannot return from a function that has a
// result.
std::vector<uint32_t> Walk(Cursor* c) {
  std::vector<uint32_t> seen;
  EXPECT_TRUE(c->GoTop().ok());
  while (!c->eof() && seen.size() < 20) {
    seen.push_back(c->recno());
    EXPECT_TRUE(c->Skip(1).ok());
  }
  return seen;
}

// The loop ends on bof() and not on a change of record number, because a cursor skipped back past
// the first record stays on it. The first record is thus collected once, before the skip that
// raises bof().
std::vector<uint32_t> WalkBack(Cursor* c) {
  std::vector<uint32_t> seen;
  EXPECT_TRUE(c->GoBottom().ok());
  while (!c->bof() && seen.size() < 20) {
    seen.push_back(c->recno());
    EXPECT_TRUE(c->Skip(-1).ok());
  }
  return seen;
}

// One navigation setup and the records a forward walk should give. An empty order means record
// order. The list needs at least three entries, since the test reads its front, its back and
// element 2.
struct WalkCase {
  const char* name;
  const char* order;
  bool hide_deleted;
  std::vector<uint32_t> forward;
};

class Navigation : public ::testing::TestWithParam<WalkCase> {};

TEST_P(Navigation, WalksBothWaysAndStopsAtTheEnds) {
  const WalkCase& w = GetParam();
  ScratchDir dir;
  MakeTable(dir.file("t.dbf"));
  Session session;
  session.set_hide_deleted(w.hide_deleted);
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(dir.file("t.dbf"), "t", OpenOptions{}, &c).ok());
  // The index has to be attached before SetOrder, which looks the tag up in it. The file takes
  // ownership of the index.
  c->file().set_structural_index(std::make_unique<FakeIndex>());
  ASSERT_TRUE(c->SetOrder(w.order).ok());
  EXPECT_EQ(Walk(c), w.forward);
  EXPECT_TRUE(c->eof());
  EXPECT_EQ(c->recno(), 6u) << "end of file is record count + 1";
  // The backward walk must be the exact mirror of the forward one, so the expected list is derived
  // instead of being written out for each case.
  std::vector<uint32_t> back(w.forward.rbegin(), w.forward.rend());
  EXPECT_EQ(WalkBack(c), back);
  EXPECT_TRUE(c->bof());
  EXPECT_EQ(c->recno(), w.forward.front()) << "before the first record stays on it";
  // Skipping back from end of file lands on the last record.
  ASSERT_TRUE(c->GoBottom().ok());
  ASSERT_TRUE(c->Skip(1).ok());
  ASSERT_TRUE(c->eof());
  ASSERT_TRUE(c->Skip(-1).ok());
  EXPECT_FALSE(c->eof());
  EXPECT_EQ(c->recno(), w.forward.back());
  // Skip by more than one.
  ASSERT_TRUE(c->GoTop().ok());
  ASSERT_TRUE(c->Skip(2).ok());
  // Element 2 is two visible records on from the top. With the order 5 4 3 2 1 and deleted records
  // hidden, the walk is 5 3 1 and the cursor lands on record 1: hidden records do not count as
  // steps.
  EXPECT_EQ(c->recno(), w.forward[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Navigation,
    ::testing::Values(WalkCase{"RecordOrder", "", false, {1, 2, 3, 4, 5}},
                      WalkCase{"RecordOrderHidingDeleted", "", true, {1, 3, 5}},
                      WalkCase{"IndexOrder", "desc", false, {5, 4, 3, 2, 1}},
                      WalkCase{"IndexOrderHidingDeleted", "DESC", true, {5, 3, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cursor, SeekFindsOrLeavesCursorAtEndOfFile) {
  ScratchDir dir;
  MakeTable(dir.file("t.dbf"));
  Session session;
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(dir.file("t.dbf"), "", OpenOptions{}, &c).ok());
  bool found = true;
  EXPECT_EQ(c->Seek(Value::integer(3), &found).code(), Code::kInvalidArgument) << "no order set";
  EXPECT_EQ(c->SetOrder("desc").code(), Code::kNotFound) << "no index attached";
  c->file().set_structural_index(std::make_unique<FakeIndex>());
  EXPECT_EQ(c->SetOrder("nosuch").code(), Code::kNotFound);
  ASSERT_TRUE(c->SetOrder("desc").ok());
  // The order was asked for in lower case and reads back in upper case.
  EXPECT_EQ(c->order(), "DESC");
  ASSERT_TRUE(c->Seek(Value::integer(3), &found).ok());
  EXPECT_TRUE(found);
  EXPECT_EQ(c->recno(), 3u);
  ASSERT_TRUE(c->Skip(1).ok());
  EXPECT_EQ(c->recno(), 2u) << "skip continues in index order from the found record";
  ASSERT_TRUE(c->Seek(Value::integer(99), &found).ok());
  EXPECT_FALSE(found);
  EXPECT_TRUE(c->eof());
  EXPECT_EQ(c->recno(), 6u);
  // A found record that is deleted and hidden does not count.
  session.set_hide_deleted(true);
  // Record 4 is the only one with key 4 and it is deleted, so there is no other match to move on
  // to and the search ends as a miss.
  ASSERT_TRUE(c->Seek(Value::integer(4), &found).ok());
  EXPECT_FALSE(found);
  EXPECT_TRUE(c->eof());
  // Back to record order.
  ASSERT_TRUE(c->SetOrder("").ok());
  EXPECT_EQ(c->order(), "");
  // Hiding is still on from the step above, so records 2 and 4 are left out in record order too.
  EXPECT_EQ(Walk(c), (std::vector<uint32_t>{1, 3, 5}));
}

// Keys with a duplicate: record 4 (deleted) and record 3 both have key 7.
class DuplicateKeyIndex : public FakeIndex {
 public:
  // Ignores the tag name, so SetOrder succeeds with whatever name the test picks. The keys are
  // made up and do not follow the table's N field, and record 2 is left out of the order.
  Status OpenOrder(std::string_view, std::unique_ptr<RecordOrder>* out) override {
    out->reset(new FakeOrder({1, 4, 3, 5}, {1, 7, 7, 9}));
    return Status::Ok();
  }
};

TEST(Cursor, SeekHidingDeletedFindsTheNextVisibleRecordWithTheKey) {
  ScratchDir dir;
  MakeTable(dir.file("t.dbf"));
  Session session;
  session.set_hide_deleted(true);
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(dir.file("t.dbf"), "t", OpenOptions{}, &c).ok());
  c->file().set_structural_index(std::make_unique<DuplicateKeyIndex>());
  ASSERT_TRUE(c->SetOrder("K").ok());
  bool found = false;
  // The order first stops at index 1, record 4, which is deleted. The cursor must go on to index
  // 2, record 3, whose key is also 7, instead of reporting a miss.
  ASSERT_TRUE(c->Seek(Value::integer(7), &found).ok());
  EXPECT_TRUE(found);
  EXPECT_EQ(c->recno(), 3u) << "record 4 has the key first but is deleted";
  // The setting belongs to the session and applies to a cursor that is already open: the next Seek
  // accepts record 4.
  session.set_hide_deleted(false);
  ASSERT_TRUE(c->Seek(Value::integer(7), &found).ok());
  EXPECT_TRUE(found);
  EXPECT_EQ(c->recno(), 4u);
}

TEST(Cursor, ChangesCallTheIndexHooksAroundTheWrite) {
  ScratchDir dir;
  MakeTable(dir.file("t.dbf"));
  Session session;
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(dir.file("t.dbf"), "t", OpenOptions{}, &c).ok());
  auto owned = std::make_unique<FakeIndex>();
  // The plain pointer is taken before ownership moves to the file, and it can be used for as long
  // as the file keeps this index.
  FakeIndex* index = owned.get();
  c->file().set_structural_index(std::move(owned));
  ASSERT_TRUE(c->GoTo(3).ok());
  ASSERT_TRUE(c->Replace("name", Value::text("x")).ok());
  ASSERT_TRUE(c->Delete().ok());
  ASSERT_TRUE(c->Recall().ok());
  ASSERT_TRUE(c->AppendBlank().ok());
  // Replace, Delete and Recall each give a before and after pair for record 3. The append gives
  // only "after 6", as the new record had no earlier state to announce.
  EXPECT_EQ(index->calls, (std::vector<std::string>{"before 3", "after 3", "before 3", "after 3",
                                                    "before 3", "after 3", "after 6"}));
}

TEST(Cursor, ReadReplaceAppendDeleteRecallAndCount) {
  ScratchDir dir;
  MakeTable(dir.file("t.dbf"));
  Session session;
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(dir.file("t.dbf"), "t", OpenOptions{}, &c).ok());
  EXPECT_EQ(c->recno(), 1u) << "USE starts on the first record";
  uint32_t live = 0;
  ASSERT_TRUE(c->CountUndeleted(&live).ok());
  // Five records less the deleted 2 and 4.
  EXPECT_EQ(live, 3u);
  ASSERT_TRUE(c->GoTo(2).ok());
  EXPECT_TRUE(c->Deleted());
  ASSERT_TRUE(c->Recall().ok());
  EXPECT_FALSE(c->Deleted());
  ASSERT_TRUE(c->Replace("N", Value::integer(20)).ok());
  Value v;
  ASSERT_TRUE(c->Get("n", &v).ok());
  EXPECT_EQ(v, Value::integer(20));
  EXPECT_EQ(c->Get("nosuch", &v).code(), Code::kNotFound);
  // A text value for an integer field is refused, not converted.
  EXPECT_EQ(c->Replace("N", Value::text("x")).code(), Code::kInvalidArgument);
  ASSERT_TRUE(c->Append({{"name", Value::text("new")}, {"N", Value::integer(6)}}).ok());
  EXPECT_EQ(c->recno(), 6u);
  EXPECT_EQ(c->record_count(), 6u);
  ASSERT_TRUE(c->Get(0, &v).ok());
  // Character values come back padded with spaces to the field width, here 4.
  EXPECT_EQ(v, Value::text("new "));
  ASSERT_TRUE(c->CountUndeleted(&live).ok());
  // Records 1, 2, 3, 5 and 6: record 2 was recalled and 6 appended, while 4 is still deleted.
  EXPECT_EQ(live, 5u);
  // There are 6 records now, so 7 is the end-of-file position. Skip can reach it, but GoTo takes
  // only the number of an existing record.
  EXPECT_EQ(c->GoTo(7).code(), Code::kInvalidArgument);
  EXPECT_EQ(c->GoTo(0).code(), Code::kInvalidArgument);
  // At end of file: blank values, and no record to change.
  ASSERT_TRUE(c->GoBottom().ok());
  ASSERT_TRUE(c->Skip(1).ok());
  ASSERT_TRUE(c->eof());
  ASSERT_TRUE(c->Get("name", &v).ok());
  EXPECT_EQ(v, Value::text("    "));
  EXPECT_EQ(c->Replace("N", Value::integer(1)).code(), Code::kInvalidArgument);
  EXPECT_EQ(c->Delete().code(), Code::kInvalidArgument);
}

TEST(Cursor, EmptyTableIsAtBothEnds) {
  ScratchDir dir;
  TableSpec spec;
  spec.fields = {FieldDef{"A", FieldType::kCharacter, 3}};
  ASSERT_TRUE(CreateTable(dir.file("e.dbf"), spec).ok());
  Session session;
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(dir.file("e.dbf"), "e", OpenOptions{}, &c).ok());
  EXPECT_TRUE(c->eof());
  EXPECT_TRUE(c->bof());
  // The end-of-file number is the record count plus one, which is 1 here although there is no
  // record 1.
  EXPECT_EQ(c->recno(), 1u);
  ASSERT_TRUE(c->GoBottom().ok());
  EXPECT_TRUE(c->eof());
  ASSERT_TRUE(c->Skip(-1).ok());
  EXPECT_TRUE(c->bof());
}

TEST(Session, WorkAreasAliasesAndSelection) {
  ScratchDir dir;
  MakeTable(dir.file("people.dbf"));
  Session session;
  EXPECT_EQ(session.NextFreeWorkArea(), 1);
  EXPECT_EQ(session.Selected(), nullptr);
  Cursor* first = nullptr;
  ASSERT_TRUE(session.Use(dir.file("people.dbf"), "", OpenOptions{}, &first).ok());
  EXPECT_EQ(first->alias(), "PEOPLE") << "the alias defaults to the file's base name";
  EXPECT_EQ(first->work_area(), 1);
  // The same file again under another alias (a tmpAlias); each has its own record.
  Cursor* again = nullptr;
  ASSERT_TRUE(session.Use(dir.file("people.dbf"), "tmpAlias", OpenOptions{}, &again).ok());
  EXPECT_EQ(again->work_area(), 2);
  EXPECT_EQ(session.Selected(), again) << "USE selects its work area";
  ASSERT_TRUE(again->GoTo(4).ok());
  EXPECT_EQ(first->recno(), 1u);
  // Aliases are compared without regard to case, so TMPALIAS clashes with the open tmpAlias.
  EXPECT_EQ(session.Use(dir.file("people.dbf"), "TMPALIAS", OpenOptions{}).code(), Code::kExists);
  EXPECT_EQ(session.Use(dir.file("missing.dbf"), "m", OpenOptions{}).code(), Code::kNotFound);
  Cursor* bare = nullptr;
  ASSERT_TRUE(session.Use(dir.file("people"), "bare", OpenOptions{}, &bare).ok())
      << "USE people means people.dbf";
  EXPECT_EQ(bare->record_count(), 5u);
  // This frees area 3, which the later checks of the next free area count on.
  ASSERT_TRUE(session.Close("bare").ok());
  ASSERT_TRUE(session.Select("people").ok());
  EXPECT_EQ(session.Selected(), first);
  EXPECT_EQ(session.Select("nosuch").code(), Code::kNotFound);
  EXPECT_TRUE(session.Used("TmpAlias"));
  // A freed area is the next one taken.
  ASSERT_TRUE(session.Close("PEOPLE").ok());
  EXPECT_FALSE(session.Used("people"));
  EXPECT_EQ(session.Selected(), nullptr) << "the selected area is now empty";
  EXPECT_EQ(session.NextFreeWorkArea(), 1);
  Cursor* third = nullptr;
  ASSERT_TRUE(session.Use(dir.file("people.dbf"), "third", OpenOptions{}, &third).ok());
  EXPECT_EQ(third->work_area(), 1);
  // Area 1 is held by third and area 2 still by tmpAlias, so 3 is the lowest free area. Selecting
  // area 0 below picks that free area.
  EXPECT_EQ(session.NextFreeWorkArea(), 3);
  ASSERT_TRUE(session.SelectArea(0).ok());
  EXPECT_EQ(session.selected_area(), 3);
  // Close looks up aliases and not file names: people.dbf is still open under two other aliases,
  // but none of them is "people".
  EXPECT_EQ(session.Close("people").code(), Code::kNotFound);
  session.CloseAll();
  EXPECT_FALSE(session.Used("third"));
  EXPECT_EQ(session.NextFreeWorkArea(), 1);
}

TEST(Session, AChangeThroughOneHandleKeepsRecordsAnotherAppended) {
  ScratchDir dir;
  MakeTable(dir.file("t.dbf"));
  std::unique_ptr<TableFile> a, b;
  ASSERT_TRUE(TableFile::Open(dir.file("t.dbf"), OpenOptions{}, &a).ok());
  ASSERT_TRUE(TableFile::Open(dir.file("t.dbf"), OpenOptions{}, &b).ok());
  uint32_t r;
  ASSERT_TRUE(b->AppendBlank(&r).ok());
  ASSERT_TRUE(b->AppendBlank(&r).ok());
  // a still counts 5; its first change writes the header's date, not its count.
  ASSERT_TRUE(a->Write(1, 1, Value::integer(100)).ok());
  ASSERT_TRUE(a->SetDeleted(3, true).ok());
  a.reset();
  b.reset();
  ASSERT_TRUE(TableFile::Open(dir.file("t.dbf"), OpenOptions{}, &a).ok());
  EXPECT_EQ(a->record_count(), 7u);
  // And a's next append goes after b's records.
  ASSERT_TRUE(a->AppendBlank(&r).ok());
  EXPECT_EQ(r, 8u);
}

// The parameter is the reader's read_only option, so the same expectations are checked for both
// ways of reading.
class OtherHandle : public ::testing::TestWithParam<bool> {};

TEST_P(OtherHandle, RecordsAppendedThroughItShowAtTopAndBottom) {
  ScratchDir dir;
  MakeTable(dir.file("t.dbf"));
  Session session;
  Cursor *writer = nullptr, *reader = nullptr;
  OpenOptions options;
  options.read_only = GetParam();  // mapped reads, or windowed reads
  ASSERT_TRUE(session.Use(dir.file("t.dbf"), "reader", options, &reader).ok());
  Value v;
  ASSERT_TRUE(reader->Get("name", &v).ok());  // fills the reader's cache
  ASSERT_TRUE(session.Use(dir.file("t.dbf"), "writer", OpenOptions{}, &writer).ok());
  ASSERT_TRUE(writer->Append({{"name", Value::text("late")}, {"n", Value::integer(6)}}).ok());
  // Going to the bottom must take in the record count as the writer left it; a count kept from
  // when the reader was opened would stop at record 5.
  ASSERT_TRUE(reader->GoBottom().ok());
  EXPECT_EQ(reader->recno(), 6u);
  ASSERT_TRUE(reader->Get("name", &v).ok());
  EXPECT_EQ(v, Value::text("late"));
  ASSERT_TRUE(writer->GoTo(1).ok());
  ASSERT_TRUE(writer->Replace("name", Value::text("new")).ok());
  // The reader already holds data for record 1 from its first Get, so moving to the top has to
  // drop it or the old name would be read.
  ASSERT_TRUE(reader->GoTop().ok());
  ASSERT_TRUE(reader->Get("name", &v).ok());
  EXPECT_EQ(v, Value::text("new ")) << "a change through another handle reads after GO TOP";
}

INSTANTIATE_TEST_SUITE_P(ReadOnlyOrNot, OtherHandle, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "ReadOnly" : "ReadWrite");
                         });

TEST(Session, ReadOnlyAndExclusiveOpens) {
  ScratchDir dir;
  MakeTable(dir.file("t.dbf"));
  Session session;
  OpenOptions ro;
  ro.read_only = true;
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(dir.file("t.dbf"), "ro", ro, &c).ok());
  EXPECT_TRUE(c->file().read_only());
  EXPECT_EQ(c->Replace("N", Value::integer(1)).code(), Code::kReadOnly);
  EXPECT_EQ(c->AppendBlank().code(), Code::kReadOnly);
  OpenOptions ex;
  ex.exclusive = true;
  EXPECT_EQ(session.Use(dir.file("t.dbf"), "ex", ex).code(), Code::kLocked)
      << "exclusive while this process has it open elsewhere";
  // The read-only cursor has to be closed first, since even a read-only open in the same process
  // blocks an exclusive one. Its pointer is then replaced by the next Use.
  session.CloseAll();
  ASSERT_TRUE(session.Use(dir.file("t.dbf"), "ex", ex, &c).ok());
  EXPECT_TRUE(c->file().exclusive());
}

}  // namespace
}  // namespace orv::table::testing
