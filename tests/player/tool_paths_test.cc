// The command-line tools on sets whose folder has a name that is not UTF-8
// (Latin-1 bytes, as unzip leaves Windows names) or lies deeper than the
// system's longest path: the tools are run with the raw bytes as their
// argument, as a shell passes them.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "player_fakes.h"
#include "render_test_set.h"

namespace orv::player {
namespace {

#ifndef _WIN32

using testing::BoxOf;
using testing::PictureBytes;
using testing::RenderTestSet;

const QColor kRed(220, 30, 30);

struct ToolRun {
  int status = -1;
  std::string out;  // standard output and error
};

// Runs `tool` with `args` as their bytes, after changing to each of
// `folders` in turn (none: here), without QT_QPA_PLATFORM: the tool takes
// its own offscreen screen. Standard output and error are both kept.
ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args,
                const std::vector<std::string>& folders = {}) {
  // Everything the child needs is made before the fork.
  std::vector<char*> argv{const_cast<char*>(tool.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) envp.push_back(*e);
  envp.push_back(nullptr);
  int out[2];
  ToolRun run;
  if (pipe(out) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& f : folders)
      if (chdir(f.c_str()) != 0) _exit(126);
    if (dup2(out[1], 1) < 0 || dup2(out[1], 2) < 0) _exit(126);
    close(out[0]);
    close(out[1]);
    execve(tool.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0)
    run.out.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  return run;
}

// Removes `name` in the folder `at` and all it holds, by descriptors: a
// tree deeper than PATH_MAX cannot be removed by its paths.
void RemoveTreeAt(int at, const std::string& name) {
  const int fd = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    unlinkat(at, name.c_str(), 0);
    return;
  }
  std::vector<std::string> names;
  if (DIR* dir = fdopendir(fd)) {
    while (const dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    for (const std::string& n : names) RemoveTreeAt(dirfd(dir), n);
    closedir(dir);
  } else {
    close(fd);
  }
  unlinkat(at, name.c_str(), AT_REMOVEDIR);
}

class ToolPathsTest : public ::testing::Test {
 protected:
  // A set of one show of two frames showing a red picture and a third
  // showing a text exhibit, moved to
  // `name` inside the test's folder; its path.
  std::string WriteSetAs(const std::string& name) {
    set.AddMedia("p.png", PictureBytes(400, 300, kRed));
    set.AddMedia("t.txt", "A text exhibit of a few words.");
    std::string written = set.Write({{"IFileName=p.png\r\nDelayShow=10", "one"},
                                     {"IFileName=p.png\r\nDelayShow=10", "two"},
                                     {"TFileName=t.txt\r\nDelayShow=10", "three"}});
    written.pop_back();
    const std::string moved = dir.path().toStdString() + "/" + name;
    EXPECT_EQ(std::rename(written.c_str(), moved.c_str()), 0);
    return moved;
  }

  // Qt cannot remove names that are not UTF-8, nor paths past PATH_MAX.
  void TearDown() override { RemoveTreeAt(AT_FDCWD, dir.path().toStdString()); }

  RenderTestSet set;
  QTemporaryDir dir;
};

// "café" in Latin-1: the folder name is not UTF-8.
TEST_F(ToolPathsTest, ToolsOpenASetWhoseFolderNameIsNotUtf8) {
  const std::string folder = WriteSetAs("caf\xe9");
  const std::string out = dir.path().toStdString() + "/out";
#ifdef ORV_INSPECT_TOOL
  {
    const ToolRun r = RunTool(ORV_INSPECT_TOOL, {folder, "--probe"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"opened\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"exists\":true"), std::string::npos) << r.out;
    // The picture's header was read through the same name.
    EXPECT_NE(r.out.find("\"readable\":true"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\"missing\":1"), std::string::npos) << r.out;
  }
#endif
#ifdef ORV_RENDER_TOOL
  {
    // The output's name too is not UTF-8; the picture is read back by its bytes.
    const std::string shot_file = out + "\xe9.png";
    const ToolRun r =
        RunTool(ORV_RENDER_TOOL, {folder, "--show", "1", "--frame", "2", "--out", shot_file});
    EXPECT_EQ(r.status, 0) << r.out;
    std::string png;
    if (std::FILE* f = std::fopen(shot_file.c_str(), "rb")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) png.append(buffer, n);
      std::fclose(f);
    }
    const QImage shot = QImage::fromData(QByteArray::fromStdString(png), "PNG");
    EXPECT_FALSE(BoxOf(shot, kRed).isEmpty()) << "the picture is shown";

    // The text exhibit looks as it does in a folder with a plain name.
    auto text_frame = [&](const std::string& set_folder) {
      const ToolRun t = RunTool(
          ORV_RENDER_TOOL, {set_folder, "--show", "1", "--frame", "3", "--out", out + "-text.png"});
      EXPECT_EQ(t.status, 0) << t.out;
      return QImage(QString::fromStdString(out + "-text.png"));
    };
    const QImage in_latin1 = text_frame(folder);
    const std::string plain = dir.path().toStdString() + "/plain";
    ASSERT_EQ(std::rename(folder.c_str(), plain.c_str()), 0);
    const QImage in_plain = text_frame(plain);
    ASSERT_EQ(std::rename(plain.c_str(), folder.c_str()), 0);
    EXPECT_FALSE(in_plain.isNull());
    EXPECT_TRUE(in_latin1 == in_plain) << "the text is shown";
  }
#endif
#ifdef ORV_VIDEO_TOOL
  {
    // The output's name too is not UTF-8.
    const std::string video = dir.path().toStdString() + "/v\xe9.mp4";
    const ToolRun r = RunTool(ORV_VIDEO_TOOL, {folder, "--show", "1", "--out", video, "--size",
                                               "400x300", "--fps", "5", "--quiet"});
    EXPECT_EQ(r.status, 0) << r.out;
    FILE* f = std::fopen(video.c_str(), "rb");
    EXPECT_NE(f, nullptr) << "the video is written under its own name";
    if (f != nullptr) std::fclose(f);
  }
#endif
}

// A set whose real path is longer than PATH_MAX (4096): reached by a short
// relative path its media are found; named by its whole path it is refused
// for the path's length, not as a folder that is not there.
TEST_F(ToolPathsTest, ASetDeeperThanTheLongestPathKeepsItsMediaAndItsWholePathIsTooLong) {
  WriteSetAs("set");
  const std::string step(200, 'd');
  constexpr int kSteps = 22;  // 22 x 201 bytes: past 4096 wherever the test folder is
  int fd = open(dir.path().toStdString().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const int top = dup(fd);
  std::string deep = dir.path().toStdString();
  for (int i = 0; i < kSteps; ++i) {
    ASSERT_EQ(mkdirat(fd, step.c_str(), 0700), 0);
    const int next = openat(fd, step.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    ASSERT_GE(fd = next, 0);
    deep += "/" + step;
  }
  ASSERT_EQ(renameat(top, "set", fd, "set"), 0);
  const int source = openat(fd, "set/SOURCE", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  close(fd);
  ASSERT_GE(source, 0);
  deep += "/set";
  ASSERT_GT(deep.size(), 4096u);

#ifdef ORV_INSPECT_TOOL
  {
    std::vector<std::string> steps{dir.path().toStdString()};
    steps.insert(steps.end(), kSteps, step);
    const ToolRun r = RunTool(ORV_INSPECT_TOOL, {"set"}, steps);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"exists\":true"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\"exists\":false"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"missing\":0"), std::string::npos) << r.out;

    // The deep walk still refuses a link out of the media folder.
    const std::string outside = dir.path().toStdString() + "/outside.png";
    std::FILE* f = std::fopen(outside.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not looked at", f);
    std::fclose(f);
    ASSERT_EQ(unlinkat(source, "p.png", 0), 0);
    ASSERT_EQ(symlinkat(outside.c_str(), source, "p.png"), 0);
    const ToolRun linked = RunTool(ORV_INSPECT_TOOL, {"set"}, steps);
    EXPECT_NE(linked.out.find("\"missing\":2"), std::string::npos) << "both frames naming it";
    EXPECT_NE(linked.out.find("outside the media folder"), std::string::npos) << linked.out;
  }
  {
    const ToolRun r = RunTool(ORV_INSPECT_TOOL, {deep});
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(deep + "/: File name too long"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not found"), std::string::npos) << r.out;
  }
#endif
  close(source);
  close(top);
}

#endif  // _WIN32

}  // namespace
}  // namespace orv::player
