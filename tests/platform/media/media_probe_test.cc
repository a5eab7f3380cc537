/*
 * Probes sample files from the test data directory and compares whether they play, whether they
 * carry video and, for one AVI, how long they last.
 */
#include "platform/media/media_probe.h"

#include <gtest/gtest.h>

namespace orv::media {
namespace {

QString Sample(const char* name) {
  return QStringLiteral(ORV_MEDIA_TEST_DATA "/") + QLatin1String(name);
}

TEST(ProbeMedia, TellsPlayableFromUnplayable) {
  struct Case {
    const char* file;
    bool playable;
    bool video;
  };
  const Case cases[] = {
      {"tone.wav", true, false}, {"tune.mid", true, false},     {"video.wmv", true, true},
      {"long.avi", true, true},  {"garbage.avi", false, false}, {"missing.mp3", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ProbeResult r = ProbeMedia(Sample(c.file));
    EXPECT_EQ(r.playable, c.playable) << r.error.toStdString();
    EXPECT_EQ(r.has_video, c.video);
    // An error text must come with exactly the unplayable files: empty for tune.mid, filled for
    // garbage.avi.
    EXPECT_EQ(r.error.isEmpty(), c.playable);
  }
  EXPECT_NEAR(ProbeMedia(Sample("long.avi")).duration, 63.5, 0.01);
}

}  // namespace
}  // namespace orv::media
