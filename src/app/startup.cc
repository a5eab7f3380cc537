#include "app/startup.h"

#include <cstdio>

#include "app/error_handler.h"
#include "app/globals.h"
#include "app/log.h"
#include "app/presenter.h"
#include "app/routines.h"
#include "app/settings.h"
#include "base/text.h"
#include "platform/os/settings_place.h"

namespace orv::app {

bool IsDebugArgument(std::string_view argument) {
  std::string text = TrimSpacesAndTabs(argument);
  if (text.size() < 5) return false;
  for (size_t i = 0; i < 5; ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != "DEBUG"[i]) return false;
  }
  return true;
}

FileLocations ChooseFileLocations(int major_version, uint64_t free_bytes, const std::string& home,
                                  const std::string& temp, const std::string& drive_root) {
  const std::string log(kLogFileName), ini(kSettingsFileName);
  if (major_version > kLastOldMajorVersion) return {temp + log, home + ini};
  if (free_bytes > kLowDiskSpaceBytes) return {home + log, home + ini};
  return {drive_root + log, temp + ini};
}

std::string FormatMegabytes(uint64_t bytes) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(bytes) / 1024.0 / 1024.0);
  return buffer;
}

bool IsShowSetFolder(const std::string& folder, orv::os::Os& os) {
  for (std::string_view name : {kMarkerFileName, kFramesTableName, kShowsTableName})
    if (!FindFileIgnoringCase(folder, std::string(name), os).empty()) return true;
  return false;
}

Startup::Startup(StartupOptions options)
    : options_(std::move(options)), os_(options_.os ? *options_.os : orv::os::SystemOs()) {}

Startup::Result Startup::RunUntilShowWindow() {
  // Debug mode; the other globals start afresh.
  ResetGlobals();
  gldebug = !options_.arguments.empty() && IsDebugArgument(options_.arguments.front());

  // Folders. The home folder keeps its real case: on a case-sensitive
  // file system an upper-cased name would be a folder that does not exist.
  const std::string given =
      options_.home_folder.empty() ? os_.CurrentFolder() : options_.home_folder;
  // Started without a set (from the desktop menu, in a folder that holds
  // none): the home folder is the per-user settings folder, so that nothing
  // is written where the program happens to be started.
  without_show_set_ = !IsShowSetFolder(given, os_);
  std::string per_user, per_user_error;
  if (without_show_set_ && !orv::os::PerUserFolder(&per_user, &per_user_error)) per_user.clear();
  home_ = orv::os::WithSeparator(per_user.empty() ? given : per_user);
  gchomepath = home_;
  ocx_ = home_ + std::string(kOcxFolderName) + orv::os::kSeparator;
  media_ = home_ + std::string(kMediaFolderName) + orv::os::kSeparator;

  // The log, by the location rule.
  const int major = os_.MajorVersion();
  uint64_t free_bytes = 0;
  if (!os_.FreeSpace(home_, &free_bytes)) free_bytes = 0;
  const std::string temp = orv::os::WithSeparator(os_.TempFolder());
  const FileLocations where =
      ChooseFileLocations(major, free_bytes, home_, temp, os_.SystemDriveRoot());
  gclogfile = where.log;

  // From here on every unhandled error reaches the error handler.
  InstallErrorHandler();

  // The translation table, when present; a failure leaves texts untranslated.
  const std::string strings = FindFileIgnoringCase(home_, std::string(kStringsTable), os_);
  if (!strings.empty() && options_.table_opener) {
    TableRequest request;
    request.table = strings;
    request.alias = "strings";
    request.exclusive = true;
    options_.table_opener(home_, request);
  }

  // The settings reader and the application object.
  goini = std::make_unique<orv::ini::oldinireg>();
  goapp = std::make_unique<cusForgeryApp>(os_);
  goapp->chomepath = home_;
  goapp->set_show_set_opener(options_.show_set_opener);
  // Shipped from Windows, the icon may come in any case.
  const std::string icon = FindFileIgnoringCase(home_, std::string(kIconFile), os_);
  goapp->cicon = icon.empty() ? std::string(kIconFile) : home_ + icon;

  // The settings file by the location rule; texts start in the original language.
  goapp->rcini = where.ini;
  // A received set may carry a settings file that must not be written (a
  // link out of the set, a read-only file): its settings then go elsewhere.
  if (where.ini == home_ + std::string(kSettingsFileName))
    goapp->rcini = SettingsFileForSet(home_, gclogfile);
  if (without_show_set_ && per_user.empty()) {
    // Never the folder the program was started in.
    goapp->rcini.clear();
    SLog(gclogfile, kLogFailure,
         "No show set in " + home_ + " and no per-user folder for the settings: " + per_user_error +
             "; the settings are not kept",
         /*wait=*/true);
  }
  goapp->rclanguage = "Original";

  // In debug mode the log records the system, the folders, free space and memory.
  if (gldebug) WriteDebugLines();

  // ActiveX controls on old systems that carry an OCX folder.
  if (os_.FolderExists(ocx_) && major <= kLastOldMajorVersion && !CheckControls()) {
    exit_status_ = 1;
    return Result::kEnded;
  }

  // Without a set the panel tells what to do; there is nothing to open.
  if (without_show_set_) {
    if (gldebug)
      SLog(gclogfile, kLogInfo, "No show set in " + orv::os::WithSeparator(given),
           /*wait=*/true);
    return Result::kContinue;
  }
  // The show set of the home folder; its result is not tested here.
  gcpathshowset = home_;
  goapp->mopendatashow(gcpathshowset);
  return Result::kContinue;
}

void Startup::WriteDebugLines() {
  uint64_t free_bytes = 0;
  if (!os_.FreeSpace(home_, &free_bytes)) free_bytes = 0;
  const std::string lines[] = {
      "OS = " + os_.SystemDescription(),
      "temp      = " + goapp->ctmp_path,
      "Home path = " + home_,
      "OCX  path = " + ocx_,
      "DiskSpace = " + FormatMegabytes(free_bytes) + " Mb",
      "Memory    = " + std::to_string(os_.MemoryAvailable()) + " b",
  };
  SLog(gclogfile, kLogInfo, lines[0], /*wait=*/true, orv::Value::logical(true));
  for (size_t i = 1; i < std::size(lines); ++i) SLog(gclogfile, kLogInfo, lines[i], true);
}

bool Startup::CheckControls() {
  goapp->mchekocxdll(ocx_);
  const bool media = goapp->registercontrol("msdxm", "MediaPlayer.MediaPlayer.1", ocx_);
  const bool rich = goapp->registercontrol("RICHTX32", "RICHTEXT.RichtextCtrl.1", ocx_);
  glsetupvideocompression = goapp->mchekm();
  if (!media || !rich) {
    presenter().Message(
        {std::string(kRegistrationFailedText), goapp->ccaption, mb::kOk | mb::kIconStop});
    return false;
  }
  if (!glsetupvideocompression) {
    presenter().Message(
        {std::string(kVideoCompressionText), goapp->ccaption, mb::kOk | mb::kIconInformation});
  }
  return true;
}

}  // namespace orv::app
