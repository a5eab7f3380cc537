// Properties that hold for any text: the codes keep their shape and the
// caption helpers never read past their input (run under the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "genealogy/captions.h"
#include "genealogy/dmsoundex.h"
#include "genealogy/soundex.h"
#include "temp_folder.h"

namespace orv::genealogy {
namespace {

// Random texts over an alphabet rich in the characters the routines react to.
std::string RandomText(std::mt19937& rng, size_t max_length) {
  // The blank stands in the alphabet three times, so runs of blanks, and blanks at either end,
  // turn up often.
  static const std::string alphabet = "aAbcCdhHwWsSzZmMnrtTyY {}[]()-,$!&.'  eiou";
  std::uniform_int_distribution<size_t> length(0, max_length);
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string s;
  for (size_t n = length(rng); n > 0; --n) s += alphabet[pick(rng)];
  return s;
}

// The empty code passes, since a text without letters such as "123" codes to "". Anything else
// must be a capital and three digits from 0 to 6.
bool IsSoundexCode(const std::string& code) {
  if (code.empty()) return true;
  if (code.size() != 4 || code[0] < 'A' || code[0] > 'Z') return false;
  for (size_t i = 1; i < 4; ++i) {
    if (code[i] < '0' || code[i] > '6') return false;
  }
  return true;
}

TEST(TextProperties, CodesKeepTheirShape) {
  // The seed is fixed so that a failing word can be met again on the next run.
  std::mt19937 rng(20261222);
  testing::TempFolder dir;
  table::Session session;
  DmSoundex dm(session, dir.Sub("dmsoundex.dbf"));
  for (int i = 0; i < 3000; ++i) {
    const std::string word = RandomText(rng, 16);
    ASSERT_TRUE(IsSoundexCode(Soundex(word))) << word;
    SoundexSettings s;
    s.option = static_cast<int>(rng() % 4);
    const unsigned flags = rng();
    // One random number sets the seven flags, each from the bit its name gives: 5 turns on flag1
    // and flag4 and leaves the others off.
    s.flag1 = flags & 1, s.flag2 = flags & 2, s.flag4 = flags & 4, s.flag8 = flags & 8;
    s.flag16 = flags & 16, s.flag32 = flags & 32, s.flag64 = flags & 64;
    ASSERT_TRUE(IsSoundexCode(nsoundex(word, s, nullptr))) << word << " flags " << flags;
    const std::string code = dm.dmsoundex(word);
    // Called without a list for the spellings, dmsoundex marks a name that has alternatives with a
    // trailing '*'. That is the one case of seven characters, and the digit check below cuts the
    // star off.
    ASSERT_TRUE(code.size() == 6 || (code.size() == 7 && code.back() == '*')) << word;
    ASSERT_EQ(code.substr(0, 6).find_first_not_of("0123456789"), std::string::npos) << word;
  }
  EXPECT_TRUE(dm.status().ok());
}

TEST(TextProperties, CaptionHelpers) {
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    const std::string text = RandomText(rng, 24);
    const std::string clean = nosensi(text);
    // Only the presence of both braces is asked for, not their order, so "}a{" must come back
    // without braces too.
    if (text.find('{') != std::string::npos && text.find('}') != std::string::npos) {
      ASSERT_EQ(clean.find_first_of("{}"), std::string::npos) << text;
    }
    ASSERT_TRUE(clean.empty() || (clean.front() != ' ' && clean.back() != ' ')) << text;

    // Fields joined by a delimiter come back one by one.
    std::vector<std::string> fields;
    std::string joined;
    for (int f = static_cast<int>(rng() % 4) + 2; f > 0; --f) {
      std::string field = RandomText(rng, 5);
      // A comma inside a field would split it in two. The field may be empty afterwards: "a,,b"
      // has to give "" as its second field.
      std::erase(field, ',');
      if (!fields.empty()) joined += ',';
      joined += field;
      fields.push_back(field);
    }
    for (size_t f = 0; f < fields.size(); ++f) {
      ASSERT_EQ(Getname(joined, static_cast<int>(f) + 1, ","), fields[f]) << joined << " " << f;
    }
    // Getname counts from 1, so this asks for the field just past the last one.
    ASSERT_EQ(Getname(joined, static_cast<int>(fields.size()) + 1, ","), "");

    NameParts parts;
    for (auto& p : parts) p = RandomText(rng, 6);
    const std::string caption =
        FormatCaptionTemplate(parts, RandomText(rng, 30), RandomText(rng, 30));
    ASSERT_EQ(caption.find("  "), std::string::npos) << caption;
    // The result is not looked at: the call only has to return without reading outside its input.
    yearonly(RandomText(rng, 14));
  }
}

}  // namespace
}  // namespace orv::genealogy
