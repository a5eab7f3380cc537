// mksample: writes the bundled sample table data/sample/family.dbf (+ .fpt)
// with this engine: a small family with dates of birth and notes.
//
//   mksample FOLDER    replaces FOLDER/family.dbf and FOLDER/family.fpt
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/command_line.h"
#include "platform/table/table.h"

namespace {

using orv::Date;
using orv::Value;
using namespace orv::table;

// The casts are needed because braces refuse to narrow an int. The arguments have to fit already:
// year in 16 bits, month and day in 8.
Date D(int y, int m, int d) {
  return Date{static_cast<int16_t>(y), static_cast<int8_t>(m), static_cast<int8_t>(d)};
}

// The rows of `people` fill this by position, so a member added or moved here means changing each
// row there too.
struct Person {
  const char* surname;
  const char* given;
  Date born;
  Value died;  // null while alive or unknown
  const char* place;
  bool living;
  const char* notes;
};

int Fail(const Status& s) {
  std::fprintf(stderr, "mksample: %s\n", s.ToString().c_str());
  return orv::cli::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  orv::cli::Parser parser(
      "mksample", "FOLDER",
      "Writes the bundled sample table FOLDER/family.dbf (+ .fpt), replacing it.");
  parser.SetArgumentCount(1, 1);
  const auto outcome = parser.Parse(argc, argv);
  if (outcome != orv::cli::Parser::Outcome::kRun) return parser.Answer(outcome);
  const std::string folder = parser.arguments().front();
  const std::string dbf = folder + "/family.dbf";
  // Both files go before the new table is created, so no old memo text stays beside it. The
  // results are ignored because on a first run there is nothing to remove.
  std::remove(dbf.c_str());
  std::remove((folder + "/family.fpt").c_str());

  // Records are appended below without field 0, which leaves the number to the table.
  FieldDef id{"ID", FieldType::kInteger, 4};
  id.autoincrement = true;
  FieldDef died{"DIED", FieldType::kDate, 8};
  died.nullable = true;
  TableSpec spec;
  spec.version = TableVersion::kVisualFoxPro;
  spec.code_page_mark = 0x03;  // Windows-1252
  // The order here fixes the field numbers used in the Append calls: ID is 0, SURNAME 1, up to
  // NOTES at 8. Moving a field means renumbering those calls.
  spec.fields = {id,
                 {"SURNAME", FieldType::kCharacter, 20},
                 {"GIVEN", FieldType::kCharacter, 20},
                 {"BORN", FieldType::kDate, 8},
                 died,
                 {"PLACE", FieldType::kCharacter, 24},
                 {"LIVING", FieldType::kLogical, 1},
                 {"GENERATION", FieldType::kNumeric, 2},
                 {"NOTES", FieldType::kMemo, 4}};

  // Accented letters are written as UTF-8 bytes, for example \xC3\xBC in the first name of the
  // fifth row. A hex escape takes in any hex digit after it, so a letter from a to f directly
  // behind one needs the literal split in two.
  const std::vector<Person> people = {
      {"de Vries", "Hendrik Jan", D(1902, 4, 17), Value::date(D(1979, 11, 2)), "Zwolle", false,
       "Schoolteacher in Zwolle for forty years.\r\nMarried Aaltje Bakker in 1927."},
      {"Bakker", "Aaltje", D(1905, 9, 3), Value::date(D(1991, 1, 30)), "Kampen", false,
       "Kept the family bible; the birth dates here come from it."},
      {"de Vries", "Geertruida", D(1929, 6, 21), Value(), "Zwolle", true, ""},
      {"de Vries", "Johannes", D(1931, 2, 8), Value::date(D(2004, 8, 15)), "Deventer", false,
       "Emigrated to Canada in 1953, came back in 1961."},
      {"M\xC3\xBCller", "Ren\xC3\xA9", D(1930, 12, 1), Value(), "K\xC3\xB6ln", true,
       "Married Geertruida in 1955. Photos of the wedding are in the second album."},
      {"de Vries", "Pieter", D(1958, 3, 30), Value(), "Groningen", true,
       "Started this family tree in 1998."},
  };
  std::unique_ptr<TableFile> t;
  Status s = TableFile::Create(dbf, spec, &t);
  if (!s.ok()) return Fail(s);
  // Runs parallel to `people` by index, so a person added there needs an entry at the same place
  // here.
  int generation[] = {1, 1, 2, 2, 2, 3};
  for (size_t i = 0; i < people.size(); ++i) {
    const Person& p = people[i];
    uint32_t recno = 0;
    // Pairs of field number and value. `died` is passed as it is, since it is already a Value and
    // may be null.
    s = t->Append({{1, Value::text(p.surname)},
                   {2, Value::text(p.given)},
                   {3, Value::date(p.born)},
                   {4, p.died},
                   {5, Value::text(p.place)},
                   {6, Value::logical(p.living)},
                   {7, Value::number(generation[i])},
                   {8, Value::text(p.notes)}},
                  &recno);
    if (!s.ok()) return Fail(s);
  }
  // A record removed from the tree, still in the file with its deletion mark.
  uint32_t recno = 0;
  // Only three fields are given; the rest are left to the table. The record number that comes back
  // is what the deletion mark below needs, so the append has to come first.
  s = t->Append({{1, Value::text("Onbekend")},
                 {2, Value::text("N.N.")},
                 {8, Value::text("Duplicate entry.")}},
                &recno);
  if (!s.ok()) return Fail(s);
  s = t->SetDeleted(recno, true);
  if (!s.ok()) return Fail(s);
  return 0;
}
