/*
 * Checks how captions for names, places and exhibits are put together, first through plain string
 * functions, then through Captions working on a small set of tables. The fixture writes DBF tables
 * to a temporary folder, opens them under aliases in one session and gives that session to
 * captions_. The tests then change settings, report flags or table rows and compare the text that
 * comes back. Such changes last until the end of a test, so the order of steps inside a test
 * matters.
 */
#include "genealogy/captions.h"

#include <gtest/gtest.h>

#include "genealogy/dmsoundex.h"
#include "platform/table/index.h"
#include "temp_folder.h"

namespace orv::genealogy {
namespace {

using table::FieldDef;
using table::FieldType;

// In a full date the first digit must be 1, the next four are the year and the last picks the
// marker. 11900010102 splits into 1, 1900 and a final 2, which gives gc_c and so "c 1900". Final
// digits 0, 1, 2 and 4 use the markers set here; 3 and 9 give a blank, 5 and 7 give ">", 6 gives
// "|".
TEST(CaptionText, Yearonly) {
  DateMarkers m;
  m.gc_b = "bef ";
  m.gc_s = "say ";
  m.gc_c = "c ";
  m.gc_a = "aft ";
  // An unusable year gives five blanks, the width of a blank marker plus four digits. A short year
  // is padded: "1190" leaves "190", so the result is " 190 ". The " 0x1" case keeps a lenient
  // number parser from accepting blanks or hex.
  const struct {
    const char* date;
    const char* out;
  } cases[] = {
      {"11900010103", " 1900"},  {"11900010100", "bef 1900"}, {"11900010101", "say 1900"},
      {"11900010102", "c 1900"}, {"11900010104", "aft 1900"}, {"11900010105", ">1900"},
      {"11900010107", ">1900"},  {"11900010106", "|1900"},    {"11900010109", " 1900"},
      {"01900010103", " <?> "},  {"10000000003", "     "},    {"", "     "},
      {"1190", " 190 "},         {"1abcd000003", "     "},    {"1 0x1000003", "     "},
  };
  for (const auto& c : cases) EXPECT_EQ(yearonly(c.date, m), c.out) << c.date;
}

// The result is trimmed at both ends. In "hidden} shown {cut" the text up to "}" goes first, and
// the "{" left over then cuts the rest, although a "{" in a string without "}" stays as it is.
TEST(CaptionText, Nosensi) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"John {secret} Smith", "John Smith"},  // the blank after "}" goes with it
      {"John {secret}Smith", "John Smith"},
      {"  plain text  ", "plain text"},
      {"only { open", "only { open"},  // needs both braces to do anything
      {"a {x} b {y} c", "a b c"},
      {"hidden} shown {cut", "shown"},  // "}" first: all before it goes
      {"x}y{z", "y"},
      {"{all}", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(nosensi(c.in), c.out) << c.in;
}

TEST(CaptionText, Getname) {
  EXPECT_EQ(Getname("one", 1), "");  // no delimiter: field 1 is empty
  EXPECT_EQ(Getname("one", 2), "");
  // Fields count from 1 and the default delimiter is the three characters "$!&". A number past the
  // last field gives an empty string, as does 0.
  EXPECT_EQ(Getname("a$!&b$!&c", 1), "a");
  EXPECT_EQ(Getname("a$!&b$!&c", 2), "b");
  EXPECT_EQ(Getname("a$!&b$!&c", 3), "c");
  EXPECT_EQ(Getname("a$!&b$!&c", 4), "");
  EXPECT_EQ(Getname("aXbxc", 2, "x"), "b");  // delimiter found ignoring case
  EXPECT_EQ(Getname("p,t,g", 3, ","), "g");
  EXPECT_EQ(Getname("p,t,g", 0, ","), "");
}

// The position of a label in the comma list picks the part: Surname is the fifth label, so it
// takes parts[4]. Labels are trimmed and compared ignoring case, and the blanks around an empty
// part shrink to one.
TEST(CaptionText, FormatCaptionTemplateAndLifeSpan) {
  NameParts parts = {"Dr.", "", "John", "", "Smith", "Jr.", "", "", ""};
  const std::string labels = "Prefix, Title ,Given,Middle,Surname,Suffix,Nick,Other,Alias";
  EXPECT_EQ(FormatCaptionTemplate(parts, "[Given] [MIDDLE] [Surname], [suffix]", labels),
            "John Smith, Jr.");
  // A token that matches no label is part 1; "()" of an empty part goes.
  EXPECT_EQ(FormatCaptionTemplate(parts, "[Unknown] [Surname] ([Nick])", labels), "Dr. Smith");
  EXPECT_EQ(FormatCaptionTemplate(parts, "[Given]   [Given]", labels), "John John");
  EXPECT_EQ(FormatCaptionTemplate(parts, "[Given] ([Nick]) [Surname]", labels), "John Smith");
  EXPECT_EQ(FormatCaptionTemplate(parts, "no tokens", labels), "no tokens");

  EXPECT_EQ(LifeSpan("1900", "1980"), "(1900-1980)");
  // A missing death year leaves the hyphen and three blanks, while a missing birth year drops the
  // hyphen too.
  EXPECT_EQ(LifeSpan("1900", ""), "(1900-   )");
  EXPECT_EQ(LifeSpan("", "1980"), "(1980)");
  EXPECT_EQ(LifeSpan("", ""), "");
}

// A tiny genealogy database: two people, a name style, name parts, places.
class CaptionsTest : public ::testing::Test {
 protected:
  // Values go to fields by position, so each row must follow the order of the field list. The
  // ASSERT macros need a void function, and a failure returns from Make alone, not from SetUp.
  void Make(const std::string& alias, std::vector<FieldDef> fields,
            const std::vector<std::vector<Value>>& rows, std::vector<table::TagSpec> tags) {
    table::TableSpec spec;
    spec.version = table::TableVersion::kFoxPro2;
    spec.fields = std::move(fields);
    const std::string path = dir_.Sub(alias + ".dbf");
    std::unique_ptr<table::TableFile> file;
    ASSERT_TRUE(table::TableFile::Create(path, spec, &file).ok());
    for (const auto& row : rows) {
      std::vector<std::pair<int, Value>> values;
      for (size_t i = 0; i < row.size(); ++i) values.emplace_back(static_cast<int>(i), row[i]);
      uint32_t recno = 0;
      ASSERT_TRUE(file->Append(values, &recno).ok());
    }
    if (!tags.empty()) {
      ASSERT_TRUE(table::CreateIndex(*file, tags).ok());
    }
    // Releases the creating handle before the session opens the same path.
    file.reset();
    ASSERT_TRUE(session_.Use(path, alias, {}).ok());
  }
  static FieldDef N(const char* name, int width = 10) {
    return FieldDef{.name = name, .type = FieldType::kNumeric, .width = width};
  }
  static FieldDef C(const char* name, int width = 40) {
    return FieldDef{.name = name, .type = FieldType::kCharacter, .width = width};
  }
  static FieldDef L(const char* name) {
    return FieldDef{.name = name, .type = FieldType::kLogical, .width = 1};
  }
  static table::TagSpec Tag(const char* name, const char* expression, const char* filter = "") {
    return table::TagSpec{.name = name, .expression = expression, .for_expression = filter};
  }
  static Value n(double d) { return Value::number(d); }
  static Value t(const char* s) { return Value::text(s); }
  static Value b(bool v) { return Value::logical(v); }

