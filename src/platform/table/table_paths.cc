/*
 * Derives the names of files beside a table by swapping the extension of its path. The memo name
 * is also looked up on disk in several spellings, because file systems may tell upper from lower
 * case.
 */
#include "platform/table/table_paths.h"

#include <cctype>

#include "platform/file/file.h"

namespace orv::table {

using file::File;

namespace {

// A dot before the last slash belongs to a folder: "data.v1/items" has no extension, so the path's
// full length is returned.
size_t ExtensionStart(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path.size();
  return dot;
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string WithExtension(const std::string& dbf_path, const std::string& ext) {
  return dbf_path.substr(0, ExtensionStart(dbf_path)) + ext;
}

std::string MemoPathFor(const std::string& dbf_path, bool dbt) {
  const size_t dot = ExtensionStart(dbf_path);
  const std::string own_ext = dbf_path.substr(dot);
  std::string ext = dbt ? ".dbt" : ".fpt";
  if (Lower(own_ext) == ".dbc") ext = ".dct";
  // The memo extension follows the table's case: "A.DBF" tries "A.FPT" first, then "A.fpt".
  const bool upper_table =
      !own_ext.empty() && own_ext == Upper(own_ext) && own_ext != Lower(own_ext);
  const std::string base = dbf_path.substr(0, dot);
  const std::string preferred = base + (upper_table ? Upper(ext) : ext);
  const std::string other = base + (upper_table ? ext : Upper(ext));
  if (File::Exists(preferred)) return preferred;
  if (File::Exists(other)) return other;
  // Mixed case such as ".Fpt".
  if (own_ext.size() == ext.size()) {
    std::string mixed = ext;
    for (size_t i = 1; i < ext.size(); ++i)
      if (std::isupper(static_cast<unsigned char>(own_ext[i])))
        mixed[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(ext[i])));
    if (File::Exists(base + mixed)) return base + mixed;
  }
  // Nothing exists, so the preferred name serves for creating the file or reporting it missing.
  return preferred;
}

}  // namespace orv::table
