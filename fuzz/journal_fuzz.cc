// link: orv_table
// Feeds bytes to the structure-change journal reader. A journal it accepts
// may only name the table's own files: the table, its memo file and the new
// files a change writes for them, in the folder of the table; and it must
// be exactly the text the writer makes of the steps it yields.
//
// Input: byte 0 bits 0-2 choose the table's name; bit 3 appends the check
// line the rest needs (the fuzzer could never find a 64-bit check value by
// itself); the rest is the journal's text.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/table/structure_journal.h"

namespace {

using orv::table::JournalStep;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// `name` is `base` followed by `ext` in any letter case.
bool IsBaseAndExt(const std::string& name, const std::string& base, const std::string& ext) {
  return name.size() == base.size() + ext.size() && name.compare(0, base.size(), base) == 0 &&
         Lower(name.substr(base.size())) == ext;
}

bool Plain(const std::string& name) {
  return !name.empty() && name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos &&
         name != "." && name != "..";
}

[[noreturn]] void Fail(const char* what, const std::string& name) {
  std::fprintf(stderr, "accepted journal %s: \"%s\"\n", what, name.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  struct Table {
    const char* name;
    const char* base;
    const char* memo_ext;
  };
  static const Table kTables[] = {
      {"exp_shw.dbf", "exp_shw", ".fpt"}, {"EXP_SHT.DBF", "EXP_SHT", ".fpt"},
      {"strings.dbc", "strings", ".dct"}, {"a.b.dbf", "a.b", ".fpt"},
      {"noext", "noext", ".fpt"},         {"x.Dbf", "x", ".fpt"},
      {"exp_shw.fpt", "exp_shw", ".fpt"}, {"t_orvnew.dbf", "t_orvnew", ".fpt"},
  };
  const Table& table = kTables[data[0] & 7];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 8) {
    char check[17];
    std::snprintf(check, sizeof check, "%016llx",
                  static_cast<unsigned long long>(orv::table::Fnv1a64(text.data(), text.size())));
    text += std::string("check\t") + check + "\n";
  }
  std::vector<JournalStep> steps;
  if (!orv::table::ParseStructureJournal(text, table.name, &steps).ok()) {
    if (!steps.empty()) Fail("steps of a refused journal", table.name);
    return 0;
  }
  const std::string name = table.name;
  const std::string base = table.base;
  const std::string ext = name.substr(base.size());
  const std::string new_table = base + "_orvnew" + ext;
  int table_renames = 0;
  for (const JournalStep& st : steps) {
    if (!Plain(st.to)) Fail("a step outside the folder", st.to);
    const bool memo = st.to != name && IsBaseAndExt(st.to, base, table.memo_ext);
    if (st.to != name && !memo) Fail("a step on another file", st.to);
    if (st.kind == JournalStep::Kind::kRemove) {
      if (!memo) Fail("the removal of the table", st.to);
      continue;
    }
    if (st.to == name) {
      ++table_renames;
      if (st.from != new_table) Fail("a rename of another file over the table", st.from);
    } else if (!IsBaseAndExt(st.from, base + "_orvnew", table.memo_ext)) {
      Fail("a rename of another file over the memo file", st.from);
    }
  }
  if (table_renames != 1 || steps.size() > 2) Fail("steps no change makes", name);
  if (orv::table::FormatStructureJournal(name, steps) != text) Fail("text of its own", name);
  return 0;
}
