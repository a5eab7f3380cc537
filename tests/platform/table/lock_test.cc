// Locks between processes: exclusive opens, whole-table locks and shared
// readers; and a process killed while appending leaves a whole table.
#include <gtest/gtest.h>

// Two-process tests use fork(); Windows runs the rest of the suite.
#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/table/table.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

// The tests below address these fields by position: 0 is NAME, 1 is N, 2 is NOTES. The memo field
// gives the table a second file beside the ".dbf". The function returns void because the ASSERT
// macros require it.
void MakeTable(const std::string& path) {
  TableSpec spec;
  spec.fields = {FieldDef{"NAME", FieldType::kCharacter, 10}, FieldDef{"N", FieldType::kInteger, 4},
                 FieldDef{"NOTES", FieldType::kMemo, 4}};
  ASSERT_TRUE(CreateTable(path, spec).ok());
}

// Runs `child` in a forked process and returns its exit status. The child
// reports through the status only; it never returns into gtest.
int InChild(const std::function<int()>& child) {
  const pid_t pid = fork();
  // _exit skips the exit handlers and doesn't flush the stdio buffers copied from the parent, so
  // buffered test output isn't printed twice.
  if (pid == 0) _exit(child());
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives 100, so a crash can't pass for the 0 that means success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Turns the result of an open into a number that fits an exit status, with 0 for success. The
// handle is closed again on return, so the call leaves no lock behind.
int CodeOfOpen(const std::string& path, bool exclusive) {
  OpenOptions o;
  o.exclusive = exclusive;
  std::unique_ptr<TableFile> t;
  return static_cast<int>(TableFile::Open(path, o, &t).code());
}

// One pairing of open modes: how this process holds the table, how the other one asks for it, and
// the code it must get. `name` becomes part of the test name, so it has to be made of letters,
// digits or underscores.
struct OpenCase {
  const char* name;
  bool we_exclusive;
  bool they_exclusive;
  Code they_get;
};

class OpenAcrossProcesses : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenAcrossProcesses, AnotherProcessOpen) {
  const OpenCase& c = GetParam();
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  OpenOptions o;
  o.exclusive = c.we_exclusive;
  std::unique_ptr<TableFile> ours;
  ASSERT_TRUE(TableFile::Open(path, o, &ours).ok());
  // The clock is started before the fork, so the bound covers starting the child as well as the
  // refused open.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(InChild([&] { return CodeOfOpen(path, c.they_exclusive); }),
            static_cast<int>(c.they_get));
  // A refusal comes at once, not after a wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // Destroying the handle is what gives up its hold on the file; there is no separate close call
  // here.
  ours.reset();
  // Once we close, they get in whatever they asked.
  EXPECT_EQ(InChild([&] { return CodeOfOpen(path, c.they_exclusive); }), 0);
}

// Only the pairing of two shared opens succeeds. One exclusive side, whichever it is, is enough
// for a refusal.
const OpenCase kOpenCases[] = {
    {"SharedReadersCoexist", false, false, Code::kOk},
    {"ExclusiveRefusedWhileShared", false, true, Code::kLocked},
    {"SharedRefusedWhileExclusive", true, false, Code::kLocked},
    {"ExclusiveRefusedWhileExclusive", true, true, Code::kLocked},
};
INSTANTIATE_TEST_SUITE_P(Cases, OpenAcrossProcesses, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TableLock, WholeTableLockRefusedToAnotherProcessUntilUnlocked) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  std::unique_ptr<TableFile> ours;
  ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &ours).ok());
  ASSERT_TRUE(ours->LockTable().ok());
  EXPECT_TRUE(ours->table_locked());
  // Opens the table shared and tries the whole-table lock, returning the lock's code. Each run
  // takes its own handle, and its lock goes when that handle is destroyed.
  auto their_lock = [&] {
    std::unique_ptr<TableFile> t;
    Status s = TableFile::Open(path, OpenOptions{}, &t);
    if (!s.ok()) return 50;  // the open itself must still work
    return static_cast<int>(t->LockTable().code());
  };
  // The child must get kLocked and not 50: a table lock keeps out other lockers but not shared
  // opens.
  EXPECT_EQ(InChild(their_lock), static_cast<int>(Code::kLocked));
  ours->UnlockTable();
  // Nothing else changed between the two runs, so this success shows that UnlockTable alone freed
  // the lock while our handle stayed open.
  EXPECT_EQ(InChild(their_lock), 0);
}

