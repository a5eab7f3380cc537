// Two small table routines over the program's work areas: closing a table by
// alias and deleting a table with its memo and index files.
#pragma once

#include <string>
#include <string_view>

namespace orv::table {
class Session;
}

namespace orv::locale {

// Closes the table open under `alias`. True when one was open.
bool TblClose(table::Session& session, std::string_view alias);

// Deletes the table `path` (its extension, if any, is dropped: folder and stem
// count) with its ".fpt", ".cdx" and ".idx" files. Every work area that has
// the stem's ".dbf" open (paths compared ignoring case) is closed first.
void EraseTable(table::Session& session, const std::string& path);

// The path without its extension (folder and stem).
std::string StemOf(const std::string& path);

// The existing file `stem` + `ext` (".dbf", ...) in the lower- or upper-case
// spelling of the extension; empty when neither exists.
std::string ExistingTableFile(const std::string& stem, const char* ext);

// True when two file paths name the same file, ignoring case and the kind of
// separator.
bool SamePath(std::string_view a, std::string_view b);

}  // namespace orv::locale
