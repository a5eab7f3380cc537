/*
 * Exercises three things temporary files rely on: a name that carries its process id, creation
 * that refuses a name already in use, and a sweep of entries whose process has ended. Each file
 * test builds a small folder and then reads the bytes of a file that had to stay untouched, so a
 * wrong write shows up as changed content. The pieces meet in the last test, where the name parser
 * tells the sweep which process an entry belongs to. The tests that need symbolic links,
 * permission bits or fork are built only off Windows.
 */
#include "platform/os/own_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace orv::os {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, just like an empty one, so the tests
// compare against non-empty text.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Follows a link at the name and truncates what it finds. The temporary stream closes at the end
// of the statement, so the bytes are in the file before the next line runs.
void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(PidTaggedNames, OnlyTheProgramsOwnNamesGiveAProcess) {
  const std::string own = PidTaggedPrefix("tool");
  EXPECT_EQ(own, "tool-" + std::to_string(CurrentProcessId()) + "-");
  EXPECT_EQ(PidOfTaggedName(own + "Ab12Cd", "tool"), CurrentProcessId());
  // A pid of 0 means the name belongs to no process. 99999999999 does not fit a 32-bit int, and
  // the last row has 34 characters after the second dash. A dot is accepted in that part; a slash,
  // a space or another dash is not.
  const struct {
    const char* name;
    int pid;
  } cases[] = {
      {"tool-123-x", 123},
      {"tool-123-Ab1.screen", 123},
      {"tool-123-", 0},
      {"tool-123", 0},
      {"tool--x", 0},
      {"tools-123-x", 0},
      {"other-123-x", 0},
      {"tool-0-x", 0},
      {"tool-99999999999-x", 0},
      {"tool-12a-x", 0},
      {"tool-123-a/b", 0},
      {"tool-123-a b", 0},
      {"tool-123-x-y", 0},
      {"tool-123-0123456789012345678901234567890123", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PidOfTaggedName(c.name, "tool"), c.pid) << c.name;
}

TEST(NewFile, IsCreatedOnlyUnderAFreeName) {
  testing::TempFolder dir;
  const fs::path folder(dir.str());
  Write(folder / "taken", "kept");
  std::string error;
  NewFile f;
  EXPECT_EQ(f.Create((folder / "taken").string(), false, &error), NewFile::Result::kExists);
  EXPECT_EQ(f.descriptor(), -1);
  EXPECT_EQ(Read(folder / "taken"), "kept");
  // The parent folder "none" does not exist, which must be told apart from a taken name.
  EXPECT_EQ(f.Create((folder / "none" / "x").string(), false, &error), NewFile::Result::kFailed);
  EXPECT_NE(error.find("x"), std::string::npos) << error;
  ASSERT_EQ(f.Create((folder / "new").string(), true, &error), NewFile::Result::kCreated);
  EXPECT_GE(f.descriptor(), 0);
  EXPECT_EQ(f.path(), (folder / "new").string());
  f.Close();
  EXPECT_TRUE(fs::is_regular_file(folder / "new"));
}

#ifndef _WIN32

// A link at the name, to a file or dangling, is never followed; an owner-only
// file is the owner's alone; the reopening name reaches the file even once
// its name has been taken over by a link.
TEST(NewFile, LinksAreNeverFollowed) {
  testing::TempFolder dir;
  const fs::path folder(dir.str());
  Write(folder / "victim", "kept");
  fs::create_symlink(folder / "victim", folder / "to_victim");
  fs::create_symlink(folder / "nothing", folder / "dangling");
  std::string error;
  NewFile f;
  EXPECT_EQ(f.Create((folder / "to_victim").string(), false, &error), NewFile::Result::kExists);
  EXPECT_EQ(f.Create((folder / "dangling").string(), false, &error), NewFile::Result::kExists);
  EXPECT_EQ(Read(folder / "victim"), "kept");
  // Opening through the dangling link would have created its target.
  EXPECT_FALSE(fs::exists(folder / "nothing"));

  ASSERT_EQ(f.Create((folder / "mine").string(), true, &error), NewFile::Result::kCreated);
  struct stat st = {};
  ASSERT_EQ(::stat((folder / "mine").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The name is taken while the file is still at "mine". After the rename and the new link, a
  // reopen by the original path would write into "victim" instead.
  const std::string reopen = f.ReopenName();
  ASSERT_FALSE(reopen.empty());
  fs::rename(folder / "mine", folder / "moved");
  fs::create_symlink(folder / "victim", folder / "mine");
  Write(reopen, "through the descriptor");
  EXPECT_EQ(Read(folder / "moved"), "through the descriptor");
  EXPECT_EQ(Read(folder / "victim"), "kept");
}

// Entries of a process that has gone are removed (files and folders with
// what they hold); those of running processes, links, and names without a
// process are kept.
TEST(Leftovers, OnlyThoseOfGoneProcessesGo) {
  // Yields a process id known to be gone: the child exits at once, and waitpid reaps it, since an
  // unreaped child still occupies its id.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(ProcessExists(child));
  EXPECT_TRUE(ProcessExists(CurrentProcessId()));
  EXPECT_TRUE(ProcessExists(1));  // another user's process is there too

  testing::TempFolder dir;
  const fs::path folder(dir.str());
  const std::string gone = "t-" + std::to_string(child) + "-";
  const std::string own = PidTaggedPrefix("t");
  Write(folder / (gone + "file"), "x");
  fs::create_directories(folder / (gone + "dir") / "inner");
  Write(folder / (gone + "dir") / "inner" / "f", "x");
  Write(folder / (own + "file"), "x");
  Write(folder / "victim", "kept");
  fs::create_symlink(folder / "victim", folder / (gone + "link"));
  Write(folder / "t-1-init", "x");
  Write(folder / "unrelated", "x");
  const int removed = RemoveLeftoversOfGoneProcesses(
      folder.string(), [](const std::string& name) { return PidOfTaggedName(name, "t"); });
  // The file and the folder count as one each; what the folder holds is not counted separately.
  // The link carries the same gone id and still stays.
  EXPECT_EQ(removed, 2);
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    left.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, and the order of the expected names depends on the pid
  // digits, so both lists are sorted.
  std::sort(left.begin(), left.end());
  std::vector<std::string> want = {gone + "link", own + "file", "t-1-init", "unrelated", "victim"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
  EXPECT_EQ(Read(folder / "victim"), "kept");
}

#endif

}  // namespace
}  // namespace orv::os