TEST(TableLock, ClosingOneHandleKeepsTheOtherHandlesLocks) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  // Two aliases of one file in this process, as a second USE ... AGAIN.
  Session session;
  Cursor* a = nullptr;
  // The lock is taken through "first" and then "second" is closed, so the handle being closed is
  // one that never held the lock.
  ASSERT_TRUE(session.Use(path, "first", OpenOptions{}, &a).ok());
  ASSERT_TRUE(session.Use(path, "second", OpenOptions{}).ok());
  ASSERT_TRUE(a->LockTable().ok());
  ASSERT_TRUE(session.Close("second").ok());
  // With plain POSIX locks closing "second" would have dropped the lock of "first".
  EXPECT_EQ(InChild([&] {
              std::unique_ptr<TableFile> t;
              if (!TableFile::Open(path, OpenOptions{}, &t).ok()) return 50;
              return static_cast<int>(t->LockTable().code());
            }),
            static_cast<int>(Code::kLocked));
  // And the exclusive open of another process is still refused by "first".
  EXPECT_EQ(InChild([&] { return CodeOfOpen(path, true); }), static_cast<int>(Code::kLocked));
}

// A lock belongs to the open handle and not to the process. Two cursors on one file therefore
// exclude each other just as two processes do, and the second gets the lock once the first lets
// go.
TEST(TableLock, SecondAliasInThisProcessCannotTakeTheLockEither) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  Session session;
  Cursor *a = nullptr, *b = nullptr;
  ASSERT_TRUE(session.Use(path, "a", OpenOptions{}, &a).ok());
  ASSERT_TRUE(session.Use(path, "b", OpenOptions{}, &b).ok());
  ASSERT_TRUE(a->LockTable().ok());
  EXPECT_EQ(b->LockTable().code(), Code::kLocked);
  a->UnlockTable();
  EXPECT_TRUE(b->LockTable().ok());
}

TEST(CrashSafety, ProcessKilledDuringAppendsLeavesEveryEarlierRecord) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  // The child appends records (with memos) as fast as it can until killed.
  const pid_t pid = fork();
  // The child must not leave this block, or it would run the parent's checks too. The loop has no
  // end condition; an error ends it through _exit, otherwise the kill does.
  if (pid == 0) {
    std::unique_ptr<TableFile> t;
    if (!TableFile::Open(path, OpenOptions{}, &t).ok()) _exit(1);
    for (int i = 1;; ++i) {
      uint32_t r;
      const std::string n = std::to_string(i);
      // All fields are derived from `i`, which equals the record number because the table starts
      // empty and has one writer. The parent can then work out what any record should hold. Memo
      // lengths vary: record 5 gets five x's and "5", record 301 one x and "301".
      if (!t->Append({{0, Value::text("rec" + n)},
                      {1, Value::integer(i)},
                      {2, Value::text(std::string(i % 300, 'x') + n)}},
                     &r)
               .ok())
        _exit(2);
    }
  }
  // Kill it once it is well into its appends (however slow the machine).
  const auto header_size = std::filesystem::file_size(path);
  // A record takes 19 bytes, a flag plus 10 + 4 + 4, so this waits until about 20 records are in
  // the file. The 500 turns of 10 ms limit the wait to some five seconds of sleep.
  for (int i = 0; i < 500 && std::filesystem::file_size(path) < header_size + 20 * 19; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // A little more time lets the child get further, so that the kill lands at an arbitrary point of
  // its work.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // If the child ended by itself, an open or an append failed and nothing was interrupted, so the
  // checks below would prove nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own: " << WEXITSTATUS(status);

  std::unique_ptr<TableFile> t;
  Status s = TableFile::Open(path, OpenOptions{}, &t);
  ASSERT_TRUE(s.ok()) << s.ToString();
  ASSERT_GT(t->record_count(), 0u);
  // Each record that the table counts must be complete, its memo included. How many there are
  // depends on timing, so the count is only required to be above zero.
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    Value name, n, notes;
    ASSERT_TRUE(t->Read(r, 0, &name).ok());
    ASSERT_TRUE(t->Read(r, 1, &n).ok());
    ASSERT_TRUE(t->Read(r, 2, &notes).ok()) << "record " << r;
    const std::string num = std::to_string(r);
    // NAME comes back filled to 10 characters: for record 7, "rec7" and six blanks.
    ASSERT_EQ(name, Value::text(("rec" + num + "       ").substr(0, 10)));
    ASSERT_EQ(n, Value::integer(r));
    ASSERT_EQ(notes, Value::text(std::string(r % 300, 'x') + num));
  }
  // And the table takes new records after the crash.
  uint32_t r;
  ASSERT_TRUE(t->Append({{1, Value::integer(-1)}}, &r).ok());
  // The new record must be the last one, so the count and the place of the append still agree
  // after the kill.
  EXPECT_EQ(r, t->record_count());
}

}  // namespace
}  // namespace orv::table::testing

