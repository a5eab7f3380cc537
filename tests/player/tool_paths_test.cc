// The command-line tools on sets whose folder has a name that is not UTF-8
// (Latin-1 bytes, as unzip leaves Windows names) or lies deeper than the
// system's longest path: the tools are run with the raw bytes as their
// argument, as a shell runs them.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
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

// Single quotes keep every byte but the quote itself.
std::string Quoted(const std::string& argument) {
  std::string q = "'";
  for (char c : argument) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs `tool` in `folder` (empty: here) through the shell, which passes
// the arguments' bytes unchanged.
ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args,
                const std::string& folder = {}) {
  std::string command = folder.empty() ? std::string() : "cd " + Quoted(folder) + " && ";
  command += "env -u QT_QPA_PLATFORM " + Quoted(tool);
  for (const std::string& a : args) command += " " + Quoted(a);
  command += " 2>&1";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

class ToolPathsTest : public ::testing::Test {
 protected:
  // A set of one show of two frames showing a red picture, moved to
  // `name` inside the test's folder; its path.
  std::string WriteSetAs(const std::string& name) {
    set.AddMedia("p.png", PictureBytes(400, 300, kRed));
    std::string written = set.Write(
        {{"IFileName=p.png\r\nDelayShow=10", "one"}, {"IFileName=p.png\r\nDelayShow=10", "two"}});
    written.pop_back();
    const std::string moved = dir.path().toStdString() + "/" + name;
    EXPECT_EQ(std::rename(written.c_str(), moved.c_str()), 0);
    return moved;
  }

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
    const ToolRun r =
        RunTool(ORV_RENDER_TOOL, {folder, "--show", "1", "--frame", "2", "--out", out + ".png"});
    EXPECT_EQ(r.status, 0) << r.out;
    const QImage shot(QString::fromStdString(out + ".png"));
    EXPECT_FALSE(BoxOf(shot, kRed).isEmpty()) << "the picture is shown";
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

#endif  // _WIN32

}  // namespace
}  // namespace orv::player
