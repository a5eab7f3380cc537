// Test scaffolding for the data paths: a temporary tree that plays the
// program folder and the special folders, and fakes of the system calls.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "paths/data_paths.h"
#include "paths/relocation.h"
#include "platform/os/os.h"
#include "platform/os/user_folders.h"

// The folder checks compare path texts, and these tests spell their folders
// and expectations with '/'; the Windows folders come with '\\'. They run on
// POSIX systems only until the checks treat both separators alike.
#ifdef _WIN32
#define ORV_SKIP_WHERE_SLASHES_DIFFER() \
  GTEST_SKIP() << "folders spelled with '/' against Windows folders with '\\'"
#else
// The empty loop is one statement that still needs its semicolon, so a test can use the macro in
// the same way on both platforms.
#define ORV_SKIP_WHERE_SLASHES_DIFFER() \
  do {                                  \
  } while (false)
#endif

namespace orv::paths::testing {

namespace fs = std::filesystem;

// Owns one folder with a random name below the system's temporary folder, from construction to
// destruction. Copying is deleted because the destructor of a copy would remove the tree while the
// first object still uses it.
class TempTree {
 public:
  TempTree() {
    std::random_device rd;
    root_ = fs::temp_directory_path() /
            ("orvshow_paths_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    fs::create_directories(root_);
  }
  ~TempTree() {
    std::error_code ec;
    // The error_code form keeps a failed clean-up from throwing out of the destructor, which would
    // end the test program.
    fs::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  // Joins by the rules of std::filesystem: Sub("") gives the root with a trailing separator, and
  // an absolute argument would replace the root altogether, so callers pass relative paths.
  std::string Sub(const std::string& rel) const { return (root_ / rel).string(); }

 private:
  fs::path root_;
};

// Missing parent folders are created first, so tests can write deep paths directly. Binary mode
// keeps "\r\n" and byte counts as written, which the size checks of the update tests rely on.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A missing file reads as an empty string, just like an empty one. Use Exists where the difference
// matters.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The real system with a chosen version and temporary folder.
class FakeOs : public orv::os::Os {
 public:
  explicit FakeOs(std::string temp) : temp_(std::move(temp)) {}
  int major = 6;
  std::string SystemDescription() override { return "Test system 1.0"; }
  int MajorVersion() override { return major; }
  std::string SystemFolder() override { return {}; }
  // The folder is handed out with a trailing separator, whichever way the test spelled it.
  std::string TempFolder() override { return orv::os::WithSeparator(temp_); }
  std::string SystemDriveRoot() override { return real().SystemDriveRoot(); }
  bool FreeSpace(const std::string& p, uint64_t* b) override { return real().FreeSpace(p, b); }
  uint64_t MemoryAvailable() override { return real().MemoryAvailable(); }
  std::string CurrentFolder() override { return real().CurrentFolder(); }
  bool SetCurrentFolder(const std::string& f) override { return real().SetCurrentFolder(f); }
  bool FolderExists(const std::string& p) override { return real().FolderExists(p); }
  bool FileExists(const std::string& p) override { return real().FileExists(p); }
  std::vector<std::string> ListFiles(const std::string& f) override { return real().ListFiles(f); }
  orv::os::CopyResult CopyFileNoOverwrite(const std::string& a, const std::string& b) override {
    return real().CopyFileNoOverwrite(a, b);
  }
  bool CanCreateControl(const std::string&) override { return true; }
  orv::os::RegisterResult RegisterControlLibrary(const std::string&) override { return {}; }

 private:
  // The forwarded calls work on the real disk and the real process, including its current folder.
  // Tests stay isolated through the paths they pass, not through this class.
  static orv::os::Os& real() { return orv::os::SystemOs(); }
  std::string temp_;
};

// Answers from its public strings, so a test can move a special folder by assigning to one of
// them. A string left empty gives the same answer as an unknown id.
class FakeFolders : public orv::os::UserFolders {
 public:
  std::string common, appdata, documents, program_files, windows;
  std::string user = "tester";
  int privilege = 1;
  std::string SpecialFolder(int id) override {
    switch (id) {
      case orv::os::csidl::kCommonAppData:
        return common;
      case orv::os::csidl::kAppData:
        return appdata;
      case orv::os::csidl::kPersonal:
        return documents;
      case orv::os::csidl::kProgramFiles:
        return program_files;
      case orv::os::csidl::kWindows:
        return windows;
      default:
        return {};
    }
  }
  std::string UserName() override { return user; }
  // Keeps the rule the real folders follow off Windows: an existing path comes back unchanged, a
  // missing one as an empty string.
  std::string LongPath(const std::string& p) override { return Exists(p) ? p : std::string(); }
  // The user name is ignored; a test picks the level through the field.
  int PrivilegeLevel(const std::string&) override { return privilege; }
};

// Keeps window events and bar positions in separate lists, so the order of opening and releasing
// can be checked without the many bar steps in between. Task texts and wait messages are dropped.
class RecordingProgress : public ProgressWindow {
 public:
  std::vector<std::string> events;
  std::vector<double> bars;
  void HideMainWindow() override { events.push_back("hide main"); }
  void Open(std::string_view title, int maximum) override {
    // Title and maximum are joined into one text, for example: open Configuring "Orvane v7" 100.
    events.push_back("open " + std::string(title) + " " + std::to_string(maximum));
  }
  void SetBar(double value) override { bars.push_back(value); }
  void SetTask(std::string_view) override {}
  void WaitMessage(std::string_view) override {}
  void Release() override { events.push_back("release"); }
};

struct Message {
  std::string text, title;
  int type;
};

// A program folder "ORV7" below "prog", special folders below the tree.
class PathsTest : public ::testing::Test {
 protected:
  // Builds the folders before any test body runs, but leaves DefinePaths to the tests, so that
  // they can first place files in the program folder and see a true first run.
  PathsTest() : os_(tree_.Sub("tmp")) {
    fs::create_directories(tree_.Sub("tmp"));
    folders_.common = tree_.Sub("common");
    folders_.appdata = tree_.Sub("appdata");
    folders_.documents = tree_.Sub("docs");
    folders_.program_files = tree_.Sub("prog");
    folders_.windows = tree_.Sub("win");
    for (const auto* f : {&folders_.common, &folders_.appdata, &folders_.documents,
                          &folders_.program_files, &folders_.windows}) {
      fs::create_directories(*f);
    }
    home_ = tree_.Sub("prog/ORV7");
    fs::create_directories(home_);
    program_ = home_ + "/orv.exe";
    WriteFile(program_, "program");
    // Collects messages in a list instead of showing them, so a test neither waits for a user nor
    // loses the text. The lambda holds this, so paths_ must not outlive the fixture.
    paths_.message_box = [this](const std::string& text, const std::string& title, int type) {
      messages_.push_back({text, title, type});
    };
    paths_.progress = &progress_;
  }

  // Declaration order matters here. os_ takes its temporary folder from tree_, and paths_ is built
  // from os_ and folders_, so each must stand above what uses it. The tree is also destroyed last
  // of them.
  TempTree tree_;
  FakeOs os_;
  FakeFolders folders_;
  DataPaths paths_{os_, folders_};
  RecordingProgress progress_;
  std::vector<Message> messages_;
  std::string home_, program_;
};

}  // namespace orv::paths::testing
