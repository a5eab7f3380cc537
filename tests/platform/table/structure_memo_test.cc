// Structure changes keep every value; memo values are rewritten in place
// when they fit and appended when they grow; text converts between the
// code page and UTF-8 without loss.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/table/codepage.h"
#include "platform/table/table.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

// Runs xbdump on the table at `path` and returns its output, the form in which the tests below
// compare tables. A failed run is recorded with EXPECT, as ASSERT needs a void function, so the
// caller goes on with whatever was printed.
std::string Dump(const std::string& path) {
  int status = 0;
  std::string out = RunCommand(Quote(Xbdump()) + " " + Quote(path), &status);
  EXPECT_EQ(status, 0);
  return out;
}

// Drops `field` from every record of a dump, so that dumps before and
// after a structure change compare.
std::string Without(const std::string& dump, const std::string& field) {
  std::string out;
  // The output of one call is the input of the next when several fields are dropped, so what is
  // built here must stay valid JSON with one record per line.
  for (Json& j : ParseLines(dump)) {
    // Erasing a field the record lacks changes nothing. A dump that never had the field can
    // therefore go through the same formatting as one that did, and the two strings compare.
    j.o["fields"].o.erase(field);
    out += "{\"recno\": " + std::to_string(static_cast<int>(j.get("recno")->n)) +
           ", \"deleted\": " + (j.get("deleted")->b ? "true" : "false") + ", \"fields\": {";
    bool first = true;
    for (const auto& [name, v] : j.get("fields")->o) {
      if (!first) out += ", ";
      first = false;
      out += "\"" + name + "\": ";
      switch (v.type) {
        case Json::Type::Null:
          out += "null";
          break;
        case Json::Type::Bool:
          out += v.b ? "true" : "false";
          break;
        case Json::Type::Number:
          out += std::to_string(v.n);
          break;
        case Json::Type::String: {
          out += "\"";
          // Quotes, backslashes and line ends are escaped again because parsing removed their
          // escapes. A raw line feed would split the record in two for ParseLines.
          for (char c : v.s) {
            if (c == '"' || c == '\\') out += '\\';
            if (c == '\r') {
              out += "\\r";
              continue;
            }
            if (c == '\n') {
              out += "\\n";
              continue;
            }
            out += c;
          }
          out += "\"";
          break;
        }
        // Binary values come as an object holding base64 text, whose letters need no escaping.
        case Json::Type::Object:
          out += "{\"base64\": \"" + v.get("base64")->s + "\"}";
          break;
        default:
          break;
      }
    }
    out += "}}\n";
  }
  return out;
}

// Creates a table of 40 records whose values differ in length and content, so that a mixed-up or
// cut value shows in a dump. ASSERT leaves just this function: a caller still runs on after a
// failure here.
void MakeFamily(const std::string& path, TableVersion version) {
  TableSpec spec;
  spec.version = version;
  FieldDef name{"NAME", FieldType::kCharacter, 16};
  FieldDef born{"BORN", FieldType::kDate, 8};
  FieldDef notes{"NOTES", FieldType::kMemo, 4};
  FieldDef photo{"PHOTO", FieldType::kGeneral, 4};
  FieldDef id{"ID", FieldType::kInteger, 4};
  id.autoincrement = true;
  spec.fields = {name, born, notes, photo};
  // ID goes last and only into the Visual FoxPro table, so field numbers 0 to 3 used below are the
  // same for both versions.
  if (version == TableVersion::kVisualFoxPro) spec.fields.push_back(id);
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Create(path, spec, &t).ok());
  // Record i = 0 gets an empty memo and an empty photo; i = 39 gets 1443 bytes of notes and 429
  // bytes of photo.
  for (int i = 0; i < 40; ++i) {
    uint32_t r;
    ASSERT_TRUE(
        t->Append(
             {{0, Value::text("Person " + std::to_string(i))},
              {1, Value::date(Date{static_cast<int16_t>(1850 + i), 5, 6})},
              {2, Value::text(std::string(static_cast<size_t>(i * 37), 'n'))},
              {3, Value::binary(std::string(static_cast<size_t>(i * 11), static_cast<char>(i)))}},
             &r)
            .ok());
    // Marks six records as deleted (i = 3, 10, 17, 24, 31, 38), so the dumps also show whether the
    // deleted flags survive.
    if (i % 7 == 3) {
      ASSERT_TRUE(t->SetDeleted(r, true).ok());
    }
  }
}

