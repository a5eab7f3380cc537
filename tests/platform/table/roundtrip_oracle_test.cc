// Tables written by our engine read back identically in our engine, in
// python3-dbfread and (for the types it knows) in python3-dbf; a table
// written by python3-dbf reads identically in ours.
#include <gtest/gtest.h>

#include "platform/table/table.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

// Checks the table engine by round trips: rows built in memory are written through TableFile, read
// back and compared, then the same file is dumped by our own tool and by a Python library and the
// two dumps are compared. Field lists and rows are matched by position, and record n holds rows[n
// - 1]. WriteRows makes the file, ExpectRows reopens it and compares it with Expected values, and
// DumpOurs and DumpWith run outside programs on the path. Two tests go the other way and read
// tables made by Python scripts. Tests skip the Python comparison when the library is not
// installed.
FieldDef F(const char* name, FieldType type, int width = 0, int decimals = 0, bool nullable = false,
           bool binary = false) {
  FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  f.nullable = nullable;
  f.binary = binary;
  return f;
}

// The same size and seed give the same bytes. As 131 is odd, 256 bytes in a row run through every
// byte value, zero included, and i >> 8 shifts the pattern for the next 256, so a block read from
// the wrong place shows. With seed 1, byte 0 is 7, byte 1 is 138 and byte 256 is 8.
std::string Bytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return s;
}

// Repeats a 41-character sentence up to n bytes; the - 1 leaves out the closing zero byte. At n =
// 63 the text ends in a blank, so a memo reader that trims would fail on it.
std::string Text(size_t n) {
  static const char kWords[] = "Grandmother's letters from Zwolle, 1931. ";
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(kWords[i % (sizeof kWords - 1)]);
  return s;
}

// The casts are needed because brace initialization refuses to narrow an int. Arguments must fit:
// the year in 16 bits, month and day in 8.
Date D(int y, int m, int d) {
  return Date{static_cast<int16_t>(y), static_cast<int8_t>(m), static_cast<int8_t>(d)};
}

// Every writable type, the nullable variants, and the memo kinds.
std::vector<FieldDef> AllTypes() {
  // AllTypeRows() fills rows in this order and replaces values by index (0, 10 to 13 and 18), so a
  // field added or moved here must be matched there.
  return {F("NAME", FieldType::kCharacter, 20),
          F("AMOUNT", FieldType::kNumeric, 10, 2),
          F("WHOLE", FieldType::kNumeric, 6),
          F("RATIO", FieldType::kFloat, 12, 4),
          F("COUNT", FieldType::kInteger),
          F("ALIVE", FieldType::kLogical),
          F("BORN", FieldType::kDate),
          F("STAMP", FieldType::kDateTime),
          F("PRICE", FieldType::kCurrency),
          F("WEIGHT", FieldType::kDouble, 8, 3),
          F("NOTES", FieldType::kMemo),
          F("RAW", FieldType::kMemo, 0, 0, false, true),
          F("PHOTO", FieldType::kGeneral),
          F("BLOB", FieldType::kBlob),
          F("NNAME", FieldType::kCharacter, 10, 0, true),
          F("NNUM", FieldType::kNumeric, 6, 1, true),
          F("NDATE", FieldType::kDate, 0, 0, true),
          F("NINT", FieldType::kInteger, 0, 0, true),
          F("NMEMO", FieldType::kMemo, 0, 0, true)};
}

// The position of a value is its field number when written. Tests with a shorter field list use
// the same struct, with one value for each of their own fields.
struct Row {
  std::vector<Value> values;  // one per field of AllTypes()
  bool deleted = false;
};

