/*
 * Works out where the program's data lives and makes those folders exist. DefinePaths drives the
 * work: it derives three base folders from the system's special folders, lets the relocation file
 * override them, checks them, and only then creates folders and fills the folder table. The steps
 * share the object's public globals, so their order matters: the table is built from the bases,
 * the logs need the table, and the first-run copy needs the folders. The other methods read the
 * same globals later to expand placeholders, refuse protected folders or write paths into a
 * project file.
 */
#include "paths/data_paths.h"

#include <random>

#include "app/log.h"
#include "app/presenter.h"
#include "app/routines.h"
#include "paths/relocation.h"
#include "platform/ini/oldinireg.h"
#include "platform/ini/profile.h"
#include "platform/os/file_store.h"
#include "platform/os/folder_ops.h"

namespace orv::paths {
namespace {

using orv::app::SLog;
constexpr std::string_view kInfo = " >";

// Changes A to Z only; other bytes, such as those of accented letters in UTF-8, pass through
// unchanged. The case-insensitive searches in this module therefore treat accented capitals and
// small letters as different.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Strips spaces only. Tabs and carriage returns stay, which is why ApplyRelocationText removes a
// line's '\r' itself before trimming. A text of nothing but spaces becomes empty.
std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// The last character is kept even when it is a separator, so the root "/" stays "/" instead of
// turning into an empty path; "/data//" becomes "/data".
std::string WithoutSeparator(std::string s) {
  while (s.size() > 1 && orv::os::IsSeparator(s.back())) s.pop_back();
  return s;
}

// Returns the offset of the first match at or after `from`, or npos. The bound is written as a sum
// because `text.size() - part.size()` would wrap around when `part` is longer than `text`. An
// empty `part` matches at `from` itself.
size_t FindIgnoreCase(std::string_view text, std::string_view part, size_t from = 0) {
  if (part.empty()) return from <= text.size() ? from : std::string_view::npos;
  for (size_t i = from; i + part.size() <= text.size(); ++i) {
    bool same = true;
    for (size_t j = 0; j < part.size() && same; ++j) {
      same = LowerAscii(text[i + j]) == LowerAscii(part[j]);
    }
    if (same) return i;
  }
  return std::string_view::npos;
}

// Replaces up to `limit` occurrences of `from` (ignoring case) by `to`.
std::string ReplaceIgnoreCase(std::string text, std::string_view from, std::string_view to,
                              int limit) {
  // The search resumes behind the inserted text, so a replacement that happens to contain the
  // searched text is not expanded again.
  size_t pos = 0;
  for (int n = 0; n < limit; ++n) {
    pos = FindIgnoreCase(text, from, pos);
    if (pos == std::string::npos) break;
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

// One pass from left to right that does not look again at what it inserted: "////" with "//"
// replaced by "/" gives "//", not "/". `from` must not be empty, since an empty text is found at
// every position and the loop would not end.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

// A relocation value names an absolute folder.
bool IsAbsoluteFolder(std::string_view v) {
#ifdef _WIN32
  return v.find(":\\") != std::string_view::npos;
#else
  // The value is tested as it stands, without trimming: "/srv/data" passes, while " /srv/data"
  // with a leading space does not.
  return !v.empty() && v.front() == '/';
#endif
}

// Builds the digits as characters rather than as a number, so leading zeros survive and the length
// is always eight.
std::string EightDigits() {
  std::random_device rd;
  std::uniform_int_distribution<int> digit(0, 9);
  std::string s;
  for (int i = 0; i < 8; ++i) s += static_cast<char>('0' + digit(rd));
  return s;
}

}  // namespace

// An empty folder yields the bare name. Adding a separator there would turn a relative name into
// one that starts at the root.
std::string JoinPath(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return orv::os::WithSeparator(folder) + std::string(name);
}

// The text is cut to the prefix's length first, so the search can match only at offset 0 and does
// not scan the rest. An empty prefix matches every text, which is why callers test gcPathPF and
// gcPathWin for emptiness beforehand.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && FindIgnoreCase(text.substr(0, prefix.size()), prefix) == 0;
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
  return FindIgnoreCase(text, part) != std::string_view::npos;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

TextLookup PlainLookup() {
  return TextLookup{[](std::string_view text) { return std::string(text); },
                    [](std::string_view text, std::string_view value) {
                      return ReplaceAll(std::string(text), "%##%", Trim(value));
                    }};
}

// Only references are kept, so both objects must outlive this one.
DataPaths::DataPaths(orv::os::Os& os, orv::os::UserFolders& folders) : os_(os), folders_(folders) {}

// The message_box hook takes precedence over the presenter. Both use gcUserName as the title, so
// DefinePaths has to set that name before it can report a problem.
void DataPaths::ShowStop(std::string_view text) {
  if (message_box) {
    message_box(std::string(text), gcUserName, orv::app::mb::kIconStop);
    return;
  }
  orv::app::MessageRequest request;
  request.text = std::string(text);
  request.title = gcUserName;
  request.type = orv::app::mb::kIconStop;
  orv::app::presenter().Message(request);
}

std::string DataPaths::GetFolderPath(int csidl) {
  std::string folder = folders_.SpecialFolder(csidl);
  std::string clean;
  // NUL characters go first, because one standing behind the final separator would hide that
  // separator from WithoutSeparator.
  for (char c : folder) {
    if (c != '\0') clean += c;
  }
  return WithoutSeparator(clean);
}

// Trimmed because the name is placed directly between brackets to find the user's section in the
// relocation file; a stray space would keep "[name]" from matching.
std::string DataPaths::GetUserN() { return Trim(folders_.UserName()); }

int DataPaths::GetUserStatus() { return GetUserStatus(GetUserN()); }

int DataPaths::GetUserStatus(const std::string& user) {
  if (user.empty() || os_.MajorVersion() < 4) return -1;
  return folders_.PrivilegeLevel(user);
}

std::string DataPaths::GetLongPath(const Value& path) {
  if (!path.is_text() || path.as_text().empty()) return std::string();
  std::string long_form = folders_.LongPath(path.as_text());
  return long_form.empty() ? path.as_text() : long_form;
}

bool DataPaths::VerifyFolder(const Value& folder) {
  if (!folder.is_text()) return false;
  return VerifyFolder(folder.as_text());
}

bool DataPaths::VerifyFolder(const std::string& folder) {
  // A folder that is already there returns early, so neither the start log nor created_folders_
  // mentions it.
  if (os_.FolderExists(folder)) return true;
  orv::os::CreateFolderTree(folder);
  const bool created = os_.FolderExists(folder);
  // While DefinePaths creates its folders gcStartLog is still empty, as the log's own folder may
  // not exist yet. Those results reach the disk through created_folders_, which LookPaths writes
  // out at the end.
  if (!gcStartLog.empty()) {
    SLog(gcStartLog, kInfo,
         "\"" + folder + "\"" + (created ? " was created " : " was NOT created"));
  }
  created_folders_.push_back("\"" + folder + "\"" +
                             (created ? " was created " : " WAS NOT CREATED"));
  return created;
}

bool DataPaths::MakeDirInCase(const std::string& folder) {
  // An empty name counts as success and creates nothing. Unlike VerifyFolder, this method leaves
  // no trace in the logs or in created_folders_.
  if (folder.empty() || os_.FolderExists(folder)) return true;
  orv::os::CreateFolderTree(folder);
  if (!os_.FolderExists(folder)) orv::os::CreateOneFolder(folder);  // once more
  return os_.FolderExists(folder);
}

std::string DataPaths::SD1(const std::string& folder) {
  return (os_.FolderExists(folder) ? "(+) " : "(-) ") + folder;
}

bool DataPaths::ConfigPathsToPJC(const std::string& project_file, int depth) {
  if (!os_.FileExists(project_file)) return false;
  orv::ini::oldinireg ini;
  // WriteIniEntry takes the value first, then section, key and file. The image folder is written
  // only for a depth above 0; with the default of 0 the project keeps its own ImageDirectory
  // entry.
  if (depth > 0) ini.WriteIniEntry(gcPathExhibits, "Advanced", "ImageDirectory", project_file);
  const std::pair<const char*, const std::string*> keys[] = {
      {"ReportsDirectory", &gcPathReportCfg},    {"BackupsDirectory", &gcPathBackups},
      {"TimelineDirectory", &gcPathTimelines},   {"GEDCOMDirectory", &gcPathGEDCOMoutput},
      {"ReportsOutDirectory", &gcPathReportOut}, {"SlideshowDirectory", &gcPathSlideshow},
      {"RepeatDirectory", &gcPathRepeat}};
  for (const auto& [key, value] : keys) ini.WriteIniEntry(*value, "Advanced", key, project_file);
  return true;
}

std::string DataPaths::PreparePath(const std::string& path) {
  // A path without '%' comes back exactly as given, neither trimmed nor with its doubled
  // separators reduced.
  if (path.find('%') == std::string::npos) return path;
  std::string out = Trim(path);
  std::string drive;
#ifdef _WIN32
  // The root of the program's drive: "C:\Orv\" gives "C:\". A program folder without a drive
  // letter gives a plain "\".
  drive = gchomepath.size() >= 2 && gchomepath[1] == ':' ? gchomepath.substr(0, 2) + "\\" : "\\";
#else
  drive = "/";
#endif
  const std::pair<std::string_view, const std::string*> placeholders[] = {
      {"%orv%", &gchomepath},
      {"%projects%", &gcPathProjects},
      {"%sample%", &gcPathSample},
      {"%project%", &gcPathProjects},
      {"%driveorv%", &drive}};
  for (const auto& [name, value] : placeholders) {
    if (ContainsIgnoreCase(out, name)) {
      // The first placeholder in table order that occurs in the path is the one expanded, at up to
      // nine places, and the loop then stops. A path that mixes two kinds keeps the second one as
      // text.
      out = ReplaceIgnoreCase(out, name, *value, 9);
      break;
    }
  }
  // Doubled separators are made single until none is left (a placeholder
  // folder ends in one, and the path often brings its own).
#ifdef _WIN32
  const std::string_view doubled = "\\\\", single = "\\";
#else
  // With gchomepath "/opt/orv/", "%orv%/Sounds" expands to "/opt/orv//Sounds" and ends as
  // "/opt/orv/Sounds". The loop repeats because one pass of ReplaceAll only halves a longer run of
  // separators.
  const std::string_view doubled = "//", single = "/";
#endif
  while (out.find(doubled) != std::string::npos) out = ReplaceAll(out, doubled, single);
  return out;
}

std::string DataPaths::FilterPath7(const std::string& path, const std::string& replacement) {
  if (!gcPathPF.empty() && StartsWithIgnoreCase(path, gcPathPF)) {
    // gcPathPF ends in a separator, which is cut off with it, so `replacement` must bring its own:
    // with "/pf/" as the program-files folder, "/pf/a/b" and the replacement "/d/" give "/d/a/b".
    return replacement + path.substr(gcPathPF.size());
  }
  return path;
}

std::string DataPaths::IsValidPathUAC(const std::string& folder, int context) {
  if (os_.MajorVersion() < 5) return std::string();
  // The added separator makes the comparison fall on folder boundaries. The protected folder
  // itself matches, while a sibling whose name merely begins the same way does not.
  const std::string f = orv::os::WithSeparator(folder);
  bool program_area = false;
  if (!gcPathPF.empty() && StartsWithIgnoreCase(f, gcPathPF)) {
    program_area = true;
  } else if (gcPathWin.empty() || !StartsWithIgnoreCase(f, gcPathWin)) {
    return std::string();
  }
  // One row per context, with a text for each of the two protected areas. A context that has no
  // row, such as 5, gets the general "Wrong path" message after the loop.
  struct Texts {
    int context;
    std::string_view program, windows;
  };
  static constexpr Texts kTexts[] = {
      {0,
       "You are trying to save file to a folder located in the Program Files tree that is "
       "reserved for program files.",
       "You are trying to save file to a folder located in the Windows tree. "},
      {1,
       "You are trying to restore data files to a folder located in the Program Files tree "
       "that is reserved for program files: \"%##%\"",
       "You are trying to restore data files to a reserved folder: \"%##%\""},
      {2,
       "You are trying to save a project to a folder located in the Program Files tree that is "
       "reserved for program files.",
       "You are trying to save a project to a folder located in the Windows tree."},
      {3,
       "You are trying to save a report to a folder located in the Program Files tree that is "
       "reserved for program files.",
       "You are trying to save a report to a folder located in the Windows tree."},
      {4,
       "You are trying to open a project that is located in the Program Files tree that is "
       "reserved for program files.",
       "You are trying to open a project that is located in the Windows tree."},
      {9,
       "You are trying to locate data files in a folder in the Program Files tree that is "
       "reserved for program files.",
       "You are trying to locate data files in a folder in the Windows tree."},
  };
  for (const Texts& t : kTexts) {
    if (t.context != context) continue;
    std::string_view first = program_area ? t.program : t.windows;
    std::string line1 =
        first.find("%##%") != std::string_view::npos ? lookup.I2(first, f) : lookup.I(first);
    std::string line2 =
        context == 4
            ? lookup.I(
                  "For you to access this project, you need to copy or move this project to "
                  "a folder located in either your user space or in common user space.")
            : lookup.I("Please select a folder in another location.");
    // Context 3 separates its two lines with an empty one; the other contexts use a single line
    // break.
    return line1 + (context == 3 ? "\r\r" : "\r") + line2;
  }
  return lookup.I(program_area ? "Wrong path. (Programs area)" : "Wrong path. (Windows area)");
}

void DataPaths::ApplyRelocationText(const std::string& text) {
  const std::string marker = "[" + gcUserName + "]";
  bool in_section = false;
  size_t start = 0;
  // The loop also runs when `start` equals the size, so a last line without a newline is handled
  // like the others. Once no newline is left, `start` is set one past the size, which ends the
  // loop.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() + 1 : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    // The section header is compared with outer spaces removed and in any letter case. If the
    // user's section occurs twice, both are applied and the later value wins.
    if (!trimmed.empty() && orv::ini::EqualsIgnoreCase(trimmed, marker)) {
      in_section = true;
      continue;
    }
    // Any other line starting with '[' closes the section, so values meant for other users are
    // skipped.
    if (!line.empty() && line.front() == '[') {
      in_section = false;
      continue;
    }
    if (!in_section) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string value = line.substr(eq + 1);
    // A relative or empty value is ignored and leaves the default base folder in place. An
    // accepted value is used as it stands; the program folder's name is not appended to it as it
    // is for the defaults.
    if (!IsAbsoluteFolder(value)) continue;
    // Keys are matched by the beginning of the line, so "UserData=/srv/doc" and "UserData
    // =/srv/doc" both set gcUserDoc to "/srv/doc". A line with a space before its key matches none
    // of the three.
    if (StartsWithIgnoreCase(line, "SharedProgramData")) {
      gcAllUserData = value;
    } else if (StartsWithIgnoreCase(line, "UserProgramData")) {
      gcUserData = value;
    } else if (StartsWithIgnoreCase(line, "UserData")) {
      gcUserDoc = value;
    }
  }
}

// Derives the table from four roots: H the program folder, S shared data, U user settings and D
// documents. It must run after relocation, since the results are copies that do not follow a later
// change of a base. With gcUserDoc "/home/u/orv", gcPathProjects becomes "/home/u/orv/Projects".
void DataPaths::DefineFolderTable() {
  const std::string H = orv::os::WithSeparator(gcPathHome);
  const std::string S = orv::os::WithSeparator(gcAllUserData);
  const std::string U = orv::os::WithSeparator(gcUserData);
  const std::string D = orv::os::WithSeparator(gcUserDoc);
  gcPathRRW = H + "RRW";
  gcPathWordProc = H + "WordProc";
  gcPathApps = H + "Apps";
  gcPathViewer = H + "Viewer";
  gcPathButtons = S + "Buttons";
  gcPathFrames = S + "Frames";
  gcPathGraphics = S + "Graphics";
  gcPathSysData = gcPathSysDataExt = gcPathQuicktip = S + "SysData";
  gcPathRRW_bmp = S + "RRW";
  gcPathRoot = gcPathHelp = WithoutSeparator(S);
  gcPathLanguages = S + "Languages";
  gcPathGeographic = S + "Geographic";
  // gcTmpUpdate must already be set; DefinePaths does that among its first steps.
  gcPathUpdate = gcTmpUpdate;
  // These three are the user-data base itself and keep the separator at the end, unlike gcPathRoot
  // and gcPathHelp above.
  gcPathDNA = gcPathIni = gcPathLayouts = U;
  gcPathFDEIncoming = JoinPath(D + "FDE", "Incoming");
  gcPathFDEArchive = JoinPath(D + "FDE", "Archive");
  gcPathLogs = D + "Logs";
  gcPathReportCfg = D + "Configuration_files";
  gcPathReportOut = D + "Report_output";
  gcPathExhibits = D + "Exhibits";
  gcPathSlideshow = D + "Slideshow";
  gcPathGEDCOMoutput = D + "Export";
  gcPathBackups = D + "Backups";
  gcPathTimelines = D + "Timelines";
  gcPathProjects = D + "Projects";
  gcPathRepeat = D + "Repeat_files";
  // Built on gcPathProjects, so it has to come after that assignment.
  gcPathSample = JoinPath(gcPathProjects, "Sample");
  gcCurPathExhibits = gcPathExhibits;
  gcCurPathBackups = gcPathBackups;
}

DataPaths::Outcome DataPaths::DefinePaths(const std::string& program_file) {
  // A repeated call starts afresh: the list holds only this run's folders, and VerifyFolder does
  // not write to the previous run's start log.
  created_folders_.clear();
  gcStartLog.clear();
  // Program facts.
  const std::string temp = os_.TempFolder();
  // Only the name is made here, with new random digits on each call; the folder is not among those
  // created below.
  gcTmpUpdate = orv::os::WithSeparator(temp + "ORV7UPDATE" + EightDigits());
  gnKLM = kHKeyLocalMachine;
  gnKCU = kHKeyCurrentUser;
  // Cuts the file name off: "/opt/orv/orv7" leaves "/opt/orv/". `home` keeps this original form
  // because its length, 9 here, later separates the file name for gcAppFile; gchomepath may change
  // length when it is converted to the long form.
  std::string home = program_file;
  while (!home.empty() && !orv::os::IsSeparator(home.back())) home.pop_back();
  gchomepath = orv::os::WithSeparator(home);
  // A '~' may mark a Windows short name such as "PROGRA~1". The long form is adopted only if that
  // folder exists; otherwise the path stays as it was.
  if (gchomepath.find('~') != std::string::npos) {
    std::string long_form = GetLongPath(Value::text(gchomepath));
    if (os_.FolderExists(long_form)) gchomepath = orv::os::WithSeparator(long_form);
  }
  const int major = os_.MajorVersion();
  gcUserName = GetUserN();
  glAdmin = major > 3;
  gcAppFile = Upper(program_file.substr(home.size()));
  // The default data folders are named after the program's own folder, so installations in
  // differently named folders get separate data trees.
  const std::string app_folder = orv::os::NameAsStored(WithoutSeparator(gchomepath));

  // The special folders and the default base folders.
  gcPathPF = orv::os::WithSeparator(GetFolderPath(orv::os::csidl::kProgramFiles));
  gcPathWin = orv::os::WithSeparator(GetFolderPath(orv::os::csidl::kWindows));
  gcPathHome = WithoutSeparator(gchomepath);
  const std::string common = GetFolderPath(orv::os::csidl::kCommonAppData);
  gcAllUserData = JoinPath(common, app_folder);
  gcUserData = JoinPath(GetFolderPath(orv::os::csidl::kAppData), app_folder);
  gcUserDoc = JoinPath(GetFolderPath(orv::os::csidl::kPersonal), app_folder);
  // Lies beside the shared data folder, not inside it, and does not move when the relocation file
  // changes gcAllUserData.
  gcAllUpdate = JoinPath(common, kUpdateFilesFolder);

  // Relocation by the administrator.
  // The file is named in any letter case (the message calls it "Data_paths.txt").
  const std::string relocation_name =
      orv::app::FindFileIgnoringCase(gcPathHome, std::string(kRelocationFile), os_);
  std::string text;
  // Without a readable file the defaults stand. The checks below come before any folder is
  // created, so a refused relocation leaves no new folders behind.
  if (!relocation_name.empty() &&
      orv::os::ReadWholeFile(JoinPath(gcPathHome, relocation_name), &text)) {
    if (!ContainsIgnoreCase(text, "[" + gcUserName + "]")) {
      ShowStop(kNoUserSectionMessage);
      return Outcome::kEndProgram;
    }
    ApplyRelocationText(text);
    // Compared with a separator on both sides, so that a sibling folder
    // whose name merely begins like the program folder's is not refused.
    const std::string home_sep = orv::os::WithSeparator(gcPathHome);
    // All three bases are checked once the file exists, including those it left at their defaults.
    // With the program in "/opt/orv", "/opt/orv/data" is refused and "/opt/orv2" is accepted.
    for (const std::string* base : {&gcAllUserData, &gcUserData, &gcUserDoc}) {
      if (ContainsIgnoreCase(orv::os::WithSeparator(*base), home_sep)) {
        ShowStop(kIntoProgramFolderMessage);
        return Outcome::kEndProgram;
      }
    }
    // Separators are added so that "/srv/x" and "/srv/x/" count as the same folder.
    const std::string a = orv::os::WithSeparator(gcAllUserData);
    const std::string b = orv::os::WithSeparator(gcUserData);
    const std::string c = orv::os::WithSeparator(gcUserDoc);
    if (orv::ini::EqualsIgnoreCase(a, b) || orv::ini::EqualsIgnoreCase(a, c) ||
        orv::ini::EqualsIgnoreCase(b, c)) {
      ShowStop(kSamePathsMessage);
      return Outcome::kEndProgram;
    }
  }

  // The base folders.
  shared_new_ = !os_.FolderExists(gcAllUserData);
  // These flags must be taken before the VerifyFolder calls below, which would make every base
  // look old. The first-run copy receives them to tell new folders from existing ones.
  user_data_new_ = !os_.FolderExists(gcUserData);
  documents_new_ = !os_.FolderExists(gcUserDoc);
  VerifyFolder(gcAllUserData);
  VerifyFolder(gcUserData);
  VerifyFolder(gcUserDoc);

  // The folder table. Versions after 6 (Windows 7 reports 6, Windows 10
  // and 11 report 10) get the same layout as 5 and 6; every other system
  // reports 6 here.
  if (major == 4) return Outcome::kEndProgram;
  if (major >= 5) DefineFolderTable();

  // The folders, in this order.
  const std::string fde = orv::os::WithSeparator(gcUserDoc) + "FDE";
  // Parents stand before their children, FDE before Incoming and Projects before Sample, so each
  // missing folder gets its own line in the created list. None of the folders below the program
  // folder is listed, which keeps that area untouched.
  const std::string* order[] = {&gcPathLogs,        &gcUserDoc,          &gcAllUserData,
                                &gcUserData,        &gcPathRRW_bmp,      &gcPathGraphics,
                                &gcPathButtons,     &gcPathFrames,       &fde,
                                &gcPathFDEIncoming, &gcPathFDEArchive,   &gcPathProjects,
                                &gcPathSample,      &gcPathIni,          &gcPathLayouts,
                                &gcPathRoot,        &gcPathTimelines,    &gcPathRepeat,
                                &gcPathReportCfg,   &gcPathReportOut,    &gcPathExhibits,
                                &gcPathSlideshow,   &gcPathGEDCOMoutput, &gcPathBackups,
                                &gcPathLanguages};
  if (major >= 5) {
    for (const std::string* folder : order) VerifyFolder(*folder);
  }

  // The logs.
  if (!gcPathLogs.empty()) {
    gcDebLog = JoinPath(gcPathLogs, kRegLogName);
    gcStartLog = JoinPath(gcPathLogs, kStartLogName);
    // The old start log is removed before the first entry, so the file describes this run alone.
    orv::os::DeleteOneFile(gcStartLog);
    orv::os::DeleteOneFile(JoinPath(gcPathLogs, kDndLogName));
  }

  // The main window's icon.
  if (set_main_window_icon) {
    // NameAsStored supplies the folder's actual letter case, which matters on case-sensitive file
    // systems. The hook is not called when no icon file is found.
    const std::string graphics =
        JoinPath(gcPathHome, orv::os::NameAsStored(JoinPath(gcPathHome, "graphics")));
    const std::string icon = orv::app::FindFileIgnoringCase(graphics, "orv7.ico", os_);
    if (!icon.empty()) set_main_window_icon(JoinPath(graphics, icon));
  }

  // The first-run copy and the folder logs.
  SLog(gcStartLog, kInfo, "Paths were defined");
  DataRelocation relocation_copy(*this);
  relocation_copy.StartCopySF(false, shared_new_, user_data_new_, documents_new_);
  SLog(gcStartLog, kInfo, "StartCopySF done");
  // Runs after the copy so that the (+) and (-) marks show the folders as they are once start-up
  // has finished with them.
  LookPaths();
  SLog(gcStartLog, kInfo, "LookPaths done");
  return Outcome::kDefined;
}

void DataPaths::LookPaths() {
  // Without a log folder there is nowhere to write, so nothing is done.
  if (gcPathLogs.empty()) return;
  const std::string log = JoinPath(gcPathLogs, kDefinedPathsLogName);
  orv::os::DeleteOneFile(log);
  const std::string stars(80, '*'), dashes(80, '-');
  auto text = [&log](const std::string& line) { SLog(log, ">", line); };
  auto star_line = [&log, &stars]() { SLog(log, "*", stars); };
  auto dash_line = [&log, &dashes]() { SLog(log, "-", dashes); };
  text("this file - " + log);
  text(os_.SystemDescription());
  text(glAdmin ? " as  Administrator" : " as User");
  star_line();
  text(std::string(kCsidlDocumentation));
  dash_line();
  text(" (+) - this folder exist");
  text(" (-) - this folder DOES NOT exist");
  dash_line();
  text("gcPathHome    CSIDL_PROGRAM_FILES     = " + SD1(gcPathHome));
  text("gcUserData    CSIDL_APPDATA           = " + SD1(gcUserData));
  text("gcAllUserData CSIDL_COMMON_APPDATA    = " + SD1(gcAllUserData));
  text("gcUserDoc     CSIDL_PERSONAL          = " + SD1(gcUserDoc));
  star_line();
  const std::pair<const char*, const std::string*> shared[] = {
      {"gcPathRRW      = ", &gcPathRRW},          {"gcPathWordProc = ", &gcPathWordProc},
      {"gcPathApps     = ", &gcPathApps},         {"gcPathViewer   = ", &gcPathViewer},
      {"gcPathButtons    = ", &gcPathButtons},    {"gcPathFrames     = ", &gcPathFrames},
      {"gcPathGraphics   = ", &gcPathGraphics},   {"gcPathSysData    = ", &gcPathSysData},
      {"gcPathSysDataExt = ", &gcPathSysDataExt}, {"gcPathQuicktip   = ", &gcPathQuicktip},
      {"gcPathRoot       = ", &gcAllUserData},    {"gcPathHelp       = ", &gcPathHelp},
      {"gcPathLanguages  = ", &gcPathLanguages},  {"gcPathFDEIncoming= ", &gcPathFDEIncoming},
      {"gcPathFDEArchive = ", &gcPathFDEArchive}};
  for (const auto& [label, folder] : shared) text(label + SD1(*folder));
  star_line();
  SLog(log, "*", "*");
  const std::pair<const char*, const std::string*> user[] = {
      {"gcPathDNA        = ", &gcPathDNA},          {"gcPathIni        = ", &gcPathIni},
      {"gcPathReportCfg  = ", &gcPathReportCfg},    {"gcPathReportOut  = ", &gcPathReportOut},
      {"gcPathExhibits   = ", &gcPathExhibits},     {"gcPathSlideshow  = ", &gcPathSlideshow},
      {"gcPathGEDCOMoutput=", &gcPathGEDCOMoutput}, {"gcPathBackups     =", &gcPathBackups},
      {"gcPathTimelines   =", &gcPathTimelines},    {"gcPathLogs        =", &gcPathLogs},
      {"gcPathLayouts     =", &gcPathLayouts},      {"gcPathProjects    =", &gcPathProjects},
      {"gcPathSample      =", &gcPathSample},       {"gcPathRepeat      =", &gcPathRepeat}};
  for (const auto& [label, folder] : user) text(label + SD1(*folder));

  std::string created;
  for (const std::string& line : created_folders_) created += line + "\r\n";
  // Written even when nothing was created, in which case the text is empty.
  orv::os::WriteWholeFile(JoinPath(gcPathLogs, kCreatedFoldersLogName), created);
}

}  // namespace orv::paths
