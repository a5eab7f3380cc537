/*
 * Checks the log writers on real files in temporary folders. SLog puts a date and time before each
 * entry, SDLog only the prefix; both start a new file with a line of one blank. The later tests
 * fork: one child holds the file's lock while the parent tries to write, and then several children
 * write at once, after which the parent reads the file back and accounts for every line.
 */
#include "app/log.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <regex>

#include "platform/os/locked_file.h"
#include "platform/os/os.h"
#include "test_support.h"

namespace orv::app {
namespace {

using testing::ReadFile;
using testing::ReadLines;
using testing::TempDir;

std::string TodayDayMonthYear() {
  os::LocalTime t = os::Now();
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%02d", t.day, t.month, t.year % 100);
  return buffer;
}

// Groups 1 to 3 are day, month and year, group 4 is the hour and group 5 is everything after the
// stamp, prefix included.
const std::regex kDatedLine(R"((\d\d)-(\d\d)-(\d\d), ([01]\d|2[0-3]):[0-5]\d:[0-5]\d (.*))");

TEST(SLog, NewFileStartsWithOneBlankThenDatedLines) {
  TempDir dir;
  const std::string log = dir / "OrvSS.log";
  const std::string today = TodayDayMonthYear();
  ASSERT_TRUE(SLog(log, " >", "first"));
  ASSERT_TRUE(SLog(log, "!>", "second", /*wait=*/true));
  std::vector<std::string> lines = ReadLines(log);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " ");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[1], m, kDatedLine)) << lines[1];
  EXPECT_EQ(m[5].str(), " >first");
  // The date is read again after writing, and the comparison is skipped if midnight has passed in
  // between.
  if (TodayDayMonthYear() == today) {
    EXPECT_EQ(lines[1].substr(0, 8), today);  // day-month-year
  }
  ASSERT_TRUE(std::regex_match(lines[2], m, kDatedLine)) << lines[2];
  EXPECT_EQ(m[5].str(), "!>second");
  EXPECT_EQ(ReadFile(log).substr(ReadFile(log).size() - 2), "\r\n");
}

// Giving the last argument at all asks for a separator line of two blanks, even if it is false or
// empty. The count of 6 is the old line, two separators and three entries.
TEST(SLog, SeparatorWhateverItsValueAndTextAsItStands) {
  TempDir dir;
  const std::string log = dir / "OrvSS.log";
  testing::WriteFile(log, "old\r\n");
  ASSERT_TRUE(SLog(log, " >", "after a separator", true, Value::logical(false)));
  ASSERT_TRUE(SLog(log, " >", Value::text("second"), false, Value()));
  ASSERT_TRUE(SLog(log, "!>", "Error\r\rMethod:    x\rLine:         3"));
  std::vector<std::string> lines = ReadLines(log);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "old");  // an existing file gets no blank first line
  EXPECT_EQ(lines[1], "  ");
  EXPECT_TRUE(std::regex_match(lines[2], kDatedLine));
  EXPECT_EQ(lines[3], "  ");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(lines[4], m, kDatedLine));
  EXPECT_EQ(m[5].str(), " >second");
  // Embedded carriage returns are written unchanged; only the first piece is dated.
  EXPECT_EQ(lines[5].substr(19), "!>Error\r\rMethod:    x\rLine:         3");
}

// Having nothing to log counts as success, so these calls return true although no file appears.
TEST(SLog, WritesNothingForEmptyOrNonTextArguments) {
  TempDir dir;
  const std::string log = dir / "OrvSS.log";
  EXPECT_TRUE(SLog(log, " >", ""));
  EXPECT_TRUE(SLog(log, " >", "", true, Value::logical(true)));
  EXPECT_TRUE(SLog(log, " >", Value::number(12)));
  EXPECT_TRUE(SLog(log, " >", Value()));
  EXPECT_TRUE(SLog("", " >", "no file name"));
  EXPECT_FALSE(std::filesystem::exists(log));  // not even created
}

// A missing folder is not created, so the file cannot be opened, with or without waiting.
TEST(SLog, UnwritableLogFailsWithoutThrowing) {
  TempDir dir;
  EXPECT_FALSE(SLog(dir / "no-such-folder/OrvSS.log", " >", "text"));
  EXPECT_FALSE(SLog(dir / "no-such-folder/OrvSS.log", " >", "text", /*wait=*/true));
}

