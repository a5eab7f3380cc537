// Where the program keeps its data: the program folder stays read-only,
// shared data goes below the common application-data folder, per-user
// settings below the user's application-data folder and documents below
// the user's documents. `DataPaths` is the module: it holds the folder
// globals under their own names, defines them (DefinePaths), lets an
// administrator relocate the three base folders per user through
// "data_paths.txt", creates the folders, writes their logs and runs the
// first-run copy of the shipped files (relocation.h).
//
// The viewer never runs DefinePaths; its own orv::app::IsValidPathUAC
// accepts every folder, while DataPaths::IsValidPathUAC below refuses the
// protected areas.
//
// Folder texts use the system's separator (os::kSeparator). Relocation
// lines name absolute paths: "X:\..." on Windows, "/..." elsewhere.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os.h"
#include "platform/os/user_folders.h"
#include "platform/table/value.h"

namespace orv::paths {

class ProgressWindow;

inline constexpr std::string_view kRelocationFile = "data_paths.txt";
inline constexpr std::string_view kStartLogName = "_ProgramStartLog.log";
inline constexpr std::string_view kRegLogName = "_reg.log";
inline constexpr std::string_view kDndLogName = "_dnd.log";
inline constexpr std::string_view kDefinedPathsLogName = "Defined paths.log";
inline constexpr std::string_view kCreatedFoldersLogName = "Created folders.log";
inline constexpr std::string_view kUpdateFilesFolder = "Orvane v7 Update Files";
inline constexpr std::string_view kCsidlDocumentation =
    "https://learn.microsoft.com/windows/win32/shell/csidl";

// Registry root keys as signed 32-bit numbers.
inline constexpr int64_t kHKeyLocalMachine = -2147483646;
inline constexpr int64_t kHKeyCurrentUser = -2147483647;

// The texts DefinePaths ends the program with.
inline constexpr std::string_view kNoUserSectionMessage =
    "The Data_paths.txt file exists and paths for the current user have not been added to the "
    "file. Please edit the file and make sure that data paths for all users of this ORV "
    "installation have been added to the file.";
inline constexpr std::string_view kIntoProgramFolderMessage =
    "Data cannot be relocated from the program folder to the program folder. Please make sure "
    "that none of the data relocation paths point to the program folder.";
inline constexpr std::string_view kSamePathsMessage =
    "Each data relocation path should create an independent data tree. Please do not use the "
    "same path for the SharedProgramData, UserProgramData or UserData data relocation paths.";

// The UI string lookup, injected (I and I2 with one value for "%##%").
struct TextLookup {
  std::function<std::string(std::string_view)> I;
  std::function<std::string(std::string_view, std::string_view)> I2;
};
// Identity lookup with "%##%" filled in.
TextLookup PlainLookup();

class DataPaths {
 public:
  enum class Outcome {
    kDefined,     // globals defined, folders created, logs written
    kEndProgram,  // the caller ends the program (a message was shown, or none is due)
  };

  DataPaths(orv::os::Os& os = orv::os::SystemOs(),
            orv::os::UserFolders& folders = orv::os::SystemUserFolders());

  // Hooks into the shell. Each may stay empty.
  TextLookup lookup = PlainLookup();
  // Shows a native message box (text, title, type); default: the program's presenter.
  std::function<void(const std::string&, const std::string&, int)> message_box;
  // Makes an icon file the icon of the application's main window.
  std::function<void(const std::string&)> set_main_window_icon;
  // The progress window of the first-run copy (not owned; may be null).
  ProgressWindow* progress = nullptr;

