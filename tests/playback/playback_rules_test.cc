#include "playback/playback_rules.h"

#include <gtest/gtest.h>

namespace orv::playback {
namespace {

TEST(MovePositionTest, EveryRowOfThePositionTable) {
  struct Case {
    bool reverse, loop;
    int p, n, pending;
    int want;
    bool present;
  };
  const Case cases[] = {
      // forward, loop on: wraps after the last
      {false, true, 5, 5, 0, 1, true},
      {false, true, 0, 5, 0, 1, true},
      {false, true, 3, 5, 0, 4, true},
      // forward, loop off: stays on the last without presenting it again
      {false, false, 4, 5, 0, 5, true},
      {false, false, 5, 5, 0, 5, false},
      {false, false, 0, 1, 0, 1, true},
      // reverse, loop on: wraps before the first
      {true, true, 1, 5, 0, 5, true},
      {true, true, 0, 5, 0, 5, true},
      {true, true, 3, 5, 0, 2, true},
      // reverse, loop off
      {true, false, 2, 5, 0, 1, true},
      {true, false, 1, 5, 0, 1, false},
      {true, false, 0, 5, 0, 1, false},
      // a pending start position wins in every direction
      {false, false, 5, 5, 3, 3, true},
      {true, true, 1, 5, 4, 4, true},
  };
  for (const Case& c : cases) {
    const playback::PositionMove m = playback::MovePosition(c.p, c.n, c.reverse, c.loop, c.pending);
    EXPECT_EQ(m.position, c.want) << "reverse " << c.reverse << " loop " << c.loop << " p " << c.p
                                  << " pending " << c.pending;
    EXPECT_EQ(m.present_image, c.present)
        << "reverse " << c.reverse << " loop " << c.loop << " p " << c.p;
  }
}

TEST(ChooseDispatchTest, FirstMatchingRowWins) {
  struct Case {
    const char* letters;
    bool preview, self_running;
    playback::Dispatch want;
  };
  const Case cases[] = {
      {"TI", false, true, playback::Dispatch::kText},  // text beats the image
      {"TV", true, true, playback::Dispatch::kText},   // and the video
      {"VI", true, false, playback::Dispatch::kPreviewVideo},
      {"VI", false, true, playback::Dispatch::kVideo},
      {"VI", false, false, playback::Dispatch::kImage},  // a manual show shows the video's image
      {"OV", false, false, playback::Dispatch::kOle},
      {"O", false, true, playback::Dispatch::kOle},
      {"AI", false, true, playback::Dispatch::kImage},
      {"E", false, true, playback::Dispatch::kImage},
      {"", false, true, playback::Dispatch::kImage},
  };
  for (const Case& c : cases)
    EXPECT_EQ(playback::ChooseDispatch(c.letters, c.preview, c.self_running), c.want) << c.letters;
}

TEST(ScheduleAfterStepTest, EveryRowOfTheSchedulingTable) {
  struct Case {
    bool self_running, loop, reverse;
    int position, count, delay;
    playback::TimerArm want;
  };
  const Case cases[] = {
      {true, true, false, 5, 5, 40, {true, 40, false, false}},   // loop: never the end
      {true, false, false, 3, 5, 40, {true, 40, false, false}},  // not at the end
      {true, false, false, 5, 5, 40, {true, 40, true, false}},   // forward end
      {true, false, true, 1, 5, 30, {true, 30, true, false}},    // reverse end
      {true, false, true, 5, 5, 30, {true, 30, false, false}},   // N is not the reverse end
      {true, false, false, 1, 1, 0, {true, 0, true, false}},     // video: the end decides
      {false, false, false, 2, 5, 40, {false, 0, false, true}},  // manual
      {false, true, false, 5, 5, 40, {false, 0, false, true}},
  };
  for (const Case& c : cases) {
    const playback::TimerArm a = playback::ScheduleAfterStep(c.self_running, c.loop, c.reverse,
                                                             c.position, c.count, c.delay);
    EXPECT_EQ(a.enabled, c.want.enabled) << c.position;
    EXPECT_EQ(a.interval, c.want.interval) << c.position;
    EXPECT_EQ(a.set_stop, c.want.set_stop) << c.position;
    EXPECT_EQ(a.discard_keys, c.want.discard_keys) << c.position;
  }
}

}  // namespace
}  // namespace orv::playback
