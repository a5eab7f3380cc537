// Names of the files that belong to a table: the memo file beside a ".dbf"
// has the same base name and the extension ".fpt" (".dbt" for dBASE III,
// ".dct" for a database container ".dbc"), in whatever letter case the
// file system holds it.
#pragma once

#include <string>

namespace orv::table {

// The memo file of `dbf_path` as it exists on disk (trying the extension
// in lower case, upper case and the case of the table's own extension);
// when none exists, the name a new one gets (matching the table's case).
std::string MemoPathFor(const std::string& dbf_path, bool dbt);

// `dbf_path` with its extension replaced by `ext` (".tmp" and the like).
std::string WithExtension(const std::string& dbf_path, const std::string& ext);

}  // namespace orv::table
