// What the show-set export and the show manager's working tables need from
// the program around them, and the fixed names they use. The operations
// themselves are methods of the frame property holder (cusprop.h,
// implemented in cusprop_export.cc).
//
// Tables:
//   SST, SHW          "SST.dbf", "SHW.dbf" in the temporary folder: the show
//                     manager's working shows and frames (tags IDSHOW, ID)
//   slidest, slideshw "slideST.dbf", "SlideSHW.dbf" in the show manager's
//                     folder, created by mcreatessm
//   exp_sht, exp_shw  the show set being written (show_set.h)
//   file_i, file_quob the genealogy application's exhibits
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os.h"
#include "platform/table/index.h"
#include "platform/table/value.h"

namespace orv::show {

inline constexpr std::string_view kWorkingShowsAlias = "SST";
inline constexpr std::string_view kWorkingShowsFile = "SST.dbf";
inline constexpr std::string_view kWorkingFramesFile = "SHW.dbf";
inline constexpr std::string_view kManagerShowsAlias = "slidest";
inline constexpr std::string_view kManagerFramesAlias = "slideshw";
inline constexpr std::string_view kManagerShowsFile = "slideST.dbf";
inline constexpr std::string_view kManagerFramesFile = "SlideSHW.dbf";
inline constexpr std::string_view kExportShowsAlias = "exp_sht";
inline constexpr std::string_view kExportFramesAlias = "exp_shw";
inline constexpr std::string_view kQuobAlias = "file_quob";
inline constexpr std::string_view kProjectAlias = "ss1";
// The default export folder, until mcreatedirexport sets one.
inline constexpr std::string_view kDefaultExportPath = "d:\\ORVshow\\Source\\";

// Failure texts of mcreatedirexport.
inline constexpr std::string_view kSetExists = "This set already exists";
inline constexpr std::string_view kNoDrive = "CD-ROM or not defined drive";

// Routines and folders of the program that runs the export. Empty functions
// fall back to the defaults named.
struct ExportEnvironment {
  // `I`: every message passes through it (identity when empty).
  std::function<std::string(const std::string&)> lookup;
  // The file-name incrementer: a full name derived from the given one under
  // which no file exists yet (FreeFileName when empty).
  std::function<std::string(const std::string&)> free_file_name;
  // `justprefix5`: the name prefix of the genealogy project's tables.
  std::function<std::string()> justprefix5;
  // The progress bar of `goExport`, given a percentage; optional.
  std::function<void(int percent)> progress;
  // The current date and time (the local clock when empty).
  std::function<DateTime()> now;
  // Takes one line for each write that failed (the program's diagnostic log,
  // gclogfile, when empty); the operation goes on either way.
  std::function<void(const std::string& line)> log;

  std::string temp_path;                  // goapp.ctmp_path: SST and SHW
  std::string tmp_session;                // goapp.rctmpsession: thumbnails, extracted media
  std::string caption;                    // goapp.ccaption: title of the holder's messages
  std::string path_slideshow;             // gcpathslideshow: the show manager's folder
  std::string path_graphics;              // gcpathgraphics: the placeholder pictures
  std::string formats_table = "formats";  // the format registry's table

  std::string I(const std::string& text) const { return lookup ? lookup(text) : text; }
  void Log(const std::string& line) const;
};

// The environment as the application object and the globals give it (the
// genealogy application's routines stay empty).
ExportEnvironment ExportEnvironmentFromApp();

// The default incrementer: "name.ext" when free, else "name_1.ext",
// "name_2.ext", ... in the same folder.
std::string FreeFileName(const std::string& full_name, os::Os& os);

// A name no other call of this process returns: "_" and nine letters and
// digits, from the clock and a counter.
std::string UniqueName();

// `text` with "%##%" replaced by `value` (the placeholder form of `I2`).
std::string FillPlaceholder(std::string_view text, std::string_view value);

}  // namespace orv::show
