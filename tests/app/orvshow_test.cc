// Runs the built program the way a user starts it, and ends it the way the
// system does at shutdown (SIGTERM), which goes through the shutdown handler.
#include <gtest/gtest.h>

#ifndef _WIN32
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

using testing::ReadLines;
using testing::TempDir;

class Program {
 public:
  // Starts orvshow in `home` with TMPDIR=`temp` and a trace file in `temp`.
  Program(const std::string& home, const std::string& temp, const char* argument) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(home.c_str()) != 0) _exit(126);
      setenv("TMPDIR", temp.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      setenv("ORVSHOW_TRACE", (temp + "trace.jsonl").c_str(), 1);
      if (argument) {
        execl(ORVSHOW_PROGRAM, ORVSHOW_PROGRAM, argument, static_cast<char*>(nullptr));
      } else {
        execl(ORVSHOW_PROGRAM, ORVSHOW_PROGRAM, static_cast<char*>(nullptr));
      }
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

TEST(Orvshow, DebugRunInAnEmptyHomeWritesTheSixLines) {
  TempDir home, temp;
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
  for (const char* argument : {static_cast<const char*>(nullptr), "XDEBUG"}) {
    TempDir home, temp;
    Program program(home.folder(), temp.folder(), argument);
    // The show window is up once its trace file exists.
    ASSERT_TRUE(program.WaitUntil([&] { return std::filesystem::exists(temp / "trace.jsonl"); }));
    ASSERT_EQ(program.Terminate(), 0);
    EXPECT_FALSE(std::filesystem::exists(temp / "OrvSS.log")) << (argument ? argument : "none");
  }
}

}  // namespace
}  // namespace orv::app

#endif  // ORVSHOW_PROGRAM