std::vector<Row> AllTypeRows() {
  std::vector<Row> rows;
  Row full;
  // Values are picked to fit their fields exactly, since they must come back equal: 3.1416 has the
  // four decimals of RATIO, and 0.125 the three of WEIGHT. The name has 13 characters in 17 bytes
  // of UTF-8. "present   " already fills the ten places of NNAME. The time is in milliseconds,
  // here 47109000 for 13:05:09.
  full.values = {Value::text("Jos\xC3\xA9 M\xC3\xBCller \xE2\x82\xAC"),  // José Müller €
                 Value::number(-1234.5),
                 Value::number(42),
                 Value::number(3.1416),
                 Value::integer(-2147483647),
                 Value::logical(true),
                 Value::date(D(1887, 3, 14)),
                 Value::datetime(DateTime{D(2003, 7, 1), (13 * 3600 + 5 * 60 + 9) * 1000}),
                 Value::currency(Currency{123456789}),
                 Value::number(0.125),
                 Value::text("Notes line one\r\nline two"),
                 Value::binary(Bytes(300, 1)),
                 Value::binary(Bytes(70, 2)),
                 Value::binary(Bytes(129, 3)),
                 Value::text("present   "),
                 Value::number(-12.5),
                 Value::date(D(2000, 2, 29)),
                 Value::integer(7),
                 Value::text("nullable memo")};
  rows.push_back(full);

  Row nulls;  // every nullable field null, the rest empty
  // Value() also goes to AMOUNT, WHOLE, RATIO and ALIVE, which are not nullable, and is expected
  // back from them as well. COUNT, PRICE and WEIGHT get a zero instead. The name is given as 20
  // blanks because that is how an empty one reads back.
  nulls.values = {Value::text(std::string(20, ' ')),
                  Value(),
                  Value(),
                  Value(),
                  Value::integer(0),
                  Value(),
                  Value::date(Date{}),
                  Value::datetime(DateTime{}),
                  Value::currency(Currency{0}),
                  Value::number(0),
                  Value::text(""),
                  Value::binary(""),
                  Value::binary(""),
                  Value::binary(""),
                  Value(),
                  Value(),
                  Value(),
                  Value(),
                  Value()};
  // A deleted record still counts and still reads: ExpectRows wants record_count() to equal the
  // number of rows and compares this one's fields too.
  nulls.deleted = true;
  rows.push_back(nulls);

  // Each binary value takes the next seed, 10 to 27 over the six rows, so that non-empty contents
  // of RAW, PHOTO and BLOB differ and a mix-up between fields or rows shows.
  unsigned seed = 10;
  // The sizes cover an empty memo, a single byte, both sides of 64, and a length that does not fit
  // in 16 bits.
  for (size_t size : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{100000}}) {
    Row r = full;
    // Pads to the 20 places of NAME: "memo " takes 5 and the digits the rest, so 63 gets 13
    // blanks. The subtraction is unsigned and relies on the number having at most 15 digits.
    r.values[0] = Value::text("memo " + std::to_string(size) +
                              std::string(20 - 5 - std::to_string(size).size(), ' '));
    r.values[10] = Value::text(Text(size));
    r.values[11] = Value::binary(Bytes(size, seed++));
    r.values[12] = Value::binary(Bytes(size, seed++));
    r.values[13] = Value::binary(Bytes(size, seed++));
    r.values[18] = Value::text(Text(size));
    // Marks one record with live ones on both sides, so a deletion mark set on a neighbour would
    // be noticed.
    r.deleted = size == 64;
    rows.push_back(r);
  }
  return rows;
}

// What a value reads back as: C fields come back blank-padded to width.
Value Expected(const FieldDef& f, const Value& v) {
  // A null in a character field is not text, so it passes through unpadded; NNAME relies on this.
  if (f.type == FieldType::kCharacter && v.is_text()) {
    // Width counts bytes of the code page; every test text is one byte per
    // character there, so pad by characters.
    size_t chars = 0;
    // Skips UTF-8 continuation bytes, those of the form 10xxxxxx, so é counts once. "José Müller
    // €" gives 13 and gets 7 blanks in a field of 20. The text must not be longer than the field,
    // or the unsigned subtraction below wraps.
    for (unsigned char c : v.as_text()) chars += (c & 0xC0) != 0x80;
    return Value::text(v.as_text() + std::string(static_cast<size_t>(f.width) - chars, ' '));
  }
  return v;
}

