// The show window on a virtual clock: every step, pause and transition step
// happens at its virtual time, so a show runs on a clock that the caller
// moves, exactly as long as the viewer's timing says.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/imaging/image_surface.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "render/window_render.h"

namespace orv::player {
namespace {

using testing::PictureBytes;
using testing::RenderTestSet;

// When each step ended (a step runs at its timer's due time and pauses 50 ms
// inside) and when each picture's presentation was over.
struct StepTimes {
  std::vector<int64_t> steps;
  std::vector<int64_t> transitions_done;
};

TEST(ShowOnVirtualClock, StepsPausesAndTransitionsRunAtTheirVirtualTimes) {
  testing::SettingsFixture settings;
  RenderTestSet set;
  set.AddMedia("a.png", PictureBytes(160, 120, QColor(200, 20, 20)));
  set.AddMedia("b.png", PictureBytes(160, 120, QColor(20, 20, 200)));
  // Display times 1000, 2000 and the default 3000; the second frame wipes
  // in with 7 ms a step.
  const std::string folder =
      set.Write({{"IFileName=a.png\r\nDelayShow=1000", "", ""},
                 {"IFileName=b.png\r\nDelayShow=2000\r\nShowEffect=2000\r\nEffectDelay=7", "", ""},
                 {"IFileName=a.png", "", ""}});
  render::ShowRenderer r;
  std::string error;
  ASSERT_EQ(r.Open(folder, 1, false, &error), render::kRenderOk) << error;
  frmShow& w = r.window();
  clock::VirtualClock clock;
  // Decoding takes no show time: the clock stands while the worker decodes.
  clock.set_settle([&] {
    QElapsedTimer waited;
    waited.start();
    do QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    while (w.LEAD->WaitingForPicture() && waited.elapsed() < 10000);
  });
  w.set_clock(&clock);
  EXPECT_EQ(&w.show_clock(), &clock);

  StepTimes seen;
  int steps = w.seq().steps_run();
  QObject::connect(w.LEAD, &imaging::ImageSurface::PresentationFinished,
                   [&] { seen.transitions_done.push_back(clock.NowMs()); });
  // The panel's choices: self-running without loop, with effects.
  w.ConSetShow->chkAutorepeat->setChecked(true);
  w.ConSetShow->chkLoopOn->setChecked(false);
  w.ConSetShow->chkEffectOn->setChecked(true);
  w.ConSetShow->cmdStart->click();  // pauses 200 ms, then the first step
  seen.steps.push_back(clock.NowMs());
  clock.AdvanceTo(clock.NowMs());  // the first picture decodes
  steps = w.seq().steps_run();
  int transition_steps = 0;
  while (w.seq().state().rnmodeshow != playback::WindowMode::kPanel && clock.NextDue() >= 0) {
    const int64_t due = clock.NextDue();
    clock.AdvanceTo(due);
    if (w.LEAD->TransitionRunning()) transition_steps = w.LEAD->TransitionSteps();
    if (w.seq().steps_run() != steps) {
      steps = w.seq().steps_run();
      seen.steps.push_back(clock.NowMs());
    }
    ASSERT_LT(clock.NowMs(), 60000) << "the show does not end";
  }
  // Start's 200 + the step's 50, then each display time + the next step's 50.
  EXPECT_EQ(seen.steps, (std::vector<int64_t>{250, 1300, 3350, 6350}));
  EXPECT_EQ(w.seq().state().rnmodeshow,
            playback::WindowMode::kPanel);  // the last step found the end
  ASSERT_GT(transition_steps, 1);
  // Frame 1 and 3 paint at once; frame 2's wipe ends steps x 7 ms after it began.
  ASSERT_EQ(seen.transitions_done.size(), 3u);
  EXPECT_EQ(seen.transitions_done[0], 250);
  EXPECT_EQ(seen.transitions_done[1], 1300 + 7 * transition_steps);
  EXPECT_EQ(seen.transitions_done[2], 3350);
}

}  // namespace
}  // namespace orv::player