TEST(SDLog, LineIsPrefixAndTextOnly) {
  TempDir dir;
  const std::string log = dir / "OrvSS.log";
  ASSERT_TRUE(SDLog(log, ">", "C:\\Data"));
  ASSERT_TRUE(SDLog(log, "*", Value::text("moved"), true, Value::logical(false)));
  EXPECT_EQ(ReadFile(log), " \r\n>C:\\Data\r\n  \r\n*moved\r\n");
}

#ifndef _WIN32  // the two-process tests fork

// Another process holds the log's lock until told to let go.
class LockHolder {
 public:
  // Forks a child that takes the lock and reports over one pipe, then blocks on the other. The
  // constructor returns only when the child has answered, so locked() is settled from then on.
  explicit LockHolder(const std::string& path) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      // Without this the child would keep a write end of its own open and never read end of file
      // when the parent closes its end.
      close(release[1]);
      os::LockedFile held;
      char ok = held.Open(path) == os::LockedFile::OpenResult::kOk ? 'y' : 'n';
      (void)!write(ready[1], &ok, 1);
      char c;
      (void)!read(release[0], &c, 1);
      // _exit leaves without running the test program's exit handlers in the child; the lock ends
      // with the process.
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 'n';
    // If the child dies early, read returns 0 and the lock counts as not taken.
    locked_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
  }
  ~LockHolder() {
    // The pipe must be closed before waitpid, or parent and child would wait for each other.
    if (release_ >= 0) close(release_);  // the child reads end of file and leaves
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

TEST(SLogProcesses, HeldFileMakesAWaitingWriterGiveUpAfterHalfASecond) {
  TempDir dir;
  const std::string log = dir / "OrvSS.log";
  ASSERT_TRUE(SLog(log, " >", "before"));
  const std::string before = ReadFile(log);

  LockHolder holder(log);
  ASSERT_TRUE(holder.locked());
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SLog(log, " >", "while held", /*wait=*/true));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(kLogWaitMilliseconds));
  // The upper bound is wide so that a slow machine does not fail the test; the lower one proves
  // that the writer really waited.
  EXPECT_LT(waited, std::chrono::seconds(10));
  // Without the wait flag: one attempt.
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SLog(log, " >", "while held, no wait"));
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(kLogWaitMilliseconds));
  EXPECT_EQ(ReadFile(log), before);
}

TEST(SLogProcesses, ConcurrentWritersLoseNoLineAndWriteOnlyWholeLines) {
  TempDir dir;
  const std::string log = dir / "OrvSS.log";
  constexpr int kProcesses = 4, kLines = 500;
  const std::string padding(200, 'x');  // long lines make torn writes visible
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failures = 0;
      for (int i = 0; i < kLines; ++i) {
        if (!SLog(log, " >", "p" + std::to_string(p) + " line " + std::to_string(i) + " " + padding,
                  /*wait=*/true)) {
          ++failures;
        }
      }
      // A failed expectation in the child would not reach the parent's results, so the exit status
      // carries the outcome.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> lines = ReadLines(log);
  // 4 processes with 500 lines each, plus the blank first line, make 2001.
  ASSERT_EQ(lines.size(), 1u + kProcesses * kLines);
  EXPECT_EQ(lines[0], " ");  // exactly one writer began the file
  // Two blanks precede ">": one ends the stamp, the other belongs to the prefix " >". The process
  // number is a single digit, which limits kProcesses to 10.
  const std::regex entry(R"(\d\d-\d\d-\d\d, \d\d:\d\d:\d\d  >p(\d) line (\d+) x{200})");
  int next[kProcesses] = {};
  for (size_t i = 1; i < lines.size(); ++i) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[i], m, entry)) << "line " << i << ": " << lines[i];
    int p = std::stoi(m[1]);
    ASSERT_LT(p, kProcesses);
    // Lines of different processes may mix, but each process must count up from 0. The next number
    // is taken from the line just read, so a single gap is reported once and not for every line
    // after it.
    EXPECT_EQ(std::stoi(m[2]), next[p]) << "process " << p;  // each writer's lines in order
    next[p] = std::stoi(m[2]) + 1;
  }
  // Catches lines lost at the end of a writer's run, which leave no gap to notice.
  for (int p = 0; p < kProcesses; ++p) EXPECT_EQ(next[p], kLines);
}

#else

TEST(SLogAcrossProcesses, PosixOnly) {
  GTEST_SKIP() << "the two-process log tests fork, which Windows has not";
}

#endif  // _WIN32

}  // namespace
}  // namespace orv::app
