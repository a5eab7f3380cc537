#include "platform/ini/oldinireg.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orv::ini {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("ini_test_" + std::to_string(rd()) + std::to_string(rd()));
    ASSERT_TRUE(fs::create_directory(dir_));
    file_ = (dir_ / "orvShow.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteBytes(const std::string& bytes) {
    std::ofstream out(file_, std::ios::binary);
    out << bytes;
  }
  std::string ReadBytes() const {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  size_t FilesInDir() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
  std::string file_;
  oldinireg ini_;
};

TEST_F(IniFileTest, ReadsEntriesByTheProfileRules) {
  WriteBytes(
      "; comment line\r\n"
      "stray=before any section\r\n"
      "[SlideShow]\r\n"
      "Loop=Yes\r\n"
      "  BackColor =  255  \r\n"
      "Quoted=\"  padded  \"\r\n"
      "Single='x'\r\n"
      "Mismatched=\"x'\r\n"
      "Empty=\r\n"
      "Loop=second copy\r\n"
      "; Effect=Yes\r\n"
      "[ slideshow ]\n"
      "FullScreen=from a later duplicate section\n"
      "[Other]\r"
      "Loop=No\r");
  struct Case {
    const char* section;
    const char* key;
    bool found;
    const char* value;
  } cases[] = {
      {"SlideShow", "Loop", true, "Yes"},           // first key of the first section wins
      {"SLIDESHOW", "loop", true, "Yes"},           // names ignore case
      {" SlideShow ", "\tLoop ", true, "Yes"},      // and blanks around them
      {"SlideShow", "BackColor", true, "255"},      // blanks around key and value trimmed
      {"SlideShow", "Quoted", true, "  padded  "},  // one pair of quotes removed
      {"SlideShow", "Single", true, "x"},
      {"SlideShow", "Mismatched", true, "\"x'"},
      {"SlideShow", "Empty", true, ""},
      {"SlideShow", "Effect", false, "unchanged"},  // a commented-out key is absent
      {"SlideShow", "FullScreen", false, "unchanged"},
      {"Other", "Loop", true, "No"},  // lone CR line ends
      {"Missing", "Loop", false, "unchanged"},
      {"SlideShow", "stray", false, "unchanged"},  // entries before any section belong to none
  };
  for (const Case& c : cases) {
    std::string value = "unchanged";
    EXPECT_EQ(ini_.GetIniEntry(value, c.section, c.key, file_), c.found)
        << c.section << "/" << c.key;
    EXPECT_EQ(value, c.value) << c.section << "/" << c.key;
  }
}

TEST_F(IniFileTest, MissingFileReadsAsAbsentAndFirstWriteCreatesIt) {
  std::string value = "     ";
  EXPECT_FALSE(ini_.GetIniEntry(value, "SlideShow", "Loop", file_));
  EXPECT_EQ(value, "     ");
  EXPECT_FALSE(fs::exists(file_));

  ASSERT_TRUE(ini_.WriteIniEntry("Yes", "SlideShow", "Loop", file_));
  ASSERT_TRUE(ini_.WriteIniEntry("No", "SlideShow", "FullScreen", file_));
  ASSERT_TRUE(ini_.WriteIniEntry("20", "Exhibits", "Grain", file_));
  EXPECT_EQ(ReadBytes(),
            "[SlideShow]\r\nLoop=Yes\r\nFullScreen=No\r\n\r\n[Exhibits]\r\nGrain=20\r\n");
  EXPECT_EQ(FilesInDir(), 1u);  // no temporary file left behind
}

TEST_F(IniFileTest, WritesKeepEveryOtherLineByteForByte) {
  const std::string before_section =
      "; orvShow settings\n"
      "\n"
      "[Unknown Section]\n"
      "odd line without equals\n"
      "Key=kept\n";
  const std::string slideshow_head = "[slideshow]\r\n; keep this comment\r\nLoop=No\r\n";
  const std::string slideshow_tail = "Effect = Yes ; trailing\r\n\r\n";
  const std::string after = "[Last]\nX=1";  // no line end at the end of the file
  WriteBytes(before_section + slideshow_head + slideshow_tail + after);

  ASSERT_TRUE(ini_.WriteIniEntry("Yes", "SLIDESHOW", "LOOP", file_));         // update in place
  ASSERT_TRUE(ini_.WriteIniEntry("65535", "SlideShow", "ForeColor", file_));  // new key in section
  ASSERT_TRUE(ini_.WriteIniEntry("2", "Last", "Y", file_));     // after an unterminated line
  ASSERT_TRUE(ini_.WriteIniEntry("3", " Last", "Y\t", file_));  // the same key

  EXPECT_EQ(ReadBytes(), before_section + "[slideshow]\r\n; keep this comment\r\nLoop=Yes\r\n" +
                             "Effect = Yes ; trailing\r\nForeColor=65535\r\n\r\n" +
                             "[Last]\nX=1\r\nY=3\r\n");
  std::string value;
  EXPECT_TRUE(ini_.GetIniEntry(value, "Unknown Section", "Key", file_));
  EXPECT_EQ(value, "kept");
}

