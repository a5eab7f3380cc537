// Damaged tables and memo files give a clear error (a code and a text that
// names the file), never a crash or a read outside the file; harmless
// oddities of real files are accepted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/table/table.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

// Binary mode keeps the bytes as they are on systems that translate line ends. A file that cannot
// be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
// Truncation matters for the cases that shorten the data: without it the old tail would stay in
// the file. The stream closes on return, so the next open sees the whole content.
void Spit(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// Overwrites four bytes in place, low byte first, so the string must already reach at + 4. 1000 is
// 0x3E8 and is stored as E8 03 00 00.
void PutLe32(std::string* s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>(v >> (8 * i));
}
// High byte first, the order used in memo files: 0x7FFFFFF0 is stored as 7F FF FF F0.
void PutBe32(std::string* s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*s)[at + i] = static_cast<char>(v >> (8 * (3 - i)));
}
uint16_t Le16(const std::string& s, size_t at) {
  // The casts to unsigned char keep bytes of 0x80 and above from turning negative where char is
  // signed. The bytes 88 01 give 0x0188, which is 392.
  return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) |
                               static_cast<unsigned char>(s[at + 1]) << 8);
}

// A two-record table: NAME C(8), N I, NOTES M; record 1 has a 100-byte memo.
void MakeTable(const std::string& path) {
  // Field order matters to the cases below, which find descriptors and the memo pointer by
  // position. The handle closes on return, before the test reads the files back as raw bytes.
  TableSpec spec;
  FieldDef name{"NAME", FieldType::kCharacter, 8};
  FieldDef n{"N", FieldType::kInteger, 4};
  FieldDef notes{"NOTES", FieldType::kMemo, 4};
  spec.fields = {name, n, notes};
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Create(path, spec, &t).ok());
  uint32_t r;
  ASSERT_TRUE(t->Append({{0, Value::text("first")},
                         {1, Value::integer(1)},
                         {2, Value::text(std::string(100, 'm'))}},
                        &r)
                  .ok());
  // NOTES is not given a value, so record 1 is the one whose memo the memo cases damage.
  ASSERT_TRUE(t->Append({{0, Value::text("second")}, {1, Value::integer(2)}}, &r).ok());
}

// Lengths are taken from the table's own header, so the damage lands in the right place whatever
// space the header takes up after the descriptors.
struct Layout {
  size_t header_length, record_length;
  // One byte for the deletion mark, 8 for NAME and 4 for N put the memo pointer at offset 13.
  size_t memo_field_offset = 1 + 8 + 4;  // in the record
};

// One way of damaging the table and what must come of it. When open_code is an error no field is
// read, so read_code then has no effect.
struct CorruptCase {
  const char* name;
  // Damages the table (dbf bytes, fpt bytes); may remove the memo file by
  // clearing *keep_memo.
  std::function<void(std::string* dbf, std::string* fpt, bool* keep_memo, const Layout&)> damage;
  Code open_code;         // what Open says
  Code read_code;         // what reading every field of record 1 says, when Open succeeds
  const char* text_part;  // a piece of the error text
};

