/*
 * Checks how the program works out its data folders, creates them and logs the result, and the
 * small path routines built on that. The tests run against a temporary folder tree, with a system
 * and a set of standard folders whose values they can change, such as the version or the
 * privilege. DefinePaths comes first in nearly every case, because it fills the path fields from
 * which later calls and expected values are taken. Results are then read back from those fields,
 * from the disk, from the log files and from the recorded messages.
 */
#include "paths/data_paths.h"

#include <gtest/gtest.h>

#include <random>

#include "paths_fixture.h"
#include "../support/native_path.h"
#include "platform/ini/oldinireg.h"

namespace orv::paths {
namespace {

using orv::testing::Slashed;
using testing::Exists;
using testing::PathsTest;
using testing::ReadFile;
using testing::WriteFile;

TEST_F(PathsTest, DefaultLayoutIsDefinedCreatedAndLogged) {
  ORV_SKIP_WHERE_SLASHES_DIFFER();
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  // The same folder is kept in two forms, without and with a closing separator; code that joins
  // names to them must pick the right one.
  EXPECT_EQ(paths_.gcPathHome, home_);
  EXPECT_EQ(paths_.gchomepath, home_ + "/");
  EXPECT_EQ(paths_.gcAppFile, "ORV.EXE");
  EXPECT_EQ(paths_.gcUserName, "tester");
  EXPECT_TRUE(paths_.glAdmin);
  EXPECT_EQ(paths_.gnKLM, -2147483646);
  EXPECT_EQ(paths_.gnKCU, -2147483647);
  EXPECT_EQ(Slashed(paths_.gcAllUserData), Slashed(folders_.common + "/ORV7"));
  EXPECT_EQ(Slashed(paths_.gcUserData), Slashed(folders_.appdata + "/ORV7"));
  EXPECT_EQ(Slashed(paths_.gcUserDoc), Slashed(folders_.documents + "/ORV7"));
  EXPECT_EQ(Slashed(paths_.gcAllUpdate), Slashed(folders_.common + "/Orvane v7 Update Files"));
  EXPECT_EQ(Slashed(paths_.gcPathPF), Slashed(folders_.program_files + "/"));
  // The update folder: temp + "ORV7UPDATE" + eight digits + separator.
  const std::string tmp = os_.TempFolder() + "ORV7UPDATE";
  // Only the length and the fixed beginning are compared, since the digits are not known in
  // advance.
  ASSERT_EQ(paths_.gcTmpUpdate.size(), tmp.size() + 9);
  EXPECT_EQ(paths_.gcTmpUpdate.substr(0, tmp.size()), tmp);
  EXPECT_EQ(paths_.gcPathUpdate, paths_.gcTmpUpdate);

  // The three roots were checked above, so the table below can build its expected paths on them.
  const std::string S = paths_.gcAllUserData, U = paths_.gcUserData, D = paths_.gcUserDoc;
  const struct {
    // A reference to the field of paths_, not a copy, so the table must not outlive that object.
    const std::string& global;
    std::string expected;
    // Whether the folder exists after the run. Being defined is not the same as being created: the
    // Geographic path, for one, is set but its folder is not made.
    bool created;
  } table[] = {
      {paths_.gcPathRRW, home_ + "/RRW", false},
      {paths_.gcPathViewer, home_ + "/Viewer", false},
      {paths_.gcPathButtons, S + "/Buttons", true},
      // The first-run copy makes the destinations of its copy groups.
      {paths_.gcPathSysData, S + "/SysData", true},
      {paths_.gcPathQuicktip, S + "/SysData", true},
      {paths_.gcPathRRW_bmp, S + "/RRW", true},
      {paths_.gcPathRoot, S, true},
      {paths_.gcPathLanguages, S + "/Languages", true},
      {paths_.gcPathGeographic, S + "/Geographic", false},
      {paths_.gcPathIni, U + "/", true},
      {paths_.gcPathDNA, U + "/", true},
      {paths_.gcPathFDEIncoming, D + "/FDE/Incoming", true},
      {paths_.gcPathFDEArchive, D + "/FDE/Archive", true},
      {paths_.gcPathLogs, D + "/Logs", true},
      {paths_.gcPathReportCfg, D + "/Configuration_files", true},
      {paths_.gcPathGEDCOMoutput, D + "/Export", true},
      {paths_.gcPathRepeat, D + "/Repeat_files", true},
      {paths_.gcPathSample, D + "/Projects/Sample", true},
      {paths_.gcCurPathExhibits, D + "/Exhibits", true},
      {paths_.gcCurPathBackups, D + "/Backups", true},
  };
  for (const auto& row : table) {
    EXPECT_EQ(Slashed(row.global), Slashed(row.expected));
    EXPECT_EQ(Exists(row.global), row.created) << row.global;
  }
  EXPECT_TRUE(paths_.shared_was_new());
  EXPECT_TRUE(paths_.user_data_was_new());
  EXPECT_TRUE(paths_.documents_was_new());

  EXPECT_EQ(paths_.gcStartLog, D + "/Logs/_ProgramStartLog.log");
  EXPECT_EQ(paths_.gcDebLog, D + "/Logs/_reg.log");
  // The searches only show that each step left its entry; they do not check the order of the
  // entries.
  const std::string start = ReadFile(paths_.gcStartLog);
  EXPECT_NE(start.find(" >Paths were defined"), std::string::npos);
  EXPECT_NE(start.find(" >StartCopySF done"), std::string::npos);
  EXPECT_NE(start.find(" >LookPaths done"), std::string::npos);

  const std::string defined = ReadFile(D + "/Logs/Defined paths.log");
  EXPECT_NE(defined.find(">this file - " + D + "/Logs/Defined paths.log"), std::string::npos);
  EXPECT_NE(defined.find("> as  Administrator"), std::string::npos);
  EXPECT_NE(defined.find("*" + std::string(80, '*')), std::string::npos);
  // The sign tells whether the folder existed when the line was written: "(-)" for RRW, which is
  // not made, "(+)" for the shared root, which is. The uneven blanks around "=" are part of the
  // expected text.
  EXPECT_NE(defined.find(">gcPathRRW      = (-) " + home_ + "/RRW"), std::string::npos);
  EXPECT_NE(defined.find(">gcPathRoot       = (+) " + S), std::string::npos);
  EXPECT_NE(defined.find(">gcPathSample      =(+) " + D + "/Projects/Sample"), std::string::npos);

  const std::string created = ReadFile(D + "/Logs/Created folders.log");
  EXPECT_NE(created.find("\"" + S + "/Buttons\" was created \r\n"), std::string::npos);
  // A folder that was only defined must not appear in the list of created ones.
  EXPECT_EQ(created.find("Geographic"), std::string::npos);

  // A second run finds everything: nothing is new, nothing listed as created.
  DataPaths again(os_, folders_);
  // Runs over the tree left by the first run, with a fresh object so that no flag is carried over.
  ASSERT_EQ(again.DefinePaths(program_), DataPaths::Outcome::kDefined);
  EXPECT_FALSE(again.shared_was_new());
  EXPECT_FALSE(again.documents_was_new());
  EXPECT_TRUE(again.created_folders().empty());
  // The log is written anew on each run: with nothing created it ends up empty instead of keeping
  // the first run's lines.
  EXPECT_EQ(ReadFile(D + "/Logs/Created folders.log"), "");
}

TEST_F(PathsTest, RelocationFileMovesTheUsersFolders) {
  ORV_SKIP_WHERE_SLASHES_DIFFER();
  const std::string other = tree_.Sub("elsewhere/MyDocs");
  // Only the section of the current user counts, in any letter case, and it ends at the next
  // bracketed name. Within it, a relative path and a line with leading blanks are passed over,
  // while a key in small letters is accepted. So UserData gives "elsewhere/MyDocs", the shared
  // data go to "shared", and the user's program data keep their default, because the absolute path
  // for them stands under [next].
  WriteFile(home_ + "/data_paths.txt", "[someone]\r\nUserData=" + tree_.Sub("wrong") +
                                           "\r\n"
                                           "[TESTER]\r\n"
                                           "UserData=" +
                                           other +
                                           "\r\n"
                                           "UserProgramData=relative/path\r\n"
                                           "  SharedProgramData=" +
                                           tree_.Sub("indented") +
                                           "\r\n"
                                           "sharedprogramdata=" +
                                           tree_.Sub("shared") +
                                           "\r\n"
                                           "[next]\r\nUserProgramData=" +
                                           tree_.Sub("next") + "\r\n");
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(paths_.gcUserDoc, other);
  EXPECT_EQ(paths_.gcAllUserData, tree_.Sub("shared"));
  EXPECT_EQ(paths_.gcUserData, folders_.appdata + "/ORV7");  // relative line ignored
  // Folders below a moved root follow it, so the projects are found under the new place without a
  // line of their own.
  EXPECT_EQ(paths_.gcPathProjects, other + "/Projects");
  EXPECT_TRUE(Exists(other + "/Projects/Sample"));
  EXPECT_TRUE(Exists(other + "/FDE/Incoming"));
  // Paths from another user's section or from the indented line must leave no folder behind
  // either.
  EXPECT_FALSE(Exists(tree_.Sub("wrong")));
  EXPECT_FALSE(Exists(tree_.Sub("indented")));
}

TEST_F(PathsTest, RelocationFileRefusals) {
  ORV_SKIP_WHERE_SLASHES_DIFFER();
  // Each text breaks one rule: no section for the user, a target inside the program folder, or one
  // folder for two purposes. In the last case "same" and "SAME/" count as equal, so letter case
  // and a closing separator do not matter.
  const struct {
    std::string text;
    std::string_view message;
  } cases[] = {
      {"[other]\r\nUserData=" + tree_.Sub("x") + "\r\n", kNoUserSectionMessage},
      {"[tester]\r\nUserData=" + home_ + "/docs\r\n", kIntoProgramFolderMessage},
      {"[tester]\r\nUserData=" + tree_.Sub("same") + "\r\nUserProgramData=" + tree_.Sub("SAME/") +
           "\r\n",
       kSamePathsMessage},
  };
  for (const auto& c : cases) {
    messages_.clear();
    WriteFile(home_ + "/data_paths.txt", c.text);
    // A new object for each case, so that no paths remain from the one before. It borrows the
    // fixture's message box, which collects into messages_.
    DataPaths paths(os_, folders_);
    paths.message_box = paths_.message_box;
    EXPECT_EQ(paths.DefinePaths(program_), DataPaths::Outcome::kEndProgram) << c.text;
    // Stops the test if there is no message, because the next lines read the first element.
    ASSERT_EQ(messages_.size(), 1u) << c.text;
    EXPECT_EQ(messages_[0].text, c.message);
    EXPECT_EQ(messages_[0].title, "tester");
    EXPECT_EQ(messages_[0].type, 16);
    // The refusal has to come before the first folder is made, so a wrong file leaves the disk as
    // it was.
    EXPECT_FALSE(Exists(folders_.documents + "/ORV7"));  // nothing created
  }
  // A sibling whose name only begins like the program folder's is no part of it.
  messages_.clear();
  // There is no separator between the program folder's path and "Docs", so a plain comparison of
  // beginnings would refuse this path wrongly.
  WriteFile(home_ + "/data_paths.txt", "[tester]\r\nUserData=" + home_ + "Docs\r\n");
  EXPECT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  EXPECT_TRUE(messages_.empty());
}

// The version is tested before any path is set, which is why even the log folder's field stays
// empty and nothing is reported.
TEST_F(PathsTest, OldSystemEndsWithoutMessage) {
  os_.major = 4;
  EXPECT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kEndProgram);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(paths_.gcPathLogs.empty());
  // Newer systems than 6 get the folder table as well.
  os_.major = 10;
  DataPaths paths(os_, folders_);
  EXPECT_EQ(paths.DefinePaths(program_), DataPaths::Outcome::kDefined);
  EXPECT_TRUE(Exists(paths.gcPathSample));
}

// An empty result means the folder may be used; anything else is the message to show. The area
// decides between the Program Files and the Windows wording, and the context number selects the
// action named in it. Contexts 7 and 8 show the general text given when no action has a wording of
// its own.
TEST_F(PathsTest, IsValidPathUACByContextAndArea) {
  ORV_SKIP_WHERE_SLASHES_DIFFER();
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  const std::string in_program = folders_.program_files + "/Some/Folder";
  const std::string in_windows = folders_.windows + "/System";
  // The messages that quote the folder show it with a closing separator, although it is passed in
  // without one.
  const std::string pf = in_program + "/";
  const struct {
    std::string folder;
    int context;
    std::string expected;
  } cases[] = {
      {in_program, 0,
       "You are trying to save file to a folder located in the Program Files tree that is "
       "reserved for program files.\rPlease select a folder in another location."},
      {in_program, 1,
       "You are trying to restore data files to a folder located in the Program Files tree that "
       "is reserved for program files: \"" +
           pf + "\"\rPlease select a folder in another location."},
      {in_windows, 1,
       "You are trying to restore data files to a reserved folder: \"" + in_windows +
           "/\"\rPlease select a folder in another location."},
      {in_windows, 0,
       "You are trying to save file to a folder located in the Windows tree. \rPlease select a "
       "folder in another location."},
      {in_program, 3,
       "You are trying to save a report to a folder located in the Program Files tree that is "
       "reserved for program files.\r\rPlease select a folder in another location."},
      {in_windows, 4,
       "You are trying to open a project that is located in the Windows tree.\rFor you to access "
       "this project, you need to copy or move this project to a folder located in either your "
       "user space or in common user space."},
      {in_program, 7, "Wrong path. (Programs area)"},
      {in_windows, 8, "Wrong path. (Windows area)"},
      {tree_.Sub("docs/ORV7"), 0, ""},
      {folders_.program_files, 2,  // the area's own folder, in other letter case
       "You are trying to save a project to a folder located in the Program Files tree that is "
       "reserved for program files.\rPlease select a folder in another location."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paths_.IsValidPathUAC(c.folder, c.context), c.expected)
        << c.folder << " " << c.context;
  }
  // Texts pass through the lookup.
  paths_.lookup.I = [](std::string_view t) { return "<" + std::string(t) + ">"; };
  EXPECT_EQ(paths_.IsValidPathUAC(in_program, 7), "<Wrong path. (Programs area)>");
  // The version is changed after DefinePaths and still takes effect, so it is read at each call.
  // On such a system a folder refused a moment ago is accepted.
  os_.major = 4;
  EXPECT_EQ(paths_.IsValidPathUAC(in_program, 0), "");
}

// One kind of placeholder is replaced, at each place it occurs, and a separator is put in where
// the text goes on without one: "%orv%Pics" becomes the home folder, "/" and "Pics". With
// "%orv%%sample%" the second kind stays as text. Outer blanks and double slashes are tidied only
// if the text contains a percent sign, even one of an unknown placeholder; other texts come back
// exactly as given.
TEST_F(PathsTest, PreparePathExpandsOnePlaceholder) {
  ORV_SKIP_WHERE_SLASHES_DIFFER();
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  const struct {
    std::string in, out;
  } cases[] = {
      {"%ORV%//Folder", home_ + "/Folder"},
      {"  %orv%Pics  ", home_ + "/Pics"},
      {"%Projects%/a", paths_.gcPathProjects + "/a"},
      {"%sample%", paths_.gcPathSample},
      {"%project%/b", paths_.gcPathProjects + "/b"},
      {"%driveorv%x", "/x"},
      {"%orv%a%orv%b", home_ + "/a" + home_ + "/b"},
      {"%orv%%sample%", home_ + "/%sample%"},  // only the first placeholder found
      {" no placeholder//here ", " no placeholder//here "},
      {"%unknown%//x", "%unknown%/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(paths_.PreparePath(c.in), c.out) << c.in;
}

TEST_F(PathsTest, SmallRoutines) {
  ORV_SKIP_WHERE_SLASHES_DIFFER();
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  EXPECT_EQ(paths_.SD1(tree_.Sub("nope")), "(-) " + tree_.Sub("nope"));
  EXPECT_EQ(paths_.SD1(home_), "(+) " + home_);
  // A value without content and an empty text both give an empty path instead of an error.
  EXPECT_EQ(paths_.GetLongPath(Value()), "");
  EXPECT_EQ(paths_.GetLongPath(Value::text("")), "");
  // A name that does not exist on disk has no long form to find, so it comes back as it was.
  EXPECT_EQ(paths_.GetLongPath(Value::text(tree_.Sub("gone~1"))), tree_.Sub("gone~1"));
  EXPECT_EQ(paths_.GetLongPath(Value::text(home_)), home_);
  // The Program Files part is exchanged for the given base and the rest, "ORV7/x.txt", is kept. A
  // path outside that folder is left alone, as the next check shows.
  EXPECT_EQ(paths_.FilterPath7(folders_.program_files + "/ORV7/x.txt", "C:/Data/"),
            "C:/Data/ORV7/x.txt");
  EXPECT_EQ(paths_.FilterPath7("/other/x.txt", "C:/Data/"), "/other/x.txt");
  // A value that is not a text is refused without trying to make a folder.
  EXPECT_FALSE(paths_.VerifyFolder(Value::number(3)));
  EXPECT_TRUE(paths_.VerifyFolder(Value::text(tree_.Sub("fresh"))));
  // A folder below a file cannot be made.
  WriteFile(tree_.Sub("file"), "x");
  EXPECT_FALSE(paths_.VerifyFolder(tree_.Sub("file/sub")));
  // A failure is reported twice, in the start log and in the list of created folders, with
  // slightly different wording.
  EXPECT_NE(ReadFile(paths_.gcStartLog).find(" >\"" + tree_.Sub("file/sub") + "\" was NOT created"),
            std::string::npos);
  EXPECT_EQ(paths_.created_folders().back(), "\"" + tree_.Sub("file/sub") + "\" WAS NOT CREATED");
  // Makes missing parent folders as well. An empty path counts as success, so callers need not
  // test for it.
  EXPECT_TRUE(paths_.MakeDirInCase(tree_.Sub("deep/er/est")));
  EXPECT_TRUE(paths_.MakeDirInCase(""));
  // -1 stands for an unknown status: it is returned for an empty user name and, further down, on
  // an old system even for a known user.
  EXPECT_EQ(paths_.GetUserStatus(""), -1);
  folders_.privilege = 2;
  EXPECT_EQ(paths_.GetUserStatus(), 2);
  os_.major = 3;
  EXPECT_EQ(paths_.GetUserStatus("tester"), -1);
  EXPECT_EQ(paths_.GetFolderPath(orv::os::csidl::kPersonal), folders_.documents);
  // The explicit length of 2 keeps the null character, at which the constructor would otherwise
  // stop. GetFolderPath has to cut both it and the slash before it.
  folders_.documents += std::string("/\0", 2);
  EXPECT_EQ(paths_.GetFolderPath(orv::os::csidl::kPersonal), tree_.Sub("docs"));
}

TEST_F(PathsTest, ConfigPathsToPJCWritesTheFolderKeys) {
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  // A project file that does not exist gives false.
  EXPECT_FALSE(paths_.ConfigPathsToPJC(tree_.Sub("none.pjc")));
  const std::string pjc = tree_.Sub("p.pjc");
  WriteFile(pjc, "[Advanced]\r\nOther=1\r\n");
  EXPECT_TRUE(paths_.ConfigPathsToPJC(pjc));
  orv::ini::oldinireg ini;
  std::string v;
  // Without the second argument the image folder is left out; the call with 1 near the end adds
  // it.
  EXPECT_FALSE(ini.GetIniEntry(v, "Advanced", "ImageDirectory", pjc));
  const std::pair<const char*, std::string> keys[] = {
      {"ReportsDirectory", paths_.gcPathReportCfg},
      {"BackupsDirectory", paths_.gcPathBackups},
      {"TimelineDirectory", paths_.gcPathTimelines},
      {"GEDCOMDirectory", paths_.gcPathGEDCOMoutput},
      {"ReportsOutDirectory", paths_.gcPathReportOut},
      {"SlideshowDirectory", paths_.gcPathSlideshow},
      {"RepeatDirectory", paths_.gcPathRepeat},
      {"Other", "1"}};
  // "Other" was in the file beforehand, so its check shows that writing the folder keys leaves
  // foreign entries in place.
  for (const auto& [key, value] : keys) {
    // Emptied so that a value left from the previous key cannot make this comparison pass.
    v.clear();
    EXPECT_TRUE(ini.GetIniEntry(v, "Advanced", key, pjc)) << key;
    EXPECT_EQ(v, value) << key;
  }
  EXPECT_TRUE(paths_.ConfigPathsToPJC(pjc, 1));
  EXPECT_TRUE(ini.GetIniEntry(v, "Advanced", "ImageDirectory", pjc));
  EXPECT_EQ(v, paths_.gcPathExhibits);
}

}  // namespace
}  // namespace orv::paths

namespace orv::paths {
namespace {

// Both files carry names in unusual letter case, which also have to be found where the file system
// tells cases apart. The icon's path is handed on as it is spelled on disk.
TEST_F(PathsTest, RelocationFileAndIconInAnyLetterCase) {
  ORV_SKIP_WHERE_SLASHES_DIFFER();
  WriteFile(home_ + "/Data_Paths.TXT", "[tester]\r\nUserData=" + tree_.Sub("moved") + "\r\n");
  WriteFile(home_ + "/Graphics/ORV7.ICO", "icon");
  std::string icon;
  // Must be set before DefinePaths, which calls it during its run. The captured variable then
  // holds the path it was given.
  paths_.set_main_window_icon = [&icon](const std::string& file) { icon = file; };
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  EXPECT_EQ(paths_.gcUserDoc, tree_.Sub("moved"));
  EXPECT_EQ(icon, home_ + "/Graphics/ORV7.ICO");
}

}  // namespace
}  // namespace orv::paths

namespace orv::paths {
namespace {

TEST_F(PathsTest, PreparePathOnAnyText) {
  ORV_SKIP_WHERE_SLASHES_DIFFER();
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(99);
  // The lone percent sign and "x%y" produce broken or unknown placeholders: "%", "a" and "%" in a
  // row make "%a%".
  const std::string pieces[] = {"%orv%",     "%ORV%",      "%sample%", "%projects%",
                                "%project%", "%driveorv%", "%",        "/",
                                "//",        "a",          " ",        "x%y"};
  for (int i = 0; i < 2000; ++i) {
    std::string path;
    // Joins 0 to 5 pieces, so the empty text is covered too. The count is drawn once, before the
    // loop starts.
    for (int n = static_cast<int>(rng() % 6); n > 0; --n) path += pieces[rng() % std::size(pieces)];
    const std::string out = paths_.PreparePath(path);
    // Two rules hold for any input: a text without a percent sign is returned untouched, double
    // slashes included, and any other result contains no double slash. ASSERT ends the test at the
    // first text that breaks one.
    if (path.find('%') == std::string::npos) {
      ASSERT_EQ(out, path);
    } else {
      ASSERT_EQ(out.find("//"), std::string::npos) << path;
    }
  }
}

}  // namespace
}  // namespace orv::paths
