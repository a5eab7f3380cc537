// The copies that fill the per-user folders of DataPaths: the first-run
// copy of the shipped files (StartCopySF, CopyFV, CopyFR), the update copy
// of newer shipped files (IncrementalU, UpdateSinglFile, IsNeedUpdate,
// SaveFileUpdate) and EraseFolder.
//
// Rules every copy keeps: an existing file is replaced only while an
// overwriting first-run copy runs (glOWSF) or by the update copy for a
// file that "update.txt" lists and "update.ini" shows as older; a
// replacing copy goes to a temporary name first, so a failed copy never
// destroys the old file.
//
// "update.ini" (in gcPathIni; plain text): one line per updated file,
//   <file name as stored>,<YYYYMMDD modification date>,<size in bytes>
// lines separated by CR LF, the last without one.
// "update.txt" (program folder): the names an update may replace, one per
// line, compared in upper case; lines beginning with "*" are comments.
#pragma once

#include <string>
#include <string_view>

#include "paths/data_paths.h"

namespace orv::table {
class Session;
}

namespace orv::paths {

inline constexpr std::string_view kRelocationLogName = "Relocation.log";
inline constexpr std::string_view kRelocationErrorsLogName = "RelocationErrors.log";
inline constexpr std::string_view kUpdateListName = "update.txt";
inline constexpr std::string_view kUpdateRecordName = "update.ini";
inline constexpr std::string_view kAppIniName = "app.ini";
inline constexpr std::string_view kProgressTitle = "Configuring \"Orvane v7\"";
// Progress parts of the three copy groups.
inline constexpr int kSharedGroupParts = 17;
inline constexpr int kUserDataGroupParts = 8;
inline constexpr int kDocumentsGroupParts = 12;

// The progress window of the copies (the plain progress window of the
// form framework), injected.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  virtual void HideMainWindow() = 0;
  // Creates and shows the window.
  virtual void Open(std::string_view title, int maximum) = 0;
  virtual void SetBar(double value) = 0;
  virtual void SetTask(std::string_view task) = 0;
  // A short message while no progress window is open.
  virtual void WaitMessage(std::string_view text) = 0;
  // Hides the window, waits half a second and releases it.
  virtual void Release() = 0;
};

class DataRelocation {
 public:
  // Copies into the folders of `paths`, which must outlive this object;
  // `session` holds the tables EraseFolder closes (default: the program's).
  explicit DataRelocation(DataPaths& paths, orv::table::Session* session = nullptr);
  ~DataRelocation();

  // The first-run copy: the copy groups of the folders that are new (all of
  // them when overwriting), then the reset of "app.ini" and the sample project.
  void StartCopySF(bool overwrite, bool shared_new, bool user_data_new, bool documents_new);
  // Copies the files of `source` matching `mask` into `destination`;
  // returns how many were copied.
  int CopyFV(const std::string& source, const std::string& mask, const std::string& destination,
             const std::string& caption = "");
  // The fallback copy; false when the source cannot be opened. Does nothing
  // (true) when the target exists.
  bool CopyFR(const std::string& source, const std::string& target);

  // Whether the update copy should bring `file` (a shipped file) over.
  bool IsNeedUpdate(const std::string& file);
  // Records `file`'s date and size in "update.ini".
  void SaveFileUpdate(const std::string& file);
  // The update copy of the files of `source` matching `mask` into
  // `destination`; `mode_or_extension` is "UPDATE ONLY" (replace existing
  // files only) or a new extension for the targets (empty: keep it).
  int UpdateSinglFile(const std::string& source, const std::string& mask,
                      const std::string& destination, const std::string& mode_or_extension = "");
  // The whole update copy from `folder`; returns the number of files updated.
  int IncrementalU(const std::string& folder);

  // Closes the tables that lie in `folder`, deletes its files and, unless
  // `files_only`, removes it. Refuses (false, nothing touched) an empty
  // path, a root folder, the home folder or one of its parents, and the
  // program folder.
  bool EraseFolder(const std::string& folder, bool files_only = false);

  // Releases the progress window when one is open.
  void ReleaseProgress();

  // The copy state shared by the routines.
  bool glOWSF = false;  // overwrite existing files
  int lnAllParts = 0;   // progress total
  int lnCurPart = 0;    // parts done

 private:
  std::string RelocationLog() const;
  std::string ErrorsLog() const;
  void RunSharedGroup();
  void RunUserDataGroup();
  void RunDocumentsGroup();
  void ResetAppIni(const std::string& app_ini);

  DataPaths& p_;
  orv::table::Session* session_;
  bool progress_open_ = false;
};

}  // namespace orv::paths
