// The Daitch–Mokotoff code of a name, driven by the coding table
// "dmsoundex.dbf".
//
// The coding table is data: one row per letter combination, built from the
// published Daitch–Mokotoff coding chart by CreateDmSoundexTable (the
// program writes it with the table engine at first use when the file is
// missing). Its layout:
//
//   code      C(7)  the letter combination, upper case; index tag "code"
//   sequence  N(2)  0 ordinary rule; 1, 2, ... the alternatives of one rule
//   convert   C(7)  alternatives: the letters that replace the combination
//   start     C(3)  digits when the combination begins the name
//   befvowel  C(3)  digits when a vowel (A E I O U Y) follows it
//   anyother  C(3)  digits in every other case
//
// An empty digits field codes the combination as nothing.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/table/status.h"
#include "platform/table/table.h"

namespace orv::genealogy {

inline constexpr std::string_view kDmSoundexAlias = "dmsoundex";
inline constexpr std::string_view kDmSoundexFile = "dmsoundex.dbf";
inline constexpr int kDmSoundexLength = 6;
// Longest combination of the chart ("SCHTSCH").
inline constexpr int kDmLongestCombination = 7;

// One row of the coding chart.
struct DmRule {
  std::string_view code;
  int sequence;
  std::string_view convert;
  std::string_view start;
  std::string_view befvowel;
  std::string_view anyother;
};

// The rows of the published chart, in the order they are written.
std::span<const DmRule> DaitchMokotoffChart();

// Writes the coding table with the chart's rows and its tag "code";
// kExists when the file is there already.
table::Status CreateDmSoundexTable(const std::string& dbf_path);

class DmSoundex {
 public:
  // Codes through the table open under the alias "dmsoundex" in `session`;
  // when none is open, `dbf_path` is opened shared under that alias, and
  // created first from the chart when the file does not exist. The rows are
  // read at the first code; a coder made later sees changes of the table.
  DmSoundex(table::Session& session, std::string dbf_path);

  // Six digits, followed by "*" when a rule with alternatives was used and
  // `tavariations` is null. With a list, every alternative spelling met on
  // the way is added to it once. The empty text when the coding table
  // cannot be used (status() says why). The selected work area is the same
  // afterwards.
  std::string dmsoundex(std::string_view text, std::vector<std::string>* tavariations = nullptr);

  const table::Status& status() const { return status_; }

 private:
  // One row of the coding table; the rows of one combination keep the
  // table's order (the order of the tag "code" for equal keys).
  struct Rule {
    std::string code;
    int sequence = 0;
    std::string convert, start, befvowel, anyother;
  };

  table::Status OpenTable(table::Cursor** out);
  // Reads the coding table's rows once (a seek per combination tried
  // through the index would cost a hundred times more per name).
  table::Status LoadRules(table::Cursor& c);

  table::Session& session_;
  std::string dbf_path_;
  table::Status status_;
  bool loaded_ = false;
  std::unordered_map<std::string, std::vector<Rule>> rules_;
};

}  // namespace orv::genealogy
