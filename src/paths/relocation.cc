/*
 * Moves shipped files from the program folder into the user's folders along two routes, and
 * empties folders on request. StartCopySF runs the groups of CopyFV calls chosen by its flags,
 * then resets the settings file and brings over the sample project; its overwrite flag, part
 * counters and progress window are members that CopyFV reads on each call. IncrementalU instead
 * goes through UpdateSinglFile, which asks IsNeedUpdate about each candidate and has
 * SaveFileUpdate record what was brought over, so the next run skips it. EraseFolder stands apart:
 * it checks the path, closes the tables in that folder and only then deletes.
 */
#include "paths/relocation.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "app/globals.h"
#include "app/log.h"
#include "app/routines.h"
#include "platform/ini/oldinireg.h"
#include "platform/ini/profile.h"
#include "platform/os/file_store.h"
#include "platform/os/folder_ops.h"
#include "platform/table/index.h"
#include "platform/table/table.h"

namespace orv::paths {
namespace {

using orv::app::SLog;
using orv::ini::EqualsIgnoreCase;
// These marks are passed to SLog ahead of the text, so failures can be told from ordinary entries
// in the same log.
constexpr std::string_view kInfo = " >";
constexpr std::string_view kFailure = "!>";

// Strips spaces only; tabs and other white space stay. A string of nothing but spaces gives an
// empty one.
std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// Upper-case text after the last dot, so "words.Dbf" gives "DBF" and a name without a dot gives
// "". Callers can therefore compare with upper-case literals directly.
std::string Extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : Upper(name.substr(dot + 1));
}

// Cuts at the last dot and keeps the case; callers that match stems apply Upper themselves.
std::string Stem(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Lines of a text file without their line ends; a last empty piece (after
// a final line end) is no line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Dropping the CR lets files with CR LF and with bare LF read alike, and lets SaveFileUpdate
    // join lines with CR LF without doubling it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The key of a record line: "Orv.chm,20240105,5120" gives "ORV.CHM". Without a comma, find returns
// npos and the whole line is the key.
std::string FirstField(const std::string& line) {
  return Upper(Trim(line.substr(0, line.find(','))));
}

// Zero-padded year, month and day, so comparing two of these texts as strings also orders them by
// date. IsNeedUpdate depends on that.
std::string DateText(const orv::os::FileFacts& f) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", f.year, f.month, f.day);
  return buf;
}

// Walks back to the last separator. A path that ends in a separator gives "", and a bare name
// comes back whole.
std::string FileNameOf(const std::string& path) {
  size_t i = path.size();
  while (i > 0 && !orv::os::IsSeparator(path[i - 1])) --i;
  return path.substr(i);
}

// What FileNameOf leaves over, trailing separator included; a bare name gives "". ResetAppIni uses
// that empty result to tell that a location names no folder.
std::string FolderOf(const std::string& path) {
  return path.substr(0, path.size() - FileNameOf(path).size());
}

// Both sides are normalized and given a trailing separator, so the same folder written with and
// without one compares equal, whatever the letter case.
bool SameFolder(const std::string& a, const std::string& b) {
  return EqualsIgnoreCase(orv::os::WithSeparator(orv::os::NormalizedPath(a)),
                          orv::os::WithSeparator(orv::os::NormalizedPath(b)));
}

std::string PadRight(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// A relative folder that stays below its base ("..", "." and absolute
// components would lead out of it).
bool StaysBelow(const std::string& relative) {
  if (relative.empty()) return true;
  // A leading separator or a colon anywhere marks a path that does not start from the base, such
  // as "/tmp" or "C:x".
  if (orv::os::IsSeparator(relative.front()) || relative.find(':') != std::string::npos)
    return false;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = start;
    while (end < relative.size() && !orv::os::IsSeparator(relative[end])) ++end;
    // Compares whole components, so "a/../b" is refused while a folder called "a..b" passes. When
    // the path ends in a separator the last component is empty and matches nothing.
    if (relative.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

// A null session is kept as null; EraseFolder picks the program's session at the time of the call.
DataRelocation::DataRelocation(DataPaths& paths, orv::table::Session* session)
    : p_(paths), session_(session) {}

// A CopyFV call made outside StartCopySF leaves the window open for the next call, so the window
// may still be up here. The DataPaths object is used for this and must still exist.
DataRelocation::~DataRelocation() { ReleaseProgress(); }

// Built anew on each call, so it follows a change of the log folder. Empty while no log folder is
// set.
std::string DataRelocation::RelocationLog() const {
  return p_.gcPathLogs.empty() ? std::string() : JoinPath(p_.gcPathLogs, kRelocationLogName);
}

std::string DataRelocation::ErrorsLog() const {
  return p_.gcPathLogs.empty() ? std::string() : JoinPath(p_.gcPathLogs, kRelocationErrorsLogName);
}

// Clears the flag as well, so a repeated call does nothing and the next CopyFV that finds files
// opens the window again.
void DataRelocation::ReleaseProgress() {
  if (progress_open_ && p_.progress) p_.progress->Release();
  progress_open_ = false;
}

// Uses a shared-read copy as the second attempt after CopyFV's normal copy has failed. The check
// on the target keeps this from replacing a file.
bool DataRelocation::CopyFR(const std::string& source, const std::string& target) {
  if (p_.os().FileExists(target)) return true;
  return orv::os::CopyFileSharedRead(source, target, nullptr);
}

// Lists the matching files, copies them one by one and judges each by whether its target exists
// afterwards. Index files are set aside and handled last. A return of 0 can mean the same folder,
// no destination, no matching files, or that everything was already there; the log tells these
// apart.
int DataRelocation::CopyFV(const std::string& source, const std::string& mask,
                           const std::string& destination, const std::string& caption) {
  const std::string log = RelocationLog();
  const std::string dest = orv::os::WithSeparator(destination);
  SLog(log, kInfo, "***  RELOCATION \"" + caption + "\"");
  SLog(log, kInfo, "***  MASK " + JoinPath(source, mask));
  SLog(log, kInfo, "***  TO   " + dest);
  SLog(log, "*", std::string(65, '*'));

  const bool overwrite = glOWSF;
  // Files with these two extensions are copied only when the mask asks for exactly that extension.
  // A broad mask such as "*.*" passes over them.
  const bool upd_dis_wanted = EqualsIgnoreCase(mask, "*.UPD") || EqualsIgnoreCase(mask, "*.DIS");
  // Must come before any copying: with overwrite on, each file would otherwise be copied onto
  // itself.
  if (SameFolder(source, destination)) {
    SLog(log, kFailure, " MISSED (same destination)... " + dest);
    return 0;
  }
  if (!p_.os().FolderExists(destination)) {
    p_.VerifyFolder(destination);
    // Checks again because creating the folder can fail; going on would report every file as
    // missed.
    if (!p_.os().FolderExists(destination)) {
      SLog(log, kFailure, " DESTINATION FOLDER DOES NOT EXIST!");
      return 0;
    }
  }
  const std::vector<std::string> files = orv::os::FilesMatching(source, mask);
  if (files.empty()) {
    SLog(log, kFailure, " SOURCE FILES DOES NOT EXIST... " + JoinPath(source, mask));
    return 0;
  }
  if (p_.progress) {
    if (!progress_open_) {
      p_.progress->HideMainWindow();
      p_.progress->Open(kProgressTitle, 100);
      progress_open_ = true;
    }
    // Only calls that get this far advance the bar; those that returned above do not. With a total
    // of 8, the second such call sets 100 / 8 * 2 = 25. The cap at 100 matters for the sample
    // copies, which run after the groups and keep counting up.
    ++lnCurPart;
    // A CopyFV call outside a first-run copy has no total.
    p_.progress->SetBar(lnAllParts > 0 ? std::min(100.0, 100.0 / lnAllParts * lnCurPart) : 100.0);
    p_.progress->SetTask(caption);
  }

  int copied = 0, missed = 0;
  std::set<std::string> copied_stems;  // upper case, for the index files below
  std::vector<std::string> index_files;
  for (const std::string& name : files) {
    const std::string upper = Upper(name);
    // These two stay behind even though the "*.log" and "*.ini" masks of the groups match them.
    if (upper == "MM.LOG" || upper == "UNWISE.INI") continue;
    const std::string ext = Extension(name);
    if ((ext == "UPD" || ext == "DIS") && !upd_dis_wanted) continue;
    if (ext == "CDX") {
      // Put off until the loop ends: the listing may name an index before its table, and whether
      // the index must go depends on whether that table was copied.
      index_files.push_back(name);
      continue;
    }
    const std::string from = JoinPath(source, name);
    const std::string target = dest + name;
    const bool existed = p_.os().FileExists(target);
    // Without overwrite the user's file wins. It is neither counted nor added to copied_stems, so
    // its index survives the loop below.
    if (existed && !overwrite) continue;
    if (p_.progress && progress_open_) {
      p_.progress->SetTask(caption + " - " + name);
    } else if (p_.progress) {
      p_.progress->WaitMessage(name);
    }
    std::string error;
    // Only the replacing copy fills in an error text; the other reports a result code, which is
    // why a general text is supplied below.
    bool ok = overwrite ? orv::os::CopyFileReplacing(from, target, &error)
                        : p_.os().CopyFileNoOverwrite(from, target) == orv::os::CopyResult::kCopied;
    if (!ok) {
      if (error.empty()) error = "the copy failed";
      // The fallback runs only in the mode that does not overwrite, since CopyFR returns at once
      // when the target exists.
      if (!overwrite) CopyFR(from, target);
    }
    // In the logs "-" marks a file that replaced an older one and "+" a new one.
    const std::string mark = existed ? "-" : "+";
    // The target's existence decides, not ok, because CopyFR may have succeeded after the first
    // attempt failed.
    if (!p_.os().FileExists(target)) {
      const std::string errors = ErrorsLog();
      SLog(errors, kFailure, "ERROR=" + error);
      SLog(errors, "from>", from);
      SLog(errors, "to  >", target);
      SLog(errors, kFailure, std::string(80, '-'));
      SLog(log, kFailure, name + "   MISSED");
      SLog(log, kFailure, PadRight(name, 25) + "  " + dest);
      SLog(p_.gcStartLog, kFailure, "- " + name);
      ++missed;
      continue;
    }
    SLog(log, mark, " " + name + " has been copied " + " to " + dest);
    SLog(p_.gcStartLog, mark, "+ " + name);
    copied_stems.insert(Upper(Stem(name)));
    ++copied;
  }
  // An index file is never copied: the program rebuilds it. An index left
  // at the destination goes when its table was just copied there (or is
  // not there at all); the index of a table left untouched stays with it.
  for (const std::string& name : index_files) {
    const std::string target = dest + name;
    if (!p_.os().FileExists(target)) continue;
    const std::string stem = Upper(Stem(name));
    bool table_there = false;
    for (const std::string& other : p_.os().ListFiles(destination)) {
      // Any file with the same stem and another extension counts as the table, so a lone
      // "words.fpt" is enough to keep "words.cdx" in place.
      if (Upper(Stem(other)) == stem && Extension(other) != "CDX") table_there = true;
    }
    if (overwrite || copied_stems.count(stem) || !table_there) orv::os::DeleteOneFile(target);
  }
  SLog(log, "=", std::string(80, '='));
  SLog(log, kInfo, " copied " + std::to_string(copied) + " files to \"" + dest + "\"");
  if (missed > 0) SLog(log, kFailure, " MISSED " + std::to_string(missed));
  return copied;
}

// The calls do not depend on each other's results: a missing source folder or mask is logged by
// CopyFV and the next call goes on. Adding or removing a call changes the share of the bar that
// kSharedGroupParts stands for.
void DataRelocation::RunSharedGroup() {
  const std::string H = orv::os::WithSeparator(p_.gcPathHome);
  CopyFV(p_.gcPathHome, "colornames.xls", p_.gcPathRoot, "ColorNames");
  CopyFV(p_.gcPathHome, "strings.*", p_.gcPathRoot, "Localization table");
  CopyFV(p_.gcPathHome, "words?.*", p_.gcPathRoot, "Spelling dictionaries");
  CopyFV(p_.gcPathHome, "*.chm", p_.gcPathHelp, "Help files");
  CopyFV(p_.gcPathHome, "*.cnt", p_.gcPathHelp, "Help files");
  CopyFV(p_.gcPathHome, "*.hlp", p_.gcPathHelp, "Help files");
  CopyFV(H + "BUTTONS", "*.bmp", p_.gcPathButtons, "Button files");
  CopyFV(H + "Graphics", "*.bmp", p_.gcPathGraphics, "Graphics files");
  CopyFV(H + "Graphics", "*.ico", p_.gcPathGraphics, "Graphics files");
  CopyFV(H + "rrw", "*.bmp", p_.gcPathRRW_bmp, "Graphics files");
  CopyFV(H + "sysdata", "quicktip.*", p_.gcPathQuicktip, "Quicktip");
  CopyFV(H + "sysdata", "abbrevstate.*", p_.gcPathSysData, "State/Province abbreviations");
  CopyFV(H + "sysdata", "new_*.*", p_.gcPathSysDataExt, "Sysdata");
  CopyFV(H + "sysdata", "xbooksearch.txt", p_.gcPathSysData, "Book Search information");
  CopyFV(H + "sysdata", "monarchs.dbf", p_.gcPathSysData, "Regnal Date Converter");
  CopyFV(H + "frames", "*.emf", p_.gcPathFrames, "Frames");
}

// The "*.ini" call is the one that can bring "app.ini" over from the program folder. StartCopySF
// relies on this when it forces the group for a missing "app.ini" and then looks for the file
// again.
void DataRelocation::RunUserDataGroup() {
  CopyFV(p_.gcPathHome, "*.ini", p_.gcPathIni, "Configuration files");
  CopyFV(p_.gcPathHome, "*.dna", p_.gcPathDNA, "DNA files");
  CopyFV(p_.gcPathHome, "*.tbr", p_.gcPathIni, "Custom Toolbars");
  CopyFV(p_.gcPathHome, "*.col", p_.gcPathIni, "Color files");
  CopyFV(p_.gcPathHome, "webother.txt", p_.gcPathIni, "Web Places");
  CopyFV(p_.gcPathHome, "webplaces.txt", p_.gcPathIni, "Web Places");
  CopyFV(p_.gcPathHome, "repeat*.*", p_.gcPathRepeat, "Repeat files");
}

void DataRelocation::RunDocumentsGroup() {
  const std::string H = orv::os::WithSeparator(p_.gcPathHome);
  CopyFV(p_.gcPathHome, "*.log", p_.gcPathLogs, "Log files");
  CopyFV(p_.gcPathHome, "*.lo", p_.gcPathLayouts, "Layouts");
  // The reports folder is split by extension: these masks go to the output folder, and those of
  // the next loop to the configuration folder.
  for (const char* mask : {"*.bmp", "*.htm?", "*.txt", "*.doc"}) {
    CopyFV(H + "reports", mask, p_.gcPathReportOut, "Reports");
  }
  // The last mask takes three-letter extensions with a "p" in the middle, for example "list.rpt".
  for (const char* mask : {"*.bkp", "*.rst", "*.?p?"}) {
    CopyFV(H + "reports", mask, p_.gcPathReportCfg, "Reports");
  }
  CopyFV(H + "Timeline", "*.*", p_.gcPathTimelines, "Timelines");
  CopyFV(H + "PICS", "*.*", p_.gcPathExhibits, "Exhibits");
}

// Empties the remembered projects and paths, then settles where the sample project lies. It runs
// after any StartCopySF that had a group to copy and finds "app.ini", so an "app.ini" that was
// already there is reset too, even if only another group was new.
void DataRelocation::ResetAppIni(const std::string& app_ini) {
  orv::ini::oldinireg ini;
  for (int i = 1; i <= 10; ++i)
    ini.WriteIniEntry("", "Database", "project" + std::to_string(i), app_ini);
  ini.WriteIniEntry("", "Database", "LastUsed", app_ini);
  ini.WriteIniEntry("", "Database", "LastRPB", app_ini);
  for (const char* key : {"PathForWizard", "PathOutWizard", "PathForExport"}) {
    ini.WriteIniEntry("", "Wizard", key, app_ini);
  }
  ini.WriteIniEntry("", "Advanced", "PRJRoot", app_ini);
  ini.WriteIniEntry("", "Advanced", "LastRPB", app_ini);

  // The sample project.
  std::string location;
  ini.GetIniEntry(location, "Startup", "SampleLocation", app_ini);
  // Only the first 240 characters count, and the cut comes before the trim.
  location = Trim(location.substr(0, std::min<size_t>(location.size(), 240)));
  std::string sample;
  if (!location.empty()) {
    // The location is tried as written first and below the program folder second. The result may
    // still name no file; the checks further down deal with that.
    sample = p_.os().FileExists(location) ? location : JoinPath(p_.gcPathHome, location);
    const bool absolute =
#ifdef _WIN32
        location.find(":\\") != std::string::npos;
#else
        location.front() == '/';
#endif
    std::string destination = p_.gcPathSample;
    const std::string relative_folder = FolderOf(location);
    // A folder that leads out of the projects folder is not followed.
    if (!absolute && !relative_folder.empty() && StaysBelow(relative_folder)) {
      destination = orv::os::WithSeparator(p_.gcPathProjects) + relative_folder;
      p_.MakeDirInCase(destination);
    }
    if (p_.os().FileExists(sample)) {
      // Takes the whole folder around the sample, because a project consists of more than the one
      // file named. From here on, sample points at the user's copy and not at the shipped one.
      CopyFV(FolderOf(sample), "*.*", destination, "");
      sample = JoinPath(destination, FileNameOf(sample));
    }
  }
  // Fallback when the sample folder holds no project after the step above: the shipped "Sample"
  // folder is copied. Its first project becomes the sample only if the configured one does not
  // exist.
  if (orv::os::FilesMatching(p_.gcPathSample, "*.pjc").empty()) {
    CopyFV(JoinPath(p_.gcPathHome, "Sample"), "*.*", p_.gcPathSample, "");
    const auto projects = orv::os::FilesMatching(p_.gcPathSample, "*.pjc");
    if (!p_.os().FileExists(sample) && !projects.empty()) {
      sample = JoinPath(p_.gcPathSample, projects.front());
      ini.WriteIniEntry(sample, "Startup", "SampleLocation", app_ini);
    }
  }
  // Only a path that exists is stored and handed to ConfigPathsToPJC; otherwise the entry is
  // emptied so that it does not point at a missing file.
  if (!sample.empty() && p_.os().FileExists(sample)) {
    ini.WriteIniEntry(sample, "Startup", "SampleLocation", app_ini);
    p_.ConfigPathsToPJC(sample, 1);
  } else {
    ini.WriteIniEntry("", "Startup", "SampleLocation", app_ini);
  }
}

// Chooses the groups, sets the counters CopyFV reads, runs the groups and then resets "app.ini".
// When no group is due it returns before touching the logs or the settings.
void DataRelocation::StartCopySF(bool overwrite, bool shared_new, bool user_data_new,
                                 bool documents_new) {
  // Clears the flag on every way out, early return and exception included; left set, a later
  // CopyFV call would replace the user's files. It stays set through ResetAppIni, so the sample is
  // overwritten as well in an overwriting run.
  struct ClearOverwrite {
    bool& flag;
    ~ClearOverwrite() { flag = false; }
  } clear{glOWSF};
  if (overwrite) {
    glOWSF = true;
    shared_new = user_data_new = documents_new = true;
  }
  const std::string app_ini = JoinPath(p_.gcPathIni, kAppIniName);
  if (!p_.os().FileExists(app_ini)) user_data_new = true;
  if (!shared_new && !user_data_new && !documents_new) return;

  // Both logs start afresh, so they describe this run only. Returning earlier keeps the logs of
  // the previous run.
  orv::os::DeleteOneFile(RelocationLog());
  orv::os::DeleteOneFile(ErrorsLog());
  // Must be set before the first group runs, because CopyFV divides by it. For shared and user
  // data folders it is 17 + 8 = 25.
  lnAllParts = (shared_new ? kSharedGroupParts : 0) + (user_data_new ? kUserDataGroupParts : 0) +
               (documents_new ? kDocumentsGroupParts : 0);
  lnCurPart = 0;
  if (shared_new) RunSharedGroup();
  if (user_data_new) RunUserDataGroup();
  if (documents_new) RunDocumentsGroup();
  ReleaseProgress();

  // Asked again here because the user data group may have just delivered the file.
  if (p_.os().FileExists(app_ini)) {
    ResetAppIni(app_ini);
    ReleaseProgress();  // the sample copy may have opened it again
  }
  const std::string log = RelocationLog();
  if (!log.empty() && p_.os().FileExists(log)) SLog(p_.gcStartLog, kInfo, " created " + log);
}

// Three questions in turn: can the file be read, does "update.txt" list it, and does the record
// show something older. A file that cannot be read or is not listed is refused; a listed one
// without a record is accepted.
bool DataRelocation::IsNeedUpdate(const std::string& file) {
  const std::string name = Upper(FileNameOf(file));
  orv::os::FileFacts facts;
  if (!orv::os::GetFileFacts(file, &facts)) return false;
  const std::string date = DateText(facts);

  std::string list;
  const std::string list_name =
      orv::app::FindFileIgnoringCase(p_.gcPathHome, std::string(kUpdateListName), p_.os());
  if (list_name.empty() || !orv::os::ReadWholeFile(JoinPath(p_.gcPathHome, list_name), &list)) {
    return false;
  }
  bool listed = false;
  for (const std::string& line : Lines(list)) {
    // The star counts only as the very first character, since the line is tested before it is
    // trimmed.
    if (!line.empty() && line.front() == '*') continue;
    if (Upper(Trim(line)) == name) listed = true;
  }
  if (!listed) return false;

  const std::string record_file = JoinPath(p_.gcPathIni, kUpdateRecordName);
  if (!p_.os().FileExists(record_file)) return true;
  std::string record;
  // An unreadable record counts as no record: the update is applied again.
  if (!orv::os::ReadWholeFile(record_file, &record)) return true;
  for (const std::string& line : Lines(record)) {
    // The first line with this name decides; later ones for the same name are not looked at.
    if (FirstField(line) != name) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
      size_t comma = line.find(',', start);
      fields.push_back(
          Trim(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    const std::string recorded_date = fields.size() > 1 ? fields[1] : std::string();
    // With 20240105 recorded, a file dated 20240210 is brought over and one dated 20231201 is not.
    // A record without a date gives "", which sorts before any date and so asks for the update.
    if (recorded_date < date) return true;
    if (recorded_date > date) return false;
    const std::string size = fields.size() > 2 ? fields[2] : std::string();
    // On equal dates a different size, larger or smaller, counts as a new file. A record without a
    // size never equals the number and asks for the update too.
    return size != std::to_string(facts.size);
  }
  return true;
}

// Call it with the shipped file, not the target: IsNeedUpdate later compares the record with the
// shipped file's date and size. Other entries keep their place, and a new name is added at the
// end.
void DataRelocation::SaveFileUpdate(const std::string& file) {
  orv::os::FileFacts facts;
  if (!orv::os::GetFileFacts(file, &facts)) return;
  const std::string name = FileNameOf(file);
  const std::string entry = name + "," + DateText(facts) + "," + std::to_string(facts.size);
  const std::string record_file = JoinPath(p_.gcPathIni, kUpdateRecordName);
  std::string old;
  std::vector<std::string> lines;
  if (p_.os().FileExists(record_file) && orv::os::ReadWholeFile(record_file, &old)) {
    lines = Lines(old);
  }
  bool replaced = false;
  for (std::string& line : lines) {
    if (FirstField(line) == Upper(name)) {
      line = entry;
      replaced = true;
    }
  }
  if (!replaced) lines.push_back(entry);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  orv::os::WriteWholeFile(record_file, text);
}

int DataRelocation::UpdateSinglFile(const std::string& source, const std::string& mask,
                                    const std::string& destination,
                                    const std::string& mode_or_extension) {
  // One parameter carries two meanings, so the mode text must be recognized first; it would
  // otherwise end up as the extension of the targets.
  const bool update_only = EqualsIgnoreCase(Trim(mode_or_extension), "UPDATE ONLY");
  const std::string new_extension = update_only ? std::string() : mode_or_extension;
  const std::string dest = orv::os::WithSeparator(destination);
  int count = 0;
  for (const std::string& name : orv::os::FilesMatching(source, mask)) {
    // Names beginning with "UPD_" are passed over even when the mask matches and the list names
    // them.
    if (StartsWithIgnoreCase(name, "UPD_")) continue;
    const std::string from = JoinPath(source, name);
    if (!IsNeedUpdate(from)) continue;
    const std::string target =
        new_extension.empty() ? dest + name : dest + Stem(name) + "." + new_extension;
    if (update_only && !p_.os().FileExists(target)) continue;
    // Errors are ignored: what counts is whether the target exists afterwards.
    orv::os::CopyFileReplacing(from, target, nullptr);
    // A table, its memo file and its index belong together. The memo is replaced along with the
    // table, or deleted if the shipped table has none, and the old structural index goes because
    // it was built for the previous records.
    if (Extension(target) == "DBF") {
      const std::string memo_source = JoinPath(source, Stem(name) + ".fpt");
      // Named after the target, so the memo keeps the table's stem while the extension becomes
      // ".fpt".
      const std::string memo_target = dest + Stem(FileNameOf(target)) + ".fpt";
      if (p_.os().FileExists(memo_source)) {
        orv::os::CopyFileReplacing(memo_source, memo_target, nullptr);
      } else {
        orv::os::DeleteOneFile(memo_target);
      }
      orv::os::DeleteOneFile(orv::table::StructuralIndexPath(target));
    }
    if (p_.os().FileExists(target)) {
      ++count;
      SaveFileUpdate(from);
    }
  }
  return count;
}

// Sums the results of a fixed list of update calls. All of them share one record keyed by file
// name without folder, so a name recorded by one call is turned down by a later one while the
// shipped file stays the same.
int DataRelocation::IncrementalU(const std::string& folder) {
  int n = 0;
  n += UpdateSinglFile(folder, "orv.chm", p_.gcPathHelp);
  n += UpdateSinglFile(folder, "webplaces.txt", p_.gcPathIni);
  n += UpdateSinglFile(folder, "webother.txt", p_.gcPathIni);
  n += UpdateSinglFile(folder, "*.dna", p_.gcPathDNA);
  n += UpdateSinglFile(folder, "*.col", p_.gcPathIni);
  n += UpdateSinglFile(folder, "*.tbr", p_.gcPathIni);
  n += UpdateSinglFile(folder, "strings.dbf", p_.gcPathRoot);
  const std::string sysdata = JoinPath(folder, "sysdata");
  if (p_.os().FolderExists(sysdata))
    n += UpdateSinglFile(sysdata, "quicktip.dbf", p_.gcPathQuicktip);
  // Must run before the Graphics call. A bitmap that already exists among the buttons is replaced
  // and recorded here, and the next call then skips it; in the reverse order it would go to
  // Graphics and the button would stay old.
  n += UpdateSinglFile(folder, "*.bmp", p_.gcPathButtons, "UPDATE ONLY");
  n += UpdateSinglFile(folder, "*.bmp", p_.gcPathGraphics);
  n += UpdateSinglFile(folder, "*.ico", p_.gcPathGraphics);
  n += UpdateSinglFile(folder, "placemap.upd", p_.gcPathIni);
  n += UpdateSinglFile(folder, "placeInfo.upd", p_.gcPathIni);
  return n;
}

// All refusals come before the first table is closed, so a false result leaves everything as it
// was. A true result means the folder passed these checks and the deletions were attempted.
bool DataRelocation::EraseFolder(const std::string& folder, bool files_only) {
  if (Trim(folder).empty()) return false;
  const std::string target = orv::os::WithSeparator(orv::os::NormalizedPath(folder));
  // A root folder, the home folder or any folder above it, and the program
  // folder are never emptied.
  if (orv::os::IsRootFolder(folder) || orv::os::IsRootFolder(target)) return false;
  const std::string home = orv::os::HomeFolder();
  // Asks whether the home path begins with the target, which covers home itself and its parents.
  // The trailing separators matter: "/home/an/" is not a beginning of "/home/ann/", though
  // "/home/an" would be.
  if (!home.empty() &&
      StartsWithIgnoreCase(orv::os::WithSeparator(orv::os::NormalizedPath(home)), target)) {
    return false;
  }
  if (!p_.gcPathHome.empty() &&
      EqualsIgnoreCase(target, orv::os::WithSeparator(orv::os::NormalizedPath(p_.gcPathHome)))) {
    return false;
  }
  if (!p_.os().FolderExists(folder)) return false;

  // Tables whose ".dbf" lies in the folder are closed first.
  orv::table::Session& session = session_ ? *session_ : orv::app::data_session();
  // The scan has to select each area to look into it, so the caller's selection is noted here and
  // put back afterwards.
  const int selected = session.selected_area();
  std::vector<std::string> aliases;
  for (int area = 1; area <= 32767; ++area) {
    (void)session.SelectArea(area);
    if (orv::table::Cursor* c = session.Selected()) {
      // Compares the folder of the table's own file, so tables in subfolders of the target are not
      // closed.
      if (EqualsIgnoreCase(
              orv::os::WithSeparator(orv::os::NormalizedPath(FolderOf(c->file().path()))),
              target)) {
        aliases.push_back(c->alias());
      }
    }
  }
  (void)session.SelectArea(selected);
  // Closing comes before deleting, because an open file may refuse deletion, on Windows above all.
  for (const std::string& alias : aliases) (void)session.Close(alias);

  for (const std::string& name : p_.os().ListFiles(folder)) {
    orv::os::DeleteOneFile(JoinPath(folder, name));
  }
  if (!files_only) orv::os::RemoveEmptyFolder(folder);
  return true;
}

}  // namespace orv::paths
