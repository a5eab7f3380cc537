// Row buffering and transactions: changes held until saved or reverted,
// records changed by another holder since they were read, record locks, and
// a table written all or none, also when the process dies half-way.
#include "platform/table/row_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/file/file.h"
#include "platform/table/index.h"
#include "platform/table/table.h"
#include "platform/table/transaction.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

using file::File;

constexpr int kName = 0, kN = 1, kNotes = 2;

class RowBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("people.dbf");
    TableSpec spec;
    spec.fields = {FieldDef{"NAME", FieldType::kCharacter, 10},
                   FieldDef{"N", FieldType::kInteger, 4}, FieldDef{"NOTES", FieldType::kMemo, 4}};
    ASSERT_TRUE(CreateTable(path_, spec).ok());
    std::unique_ptr<TableFile> f;
    ASSERT_TRUE(TableFile::Open(path_, {}, &f).ok());
    uint32_t recno = 0;
    for (const char* name : {"anna", "berta", "carl"}) {
      ASSERT_TRUE(f->Append({{kName, Value::text(name)},
                             {kN, Value::integer(1)},
                             {kNotes, Value::text(std::string("notes of ") + name)}},
                            &recno)
                      .ok());
    }
    ASSERT_TRUE(
        CreateIndex(*f, {TagSpec{.name = "name", .expression = "name", .for_expression = ""}})
            .ok());
    f.reset();
    ASSERT_TRUE(TableFile::Open(path_, {}, &mine_).ok());
    ASSERT_TRUE(TableFile::Open(path_, {}, &other_).ok());
  }

  // The table as another holder reads it now: name, n, notes, deleted.
  std::string Dump() {
    std::unique_ptr<TableFile> f;
    EXPECT_TRUE(TableFile::Open(path_, {}, &f).ok());
    std::string out;
    std::vector<Value> v;
    for (uint32_t r = 1; r <= f->record_count(); ++r) {
      bool deleted = false;
      EXPECT_TRUE(f->ReadRecord(r, &v, &deleted).ok());
      out += v[kName].text_or_bytes() + "|" +
             std::to_string(static_cast<int64_t>(v[kN].to_double())) + "|" +
             v[kNotes].text_or_bytes() + (deleted ? "|*" : "") + "\n";
    }
    return out;
  }
  // The records the tag "name" finds for `name`, in order of the tag.
  bool TagFinds(const std::string& name) {
    Session s;
    Cursor* c = nullptr;
    EXPECT_TRUE(s.Use(path_, "t", {}, &c).ok());
    EXPECT_TRUE(c->SetOrder("name").ok());
    bool found = false;
    EXPECT_TRUE(c->Seek(Value::text(name), &found, false).ok());
    return found;
  }

  ScratchDir dir_;
  std::string path_;
  std::unique_ptr<TableFile> mine_, other_;
};

const char* kOriginal =
    "anna      |1|notes of anna\n"
    "berta     |1|notes of berta\n"
    "carl      |1|notes of carl\n";

TEST_F(RowBufferTest, ChangesAreHeldUntilSavedOrReverted) {
  RowBuffer buffer(*mine_);
  ASSERT_TRUE(buffer.Replace(1, kName, Value::text("anja")).ok());
  ASSERT_TRUE(buffer.Replace(1, kNotes, Value::text(std::string(300, 'x'))).ok());
  ASSERT_TRUE(buffer.SetDeleted(2, true).ok());
  uint32_t added = 0;
  ASSERT_TRUE(buffer.Append({{kName, Value::text("dora")}, {kN, Value::integer(4)}}, &added).ok());
  EXPECT_EQ(added, 4u);
  // The buffer reads its own changes; the table has none of them.
  Value v;
  ASSERT_TRUE(buffer.Get(1, kName, &v).ok());
  EXPECT_EQ(v.text_or_bytes(), "anja");
  ASSERT_TRUE(buffer.Get(4, kName, &v).ok());
  EXPECT_EQ(v.text_or_bytes(), "dora");
  ASSERT_TRUE(buffer.Get(3, kName, &v).ok());
  EXPECT_EQ(v.text_or_bytes(), "carl      ");
  EXPECT_TRUE(buffer.DeletionChanged(2));
  EXPECT_FALSE(buffer.DeletionChanged(1));
  EXPECT_EQ(buffer.ModifiedRecords(), (std::vector<uint32_t>{1, 2, 4}));
  EXPECT_EQ(Dump(), kOriginal);

  buffer.Revert();
  EXPECT_FALSE(buffer.modified());
  ASSERT_TRUE(buffer.Get(1, kName, &v).ok());
  EXPECT_EQ(v.text_or_bytes(), "anna      ");

  ASSERT_TRUE(buffer.Replace(1, kName, Value::text("anja")).ok());
  ASSERT_TRUE(buffer.Replace(1, kNotes, Value::text(std::string(300, 'x'))).ok());
  ASSERT_TRUE(buffer.SetDeleted(2, true).ok());
  ASSERT_TRUE(buffer.Append({{kName, Value::text("dora")}, {kN, Value::integer(4)}}, &added).ok());
  const RowBuffer::SaveResult saved = buffer.Save(false);
  ASSERT_TRUE(saved.ok()) << saved.status.ToString();
  EXPECT_FALSE(buffer.modified());
  EXPECT_EQ(Dump(), "anja      |1|" + std::string(300, 'x') +
                        "\n"
                        "berta     |1|notes of berta|*\n"
                        "carl      |1|notes of carl\n"
                        "dora      |4|\n");
  // The index followed the saved rows.
  EXPECT_TRUE(TagFinds("anja"));
  EXPECT_TRUE(TagFinds("dora"));
  EXPECT_FALSE(TagFinds("anna"));
  EXPECT_FALSE(File::Exists(JournalPathFor(path_)));
}

