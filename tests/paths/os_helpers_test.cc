// The folder and user-folder calls the data paths add to the OS layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "paths_fixture.h"
#include "platform/os/folder_ops.h"
#include "platform/os/user_folders.h"

namespace orv::os {
namespace {

using orv::paths::testing::Exists;
using orv::paths::testing::ReadFile;
using orv::paths::testing::TempTree;
using orv::paths::testing::WriteFile;

// Each row pairs a mask with a name in DOS style. Case is ignored, "*.*" matches a name with no
// dot at all, and each "?" must take exactly one character. So "words?.*" accepts "words1.dic" but
// not "words.dic": there the "?" would use up the dot, and the mask's own dot would then meet "d".
TEST(FolderOps, MaskMatches) {
  const struct {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.bmp", "OK.BMP", true},
      {"*.bmp", "ok.bmpx", false},
      {"words?.*", "words1.dic", true},
      {"words?.*", "words.dic", false},
      {"*.htm?", "index.html", true},
      {"*.htm?", "index.htm", false},
      {"*.?p?", "report.rpt", true},
      {"*.?p?", "report.txt", false},
      {"strings.*", "STRINGS.FPT", true},
      {"repeat*.*", "repeat_names.dbf", true},
      {"new_*.*", "old_x.dbf", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MaskMatches(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST(FolderOps, ListingNamesAndRoots) {
  TempTree tree;
  WriteFile(tree.Sub("Data/One.TXT"), "1");
  WriteFile(tree.Sub("Data/two.txt"), "2");
  WriteFile(tree.Sub("Data/three.dbf"), "3");
  // The name fits "*.txt", so this entry shows that the listing leaves folders out even when the
  // mask matches them.
  std::filesystem::create_directories(tree.Sub("Data/sub.txt"));  // a folder, not a file
  // Comparing whole vectors fixes the order as well as the contents. The names keep their stored
  // case although the mask is written in lower case.
  EXPECT_EQ(FilesMatching(tree.Sub("Data"), "*.txt"),
            (std::vector<std::string>{"One.TXT", "two.txt"}));
  EXPECT_TRUE(FilesMatching(tree.Sub("missing"), "*.*").empty());
  // The last part of the path is looked up without regard to case and returned as the disk spells
  // it, with or without a trailing separator. When nothing matches, the name comes back as it was
  // given.
  EXPECT_EQ(NameAsStored(tree.Sub("DATA")), "Data");
  EXPECT_EQ(NameAsStored(tree.Sub("data/")), "Data");
  EXPECT_EQ(NameAsStored(tree.Sub("nothing")), "nothing");

  const struct {
    const char* path;
    bool root;
  } roots[] = {{"/", true},       {"//", true},    {"/./", true}, {"/..", true},
               {"/tmp/..", true}, {"/tmp", false}, {"", false},   {"tmp", false}};
  // Dot segments are resolved before the decision, so "/tmp/.." counts as the root. An empty or
  // relative path does not.
  for (const auto& r : roots) EXPECT_EQ(IsRootFolder(r.path), r.root) << r.path;
}

TEST(FolderOps, CopiesDatesAndDeletion) {
  TempTree tree;
  WriteFile(tree.Sub("a"), "new");
  WriteFile(tree.Sub("b"), "old");
  std::string error;
  EXPECT_TRUE(CopyFileReplacing(tree.Sub("a"), tree.Sub("b"), &error));
  EXPECT_EQ(ReadFile(tree.Sub("b")), "new");
  // A failed copy leaves the old file and no temporary one.
  EXPECT_FALSE(CopyFileReplacing(tree.Sub("missing"), tree.Sub("b"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(tree.Sub("b")), "new");
  // The tree holds exactly "a" and "b" at this point, so a temporary file left behind by either
  // copy would show up here as a third name.
  EXPECT_EQ(FilesMatching(tree.Sub(""), "*.*"), (std::vector<std::string>{"a", "b"}));

  FileFacts facts;
  ASSERT_TRUE(GetFileFacts(tree.Sub("a"), &facts));
  EXPECT_EQ(facts.size, 3u);
  const LocalTime now = Now();
  // Packing the date into one number, such as 20240305 for 5 March 2024, compares year, month and
  // day in a single check. Both sides have to be in local time for this to hold.
  EXPECT_EQ(facts.year * 10000 + facts.month * 100 + facts.day,
            now.year * 10000 + now.month * 100 + now.day);
  EXPECT_FALSE(GetFileFacts(tree.Sub(""), &facts));  // a folder

  std::filesystem::create_directories(tree.Sub("dir/inner"));
  // The file call must refuse a folder, and the folder call below must refuse one that still has
  // contents. "dir/inner" is therefore still present when both are tried.
  EXPECT_FALSE(DeleteOneFile(tree.Sub("dir")));
  EXPECT_FALSE(RemoveEmptyFolder(tree.Sub("dir")));  // not empty
  EXPECT_TRUE(RemoveEmptyFolder(tree.Sub("dir/inner")));
  EXPECT_TRUE(DeleteOneFile(tree.Sub("a")));
  // Deleting a file that is not there counts as success, because the result asked for already
  // holds.
  EXPECT_TRUE(DeleteOneFile(tree.Sub("never there")));
  EXPECT_TRUE(CreateFolderTree(tree.Sub("x/y/z")));
  // Here the parent "p" is missing. CreateOneFolder makes a single level and fails, where
  // CreateFolderTree above built all three.
  EXPECT_FALSE(CreateOneFolder(tree.Sub("p/q")));
}

#ifndef _WIN32
// Sets environment variables for one test and puts them back.
class EnvGuard {
 public:
  void Set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    // The old value is copied into a string before the change, since the pointer from getenv may
    // not survive a later setenv. An empty optional records that the variable was not set, which
    // differs from being set to an empty text.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvGuard() {
    // Undoing in reverse order matters when one name is set twice. XDG_CONFIG_HOME below is saved
    // first with its original value and then as unset; going backwards unsets it first and
    // restores the original last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The same UserFolders object is asked again after each change of the environment, so its answers
// must follow the variables at the time of the call and not be kept from an earlier one.
TEST(UserFolders, XdgFoldersOffWindows) {
  TempTree tree;
  EnvGuard env;
  env.Set("HOME", tree.Sub("home"));
  env.Set("XDG_CONFIG_HOME", std::nullopt);
  env.Set("XDG_DATA_HOME", std::nullopt);
  env.Set("XDG_DOCUMENTS_DIR", std::nullopt);
  UserFolders& f = SystemUserFolders();
  EXPECT_EQ(f.SpecialFolder(csidl::kAppData), tree.Sub("home/.config"));
  EXPECT_EQ(f.SpecialFolder(csidl::kCommonAppData), tree.Sub("home/.local/share"));
  EXPECT_EQ(f.SpecialFolder(csidl::kPersonal), tree.Sub("home/Documents"));
  EXPECT_EQ(f.SpecialFolder(csidl::kProgramFiles), "/usr");
  EXPECT_EQ(f.SpecialFolder(csidl::kWindows), "/etc");
  EXPECT_EQ(f.SpecialFolder(999), "");

  // This file takes effect once XDG_CONFIG_HOME points at "cfg". The documents folder is then read
  // from it, with $HOME in the value replaced by the home folder.
  WriteFile(tree.Sub("cfg/user-dirs.dirs"),
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  env.Set("XDG_CONFIG_HOME", tree.Sub("cfg/"));
  // A relative value is not accepted, so the shared data folder falls back to the default below
  // HOME.
  env.Set("XDG_DATA_HOME", "relative/ignored");
  EXPECT_EQ(f.SpecialFolder(csidl::kAppData), tree.Sub("cfg"));
  EXPECT_EQ(f.SpecialFolder(csidl::kCommonAppData), tree.Sub("home/.local/share"));
  EXPECT_EQ(f.SpecialFolder(csidl::kPersonal), tree.Sub("home/Dokumente"));
  // The environment variable wins over the entry in user-dirs.dirs, and its trailing separator is
  // dropped.
  env.Set("XDG_DOCUMENTS_DIR", "/srv/docs/");
  EXPECT_EQ(f.SpecialFolder(csidl::kPersonal), "/srv/docs");

  EXPECT_FALSE(f.UserName().empty());
  EXPECT_EQ(f.LongPath(tree.Sub("home/none")), "");
  // Sub("") ends with a separator, and an existing path comes back with it unchanged.
  EXPECT_EQ(f.LongPath(tree.Sub("")), tree.Sub(""));
  EXPECT_EQ(f.PrivilegeLevel("no-such-user-orvshow"), kUserNotFound);
  EXPECT_EQ(f.PrivilegeLevel("root"), 2);
}
#endif

}  // namespace
}  // namespace orv::os
