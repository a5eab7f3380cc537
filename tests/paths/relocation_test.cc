/*
 * Runs the copying of shipped data, the incremental update and the erasing of folders against a
 * temporary program folder. Most tests first call DefinePaths, which creates the data folders and,
 * on a first run, copies the shipped files into them; a DataRelocation built on the same paths
 * then does single steps. What happened is read back from the target files, the recorded progress
 * events and Relocation.log. The update tests also depend on two text files: update.txt in the
 * program folder lists what may be updated, and update.ini records the date and size last brought
 * over. Their steps build on each other, because each copy changes that record.
 */
#include "paths/relocation.h"

#include <gtest/gtest.h>

#include <chrono>

#include "paths_fixture.h"
#include "../support/native_path.h"
#include "platform/ini/oldinireg.h"
#include "platform/table/table.h"

namespace orv::paths {
namespace {

using testing::Exists;
using testing::PathsTest;
using testing::ReadFile;
using testing::WriteFile;
namespace fs = std::filesystem;

// Moves a file's date back by whole days, so a file written later in the test has a newer date
// without any waiting.
void SetDate(const std::string& path, int days_ago) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * days_ago));
}

class RelocationTest : public PathsTest {
 protected:
  // What an installation ships in its program folder.
  void ShipFiles() {
    WriteFile(home_ + "/strings.dbf", "table");
    WriteFile(home_ + "/strings.fpt", "memo");
    WriteFile(home_ + "/strings.cdx", "index");
    // The settings hold leftovers such as an old project path, so the test can tell a reset value
    // from one that was merely copied.
    WriteFile(home_ + "/app.ini",
              "[Database]\r\nproject1=C:\\old\\one.pjc\r\nLastUsed=x\r\n"
              "[Wizard]\r\nPathForWizard=w\r\n[Startup]\r\nSampleLocation=\r\n");
    WriteFile(home_ + "/mm.log", "not copied");
    WriteFile(home_ + "/start.log", "copied");
    WriteFile(home_ + "/BUTTONS/ok.bmp", "bmp");
    WriteFile(home_ + "/PICS/photo.jpg", "jpg");
    WriteFile(home_ + "/Sample/sample.pjc", "[Advanced]\r\n");
    WriteFile(home_ + "/Sample/sample.dbf", "t");
  }
  std::string Ini(const std::string& file, const char* section, const char* key) {
    // The marker stays if the lookup writes nothing to v. A test that expects an empty text
    // therefore also shows that the lookup gave an answer.
    std::string v = "<absent>";
    orv::ini::oldinireg().GetIniEntry(v, section, key, file);
    return v;
  }
};