TEST_F(IniFileTest, FailedRenameLeavesTheOldFileIntact) {
  const std::string old = "; mine\r\n[SlideShow]\r\nLoop=No\r\n";
  WriteBytes(old);
  int attempts = 0;
  oldinireg failing([&](const std::string& temp, const std::string& target) {
    ++attempts;
    EXPECT_EQ(fs::path(temp).parent_path(), fs::path(target).parent_path());  // same folder
    std::ifstream in(temp, std::ios::binary);                                 // complete new text
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "; mine\r\n[SlideShow]\r\nLoop=Yes\r\n");
    return false;  // as if the process died before the rename
  });
  EXPECT_FALSE(failing.WriteIniEntry("Yes", "SlideShow", "Loop", file_));
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(ReadBytes(), old);
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(IniFileTest, RefusesWhatTheFormatCannotHold) {
  const std::string old = "[SlideShow]\r\nLoop=No\r\n";
  WriteBytes(old);
  struct Case {
    const char* value;
    const char* section;
    const char* key;
  } cases[] = {
      {"Yes\r\n[Evil]", "SlideShow", "Loop"},  // a value must not start new lines
      {"Yes\n", "SlideShow", "Loop"},         {"Yes", "Slide]Show", "Loop"},
      {"Yes", "SlideShow\r\nX=1", "Loop"},    {"Yes", "", "Loop"},
      {"Yes", "SlideShow", "Lo=op"},          {"Yes", "SlideShow", "[Loop"},
      {"Yes", "SlideShow", ";Loop"},          {"Yes", "SlideShow", " "},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ini_.WriteIniEntry(c.value, c.section, c.key, file_)) << c.section << "/" << c.key;
  }
  EXPECT_EQ(ReadBytes(), old);
}

TEST_F(IniFileTest, UnreadableFileIsNotReplaced) {
  fs::create_directory(file_);  // a folder where the settings file should be
  EXPECT_FALSE(ini_.WriteIniEntry("Yes", "SlideShow", "Loop", file_));
  EXPECT_TRUE(fs::is_directory(file_));
  std::string value = "x";
  EXPECT_FALSE(ini_.GetIniEntry(value, "SlideShow", "Loop", file_));
}

TEST_F(IniFileTest, WriteKeepsPermissionsOfTheOldFile) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX permission bits; Windows files have none of their own";
#endif
  WriteBytes("[A]\r\nk=1\r\n");
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(ini_.WriteIniEntry("2", "A", "k", file_));
  EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// Notepad on Windows starts a UTF-8 file with a byte-order mark: the first
// section is still found, written into (no second one appended), and the
// mark stays.
TEST_F(IniFileTest, AByteOrderMarkIsNoPartOfTheFirstSection) {
  WriteBytes("\xEF\xBB\xBF[SlideShow]\r\nLoop=No\r\n");
  std::string value;
  ASSERT_TRUE(ini_.GetIniEntry(value, "SlideShow", "Loop", file_));
  EXPECT_EQ(value, "No");
  ASSERT_TRUE(ini_.WriteIniEntry("Yes", "SlideShow", "Loop", file_));
  ASSERT_TRUE(ini_.WriteIniEntry("No", "SlideShow", "Effect", file_));
  EXPECT_EQ(ReadBytes(), "\xEF\xBB\xBF[SlideShow]\r\nLoop=Yes\r\nEffect=No\r\n");
}

