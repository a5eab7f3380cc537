// Runs the built program the way a user starts it, and ends it the way the
// system does at shutdown (SIGTERM), which goes through the shutdown handler.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "test_support.h"

#if defined(ORVSHOW_PROGRAM) && !defined(_WIN32)

namespace orv::app {
namespace {

using testing::ReadFile;
using testing::ReadLines;
using testing::TempDir;

class Program {
 public:
  // Starts orvshow in `home` with TMPDIR=`temp` and a trace file in `temp`.
  Program(const std::string& home, const std::string& temp, const char* argument)
      : Program(home, temp,
                argument ? std::vector<std::string>{argument} : std::vector<std::string>{}) {}
  // `env`: further variables, "NAME=value".
  Program(const std::string& home, const std::string& temp, const std::vector<std::string>& args,
          const std::vector<std::string>& env = {}) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(home.c_str()) != 0) _exit(126);
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      setenv("TMPDIR", temp.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      setenv("ORVSHOW_TRACE", (temp + "trace.jsonl").c_str(), 1);
      // Per-user settings stay in the test's folder.
      setenv("XDG_CONFIG_HOME", (temp + "config").c_str(), 1);
      // Its messages go to a file of the test.
      const int err = open((temp + "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || dup2(err, 2) < 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>(ORVSHOW_PROGRAM)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(ORVSHOW_PROGRAM, argv.data());
      _exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Waits until `ready` holds while the program runs; false when it ended or timed out.
  bool WaitUntil(const std::function<bool()>& ready) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ready()) return true;
      if (Reap(WNOHANG)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // Its exit status once it ends by itself within 30 s; -1 otherwise.
  int WaitForExit() {
    if (!WaitUntil([] { return false; }) && exited_)
      return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    return -1;
  }
  pid_t pid() const { return pid_; }
  bool Running() { return !Reap(WNOHANG); }

  // Asks it to end as the system does; its exit status, -1 when it did not exit normally.
  int Terminate() {
    if (!exited_) kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!exited_ && std::chrono::steady_clock::now() < deadline) {
      if (!Reap(WNOHANG)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!exited_) return -1;
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  bool Reap(int flags) {
    if (exited_) return true;
    if (waitpid(pid_, &status_, flags) == pid_) exited_ = true;
    return exited_;
  }

  pid_t pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
};

TEST(Orvshow, DebugRunInASetWritesTheSixLines) {
  TempDir home, temp;
  testing::WriteFile(home / "slideshow.ssv", "slideshow");
  const std::string log = temp / "OrvSS.log";
  Program program(home.folder(), temp.folder(), "DEBUG");
  ASSERT_TRUE(program.WaitUntil([&] { return ReadLines(log).size() >= 8; }));
  ASSERT_EQ(program.Terminate(), 0);

  EXPECT_FALSE(std::filesystem::exists(home / "OrvSS.log"));
  std::vector<std::string> lines = ReadLines(log);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], "  ");
  const char* starts[] = {" >OS = ",        " >temp      = ", " >Home path = ",
                          " >OCX  path = ", " >DiskSpace = ", " >Memory    = "};
  for (size_t i = 0; i < std::size(starts); ++i) {
    ASSERT_GT(lines[2 + i].size(), 19u);
    EXPECT_EQ(lines[2 + i].substr(19, std::string(starts[i]).size()), starts[i]) << lines[2 + i];
  }
  EXPECT_EQ(lines[3].substr(19), " >temp      = " + temp.folder());
  EXPECT_EQ(lines[4].substr(19),
            " >Home path = " + std::filesystem::canonical(home.path()).string() + "/");
  EXPECT_EQ(lines[6].substr(lines[6].size() - 3), " Mb");
  EXPECT_EQ(lines[7].substr(lines[7].size() - 2), " b");
}

TEST(Orvshow, WithoutDebugNothingIsLogged) {
  TempDir home, temp;
  Program program(home.folder(), temp.folder(), nullptr);
  // The show window is up once its trace file exists.
  ASSERT_TRUE(program.WaitUntil([&] { return std::filesystem::exists(temp / "trace.jsonl"); }));
  ASSERT_EQ(program.Terminate(), 0);
  EXPECT_FALSE(std::filesystem::exists(temp / "OrvSS.log"));
  // Quiet by default: nothing on the terminal, also without a sound server.
  EXPECT_EQ(ReadFile(temp / "stderr.txt"), "");
}

// The folder the running program took as its home, from its debug log.
std::string LoggedHome(const std::string& log) {
  for (const std::string& line : ReadLines(log)) {
    const size_t at = line.find(" >Home path = ");
    if (at != std::string::npos) return line.substr(at + 14);
  }
  return "";
}

// A folder or a show set's marker file names the home folder, with or
// without the debug argument before it; the program runs there as if it had
// been started in that folder.
TEST(Orvshow, AFolderOrAMarkerFileBecomesTheHomeFolder) {
  TempDir elsewhere, where;
  const std::filesystem::path set = where.path() / "Family set";
  std::filesystem::create_directories(set / "SOURCE");
  testing::WriteFile((set / "slideshow.ssv").string(), "slideshow");
  const std::string canonical = std::filesystem::canonical(set).string();
  const std::vector<std::vector<std::string>> forms = {
      {"DEBUG", set.string()},
      {" debug ", (set / "slideshow.ssv").string()},
      {set.string()},
      {(set / "slideshow.ssv").string()},
  };
  for (const auto& args : forms) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir temp;
    Program program(elsewhere.folder(), temp.folder(), args);
    const bool debug = args.size() == 2;
    const std::string log = temp / "OrvSS.log";
    ASSERT_TRUE(program.WaitUntil([&] {
      return debug ? ReadLines(log).size() >= 8 : std::filesystem::exists(temp / "trace.jsonl");
    }));
    std::error_code ec;
    const std::filesystem::path cwd =
        std::filesystem::read_symlink("/proc/" + std::to_string(program.pid()) + "/cwd", ec);
    ASSERT_EQ(program.Terminate(), 0);
    if (!ec) {
      EXPECT_EQ(cwd.string(), canonical);
    }
    if (debug) {
      EXPECT_EQ(LoggedHome(log), canonical + "/");
    } else {
      EXPECT_FALSE(std::filesystem::exists(log));
    }
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
  }
}

// A set whose settings file is a link to a file of the user's: a run of the
// viewer leaves that file as it was, keeps the settings in the per-user
// folder and logs why.
TEST(Orvshow, ASettingsLinkOutOfTheSetIsNeverWrittenThrough) {
  TempDir home, temp, outside;
  const std::string bashrc = outside / ".bashrc";
  const std::string original = "export PATH=$HOME/bin:$PATH\n";
  testing::WriteFile(bashrc, original);
  std::filesystem::create_symlink(bashrc, home / "orvShow.ini");
  testing::WriteFile(home / "slideshow.ssv", "slideshow");
  const std::filesystem::path per_user = temp.path() / "config" / "orvshow";
  auto settings_written = [&] {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(per_user, ec)) {
      if (ReadFile(entry.path().string()).find("[SlideShow]") != std::string::npos) return true;
    }
    return false;
  };
  Program program(home.folder(), temp.folder(), nullptr);
  // Until the settings are written somewhere.
  ASSERT_TRUE(
      program.WaitUntil([&] { return settings_written() || ReadFile(bashrc) != original; }));
  ASSERT_EQ(program.Terminate(), 0);
  EXPECT_EQ(ReadFile(bashrc), original);
  EXPECT_TRUE(settings_written());
  EXPECT_TRUE(std::filesystem::is_symlink(home / "orvShow.ini"));
  const std::string log = ReadFile(temp / "OrvSS.log");
  EXPECT_NE(log.find("orvShow.ini is not written: it is a symbolic link; the settings go to " +
                     per_user.string() + "/"),
            std::string::npos)
      << log;
}

// Started with no set, as the desktop menu starts it (in the user's home
// folder, a fresh one here), or with a folder that holds none: nothing is
// written in the folder it runs in nor in the home folder, its home is the
// per-user settings folder and its settings land there.
TEST(Orvshow, WithoutASetNothingIsWrittenWhereItRunsAndTheSettingsArePerUser) {
  for (const bool folder_argument : {false, true}) {
    SCOPED_TRACE(folder_argument ? "a folder without a set" : "no argument");
    TempDir user_home, temp, plain;
    testing::WriteFile(plain / "notes.txt", "x");
    const std::filesystem::path per_user = temp.path() / "config" / "orvshow";
    std::vector<std::string> args{"DEBUG"};
    if (folder_argument) args.push_back(plain.folder());
    const std::string cwd = folder_argument ? user_home.folder() : plain.folder();
    Program program(cwd, temp.folder(), args, {"HOME=" + user_home.folder()});
    const std::string settings = (per_user / "orvShow.ini").string();
    ASSERT_TRUE(program.WaitUntil([&] {
      return std::filesystem::exists(temp / "trace.jsonl") &&
             ReadFile(settings).find("Effect=") != std::string::npos;
    }));
    ASSERT_EQ(program.Terminate(), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(plain.path()))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"notes.txt"});
    // Nothing lands in the user's home: the settings are in the per-user
    // folder, and the media libraries (their caches, the sound server's
    // files) do not start while nothing plays.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user_home.path()))
      ADD_FAILURE() << "written into the home folder: " << entry.path();
    EXPECT_EQ(LoggedHome(temp / "OrvSS.log"), per_user.string() + "/");
    EXPECT_NE(ReadFile(temp / "OrvSS.log").find("No show set in "), std::string::npos);
  }
}