namespace orv::table::testing {
namespace {

TEST(SharedAppends, TwoProcessesAppendingAtOnceLoseNoRecord) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  constexpr int kEach = 150;
  // Runs in a child, where a failed gtest check wouldn't reach the parent's result. Errors
  // therefore go to stderr and into the return code: 1 for the open, 2 for an append.
  auto appender = [&](int who) {
    std::unique_ptr<TableFile> t;
    Status s = TableFile::Open(path, OpenOptions{}, &t);
    if (!s.ok()) {
      std::fprintf(stderr, "appender %d: %s\n", who, s.ToString().c_str());
      return 1;
    }
    for (int i = 0; i < kEach; ++i) {
      uint32_t r;
      // The numbers are 1000 to 1149 for one writer and 2000 to 2149 for the other. They can't
      // overlap while kEach stays at 1000 or less.
      s = t->Append({{1, Value::integer(who * 1000 + i)},
                     {2, Value::text("memo of " + std::to_string(who * 1000 + i))}},
                    &r);
      if (!s.ok()) {
        std::fprintf(stderr, "appender %d: %s\n", who, s.ToString().c_str());
        return 2;
      }
    }
    return 0;
  };
  const pid_t a = fork();
  if (a == 0) _exit(appender(1));
  // The second child is started before the first is waited for; otherwise the two would run one
  // after the other and never compete.
  const pid_t b = fork();
  if (b == 0) _exit(appender(2));
  int sa = 0, sb = 0;
  waitpid(a, &sa, 0);
  waitpid(b, &sb, 0);
  ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << "first appender: status " << sa;
  ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << "second appender: status " << sb;
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &t).ok());
  ASSERT_EQ(t->record_count(), 2u * kEach);
  // The count alone would miss one record stored twice in place of another. The set shrinks in
  // that case, because the numbers written are all different.
  std::set<int64_t> seen;
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    Value n, memo;
    ASSERT_TRUE(t->Read(r, 1, &n).ok());
    ASSERT_TRUE(t->Read(r, 2, &memo).ok());
    // Comparing the memo with the number in the same record shows that neither writer's memo ended
    // up under the other's record.
    EXPECT_EQ(memo, Value::text("memo of " + std::to_string(n.as_integer()))) << "record " << r;
    seen.insert(n.as_integer());
  }
  EXPECT_EQ(seen.size(), 2u * kEach) << "every record once";
}

}  // namespace
}  // namespace orv::table::testing