TEST_F(RelocationTest, FirstRunCopiesEveryGroupAndResetsTheSettings) {
  ShipFiles();
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  const std::string S = paths_.gcAllUserData, U = paths_.gcUserData, D = paths_.gcUserDoc;
  EXPECT_EQ(ReadFile(S + "/strings.dbf"), "table");
  EXPECT_EQ(ReadFile(S + "/strings.fpt"), "memo");
  // The index is left behind while the table and its memo file are copied.
  EXPECT_FALSE(Exists(S + "/strings.cdx"));
  // Source and target folders differ in name: BUTTONS arrives as Buttons in the shared data, and
  // PICS as Exhibits among the documents.
  EXPECT_TRUE(Exists(S + "/Buttons/ok.bmp"));
  EXPECT_TRUE(Exists(D + "/Exhibits/photo.jpg"));
  EXPECT_TRUE(Exists(D + "/Logs/start.log"));
  EXPECT_FALSE(Exists(D + "/Logs/mm.log"));

  const std::string app_ini = U + "/app.ini";
  EXPECT_EQ(Ini(app_ini, "Database", "project1"), "");
  // The shipped app.ini has neither this key nor PRJRoot below, yet both must read as empty and
  // not as the marker.
  EXPECT_EQ(Ini(app_ini, "Database", "project10"), "");
  EXPECT_EQ(Ini(app_ini, "Database", "LastUsed"), "");
  EXPECT_EQ(Ini(app_ini, "Wizard", "PathForWizard"), "");
  EXPECT_EQ(Ini(app_ini, "Advanced", "PRJRoot"), "");
  // The sample project came along and knows its folders.
  const std::string sample = paths_.gcPathSample + "/sample.pjc";
  EXPECT_TRUE(Exists(paths_.gcPathSample + "/sample.dbf"));
  EXPECT_EQ(orv::testing::Slashed(Ini(app_ini, "Startup", "SampleLocation")),
            orv::testing::Slashed(sample));
  // sample.pjc ships with an empty [Advanced] section, so both folder entries must have been
  // written after the file was copied.
  EXPECT_EQ(Ini(sample, "Advanced", "ImageDirectory"), paths_.gcPathExhibits);
  EXPECT_EQ(Ini(sample, "Advanced", "BackupsDirectory"), paths_.gcPathBackups);

  // One progress window for the whole copy, released at the end; the bar
  // runs over the 37 parts of the three groups.
  ASSERT_GE(progress_.events.size(), 3u);
  EXPECT_EQ(progress_.events[0], "hide main");
  EXPECT_EQ(progress_.events[1], "open Configuring \"Orvane v7\" 100");
  EXPECT_EQ(progress_.events.back(), "release");
  // Each time the main window is hidden there must be a release to match, otherwise it could stay
  // hidden after the copy.
  EXPECT_EQ(std::count(progress_.events.begin(), progress_.events.end(), "release"),
            std::count(progress_.events.begin(), progress_.events.end(), "hide main"));
  ASSERT_FALSE(progress_.bars.empty());
  // The first step is one part of 37 on a scale of 100, about 2.7.
  EXPECT_NEAR(progress_.bars.front(), 100.0 / 37, 1e-9);

  const std::string reloc = orv::testing::Slashed(ReadFile(D + "/Logs/Relocation.log"));
  EXPECT_NE(reloc.find(" >***  RELOCATION \"Localization table\""), std::string::npos);
  EXPECT_NE(reloc.find(orv::testing::Slashed("+ strings.dbf has been copied  to " + S + "/")),
            std::string::npos);
  // This file is not among those ShipFiles writes. A missing source is noted in the log and the
  // run goes on.
  EXPECT_NE(reloc.find(orv::testing::Slashed("!> SOURCE FILES DOES NOT EXIST... " + home_ +
                                             "/colornames.xls")),
            std::string::npos);
  EXPECT_NE(orv::testing::Slashed(ReadFile(paths_.gcStartLog))
                .find(orv::testing::Slashed(" > created " + D + "/Logs/Relocation.log")),
            std::string::npos);
}

TEST_F(RelocationTest, OnlyTheNewGroupRunsLater) {
  ShipFiles();
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  const std::string S = paths_.gcAllUserData;
  // The file goes but its folder stays, so the shared group does not count as new. The documents
  // folder is removed whole on the next line, and that makes its group run again.
  fs::remove(S + "/strings.fpt");
  fs::remove_all(paths_.gcUserDoc);
  // Both lists still hold the first run. Without clearing them, bars.front() below would be the
  // old 100/37.
  progress_.events.clear();
  progress_.bars.clear();
  // A second object on the same folders plays the next start of the program.
  DataPaths again(os_, folders_);
  again.progress = &progress_;
  ASSERT_EQ(again.DefinePaths(program_), DataPaths::Outcome::kDefined);
  EXPECT_TRUE(again.documents_was_new());
  EXPECT_FALSE(again.shared_was_new());
  EXPECT_TRUE(Exists(again.gcPathExhibits + "/photo.jpg"));
  EXPECT_FALSE(Exists(S + "/strings.fpt"));  // the shared group did not run
  ASSERT_FALSE(progress_.bars.empty());
  // With the documents group alone the bar is divided into 12 parts, so the first step is about
  // 8.33 and not 2.7.
  EXPECT_NEAR(progress_.bars.front(), 100.0 / 12, 1e-9);
}