TEST_F(RowBufferTest, ARecordChangedByAnotherHolderSinceItWasReadIsAConflict) {
  RowBuffer buffer(*mine_);
  ASSERT_TRUE(buffer.Replace(1, kN, Value::integer(10)).ok());
  ASSERT_TRUE(buffer.Replace(3, kN, Value::integer(30)).ok());
  // Another holder changes a record this buffer does not hold: no conflict.
  ASSERT_TRUE(other_->Write(2, kName, Value::text("bea")).ok());
  uint32_t changed = 99;
  ASSERT_TRUE(buffer.FirstChangedByOthers(&changed).ok());
  EXPECT_EQ(changed, 0u);
  // ... and one it holds, after the buffer read it.
  ASSERT_TRUE(other_->Write(3, kNotes, Value::text("theirs")).ok());
  ASSERT_TRUE(buffer.FirstChangedByOthers(&changed).ok());
  EXPECT_EQ(changed, 3u);
  RowBuffer::SaveResult r = buffer.Save(false);
  EXPECT_EQ(r.outcome, RowBuffer::SaveResult::Outcome::kConflict);
  EXPECT_EQ(r.recno, 3u);
  EXPECT_TRUE(buffer.modified());  // nothing written, nothing lost
  EXPECT_EQ(Dump(),
            "anna      |1|notes of anna\nbea       |1|notes of berta\ncarl      |1|theirs\n");
  // One record saved alone: the conflict of another held record does not
  // stop it, and that record stays held.
  r = buffer.SaveRecord(1, false);
  ASSERT_TRUE(r.ok()) << r.status.ToString();
  EXPECT_EQ(buffer.ModifiedRecords(), (std::vector<uint32_t>{3}));
  EXPECT_EQ(buffer.Save(false).outcome, RowBuffer::SaveResult::Outcome::kConflict);
  EXPECT_EQ(Dump(),
            "anna      |10|notes of anna\nbea       |1|notes of berta\ncarl      |1|theirs\n");
  // Forced, the buffer's values win; the other holder's other fields stay.
  r = buffer.Save(true);
  ASSERT_TRUE(r.ok()) << r.status.ToString();
  EXPECT_EQ(Dump(),
            "anna      |10|notes of anna\nbea       |1|notes of berta\ncarl      |30|theirs\n");
}

TEST_F(RowBufferTest, ARecordLockedByAnotherHolderStopsTheSave) {
  RowBuffer buffer(*mine_);
  ASSERT_TRUE(buffer.Replace(1, kN, Value::integer(10)).ok());
  ASSERT_TRUE(buffer.Replace(2, kN, Value::integer(20)).ok());
  ASSERT_TRUE(other_->LockRecord(2).ok());
  EXPECT_EQ(mine_->LockRecord(2).code(), Code::kLocked);
  EXPECT_TRUE(mine_->LockRecord(3).ok());  // locks of other records do not meet
  mine_->UnlockRecord(3);
  RowBuffer::SaveResult r = buffer.Save(false);
  EXPECT_EQ(r.outcome, RowBuffer::SaveResult::Outcome::kLocked);
  EXPECT_EQ(r.recno, 2u);
  EXPECT_EQ(Dump(), kOriginal);
  // The lock taken on record 1 was given back.
  EXPECT_TRUE(other_->LockRecord(1).ok());
  other_->UnlockRecord(1);
  other_->UnlockRecord(2);
  r = buffer.Save(false);
  ASSERT_TRUE(r.ok()) << r.status.ToString();
  EXPECT_EQ(
      Dump(),
      "anna      |10|notes of anna\nberta     |20|notes of berta\ncarl      |1|notes of carl\n");
}