#ifndef _WIN32
// A settings path that is a link (relative, a chain of two, or dangling into
// an existing folder) is never written: the file it points at may lie
// anywhere. Its target keeps every byte, nothing is created where a dangling
// link points, the links stay and no temporary file is left. A file without
// any write bit is kept as it is too, even for root.
TEST_F(IniFileTest, ALinkOrAReadOnlyFileIsNeverWritten) {
  fs::create_directory(dir_ / "real");
  const fs::path real = dir_ / "real" / "settings.ini";
  const std::string original = "[A]\r\nk=1\r\n";
  {
    std::ofstream out(real, std::ios::binary);
    out << original;
  }
  auto read_real = [&] {
    std::ifstream in(real, std::ios::binary);
    std::ostringstream got;
    got << in.rdbuf();
    return got.str();
  };
  auto files_in = [](const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  };
  struct Case {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"link", [&] { fs::create_symlink("real/settings.ini", file_); }},
      {"chain",
       [&] {
         fs::create_symlink("real/settings.ini", dir_ / "middle.ini");
         fs::create_symlink("middle.ini", file_);
       }},
      {"dangling", [&] { fs::create_symlink(dir_ / "real" / "autostart.desktop", file_); }},
      {"read-only",
       [&] {
         WriteBytes(original);
         fs::permissions(file_,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file_);
    fs::remove(dir_ / "middle.ini");
    c.make();
    const size_t files_before = FilesInDir();
    EXPECT_FALSE(ini_.WriteIniEntry("2", "A", "k", file_));
    EXPECT_EQ(read_real(), original);
    EXPECT_EQ(files_in(dir_ / "real"), 1u);  // no file made where a link points
    EXPECT_EQ(FilesInDir(), files_before);   // no temporary file left
    if (std::string(c.name) == "read-only") {
      EXPECT_EQ(ReadBytes(), original);
    } else {
      EXPECT_TRUE(fs::is_symlink(file_));
    }
  }
}

// A copy goes only from a regular file that is no link, and only to a file
// that does not exist yet.
TEST_F(IniFileTest, CopyIfMissingCopiesOnlyAPlainFileIntoANewOne) {
  WriteBytes("[A]\r\nk=1\r\n");
  const std::string to = (dir_ / "copy.ini").string();
  ASSERT_TRUE(ini_.CopyIfMissing(file_, to));
  std::string value;
  ASSERT_TRUE(ini_.GetIniEntry(value, "A", "k", to));
  EXPECT_EQ(value, "1");
  ASSERT_TRUE(ini_.WriteIniEntry("2", "A", "k", to));
  ASSERT_TRUE(ini_.CopyIfMissing(file_, to));  // an existing file stays
  ASSERT_TRUE(ini_.GetIniEntry(value, "A", "k", to));
  EXPECT_EQ(value, "2");

  const std::string link = (dir_ / "link.ini").string();
  const std::string other = (dir_ / "other.ini").string();
  fs::create_symlink(file_, link);
  EXPECT_FALSE(ini_.CopyIfMissing(link, other));
  EXPECT_FALSE(fs::exists(other));
}
#endif

#ifdef _WIN32
// The atomic replace (MoveFileEx) cannot go over a file that another program
// holds open, whatever sharing that program allows: the write then fails
// with the old file untouched and no temporary file left, and goes through
// once the file is closed.
TEST_F(IniFileTest, WindowsReplaceRefusedWhileAnotherHandleIsOpen) {
  const std::string old = "[SlideShow]\r\nLoop=No\r\nSpeed=3\r\n";
  WriteBytes(old);
  const std::wstring wide = fs::path(file_).wstring();
  for (DWORD share :
       {DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE}}) {
    HANDLE reader = CreateFileW(wide.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const bool written = ini_.WriteIniEntry("Yes", "SlideShow", "Loop", file_);
    CloseHandle(reader);
    if (written) {  // a system with POSIX rename semantics lets it through
      EXPECT_EQ(ReadBytes(), "[SlideShow]\r\nLoop=Yes\r\nSpeed=3\r\n") << share;
      WriteBytes(old);
    } else {
      EXPECT_EQ(ReadBytes(), old) << share;
    }
    EXPECT_EQ(FilesInDir(), 1u) << share;  // no temporary file left behind
  }
  ASSERT_TRUE(ini_.WriteIniEntry("Yes", "SlideShow", "Loop", file_));
  EXPECT_EQ(ReadBytes(), "[SlideShow]\r\nLoop=Yes\r\nSpeed=3\r\n");
  EXPECT_EQ(FilesInDir(), 1u);
}
#endif

#ifndef _WIN32
// A FIFO (or any special file) in place of the settings file reads as an
// unreadable file at once, and a write never replaces it.
TEST_F(IniFileTest, AFifoInPlaceOfTheFileNeverBlocks) {
  ASSERT_EQ(mkfifo(file_.c_str(), 0644), 0);
  alarm(30);  // a blocked open ends the test loudly
  std::string value = "kept";
  EXPECT_FALSE(ini_.GetIniEntry(value, "Options", "Language", file_));
  EXPECT_EQ(value, "kept");
  EXPECT_FALSE(ini_.WriteIniEntry("1", "Options", "Language", file_));
  alarm(0);
  EXPECT_TRUE(fs::is_fifo(file_));
  EXPECT_EQ(FilesInDir(), 1u);
}

// A write killed just before or just after it puts the new file in place:
// the settings read exactly as before or exactly as after, never half.
TEST_F(IniFileTest, AKilledWriteLeavesTheOldOrTheNewFile) {
  WriteBytes("[Options]\r\nLanguage=0\r\nColor=7\r\n");
  for (bool after_rename : {false, true}) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      oldinireg dying([after_rename](const std::string& temp, const std::string& target) {
        if (after_rename) ReplaceFileAtomically(temp, target);
        _exit(77);
        return true;
      });
      dying.WriteIniEntry("1", "Options", "Language", file_);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 77);
    std::string language, color;
    ASSERT_TRUE(ini_.GetIniEntry(language, "Options", "Language", file_));
    ASSERT_TRUE(ini_.GetIniEntry(color, "Options", "Color", file_));
    EXPECT_EQ(language, after_rename ? "1" : "0");
    EXPECT_EQ(color, "7");
  }
  // The next write works beside what the killed ones left.
  ASSERT_TRUE(ini_.WriteIniEntry("2", "Options", "Language", file_));
  std::string language;
  ASSERT_TRUE(ini_.GetIniEntry(language, "Options", "Language", file_));
  EXPECT_EQ(language, "2");
}
#endif

}  // namespace
}  // namespace orv::ini
