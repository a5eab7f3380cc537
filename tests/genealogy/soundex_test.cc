#include "genealogy/soundex.h"

#include <gtest/gtest.h>

#include <set>

#include "genealogy/dmsoundex.h"
#include "temp_folder.h"

namespace orv::genealogy {
namespace {

TEST(Soundex, StandardCodes) {
  const struct {
    const char* word;
    const char* code;
  } cases[] = {
      {"Robert", "R163"},
      {"Rupert", "R163"},
      {"Tymczak", "T522"},
      {"Pfister", "P236"},
      {"Jackson", "J250"},
      {"Ashcraft", "A261"},
      {"Lee", "L000"},
      {"Gutierrez", "G362"},
      {"Christopherson", "C623"},
      {"Tomzak", "T522"},
      {"Roses", "R220"},
      {"o'brien", "O165"},
      {"", ""},
      {"123", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Soundex(c.word), c.code) << c.word;
}

SoundexSettings Custom() {
  SoundexSettings s;
  s.option = 3;
  return s;
}

TEST(Nsoundex, PlainAndHWOptions) {
  SoundexSettings s;
  EXPECT_EQ(nsoundex("Ashcraft", s, nullptr), "A261");
  s.option = 1;  // H and W as vowels: S and C are then two sounds
  EXPECT_EQ(nsoundex("Ashcraft", s, nullptr), "A226");
  s.option = 2;
  EXPECT_EQ(nsoundex("Ashcraft", s, nullptr), "A261");
  // The first character is never replaced.
  s.option = 1;
  EXPECT_EQ(nsoundex("Howard", s, nullptr), "H630");
}

TEST(Nsoundex, WithoutApplicationSettingsIsEmpty) {
  EXPECT_EQ(nsoundex("Smith", static_cast<const SoundexSettings*>(nullptr), nullptr), "");
  SoundexSettings s;
  EXPECT_EQ(nsoundex("Smith", &s, nullptr), "S530");
}

TEST(Nsoundex, PrefixFlags) {
  SoundexSettings mc = Custom();
  mc.flag32 = true;
  const std::string donald = nsoundex("Donald", mc, nullptr);
  EXPECT_EQ(nsoundex("McDonald", mc, nullptr), donald);
  EXPECT_EQ(nsoundex("MacDonald", mc, nullptr), donald);
  EXPECT_EQ(nsoundex("MCDONALD", mc, nullptr), donald);
  // "Mac" needs a capital (or an end) after it: Mackay is a name of its own.
  EXPECT_EQ(CleanNameForSoundex("Mackay", mc), "Mackay");

  SoundexSettings cap = Custom();
  cap.flag8 = true;
  EXPECT_EQ(CleanNameForSoundex("deVries", cap), "Vries");
  EXPECT_EQ(nsoundex("deVries", cap, nullptr), nsoundex("Vries", cap, nullptr));
  EXPECT_EQ(CleanNameForSoundex("vanDyke", cap), "Dyke");
  EXPECT_EQ(CleanNameForSoundex("de Vries", cap), "Vries");
  EXPECT_EQ(CleanNameForSoundex("DEVRIES", cap), "DEVRIES");
  EXPECT_EQ(CleanNameForSoundex("Smith", cap), "Smith");
  // Flag 8 took "Mac" off: flag 32 does not run again on what is left.
  cap.flag32 = true;
  EXPECT_EQ(CleanNameForSoundex("MacMcKay", cap), "McKay");
  // Short names keep their letters.
  EXPECT_EQ(CleanNameForSoundex("Lee", cap), "Lee");
  EXPECT_EQ(CleanNameForSoundex("Li", cap), "Li");
  EXPECT_EQ(nsoundex("Lee", cap, nullptr), "L000");

  SoundexSettings word = Custom();
  word.flag4 = true;
  word.flag8 = true;  // skipped whenever flag 4 is on
  EXPECT_EQ(CleanNameForSoundex("de la Cruz", word), "la Cruz");
  EXPECT_EQ(CleanNameForSoundex("  de Vries  ", word), "Vries");
  EXPECT_EQ(CleanNameForSoundex("van Dyke", word), "van Dyke");        // blank at 4
  EXPECT_EQ(CleanNameForSoundex("Vander Berg", word), "Vander Berg");  // blank at 7
  EXPECT_EQ(CleanNameForSoundex("deVries", word), "deVries");
}

TEST(Nsoundex, HWAndSecondLetterFlags) {
  SoundexSettings s = Custom();
  s.flag1 = true;
  s.flag2 = true;  // flag 1 wins
  EXPECT_EQ(CleanNameForSoundex("Ashworth", s), "AsAAortA");
  s.flag1 = false;
  EXPECT_EQ(CleanNameForSoundex("Ashworth", s), "Asort");

  SoundexSettings second = Custom();
  second.flag64 = true;
  // C sounds like K: without the flag Soundex drops it.
  EXPECT_EQ(nsoundex("Kcaro", Custom(), nullptr), "K600");
  EXPECT_EQ(nsoundex("Kcaro", second, nullptr), "K260");
  EXPECT_EQ(CleanNameForSoundex("Karo", second), "Karo");  // A is no consonant
}

TEST(Nsoundex, CollapseFlag) {
  SoundexSettings s = Custom();
  s.flag16 = true;
  // Three equal digits (vowels between them): the letter, the digit, "00".
  EXPECT_EQ(nsoundex("Sacasas", Custom(), nullptr), "S222");
  EXPECT_EQ(nsoundex("Sacasas", s, nullptr), "S200");
  EXPECT_EQ(nsoundex("Lolol", Custom(), nullptr), "L440");
  EXPECT_EQ(nsoundex("Lolol", s, nullptr), "L400");
  EXPECT_EQ(nsoundex("Tomzak", s, nullptr), "T520");  // d2 == d3 only
  EXPECT_EQ(nsoundex("Robert", s, nullptr), "R163");  // nothing to collapse
}

class DmSoundexTest : public ::testing::Test {
 protected:
  testing::TempFolder dir_;
  table::Session session_;
  DmSoundex dm_{session_, dir_.Sub("dmsoundex.dbf")};
};

TEST_F(DmSoundexTest, PublishedExamples) {
  const struct {
    const char* name;
    const char* code;
  } cases[] = {
      {"Moskowitz", "645740"}, {"Auerbach", "097500*"}, {"Peters", "739400*"},
      {"Jackson", "154600*"},  {"Lewinsky", "876450"},  {"Schwarzenegger", "479465*"},
      {"Ohrbach", "097500*"},  {"Lipshitz", "874400"},  {"Topf", "370000"},
  };
  for (const auto& c : cases) EXPECT_EQ(dm_.dmsoundex(c.name), c.code) << c.name;
  EXPECT_TRUE(dm_.status().ok()) << dm_.status().ToString();
}

// Every code of a name: its own and those of the spellings its alternatives
// give, coded again until no new spelling turns up.
std::set<std::string> AllCodes(DmSoundex& dm, const std::string& name) {
  std::vector<std::string> spellings{name};
  std::set<std::string> codes;
  for (size_t i = 0; i < spellings.size(); ++i) {
    const std::string spelling = spellings[i];  // the list grows while coding
    codes.insert(dm.dmsoundex(spelling, &spellings));
  }
  return codes;
}

TEST_F(DmSoundexTest, PublishedCodesWithAllVariants) {
  // Derived from the published chart and method: adjacent letter groups with
  // the same code are coded once, a vowel between them keeps them apart.
  const struct {
    const char* name;
    std::set<std::string> codes;
  } cases[] = {
      {"Peters", {"739400", "734000"}},
      {"Moskowitz", {"645740"}},
      {"Auerbach", {"097500", "097400"}},
      {"Lipshitz", {"874400"}},
      {"Lippszyc", {"874500", "874400"}},
      {"Schwarzenegger", {"479465", "474659"}},
      {"Jackson", {"154600", "145460", "454600", "445460"}},
      {"Jackson-Jackson",
       {"154654", "154645", "154644", "145465", "145464", "454654", "454645", "454644", "445465",
        "445464"}},
      {"Rosochowaciec",
       {"944744", "944745", "944754", "944755", "945744", "945745", "945754", "945755"}},
      {"Halberstadt", {"587943", "587433"}},
      {"Mannheim", {"665600"}},
      {"Zuckermann", {"459660", "445966"}},
      {"Gutierrez", {"539400"}},
  };
  for (const auto& c : cases) EXPECT_EQ(AllCodes(dm_, c.name), c.codes) << c.name;
  EXPECT_TRUE(dm_.status().ok()) << dm_.status().ToString();
}

TEST_F(DmSoundexTest, DoubledLettersCodeOnceAndVowelsKeepGroupsApart) {
  const struct {
    const char* name;
    const char* code;
  } cases[] = {
      // Doubled letters sound as one: spelled either way, the same code.
      {"Lippszyc", "874500*"},
      {"Mannheim", "665600"},
      {"Manheim", "665600"},
      {"Gutierrez", "539400"},
      {"Gutierez", "539400"},
      {"Zuckermann", "459660*"},
      // A vowel between equal codes keeps both.
      {"Tatar", "339000"},
      {"Nanna", "660000"},
      {"Schmidt", "463000"},
  };
  for (const auto& c : cases) EXPECT_EQ(dm_.dmsoundex(c.name), c.code) << c.name;
}

TEST_F(DmSoundexTest, NothingCodedGivesSixZeros) {
  EXPECT_EQ(dm_.dmsoundex(""), "000000");
  EXPECT_EQ(dm_.dmsoundex("123 .-"), "000000");
  // Blanks are removed before coding, case does not matter.
  EXPECT_EQ(dm_.dmsoundex("mos ko witz"), dm_.dmsoundex("MOSKOWITZ"));
}

TEST_F(DmSoundexTest, AlternativesAndVariations) {
  EXPECT_EQ(dm_.dmsoundex("Chaim"), "560000*");
  std::vector<std::string> tavariations;
  EXPECT_EQ(dm_.dmsoundex("Chaim", &tavariations), "560000");
  EXPECT_EQ(tavariations, std::vector<std::string>{"TCHAIM"});
  // Met again: not added twice. A second rule adds its spellings.
  EXPECT_EQ(dm_.dmsoundex("Chaim", &tavariations), "560000");
  dm_.dmsoundex("Katz", &tavariations);
  EXPECT_EQ(tavariations, std::vector<std::string>{"TCHAIM"});  // no alternatives in KATZ
  dm_.dmsoundex("Cohen", &tavariations);
  EXPECT_EQ(tavariations, (std::vector<std::string>{"TCHAIM", "TZOHEN"}));
  // The variation keeps the letters coded before the rule.
  tavariations.clear();
  dm_.dmsoundex("Rubacha", &tavariations);
  EXPECT_EQ(tavariations, std::vector<std::string>{"RUBATCHA"});
}

TEST_F(DmSoundexTest, TableIsWrittenOnceAndSelectionKept) {
  table::Cursor* other = nullptr;
  ASSERT_TRUE(CreateDmSoundexTable(dir_.Sub("other.dbf")).ok());
  ASSERT_TRUE(session_.Use(dir_.Sub("other.dbf"), "other", {}, &other).ok());
  const int area = session_.selected_area();
  EXPECT_EQ(dm_.dmsoundex("Peters"), "739400*");
  EXPECT_EQ(session_.selected_area(), area);
  EXPECT_NE(session_.Find("dmsoundex"), nullptr);
  EXPECT_EQ(CreateDmSoundexTable(dir_.Sub("dmsoundex.dbf")).code(), table::Code::kExists);
  // Every row of the chart can be found under its tag.
  table::Cursor* c = session_.Find("dmsoundex");
  ASSERT_TRUE(c->SetOrder("code").ok());
  for (const DmRule& r : DaitchMokotoffChart()) {
    bool found = false;
    ASSERT_TRUE(c->Seek(Value::text(std::string(r.code)), &found, true).ok());
    EXPECT_TRUE(found) << r.code;
  }
}

TEST_F(DmSoundexTest, RowsComeFromTheOpenTable) {
  // A table of our own under the alias: its rows code, deleted rows do not,
  // and alternatives that rewrite into each other are reported, not looped.
  const std::string path = dir_.Sub("custom.dbf");
  ASSERT_TRUE(CreateDmSoundexTable(path).ok());
  {
    std::unique_ptr<table::TableFile> file;
    ASSERT_TRUE(table::TableFile::Open(path, {}, &file).ok());
    uint32_t recno = 0;
    ASSERT_TRUE(
        file->Append({{0, Value::text("XY")}, {1, Value::number(1)}, {2, Value::text("YX")}},
                     &recno)
            .ok());
    ASSERT_TRUE(
        file->Append({{0, Value::text("YX")}, {1, Value::number(1)}, {2, Value::text("XY")}},
                     &recno)
            .ok());
    for (uint32_t r = 1; r <= file->record_count(); ++r) {
      Value code;
      ASSERT_TRUE(file->Read(r, 0, &code).ok());
      if (code.as_text().rfind("M ", 0) == 0 || code.as_text() == "M") {
        ASSERT_TRUE(file->SetDeleted(r, true).ok());
      }
    }
  }
  ASSERT_TRUE(session_.Use(path, "dmsoundex", {}).ok());
  EXPECT_EQ(dm_.dmsoundex("Moskowitz"), "045740");  // M is no rule now: O starts the code
  EXPECT_EQ(dm_.dmsoundex("Mama"), "000000");
  EXPECT_EQ(dm_.dmsoundex("Xya"), "");
  EXPECT_EQ(dm_.status().code(), table::Code::kCorrupt);
  EXPECT_EQ(dm_.dmsoundex("Peters"), "739400*");  // the coder goes on
}

TEST_F(DmSoundexTest, UnusableTableIsReported) {
  DmSoundex broken(session_, dir_.Sub("missing/dmsoundex.dbf"));
  EXPECT_EQ(broken.dmsoundex("Peters"), "");
  EXPECT_FALSE(broken.status().ok());
}

TEST_F(DmSoundexTest, NsoundexHandsOverToDaitchMokotoff) {
  SoundexSettings s;
  s.method = 2;
  EXPECT_EQ(nsoundex("Moskowitz", s, &dm_), "645740");
  EXPECT_EQ(nsoundex("Moskowitz", s, &dm_).size(), 6u);
}

}  // namespace
}  // namespace orv::genealogy
