// The file-open routine against what other people's show sets can hold in
// place of a table, memo, index, settings file or medium: FIFOs, sockets,
// devices and folders are refused at once, never waited on; and file names
// that are not UTF-8 survive the trip through Qt's text.
#include "platform/file/file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace orv::file {
namespace {

#ifndef _WIN32

// A blocked open would hang the test for ever: end it loudly instead.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { alarm(seconds); }
  ~Watchdog() { alarm(0); }
};

enum class Special { kFifo, kSocket, kDevice, kFolder };

// Puts a special file at `path` (replacing what is there).
void MakeSpecial(const std::string& path, Special kind) {
  std::filesystem::remove(path);
  switch (kind) {
    case Special::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Special::kSocket: {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof addr.sun_path);
      std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
      ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
      close(fd);
      break;
    }
    case Special::kDevice:
      std::filesystem::create_symlink("/dev/zero", path);
      break;
    case Special::kFolder:
      std::filesystem::create_directory(path);
      break;
  }
}

TEST(OpenRegularFile, RefusesEverySpecialFileAtOnce) {
  Watchdog watchdog(30);
  orv::testing::TempFolder dir;
  // Socket paths are short: a socket gets a folder of its own near the root.
  const std::string sock_dir = "/tmp/orv_sock_" + std::to_string(getpid());
  std::filesystem::create_directories(sock_dir);
  struct Case {
    Special kind;
    std::string path;
  };
  const std::vector<Case> cases = {{Special::kFifo, dir.Sub("pipe.fpt")},
                                   {Special::kSocket, sock_dir + "/s.cdx"},
                                   {Special::kDevice, dir.Sub("zero.dbf")},
                                   {Special::kFolder, dir.Sub("folder.ini")}};
  for (const Case& c : cases) {
    MakeSpecial(c.path, c.kind);
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite}) {
      intptr_t handle = -1;
      const Status s = OpenRegularFile(c.path, mode, &handle);
      EXPECT_FALSE(s.ok()) << c.path;
      if (s.ok()) CloseRegularFile(handle);
      EXPECT_FALSE(IsRegularFile(c.path)) << c.path;
      std::string bytes;
      EXPECT_FALSE(ReadRegularFile(c.path, 1 << 20, &bytes).ok()) << c.path;
      EXPECT_TRUE(bytes.empty());
    }
  }
  std::filesystem::remove_all(sock_dir);

  // A regular file opens, reads in blocking mode, and honours the limit.
  const std::string plain = dir.Sub("plain.txt");
  {
    std::FILE* f = std::fopen(plain.c_str(), "wb");
    std::fputs("twelve bytes", f);
    std::fclose(f);
  }
  std::string bytes;
  ASSERT_TRUE(ReadRegularFile(plain, 12, &bytes).ok());
  EXPECT_EQ(bytes, "twelve bytes");
  const Status too_big = ReadRegularFile(plain, 11, &bytes);
  EXPECT_EQ(too_big.code(), StatusCode::kCorrupt);
  EXPECT_NE(too_big.text().find("12 bytes"), std::string::npos) << too_big.text();
  EXPECT_TRUE(bytes.empty());
}

#else

// Windows has no FIFOs or sockets in the file system; what a set can put
// there instead is a folder named like a file, or a device name ("NUL",
// "CON" answer in every folder). Neither opens, reads or blocks.
TEST(OpenRegularFile, RefusesFoldersAndDevices) {
  orv::testing::TempFolder dir;
  std::filesystem::create_directory(dir.Sub("folder.ini"));
  for (const std::string& path : {dir.Sub("folder.ini"), dir.Sub("nul"), dir.Sub("NUL.fpt")}) {
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite}) {
      intptr_t handle = -1;
      const Status s = OpenRegularFile(path, mode, &handle);
      EXPECT_EQ(s.code(), StatusCode::kInvalidArgument) << path << ": " << s.text();
      EXPECT_NE(s.text().find("not a regular file"), std::string::npos) << s.text();
      if (s.ok()) CloseRegularFile(handle);
    }
    EXPECT_FALSE(IsRegularFile(path)) << path;
    std::string bytes;
    EXPECT_FALSE(ReadRegularFile(path, 1 << 20, &bytes).ok()) << path;
    EXPECT_TRUE(bytes.empty());
  }
}

TEST(OpenRegularFile, RefusesEverySpecialFileAtOnce) {
  GTEST_SKIP() << "FIFOs, sockets and /dev are POSIX; RefusesFoldersAndDevices covers Windows";
}

#endif  // !_WIN32

// File names as Qt's text and back: UTF-8 maps as UTF-8 does, every byte
// of no UTF-8 sequence comes back as itself.
TEST(PathText, EveryNameComesBackAsItsBytes) {
  const std::string names[] = {
      "plain/name.jpg",
      "caf\xc3\xa9/\xe2\x82\xac \xf0\x9f\x98\x80.png",  // UTF-8, one past U+FFFF
      "caf\xe9/x",                                      // Latin-1
      "\xc3",                                           // cut short
      "\xc0\xaf",                                       // overlong "/"
      "\xed\xa0\x80\xed\xb0\x80",                       // UTF-8 of surrogates
      "\xf4\x90\x80\x80",                               // past U+10FFFF
      "\xff\xfe\x80\xe9\xf0\x9f\x98\x80\xe9",           // escapes beside a pair
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::u16string text = PathToUtf16(name);
    EXPECT_EQ(PathFromUtf16(text), name);
  }
  EXPECT_EQ(PathToUtf16("caf\xc3\xa9"), u"caf\u00e9");
  EXPECT_EQ(PathToUtf16("caf\xe9"), std::u16string(u"caf") + char16_t{0xDCE9});
  // A surrogate no name was made of is no byte.
  EXPECT_EQ(PathFromUtf16(std::u16string(1, char16_t{0xDC41})), "\xef\xbf\xbd");
}

}  // namespace
}  // namespace orv::file
