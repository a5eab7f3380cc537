// Media that cannot be shown reach the diagnostic log once per file, with
// the reason always and the details only in debug mode.
#include "player/media_failures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"

namespace orv::player {
namespace {

// Runs MediaFailureLog against a sink that gathers its lines in memory, so each test can compare
// the return value of Report, the exact wording and the number of lines. An observer set on the
// same log is a second way out, fed by the same calls.
class MediaFailureLogTest : public ::testing::Test {
 protected:
  // The flag is a process-wide global, so a test that turns it on would otherwise change the
  // wording later tests expect.
  void TearDown() override { app::gldebug = false; }
  std::vector<std::string> lines;
  MediaFailureLog log{[this](const std::string& line) { lines.push_back(line); }};
};

TEST_F(MediaFailureLogTest, EachFileIsToldOnceWithItsReason) {
  // The details given here must not appear in the line below, as debug mode is off.
  EXPECT_TRUE(log.Report("picture", "/set/SOURCE/gone.jpg", "not found in the media folder",
                         "stored as \"C:\\gone.jpg\""));
  EXPECT_FALSE(log.Report("picture", "/set/SOURCE/gone.jpg", "not found in the media folder"));
  EXPECT_TRUE(log.Report("sound", "/set/SOURCE/tune.wav", "cannot be played", "no decoder"));
  EXPECT_FALSE(
      log.Report("sound", "", "not found in the media folder"));  // no name: nothing to tell
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Cannot show the picture \"/set/SOURCE/gone.jpg\": not found in the media folder");
  EXPECT_EQ(lines[1], "Cannot show the sound \"/set/SOURCE/tune.wav\": cannot be played");
}

TEST_F(MediaFailureLogTest, DebugModeAddsTheDetails) {
  // The fixture has already built the log, so this passes only if the flag is read when Report
  // runs.
  app::gldebug = true;
  log.Report("picture", "/set/SOURCE/bad.png", "cannot be decoded", "Unsupported image format");
  // Without details the line ends at the reason, with no empty brackets even in debug mode.
  log.Report("text", "/set/SOURCE/t.rtf", "not found in the media folder");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "Cannot show the picture \"/set/SOURCE/bad.png\": cannot be decoded (Unsupported image "
            "format)");
  EXPECT_EQ(lines[1], "Cannot show the text \"/set/SOURCE/t.rtf\": not found in the media folder");
}

// The observer (the export's warnings) hears each first report with its
// details, in debug mode or not.
TEST_F(MediaFailureLogTest, TheObserverHearsEachFirstReportWithItsDetails) {
  std::vector<std::string> heard;
  // The observer refers to the local list, which dies before the log does, so nothing may be
  // reported after the test body.
  log.set_observer([&](std::string_view kind, const std::string& file, std::string_view reason,
                       const std::string& details) {
    heard.push_back(std::string(kind) + "|" + file + "|" + std::string(reason) + "|" + details);
  });
  log.Report("video or sound", "/set/SOURCE/x.avi", "cannot be played", "an HLS playlist");
  log.Report("video or sound", "/set/SOURCE/x.avi", "cannot be played", "an HLS playlist");
  log.Report("music", "/set/SOURCE/m.wav", "cannot be played");
  EXPECT_EQ(heard, (std::vector<std::string>{
                       "video or sound|/set/SOURCE/x.avi|cannot be played|an HLS playlist",
                       "music|/set/SOURCE/m.wav|cannot be played|"}));
  // Three reports, one a repeat, give two lines: the observer adds to the sink and does not
  // replace it.
  EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
}  // namespace orv::player