// A failed ASSERT leaves only this function, and the calling test goes on. The table is closed on
// return, when t goes out of scope, so callers can open the path afresh.
void WriteRows(const std::string& path, TableVersion version, const std::vector<FieldDef>& fields,
               const std::vector<Row>& rows) {
  TableSpec spec;
  spec.version = version;
  spec.fields = fields;
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Create(path, spec, &t).ok());
  for (const Row& row : rows) {
    std::vector<std::pair<int, Value>> values;
    for (size_t i = 0; i < row.values.size(); ++i)
      values.emplace_back(static_cast<int>(i), row.values[i]);
    uint32_t recno = 0;
    // The record number comes back from Append and is what SetDeleted needs; deletion is a second
    // step after the record exists.
    Status s = t->Append(values, &recno);
    ASSERT_TRUE(s.ok()) << s.ToString();
    if (row.deleted) {
      ASSERT_TRUE(t->SetDeleted(recno, true).ok());
    }
  }
}

void ExpectRows(const std::string& path, const std::vector<FieldDef>& fields,
                const std::vector<Row>& rows) {
  std::unique_ptr<TableFile> t;
  Status s = TableFile::Open(path, OpenOptions{}, &t);
  ASSERT_TRUE(s.ok()) << s.ToString();
  // Has to stop here on a mismatch, because the loop below uses the row count as its range of
  // record numbers, which start at 1.
  ASSERT_EQ(t->record_count(), rows.size());
  for (uint32_t r = 1; r <= rows.size(); ++r) {
    bool deleted = false;
    ASSERT_TRUE(t->IsDeleted(r, &deleted).ok());
    EXPECT_EQ(deleted, rows[r - 1].deleted) << "record " << r;
    // A whole-record read decodes the common types on its own path; it
    // must give what the field-by-field read gives.
    std::vector<Value> record;
    bool record_deleted = false;
    s = t->ReadRecord(r, &record, &record_deleted);
    ASSERT_TRUE(s.ok()) << s.ToString();
    ASSERT_EQ(record.size(), fields.size());
    EXPECT_EQ(record_deleted, deleted) << "record " << r;
    for (size_t i = 0; i < fields.size(); ++i) {
      Value v;
      s = t->Read(r, static_cast<int>(i), &v);
      ASSERT_TRUE(s.ok()) << s.ToString();
      // Padding follows the width found in the opened table, not the one asked for in the field
      // list. EXPECT lets the loop go on, so one run reports every field that differs.
      EXPECT_EQ(v, Expected(t->fields()[i], rows[r - 1].values[i]))
          << "record " << r << " field " << fields[i].name << " kind " << kind_name(v.kind());
      EXPECT_EQ(record[i], v) << "record " << r << " field " << fields[i].name
                              << " read as part of the whole record";
    }
  }
}

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failure the
// output is still returned and compared.
std::string DumpOurs(const std::string& path) {
  int status = 0;
  std::string out = RunCommand(Quote(Xbdump()) + " " + Quote(path), &status);
  EXPECT_EQ(status, 0) << "xbdump failed on " << path;
  return out;
}

std::string DumpWith(const std::string& script, const std::string& path) {
  int status = 0;
  std::string out = RunCommand(
      Quote(SystemPython()) + " " + Quote(OracleScript(script)) + " " + Quote(path), &status);
  EXPECT_EQ(status, 0) << script << " failed on " << path;
  return out;
}

TEST(WrittenTables, EveryWritableTypeReadsBackInOursAndDbfread) {
  ScratchDir dir;
  const std::string path = dir.file("alltypes.dbf");
  const auto fields = AllTypes();
  const auto rows = AllTypeRows();
  WriteRows(path, TableVersion::kVisualFoxPro, fields, rows);
  ExpectRows(path, fields, rows);
  // Comes after our own read-back, so that part is checked even where the library is missing.
  if (!PythonHas("dbfread"))
    GTEST_SKIP() << "python3-dbfread is not installed for " << SystemPython();
  ExpectSameDump(DumpOurs(path), DumpWith("dbfread_dump.py", path), "alltypes");
}

