// The journal of a structure change, as text (docs/file-formats.md): which
// new files replace which files of the table, with each new file's size
// and check value, closed by a check value over the journal itself.
//
// Show sets come from other people, and a journal in one may name anything.
// So the reader takes only what a change of this program writes: steps on
// the files of the one table the journal belongs to, in the order the
// change does them. Everything here works on names; the caller joins them
// to the table's folder and compares the files with what the journal says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/hash.h"
#include "platform/table/status.h"

namespace orv::table {

// The check value of journals and of the new files they name.
using orv::Fnv1a64;
using orv::kFnv1a64Start;

struct JournalStep {
  enum class Kind { kRename, kRemove };
  Kind kind = Kind::kRename;
  // kRename: `from` is the new file, `to` the table's file it replaces;
  // kRemove: `to` is the table's memo file, which goes.
  std::string from, to;
  uint64_t size = 0;   // kRename: the new file's size in bytes
  uint64_t check = 0;  // kRename: Fnv1a64 of the new file's bytes
};

// Where the journal of a change of the table at `dbf_path` is:
// "<folder>/exp_shw_orvjournal.txt" for "<folder>/exp_shw.dbf".
std::string StructureJournalPath(const std::string& dbf_path);

// The name a change gives the new file that will replace `own_name` (a
// plain name): "exp_shw.fpt" -> "exp_shw_orvnew.fpt".
std::string NewFileName(const std::string& own_name);

// True when `name` is `table_name` itself ("exp_shw.dbf") or its FoxPro
// memo file ("exp_shw.fpt" in any letter case; ".dct" for a ".dbc").
bool IsTableFileName(const std::string& table_name, const std::string& name);
bool IsTableMemoName(const std::string& table_name, const std::string& name);

// The journal text of a change of `table_name` made of `steps`.
std::string FormatStructureJournal(const std::string& table_name,
                                   const std::vector<JournalStep>& steps);

// Reads a journal. Ok only when `text` is whole (its check value matches),
// belongs to `table_name`, and its steps are those of a change: optionally
// the table's new memo file over its memo file, then the table's new file
// over the table, then optionally the removal of the memo file (not with a
// new one). Otherwise kCorrupt saying which line is wrong; *steps is then
// empty.
Status ParseStructureJournal(std::string_view text, const std::string& table_name,
                             std::vector<JournalStep>* steps);

}  // namespace orv::table