TEST_F(RelocationTest, OverwritingRunReplacesFiles) {
  ShipFiles();
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  WriteFile(home_ + "/strings.dbf", "new table");
  DataRelocation copy(paths_);
  // The second argument alone leaves the existing shared table as it was; the call below, with the
  // first argument set, replaces it.
  copy.StartCopySF(false, true, false, false);
  EXPECT_EQ(ReadFile(paths_.gcAllUserData + "/strings.dbf"), "table");
  copy.StartCopySF(true, false, false, false);
  EXPECT_EQ(ReadFile(paths_.gcAllUserData + "/strings.dbf"), "new table");
  EXPECT_FALSE(copy.glOWSF);  // only while the overwriting copy runs
}

TEST_F(RelocationTest, CopyFVRules) {
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  const std::string src = tree_.Sub("src"), dst = tree_.Sub("dst");
  WriteFile(src + "/strings.dbf", "t");
  WriteFile(src + "/strings.FPT", "m");
  WriteFile(src + "/strings.cdx", "i");
  WriteFile(src + "/fix.upd", "u");
  WriteFile(src + "/UNWISE.INI", "w");
  WriteFile(src + "/keep.txt", "new");
  WriteFile(dst + "/keep.txt", "old");
  WriteFile(dst + "/strings.cdx", "stale");
  DataRelocation copy(paths_);
  // The count is 2 for the table and its memo file, the latter matched despite its upper-case
  // extension. The index in the source is passed over, and the one already in the target is
  // deleted because it was built for another table.
  EXPECT_EQ(copy.CopyFV(src, "strings.*", dst, "Localization table"), 2);
  EXPECT_TRUE(Exists(dst + "/strings.FPT"));
  EXPECT_FALSE(Exists(dst + "/strings.cdx"));  // stale index of a fresh copy is gone
  // The existing file stays and counts nothing.
  EXPECT_EQ(copy.CopyFV(src, "*.*", dst), 0);
  EXPECT_EQ(ReadFile(dst + "/keep.txt"), "old");
  EXPECT_FALSE(Exists(dst + "/fix.upd"));  // update files only by their own mask
  // The mask "*.*" fits this file too, but it is held back by name.
  EXPECT_FALSE(Exists(dst + "/UNWISE.INI"));
  // Naming the extension in the mask lifts the exclusion seen above, again without regard to case.
  EXPECT_EQ(copy.CopyFV(src, "*.UPD", dst), 1);
  // The index of a table that was left alone stays with it.
  WriteFile(dst + "/strings.cdx", "current");
  // Table and memo file are already in the target, so nothing is copied and the index is not
  // touched. Deleting it here would take a valid index from a table that did not change.
  EXPECT_EQ(copy.CopyFV(src, "strings.*", dst), 0);
  EXPECT_EQ(ReadFile(dst + "/strings.cdx"), "current");
  // Same folder, missing source, destination that cannot be made.
  EXPECT_EQ(copy.CopyFV(src, "*.*", src + "/"), 0);
  EXPECT_EQ(copy.CopyFV(tree_.Sub("none"), "*.*", dst), 0);
  // A plain file stands where a parent folder would be needed, so the target folder cannot be
  // made. The call must give 0 and log it instead of throwing.
  WriteFile(tree_.Sub("afile"), "x");
  EXPECT_EQ(copy.CopyFV(src, "*.*", tree_.Sub("afile/sub")), 0);
  const std::string log = orv::testing::Slashed(ReadFile(paths_.gcPathLogs + "/Relocation.log"));
  EXPECT_NE(log.find(" MISSED (same destination)... "), std::string::npos);
  EXPECT_NE(log.find(" DESTINATION FOLDER DOES NOT EXIST!"), std::string::npos);
  // This line comes from the first copy. The target is logged with a trailing separator although
  // it was passed without one.
  EXPECT_NE(log.find(orv::testing::Slashed(" copied 2 files to \"" + dst + "/\"")),
            std::string::npos);
  // With overwriting on, existing files are replaced.
  copy.glOWSF = true;
  EXPECT_EQ(copy.CopyFV(src, "keep.txt", dst), 1);
  EXPECT_EQ(ReadFile(dst + "/keep.txt"), "new");
  // A replaced file is logged with "-", where a new one gets "+" as in the first-run test.
  EXPECT_NE(ReadFile(paths_.gcPathLogs + "/Relocation.log").find("- keep.txt has been copied"),
            std::string::npos);
}

