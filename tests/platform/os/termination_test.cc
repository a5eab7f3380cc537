#include "platform/os/termination.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../support/temp_folder.h"

namespace orv::os {
namespace {

bool Readable(int fd, int timeout_ms) {
  pollfd p = {fd, POLLIN, 0};
  // poll gives 0 on a timeout and -1 on an error; POLLIN is asked for as well because a hang-up or
  // a bad descriptor also makes it return 1.
  return poll(&p, 1, timeout_ms) == 1 && (p.revents & POLLIN);
}

TEST(TerminationRequests, ASignalWakesTheDescriptorInsteadOfEndingTheProcess) {
  const int fd = TerminationRequestDescriptor();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(TerminationRequestDescriptor(), fd);  // installed once
  EXPECT_FALSE(Readable(fd, 0));
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    ASSERT_EQ(raise(signal), 0);
    EXPECT_TRUE(Readable(fd, 1000)) << signal;
    DrainTerminationRequests(fd);
    // Anything left here would let the next signal's check pass on old data.
    EXPECT_FALSE(Readable(fd, 0)) << signal;
  }
}

std::atomic<bool> g_requested{false};
void OnRequest(int) { g_requested = true; }

// A program that asked to be told first: when it answers the request it
// ends itself with its own status; when it does not, its files go and the
// process ends as the signal would have ended it, once the grace is over.
TEST(TerminationCleanUp, AProgramToldFirstEndsItselfOrIsEndedAfterTheGrace) {
  testing::TempFolder folder;
  for (bool answers : {true, false}) {
    const std::string file = (std::filesystem::path(folder.str()) / "work").string();
    { std::ofstream(file) << "x"; }
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      CleanUpOnTerminationSignals(OnRequest, 300);
      RemoveOnTermination(file);
      const char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(4);
      for (int i = 0; i < 1000; ++i) {
        if (g_requested && answers) _exit(1);
        poll(nullptr, 0, 10);
      }
      _exit(3);
    }
    ASSERT_GT(child, 0);
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);  // the child has set itself up
    close(ready[0]);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(child, SIGHUP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const auto waited = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(WIFEXITED(status));
    if (answers) {
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_TRUE(std::filesystem::exists(file)) << "the program's own cleanup decides";
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
      EXPECT_FALSE(std::filesystem::exists(file));
      EXPECT_GE(waited, std::chrono::milliseconds(250));
    }
  }
}

}  // namespace
}  // namespace orv::os

#else

TEST(TerminationRequests, PosixOnly) {
  GTEST_SKIP() << "termination requests by signal (SIGTERM, SIGHUP, SIGINT): POSIX only";
}

#endif  // _WIN32
