// A transaction on one table: a set of record changes written all or none,
// also across a crash.
//
// Before the first change reaches the table, the before-images of every
// record it touches (its stored bytes and the old contents of its memo
// fields, which the memo file may overwrite in place) and the record count
// go to a journal beside the table ("<table>.dbf.tjn"), closed by a trailer
// and forced to the disk. Then the changes are written and forced to the
// disk, and the journal is removed. A failure in between writes the
// before-images back. A journal found later (the process died in between)
// means an unfinished transaction: RecoverTransaction undoes it when the
// journal is complete and drops it when it is not (then nothing of the
// transaction had been written yet).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/table/status.h"
#include "platform/table/table.h"
#include "platform/table/value.h"

namespace orv::table {

// One change of a transaction.
struct RecordChange {
  uint32_t recno = 0;                         // 0: a record to append
  std::vector<std::pair<int, Value>> values;  // field index and new value
  std::optional<bool> deleted;                // a new deletion mark
};

std::string JournalPathFor(const std::string& dbf_path);

class TableTransaction {
 public:
  explicit TableTransaction(TableFile& file) : file_(file) {}

  // Writes every change or none. An unfinished transaction left by an
  // earlier process is undone first.
  Status Commit(const std::vector<RecordChange>& changes);

  // For tests of the crash path: asked before change n is written; false
  // stops there as if the process had died (the journal stays).
  std::function<bool(size_t n)> before_change;

 private:
  TableFile& file_;
};

// Undoes the unfinished transaction of `file`, if any. *undone (optional)
// tells whether before-images were written back.
Status RecoverTransaction(TableFile& file, bool* undone = nullptr);

}  // namespace orv::table