// The parameter is the table version. The two versions differ in their field list too: five fields
// with ID, four without.
class StructureChange : public ::testing::TestWithParam<TableVersion> {};

TEST_P(StructureChange, AddThenDropColumnKeepsEveryValue) {
  ScratchDir dir;
  const std::string path = dir.file("family.dbf");
  MakeFamily(path, GetParam());
  const std::string before = Dump(path);

  FieldDef added{"PLACE", FieldType::kCharacter, 12};
  ASSERT_TRUE(AddColumn(path, added).ok());
  const std::string with_place = Dump(path);
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &t).ok());
  ASSERT_EQ(t->fields().size(), GetParam() == TableVersion::kVisualFoxPro ? 6u : 5u);
  EXPECT_EQ(t->fields().back().name, "PLACE");
  EXPECT_EQ(static_cast<int>(t->version()), static_cast<int>(GetParam()));
  // The new column is blank everywhere and takes values.
  Value v;
  // The lower-case name must find PLACE: field lookup ignores case.
  ASSERT_TRUE(t->Read(5, t->FieldIndex("place"), &v).ok());
  // Character fields read back padded to their full width, so blank means 12 spaces, not an empty
  // string.
  EXPECT_EQ(v, Value::text(std::string(12, ' ')));
  // Must come before DropColumn: a structure change is refused with kLocked while the table is
  // open.
  t.reset();
  EXPECT_EQ(Without(with_place, "PLACE"), Without(before, "PLACE"));

  // PHOTO still keeps its values in the memo file, so this first drop must leave them readable;
  // the dump that follows checks it.
  ASSERT_EQ(DropColumn(path, "notes").code(), Code::kOk);
  const std::string without_notes = Dump(path);
  EXPECT_EQ(Without(without_notes, "PLACE"), Without(Without(before, "NOTES"), "PLACE"));
  // Dropping the last memo fields removes the memo file.
  ASSERT_TRUE(DropColumn(path, "PHOTO").ok());
  EXPECT_FALSE(std::filesystem::exists(dir.file("family.fpt")));
  EXPECT_EQ(Without(Without(Dump(path), "PLACE"), "ID"),
            Without(Without(Without(Without(before, "NOTES"), "PHOTO"), "PLACE"), "ID"));
  if (GetParam() == TableVersion::kVisualFoxPro) {
    // Autoincrement numbers go on where they were.
    ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &t).ok());
    uint32_t r;
    ASSERT_TRUE(t->AppendBlank(&r).ok());
    ASSERT_TRUE(t->Read(r, t->FieldIndex("ID"), &v).ok());
    // The 40 records of MakeFamily took 1 to 40. A counter reset by the structure changes would
    // give a lower number here.
    EXPECT_EQ(v, Value::integer(41));
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, StructureChange,
                         ::testing::Values(TableVersion::kVisualFoxPro, TableVersion::kFoxPro2Memo),
                         [](const auto& info) {
                           // Test names may hold only letters and digits, and must differ between
                           // parameters.
                           return info.param == TableVersion::kVisualFoxPro
                                      ? std::string("VisualFoxPro")
                                      : std::string("FoxPro2");
                         });

