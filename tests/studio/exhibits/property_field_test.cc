/*
 * Tests the functions that read, set and delete one key=value line in the property memo of a
 * session's current record. The fixture makes a table with one filled and one empty record, and
 * the tests move its cursor to choose the record being worked on. Successful writes are checked
 * twice, by the string returned and by what the record then holds.
 */
#include "studio/exhibits/property_field.h"

#include <gtest/gtest.h>

#include "show_set_fixture.h"

namespace orv::show {
namespace {

// A one-field table whose records hold property strings, selected in a session.
class PropertyField : public ::testing::Test {
 protected:
  void SetUp() override {
    table::TableSpec spec;
    table::FieldDef f;
    f.name = "PROPERTY";
    f.type = table::FieldType::kMemo;
    f.width = 4;
    spec.fields = {f};
    const std::string path = tmp_.str() + "frames.dbf";
    ASSERT_TRUE(table::CreateTable(path, spec).ok());
    ASSERT_TRUE(session_.Use(path, "frames", {}).ok());
    cursor_ = session_.Find("frames");
    ASSERT_TRUE(cursor_->Append({{"PROPERTY", Value::text("TypeFrame=1\r\nframe=1,2,3,4")}}).ok());
    ASSERT_TRUE(cursor_->Append({{"PROPERTY", Value::text("")}}).ok());
    ASSERT_TRUE(session_.Select("frames").ok());
    ASSERT_TRUE(cursor_->GoTo(1).ok());
  }
  std::string Stored() {
    Value v;
    EXPECT_TRUE(cursor_->Get("property", &v).ok());
    return v.text_or_bytes();
  }

  testing::TempFolder tmp_;
  table::Session session_;
  table::Cursor* cursor_ = nullptr;
};

TEST_F(PropertyField, ReadsAndWritesCurrentRecord) {
  EXPECT_EQ(GetPrExh("frame", session_), "1,2,3,4");
  table::Status status;
  EXPECT_EQ(SetPrExh("SoundOn", Value::text("Yes"), "No", session_, &status),
            "TypeFrame=1\r\nframe=1,2,3,4\r\nSoundOn=Yes");
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(Stored(), "TypeFrame=1\r\nframe=1,2,3,4\r\nSoundOn=Yes");
  // The key is found whatever its case: typeframe removes the TypeFrame line together with its
  // line break.
  EXPECT_EQ(DelPrExh("typeframe", session_), "frame=1,2,3,4\r\nSoundOn=Yes");
  EXPECT_EQ(Stored(), "frame=1,2,3,4\r\nSoundOn=Yes");
  // The shorter key Sound also finds the SoundOn=Yes line and replaces it whole, instead of adding
  // a line of its own.
  EXPECT_EQ(SetPrExhOld("Sound", Value::text("No"), session_), "frame=1,2,3,4\r\nSound=No");
  EXPECT_EQ(Stored(), "frame=1,2,3,4\r\nSound=No");

  // Another record: only that one changes.
  ASSERT_TRUE(cursor_->GoTo(2).ok());
  EXPECT_EQ(SetPrExhOld("A", Value::integer(5), session_), "A=5");
  EXPECT_EQ(Stored(), "A=5");
  ASSERT_TRUE(cursor_->GoTo(1).ok());
  EXPECT_EQ(Stored(), "frame=1,2,3,4\r\nSound=No");
}

TEST_F(PropertyField, NoCurrentRecordReadsEmptyAndReportsWrite) {
  ASSERT_TRUE(cursor_->GoBottom().ok());
  // One step past the last record leaves the cursor at the end of the file, with no current
  // record.
  ASSERT_TRUE(cursor_->Skip(1).ok());
  ASSERT_TRUE(cursor_->eof());
  EXPECT_EQ(GetPrExh("frame", session_), "");
  table::Status status;
  // The string is still built, as if from an empty property; only the status tells that nothing
  // was stored.
  EXPECT_EQ(SetPrExh("A", Value::text("1"), "", session_, &status), "A=1");
  EXPECT_FALSE(status.ok());

  table::Session empty;
  EXPECT_EQ(GetPrExh("frame", empty), "");
  EXPECT_EQ(DelPrExh("frame", empty, &status), "\r\n");  // as DelPrExh of ""
  EXPECT_FALSE(status.ok());
}

}  // namespace
}  // namespace orv::show
