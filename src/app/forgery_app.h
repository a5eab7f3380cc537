// The application object `cusForgeryApp` (global `goapp`): the program's
// caption, folders, settings-file name, fonts, language and effect grain,
// and the operations that open a show set and check the ActiveX controls.
#pragma once

#include <functional>
#include <string>

#include "platform/os/os.h"

namespace orv::app {

inline constexpr std::string_view kCaption = "Slideshow Viewer 1.0";

class cusForgeryApp {
 public:
  // Opens the show set in a folder; returns 0, 1 or 2 (the show-data layer
  // provides it).
  using ShowSetOpener = std::function<int(cusForgeryApp& app, const std::string& folder)>;
  // Ends the process with a status (tests record the call instead).
  using ExitFn = std::function<void(int status)>;

  // Runs Init() against `os`, which must outlive the object.
  explicit cusForgeryApp(orv::os::Os& os = orv::os::SystemOs());

  std::string ccaption{kCaption};       // caption of the show window and of message boxes
  std::string chomepath;                // home folder
  std::string rcini;                    // full name of the settings file
  std::string cicon;                    // icon of the program's dialogs
  std::string ctmp_path;                // temporary-files folder
  std::string rctmpsession;             // folder for media extracted from embedded fields
  std::string rcimagedirectory;         // handed to the frame property holder
  std::string rcerror;                  // text of the last failure of mopendatashow
  std::string rclanguage = "ORIGINAL";  // user-interface language; "Original" = untranslated
  std::string rcsystemfontname = "Arial";
  int rnsystemfontsize = 8;
  int rnminfontsize = 8;
  int rngrain = 20;        // default transition-effect grain
  int rnformsopened = 0;   // open windows, counted by the base form
  bool rlfirstrun = true;  // while true the base form leaves the main menu alone
  bool rlquickunload = false;
  bool rlresizertypeold = false;

  // Sets ctmp_path from cgetemppath().
  void Init();

  // Opens the show set in `folder` through the installed opener: 0 opened,
  // 1 "Dir not found", 2 "Show not open" (rcerror holds the text).
  int mopendatashow(const std::string& folder);
  void set_show_set_opener(ShowSetOpener opener) { show_set_opener_ = std::move(opener); }

  // Ends the process at once with status 0.
  void onshutdown();
  void set_exit(ExitFn exit) { exit_ = std::move(exit); }

  // `folder`, a separator unless it already ends in one, and `file`.
  std::string addpath(const std::string& file, const std::string& folder) const;
  // The Windows system folder (empty when the system reports none).
  std::string cgetsystemdir();
  // The temporary-files folder, ending in a separator (empty when unknown).
  std::string cgetemppath();

  // ActiveX control registration, progress logged to gclogfile.
  // Copies each file of the OCX folder that the system folder lacks.
  void mchekocxdll(const std::string& ocx_folder);
  // True when the control can be created or was registered from `folder`.
  bool registercontrol(const std::string& library, const std::string& prog_id,
                       const std::string& folder);
  // True when the system folder holds all four video codec libraries.
  bool mchekm();

  orv::os::Os& os() { return *os_; }

 private:
  orv::os::Os* os_;
  ShowSetOpener show_set_opener_;
  ExitFn exit_;
};

// The four video codec libraries mchekm looks for, in the order tested.
inline constexpr const char* kVideoCodecLibraries[] = {"iccvid.dll", "ir32_32.dll", "msrle32.dll",
                                                       "msvidc32.dll"};

}  // namespace orv::app
