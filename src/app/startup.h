// Start-up of the program up to the show window: debug mode, the home
// folder (the per-user settings folder when started without a show set), the log and settings-file locations, the error handler, the
// translation table, goini and goapp, the debug lines, the ActiveX check on
// old systems and the show set of the home folder. The player continues
// with the show window and the event loop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/forgery_app.h"
#include "app/routines.h"
#include "platform/os/os.h"

namespace orv::app {

inline constexpr std::string_view kLogFileName = "OrvSS.log";
inline constexpr std::string_view kStringsTable = "strings.dbf";
inline constexpr std::string_view kIconFile = "ORV7.ICO";
inline constexpr std::string_view kOcxFolderName = "OCX";
inline constexpr std::string_view kMediaFolderName = "SOURCE";
// More free bytes than this on the home folder's drive keep an old system's
// log and settings in the home folder.
inline constexpr uint64_t kLowDiskSpaceBytes = 10000;
// Systems up to this major version get the ActiveX check and the low-space rule.
inline constexpr int kLastOldMajorVersion = 5;

inline constexpr std::string_view kRegistrationFailedText = "Error registring ActiveX controls";
inline constexpr std::string_view kVideoCompressionText =
    "Please setup Video Compression\rby Start, Settings, Control Panel, Add/Remove Programm, "
    "Windows Setup";

inline constexpr std::string_view kMarkerFileName = "slideshow.ssv";
inline constexpr std::string_view kFramesTableName = "exp_shw.dbf";
inline constexpr std::string_view kShowsTableName = "exp_sht.dbf";

// True when `folder` holds a show set: its marker file or one of its two
// tables, names in any case. A set that lacks a part is still a set (and
// says what it lacks); a folder with none of them is not.
bool IsShowSetFolder(const std::string& folder, orv::os::Os& os);

// True when the argument, blanks trimmed and upper-cased, begins with "DEBUG".
bool IsDebugArgument(std::string_view argument);

struct FileLocations {
  std::string log;  // the diagnostic log
  std::string ini;  // the settings file
};
// Where the log and the settings file lie. `home` and `temp` end in a
// separator; `drive_root` is the system drive's root ("c:\").
FileLocations ChooseFileLocations(int major_version, uint64_t free_bytes, const std::string& home,
                                  const std::string& temp, const std::string& drive_root);

// "12345.67" for the free space in megabytes.
std::string FormatMegabytes(uint64_t bytes);

struct StartupOptions {
  std::vector<std::string> arguments;            // command-line arguments, without the program
  orv::os::Os* os = nullptr;                     // nullptr: the real system; must outlive the run
  std::string home_folder;                       // empty: the current folder
  cusForgeryApp::ShowSetOpener show_set_opener;  // handed to goapp
  // Opens a table of the work-area session: UseTable3 in the program; tests
  // may record the request instead. Empty: the translation table is not opened.
  std::function<int(const std::string& folder, const TableRequest& request)> table_opener;
};

class Startup {
 public:
  enum class Result {
    kContinue,  // go on with the show window
    kEnded,     // the program ends here with exit_status()
  };

  explicit Startup(StartupOptions options);

  // Runs the steps up to opening the show set; the globals hold the results.
  Result RunUntilShowWindow();
  int exit_status() const { return exit_status_; }

  const std::string& home_folder() const { return home_; }
  // Started in a folder without a show set: the home folder is then the
  // per-user settings folder and no set is opened (gcpathshowset is empty).
  bool without_show_set() const { return without_show_set_; }
  const std::string& ocx_folder() const { return ocx_; }
  const std::string& media_folder() const { return media_; }

 private:
  void WriteDebugLines();
  // False when the program must end (a control could not be registered).
  bool CheckControls();

  StartupOptions options_;
  orv::os::Os& os_;
  std::string home_;
  std::string ocx_;
  std::string media_;
  int exit_status_ = 0;
  bool without_show_set_ = false;
};

}  // namespace orv::app