  // --- The module's globals -------------------------------------------------
  std::string gcAllUserData, gcUserData, gcUserDoc;  // the three base folders
  std::string gcPathHome;                            // program folder, no separator at its end
  std::string gchomepath;                            // program folder with a separator, long form
  std::string gcPathPF, gcPathWin;  // program files and Windows folders, with a separator
  std::string gcAllUpdate, gcTmpUpdate;
  std::string gcUserName, gcAppFile;
  bool glAdmin = false;
  int64_t gnKLM = 0, gnKCU = 0;
  std::string gcPathRRW, gcPathWordProc, gcPathApps, gcPathViewer;
  std::string gcPathButtons, gcPathFrames, gcPathGraphics;
  std::string gcPathSysData, gcPathSysDataExt, gcPathQuicktip;
  std::string gcPathRRW_bmp, gcPathRoot, gcPathHelp, gcPathLanguages, gcPathGeographic;
  std::string gcPathUpdate, gcPathDNA, gcPathIni, gcPathLayouts;
  std::string gcPathFDEIncoming, gcPathFDEArchive, gcPathLogs, gcPathReportCfg, gcPathReportOut;
  std::string gcPathExhibits, gcPathSlideshow, gcPathGEDCOMoutput, gcPathBackups;
  std::string gcPathTimelines, gcPathProjects, gcPathRepeat, gcPathSample;
  std::string gcCurPathExhibits, gcCurPathBackups;
  std::string gcStartLog, gcDebLog;

  // --- Operations -----------------------------------------------------------
  // Defines every global above from the running program file's full path,
  // applies "data_paths.txt", creates the folders, writes the logs and runs
  // the first-run copy.
  Outcome DefinePaths(const std::string& program_file);

  // Empty when `folder` may be used; otherwise the message to show for the
  // context (0 save a file, 1 restore data, 2 save a project, 3 save a
  // report, 4 open a project, 9 locate data files).
  std::string IsValidPathUAC(const std::string& folder, int context = 1);

  // The special folder, no separator at its end, no NUL characters.
  std::string GetFolderPath(int csidl);
  // Creates a missing folder, logging and listing what happened; whether
  // it exists afterwards (false for a value that is not a text).
  bool VerifyFolder(const Value& folder);
  bool VerifyFolder(const std::string& folder);
  // Creates `folder` with its missing parents; whether it exists afterwards.
  bool MakeDirInCase(const std::string& folder);
  std::string GetUserN();
  // 0 guest, 1 user, 2 administrator; -1 for an empty name or a system
  // older than major version 4; the system's error code when the query fails.
  int GetUserStatus();
  int GetUserStatus(const std::string& user);
  // Writes "Defined paths.log" and "Created folders.log".
  void LookPaths();
  // "(+) " or "(-) " (exists or not) followed by the folder.
  std::string SD1(const std::string& folder);
  // Writes the folder keys into a project file; false when it does not exist.
  bool ConfigPathsToPJC(const std::string& project_file, int depth = 0);
  // The path with its placeholder (%orv%, %projects%, %sample%, %project%,
  // %driveorv%) expanded and doubled separators made single.
  std::string PreparePath(const std::string& path);
  // `replacement` + the rest when `path` begins with the program-files folder.
  std::string FilterPath7(const std::string& path, const std::string& replacement);
  // Long form of a path; the path when it cannot be converted; empty for an
  // empty or non-text value.
  std::string GetLongPath(const Value& path);

  // The lines written to "Created folders.log" by LookPaths.
  const std::vector<std::string>& created_folders() const { return created_folders_; }
  // Whether each base folder (shared, user data, documents) did not exist
  // before DefinePaths created it.
  bool shared_was_new() const { return shared_new_; }
  bool user_data_was_new() const { return user_data_new_; }
  bool documents_was_new() const { return documents_new_; }

  orv::os::Os& os() { return os_; }

 private:
  void ShowStop(std::string_view text);
  // Applies the user's section of "data_paths.txt" to the base folders.
  void ApplyRelocationText(const std::string& text);
  void DefineFolderTable();

  orv::os::Os& os_;
  orv::os::UserFolders& folders_;
  std::vector<std::string> created_folders_;
  bool shared_new_ = false, user_data_new_ = false, documents_new_ = false;
};

// `folder` and `name` joined with one separator.
std::string JoinPath(const std::string& folder, std::string_view name);
// ASCII case-insensitive comparisons.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);
std::string Upper(std::string_view s);

}  // namespace orv::paths
