#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "app/error_handler.h"
#include "app/globals.h"
#include "app/presenter.h"
#include "app/settings.h"
#include "test_support.h"
#include "../support/native_path.h"
#include "../support/scoped_globals.h"

namespace orv::app {
namespace {

using testing::ReadFile;
using testing::ReadLines;
using testing::TempDir;
using testing::WriteFile;

// The match is on the beginning of the argument after leading blanks and tabs: DEBUGX counts,
// while XDEBUG and DE BUG do not.
TEST(DebugArgument, BeginsWithDebugIgnoringCaseAndBlanks) {
  struct Case {
    const char* argument;
    bool debug;
  } cases[] = {{"DEBUG", true},  {"debug", true},   {"  DeBuG  ", true},
               {"DEBUGX", true}, {"\tdebug", true}, {"XDEBUG", false},
               {"DEBU", false},  {"", false},       {"DE BUG", false}};
  for (const Case& c : cases) EXPECT_EQ(IsDebugArgument(c.argument), c.debug) << c.argument;
}

// For the versions 6 and 10 free space plays no part: even 0 bytes leaves the log in the temporary
// folder and the settings in the home folder. For 4 and 5 the limit is exclusive: 10001 bytes keep
// both files in the home folder, 10000 send the log to the drive root and the settings to the
// temporary folder.
TEST(FileLocations, ByVersionAndFreeSpace) {
  const std::string home = "/home/shows/", temp = "/tmp/", root = "c:\\";
  struct Case {
    int major;
    uint64_t free_bytes;
    const char* log;
    const char* ini;
  } cases[] = {
      {6, 0, "/tmp/OrvSS.log", "/home/shows/orvShow.ini"},
      {10, 1u << 30, "/tmp/OrvSS.log", "/home/shows/orvShow.ini"},
      {5, 10001, "/home/shows/OrvSS.log", "/home/shows/orvShow.ini"},
      {5, 10000, "c:\\OrvSS.log", "/tmp/orvShow.ini"},
      {4, 0, "c:\\OrvSS.log", "/tmp/orvShow.ini"},
      {4, 1u << 30, "/home/shows/OrvSS.log", "/home/shows/orvShow.ini"},
  };
  for (const Case& c : cases) {
    FileLocations where = ChooseFileLocations(c.major, c.free_bytes, home, temp, root);
    EXPECT_EQ(where.log, c.log) << c.major << " " << c.free_bytes;
    EXPECT_EQ(where.ini, c.ini) << c.major << " " << c.free_bytes;
  }
}

TEST(FileLocations, MegabytesAsADecimalNumber) {
  EXPECT_EQ(FormatMegabytes(0), "0.00");
  EXPECT_EQ(FormatMegabytes(1536u * 1024u), "1.50");
  // 53687091200 / 1048576 = 51200. The byte count does not fit in 32 bits, and the result has no
  // thousands separator.
  EXPECT_EQ(FormatMegabytes(uint64_t{53687091200}), "51200.00");
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    home_ = root_.folder() + "Home Folder/";  // mixed case and a blank on purpose
    temp_ = root_.folder() + "Temp/";
    std::filesystem::create_directories(home_);
    WriteFile(home_ + "slideshow.ssv", "slideshow");  // the home folder holds a show set
    std::filesystem::create_directories(temp_);
    std::filesystem::create_directories(root_.folder() + "system32");
    os_.temp_folder = temp_;
    os_.system_folder = root_.folder() + "system32/";
    os_.drive_root = root_.folder();
    previous_ = install_presenter(&presenter_);
  }
  void TearDown() override {
    UninstallErrorHandler();
    install_presenter(previous_);
    ResetGlobals();
  }

  // The openers capture this and os points to os_, so a Startup made from these options must not
  // outlive the fixture. Their records add up over the runs of one test.
  StartupOptions Options(std::vector<std::string> arguments = {}) {
    StartupOptions options;
    options.arguments = std::move(arguments);
    options.os = &os_;
    options.home_folder = home_;
    options.show_set_opener = [this](cusForgeryApp&, const std::string& folder) {
      opened_.push_back(folder);
      return 0;
    };
    options.table_opener = [this](const std::string& folder, const TableRequest& request) {
      tables_.emplace_back(folder, request);
      return 0;
    };
    return options;
  }
  // Both halves are needed for the controls to be checked: an older version alone or an OCX folder
  // alone leads to no probe. With the default free space the log of such a system goes to the home
  // folder.
  void MakeOldSystemWithOcxFolder() {
    os_.major = 5;
    std::filesystem::create_directories(home_ + "OCX");
  }

