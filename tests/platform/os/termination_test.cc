/*
 * Checks that termination signals make a descriptor readable instead of ending the process, by
 * raising each signal, polling and draining; on Windows one skipped test takes its place.
 */
#include "platform/os/termination.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <poll.h>
#include <csignal>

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

}  // namespace
}  // namespace orv::os

#else

TEST(TerminationRequests, PosixOnly) {
  GTEST_SKIP() << "termination requests by signal (SIGTERM, SIGHUP, SIGINT): POSIX only";
}

#endif  // _WIN32