TEST_F(RelocationTest, CopyFRCopiesUnlessTheTargetExists) {
  const std::string src = tree_.Sub("a.bin"), dst = tree_.Sub("b.bin");
  // The last byte differs from the rest, so a copy that stops early or repeats a block would fail
  // the comparison even if most of the bytes agreed.
  std::string big(300000, 'x');
  big[299999] = 'y';
  WriteFile(src, big);
  DataRelocation copy(paths_);
  EXPECT_FALSE(copy.CopyFR(tree_.Sub("missing"), tree_.Sub("c.bin")));
  EXPECT_TRUE(copy.CopyFR(src, dst));
  EXPECT_EQ(ReadFile(dst), big);
  WriteFile(src, "changed");
  // True means that the target exists, not that it was written: the source has changed, but the
  // old content stays and the call still succeeds.
  EXPECT_TRUE(copy.CopyFR(src, dst));
  EXPECT_EQ(ReadFile(dst), big);
}

// Adds an update source to the paths fixture. SetUp runs DefinePaths without shipped data files,
// so each test decides what update.txt and the target folders hold.
class UpdateTest : public RelocationTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
    src_ = tree_.Sub("update");
    WriteFile(src_ + "/webplaces.txt", "places");
    WriteFile(src_ + "/other.txt", "other");
    // Dated three days back so that rewriting the file later in a test gives it a newer date than
    // the one recorded.
    SetDate(src_ + "/webplaces.txt", 3);
  }
  // gcPathIni already ends with a separator, so the name is appended directly.
  std::string Record() { return paths_.gcPathIni + "update.ini"; }
  std::string src_;
};

TEST_F(UpdateTest, IsNeedUpdateByListAndRecord) {
  DataRelocation copy(paths_);
  const std::string file = src_ + "/webplaces.txt";
  EXPECT_FALSE(copy.IsNeedUpdate(file));  // no update.txt
  WriteFile(home_ + "/update.txt", "* comment\r\nWEBPLACES.TXT\r\n");
  EXPECT_FALSE(copy.IsNeedUpdate(src_ + "/other.txt"));  // not listed
  EXPECT_TRUE(copy.IsNeedUpdate(file));                  // no record yet
  copy.SaveFileUpdate(file);
  EXPECT_FALSE(copy.IsNeedUpdate(file));  // same date, same size
  // The date is taken from the line just saved, so the rows below do not depend on the day of the
  // run. In "webplaces.txt,20240305,6" the comma is at index 13, and the eight characters from 14
  // on are the date.
  const std::string recorded = ReadFile(Record());
  const std::string date = recorded.substr(recorded.find(',') + 1, 8);
  const struct {
    std::string line;
    bool need;
  } cases[] = {
      {"webplaces.txt," + date + ",6", false},
      {"webplaces.txt," + date + ",7", true},     // same date, other size
      {"webplaces.txt,19990101,6", true},         // recorded copy is older
      {"webplaces.txt,29990101,6", false},        // recorded copy is newer
      {"something.else,19990101,6", true},        // no line for the file
      {" WebPlaces.TXT ," + date + ",6", false},  // first field trimmed, any case
  };
  // Each row replaces the whole record with one line. The date decides first; the size counts when
  // the dates are equal. The file holds "places", 6 bytes, so a recorded 7 on the same date calls
  // for an update.
  for (const auto& c : cases) {
    WriteFile(Record(), c.line);
    EXPECT_EQ(copy.IsNeedUpdate(file), c.need) << c.line;
  }
}