// "Open With" on a file that is no show set: the message goes to standard
// error and to a window, which waits for the user (here: the system's
// request to end), then the program ends with status 2.
TEST(Orvshow, AFileThatIsNoSetIsToldInAWindow) {
  TempDir home, temp;
  testing::WriteFile(home / "notes.txt", "x");
  Program program(home.folder(), temp.folder(), std::vector<std::string>{home / "notes.txt"});
  ASSERT_TRUE(program.WaitUntil([&] { return !ReadFile(temp / "stderr.txt").empty(); }));
  // Still there a while later: the box is up.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(program.Running());
  EXPECT_EQ(program.Terminate(), 2);
  const std::string err = ReadFile(temp / "stderr.txt");
  EXPECT_EQ(err.rfind("orvshow: '" + (home / "notes.txt"), 0), 0u) << err;
  EXPECT_FALSE(std::filesystem::exists(temp / "trace.jsonl"));
  EXPECT_FALSE(std::filesystem::exists(home / "orvShow.ini"));
}

// An argument that is neither the debug argument, a folder nor a marker
// file ends the program at once with status 2 and a message, before any
// window, log or settings file.
TEST(Orvshow, WrongArgumentsEndWithStatusTwo) {
  TempDir home;
  testing::WriteFile(home / "notes.txt", "x");
  const std::vector<std::vector<std::string>> forms = {
      {"XDEBUG"},
      {"no-such-folder"},
      {"missing.ssv"},
      {home.folder(), "DEBUG"},
      {"DEBUG", home.folder(), home.folder()},
      {"--bogus"},
  };
  for (const auto& args : forms) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir temp;
    Program program(home.folder(), temp.folder(), args);
    EXPECT_EQ(program.WaitForExit(), 2);
    const std::string err = ReadFile(temp / "stderr.txt");
    EXPECT_EQ(err.rfind("orvshow: ", 0), 0u) << err;
    EXPECT_FALSE(std::filesystem::exists(temp / "OrvSS.log"));
    EXPECT_FALSE(std::filesystem::exists(temp / "trace.jsonl"));
    EXPECT_FALSE(std::filesystem::exists(home / "orvShow.ini"));
  }
}

}  // namespace
}  // namespace orv::app

#endif  // ORVSHOW_PROGRAM