  TempDir root_;
  std::string home_, temp_;
  testing::FakeOs os_;
  ScriptedPresenter presenter_;
  Presenter* previous_ = nullptr;
  std::vector<std::string> opened_;
  std::vector<std::pair<std::string, TableRequest>> tables_;
};

TEST_F(StartupTest, SetsTheGlobalsAndOpensTheShowSetOfTheHomeFolder) {
  Startup startup(Options({"XDEBUG"}));
  ASSERT_EQ(startup.RunUntilShowWindow(), Startup::Result::kContinue);
  EXPECT_FALSE(gldebug);
  EXPECT_EQ(gchomepath, home_);  // real case kept
  EXPECT_EQ(orv::testing::Slashed(startup.ocx_folder()), orv::testing::Slashed(home_ + "OCX/"));
  EXPECT_EQ(orv::testing::Slashed(startup.media_folder()),
            orv::testing::Slashed(home_ + "SOURCE/"));
  EXPECT_EQ(gclogfile, temp_ + "OrvSS.log");
  EXPECT_EQ(gcpathshowset, home_);
  EXPECT_TRUE(ErrorHandlerInstalled());
  ASSERT_TRUE(goini && goapp);
  EXPECT_EQ(goapp->chomepath, home_);
  EXPECT_EQ(goapp->rcini, home_ + "orvShow.ini");
  EXPECT_EQ(goapp->rclanguage, "Original");
  EXPECT_EQ(goapp->cicon, "ORV7.ICO");
  EXPECT_EQ(goapp->ctmp_path, temp_);
  EXPECT_EQ(opened_, (std::vector<std::string>{home_}));
  EXPECT_TRUE(tables_.empty());                      // no strings.dbf
  EXPECT_FALSE(std::filesystem::exists(gclogfile));  // nothing logged outside debug mode
  EXPECT_TRUE(presenter_.messages.empty());
}

#ifndef _WIN32
// Started in a folder that holds no show set (the desktop menu starts it in
// the user's home folder): the home folder is the per-user settings folder,
// its "orvShow.ini" the settings file, and no set is opened. Without a
// per-user folder the settings are not kept at all, never in the folder it
// was started in, and the log says why. Any part of a set makes a set.
TEST_F(StartupTest, WithoutASetTheHomeIsThePerUserFolder) {
  namespace fs = std::filesystem;
  fs::remove(home_ + "slideshow.ssv");
  WriteFile(home_ + "notes.txt", "x");
  WriteFile(root_.folder() + "a file", "x");
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = previous ? previous : "";
  struct Case {
    const char* name;
    std::string config;  // XDG_CONFIG_HOME
    bool per_user;       // a per-user folder can be had
  } cases[] = {
      {"per-user folder", root_.folder() + "config", true},
      {"no per-user folder", root_.folder() + "a file/config", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(temp_ + "OrvSS.log");
    opened_.clear();
    setenv("XDG_CONFIG_HOME", c.config.c_str(), 1);
    Startup startup(Options());
    ASSERT_EQ(startup.RunUntilShowWindow(), Startup::Result::kContinue);
    EXPECT_TRUE(startup.without_show_set());
    EXPECT_TRUE(opened_.empty());
    EXPECT_EQ(gcpathshowset, "");
    GetShowLProperty("Loop");  // what the panel reads and writes
    if (c.per_user) {
      EXPECT_EQ(gchomepath, c.config + "/orvshow/");
      EXPECT_EQ(goapp->rcini, c.config + "/orvshow/orvShow.ini");
      EXPECT_NE(ReadFile(goapp->rcini).find("Loop=Yes"), std::string::npos);
      EXPECT_FALSE(fs::exists(gclogfile));
    } else {
      EXPECT_EQ(goapp->rcini, "");
      const std::string log = ReadFile(gclogfile);
      EXPECT_NE(log.find("No show set in " + home_ +
                         " and no per-user folder for the settings: cannot create"),
                std::string::npos)
          << log;
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(home_))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"notes.txt"});
  }
  // One part of a set is enough; a SOURCE folder alone is not.
  fs::create_directory(home_ + "SOURCE");
  EXPECT_FALSE(IsShowSetFolder(home_, os_));
  for (const char* part : {"SLIDESHOW.SSV", "Exp_Shw.dbf", "exp_sht.DBF"}) {
    WriteFile(home_ + part, "");
    EXPECT_TRUE(IsShowSetFolder(home_, os_)) << part;
    fs::remove(home_ + part);
  }
  if (previous) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}