// Descriptors are 32 bytes each after a 32-byte file header, with the type at byte 11 and the
// width at byte 16. So 32 + 32 + 11 is the type of N and 32 + 16 the width of NAME. The record
// count is at byte 4 of the table. In the memo file the first block follows the 512-byte header
// and holds its length 4 bytes in.
const CorruptCase kCases[] = {
    {"TruncatedHeader", [](std::string* d, std::string*, bool*, const Layout&) { d->resize(20); },
     Code::kCorrupt, Code::kOk, "shorter than a table header"},
    {"HeaderLengthBeyondFile",
     [](std::string* d, std::string*, bool*, const Layout& l) { d->resize(l.header_length - 10); },
     Code::kCorrupt, Code::kOk, "beyond the end of the file"},
    {"RecordCountLargerThanFile",
     [](std::string* d, std::string*, bool*, const Layout&) { PutLe32(d, 4, 1000); },
     Code::kCorrupt, Code::kOk, "says 1000 records"},
    {"HugeRecordCount",
     [](std::string* d, std::string*, bool*, const Layout&) { PutLe32(d, 4, 0xFFFFFFFFu); },
     Code::kCorrupt, Code::kOk, "4294967295 records"},
    {"UnknownFieldType",
     [](std::string* d, std::string*, bool*, const Layout&) { (*d)[32 + 32 + 11] = 'X'; },
     Code::kUnsupported, Code::kOk, "unknown type 'X'"},
    {"UnknownVersion", [](std::string* d, std::string*, bool*, const Layout&) { (*d)[0] = 0x42; },
     Code::kUnsupported, Code::kOk, "version byte 0x42"},
    {"NoFieldTerminator",
     [](std::string* d, std::string*, bool*, const Layout& l) {
       // The terminator and the back-link become one more (bad) descriptor area.
       for (size_t i = 32 + 3 * 32; i < l.header_length; ++i) (*d)[i] = 'A';
     },
     Code::kUnsupported, Code::kOk, "unknown type"},
    {"WrongIntegerWidth",
     [](std::string* d, std::string*, bool*, const Layout&) { (*d)[32 + 32 + 16] = 2; },
     Code::kCorrupt, Code::kOk, "has width 2"},
    {"FieldsLongerThanRecord",
     [](std::string* d, std::string*, bool*, const Layout&) { (*d)[32 + 16] = 200; },
     Code::kCorrupt, Code::kOk, "bytes per record"},
    {"MissingMemoFile",
     [](std::string*, std::string*, bool* keep, const Layout&) { *keep = false; }, Code::kNotFound,
     Code::kOk, "memo file"},
    {"MemoPointerBeyondMemoFile",
     [](std::string* d, std::string*, bool*, const Layout& l) {
       // Record 1 starts directly after the header, so this is its NOTES pointer. Open does not
       // follow memo pointers, so the error comes with the read.
       PutLe32(d, l.header_length + l.memo_field_offset, 999999);
     },
     Code::kOk, Code::kCorrupt, "beyond the end of the memo file"},
    {"MemoPointerIntoMemoHeader",
     [](std::string* d, std::string*, bool*, const Layout& l) {
       // Blocks are counted from the start of the memo file, header included, so a pointer as
       // small as 1 lands inside the header.
       PutLe32(d, l.header_length + l.memo_field_offset, 1);
     },
     Code::kOk, Code::kCorrupt, "memo file header"},
    {"MemoBlockLengthPastEnd",
     [](std::string*, std::string* m, bool*, const Layout&) { PutBe32(m, 512 + 4, 0x7FFFFFF0u); },
     Code::kOk, Code::kCorrupt, "running past the end"},
    {"MemoHeaderTruncated",
     [](std::string*, std::string* m, bool*, const Layout&) { m->resize(5); }, Code::kCorrupt,
     Code::kOk, "memo file header is truncated"},
    {"MemoBlockSizeZero",
     [](std::string*, std::string* m, bool*, const Layout&) { (*m)[6] = (*m)[7] = 0; },
     Code::kCorrupt, Code::kOk, "block size is 0"},
    {"TruncatedMidRecord",
     [](std::string* d, std::string*, bool*, const Layout& l) {
       // Keeps record 1 and the first 3 bytes of record 2, while the header still counts two.
       d->resize(l.header_length + l.record_length + 3);
     },
     Code::kCorrupt, Code::kOk, "says 2 records"},
    // Harmless: real Visual FoxPro tables often lack the end marker, and a
    // crash during an append leaves bytes after the last counted record.
    {"NoEndMarker", [](std::string* d, std::string*, bool*, const Layout&) { d->pop_back(); },
     Code::kOk, Code::kOk, ""},
    {"BytesAfterLastRecord",
     [](std::string* d, std::string*, bool*, const Layout&) { d->append(std::string(77, 'Z')); },
     Code::kOk, Code::kOk, ""},
};