TEST(WrittenTables, FoxPro2TableWithAsciiMemoPointersReadsInDbfread) {
  ScratchDir dir;
  const std::string path = dir.file("FOX2.DBF");
  const std::vector<FieldDef> fields = {
      F("NAME", FieldType::kCharacter, 15), F("NUM", FieldType::kNumeric, 8, 3),
      F("OK", FieldType::kLogical),         F("DAY", FieldType::kDate),
      F("TEXT", FieldType::kMemo),          F("PIC", FieldType::kGeneral)};
  std::vector<Row> rows;
  for (size_t size : {size_t{0}, size_t{1}, size_t{64}, size_t{100000}}) {
    Row r;
    // The literal is split after \xA7 because the following "a" is a hex digit and would be taken
    // into the escape. "ça va " has six characters, so size 64 gets seven blanks to fill 15.
    // Dividing by 8 needs at most three decimals, as NUM has: size 1 gives 0.125.
    r.values = {
        Value::text("\xC3\xA7"
                    "a va " +
                    std::to_string(size) + std::string(15 - 6 - std::to_string(size).size(), ' ')),
        Value::number(static_cast<double>(size) / 8),
        Value::logical(size % 2 == 0),
        Value::date(D(1950, 1, 2)),
        Value::text(Text(size)),
        Value::binary(Bytes(size, 5))};
    r.deleted = size == 1;
    rows.push_back(r);
  }
  WriteRows(path, TableVersion::kFoxPro2Memo, fields, rows);
  ExpectRows(path, fields, rows);
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &t).ok());
  // Reads the version from the reopened file, so it checks what was stored and not what was asked
  // for.
  EXPECT_EQ(static_cast<int>(t->version()), 0xF5);
  EXPECT_TRUE(t->has_memo_file());
  t.reset();
  if (!PythonHas("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
  ExpectSameDump(DumpOurs(path), DumpWith("dbfread_dump.py", path), "FOX2");
}

// python3-dbf 0.96 reads C N F L D M I T Y B of Visual FoxPro tables, but
// assigns null bits its own way: the tables here have no nulls.
std::vector<FieldDef> PyDbfTypes() {
  return {F("NAME", FieldType::kCharacter, 20), F("AMOUNT", FieldType::kNumeric, 10, 2),
          F("WHOLE", FieldType::kNumeric, 6),   F("ALIVE", FieldType::kLogical),
          F("BORN", FieldType::kDate),          F("NOTES", FieldType::kMemo),
          F("COUNT", FieldType::kInteger),      F("STAMP", FieldType::kDateTime),
          F("PRICE", FieldType::kCurrency),     F("WEIGHT", FieldType::kDouble, 8, 2)};
}

TEST(WrittenTables, PythonDbfReadsOurTable) {
  if (!PythonHas("dbf")) GTEST_SKIP() << "python3-dbf is not installed for " << SystemPython();
  ScratchDir dir;
  const std::string path = dir.file("pydbf.dbf");
  std::vector<Row> rows;
  for (size_t size : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{100000}}) {
    Row r;
    // Follows the order of PyDbfTypes(). Size 63 gives -31.5, 63, true, 1863-12-31, 13, 63000
    // milliseconds and 15.75. The remainders keep the year within 1800 to 1999 and the time within
    // one day, also for 100000. ExpectRows is not called here, so the name needs no padding.
    r.values = {Value::text("Fran\xC3\xA7oise " + std::to_string(size)),
                Value::number(-0.5 * size),
                Value::number(static_cast<double>(size)),
                Value::logical(size > 60),
                Value::date(D(1800 + static_cast<int>(size % 200), 12, 31)),
                Value::text(Text(size)),
                Value::integer(static_cast<int64_t>(size) - 50),
                Value::datetime(DateTime{D(1999, 1, 1), static_cast<int32_t>(size % 86400) * 1000}),
                Value::currency(Currency{static_cast<int64_t>(size) * 12345}),
                Value::number(size / 4.0)};
    r.deleted = size == 63;
    rows.push_back(r);
  }
  WriteRows(path, TableVersion::kVisualFoxPro, PyDbfTypes(), rows);
  ExpectSameDump(DumpOurs(path), DumpWith("pydbf_dump.py", path), "pydbf");
}

