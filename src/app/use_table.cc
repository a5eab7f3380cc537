/*
 * Opens a table while the current folder is moved to the one the caller names, and answers with an
 * error number instead of a status. UseTable3 switches the folder, lets Open do the work and
 * switches back whether Open returned or threw. Open settles the file name first, then the alias,
 * and hands both to the shared session, whose status ErrorNumber turns into a number.
 */
#include <new>

#include "app/globals.h"
#include "app/routines.h"
#include "base/text.h"
#include "platform/table/table.h"

namespace orv::app {

namespace {

bool HasExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  // "a.b/items" has no extension, because a separator follows its last dot; "items.tbl" has one.
  return dot != std::string::npos && dot > 0 && name.find_first_of("/\\", dot) == std::string::npos;
}

std::string BaseName(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  size_t dot = base.rfind('.');
  // A dot in first place belongs to the name: ".items" stays whole, while "data/items.dbf" gives
  // "items".
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

int ErrorNumber(const orv::table::Status& status) {
  using orv::table::Code;
  switch (status.code()) {
    case Code::kOk:
      return use_error::kOk;
    case Code::kNotFound:
      return use_error::kFileDoesNotExist;
    case Code::kLocked:
      return use_error::kFileInUse;
    case Code::kIoError:
      return use_error::kAccessDenied;
    case Code::kReadOnly:
      return use_error::kAccessDenied;
    case Code::kCorrupt:
      return use_error::kNotATable;
    case Code::kUnsupported:
      return use_error::kNotATable;
    case Code::kInvalidArgument:
      return use_error::kInvalidArgument;
    case Code::kExists:
      return use_error::kAliasInUse;
    case Code::kEmpty:
      break;  // the general-field decoder's, never a table's
  }
  // Reached by kEmpty and by a value outside the enumeration.
  return use_error::kUserDefined;
}

// The request carried out in the current folder.
int Open(const TableRequest& request, orv::os::Os& os) {
  orv::table::Session& session = data_session();
  if (request.work_area != 0 && request.work_area != session.NextFreeWorkArea()) {
    return use_error::kInvalidArgument;  // only the next free work area is offered
  }
  // As spelled, else with ".dbf", else ignoring case (tables come from Windows).
  std::string name = request.table;
  if (!HasExtension(name) && !os.FileExists(name)) name += ".dbf";
  if (!os.FileExists(name)) {
    size_t slash = name.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string found = FindFileIgnoringCase(
        folder, slash == std::string::npos ? name : name.substr(slash + 1), os);
    if (found.empty()) return use_error::kFileDoesNotExist;
    name = folder + found;
  }
  // The default alias comes from the name as resolved above, so it must be worked out after the
  // search.
  const std::string alias = request.alias.empty() ? BaseName(name) : request.alias;
  if (session.Used(alias)) return use_error::kAliasInUse;
  orv::table::OpenOptions options;
  options.exclusive = request.exclusive;
  options.read_only = request.no_update;
  return ErrorNumber(session.Use(name, alias, options));
}

}  // namespace

int UseTable3(const std::string& folder, const TableRequest& request, orv::os::Os& os) {
  const std::string target = TrimSpacesAndTabs(folder);
  // Nothing to open counts as success, and the current folder is left alone.
  if (target.empty() || request.empty()) return use_error::kOk;
  const std::string remembered = os.CurrentFolder();
  if (!os.SetCurrentFolder(target)) return use_error::kInvalidPath;
  int number;
  // No exception may pass this point, or the caller would be left in the target folder.
  try {
    number = Open(request, os);
  } catch (const std::bad_alloc&) {
    number = use_error::kNotEnoughMemory;
  } catch (...) {
    number = use_error::kUserDefined;
  }
  if (!remembered.empty() && os.FolderExists(remembered)) os.SetCurrentFolder(remembered);
  return number;
}

}  // namespace orv::app