namespace orv::table::testing {
namespace {

TEST(SharedReplaces, TwoProcessesChangingOtherFieldsOfTheSameRecordsLoseNothing) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  constexpr uint32_t kRecords = 200;
  {
    // All records exist before the fork, so the two writers only replace fields and the record
    // count stays fixed.
    std::unique_ptr<TableFile> t;
    ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &t).ok());
    for (uint32_t i = 0; i < kRecords; ++i) {
      uint32_t r;
      ASSERT_TRUE(t->AppendBlank(&r).ok());
    }
  }
  // One process writes every NAME, the other every N, at once.
  auto writer = [&](int field) {
    std::unique_ptr<TableFile> t;
    if (!TableFile::Open(path, OpenOptions{}, &t).ok()) return 1;
    for (int pass = 0; pass < 3; ++pass) {
      for (uint32_t r = 1; r <= kRecords; ++r) {
        // The value tells both record and pass: record 7 gets 70, 71, then 72. The memo is written
        // by the process whose `field` equals r % 2, so each memo has one writer, and it grows by
        // 70 characters a pass: 7, 77, 147 for record 7.
        Status s = field == 1 ? t->Write(r, 1, Value::integer(r * 10 + pass))
                              : t->Write(r, 0, Value::text("n" + std::to_string(r * 10 + pass)));
        // Both grow memos (odd records one, even the other), so both
        // append to the memo file at once.
        if (s.ok() && r % 2 == static_cast<uint32_t>(field))
          s = t->Write(r, 2, Value::text(std::string(r % 100 + pass * 70, 'q')));
        if (!s.ok()) return 2;
      }
    }
    return 0;
  };
  const pid_t a = fork();
  if (a == 0) _exit(writer(1));
  const pid_t b = fork();
  if (b == 0) _exit(writer(0));
  int sa = 0, sb = 0;
  waitpid(a, &sa, 0);
  waitpid(b, &sb, 0);
  ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
  ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &t).ok());
  for (uint32_t r = 1; r <= kRecords; ++r) {
    Value name, n, notes;
    ASSERT_TRUE(t->Read(r, 0, &name).ok());
    ASSERT_TRUE(t->Read(r, 1, &n).ok());
    ASSERT_TRUE(t->Read(r, 2, &notes).ok());
    // Both fields must show the last pass, 2. A writer that put back a whole record from an older
    // copy would return the other process's field to an earlier value.
    EXPECT_EQ(n, Value::integer(r * 10 + 2)) << "record " << r;
    // The name is cut at its first blank. The longest, "n2002", fills 5 of 10 characters, so there
    // is always a blank to find.
    EXPECT_EQ(name.as_text().substr(0, name.as_text().find(' ')), "n" + std::to_string(r * 10 + 2))
        << "record " << r;
    // The 140 is the growth of the last pass, 2 * 70.
    EXPECT_EQ(notes, Value::text(std::string(r % 100 + 140, 'q'))) << "record " << r;
  }
}

}  // namespace
}  // namespace orv::table::testing

namespace orv::table::testing {
namespace {

TEST(ReadOnlyMedia, TableWithoutWriteAccessOpensForReading) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  {
    // A record with a memo is written while the files can still be changed, so that there is
    // something to read afterwards.
    std::unique_ptr<TableFile> t;
    ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &t).ok());
    uint32_t r;
    ASSERT_TRUE(t->Append({{0, Value::text("kept")}, {2, Value::text("memo")}}, &r).ok());
  }
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // The memo file is protected too, since opening the table or reading a memo may touch it as well
  // as the ".dbf".
  ASSERT_EQ(chmod(dir.file("t.fpt").c_str(), 0444), 0);
  // Root ignores file modes: look at the table as nobody.
  const int rc = InChild([&] {
    // Rights are dropped in the child because setuid can't be undone there, and the parent still
    // needs its own. The 77 is reserved for a failed drop; the codes 1 to 9 name the step that
    // went wrong.
    if (getuid() == 0 && setuid(65534) != 0) return 77;
    std::unique_ptr<TableFile> t;
    // The default options don't ask for read-only, so the open has to fall back to it and report
    // that through read_only().
    if (!TableFile::Open(path, OpenOptions{}, &t).ok()) return 1;
    if (!t->read_only()) return 2;
    Value v;
    if (!t->Read(1, 2, &v).ok() || !(v == Value::text("memo"))) return 3;
    // Both changing a record and adding one must be refused with kReadOnly.
    if (t->Write(1, 0, Value::text("x")).code() != Code::kReadOnly) return 4;
    uint32_t r;
    if (t->AppendBlank(&r).code() != Code::kReadOnly) return 5;
    // A whole-table lock works on it, and still excludes another holder.
    if (!t->LockTable().ok()) return 6;
    // A second handle in the same process is enough to test the exclusion, because locks belong to
    // handles.
    std::unique_ptr<TableFile> other;
    if (!TableFile::Open(path, OpenOptions{}, &other).ok()) return 7;
    if (other->LockTable().code() != Code::kLocked) return 8;
    t->UnlockTable();
    if (!other->LockTable().ok()) return 9;
    return 0;
  });
  // The skip is decided in the parent, since a skip in the child wouldn't be reported.
  if (rc == 77) GTEST_SKIP() << "cannot drop root rights here";
  EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace orv::table::testing

