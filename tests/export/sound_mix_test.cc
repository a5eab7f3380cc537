#include "export/sound_mix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "export/video_encoder.h"

namespace orv::video {
namespace {

// A source whose left sample i is i (so offsets show), right sample -i.
std::shared_ptr<const Samples> Ramp(int frames) {
  auto s = std::make_shared<Samples>();
  for (int i = 0; i < frames; ++i) {
    s->push_back(static_cast<int16_t>(i));
    s->push_back(static_cast<int16_t>(-i));
  }
  return s;
}

float Left(const std::vector<float>& out, int frame) {
  return out[static_cast<size_t>(frame) * 2] * 32768.0f;
}

TEST(SoundMix, StretchesPlayFromTheirFileOffsetAtTheirGainBetweenStartAndStop) {
  SoundMix mix;
  // Starts 0.5 ms into its file at track frame 10, full volume, stops at 20.
  const int a = mix.Begin(Ramp(1000), 24.0 / kAudioRate, 0, 10);
  mix.End(a, 20);
  // Plays on without a stop, at -2000 (gain 0.1), from frame 15.
  mix.Begin(Ramp(1000), 0, -2000, 15);
  std::vector<float> out;
  mix.Mix(0, 30, &out);
  ASSERT_EQ(out.size(), 60u);
  EXPECT_EQ(Left(out, 9), 0);
  EXPECT_NEAR(Left(out, 10), 24, 1e-3);            // first frame of the first stretch
  EXPECT_NEAR(Left(out, 16), 30 + 0.1 * 1, 1e-3);  // both
  EXPECT_NEAR(out[16 * 2 + 1] * 32768.0f, -(30 + 0.1 * 1), 1e-3);
  EXPECT_NEAR(Left(out, 20), 0.1 * 5, 1e-3);  // the first has stopped
  // A later window continues where the open stretch is.
  mix.Mix(100, 102, &out);
  EXPECT_NEAR(Left(out, 0), 0.1 * 85, 1e-3);
  // Past the end of its file a stretch is silent; ended stretches go.
  mix.Mix(2000, 2001, &out);
  EXPECT_EQ(out[0], 0);
  mix.Drop(25);
  EXPECT_EQ(mix.stretches(), 1u);
}

TEST(SoundMix, SumIsClippedToFullScale) {
  SoundMix mix;
  auto loud = std::make_shared<Samples>(Samples{30000, -30000, 30000, -30000});
  mix.Begin(loud, 0, 0, 0);
  mix.Begin(loud, 0, 0, 0);
  std::vector<float> out;
  mix.Mix(0, 2, &out);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], -1.0f);
}

}  // namespace
}  // namespace orv::video