TEST_F(UpdateTest, SaveFileUpdateKeepsOneLinePerFile) {
  DataRelocation copy(paths_);
  // The entry to be replaced sits in the middle, in another case, and the last line has no line
  // end. The new entry must take its place without disturbing either neighbour.
  WriteFile(Record(), "a.txt,20000101,1\r\nWEBPLACES.TXT,20000101,1\r\nb.txt,20000101,2");
  copy.SaveFileUpdate(src_ + "/webplaces.txt");
  const std::string text = ReadFile(Record());
  const std::string entry = text.substr(text.find("webplaces.txt"));
  // The first line is 16 characters plus "\r\n", which makes 18.
  EXPECT_EQ(text.substr(0, 18), "a.txt,20000101,1\r\n");
  EXPECT_EQ(entry.substr(entry.find("\r\n")), "\r\nb.txt,20000101,2");
  EXPECT_NE(entry.find(",6"), std::string::npos);
  // Gives other.txt the same date as webplaces.txt, so the date read from that entry can serve in
  // the expected line below.
  SetDate(src_ + "/other.txt", 3);
  copy.SaveFileUpdate(src_ + "/other.txt");
  const std::string after = ReadFile(Record());
  const std::string date = entry.substr(entry.find(',') + 1, 8);
  // A file without an entry goes to the end, after a line break that the record did not have. The
  // 5 is the length of "other".
  const std::string tail = "\r\nother.txt," + date + ",5";
  EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
  EXPECT_NE(after.back(), '\n');
}

TEST_F(UpdateTest, UpdateCopyReplacesListedNewerFilesOnly) {
  WriteFile(home_ + "/update.txt", "WEBPLACES.TXT\r\nNEW.BMP\r\nOLD.BMP\r\nQUICKTIP.DBF\r\n");
  WriteFile(paths_.gcPathIni + "webplaces.txt", "mine");
  WriteFile(src_ + "/new.bmp", "n");
  WriteFile(src_ + "/old.bmp", "o2");
  WriteFile(src_ + "/UPD_old.bmp", "never");
  WriteFile(paths_.gcPathButtons + "/old.bmp", "o1");
  WriteFile(src_ + "/sysdata/quicktip.dbf", "tips");
  // The memo file is not listed in update.txt. It still has to come along with quicktip.dbf,
  // because table and memo belong together, and the stale index in the target has to go.
  WriteFile(src_ + "/sysdata/quicktip.fpt", "tips memo");
  WriteFile(paths_.gcPathQuicktip + "/quicktip.cdx", "stale");
  WriteFile(paths_.gcPathQuicktip + "/quicktip.fpt", "old memo");
  DataRelocation copy(paths_);
  // webplaces, old.bmp into buttons, new.bmp into graphics, quicktip. The
  // record is kept by file name: old.bmp, updated among the buttons, is
  // not brought into the graphics folder as well.
  EXPECT_EQ(copy.IncrementalU(src_), 4);
  EXPECT_FALSE(Exists(paths_.gcPathGraphics + "/old.bmp"));
  EXPECT_EQ(ReadFile(paths_.gcPathIni + "webplaces.txt"), "places");
  EXPECT_EQ(ReadFile(paths_.gcPathButtons + "/old.bmp"), "o2");
  // The buttons folder had no new.bmp, and there only existing files are replaced. The graphics
  // folder also takes new ones.
  EXPECT_FALSE(Exists(paths_.gcPathButtons + "/new.bmp"));  // update only
  EXPECT_TRUE(Exists(paths_.gcPathGraphics + "/new.bmp"));
  // This name is not in update.txt, so the file stays behind even though it fits the bitmap mask.
  EXPECT_FALSE(Exists(paths_.gcPathGraphics + "/UPD_old.bmp"));
  EXPECT_EQ(ReadFile(paths_.gcPathQuicktip + "/quicktip.fpt"), "tips memo");
  EXPECT_FALSE(Exists(paths_.gcPathQuicktip + "/quicktip.cdx"));
  // Nothing changed since: a second run copies nothing.
  WriteFile(paths_.gcPathIni + "webplaces.txt", "mine again");
  // The decision rests on the record and the source, not on the target's content, so the changed
  // copy in the target survives.
  EXPECT_EQ(copy.IncrementalU(src_), 0);
  EXPECT_EQ(ReadFile(paths_.gcPathIni + "webplaces.txt"), "mine again");
  // A newer shipped file comes over again; one not listed never does.
  WriteFile(src_ + "/webplaces.txt", "places v2");
  EXPECT_EQ(copy.UpdateSinglFile(src_, "*.txt", paths_.gcPathIni), 1);
  EXPECT_EQ(ReadFile(paths_.gcPathIni + "webplaces.txt"), "places v2");
  EXPECT_FALSE(Exists(paths_.gcPathIni + "other.txt"));
  // A new extension for the target.
  WriteFile(src_ + "/webplaces.txt", "places v3 longer");
  // The target folder does not exist, so the count is 0. The file must not be recorded either, or
  // the next try would see it as up to date. It is due because its 16 bytes differ from the
  // recorded 9 on the same date.
  EXPECT_EQ(copy.UpdateSinglFile(src_, "webplaces.txt", tree_.Sub("renamed"), "bak"), 0);
  fs::create_directories(tree_.Sub("renamed"));
  EXPECT_EQ(copy.UpdateSinglFile(src_, "webplaces.txt", tree_.Sub("renamed"), "bak"), 1);
  EXPECT_TRUE(Exists(tree_.Sub("renamed/webplaces.bak")));
}

