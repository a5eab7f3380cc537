// The ActiveX control check run for real against a temporary system folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "test_support.h"
#include "../support/native_path.h"

namespace orv::app {
namespace {

using testing::ReadFile;
using testing::ReadLines;
using testing::TempDir;
using testing::WriteFile;

// Gives each test its own folder tree, in which system32 plays the system folder and home/OCX
// holds the libraries to install. The fake system reports these folders, so copies and
// registrations can be checked through plain files and the lists it records.
class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log path is a global that outlives a test, so the globals are reset both before and
    // after each one.
    ResetGlobals();
    std::filesystem::create_directories(root_.path() / "system32");
    std::filesystem::create_directories(root_.path() / "home" / "OCX");
    // Both names end in a slash because the tests append file names to them directly.
    system_ = root_.folder() + "system32/";
    ocx_ = root_.folder() + "home/OCX/";
    os_.major = 5;
    os_.system_folder = system_;
    os_.temp_folder = root_.folder();
    gclogfile = root_ / "OrvSS.log";
    // Created last, because the constructor already takes values such as the temporary folder from
    // os_.
    app_ = std::make_unique<cusForgeryApp>(os_);
  }
  void TearDown() override { ResetGlobals(); }

  // The log's entries without date and time (and without the first blank line).
  std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    for (const std::string& line : ReadLines(gclogfile)) {
      // Date and time take the first 19 characters. A stamped line ending in "1>Registration
      // msdxm" is returned as just that text, while a line of 19 characters or fewer is dropped.
      if (line.size() > 19) entries.push_back(line.substr(19));
    }
    return entries;
  }

  TempDir root_;
  std::string system_, ocx_;
  testing::FakeOs os_;
  // The application keeps using os_ after construction, as the tests change os_ later and expect
  // an effect. Being declared after os_, it is destroyed before it.
  std::unique_ptr<cusForgeryApp> app_;
};

// The log names the folders as they were put together; Windows takes both slashes.
std::vector<std::string> Slashed(std::vector<std::string> lines) {
  // The qualified name is needed: inside this namespace a plain Slashed would find this function,
  // which takes a vector and not a single line.
  for (std::string& line : lines) line = orv::testing::Slashed(line);
  return lines;
}

TEST_F(RegistrationTest, MissingFilesAreCopiedAndLibrariesLoggedInOrder) {
  for (const char* name :
       {"msdxm.ocx", "RICHTX32.ocx", "iccvid.dll", "msrle32.DLL", "present.dll", "broken.dll"}) {
    WriteFile(ocx_ + name, std::string("new ") + name);
  }
  // A folder among the libraries must be passed over, neither copied nor logged.
  std::filesystem::create_directory(ocx_ + "subfolder");
  WriteFile(system_ + "present.dll", "old present.dll");
  // One failed copy must not stop the run: it leaves two error entries, and the files after it are
  // still copied.
  os_.failing_copies = {system_ + "broken.dll"};

  app_->mchekocxdll(root_.folder() + "home/OCX");  // without its separator

  EXPECT_EQ(ReadFile(system_ + "msdxm.ocx"), "new msdxm.ocx");
  EXPECT_EQ(ReadFile(system_ + "RICHTX32.ocx"), "new RICHTX32.ocx");
  EXPECT_EQ(ReadFile(system_ + "iccvid.dll"), "new iccvid.dll");
  EXPECT_EQ(ReadFile(system_ + "present.dll"), "old present.dll");  // never overwritten
  EXPECT_FALSE(std::filesystem::exists(system_ + "broken.dll"));
  EXPECT_FALSE(std::filesystem::exists(system_ + "subfolder"));
  // Only the .dll files show up here, with the extension matched in any case, as msrle32.DLL
  // proves. The two copied .ocx files and the skipped present.dll leave no entry.
  EXPECT_EQ(Slashed(Entries()),
            Slashed(std::vector<std::string>{
                "1>Destination - " + system_,
                "!>Error Copy to " + system_ + "broken.dll",
                "!>NOT COPY " + ocx_ + "broken.dll to " + system_ + "broken.dll",
                "1>Copy " + ocx_ + "iccvid.dll to " + system_ + "iccvid.dll",
                "1>Copy " + ocx_ + "msrle32.DLL to " + system_ + "msrle32.DLL",
            }));
}

TEST_F(RegistrationTest, CreatableControlNeedsNothing) {
  // If the control can already be created, registercontrol returns true before it logs, copies or
  // registers, although a library is waiting in the OCX folder.
  os_.creatable_controls = {"MediaPlayer.MediaPlayer.1"};
  WriteFile(ocx_ + "msdxm.ocx", "ocx");
  EXPECT_TRUE(app_->registercontrol("msdxm", "MediaPlayer.MediaPlayer.1", ocx_));
  EXPECT_FALSE(std::filesystem::exists(gclogfile));  // no log line at all
  EXPECT_FALSE(std::filesystem::exists(system_ + "msdxm.ocx"));
  EXPECT_TRUE(os_.registered.empty());
}

