/*
 * Checks the operating-system layer against the real machine: system facts, current and temporary
 * folders, listing, copying, content comparison, file locking and path endings. Tests that need
 * files build them in a TempFolder of their own, fill them with Write, call the code and look at
 * the outcome with Read or std::filesystem. Environment variables and the current folder belong to
 * the whole process, so the tests that change them set them back. Cases that rest on fork, FIFOs,
 * TMPDIR or POSIX answers are compiled only off Windows.
 */
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/os/file_store.h"
#include "platform/os/folder_ops.h"
#include "platform/os/locked_file.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace orv::os {
namespace {

namespace fs = std::filesystem;

// A folder with a random number in its name, removed with its contents on destruction. Declare it
// before objects that hold files in it open: locals are destroyed in reverse order, and on Windows
// an open file can block the removal.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("orv_os_test_" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    // With an error_code a failed removal is reported in ec instead of thrown; an exception
    // leaving a destructor would end the process.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Only joins the path and creates nothing; the name may have several parts, as in "missing/dst".
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::string folder() const { return WithSeparator(path_.string()); }

 private:
  fs::path path_;
};

void Write(const std::string& path, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of this statement, so the bytes can be
  // read by the very next call. Binary mode keeps line ends as given.
  std::ofstream(path, std::ios::binary) << bytes;
}
// A file that cannot be opened reads as an empty string, so this does not tell a missing file from
// an empty one.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

#ifndef _WIN32  // POSIX facts

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. had_
    // tells a variable set to "" from one not set at all, which has to be unset again.
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // A pointer, not a copy: the name must outlive the object, as a string literal does.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(SystemOs, FactsOfThisSystem) {
  Os& os = SystemOs();
  EXPECT_EQ(os.MajorVersion(), 6);  // no control libraries off Windows
  EXPECT_FALSE(os.SystemDescription().empty());
  EXPECT_EQ(os.SystemFolder(), "");
  EXPECT_EQ(os.SystemDriveRoot(), "/");
  EXPECT_GT(os.MemoryAvailable(), 0u);
  uint64_t free_bytes = 0;
  EXPECT_TRUE(os.FreeSpace("/", &free_bytes));
  EXPECT_FALSE(os.FreeSpace("/no/such/folder/anywhere", &free_bytes));
  EXPECT_TRUE(os.CanCreateControl("MediaPlayer.MediaPlayer.1"));
  EXPECT_FALSE(os.RegisterControlLibrary("/no/such.ocx").loaded);
}

TEST(SystemOs, TempFolderFollowsTmpdirAndEndsInASeparator) {
  TempFolder dir;
  {
    // The folder "sub" is never created: the answer is the variable's text plus a separator,
    // whether or not the folder exists.
    ScopedEnv env("TMPDIR", dir / "sub");
    EXPECT_EQ(SystemOs().TempFolder(), dir / "sub/");
  }
  {
    ScopedEnv env("TMPDIR", dir.folder());
    EXPECT_EQ(SystemOs().TempFolder(), dir.folder());  // no doubled separator
  }
  {
    // An empty TMPDIR counts like one that is not set.
    ScopedEnv env("TMPDIR", "");
    EXPECT_EQ(SystemOs().TempFolder(), "/tmp/");
  }
}

#endif  // _WIN32

TEST(SystemOs, CurrentFolderChangesAndComesBack) {
  TempFolder dir;
  Os& os = SystemOs();
  // Saved because dir is deleted at the end of this test; without the way back, later tests would
  // run in a folder that is gone.
  const std::string before = os.CurrentFolder();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.back(), kSeparator);
  ASSERT_TRUE(os.SetCurrentFolder(dir.folder()));
  // canonical resolves symbolic links, since the system may report the real path of a temporary
  // folder reached through a link. Joining "" adds the separator at the end.
  EXPECT_EQ(fs::path(os.CurrentFolder()), fs::canonical(dir.folder()) / "");
  EXPECT_FALSE(os.SetCurrentFolder(dir / "missing"));
  EXPECT_FALSE(os.SetCurrentFolder(""));
  ASSERT_TRUE(os.SetCurrentFolder(before));
  EXPECT_EQ(os.CurrentFolder(), before);
}