#endif

TEST_F(StartupTest, OpensTheTranslationTableExclusivelyAndFindsTheIcon) {
  // The upper-case name must be found on file systems that distinguish case too.
  WriteFile(home_ + "STRINGS.DBF", "");
  WriteFile(home_ + "ORV7.ICO", "");
  Startup startup(Options());
  ASSERT_EQ(startup.RunUntilShowWindow(), Startup::Result::kContinue);
  ASSERT_EQ(tables_.size(), 1u);
  EXPECT_EQ(tables_[0].first, home_);
  // The request names the table relative to the folder that is passed beside it, so the two are
  // joined before comparing.
  EXPECT_TRUE(orv::testing::NamesFile(home_ + tables_[0].second.table, home_ + "STRINGS.DBF"));
  EXPECT_EQ(tables_[0].second.alias, "strings");
  EXPECT_TRUE(tables_[0].second.exclusive);
  EXPECT_EQ(tables_[0].second.work_area, 0);
  EXPECT_TRUE(orv::testing::NamesFile(goapp->cicon, home_ + "ORV7.ICO"));

  // The old file goes first: where case is ignored, writing orv7.ico over ORV7.ICO would keep the
  // old spelling.
  std::filesystem::remove(home_ + "ORV7.ICO");
  WriteFile(home_ + "orv7.ico", "");
  Startup lower_case(Options());
  ASSERT_EQ(lower_case.RunUntilShowWindow(), Startup::Result::kContinue);
  EXPECT_TRUE(orv::testing::NamesFile(goapp->cicon, home_ + "orv7.ico"));
}

TEST_F(StartupTest, DebugModeWritesTheSixLines) {
  os_.description = "TestOS 6.1";
  os_.free_bytes = 1536u * 1024u;
  os_.memory = 4096;
  WriteFile(temp_ + "OrvSS.log", " \r\nearlier run\r\n");
  Startup startup(Options({" debug "}));
  ASSERT_EQ(startup.RunUntilShowWindow(), Startup::Result::kContinue);
  EXPECT_TRUE(gldebug);
  std::vector<std::string> lines = ReadLines(temp_ + "OrvSS.log");
  // Two lines from the earlier run, one separator and six debug lines: 2 + 1 + 6 = 9. The old
  // content must survive.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[2], "  ");  // the separator before the first debug line
  const std::vector<std::string> expected = {
      " >OS = TestOS 6.1",      " >temp      = " + temp_,
      " >Home path = " + home_, " >OCX  path = " + home_ + "OCX/",
      " >DiskSpace = 1.50 Mb",  " >Memory    = 4096 b"};
  const std::regex stamp(R"(\d\d-\d\d-\d\d, \d\d:\d\d:\d\d )");
  // The stamp takes 19 characters: 8 for the date, 2 for the comma and blank, 8 for the time and 1
  // blank. The text with its " >" mark begins at offset 19.
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(std::regex_match(lines[3 + i].substr(0, 19), stamp)) << lines[3 + i];
    EXPECT_EQ(orv::testing::Slashed(lines[3 + i].substr(19)), orv::testing::Slashed(expected[i]));
  }
}