TEST_F(RegistrationTest, MissingLibraryInTheOcxFolderFails) {
  WriteFile(system_ + "msdxm.ocx", "in the system folder, but that does not help");
  EXPECT_FALSE(app_->registercontrol("msdxm", "MediaPlayer.MediaPlayer.1", ocx_));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"1>Registration msdxm",
                                                 "!>Required msdxm.OCX file is not found!"}));
  EXPECT_TRUE(os_.registered.empty());
}

TEST_F(RegistrationTest, UnregisteredLibraryInTheSystemFolderIsRegisteredWithoutOverwriting) {
  WriteFile(system_ + "RICHTX32.ocx", "system copy");
  WriteFile(ocx_ + "RICHTX32.ocx", "ocx copy");
  // Results are keyed by the full path in the system folder, and 0 means that self-registration
  // succeeded.
  os_.register_results[system_ + "RICHTX32.ocx"] = 0;
  EXPECT_TRUE(app_->registercontrol("RICHTX32", "RICHTEXT.RichtextCtrl.1", ocx_));
  EXPECT_EQ(ReadFile(system_ + "RICHTX32.ocx"), "system copy");
  // The system folder's copy is the one registered, not the file in the OCX folder.
  EXPECT_EQ(os_.registered, (std::vector<std::string>{system_ + "RICHTX32.ocx"}));
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"1>Registration RICHTX32",
                                      " >The registration has passed successfully RICHTX32.OCX"}));
}

TEST_F(RegistrationTest, LibraryIsCopiedThenAFailedSelfRegistrationFails) {
  WriteFile(ocx_ + "msdxm.ocx", "ocx copy");
  // The cast keeps the bit pattern. With the top bit set the value is negative as an int32_t,
  // which is how a failing result is told from 0.
  os_.register_results[system_ + "msdxm.ocx"] = static_cast<int32_t>(0x80004005u);
  EXPECT_FALSE(app_->registercontrol("msdxm", "MediaPlayer.MediaPlayer.1", ocx_));
  // The copy made before the failed registration stays in the system folder; it is not rolled
  // back.
  EXPECT_EQ(ReadFile(system_ + "msdxm.ocx"), "ocx copy");
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"1>Registration msdxm",
                                      "!>Unknown error during OCX registration! msdxm.OCX"}));
  // A library that cannot be loaded at all fails the same way.
  WriteFile(ocx_ + "RICHTX32.ocx", "not a library");
  // No result was set up for this path, so the fake system has no successful registration to
  // report.
  EXPECT_FALSE(app_->registercontrol("RICHTX32", "RICHTEXT.RichtextCtrl.1", ocx_));
  EXPECT_EQ(Entries().back(), "!>Unknown error during OCX registration! RICHTX32.OCX");
}

TEST_F(RegistrationTest, CodecCheckNeedsAllFourLibraries) {
  // Only the presence of the files counts: empty ones are enough, but three out of four are not.
  EXPECT_FALSE(app_->mchekm());
  WriteFile(system_ + "iccvid.dll", "");
  WriteFile(system_ + "ir32_32.dll", "");
  WriteFile(system_ + "msvidc32.dll", "");
  EXPECT_FALSE(app_->mchekm());  // msrle32.dll missing
  WriteFile(system_ + "msrle32.dll", "");
  EXPECT_TRUE(app_->mchekm());
}

TEST(ApplicationObject, DefaultsAndSmallOperations) {
  testing::FakeOs os;
  os.temp_folder = "/var/tmp/";
  os.system_folder = "C:\\WINDOWS\\SYSTEM32\\";
  cusForgeryApp app(os);
  EXPECT_EQ(app.ccaption, "Slideshow Viewer 1.0");
  EXPECT_EQ(app.ctmp_path, "/var/tmp/");  // Init ran
  EXPECT_EQ(app.rclanguage, "ORIGINAL");
  EXPECT_EQ(app.rcsystemfontname, "Arial");
  EXPECT_EQ(app.rngrain, 20);
  EXPECT_TRUE(app.rlfirstrun);
  EXPECT_EQ(app.cgetsystemdir(), "C:\\WINDOWS\\SYSTEM32\\");
  const std::string sep(1, orv::os::kSeparator);
  // The separator is added only when the folder lacks one, so both "dir" and "dir" with its
  // separator give the same path.
  EXPECT_EQ(app.addpath("a.txt", "dir"), "dir" + sep + "a.txt");
  EXPECT_EQ(app.addpath("a.txt", "dir" + sep), "dir" + sep + "a.txt");

  // Without the show-data layer nothing opens; with it, the folder is handed on.
  EXPECT_EQ(app.mopendatashow("/x/"), 2);
  EXPECT_EQ(app.rcerror, "Show not open");
  std::string asked;
  // The opener's return value becomes the result of mopendatashow, so 0 now replaces the 2
  // returned without an opener.
  app.set_show_set_opener([&](cusForgeryApp&, const std::string& folder) {
    asked = folder;
    return 0;
  });
  EXPECT_EQ(app.mopendatashow("/shows/"), 0);
  EXPECT_EQ(asked, "/shows/");

  int exit_status = -1;
  // Replacing the exit action lets the test outlive onshutdown. The starting value -1 shows that
  // the callback really ran and passed 0.
  app.set_exit([&](int status) { exit_status = status; });
  app.onshutdown();
  EXPECT_EQ(exit_status, 0);
}

}  // namespace
}  // namespace orv::app
