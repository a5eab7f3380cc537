// The log's cross-process lock on Windows (LockFileEx): a writer waits for
// another process's hold, gives up after the documented wait, and changes
// nothing. The other process is this program again (windows_child.h).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../support/windows_child.h"
#include "app/log.h"
#include "platform/os/locked_file.h"
#include "test_support.h"

namespace orv::app {
namespace {

using testing::ReadFile;
using testing::TempDir;

constexpr char kLogVariable[] = "ORV_LOG_CHILD_FILE";

bool WaitForFile(const std::string& path) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Holds the log's lock: "<log>.ready" says so, "<log>.release" lets go.
TEST(LogChildRole, DISABLED_HoldTheLog) {
  const char* log = std::getenv(kLogVariable);
  if (!log) std::exit(50);
  os::LockedFile held;
  if (held.Open(log) != os::LockedFile::OpenResult::kOk) std::exit(51);
  std::ofstream(std::string(log) + ".ready").put('1');
  std::exit(WaitForFile(std::string(log) + ".release") ? 0 : 52);
}

TEST(WindowsLogLock, WriterGivesUpWhileAnotherProcessHoldsTheLog) {
  TempDir dir;
  const std::string log = dir / "OrvSS.log";
  ASSERT_TRUE(SLog(log, " >", "before"));
  const std::string before = ReadFile(log);

  orv::testing::ChildProcess holder("LogChildRole.DISABLED_HoldTheLog", {{kLogVariable, log}});
  ASSERT_TRUE(holder.started());
  ASSERT_TRUE(WaitForFile(log + ".ready")) << "the holder never locked";
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SLog(log, " >", "while held", /*wait=*/true));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(kLogWaitMilliseconds));
  EXPECT_LT(waited, std::chrono::seconds(10));
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SLog(log, " >", "while held, no wait"));  // one attempt only
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(kLogWaitMilliseconds));
  EXPECT_EQ(ReadFile(log), before);

  std::ofstream(log + ".release").put('1');
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_TRUE(SLog(log, " >", "after"));
  EXPECT_NE(ReadFile(log).find(" >after"), std::string::npos);
}

}  // namespace
}  // namespace orv::app

#endif  // _WIN32