TEST_F(RelocationTest, EraseFolderRefusesDangerousTargets) {
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  DataRelocation copy(paths_);
  // If HOME is not set, the entries built from it become an empty text or "/", which must be
  // refused as well.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  for (const std::string& target :
       {std::string(), std::string("   "), std::string("/"), std::string("//"), home, home + "/",
        fs::path(home).parent_path().string(), home_, home_ + "/../ORV7"}) {
    EXPECT_FALSE(copy.EraseFolder(target)) << "'" << target << "'";
  }
  EXPECT_TRUE(Exists(program_));
}

TEST_F(RelocationTest, EraseFolderClosesItsTablesAndRemovesIt) {
  ASSERT_EQ(paths_.DefinePaths(program_), DataPaths::Outcome::kDefined);
  const std::string folder = tree_.Sub("old data");
  WriteFile(folder + "/a.txt", "a");
  WriteFile(folder + "/sub/b.txt", "b");
  table::TableSpec spec;
  spec.fields = {
      table::FieldDef{.name = "NAME", .type = table::FieldType::kCharacter, .width = 10}};
  ASSERT_TRUE(table::CreateTable(folder + "/people.dbf", spec).ok());
  ASSERT_TRUE(table::CreateTable(tree_.Sub("kept.dbf"), spec).ok());
  table::Session session;
  ASSERT_TRUE(session.Use(folder + "/people.dbf", "people", {}).ok());
  ASSERT_TRUE(session.Use(tree_.Sub("kept.dbf"), "kept", {}).ok());
  // The session is passed in so that EraseFolder can close tables that are open from the folder
  // before it deletes their files.
  DataRelocation copy(paths_, &session);
  // A folder with a sub-folder keeps the sub-folder and therefore itself.
  EXPECT_TRUE(copy.EraseFolder(folder));
  // Tables are closed by where their file lies: "people" is inside the folder, while "kept" lies
  // outside it and stays open.
  EXPECT_FALSE(session.Used("people"));
  EXPECT_TRUE(session.Used("kept"));
  EXPECT_FALSE(Exists(folder + "/a.txt"));
  EXPECT_FALSE(Exists(folder + "/people.dbf"));
  // Files directly in the folder are deleted, but sub-folders are not entered. The call above
  // still returned true, so the result alone does not say that the folder is gone.
  EXPECT_TRUE(Exists(folder + "/sub/b.txt"));
  fs::remove_all(folder + "/sub");
  WriteFile(folder + "/c.txt", "c");
  // With files_only the emptied folder itself stays. The plain call below then removes it, now
  // that no sub-folder holds it.
  EXPECT_TRUE(copy.EraseFolder(folder, /*files_only=*/true));
  EXPECT_TRUE(Exists(folder));
  EXPECT_TRUE(copy.EraseFolder(folder));
  EXPECT_FALSE(Exists(folder));
}

}  // namespace
}  // namespace orv::paths