  // Runs anew for each test on a new fixture, so replaced rows and changed settings don't reach
  // the next test. The filter on PRIMNAME keeps alias 3 out of that index, while NPER holds both
  // names of person 10.
  void SetUp() override {
    // Names: 1 John Smith (person 10, primary), 2 Mary Doe (person 20),
    // 3 an alias of person 10, 4 a name of a person that does not exist.
    Make("file_n", {N("RECNO"), N("NPER"), N("STYLEID", 5), L("INFG"), L("INFS"), L("PRIM")},
         {{n(1), n(10), n(1), b(false), b(true), b(true)},
          {n(2), n(20), n(1), b(false), b(false), b(true)},
          {n(3), n(10), n(1), b(false), b(false), b(false)},
          {n(4), n(99), n(1), b(false), b(false), b(true)}},
         {Tag("byrecno", "recno"), Tag("PRIMNAME", "nper", "prim"), Tag("NPER", "nper")});
    Make("ss1",
         {N("PER_NO"), N("REF_ID"), C("REFERENCE", 20), N("DSID", 3), C("PBIRTH", 20),
          C("PDEATH", 20)},
         {{n(10), n(7), t("JS-1"), n(2), t("11900010103"), t("11980010103")},
          {n(20), n(8), t(""), n(2), t(""), t("11950010100")}},
         {Tag("per_no", "per_no")});
    // The row holds no person number, yet GetID with kind 2 gives 55 for person 10: the person
    // doesn't choose the row.
    Make("family", {N("REF_ID"), N("DSID", 3)}, {{n(55), n(4)}}, {});
    Make("file_st",
         {N("STYLEID", 5), C("ST_OUTPUT", 60), C("SRNAMEDISP", 60), C("ST_DISPLAY", 120)},
         {{n(1), t("[Prefix] [Given] [Surname] [Suffix]"), t("[Surname], [Given]"),
           t("Prefix,Title,Given,Middle,Surname,Suffix,Nick,Other,Alias")},
          {n(2), t("[Nom] [Prenom]"), t(""), t("Prefixe,Titre,Prenom,Milieu,Nom,Suffixe")}},
         {Tag("styleid", "styleid")});
    // Name parts (type): 1 prefix, 3 given, 5 surname, 6 suffix, 7 nick.
    Make("file_npv", {N("RECNO"), N("UID"), N("TYPE", 2)},
         {{n(1), n(100), n(3)},
          {n(1), n(101), n(5)},
          {n(1), n(102), n(6)},
          {n(1), n(103), n(1)},
          {n(2), n(200), n(3)},
          {n(2), n(201), n(5)},
          {n(2), n(202), n(1)}},
         {Tag("personname", "recno")});
    // The text is reached in two steps: file_npv gives the UID and type for a name, and the UID
    // leads to the value here. One leading "-" marks a part as excluded unless settings show it;
    // "--" keeps it out even then.
    Make("file_nd", {N("UID"), C("VALUE", 60)},
         {{n(100), t("John {the elder}")},
          {n(101), t("Smith")},
          {n(102), t("-Jr.")},
          {n(103), t("--Sir")},
          {n(200), t("Mary")},
          {n(201), t("Doe")},
          {n(202), t("Dr.")}},
         {Tag("uid", "uid")});
    // Place 5: Springfield, -Ohio (state), --USA (country); place 6: Paris, France.
    Make("file_ppv", {N("RECNO"), N("UID"), N("TYPE", 2)},
         {{n(5), n(1), n(1)},
          {n(5), n(2), n(5)},
          {n(5), n(3), n(6)},
          {n(6), n(4), n(1)},
          {n(6), n(5), n(5)},
          {n(6), n(6), n(6)}},
         {Tag("recno", "recno")});
    Make("file_pd", {N("UID"), C("VALUE", 60)},
         {{n(1), t("Springfield")},
          {n(2), t("-Ohio")},
          {n(3), t("--USA")},
          {n(4), t("Paris {home}")},
          {n(5), t("Ile de France")},
          {n(6), t("France")}},
         {Tag("uid", "uid")});
    Make("file_i",
         {C("XNAME"), N("ID_PERSON"), N("ID_EVENT"), N("ID_SOURCE"), N("ID_REPOS"), N("ID_CIT"),
          N("ID_PLACE")},
         {{t("Portrait "), n(10), n(0), n(0), n(0), n(0), n(0)},
          {t(""), n(0), n(3), n(0), n(0), n(0), n(0)},
          {t("Town"), n(0), n(0), n(0), n(0), n(0), n(6)},
          {t("Misc"), n(0), n(0), n(0), n(0), n(0), n(0)},
          {t("Lost"), n(42), n(0), n(0), n(0), n(0), n(0)}},
         {});
    captions_.gcpathsysdata = dir_.Sub("");
    // The two lookup tables are created but not opened in the session; Captions opens them itself
    // when it needs an abbreviation.
    table::TableSpec lookup;
    lookup.fields = {C("NAME", 30), C("COUNTRY", 5), C("ABBREV", 5)};
    std::unique_ptr<table::TableFile> f;
    ASSERT_TRUE(table::TableFile::Create(dir_.Sub("abbrevstate.dbf"), lookup, &f).ok());
    uint32_t r = 0;
    ASSERT_TRUE(f->Append({{0, t("ILE DE FRANCE")}, {1, t("FR")}, {2, t("IDF")}}, &r).ok());
    // The same name without blanks, under another country: a lookup that dropped blanks and
    // ignored the country could return XX.
    ASSERT_TRUE(f->Append({{0, t("ILEDEFRANCE")}, {1, t("CA")}, {2, t("XX")}}, &r).ok());
    f.reset();
    lookup.fields = {C("NAME", 30), C("ABBREV2", 2)};
    ASSERT_TRUE(table::TableFile::Create(dir_.Sub("_Country.dbf"), lookup, &f).ok());
    ASSERT_TRUE(f->Append({{0, t("FRANCE")}, {1, t("FR")}}, &r).ok());
  }

