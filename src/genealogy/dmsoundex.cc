/*
 * Turns a name into its Daitch–Mokotoff code by rewriting the text in place from left to right:
 * digits stand before the current position, uncoded letters from it on. The built-in chart fills a
 * newly created coding table, but coding goes by the rows read from the table, so an edited table
 * changes the codes. The first call finds, opens or creates the table and loads its rows into a
 * map keyed by letter combination; once that has succeeded, later calls work from the map alone. A
 * failed load leaves the map empty and is tried again at the next call.
 */
#include "genealogy/dmsoundex.h"

#include <algorithm>
#include <filesystem>

#include "platform/table/index.h"

namespace orv::genealogy {
namespace {

using table::Status;

// The Daitch–Mokotoff coding chart (Gary Mokotoff and Randy Daitch, 1985,
// as published by Avotaynu and JewishGen). Rules with two codings appear
// as two alternatives that rewrite the combination into a spelling with
// one coding. Letters outside A–Z are not coded.
constexpr DmRule kChart[] = {
    // Vowels and vowel groups.
    {"AI", 0, "", "0", "1", ""},
    {"AJ", 0, "", "0", "1", ""},
    {"AY", 0, "", "0", "1", ""},
    {"AU", 0, "", "0", "7", ""},
    {"A", 0, "", "0", "", ""},
    {"EI", 0, "", "0", "1", ""},
    {"EJ", 0, "", "0", "1", ""},
    {"EY", 0, "", "0", "1", ""},
    {"EU", 0, "", "1", "1", ""},
    {"E", 0, "", "0", "", ""},
    {"IA", 0, "", "1", "", ""},
    {"IE", 0, "", "1", "", ""},
    {"IO", 0, "", "1", "", ""},
    {"IU", 0, "", "1", "", ""},
    {"I", 0, "", "0", "", ""},
    {"OI", 0, "", "0", "1", ""},
    {"OJ", 0, "", "0", "1", ""},
    {"OY", 0, "", "0", "1", ""},
    {"O", 0, "", "0", "", ""},
    {"UI", 0, "", "0", "1", ""},
    {"UJ", 0, "", "0", "1", ""},
    {"UY", 0, "", "0", "1", ""},
    {"UE", 0, "", "0", "", ""},
    {"U", 0, "", "0", "", ""},
    {"Y", 0, "", "1", "", ""},
    // Consonants.
    {"B", 0, "", "7", "7", "7"},
    {"CHS", 0, "", "5", "54", "54"},
    {"CH", 1, "KH", "", "", ""},
    {"CH", 2, "TCH", "", "", ""},
    {"CK", 1, "K", "", "", ""},
    {"CK", 2, "TSK", "", "", ""},
    {"CSZ", 0, "", "4", "4", "4"},
    {"CZS", 0, "", "4", "4", "4"},
    {"CZ", 0, "", "4", "4", "4"},
    {"CS", 0, "", "4", "4", "4"},
    {"C", 1, "K", "", "", ""},
    {"C", 2, "TZ", "", "", ""},
    {"DRZ", 0, "", "4", "4", "4"},
    {"DRS", 0, "", "4", "4", "4"},
    {"DSH", 0, "", "4", "4", "4"},
    {"DSZ", 0, "", "4", "4", "4"},
    {"DS", 0, "", "4", "4", "4"},
    {"DZH", 0, "", "4", "4", "4"},
    {"DZS", 0, "", "4", "4", "4"},
    {"DZ", 0, "", "4", "4", "4"},
    {"DT", 0, "", "3", "3", "3"},
    {"D", 0, "", "3", "3", "3"},
    {"FB", 0, "", "7", "7", "7"},
    {"F", 0, "", "7", "7", "7"},
    {"G", 0, "", "5", "5", "5"},
    {"H", 0, "", "5", "5", ""},
    {"J", 1, "Y", "", "", ""},
    {"J", 2, "DZH", "", "", ""},
    {"KS", 0, "", "5", "54", "54"},
    {"KH", 0, "", "5", "5", "5"},
    {"K", 0, "", "5", "5", "5"},
    {"L", 0, "", "8", "8", "8"},
    {"MN", 0, "", "66", "66", "66"},
    {"M", 0, "", "6", "6", "6"},
    {"NM", 0, "", "66", "66", "66"},
    {"N", 0, "", "6", "6", "6"},
    {"PF", 0, "", "7", "7", "7"},
    {"PH", 0, "", "7", "7", "7"},
    {"P", 0, "", "7", "7", "7"},
    {"Q", 0, "", "5", "5", "5"},
    {"RS", 1, "RTZ", "", "", ""},
    {"RS", 2, "ZH", "", "", ""},
    {"RZ", 1, "RTZ", "", "", ""},
    {"RZ", 2, "ZH", "", "", ""},
    {"RTZ", 0, "", "94", "94", "94"},
    {"R", 0, "", "9", "9", "9"},
    {"SCHTSCH", 0, "", "2", "4", "4"},
    {"SCHTSH", 0, "", "2", "4", "4"},
    {"SCHTCH", 0, "", "2", "4", "4"},
    {"SCHT", 0, "", "2", "43", "43"},
    {"SCHD", 0, "", "2", "43", "43"},
    {"SCH", 0, "", "4", "4", "4"},
    {"SHTCH", 0, "", "2", "4", "4"},
    {"SHTSH", 0, "", "2", "4", "4"},
    {"SHCH", 0, "", "2", "4", "4"},
    {"SHT", 0, "", "2", "43", "43"},
    {"SHD", 0, "", "2", "43", "43"},
    {"SH", 0, "", "4", "4", "4"},
    {"STCH", 0, "", "2", "4", "4"},
    {"STSCH", 0, "", "2", "4", "4"},
    {"STRZ", 0, "", "2", "4", "4"},
    {"STRS", 0, "", "2", "4", "4"},
    {"STSH", 0, "", "2", "4", "4"},
    {"ST", 0, "", "2", "43", "43"},
    {"SZCZ", 0, "", "2", "4", "4"},
    {"SZCS", 0, "", "2", "4", "4"},
    {"SZT", 0, "", "2", "43", "43"},
    {"SZD", 0, "", "2", "43", "43"},
    {"SZ", 0, "", "4", "4", "4"},
    {"SC", 0, "", "2", "4", "4"},
    {"SD", 0, "", "2", "43", "43"},
    {"S", 0, "", "4", "4", "4"},
    {"TTSCH", 0, "", "4", "4", "4"},
    {"TTCH", 0, "", "4", "4", "4"},
    {"TCH", 0, "", "4", "4", "4"},
    {"TTSZ", 0, "", "4", "4", "4"},
    {"TTS", 0, "", "4", "4", "4"},
    {"TTZ", 0, "", "4", "4", "4"},
    {"TSCH", 0, "", "4", "4", "4"},
    {"TSH", 0, "", "4", "4", "4"},
    {"TRZ", 0, "", "4", "4", "4"},
    {"TRS", 0, "", "4", "4", "4"},
    {"TSZ", 0, "", "4", "4", "4"},
    {"TZS", 0, "", "4", "4", "4"},
    {"TSK", 0, "", "45", "45", "45"},
    {"TS", 0, "", "4", "4", "4"},
    {"TZ", 0, "", "4", "4", "4"},
    {"TC", 0, "", "4", "4", "4"},
    {"TH", 0, "", "3", "3", "3"},
    {"T", 0, "", "3", "3", "3"},
    {"V", 0, "", "7", "7", "7"},
    {"W", 0, "", "7", "7", "7"},
    {"X", 0, "", "5", "54", "54"},
    {"ZHDZH", 0, "", "2", "4", "4"},
    {"ZDZH", 0, "", "2", "4", "4"},
    {"ZDZ", 0, "", "2", "4", "4"},
    {"ZHD", 0, "", "2", "43", "43"},
    {"ZD", 0, "", "2", "43", "43"},
    {"ZSCH", 0, "", "4", "4", "4"},
    {"ZSH", 0, "", "4", "4", "4"},
    {"ZH", 0, "", "4", "4", "4"},
    {"ZS", 0, "", "4", "4", "4"},
    {"Z", 0, "", "4", "4", "4"},
};

// A rule with alternatives rewrites the text; a table whose alternatives
// rewrite into each other would never end, so the rewrites of one call are
// bounded.
constexpr int kMaxRewritesPerLetter = 8;

// Removes the blanks that pad a character field: a key kept as "CH" plus five blanks would never
// equal the two letters looked up in a name.
std::string RightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Knows upper case only, so the text must be converted first. Y counts as a vowel here, which
// makes an H before Y take its "befvowel" digits.
bool IsVowel(char c) {
  return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U' || c == 'Y';
}

// Each chart combination of three or more letters contains an S, H or Z, so a text with none of
// them needs tries of at most two letters. A longer table row without these letters would be found
// only in texts that happen to contain one.
bool HasLongCombinations(const std::string& text) {
  return text.find_first_of("SHZ") != std::string::npos;
}

}  // namespace

// The span views a constant array with static storage, so it stays valid while the program runs
// and the caller owns nothing.
std::span<const DmRule> DaitchMokotoffChart() { return kChart; }

// Creates the file, appends the chart row by row and then builds the index; the first step that
// fails ends the work and its status is returned.
Status CreateDmSoundexTable(const std::string& dbf_path) {
  using table::FieldDef;
  using table::FieldType;
  table::TableSpec spec;
  spec.version = table::TableVersion::kFoxPro2;
  // The order matters: the Append call below addresses these fields by position, 0 for CODE to 5
  // for ANYOTHER.
  spec.fields = {
      FieldDef{.name = "CODE", .type = FieldType::kCharacter, .width = kDmLongestCombination},
      FieldDef{.name = "SEQUENCE", .type = FieldType::kNumeric, .width = 2},
      FieldDef{.name = "CONVERT", .type = FieldType::kCharacter, .width = kDmLongestCombination},
      FieldDef{.name = "START", .type = FieldType::kCharacter, .width = 3},
      FieldDef{.name = "BEFVOWEL", .type = FieldType::kCharacter, .width = 3},
      FieldDef{.name = "ANYOTHER", .type = FieldType::kCharacter, .width = 3},
  };
  std::unique_ptr<table::TableFile> file;
  Status s = table::TableFile::Create(dbf_path, spec, &file);
  if (!s.ok()) return s;
  // Chart order becomes record order, and the coder follows the first row of a combination. The
  // "CH" row with sequence 1 must therefore be written before the one with sequence 2.
  for (const DmRule& r : kChart) {
    uint32_t recno = 0;
    s = file->Append({{0, Value::text(std::string(r.code))},
                      {1, Value::number(r.sequence)},
                      {2, Value::text(std::string(r.convert))},
                      {3, Value::text(std::string(r.start))},
                      {4, Value::text(std::string(r.befvowel))},
                      {5, Value::text(std::string(r.anyother))}},
                     &recno);
    if (!s.ok()) return s;
  }
  return table::CreateIndex(
      *file, {table::TagSpec{.name = "code", .expression = "code", .for_expression = ""}});
}

DmSoundex::DmSoundex(table::Session& session, std::string dbf_path)
    : session_(session), dbf_path_(std::move(dbf_path)) {}

// Prefers a work area already open under the alias, whatever file it belongs to; dbf_path_ matters
// only when there is none.
Status DmSoundex::OpenTable(table::Cursor** out) {
  *out = session_.Find(kDmSoundexAlias);
  if (*out) return Status::Ok();
  std::error_code ec;
  if (!std::filesystem::exists(dbf_path_, ec)) {
    Status s = CreateDmSoundexTable(dbf_path_);
    // The file may appear between the test and the creation, so kExists is no failure here: the
    // existing table is simply opened.
    if (!s.ok() && s.code() != table::Code::kExists) return s;
  }
  // Opening selects the new work area; the caller restores the selection.
  return session_.Use(dbf_path_, std::string(kDmSoundexAlias), table::OpenOptions{}, out);
}

// Reads by record number, not through the index, so the rows of one combination are kept in record
// order. An error midway leaves the rows read so far in rules_, and the caller clears them.
Status DmSoundex::LoadRules(table::Cursor& c) {
  const table::TableFile& file = c.file();
  const int code = file.FieldIndex("code"), sequence = file.FieldIndex("sequence");
  const int convert = file.FieldIndex("convert"), start = file.FieldIndex("start");
  const int befvowel = file.FieldIndex("befvowel"), anyother = file.FieldIndex("anyother");
  for (int index : {code, sequence, convert, start, befvowel, anyother}) {
    if (index < 0) return Status::Corrupt(file.path() + ": not a Daitch-Mokotoff coding table");
  }
  std::vector<Value> values;
  for (uint32_t recno = 1; recno <= file.record_count(); ++recno) {
    bool deleted = false;
    Status s = file.ReadRecord(recno, &values, &deleted);
    if (!s.ok()) return s;
    // Deleting the only row of a single letter makes the coder drop that letter from names.
    if (deleted) continue;
    Rule rule;
    rule.code = RightTrimmed(values[code].text_or_bytes());
    // A blank code could never match, as lookups use at least one letter.
    if (rule.code.empty()) continue;
    rule.sequence = static_cast<int>(values[sequence].to_double());
    rule.convert = RightTrimmed(values[convert].text_or_bytes());
    rule.start = RightTrimmed(values[start].text_or_bytes());
    rule.befvowel = RightTrimmed(values[befvowel].text_or_bytes());
    rule.anyother = RightTrimmed(values[anyother].text_or_bytes());
    rules_[rule.code].push_back(std::move(rule));
  }
  return Status::Ok();
}

// Takes the longest known combination at pos, then either respells it or replaces it with digits,
// until no letters are left. "Bach" without a list: B gives 7, A gives nothing, CH is respelled KH
// and gives 5, so the text becomes "75" and the result "750000*". With a list the star is left off
// and "BATCH" is added.
std::string DmSoundex::dmsoundex(std::string_view input, std::vector<std::string>* tavariations) {
  if (!loaded_) {
    // Opening the table selects its work area, so the caller's selection is noted here and
    // restored whether or not the load succeeds.
    const int selected = session_.selected_area();
    table::Cursor* c = nullptr;
    status_ = OpenTable(&c);
    if (status_.ok()) status_ = LoadRules(*c);
    (void)session_.SelectArea(selected);
    if (!status_.ok()) {
      // Rows left from a partial load would be appended a second time by the next attempt.
      rules_.clear();
      return std::string();
    }
    loaded_ = true;
  }

  std::string text;
  for (char ch : input) {
    // Words are joined before coding, so letters on both sides of a blank can form one combination
    // or merge as equal codes.
    if (ch == ' ') continue;
    text += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  std::string done;
  size_t pos = 0;
  bool alternatives_used = false;
  std::string previous_code;  // what the letter group before wrote (before merging)
  // The bound grows with the name: four letters allow 8 * 5 = 40 rewrites.
  int rewrites_left = kMaxRewritesPerLetter * static_cast<int>(text.size() + 1);
  size_t longest = HasLongCombinations(text) ? kDmLongestCombination : 2;

  while (pos < text.size()) {
    // The longest combination at the position that the table codes.
    const std::vector<Rule>* rows = nullptr;
    size_t len = std::min(longest, text.size() - pos);
    // Longest first, because a shorter match gives other digits: at the start of a name SCH codes
    // as 4, but SC as 2.
    for (; len >= 1; --len) {
      auto it = rules_.find(text.substr(pos, len));
      if (it != rules_.end()) {
        rows = &it->second;
        break;
      }
    }
    if (!rows) {
      // An uncoded character goes without moving pos or touching previous_code, so the two N of
      // "N-N" still merge, and a name beginning with such a character still gets the start digits
      // for its first letters.
      text.erase(pos, 1);
      continue;
    }
    // The first row decides for the whole combination; further rows matter only as alternative
    // spellings.
    const Rule& row = rows->front();
    const std::string rest = text.substr(pos + len);
    if (row.sequence > 0) {
      if (--rewrites_left < 0) {
        status_ = Status::Corrupt(dbf_path_ + ": the alternatives of \"" + row.code +
                                  "\" rewrite into each other");
        return std::string();
      }
      if (tavariations) {
        for (size_t i = 1; i < rows->size(); ++i) {
          // The letters already passed come from done, since text holds digits there. They carry
          // the first alternative's spelling, so "CACH" yields "TZACH" and "KATCH", while "TZATCH"
          // appears only when "TZACH" is coded in turn.
          std::string spelling = done + (*rows)[i].convert + rest;
          if (std::find(tavariations->begin(), tavariations->end(), spelling) ==
              tavariations->end()) {
            tavariations->push_back(std::move(spelling));
          }
        }
      }
      // pos stays put, so the new letters are matched again and may join those after them: CKS
      // becomes KS, which inside a name codes as 54.
      text = text.substr(0, pos) + row.convert + rest;
      alternatives_used = true;
      longest = HasLongCombinations(text) ? kDmLongestCombination : 2;
      continue;
    }
    const std::string& coded =
        pos == 0 ? row.start
                 : (!rest.empty() && IsVowel(rest.front()) ? row.befvowel : row.anyother);
    // A letter group with the same code as the group right before it is
    // coded once (the doubled letters of Lippszyc, Mannheim, Gutierrez); a
    // group coded as nothing, such as a vowel, keeps its neighbours apart.
    const std::string digits = (!coded.empty() && coded == previous_code) ? std::string() : coded;
    // Keeps the full code even when its digits were dropped, so a third equal group in a row is
    // dropped too.
    previous_code = coded;
    text = text.substr(0, pos) + digits + rest;
    // Moves past the digits only; after a group that writes nothing, the next letters already
    // stand at pos.
    pos += digits.size();
    done += row.code;
  }

  std::string code = RightTrimmed(text);
  // Pads or cuts to six digits: "Mannheim" gives 6, 6, 5, 6 and so "665600". The loop does not
  // stop at six digits, so alternatives late in a long name are still noticed.
  code.resize(kDmSoundexLength, '0');
  if (alternatives_used && !tavariations) code += '*';
  return code;
}

}  // namespace orv::genealogy