TEST_F(StartupTest, OldSystemWithLittleSpaceLogsAtTheDriveRoot) {
  os_.major = 5;
  // Exactly at the limit, which still counts as too little space.
  os_.free_bytes = 10000;
  Startup startup(Options({"DEBUG"}));
  ASSERT_EQ(startup.RunUntilShowWindow(), Startup::Result::kContinue);
  EXPECT_EQ(gclogfile, root_.folder() + "OrvSS.log");
  EXPECT_EQ(goapp->rcini, temp_ + "orvShow.ini");
  // Besides the six debug lines a log that did not exist before holds two more; the existing log
  // above gained only one.
  EXPECT_EQ(ReadLines(gclogfile).size(), 8u);
}

TEST_F(StartupTest, WithoutAnOcxFolderNoControlIsChecked) {
  for (int major : {4, 5, 6}) {
    os_.major = major;
    // Probes add up in the FakeOs, so each round starts with an empty list. The messages are not
    // cleared, since none may appear in any round.
    os_.control_probes.clear();
    Startup startup(Options());
    ASSERT_EQ(startup.RunUntilShowWindow(), Startup::Result::kContinue);
    EXPECT_TRUE(os_.control_probes.empty()) << major;
    EXPECT_TRUE(presenter_.messages.empty()) << major;
    EXPECT_TRUE(glsetupvideocompression);
  }
  // An OCX folder on a current system is not looked at either.
  std::filesystem::create_directories(home_ + "OCX");
  os_.major = 6;
  Startup startup(Options());
  ASSERT_EQ(startup.RunUntilShowWindow(), Startup::Result::kContinue);
  EXPECT_TRUE(os_.control_probes.empty());
}

TEST_F(StartupTest, FailedRegistrationEndsTheProgramWithItsMessage) {
  MakeOldSystemWithOcxFolder();
  os_.creatable_controls = {
      "RICHTEXT.RichtextCtrl.1"};  // the media player is missing, no msdxm.ocx
  Startup startup(Options());
  EXPECT_EQ(startup.RunUntilShowWindow(), Startup::Result::kEnded);
  EXPECT_NE(startup.exit_status(), 0);
  // The rich text control is still asked for after the media player has failed, and neither is
  // asked for twice.
  EXPECT_EQ(os_.control_probes,
            (std::vector<std::string>{"MediaPlayer.MediaPlayer.1", "RICHTEXT.RichtextCtrl.1"}));
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text, "Error registring ActiveX controls");
  EXPECT_EQ(presenter_.messages[0].type, 16);
  EXPECT_EQ(presenter_.messages[0].title, "Slideshow Viewer 1.0");
  EXPECT_TRUE(opened_.empty());  // no show set, no show window
  std::vector<std::string> lines = ReadLines(gclogfile);
  ASSERT_GE(lines.size(), 2u);
  // The failure is logged although debug mode is off, with the mark "!>" where debug lines have "
  // >".
  EXPECT_EQ(lines.back().substr(19), "!>Required msdxm.OCX file is not found!");
}

TEST_F(StartupTest, MissingCodecGivesTheVideoCompressionMessageOnceAndGoesOn) {
  MakeOldSystemWithOcxFolder();
  os_.creatable_controls = {"MediaPlayer.MediaPlayer.1", "RICHTEXT.RichtextCtrl.1"};
  for (const char* codec : {"iccvid.dll", "ir32_32.dll", "msvidc32.dll"}) {
    WriteFile(home_ + "OCX/" + codec, "codec");  // copied into the system folder first
  }
  Startup startup(Options());
  ASSERT_EQ(startup.RunUntilShowWindow(), Startup::Result::kContinue);
  EXPECT_TRUE(std::filesystem::exists(os_.system_folder + "ir32_32.dll"));
  EXPECT_FALSE(glsetupvideocompression);
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text,
            "Please setup Video Compression\rby Start, Settings, Control Panel, Add/Remove "
            "Programm, Windows Setup");
  EXPECT_EQ(presenter_.messages[0].type, 64);
  EXPECT_EQ(opened_, (std::vector<std::string>{home_}));

  // With the fourth codec there is nothing to say.
  presenter_.messages.clear();
  WriteFile(home_ + "OCX/msrle32.dll", "codec");
  Startup again(Options());
  ASSERT_EQ(again.RunUntilShowWindow(), Startup::Result::kContinue);
  EXPECT_TRUE(glsetupvideocompression);
  EXPECT_TRUE(presenter_.messages.empty());
}

