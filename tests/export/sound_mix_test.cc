#include "export/sound_mix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// A stream of the ramp from a frame on, as a decoder gives it; it counts
// the streams open and can fail after some frames.
class RampStream : public SoundStream {
 public:
  RampStream(int64_t first, int64_t length, int64_t fail_at, int* open)
      : at_(first), length_(length), fail_at_(fail_at), open_(open) {
    ++*open_;
  }
  ~RampStream() override { --*open_; }
  int64_t Read(int64_t frames, Samples* out) override {
    int64_t got = 0;
    for (; got < frames && at_ < length_; ++got, ++at_) {
      if (at_ == fail_at_) {
        error_ = "broken at " + std::to_string(at_);
        return got;
      }
      out->push_back(static_cast<int16_t>(at_));
      out->push_back(static_cast<int16_t>(-at_));
    }
    return got;
  }
  const std::string& error() const override { return error_; }

 private:
  int64_t at_, length_, fail_at_;
  int* open_;
  std::string error_;
};

// The same stretches, once decoded and once streamed, in windows of any
// size, give the same track; a stream opens when the mix reaches its
// stretch and closes once the stretch is mixed to its end, so at most the
// stretches sounding are open.
TEST(SoundMix, StreamedStretchesSoundAsDecodedOnesAndCloseWhenMixed) {
  int open = 0;
  std::vector<std::pair<std::string, double>> opened;
  auto opener = [&](const std::string& path, double seconds, std::string* error) {
    opened.push_back({path, seconds});
    if (path == "missing") {
      *error = "cannot open";
      return std::unique_ptr<SoundStream>();
    }
    const int64_t first = std::llround(seconds * kAudioRate);
    return std::unique_ptr<SoundStream>(
        std::make_unique<RampStream>(first, 20000, path == "broken" ? first + 50 : -1, &open));
  };
  struct Stretch {
    double seconds;
    int volume;
    int64_t begin, end;  // end < 0: runs on
  };
  // Back to back, overlapping, begun before a window, one past its file's end.
  const std::vector<Stretch> stretches = {{0, 0, 10, 3000},
                                          {100.0 / kAudioRate, -600, 2000, 2600},
                                          {0.25, 0, 3000, 9000},
                                          {0, -2000, 4000, -1},
                                          {19990.0 / kAudioRate, 0, 5000, 5100}};
  for (int64_t window : {1, 7, 1600, 4096, 50000}) {
    SoundMix decoded;
    SoundMix streamed(opener);
    for (const Stretch& st : stretches) {
      const int a = decoded.Begin(Ramp(20000), st.seconds, st.volume, st.begin);
      const int b = streamed.Begin("ramp", st.seconds, st.volume, st.begin);
      if (st.end >= 0) {
        decoded.End(a, st.end);
        streamed.End(b, st.end);
      }
    }
    std::vector<float> want, got;
    size_t most_open = 0;
    for (int64_t from = 0; from < 12000; from += window) {
      decoded.Mix(from, from + window, &want);
      streamed.Mix(from, from + window, &got);
      ASSERT_EQ(got, want) << "window " << window << " at " << from;
      most_open = std::max(most_open, streamed.open_streams());
      // Mixed past the end of the three first: only the one that runs on is open.
      if (from >= 9000) {
        EXPECT_EQ(streamed.open_streams(), 1u) << "window " << window;
      }
    }
    EXPECT_LE(most_open, 3u) << "window " << window;
    EXPECT_TRUE(streamed.TakeFailures().empty());
  }
  EXPECT_EQ(open, 0);
  EXPECT_EQ(opened.front(), (std::pair<std::string, double>{"ramp", 0.0}));

  // A stream that cannot be opened or breaks is silent from there, reported once.
  opened.clear();
  SoundMix mix(opener);
  mix.Begin("missing", 0, 0, 0);
  mix.Begin("broken", 0, 0, 0);
  mix.Begin(std::string("never reached"), 0, 0, 50000);
  std::vector<float> out;
  mix.Mix(0, 40, &out);
  EXPECT_NEAR(Left(out, 39), 39, 1e-3);
  mix.Mix(40, 100, &out);
  EXPECT_NEAR(Left(out, 9), 49, 1e-3);
  EXPECT_EQ(Left(out, 10), 0);
  mix.Mix(100, 200, &out);
  const std::vector<SoundFailure> failures = mix.TakeFailures();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].path, "missing");
  EXPECT_EQ(failures[0].error, "cannot open");
  EXPECT_EQ(failures[1].path, "broken");
  EXPECT_EQ(failures[1].error, "broken at 50");
  EXPECT_EQ(opened.size(), 2u) << "each opened once, the one not yet reached not at all";
  EXPECT_EQ(open, 0);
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