// Has no members of its own; it ties the case type to TEST_P.
class CorruptFile : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(CorruptFile, ReportsCodeAndText) {
  const CorruptCase& c = GetParam();
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  const std::string memo = dir.file("t.fpt");
  MakeTable(path);
  std::string dbf = Slurp(path), fpt = Slurp(memo);
  // Two initializers are given, so memo_field_offset keeps its default of 13.
  Layout layout{Le16(dbf, 8), Le16(dbf, 10)};
  bool keep_memo = true;
  // The damage is done to copies in memory, which are then written over the intact files.
  c.damage(&dbf, &fpt, &keep_memo, layout);
  Spit(path, dbf);
  if (keep_memo)
    Spit(memo, fpt);
  else
    std::filesystem::remove(memo);

  std::unique_ptr<TableFile> t;
  Status s = TableFile::Open(path, OpenOptions{}, &t);
  ASSERT_EQ(s.code(), c.open_code) << s.ToString();
  if (!s.ok()) {
    EXPECT_NE(s.text().find(c.text_part), std::string::npos) << s.text();
    // The shared start of t.dbf and t.fpt, because the fault may lie in either file.
    EXPECT_NE(s.text().find("t."), std::string::npos) << "the text names the file: " << s.text();
    EXPECT_FALSE(t);
    return;
  }
  // Reading goes on after an error, so the fields and records behind the damaged one are exercised
  // too. The first error is the one compared.
  Status first_error;
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    for (size_t f = 0; f < t->fields().size(); ++f) {
      Value v;
      Status rs = t->Read(r, static_cast<int>(f), &v);
      if (!rs.ok() && first_error.ok()) first_error = rs;
    }
  }
  EXPECT_EQ(first_error.code(), c.read_code) << first_error.ToString();
  if (!first_error.ok()) {
    EXPECT_NE(first_error.text().find(c.text_part), std::string::npos) << first_error.text();
  }
  if (c.read_code == Code::kOk) {
    Value v;
    // Harmless oddities must leave the last record readable. NAME is 8 wide, so "second" comes
    // back with two spaces added.
    ASSERT_TRUE(t->Read(2, 0, &v).ok());
    EXPECT_EQ(v, Value::text("second  "));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CorruptCase>& info) {
                           // The name becomes part of the test's name, so it must be unique and
                           // made of letters, digits or underscores.
                           return info.param.name;
                         });

TEST(CorruptFile, CountAndTextNameTheNumbers) {
  ScratchDir dir;
  const std::string path = dir.file("family.dbf");
  MakeTable(path);
  std::string dbf = Slurp(path);
  // The table holds two records. Changing the count in place leaves the size alone, so dbf.size()
  // is also the size the message must give.
  PutLe32(&dbf, 4, 5);
  Spit(path, dbf);
  std::unique_ptr<TableFile> t;
  Status s = TableFile::Open(path, OpenOptions{}, &t);
  ASSERT_EQ(s.code(), Code::kCorrupt);
  EXPECT_NE(s.text().find(path), std::string::npos) << s.text();
  EXPECT_NE(s.text().find("5 records"), std::string::npos) << s.text();
  EXPECT_NE(s.text().find(std::to_string(dbf.size()) + " bytes"), std::string::npos) << s.text();
}

TEST(CorruptFile, XbdumpExitsWithTwoAndOneLine) {
  ScratchDir dir;
  const std::string path = dir.file("bad.dbf");
  // Ten bytes are too few for the 32-byte table header.
  Spit(path, std::string(10, '\x30'));
  int status = 0;
  // The order of the redirections matters: errors go to the captured output first, then normal
  // output is dropped. The other way round both would be dropped.
  const std::string err =
      RunCommand(Quote(Xbdump()) + " " + Quote(path) + " 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 2);
  ASSERT_FALSE(err.empty());
  // The first newline must also be the last character, which means exactly one line.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
  EXPECT_NE(err.find("corrupt"), std::string::npos) << err;
  // A missing file must give the same exit status as a damaged one, here with the --structure
  // option.
  RunCommand(Quote(Xbdump()) + " --structure " + Quote(dir.file("none.dbf")) + " 2>/dev/null",
             &status);
  EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace orv::table::testing