TEST(StructureChangeErrors, RefusedWhileOpenOrWhenNamesClash) {
  ScratchDir dir;
  const std::string path = dir.file("family.dbf");
  MakeFamily(path, TableVersion::kVisualFoxPro);
  // Clashes with NAME although the case differs.
  FieldDef dup{"name", FieldType::kCharacter, 3};
  EXPECT_EQ(AddColumn(path, dup).code(), Code::kExists);
  EXPECT_EQ(DropColumn(path, "nosuch").code(), Code::kNotFound);
  std::unique_ptr<TableFile> open;
  ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &open).ok());
  FieldDef extra{"EXTRA", FieldType::kLogical, 1};
  EXPECT_EQ(AddColumn(path, extra).code(), Code::kLocked) << "needs the table closed everywhere";
  // Closing the table releases it. The same call then succeeds, which also shows that the refused
  // one did not add the column.
  open.reset();
  EXPECT_TRUE(AddColumn(path, extra).ok());
}

TEST(Memo, FittingValueIsRewrittenInPlaceGrowingValueAppended) {
  ScratchDir dir;
  const std::string path = dir.file("m.dbf");
  TableSpec spec;
  spec.fields = {FieldDef{"NOTES", FieldType::kMemo, 4}};
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Create(path, spec, &t).ok());
  uint32_t r1, r2;
  ASSERT_TRUE(t->Append({{0, Value::text(std::string(100, 'a'))}}, &r1).ok());
  ASSERT_TRUE(t->Append({{0, Value::text("second")}}, &r2).ok());
  const auto memo_size = [&] { return std::filesystem::file_size(dir.file("m.fpt")); };
  // Taken after both appends, so growth from here on can come only from the rewrites of the first
  // value.
  const auto size_before = memo_size();
  // 100 bytes + 8 take two 64-byte blocks: 120 bytes still fit.
  ASSERT_TRUE(t->Write(r1, 0, Value::text(std::string(120, 'b'))).ok());
  EXPECT_EQ(memo_size(), size_before) << "rewritten in place";
  // 121 + 8 = 129 bytes, one more than two blocks hold, and the second record's value was appended
  // after this one.
  ASSERT_TRUE(t->Write(r1, 0, Value::text(std::string(121, 'c'))).ok());
  EXPECT_GT(memo_size(), size_before) << "appended";
  Value v;
  ASSERT_TRUE(t->Read(r1, 0, &v).ok());
  EXPECT_EQ(v, Value::text(std::string(121, 'c')));
  ASSERT_TRUE(t->Read(r2, 0, &v).ok());
  EXPECT_EQ(v, Value::text("second")) << "the neighbour's blocks are untouched";
  ASSERT_TRUE(t->Write(r1, 0, Value::text("")).ok());
  // An emptied memo must read as empty text.
  ASSERT_TRUE(t->Read(r1, 0, &v).ok());
  EXPECT_EQ(v, Value::text(""));
  // A shorter value in place must not leave the old tail readable.
  ASSERT_TRUE(t->Write(r2, 0, Value::text("2")).ok());
  ASSERT_TRUE(t->Read(r2, 0, &v).ok());
  EXPECT_EQ(v, Value::text("2"));
}

TEST(CodePages, RoundTripEveryByteAndKnownLetters) {
  struct Letter {
    int page;
    unsigned char byte;
    const char* utf8;
  };
  const Letter kLetters[] = {
      {437, 0x82, "\xC3\xA9"},       // é
      {850, 0x9B, "\xC3\xB8"},       // ø
      {852, 0xA5, "\xC4\x85"},       // ą
      {866, 0x80, "\xD0\x90"},       // А
      {1250, 0x8A, "\xC5\xA0"},      // Š
      {1251, 0xC0, "\xD0\x90"},      // А
      {1252, 0x80, "\xE2\x82\xAC"},  // €
  };
  for (const Letter& l : kLetters) {
    const CodePage page = CodePage::FromNumber(l.page);
    // ASSERT, since the conversions below mean nothing for an unknown page.
    ASSERT_TRUE(page.known()) << l.page;
    std::string utf8;
    page.ToUtf8(std::string(1, static_cast<char>(l.byte)), &utf8);
    EXPECT_EQ(utf8, l.utf8) << "cp" << l.page;
    EXPECT_EQ(page.FromUtf8(l.utf8), std::string(1, static_cast<char>(l.byte))) << "cp" << l.page;
    std::string all;
    // `b` is an int because an unsigned char would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::string through;
    page.ToUtf8(all, &through);
    // Holds only if all 256 bytes, unassigned ones included, turn into distinct UTF-8 sequences
    // that convert back.
    EXPECT_EQ(page.FromUtf8(through), all) << "cp" << l.page << " loses a byte";
  }
  // What a page cannot hold becomes '?'.
  EXPECT_EQ(CodePage::FromNumber(1252).FromUtf8("a\xD0\x90z"), "a?z");
  // A known mark decides the page and the second argument is ignored; with mark 0, on the next
  // line, that argument is the answer.
  EXPECT_EQ(CodePage::FromMark(0x03, 850).number(), 1252);
  EXPECT_EQ(CodePage::FromMark(0x00, 850).number(), 850);
  EXPECT_EQ(CodePage::FromMark(0xC8, 850).number(), 1250);
}

