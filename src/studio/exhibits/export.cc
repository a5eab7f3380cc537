/*
 * Supplies the export's surroundings: an environment filled from the application globals, a log
 * fallback, and two ways to get unused names. FreeFileName asks the file system, while UniqueName
 * relies on the clock and a process-wide atomic counter and looks at no folder.
 */
#include "studio/exhibits/export.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/log.h"
#include "show/text_util.h"

namespace orv::show {

ExportEnvironment ExportEnvironmentFromApp() {
  ExportEnvironment env;
  // Without an application object these three fields stay empty. The slideshow folder is not
  // filled in here either way.
  if (app::goapp) {
    env.temp_path = app::goapp->ctmp_path;
    env.tmp_session = app::goapp->rctmpsession;
    env.caption = app::goapp->ccaption;
  }
  env.path_graphics = app::gcpathgraphics;
  return env;
}

void ExportEnvironment::Log(const std::string& line) const {
  if (log) {
    log(line);
  } else {
    app::SLog(app::gclogfile, app::kLogFailure, line);
  }
}

// Nothing is created here, so a second call made before the file exists returns the same name.
std::string FreeFileName(const std::string& full_name, os::Os& os) {
  if (!os.FileExists(full_name) && !os.FolderExists(full_name)) return full_name;
  // The number goes before the extension, which is the text after the last
  // point of the file-name part.
  size_t name_start = 0;
  for (size_t i = 0; i < full_name.size(); ++i) {
    if (full_name[i] == '\\' || full_name[i] == '/') name_start = i + 1;
  }
  size_t dot = full_name.rfind('.');
  // A point in a folder name or at the start of the file name begins no extension: "c:\a.b\pic"
  // becomes "c:\a.b\pic_1", and ".cfg" becomes ".cfg_1".
  if (dot == std::string::npos || dot < name_start || dot == name_start) dot = full_name.size();
  const std::string stem = full_name.substr(0, dot);
  const std::string extension = full_name.substr(dot);
  for (uint64_t n = 1;; ++n) {
    std::string candidate = stem + "_" + std::to_string(n) + extension;
    if (!os.FileExists(candidate) && !os.FolderExists(candidate)) return candidate;
  }
}

std::string UniqueName() {
  // Milliseconds times 1000 leave room for 1000 names per millisecond; beyond
  // that the names run ahead of the clock, so they never repeat in a run.
  static std::atomic<uint64_t> last{0};
  const uint64_t ticks =
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count());
  uint64_t previous = last.load();
  uint64_t n = 0;
  // A failed exchange reloads `previous`, so the next pass computes a number above the one another
  // thread has just taken.
  do {
    n = std::max(previous + 1, ticks * 1000);
  } while (!last.compare_exchange_weak(previous, n));
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string out(9, '0');
  // Digits are filled from the right over the zeros: 37 would give "000000011".
  for (int i = 8; i >= 0; --i) {
    out[static_cast<size_t>(i)] = kDigits[n % 36];
    n /= 36;
  }
  return "_" + out;
}

std::string FillPlaceholder(std::string_view text, std::string_view value) {
  return ReplaceAll(text, "%##%", value);
}

}  // namespace orv::show
