/*
 * Keeps a session's open cursors in a map keyed by work area number and tracks which area is
 * selected. Use derives an upper-case alias, opens the table, puts its cursor on the first record
 * and only then stores and selects it, so a failed call leaves the session as it was. Lookups by
 * alias scan the map ignoring case, and the map owns the cursors.
 */
#include <cctype>

#include "platform/table/table.h"

namespace orv::table {
namespace {

bool SameAlias(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string AliasFromPath(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.rfind('.');
  // A leading dot is kept, so ".dbf" does not become an empty alias; "data/orders.v2.dbf" gives
  // "orders.v2".
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base;
}

// A dot before the last slash belongs to a folder: "v1.0/orders" has no extension.
bool HasNoExtension(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || (slash != std::string::npos && dot < slash);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

Session::Session() = default;
Session::~Session() = default;

Status Session::Use(const std::string& path, const std::string& alias, const OpenOptions& options,
                    Cursor** out) {
  if (out) *out = nullptr;
  const std::string name = Upper(alias.empty() ? AliasFromPath(path) : alias);
  if (name.empty()) return Status::InvalidArgument("no alias for " + path);
  if (Find(name)) return Status::Exists("alias " + name + " is already in use");
  std::unique_ptr<TableFile> file;
  Status s = TableFile::Open(path, options, &file);
  // USE name without an extension means name.dbf.
  if (s.code() == Code::kNotFound && HasNoExtension(path))
    s = TableFile::Open(path + ".dbf", options, &file);
  if (!s.ok()) return s;
  const int area = NextFreeWorkArea();
  // The Cursor constructor is private to its friend Session, which std::make_unique could not
  // reach.
  std::unique_ptr<Cursor> cursor(new Cursor(this, name, area, std::move(file)));
  s = cursor->GoTop();
  if (!s.ok()) return s;
  Cursor* raw = cursor.get();
  areas_[area] = std::move(cursor);
  selected_area_ = area;
  if (out) *out = raw;
  return Status::Ok();
}

Cursor* Session::Find(std::string_view alias) {
  for (auto& [area, cursor] : areas_)
    if (SameAlias(cursor->alias(), alias)) return cursor.get();
  return nullptr;
}

Status Session::Select(std::string_view alias) {
  Cursor* c = Find(alias);
  if (!c) return Status::NotFound("alias " + std::string(alias) + " is not found");
  selected_area_ = c->work_area();
  return Status::Ok();
}

Status Session::SelectArea(int area) {
  if (area < 0 || area > 32767)
    return Status::InvalidArgument("no work area " + std::to_string(area));
  // The area may be empty; Selected() then returns nullptr.
  selected_area_ = area == 0 ? NextFreeWorkArea() : area;
  return Status::Ok();
}

Cursor* Session::Selected() {
  auto it = areas_.find(selected_area_);
  return it == areas_.end() ? nullptr : it->second.get();
}

// Relies on the map's ascending keys: with areas 1, 2 and 4 open, the scan stops at 4 with n at 3.
int Session::NextFreeWorkArea() const {
  int n = 1;
  for (const auto& [area, cursor] : areas_) {
    if (area != n) break;
    ++n;
  }
  return n;
}

Status Session::Close(std::string_view alias) {
  Cursor* c = Find(alias);
  if (!c) return Status::NotFound("alias " + std::string(alias) + " is not found");
  // Destroys the cursor, so pointers from Use or Find dangle. The selection stays on the emptied
  // area.
  areas_.erase(c->work_area());
  return Status::Ok();
}

void Session::CloseAll() {
  areas_.clear();
  selected_area_ = 1;
}

}  // namespace orv::table