TEST(WrittenTables, TableWrittenByPythonDbfReadsInOurs) {
  if (!PythonHas("dbf")) GTEST_SKIP() << "python3-dbf is not installed for " << SystemPython();
  ScratchDir dir;
  const std::string path = dir.file("theirs.dbf");
  int status = 0;
  RunCommand(
      Quote(SystemPython()) + " " + Quote(OracleScript("pydbf_write.py")) + " " + Quote(path),
      &status);
  ASSERT_EQ(status, 0);
  const std::string ours = DumpOurs(path);
  // Trailing blanks count here: both keep them.
  ExpectSameDump(ours, DumpWith("pydbf_dump.py", path), "written by python3-dbf", false);
  // And one value checked by hand, so that a fault shared by both readers shows.
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &t).ok());
  Value v;
  // What record 2 holds is decided by pydbf_write.py, so a change to that script's rows must be
  // followed here.
  ASSERT_TRUE(t->Read(2, t->FieldIndex("name"), &v).ok());
  EXPECT_EQ(v, Value::text("Jos\xC3\xA9 M\xC3\xBCller "));
  ASSERT_TRUE(t->Read(2, t->FieldIndex("notes"), &v).ok());
  EXPECT_EQ(v, Value::text(std::string(5000, 'x')));
}

TEST(HandMadeTables, DBase3WithDbtReadsAsDbfreadReadsIt) {
#ifdef _WIN32
  GTEST_SKIP() << "the table is made by a Python script run with Linux's Python";
#endif
  ScratchDir dir;
  const std::string path = dir.file("d3.dbf");
  int status = 0;
  RunCommand(
      Quote(SystemPython()) + " " + Quote(OracleScript("make_dbase3.py")) + " " + Quote(path),
      &status);
  ASSERT_EQ(status, 0);
  std::unique_ptr<TableFile> t;
  Status s = TableFile::Open(path, OpenOptions{}, &t);
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(t->code_page(), 437);
  Value v;
  ASSERT_TRUE(t->Read(2, t->FieldIndex("notes"), &v).ok());
  std::string longer;
  // Gives 60 times 14, or 840 bytes, with a blank at the end that must survive the reading.
  for (int i = 0; i < 60; ++i) longer += "A longer note ";
  EXPECT_EQ(v, Value::text(longer)) << "a value running over several 512-byte blocks";
  ASSERT_TRUE(t->Read(3, t->FieldIndex("name"), &v).ok());
  EXPECT_EQ(v, Value::text("Caro\xC3\xA9     "));
  // dBASE memo files are read only here; the other fields still take values.
  EXPECT_EQ(t->Write(1, t->FieldIndex("notes"), Value::text("new")).code(), Code::kUnsupported);
  // Writes to the same record whose memo was just refused, showing that the refusal leaves the
  // table usable. The file itself changes, so both dumps below are taken with the new age.
  ASSERT_TRUE(t->Write(1, t->FieldIndex("age"), Value::number(88)).ok());
  ASSERT_TRUE(t->Read(1, t->FieldIndex("age"), &v).ok());
  EXPECT_EQ(v, Value::number(88));
  // Closes the table before the two dump programs open the same path.
  t.reset();
  if (!PythonHas("dbfread")) GTEST_SKIP() << "python3-dbfread is not installed";
  ExpectSameDump(DumpOurs(path), DumpWith("dbfread_dump.py", path), "dBASE III");
}

}  // namespace
}  // namespace orv::table::testing