#ifndef _WIN32
// A received set's "orvShow.ini" is written only when it is a writable
// regular file inside the set (or absent and the set's folder writable).
// Otherwise the file it points at stays byte for byte, nothing is made where
// a link points, the settings the viewer writes at Start land in the set's
// per-user file (starting from the set's own settings when that is a
// regular file in the set), and the log names the file, the reason and the
// per-user file.
TEST_F(StartupTest, AReceivedSetsSettingsFileIsWrittenOnlyInsideTheSet) {
  namespace fs = std::filesystem;
  const std::string config = root_.folder() + "config";
  const orv::testing::EnvVarGuard xdg("XDG_CONFIG_HOME", config);
  const std::string outside = root_.folder() + "outside/";
  const std::string own = home_ + "orvShow.ini";
  const std::string shipped = "[SlideShow]\r\nLoop=No\r\n";
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* reason;  // empty: written in place
    bool shipped_read;   // the set's Loop=No is what the viewer reads
  } cases[] = {
      {"link out of the set", [&] { fs::create_symlink(outside + ".bashrc", own); },
       "is a symbolic link", false},
      {"dangling link into an outside folder",
       [&] { fs::create_symlink(outside + "orv.desktop", own); }, "is a symbolic link", false},
      {"read-only file",
       [&] {
         WriteFile(own, shipped);
         fs::permissions(own,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "is read-only", true},
      {"folder", [&] { fs::create_directory(own); }, "is not a regular file", false},
      {"fifo", [&] { ASSERT_EQ(mkfifo(own.c_str(), 0644), 0); }, "is not a regular file", false},
      {"writable file", [&] { WriteFile(own, shipped); }, "", true},
      {"no file yet", [] {}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(outside);
    fs::remove_all(config);
    fs::remove_all(own);
    fs::remove(temp_ + "OrvSS.log");
    fs::create_directories(outside);
    const std::string bashrc = "alias ls='ls --color'\n";
    WriteFile(outside + ".bashrc", bashrc);
    c.make();

    Startup startup(Options());
    ASSERT_EQ(startup.RunUntilShowWindow(), Startup::Result::kContinue);
    // What the show window's Start reads and writes.
    EXPECT_EQ(GetShowLProperty("Loop"), !c.shipped_read);
    GetShowLProperty("Effect");

    EXPECT_EQ(ReadFile(outside + ".bashrc"), bashrc);
    // Only the file put there: nothing made where a link points.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    const std::vector<std::string> log = ReadLines(temp_ + "OrvSS.log");
    if (*c.reason == '\0') {
      EXPECT_EQ(goapp->rcini, own);
      EXPECT_NE(ReadFile(own).find("Effect=Yes"), std::string::npos);
      EXPECT_FALSE(fs::exists(config));
      EXPECT_TRUE(log.empty());
      continue;
    }
    // The per-user file: in the per-user folder, owner only, named after the set.
    EXPECT_EQ(fs::path(goapp->rcini).parent_path(), fs::path(config + "/orvshow"));
    EXPECT_EQ(fs::status(config + "/orvshow").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::path(goapp->rcini).filename().string().rfind("Home_Folder-", 0), 0u)
        << goapp->rcini;
    const std::string settings = ReadFile(goapp->rcini);
    EXPECT_NE(settings.find("Effect=Yes"), std::string::npos) << settings;
    EXPECT_NE(settings.find(c.shipped_read ? "Loop=No" : "Loop=Yes"), std::string::npos)
        << settings;
    if (c.shipped_read) {
      EXPECT_EQ(ReadFile(own), shipped);
    }
    ASSERT_EQ(log.size(), 2u);  // the new log's first line, then ours
    EXPECT_NE(log[1].find(" >Settings file " + own + " is not written: it " + c.reason +
                          "; the settings go to " + goapp->rcini),
              std::string::npos)
        << log[1];

    // The next run finds the same per-user file and what it holds.
    const std::string first = goapp->rcini;
    Startup again(Options());
    ASSERT_EQ(again.RunUntilShowWindow(), Startup::Result::kContinue);
    EXPECT_EQ(goapp->rcini, first);
  }
}
#endif

}  // namespace
}  // namespace orv::app