TEST(SystemOs, ListsOrdinaryFilesOnlySorted) {
  TempFolder dir;
  Write(dir / "b.ocx", "");
  Write(dir / "A.DLL", "");
  Write(dir / ".hidden", "");
  fs::create_directory(dir / "folder");
  Os& os = SystemOs();
  // The files were written in another order. In the expected one '.' (0x2E) comes before 'A'
  // (0x41) and 'A' before 'b' (0x62); the hidden file is listed, the folder is not.
  EXPECT_EQ(os.ListFiles(dir.folder()), (std::vector<std::string>{".hidden", "A.DLL", "b.ocx"}));
  EXPECT_TRUE(os.ListFiles(dir / "missing").empty());
  EXPECT_TRUE(os.FileExists(dir / "b.ocx"));
  EXPECT_FALSE(os.FileExists(dir / "folder"));
  EXPECT_TRUE(os.FolderExists(dir / "folder"));
  EXPECT_FALSE(os.FolderExists(dir / "b.ocx"));
}

TEST(SystemOs, CopyNeverOverwrites) {
  TempFolder dir;
  Os& os = SystemOs();
  const std::string big(300000, 'z');  // more than one buffer
  Write(dir / "src", big);
  Write(dir / "existing", "keep me");
  EXPECT_EQ(os.CopyFileNoOverwrite(dir / "src", dir / "dst"), CopyResult::kCopied);
  EXPECT_EQ(Read(dir / "dst"), big);
  // The target differs from the source, so reading it back shows that the refusal left it alone.
  EXPECT_EQ(os.CopyFileNoOverwrite(dir / "src", dir / "existing"), CopyResult::kExists);
  EXPECT_EQ(Read(dir / "existing"), "keep me");
  EXPECT_EQ(os.CopyFileNoOverwrite(dir / "none", dir / "dst2"), CopyResult::kSourceMissing);
  EXPECT_FALSE(fs::exists(dir / "dst2"));
  // The source exists here, so a missing target folder gives the general failure and not
  // kSourceMissing.
  EXPECT_EQ(os.CopyFileNoOverwrite(dir / "src", dir / "missing/dst"), CopyResult::kFailed);
}