// Text is scanned for non-ASCII bytes many bytes at a time: a letter at any
// place of a value of any length must still be converted.
TEST(CodePages, LetterAtAnyPlaceOfAnyLengthIsConverted) {
  const CodePage cp1252 = CodePage::FromNumber(1252);
  for (size_t length = 1; length <= 140; ++length) {
    std::string ascii(length, 'a');
    // The prefix shows that ToUtf8 appends to its output and does not replace it, here for text
    // that needs no conversion.
    std::string out = "kept ";
    cp1252.ToUtf8(ascii, &out);
    ASSERT_EQ(out, "kept " + ascii) << "length " << length;
    for (size_t at = 0; at < length; ++at) {
      std::string bytes = ascii;
      bytes[at] = '\xE9';  // é
      // Without this the result would be appended to that of the previous round.
      out.clear();
      cp1252.ToUtf8(bytes, &out);
      // The letter grows from one byte to two and its neighbours stay: length 3 with the letter at
      // 1 gives "a", the two bytes, "a".
      ASSERT_EQ(out, std::string(at, 'a') + "\xC3\xA9" + std::string(length - at - 1, 'a'))
          << "length " << length << ", letter at " << at;
    }
  }
}

TEST(CodePages, TableTextIsStoredInItsCodePage) {
  ScratchDir dir;
  const std::string path = dir.file("cp.dbf");
  TableSpec spec;
  spec.code_page_mark = 0x65;  // cp866
  spec.fields = {FieldDef{"NAME", FieldType::kCharacter, 6},
                 FieldDef{"NOTES", FieldType::kMemo, 4}};
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Create(path, spec, &t).ok());
  uint32_t r;
  const std::string ivan = "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD";  // Иван
  // The name is 8 bytes in UTF-8 but 4 in cp866, so it fits the 6-byte field only if it is
  // converted before its length is measured.
  ASSERT_TRUE(t->Append({{0, Value::text(ivan)}, {1, Value::text(ivan)}}, &r).ok());
  EXPECT_EQ(t->code_page(), 866);
  // Closes the table before its file is read directly, so the check does not depend on what an
  // open table still holds back.
  t.reset();
  // On disk: one byte per letter, in cp866.
  std::string raw(2000, '\0');
  {
    std::ifstream in(path, std::ios::binary);
    in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
    // A file shorter than the buffer ends the read early; gcount tells how many bytes are real,
    // and the zero filling is cut off.
    raw.resize(static_cast<size_t>(in.gcount()));
  }
  // The four letters and the two blanks that pad NAME to 6 bytes.
  EXPECT_NE(raw.find("\x88\xA2\xA0\xAD  "), std::string::npos);
  ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &t).ok());
  Value v;
  ASSERT_TRUE(t->Read(1, 0, &v).ok());
  // Padding is counted in stored bytes: 4 letters leave 2 blanks, though the text read back is 10
  // bytes of UTF-8.
  EXPECT_EQ(v, Value::text(ivan + "  "));
  ASSERT_TRUE(t->Read(1, 1, &v).ok());
  // Memo text has no fixed width, so it returns without padding.
  EXPECT_EQ(v, Value::text(ivan));
}

}  // namespace
}  // namespace orv::table::testing
