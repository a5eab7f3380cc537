// Compound index files (".cdx"): the named tags of a table's structural
// index, built and kept up to date by the engine.
//
// A table has at most one structural index, the ".cdx" beside the ".dbf"
// with the same base name (".dcx" for a database container ".dbc"). When a
// table's header says it has one, TableFile::Open attaches it; from then on
// every append, replace, delete and recall through the TableFile updates
// every tag, and Cursor::SetOrder / Seek use the tags.
//
// Each function below works on an open TableFile and leaves the (new)
// structural index attached to it. They need the table opened exclusively
// or created by this process, as FoxPro's INDEX ON / DELETE TAG / REINDEX do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/table/status.h"
#include "platform/table/table.h"

namespace orv::table {

// What a tag is built from.
struct TagSpec {
  std::string name;                 // at most 10 characters; matched ignoring case
  std::string expression;           // key expression, e.g. "STR(idshow,6)+STR(frame,6)"
  std::string for_expression = {};  // records for which it is true are indexed; empty: all
  bool unique = false;              // only the first record of each key is indexed
  bool descending = false;          // the tag walks from the largest key down
};

// What a tag's header says, as `xbdump --tags` prints it.
struct TagInfo {
  std::string name;  // as stored (upper case)
  std::string expression;
  std::string for_expression;  // empty when the tag has none
  bool unique = false;
  bool descending = false;
  bool candidate = false;  // option bit 0x04 (primary / candidate keys)
  bool nullable = false;   // option bit 0x02: keys carry a null-marker byte
  int key_length = 0;
  std::string collation;  // "MACHINE" for every tag this engine writes
};

// Replaces the structural index of `table` with one holding `tags`, built
// from the current records, and sets the structural-index flag in the
// ".dbf" header.
Status CreateIndex(TableFile& table, const std::vector<TagSpec>& tags);

// Adds `tag` to the structural index, creating the ".cdx" when the table
// has none. A tag of the same name is replaced (as INDEX ON ... TAG does).
Status AddTag(TableFile& table, const TagSpec& tag);

// Removes a tag; kNotFound when there is no tag of that name. Removing the
// last tag deletes the ".cdx" and clears the header flag, as FoxPro does.
Status DeleteTag(TableFile& table, std::string_view name);

// Rebuilds every tag of the structural index from the records (REINDEX).
Status Reindex(TableFile& table);

// The tags of the attached structural index, in creation order. Empty when
// the table has none.
Status ListTags(TableFile& table, std::vector<TagInfo>* out);

// True when the attached structural index has a tag of that name (ignoring
// case).
bool HasTag(TableFile& table, std::string_view name);

// Every record of `table` in the order of the tag `name` (deleted ones too,
// as the tag holds them), for a walk from start to end. The tag is not
// trusted blindly: while it is walked, each record's key is computed from
// the record itself and the records are counted. When the tag does not
// hold what the records say (another program appended or changed records
// without updating the index), the order is built in memory from the tag's
// own key and FOR expressions instead, and *stale is set.
Status TagOrderRecords(TableFile& table, std::string_view name, std::vector<uint32_t>* out,
                       bool* stale);

// The key expression of the translation table's lookup-key tags: the text of
// `column` without the marks "\<", "\!" and "\?", then without ":" and "=",
// padded with blanks or cut to `width` characters (240 or 119).
std::string LookupKeyExpression(std::string_view column, int width);

// The lookup key itself, computed the same way from a text, without padding
// (what a caller seeks in a lookup-key tag).
std::string LookupKey(std::string_view text);

// Path of the structural index beside `dbf_path` as it exists on disk (any
// letter case of the extension); when none exists, the path a new one gets.
std::string StructuralIndexPath(const std::string& dbf_path);

}  // namespace orv::table