TEST_F(RowBufferTest, AFailingChangeUndoesTheWholeTransaction) {
  TableTransaction t(*mine_);
  std::vector<RecordChange> changes(3);
  changes[0].recno = 1;
  changes[0].values = {{kName, Value::text("anja")}, {kNotes, Value::text("short")}};
  changes[1].values = {{kName, Value::text("dora")}};  // an append
  changes[2].recno = 2;
  changes[2].values = {{kN, Value::text("not a number")}};
  const Status s = t.Commit(changes);
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(Dump(), kOriginal);
  EXPECT_TRUE(TagFinds("anna"));
  EXPECT_FALSE(TagFinds("anja"));
  EXPECT_FALSE(TagFinds("dora"));
  EXPECT_FALSE(File::Exists(JournalPathFor(path_)));
}

TEST_F(RowBufferTest, ATransactionCutOffHalfWayIsUndoneOnRecovery) {
  // Stopped after the first change and the append, as if the process died:
  // the journal stays, the table is half written.
  for (const size_t stop_at : {size_t{1}, size_t{2}}) {
    SCOPED_TRACE(stop_at);
    TableTransaction t(*mine_);
    t.before_change = [&](size_t n) { return n < stop_at; };
    std::vector<RecordChange> changes(3);
    changes[0].recno = 1;
    changes[0].values = {{kName, Value::text("anja")}, {kNotes, Value::text("in place")}};
    changes[1].values = {{kName, Value::text("dora")}, {kNotes, Value::text("new")}};
    changes[2].recno = 3;
    changes[2].deleted = true;
    EXPECT_FALSE(t.Commit(changes).ok());
    ASSERT_TRUE(File::Exists(JournalPathFor(path_)));
    EXPECT_NE(Dump(), kOriginal);
    mine_.reset();
    other_.reset();

    // The next process to open the table undoes it.
    std::unique_ptr<TableFile> f;
    ASSERT_TRUE(TableFile::Open(path_, {}, &f).ok());
    bool undone = false;
    ASSERT_TRUE(RecoverTransaction(*f, &undone).ok());
    EXPECT_TRUE(undone);
    EXPECT_FALSE(File::Exists(JournalPathFor(path_)));
    f.reset();
    EXPECT_EQ(Dump(), kOriginal);
    EXPECT_TRUE(TagFinds("anna"));
    EXPECT_FALSE(TagFinds("anja"));
    EXPECT_FALSE(TagFinds("dora"));
    ASSERT_TRUE(TableFile::Open(path_, {}, &mine_).ok());
    ASSERT_TRUE(TableFile::Open(path_, {}, &other_).ok());
  }
  // A journal cut off before its end was written before any change: it is
  // dropped and nothing is undone.
  {
    std::unique_ptr<File> j;
    ASSERT_TRUE(File::Open(JournalPathFor(path_), File::Mode::kCreateNew, &j).ok());
    ASSERT_TRUE(j->WriteAt(0, "ORVTJN1", 8).ok());
  }
  bool undone = true;
  ASSERT_TRUE(RecoverTransaction(*mine_, &undone).ok());
  EXPECT_FALSE(undone);
  EXPECT_FALSE(File::Exists(JournalPathFor(path_)));
  EXPECT_EQ(Dump(), kOriginal);
  // A later commit runs whole.
  TableTransaction t(*mine_);
  std::vector<RecordChange> one(1);
  one[0].recno = 2;
  one[0].values = {{kN, Value::integer(7)}};
  ASSERT_TRUE(t.Commit(one).ok());
  EXPECT_EQ(
      Dump(),
      "anna      |1|notes of anna\nberta     |7|notes of berta\ncarl      |1|notes of carl\n");
}

}  // namespace
}  // namespace orv::table::testing