namespace orv::table::testing {
namespace {

// The show-set check: the frames table open for reading, opened a second
// time under tmpAlias, locked as a whole, counted, closed.
TEST(TableLock, LockOfASecondAliasEndsWithItsClose) {
  ScratchDir dir;
  const std::string path = dir.file("exp_sht.dbf");
  MakeTable(path);
  Session session;
  OpenOptions shared_read;
  // Both aliases and the other process open read-only, so the table lock has to work without write
  // access being asked for.
  shared_read.read_only = true;
  ASSERT_TRUE(session.Use(path, "file_sht", shared_read).ok());
  Cursor* tmp = nullptr;
  ASSERT_TRUE(session.Use(path, "tmpAlias", shared_read, &tmp).ok());
  ASSERT_TRUE(tmp->LockTable().ok());
  auto their_lock = [&] {
    std::unique_ptr<TableFile> t;
    if (!TableFile::Open(path, shared_read, &t).ok()) return 50;
    return static_cast<int>(t->LockTable().code());
  };
  EXPECT_EQ(InChild(their_lock), static_cast<int>(Code::kLocked));
  // Starts at 1 so that the 0 expected for an empty table must come from CountUndeleted.
  uint32_t live = 1;
  ASSERT_TRUE(tmp->CountUndeleted(&live).ok());
  EXPECT_EQ(live, 0u);
  ASSERT_TRUE(session.Close("tmpAlias").ok());
  // There is no UnlockTable call here: the close alone has to release the lock, although
  // "file_sht" still has the same file open.
  EXPECT_EQ(InChild(their_lock), 0) << "closing tmpAlias released its lock";
  EXPECT_TRUE(session.Used("file_sht"));
}

}  // namespace
}  // namespace orv::table::testing

namespace orv::table::testing {
namespace {

TEST(SharedAppends, OpensDuringAnotherProcesssAppendsAlwaysSucceed) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  const pid_t pid = fork();
  if (pid == 0) {
    std::unique_ptr<TableFile> t;
    if (!TableFile::Open(path, OpenOptions{}, &t).ok()) _exit(1);
    // The many appends keep the writer busy long enough for the parent's opens to fall in between
    // them.
    for (int i = 0; i < 3000; ++i) {
      uint32_t r;
      if (!t->Append({{1, Value::integer(i)}}, &r).ok()) _exit(2);
    }
    _exit(0);
  }
  int opens = 0;
  int status = 0;
  // With WNOHANG, waitpid returns 0 as long as the child is running. The call that returns its pid
  // also collects it and fills `status`, so no further wait is needed.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    std::unique_ptr<TableFile> t;
    Status s = TableFile::Open(path, OpenOptions{}, &t);
    // An open must not fail because it meets an append halfway, for instance by finding the header
    // locked or the count changing.
    ASSERT_TRUE(s.ok()) << "open " << opens << " during the appends: " << s.ToString();
    ++opens;
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Without at least one open during the child's life, the test would have checked nothing.
  EXPECT_GT(opens, 0);
}

}  // namespace
}  // namespace orv::table::testing

#else

// Keeps one visible, skipped test on Windows, where fork doesn't exist and the tests above are
// compiled out.
TEST(LockAcrossProcesses, PosixOnly) {
  GTEST_SKIP() << "the POSIX lock tests fork; windows_lock_test.cc starts a second process instead";
}

#endif  // _WIN32
