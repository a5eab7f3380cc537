/*
 * Deletes a table together with its companion files and closes tables by alias. EraseTable drives
 * most of it: StemOf strips the extension, ExistingTableFile finds the spelling present on disk,
 * and SamePath picks out the work areas that must be closed before the file is removed.
 */
#include "studio/forms/table_routines.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/table/table.h"

namespace orv::locale {
namespace {

// FoxPro's highest work-area number.
constexpr int kMaxWorkArea = 32767;

bool IsSep(char c) { return c == '/' || c == '\\'; }

}  // namespace

// The lower-case spelling wins when both exist. Only the extension's case varies: "data/tips" with
// ".dbf" tries "data/tips.dbf", then "data/tips.DBF", so a mixed "tips.Dbf" is not found.
std::string ExistingTableFile(const std::string& stem, const char* ext) {
  std::error_code ec;
  std::string lower = stem + ext;
  if (std::filesystem::is_regular_file(lower, ec)) return lower;
  std::string upper = stem;
  for (const char* p = ext; *p; ++p)
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  if (std::filesystem::is_regular_file(upper, ec)) return upper;
  return {};
}

bool TblClose(table::Session& session, std::string_view alias) {
  if (!session.Used(alias)) return false;
  return session.Close(alias).ok();
}

std::string StemOf(const std::string& path) {
  size_t name_start = 0;
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSep(path[i - 1])) {
      name_start = i;
      break;
    }
  }
  const size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a folder: in "v1.2/tips" the dot is at 2 and the
  // name starts at 5, so the path comes back whole.
  if (dot == std::string::npos || dot < name_start) return path;
  return path.substr(0, dot);
}

bool SamePath(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (IsSep(a[i]) && IsSep(b[i])) continue;
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

void EraseTable(table::Session& session, const std::string& path) {
  const std::string stem = StemOf(path);
  std::error_code ec;
  const std::string dbf = ExistingTableFile(stem, ".dbf");
  if (!dbf.empty()) {
    // Close every work area holding the file, whatever its alias; the
    // selected area is put back afterwards.
    const int selected = session.selected_area();
    // Both sides are made absolute and normalized because SamePath compares character by character
    // and resolves neither relative parts nor "..".
    const std::string wanted = std::filesystem::absolute(dbf, ec).lexically_normal().string();
    std::vector<std::string> aliases;
    for (int area = 1; area <= kMaxWorkArea; ++area) {
      if (!session.SelectArea(area).ok()) continue;
      table::Cursor* c = session.Selected();
      if (c == nullptr) continue;
      const std::string open =
          std::filesystem::absolute(c->file().path(), ec).lexically_normal().string();
      if (SamePath(open, wanted)) aliases.push_back(c->alias());
    }
    (void)session.SelectArea(selected);
    // Closing waits until the scan is over and the caller's area is selected again.
    for (const std::string& alias : aliases) (void)session.Close(alias);
    std::filesystem::remove(dbf, ec);
  }
  // Companions are removed even when no table file was found; failures are ignored.
  for (const char* ext : {".fpt", ".cdx", ".idx"}) {
    const std::string file = ExistingTableFile(stem, ext);
    if (!file.empty()) std::filesystem::remove(file, ec);
  }
}

}  // namespace orv::locale