// The copy tried when another program holds the source open: a whole new
// file or none, and false whenever it is not whole.
TEST(SystemOs, SharedReadCopyIsWholeOrAbsent) {
  TempFolder dir;
  const std::string big(300000, 'y');  // more than one block
  Write(dir / "src", big);
  Write(dir / "existing", "keep me");
  std::string error;
  EXPECT_TRUE(CopyFileSharedRead(dir / "src", dir / "dst", &error)) << error;
  EXPECT_EQ(Read(dir / "dst"), big);
  struct Case {
    const char* what;
    std::string from, to;
  };
  const Case cases[] = {{"missing source", dir / "none", dir / "dst2"},
                        {"existing target", dir / "src", dir / "existing"},
                        {"target folder missing", dir / "src", dir / "missing/dst"}};
  for (const Case& c : cases) {
    // Cleared for each case, so that the message of the case before cannot pass for this one's.
    error.clear();
    EXPECT_FALSE(CopyFileSharedRead(c.from, c.to, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  EXPECT_EQ(Read(dir / "existing"), "keep me");
  EXPECT_FALSE(fs::exists(dir / "dst2"));
}

#ifndef _WIN32
// A disk that fills during the copy, as a file size limit in a child.
TEST(SystemOs, SharedReadCopyThatRunsOutOfRoomLeavesNoFile) {
  TempFolder dir;
  Write(dir / "src", std::string(300000, 'y'));
  const std::string from = dir / "src", to = dir / "dst";
  // The limit is set in a child because an ordinary process cannot raise a lowered hard limit
  // again, and it would hold for all later tests.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    // Soft and hard limit in bytes: 100000 of the 300000 source bytes fit, so the failure comes
    // partway through the copy.
    const rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit skips the exit handlers and stream buffers that the child inherited from the test
    // runner. Code 1 means the copy was reported as done, 0 that it was refused.
    _exit(CopyFileSharedRead(from, to, nullptr) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only for a child that exited by itself, not for one ended by a
  // signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a cut-off copy was reported as done";
  EXPECT_FALSE(fs::exists(to));
}
#endif

TEST(FileStore, SameFileContentComparesEveryByte) {
  TempFolder dir;
  const std::string block(1 << 16, 'b');  // the comparison's block size
  std::string other_last = block + block;
  // Only byte 131072, the last of the second block, differs; the sizes are equal, so the content
  // has to be read to the end.
  other_last.back() = 'c';
  Write(dir / "two_blocks", block + block);
  Write(dir / "two_blocks_again", block + block);
  Write(dir / "other_last_byte", other_last);
  // The first 131072 bytes match those of "two_blocks"; only the length differs.
  Write(dir / "one_more_byte", block + block + "b");
  Write(dir / "empty", "");
  Write(dir / "empty_again", "");
  fs::create_directories(dir / "folder");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // The last case gives the same path twice: a folder is not equal even to itself, because it has
  // no content to compare.
  const Case cases[] = {{"two_blocks", "two_blocks_again", true},
                        {"empty", "empty_again", true},
                        {"two_blocks", "other_last_byte", false},
                        {"two_blocks", "one_more_byte", false},
                        {"two_blocks", "missing", false},
                        {"folder", "folder", false}};
  for (const Case& c : cases)
    EXPECT_EQ(SameFileContent(dir / c.a, dir / c.b), c.same) << c.a << " / " << c.b;
#ifndef _WIN32
  // A FIFO in place of one of them is refused at once, not waited on.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, and none comes here.
  alarm(30);  // a blocked open ends the test loudly
  EXPECT_FALSE(SameFileContent(dir / "empty", dir / "fifo"));
  // Cancels the pending alarm, which would otherwise end the process during a later test.
  alarm(0);
#endif
}

TEST(LockedFile, ExcludesASecondOpenEvenInTheSameProcess) {
  TempFolder dir;
  const std::string path = dir / "log";
  LockedFile first, second;
  ASSERT_EQ(first.Open(path), LockedFile::OpenResult::kOk);  // created
  // Both objects live in one process, so the lock must not belong to the process as a whole:
  // classic fcntl record locks would let this second open through.
  EXPECT_EQ(second.Open(path), LockedFile::OpenResult::kBusy);
  EXPECT_FALSE(second.is_open());
  ASSERT_TRUE(first.Append("one\r\n"));
  ASSERT_TRUE(first.Append("two\r\n"));
  uint64_t size = 0;
  ASSERT_TRUE(first.Size(&size));
  // Two appends of five bytes each, with "\r\n" counted as two.
  EXPECT_EQ(size, 10u);
  first.Close();
  // Close has given up the lock. Opening an existing file keeps its ten bytes, and Append writes
  // after them.
  ASSERT_EQ(second.Open(path), LockedFile::OpenResult::kOk);
  ASSERT_TRUE(second.Append("three\r\n"));
  second.Close();
  EXPECT_EQ(Read(path), "one\r\ntwo\r\nthree\r\n");
  LockedFile bad;
  EXPECT_EQ(bad.Open(dir / "missing/log"), LockedFile::OpenResult::kFailed);
}

TEST(Paths, SeparatorAtTheEnd) {
  // A separator added to an empty path would turn "no folder" into the root.
  EXPECT_EQ(WithSeparator(""), "");
  EXPECT_EQ(WithSeparator("/a/"), "/a/");
#ifdef _WIN32
  // The system's own separator is added; either slash already there counts.
  EXPECT_EQ(WithSeparator("C:\\a"), "C:\\a\\");
  EXPECT_EQ(WithSeparator("C:\\a\\"), "C:\\a\\");
  EXPECT_EQ(WithSeparator("\\\\server\\share"), "\\\\server\\share\\");
  EXPECT_EQ(WithSeparator("/a"), "/a\\");
#else
  EXPECT_EQ(WithSeparator("/a"), "/a/");
  EXPECT_EQ(WithSeparator("a\\"), "a\\/");  // a backslash is a letter of the name
#endif
}

}  // namespace
}  // namespace orv::os
