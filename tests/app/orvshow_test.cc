// Runs the built program the way a user starts it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <thread>

#include "test_support.h"

#if defined(ORVSHOW_PROGRAM) && !defined(_WIN32)

namespace orv::app {
namespace {

using testing::ReadLines;
using testing::TempDir;

// Starts orvshow in `home` with TMPDIR=`temp`; returns its exit status, -1 when it hung.
int RunOrvshow(const std::string& home, const std::string& temp, const char* argument) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(home.c_str()) != 0) _exit(126);
    setenv("TMPDIR", temp.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argument) {
      execl(ORVSHOW_PROGRAM, ORVSHOW_PROGRAM, argument, static_cast<char*>(nullptr));
    } else {
      execl(ORVSHOW_PROGRAM, ORVSHOW_PROGRAM, static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Orvshow, DebugRunInAnEmptyHomeWritesTheSixLinesAndEnds) {
  TempDir home, temp;
  ASSERT_EQ(RunOrvshow(home.folder(), temp.folder(), "DEBUG"), 0);
  EXPECT_FALSE(std::filesystem::exists(home / "OrvSS.log"));
  std::vector<std::string> lines = ReadLines(temp / "OrvSS.log");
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
  EXPECT_EQ(lines[4].substr(19), " >Home path = " + std::filesystem::canonical(home.path()).string() + "/");
  EXPECT_EQ(lines[6].substr(lines[6].size() - 3), " Mb");
  EXPECT_EQ(lines[7].substr(lines[7].size() - 2), " b");
}

TEST(Orvshow, WithoutDebugNothingIsLogged) {
  TempDir home, temp;
  ASSERT_EQ(RunOrvshow(home.folder(), temp.folder(), nullptr), 0);
  ASSERT_EQ(RunOrvshow(home.folder(), temp.folder(), "XDEBUG"), 0);
  EXPECT_FALSE(std::filesystem::exists(temp / "OrvSS.log"));
}

}  // namespace
}  // namespace orv::app

#endif  // ORVSHOW_PROGRAM