  // Members are destroyed in reverse order: captions_ goes before the session_ it refers to, and
  // session_ before the folder that holds its tables.
  testing::TempFolder dir_;
  table::Session session_;
  Captions captions_{session_};
};

TEST_F(CaptionsTest, RetrievePersonCaptionsAndLifeSpans) {
  std::string span;
  // The sensitive part of the given name and the excluded suffix go.
  EXPECT_EQ(captions_.RetrievePerson(1, false, &span), "John Smith (1900-1980)");
  EXPECT_EQ(span, "(1900-1980)");
  EXPECT_EQ(captions_.RetrievePerson(1, true, &span), "John Smith");
  EXPECT_EQ(captions_.RetrievePerson(1, false, nullptr, true), "Smith, John (1900-1980)");
  // Only a death year (with its qualifier mark).
  EXPECT_EQ(captions_.RetrievePerson(2, false, &span), "Dr. Mary Doe (<1950)");
  EXPECT_EQ(span, "(<1950)");
  // A person that does not exist: no years.
  EXPECT_EQ(captions_.RetrievePerson(4, false, &span), "");
  // span still held "(<1950)" from the call before, so this shows that it is overwritten even when
  // there are no years.
  EXPECT_EQ(span, "");
  EXPECT_EQ(captions_.RetrievePerson(77), "Unknown");
  EXPECT_EQ(captions_.RetrievePerson(77, true), "");
  // Only a birth year.
  table::Cursor* people = session_.Find("ss1");
  ASSERT_TRUE(people->GoTo(1).ok());
  ASSERT_TRUE(people->Replace("PDEATH", Value::text("")).ok());
  EXPECT_EQ(captions_.RetrievePerson(1), "John Smith (1900-   )");
}

TEST_F(CaptionsTest, ReferencesBySetting) {
  // Setting 1 shows REF_ID, 2 shows REFERENCE and 3 shows both. Person 20 has a blank REFERENCE,
  // so 3 gives "(8)" without a comma and 2 gives nothing, not even brackets.
  const struct {
    int show;
    bool datasets;
    int kind;
    int64_t person;
    const char* expected;
  } cases[] = {
      {0, false, 1, 10, ""},       {1, false, 1, 10, "(7)"},       {1, true, 1, 10, "(2:7)"},
      {2, false, 1, 10, "(JS-1)"}, {3, false, 1, 10, "(7, JS-1)"}, {3, false, 1, 20, "(8)"},
      {2, false, 1, 20, ""},       {1, false, 2, 10, "(55)"},      {1, true, 2, 10, "(4:55)"},
      {1, false, 1, 999, ""},
  };
  for (const auto& c : cases) {
    captions_.settings.rnshowreference = c.show;
    captions_.settings.rlmultipledatasets = c.datasets;
    EXPECT_EQ(captions_.GetID(c.kind, c.person, true), c.expected)
        << c.show << " " << c.datasets << " " << c.kind << " " << c.person;
  }
  captions_.settings.rnshowreference = 1;
  captions_.settings.rlmultipledatasets = false;
  EXPECT_EQ(captions_.GetID(1, 10, false), "7");
  EXPECT_EQ(captions_.RetrievePerson(1), "John Smith (7) (1900-1980)");
}

TEST_F(CaptionsTest, NamePartsMarksCapsInferredAndPhoneticCodes) {
  NameParts parts;
  captions_.buildname(1, &parts);
  EXPECT_EQ(parts[0], "");  // "--Sir" is always left out
  EXPECT_EQ(parts[2], "John {the elder}");
  EXPECT_EQ(parts[5], "");  // "-Jr." excluded
  captions_.settings.rlshowexcluded = true;
  captions_.buildname(1, &parts);
  EXPECT_EQ(parts[5], "-Jr.");
  captions_.settings.rlstripexcl = true;
  captions_.buildname(1, &parts);
  EXPECT_EQ(parts[5], "Jr.");
  // No name has record 0, so the given name left from the last call must be cleared.
  captions_.buildname(0, &parts);
  EXPECT_EQ(parts[2], "");

  captions_.settings.rlsurcaps = true;
  EXPECT_EQ(captions_.BuildCaption(2, "", false, false), "Dr. Mary DOE");
  captions_.settings.rlgivcaps = true;
  EXPECT_EQ(captions_.BuildCaption(2, "[Surname], [Given]", true, false), "DOE, MARY");
  // The labels come from the name's own style, wherever the styles table was.
  table::Cursor* names = session_.Find("file_n");
  ASSERT_TRUE(names->GoTo(2).ok());
  ASSERT_TRUE(names->Replace("STYLEID", Value::number(2)).ok());
  // Puts the styles table on the wrong style on purpose. With the labels of style 1, neither token
  // would match and both would become part 1, giving "Dr. Dr.".
  ASSERT_TRUE(session_.Find("file_st")->GoTo(1).ok());
  EXPECT_EQ(captions_.BuildCaption(2, "[Nom] [Prenom]", true, false), "DOE MARY");
  EXPECT_EQ(captions_.RetrievePerson(2), "DOE MARY (<1950)");
  // Writes to the current record without a new GoTo, so file_n must still be on name 2 after the
  // calls above.
  ASSERT_TRUE(names->Replace("STYLEID", Value::number(1)).ok());
  // Name 1's surname is inferred: with the inferred flag it is left out.
  captions_.settings.rlsurcaps = captions_.settings.rlgivcaps = false;
  // BuildCaption keeps the braces; RetrievePerson is what drops the sensitive text. "Jr." shows
  // because the two settings for excluded parts are still on.
  EXPECT_EQ(captions_.BuildCaption(1, "", false, true), "John {the elder} Jr.");
  EXPECT_EQ(captions_.BuildCaption(1, "", false, false), "John {the elder} Smith Jr.");

  SoundexSettings soundex;
  // captions_ holds a pointer to this local, which must outlive the calls below.
  captions_.soundex = &soundex;
  captions_.settings.rnsortmode = 5;
  // Mode 5 puts the surname's code before the surname and mode 8 does so for the given name. Mary
  // gives M, then 6 for the r, then zeros: M600.
  EXPECT_EQ(captions_.BuildCaption(2, "", false, false), "Dr. Mary (D000) Doe");
  captions_.settings.rnsortmode = 8;
  EXPECT_EQ(captions_.BuildCaption(2, "", false, false), "Dr. (M600) Mary Doe");
  captions_.settings.rlnosoundex = true;
  EXPECT_EQ(captions_.BuildCaption(2, "", false, false), "Dr. Mary Doe");
}

TEST_F(CaptionsTest, PlaceNames) {
  EXPECT_EQ(captions_.buildPlacename(1), "");
  EXPECT_EQ(captions_.buildPlacename(5), "Springfield");  // excluded state, "--" country
  captions_.settings.rlshowexcluded = true;
  // The mark is removed here without rlstripexcl, unlike in buildname, where "-Jr." keeps it until
  // that setting is on.
  EXPECT_EQ(captions_.buildPlacename(5), "Springfield, Ohio");
  EXPECT_EQ(captions_.buildPlacename(6), "Paris, Ile de France, France");
  // A report that asks for state abbreviations, by the state's country.
  captions_.report.rlreportisrunning = true;
  captions_.report.rlplacestateabbrev = true;
  // France gives FR in the country table, and the state name together with FR then gives IDF.
  EXPECT_EQ(captions_.buildPlacename(6), "Paris, IDF, France");
  EXPECT_FALSE(session_.Used("statelookup"));  // opened for the call only
  EXPECT_EQ(captions_.stateabbrev("Ile de France", ""), "Ile de France");  // no mapping country
  captions_.settings.rcmappingcountry = "France";
  EXPECT_EQ(captions_.stateabbrev("Ile de France", ""), "IDF");
  EXPECT_EQ(captions_.stateabbrev("Bavaria", "France"), "Bavaria");
  EXPECT_EQ(captions_.countryabbrev("france"), "FR");
  EXPECT_EQ(captions_.countryabbrev("Narnia"), "Narnia");
}

TEST_F(CaptionsTest, ExhibitInfo) {
  captions_.settings.rnshowreference = 1;
  // Wraps the text passed through this hook in angle brackets, so the expected strings show that
  // "event" goes through it and "person # " does not.
  captions_.I = [](std::string_view s) { return "<" + std::string(s) + ">"; };
  table::Cursor* exhibits = session_.Find("file_i");
  // ss1 is also read while a person caption is built, so the check in the loop shows that the
  // caller's work area is selected again afterwards.
  ASSERT_TRUE(session_.Select("ss1").ok());
  const int selected = session_.selected_area();
  const struct {
    uint32_t recno;
    const char* info;
  } cases[] = {
      {1, "Portrait\rperson # 7 John Smith (7) (1900-1980)"},
      {2, "<event>"},
      {3, "Town\rParis, Ile de France, France"},
      {4, "Misc\r<general exhibit>"},
      {5, "Lost\r"},  // the person does not exist
  };
  for (const auto& c : cases) {
    // GetInfoExhibit takes no record number; it describes the record on which file_i stands. The
    // first nonzero ID there decides the kind, and a blank XNAME leaves out the name and its "\r".
    ASSERT_TRUE(exhibits->GoTo(c.recno).ok());
    EXPECT_EQ(captions_.GetInfoExhibit(), c.info) << c.recno;
    EXPECT_EQ(session_.selected_area(), selected);
  }
}

}  // namespace
}  // namespace orv::genealogy
