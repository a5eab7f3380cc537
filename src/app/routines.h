// Small shared routines of the shell: the table opener, the path check and
// the shutdown handler.
#pragma once

#include <string>

#include "platform/os/os.h"

namespace orv::app {

// What to open: USE <table> IN <work area> ALIAS <alias> SHARED|EXCLUSIVE [NOUPDATE].
struct TableRequest {
  std::string table;       // file name in the folder; ".dbf" may be left out
  std::string alias;       // empty: the table's base name
  int work_area = 0;       // 0: the next free work area
  bool exclusive = false;  // false: shared
  bool no_update = false;  // opened for reading only

  bool empty() const { return table.empty(); }
};

// Run-time error numbers that UseTable3 returns (FoxPro's numbers).
namespace use_error {
inline constexpr int kOk = 0;
inline constexpr int kFileDoesNotExist = 1;  // "File does not exist."
inline constexpr int kFileInUse = 3;         // "File is in use." (held exclusively elsewhere)
inline constexpr int kInvalidArgument =
    11;                                 // "Function argument value, type, or count is invalid."
inline constexpr int kNotATable = 15;   // "Not a table." (corrupt or unsupported file)
inline constexpr int kAliasInUse = 24;  // "Alias name is already in use."
inline constexpr int kNotEnoughMemory =
    43;  // "There is not enough memory to complete this operation."
inline constexpr int kInvalidPath = 202;    // "Invalid path or file name." (the folder)
inline constexpr int kUserDefined = 1098;   // any other error raised while opening
inline constexpr int kAccessDenied = 1705;  // "File access is denied."
}  // namespace use_error

// Opens a table of the program's session (data_session()) with `folder`
// (blanks trimmed) as the current folder and goes back to the folder that
// was current before, when it still exists. An empty folder or request does
// nothing and reports success. Returns 0 or one of the numbers above.
int UseTable3(const std::string& folder, const TableRequest& request,
              orv::os::Os& os = orv::os::SystemOs());

// The check run before writing into a folder: an empty text means no
// objection. This program accepts every folder.
std::string IsValidPathUAC(const std::string& path, const std::string& context);

// The handler for a request to end the program: ends it through
// goapp->onshutdown() when the application object exists (true); without
// it the request is ignored (false).
bool ShutDown();

// Name of the file in `folder` that equals `name` ignoring ASCII case
// (`name` itself when it exists as spelled); empty when there is none.
std::string FindFileIgnoringCase(const std::string& folder, const std::string& name,
                                 orv::os::Os& os);

}  // namespace orv::app
