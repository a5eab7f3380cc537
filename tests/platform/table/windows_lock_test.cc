// Locks between processes on Windows (LockFileEx): exclusive opens, the
// whole-table lock and a record's byte-range lock, held by a second process.
// The second process is this test program again, running one of the
// disabled ChildRole tests (tests/support/windows_child.h).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../../support/windows_child.h"
#include "platform/file/file.h"
#include "platform/table/table.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

using file::File;

constexpr char kPathVariable[] = "ORV_LOCK_CHILD_TABLE";
constexpr char kExclusiveVariable[] = "ORV_LOCK_CHILD_EXCLUSIVE";
constexpr int kChildFailed = 50;

void MakeTable(const std::string& path) {
  TableSpec spec;
  spec.fields = {FieldDef{"NAME", FieldType::kCharacter, 10},
                 FieldDef{"N", FieldType::kInteger, 4}};
  ASSERT_TRUE(CreateTable(path, spec).ok());
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &t).ok());
  for (int i = 1; i <= 3; ++i) {
    uint32_t recno = 0;
    ASSERT_TRUE(t->Append({{1, Value::integer(i)}}, &recno).ok());
  }
}

// Byte range of record `recno` in the table file.
struct Range {
  uint64_t offset, length;
};
Range RecordRange(const std::string& path, uint32_t recno) {
  std::unique_ptr<TableFile> t;
  if (!TableFile::Open(path, OpenOptions{}, &t).ok()) return {0, 0};
  return {t->header_length() + uint64_t{recno - 1} * t->record_length(), t->record_length()};
}

bool WaitForFile(const std::string& path, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Another process: this program running ChildRole.DISABLED_<role> on `table`.
class Child : public orv::testing::ChildProcess {
 public:
  Child(const std::string& role, const std::string& table, bool exclusive = false)
      : ChildProcess("ChildRole.DISABLED_" + role,
                     {{kPathVariable, table}, {kExclusiveVariable, exclusive ? "1" : "0"}}) {}
};

// --- the roles the second process plays -----------------------------------

std::string ChildTable() {
  const char* p = std::getenv(kPathVariable);
  return p ? p : "";
}

// Opens the table (exclusively when asked); exits with the open's code.
TEST(ChildRole, DISABLED_Open) {
  OpenOptions o;
  o.exclusive =
      std::getenv(kExclusiveVariable) && std::string(std::getenv(kExclusiveVariable)) == "1";
  std::unique_ptr<TableFile> t;
  std::exit(static_cast<int>(TableFile::Open(ChildTable(), o, &t).code()));
}

// Opens the table and takes the whole-table lock; exits with its code.
TEST(ChildRole, DISABLED_LockTable) {
  std::unique_ptr<TableFile> t;
  if (!TableFile::Open(ChildTable(), OpenOptions{}, &t).ok()) std::exit(kChildFailed);
  std::exit(static_cast<int>(t->LockTable().code()));
}

// Locks record 2 and holds it: "<table>.ready" says so, "<table>.release"
// lets go. Exits 0 when it held and released the lock.
TEST(ChildRole, DISABLED_HoldRecordTwo) {
  const std::string table = ChildTable();
  const Range r = RecordRange(table, 2);
  std::unique_ptr<File> f;
  if (r.length == 0 || !File::Open(table, File::Mode::kReadWrite, &f).ok()) std::exit(kChildFailed);
  if (!f->Lock(r.offset, r.length, /*exclusive=*/true).ok()) std::exit(kChildFailed + 1);
  std::ofstream(table + ".ready").put('1');
  if (!WaitForFile(table + ".release", std::chrono::seconds(60))) std::exit(kChildFailed + 2);
  f->Unlock(r.offset, r.length);
  std::exit(0);
}

// --- the tests ---------------------------------------------------------------

struct OpenCase {
  const char* name;
  bool we_exclusive;
  bool they_exclusive;
  Code they_get;
};

class WindowsOpenAcrossProcesses : public ::testing::TestWithParam<OpenCase> {};

TEST_P(WindowsOpenAcrossProcesses, AnotherProcessOpen) {
  const OpenCase& c = GetParam();
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  OpenOptions o;
  o.exclusive = c.we_exclusive;
  std::unique_ptr<TableFile> ours;
  ASSERT_TRUE(TableFile::Open(path, o, &ours).ok());
  Child refused("Open", path, c.they_exclusive);
  ASSERT_TRUE(refused.started());
  EXPECT_EQ(refused.Wait(), static_cast<int>(c.they_get));
  ours.reset();
  Child admitted("Open", path, c.they_exclusive);
  EXPECT_EQ(admitted.Wait(), 0);  // once we close, they get in
}

const OpenCase kOpenCases[] = {
    {"SharedReadersCoexist", false, false, Code::kOk},
    {"ExclusiveRefusedWhileShared", false, true, Code::kLocked},
    {"SharedRefusedWhileExclusive", true, false, Code::kLocked},
    {"ExclusiveRefusedWhileExclusive", true, true, Code::kLocked},
};
INSTANTIATE_TEST_SUITE_P(Cases, WindowsOpenAcrossProcesses, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsTableLock, WholeTableLockRefusedToAnotherProcessUntilUnlocked) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  std::unique_ptr<TableFile> ours;
  ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &ours).ok());
  ASSERT_TRUE(ours->LockTable().ok());
  Child refused("LockTable", path);
  EXPECT_EQ(refused.Wait(), static_cast<int>(Code::kLocked));
  ours->UnlockTable();
  Child admitted("LockTable", path);
  EXPECT_EQ(admitted.Wait(), 0);
}

TEST(WindowsRecordLock, SecondProcessIsRefusedTheHeldRecordOnly) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  MakeTable(path);
  const Range two = RecordRange(path, 2), three = RecordRange(path, 3);
  ASSERT_GT(two.length, 0u);
  Child holder("HoldRecordTwo", path);
  ASSERT_TRUE(holder.started());
  ASSERT_TRUE(WaitForFile(path + ".ready", std::chrono::seconds(60))) << "the holder never locked";

  std::unique_ptr<File> ours;
  ASSERT_TRUE(File::Open(path, File::Mode::kReadWrite, &ours).ok());
  // Refused at once, as on Linux: the locks never wait.
  const auto start = std::chrono::steady_clock::now();
  Status s = ours->Lock(two.offset, two.length, /*exclusive=*/true);
  EXPECT_EQ(s.code(), Code::kLocked) << s.ToString();
  EXPECT_EQ(ours->Lock(two.offset, two.length, /*exclusive=*/false).code(), Code::kLocked);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Another record is free, and the locked one still reads.
  ASSERT_TRUE(ours->Lock(three.offset, three.length, /*exclusive=*/true).ok());
  ours->Unlock(three.offset, three.length);
  std::unique_ptr<TableFile> reader;
  ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &reader).ok());
  Value v;
  ASSERT_TRUE(reader->Read(2, 1, &v).ok());
  EXPECT_EQ(v, Value::integer(2));

  std::ofstream(path + ".release").put('1');
  EXPECT_EQ(holder.Wait(), 0);
  // The holder has let go (or ended): the record is ours now.
  EXPECT_TRUE(ours->Lock(two.offset, two.length, /*exclusive=*/true).ok());
  ours->Unlock(two.offset, two.length);
}

}  // namespace
}  // namespace orv::table::testing

#endif  // _WIN32
