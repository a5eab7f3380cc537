// The playback state machine, driven with real timers on shows whose frames
// last 30 to 80 ms.
#include "playback/sequencer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "playback_fakes.h"

namespace orv::playback {
namespace {

using testing::FakeShows;
using testing::Frames;
using testing::RecordingStage;
using testing::TestFrame;

constexpr int kEsc = 27;

// Every case runs in both timings: the default one and quick response.
class SequencerTest : public ::testing::TestWithParam<testing::Timing> {
 protected:
  void SetUp() override {
    stage.seq = &seq;
    seq.set_clock(testing::ClockOf(GetParam()));
    // The window starts in the panel; the cases record from there on.
    seq.mnewmode(playback::WindowMode::kPanel);
    stage.modes.clear();
    stage.panel_names.clear();
  }
  bool Quick() const { return GetParam() == testing::Timing::kQuick; }

  // What the panel's Start button does once the options are set.
  void Start(int idshow, bool loop, bool self_running) {
    seq.rnidshow_assign(idshow);
    seq.SetOption(&playback::PlaybackOptions::rlloopon, loop);
    seq.SetOption(&playback::PlaybackOptions::rlautorepeat, self_running);
    seq.mnewmode(playback::WindowMode::kShow);
    seq.mstart();
  }
  bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
    return QTest::qWaitFor(done, ms);
  }
  bool InPanel() const { return seq.state().rnmodeshow == playback::WindowMode::kPanel; }

  FakeShows shows;
  RecordingStage stage;
  playback::Sequencer seq{&stage, &shows};
};

TEST_P(SequencerTest, ForwardWithoutLoopPlaysEachFrameForItsOwnTimeThenReturnsToPanel) {
  shows.AddShow(1, Frames(5));
  Start(1, /*loop=*/false, /*self_running=*/true);
  ASSERT_TRUE(WaitFor([&] { return InPanel(); }));

  EXPECT_EQ(stage.ShownPositions(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(stage.shown[0].file, "f10.jpg");
  EXPECT_EQ(stage.shown[4].file, "f50.jpg");
  // Frame k stays for its own display time (30, 50, 40, 80 ms), give or take the step's pause.
  const int delays[] = {30, 50, 40, 80};
  for (int k = 0; k < 4; ++k) {
    const qint64 gap = stage.shown[k + 1].at_ms - stage.shown[k].at_ms;
    EXPECT_GE(gap, delays[k]) << "frame " << k + 1;
    // The step's own 50 ms pause comes on top; the bound is loose for loaded machines.
    EXPECT_LT(gap, delays[k] + 50 + 500) << "frame " << k + 1;
  }
  EXPECT_FALSE(seq.state().rlstop);  // entering the panel clears it
  EXPECT_EQ(stage.modes.back(), playback::WindowMode::kPanel);
  EXPECT_EQ(stage.panel_names.back(), "on");
}

TEST_P(SequencerTest, ForwardWithLoopWrapsToTheFirstFrame) {
  shows.AddShow(1, Frames(3));
  Start(1, /*loop=*/true, /*self_running=*/true);
  ASSERT_TRUE(WaitFor([&] { return stage.shown.size() >= 7; }));
  seq.KeyPress(kEsc, 0);
  const std::vector<int> p = stage.ShownPositions();
  EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + 7), (std::vector<int>{1, 2, 3, 1, 2, 3, 1}));
  EXPECT_TRUE(InPanel());
  EXPECT_FALSE(seq.options().rlautorepeat);
}

TEST_P(SequencerTest, ReverseWithoutLoopRunsDownToTheFirstFrameThenReturnsToPanel) {
  shows.AddShow(1, Frames(5));
  Start(1, false, true);
  ASSERT_TRUE(WaitFor([&] { return seq.state().rnshowpointer == 3; }));
  seq.KeyPress(52, 1);  // Shift+Left: start again in reverse
  EXPECT_EQ(stage.info, "3 / 5   START AGAIN REVERSE");
  ASSERT_TRUE(WaitFor([&] { return InPanel(); }));
  const std::vector<int> p = stage.ShownPositions();
  ASSERT_GE(p.size(), 5u);
  EXPECT_EQ(std::vector<int>(p.end() - 3, p.end()), (std::vector<int>{3, 2, 1}));
}

TEST_P(SequencerTest, ReverseWithLoopWrapsToTheLastFrame) {
  shows.AddShow(1, Frames(4));
  Start(1, true, true);
  ASSERT_TRUE(WaitFor([&] { return seq.state().rnshowpointer == 2; }));
  seq.KeyPress(52, 1);
  const size_t before = stage.shown.size();
  ASSERT_TRUE(WaitFor([&] { return stage.shown.size() >= before + 4; }));
  seq.KeyPress(kEsc, 0);
  const std::vector<int> p = stage.ShownPositions();
  EXPECT_EQ(std::vector<int>(p.begin() + before, p.begin() + before + 4),
            (std::vector<int>{1, 4, 3, 2}));
}

TEST_P(SequencerTest, OneFrameShowIsShownOnceThenThePanelReturns) {
  shows.AddShow(7, Frames(1, {60}));
  Start(7, false, true);
  EXPECT_TRUE(seq.state().rlstop);  // the first frame is already the end
  EXPECT_EQ(seq.step_timer_interval(), 60);
  ASSERT_TRUE(WaitFor([&] { return InPanel(); }));
  EXPECT_EQ(stage.ShownPositions(), (std::vector<int>{1}));
  EXPECT_EQ(stage.info, "1 / 1  0.06 sec.");
}

TEST_P(SequencerTest, MissingOrNegativeDisplayTimeUsesTheDefaultAndPrintsIt) {
  // A negative time armed as it stands would stop a self-running show for good.
  for (int stored : {0, -1, -5000, -2147483647}) {
    SCOPED_TRACE(stored);
    std::vector<TestFrame> f = Frames(2);
    f[0].delay = stored;
    FakeShows own_shows;
    own_shows.AddShow(1, f);
    RecordingStage own_stage;
    playback::Sequencer own{&own_stage, &own_shows};
    own_stage.seq = &own;
    own.set_clock(testing::ClockOf(GetParam()));
    own.mnewmode(playback::WindowMode::kPanel);
    own.rnidshow_assign(1);
    own.SetOption(&playback::PlaybackOptions::rlloopon, false);
    own.SetOption(&playback::PlaybackOptions::rlautorepeat, true);
    own.mnewmode(playback::WindowMode::kShow);
    own.mstart();
    // Checked on the stored values: nobody waits three seconds.
    EXPECT_EQ(own.state().rndelayshow, 3000);
    EXPECT_TRUE(own.step_timer_enabled());
    EXPECT_EQ(own.step_timer_interval(), 3000);
    EXPECT_EQ(own_stage.info, "1 / 2  3.00 sec.");
    EXPECT_EQ(own.state().rcinfo, "1 / 2  ");
    own.KeyPress(kEsc, 0);
  }
}

TEST_P(SequencerTest, HiddenFramesAreLeftOutAndNotCountedExceptInPreview) {
  std::vector<TestFrame> f = Frames(4);
  f[1].hidden = true;
  shows.AddShow(1, f);
  seq.rnidshow_assign(1);
  seq.mcreatearray();
  EXPECT_EQ(seq.state().rashow, (std::vector<uint32_t>{10, 30, 40}));
  EXPECT_EQ(seq.state().rncountimages, 3);

  Start(1, false, false);
  EXPECT_EQ(stage.info, "1 / 3  0.03 sec.");

  RecordingStage preview_stage;
  playback::Sequencer preview(&preview_stage, &shows, /*preview=*/true);
  preview_stage.seq = &preview;
  preview.rnidshow_assign(1);
  preview.mcreatearray();
  EXPECT_EQ(preview.state().rashow, (std::vector<uint32_t>{10, 20, 30, 40}));
}

TEST_P(SequencerTest, NoChosenShowTakesTheShowOfTheFirstFrame) {
  shows.AddShow(4, Frames(2));
  seq.mcreatearray();
  EXPECT_EQ(seq.state().rnidshow, 4);
  EXPECT_EQ(seq.state().rncountimages, 2);
}

TEST_P(SequencerTest, ShowWithoutPlayableFrameReturnsToThePanel) {
  std::vector<TestFrame> f = Frames(2);
  f[0].hidden = f[1].hidden = true;
  shows.AddShow(1, f);
  Start(1, false, true);
  EXPECT_TRUE(InPanel());
  EXPECT_EQ(stage.modes, (std::vector<playback::WindowMode>{playback::WindowMode::kShow,
                                                            playback::WindowMode::kPanel}));
  EXPECT_TRUE(stage.shown.empty());
  EXPECT_EQ(shows.loads, 0);
}

TEST_P(SequencerTest, StartResetsTheDirectionToForward) {
  shows.AddShow(1, Frames(3));
  seq.SetReverse(true);
  Start(1, true, false);
  EXPECT_FALSE(seq.state().rlreverce);
  EXPECT_EQ(seq.state().rnshowpointer, 1);
}

TEST_P(SequencerTest, ValidStartPositionIsUsedOthersAreIgnored) {
  shows.AddShow(1, Frames(4));
  struct Case {
    int start, first;
  };
  for (Case c : {Case{2, 3}, Case{0, 1}, Case{4, 1}, Case{-1, 1}}) {
    seq.rnidshow_assign(1);
    seq.SetOption(&playback::PlaybackOptions::rlautorepeat, false);
    seq.mnewmode(playback::WindowMode::kShow);
    seq.mstart(c.start);
    EXPECT_EQ(seq.state().rnshowpointer, c.first) << "start " << c.start;
  }
}

TEST_P(SequencerTest, ManualModeAtTheLastFrameKeepsTheImageButRewritesTheInfoLine) {
  shows.AddShow(1, Frames(2));
  Start(1, false, false);
  EXPECT_FALSE(seq.step_timer_enabled());
  seq.KeyPress(4, 0);  // Right arrow
  ASSERT_TRUE(WaitFor([&] { return seq.state().rnshowpointer == 2 && seq.steps_run() == 2; }));
  seq.KeyPress(4, 0);
  stage.info = "overwritten";
  ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == 3; }));
  EXPECT_EQ(seq.state().rnshowpointer, 2);
  EXPECT_EQ(stage.ShownPositions(), (std::vector<int>{1, 2}));  // not presented again
  EXPECT_EQ(stage.info, "2 / 2  0.05 sec.");
  EXPECT_FALSE(InPanel());
}

TEST_P(SequencerTest, SpaceStopsAndGContinuesWithTheSameFrame) {
  shows.AddShow(1, Frames(6, {60}));
  Start(1, false, true);
  ASSERT_TRUE(WaitFor([&] { return seq.state().rnshowpointer == 2; }));
  seq.KeyPress(32, 0);
  EXPECT_EQ(stage.info, "2 / 6   STOP");
  EXPECT_FALSE(seq.options().rlautorepeat);
  const int steps = seq.steps_run();
  QTest::qWait(200);
  EXPECT_EQ(seq.steps_run(), steps);  // no further frame comes

  seq.KeyPress('G', 0);
  EXPECT_EQ(stage.info, "2 / 6   START AGAIN");
  ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == steps + 2; }));
  const std::vector<int> p = stage.ShownPositions();
  EXPECT_EQ(std::vector<int>(p.end() - 2, p.end()), (std::vector<int>{2, 3}));
  EXPECT_TRUE(seq.options().rlautorepeat);
  seq.KeyPress(kEsc, 0);
}

TEST_P(SequencerTest, RestartAtFrameFiveOfEightRunsFromFrameOneForward) {
  shows.AddShow(1, Frames(8, {40}));
  Start(1, false, true);
  ASSERT_TRUE(WaitFor([&] { return seq.state().rnshowpointer == 3; }));
  seq.KeyPress('p', 0);  // manual, reverse
  ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == 4; }));
  for (int i = 0; i < 3; ++i) {  // manual forward to frame 5
    const int steps = seq.steps_run();
    seq.KeyPress('n', 0);
    ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == steps + 1; }));
  }
  ASSERT_EQ(seq.state().rnshowpointer, 5);
  ASSERT_FALSE(seq.options().rlautorepeat);
  const size_t before = stage.shown.size();
  seq.KeyPress('r', 0);
  EXPECT_EQ(stage.info, "5 / 8   RESTART");
  ASSERT_TRUE(WaitFor([&] { return stage.shown.size() >= before + 3; }));
  const std::vector<int> p = stage.ShownPositions();
  EXPECT_EQ(std::vector<int>(p.begin() + before, p.begin() + before + 3),
            (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(seq.options().rlautorepeat);
  EXPECT_FALSE(seq.state().rlreverce);
  seq.KeyPress(kEsc, 0);
}

TEST_P(SequencerTest, SkipWhenNotSelfRunningDoesNothing) {
  shows.AddShow(1, Frames(3));
  Start(1, false, false);
  const std::string info = stage.info;
  seq.KeyPress('s', 0);
  QTest::qWait(200);
  EXPECT_EQ(seq.steps_run(), 1);
  EXPECT_EQ(stage.info, info);
  EXPECT_EQ(stage.image_effect, 0);
}

TEST_P(SequencerTest, SkipInTheEndingStateEndsTheShow) {
  shows.AddShow(1, Frames(2, {30, 2000}));
  Start(1, false, true);
  ASSERT_TRUE(WaitFor([&] { return seq.state().rlstop; }));
  seq.KeyPress('S', 0);
  EXPECT_EQ(stage.image_effect, 1000);
  ASSERT_TRUE(WaitFor([&] { return InPanel(); }, 1000));
}

TEST_P(SequencerTest, EscReturnsToThePanelAndEscInThePanelReleasesTheWindow) {
  shows.AddShow(1, Frames(3));
  Start(1, true, true);
  stage.media_playing = stage.bgr_playing = true;
  seq.KeyPress(kEsc, 0);
  EXPECT_TRUE(InPanel());
  EXPECT_FALSE(stage.media_playing);
  EXPECT_FALSE(stage.bgr_playing);
  EXPECT_FALSE(stage.released);
  const int steps = seq.steps_run();
  QTest::qWait(150);
  EXPECT_EQ(seq.steps_run(), steps);

  seq.KeyPress('r', 0);  // a show key in the panel belongs to the panel
  EXPECT_EQ(seq.steps_run(), steps);
  seq.KeyPress(kEsc, 0);
  EXPECT_TRUE(stage.released);
}

TEST_P(SequencerTest, FullScreenKeysRelayOutAndPresentTheSameFrameAgain) {
  shows.AddShow(1, Frames(4, {40}));
  Start(1, true, false);
  seq.KeyPress('n', 0);
  ASSERT_TRUE(WaitFor([&] { return seq.state().rnshowpointer == 2; }));
  const int layouts = stage.layouts;
  const size_t shown = stage.shown.size();

  seq.KeyPress('f', 0);
  EXPECT_TRUE(seq.options().rlfullscreen);
  EXPECT_EQ(stage.fresh_layouts, 1);
  EXPECT_EQ(stage.layouts, layouts + 1);
  EXPECT_NE(stage.info.find(" FULL-SCREEN ON"), std::string::npos);
  ASSERT_TRUE(WaitFor([&] { return stage.shown.size() == shown + 1; }));
  EXPECT_EQ(stage.shown.back().position, 2);
  EXPECT_FALSE(seq.options().rlautorepeat);  // kept as it was

  seq.KeyPress('f', 0);  // F when already full screen does nothing
  EXPECT_EQ(stage.layouts, layouts + 1);

  seq.KeyPress(6, 2);  // Ctrl+F
  EXPECT_FALSE(seq.options().rlfullscreen);
  EXPECT_EQ(stage.info, "2 / 4   FULL-SCREEN OFF");
  ASSERT_TRUE(WaitFor([&] { return stage.shown.size() == shown + 2; }));
  EXPECT_EQ(stage.shown.back().position, 2);

  seq.KeyPress(6, 0);  // the End key has the same code without Ctrl
  EXPECT_EQ(stage.layouts, layouts + 2);
}

// Several switches before the step runs (F, Ctrl+F, F, ... within 100 ms):
// the one step that follows presents the frame on screen again, in either
// direction, at either end of the show, and self-running stays as it was.
TEST_P(SequencerTest, FullScreenSwitchesInQuickSuccessionPresentTheSameFrameOnce) {
  struct Case {
    int position;  // frame on screen when the keys come
    bool reverse, loop, self_running;
    int switches;
  };
  const Case cases[] = {
      {1, false, false, false, 1}, {1, false, true, false, 4}, {4, false, false, true, 3},
      {2, true, false, false, 2},  {1, true, false, true, 5},  {4, true, true, false, 6},
      {1, true, true, true, 1},
  };
  std::vector<TestFrame> frames = Frames(4, {60000});  // nothing moves on by itself
  shows.AddShow(1, frames);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "position " << c.position << " reverse " << c.reverse << " loop " << c.loop
                 << " self-running " << c.self_running << " switches " << c.switches);
    Start(1, /*loop=*/true, /*self_running=*/false);
    ASSERT_EQ(seq.state().rnshowpointer, 1);
    for (int k = 1; k < c.position; ++k) {
      const int steps = seq.steps_run();
      seq.KeyPress('n', 0);
      ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == steps + 1; }));
    }
    ASSERT_EQ(seq.state().rnshowpointer, c.position);
    seq.SetReverse(c.reverse);
    seq.SetOption(&playback::PlaybackOptions::rlloopon, c.loop);
    seq.SetOption(&playback::PlaybackOptions::rlautorepeat, c.self_running);
    const int steps = seq.steps_run();
    const size_t shown = stage.shown.size();
    const int layouts = stage.layouts;
    for (int k = 0; k < c.switches; ++k) seq.KeyPress(k % 2 == 0 ? 'f' : 6, k % 2 == 0 ? 0 : 2);
    EXPECT_EQ(stage.layouts, layouts + c.switches);
    EXPECT_EQ(seq.options().rlfullscreen, c.switches % 2 == 1);
    ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == steps + 1; }));
    QTest::qWait(250);  // no second step follows the switches
    EXPECT_EQ(seq.steps_run(), steps + 1);
    EXPECT_EQ(seq.state().rnshowpointer, c.position);
    ASSERT_EQ(stage.shown.size(), shown + 1);  // the picture is presented again
    EXPECT_EQ(stage.shown.back().position, c.position);
    EXPECT_EQ(seq.options().rlautorepeat, c.self_running);
    EXPECT_EQ(seq.step_timer_enabled(), c.self_running);
    seq.KeyPress(kEsc, 0);
    ASSERT_TRUE(InPanel());
    seq.SetOption(&playback::PlaybackOptions::rlfullscreen, false);
  }
}

// A key that moves the show after a switch chooses the frame itself.
TEST_P(SequencerTest, AMoveAfterAFullScreenSwitchGoesWhereTheMoveSays) {
  shows.AddShow(1, Frames(4, {60000}));
  struct Case {
    int code, mod;
    int want;  // position after the step, from frame 2
  };
  const Case cases[] = {{'n', 0, 3}, {'p', 0, 1}, {'r', 0, 1}, {52, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Start(1, true, false);
    seq.KeyPress('n', 0);
    ASSERT_TRUE(WaitFor([&] { return seq.state().rnshowpointer == 2; }));
    const int steps = seq.steps_run();
    seq.KeyPress('f', 0);
    seq.KeyPress(c.code, c.mod);
    ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == steps + 1; }));
    EXPECT_EQ(seq.state().rnshowpointer, c.want);
    seq.KeyPress(kEsc, 0);
    seq.SetOption(&playback::PlaybackOptions::rlfullscreen, false);
  }
}

TEST_P(SequencerTest, SelfRunningVideoWaitsForItsEndThenStepsIn100ms) {
  std::vector<TestFrame> f = Frames(3);
  f[1].attribute = "VI";
  shows.AddShow(1, f);
  Start(1, false, true);
  ASSERT_TRUE(WaitFor([&] { return seq.state().rnshowpointer == 2; }));
  EXPECT_EQ(stage.events.back(), "video");
  EXPECT_EQ(stage.shown.back().position, 2);  // its image is assigned, out of sight
  EXPECT_EQ(seq.state().rndelayshow, 0);
  EXPECT_EQ(seq.step_timer_interval(), 0);
  QTest::qWait(150);
  EXPECT_EQ(seq.state().rnshowpointer, 2);  // the timer with interval 0 never fires
  seq.StepIn100ms();                        // the video ended
  ASSERT_TRUE(WaitFor([&] { return seq.state().rnshowpointer == 3; }));
  seq.KeyPress(kEsc, 0);
}

TEST_P(SequencerTest, ManualVideoFrameShowsItsImageAndVPlaysIt) {
  std::vector<TestFrame> f = Frames(2);
  f[0].attribute = "VI";
  shows.AddShow(1, f);
  Start(1, false, false);
  EXPECT_EQ(stage.ShownPositions(), (std::vector<int>{1}));
  EXPECT_TRUE(stage.events.empty() ||
              std::find(stage.events.begin(), stage.events.end(), "video") == stage.events.end());
  seq.KeyPress('v', 0);
  EXPECT_EQ(stage.events.back(), "video by key");
}

TEST_P(SequencerTest, MediaErrorInShowModeMovesOnAtOnce) {
  shows.AddShow(1, Frames(3, {5000}));
  Start(1, true, true);
  ASSERT_EQ(seq.state().rnshowpointer, 1);
  seq.MediaError();
  EXPECT_EQ(seq.state().rnshowpointer, 2);
  seq.KeyPress(kEsc, 0);
  seq.MediaError();  // in the panel it changes nothing
  EXPECT_EQ(seq.state().rnshowpointer, 2);
}

TEST_P(SequencerTest, DispatchByMediaLetters) {
  std::vector<TestFrame> f = Frames(4);
  f[0].attribute = "TI";
  f[1].attribute = "O";
  f[2].attribute = "AI";
  f[2].sound = true;
  shows.AddShow(1, f);
  Start(1, false, true);
  ASSERT_TRUE(WaitFor([&] { return seq.state().rnshowpointer == 3; }));
  EXPECT_EQ(stage.events, (std::vector<std::string>{"text", "ole", "audio"}));
  EXPECT_EQ(stage.ShownPositions(), (std::vector<int>{3}));  // only the image frame
  seq.KeyPress(kEsc, 0);
}

TEST_P(SequencerTest, ShowSelectionTakesTheMusicOfTheShow) {
  seq.SetMediaFolder("/set/SOURCE/");
  shows.AddShow(1, Frames(1));
  shows.AddShow(2, Frames(1));
  shows.SetMusic(1, show::ShowMusic{true, "C:\\orv\\media\\waltz.mp3", -1500});
  shows.SetMusic(2, show::ShowMusic{true, "", -500});

  seq.rnidshow_assign(1);
  EXPECT_EQ(seq.state().rcbgrsound, "/set/SOURCE/waltz.mp3");
  EXPECT_EQ(seq.state().rnbgrsoundvolume, -1500);
  EXPECT_TRUE(seq.state().rlbgrsound);
  EXPECT_EQ(stage.panel_names.back(), "on");

  seq.rnidshow_assign(1);  // the same show is not looked up again
  EXPECT_EQ(shows.selected.size(), 1u);

  seq.rnidshow_assign(2);  // no file: no music, not the bare folder
  EXPECT_EQ(seq.state().rcbgrsound, "");
  EXPECT_EQ(seq.state().rnbgrsoundvolume, -500);

  seq.rnidshow_assign(99);  // a show that does not exist
  EXPECT_EQ(seq.state().rcbgrsound, "");
  EXPECT_EQ(seq.state().rnbgrsoundvolume, -2500);
  EXPECT_EQ(seq.state().rnidshow, 99);
}

TEST_P(SequencerTest, KeyStepsAndPausesTakeTheTimeTheTimingSays) {
  shows.AddShow(1, Frames(3));
  Start(1, false, false);
  const bool quick = Quick();
  EXPECT_EQ(stage.pauses, (std::vector<int>{quick ? 0 : 50}));
  QElapsedTimer since_key;
  since_key.start();
  const qint64 key_at = stage.clock.elapsed();
  seq.KeyPress(4, 0);  // Right arrow
  EXPECT_TRUE(seq.step_timer_enabled());
  EXPECT_EQ(seq.step_timer_interval(), 100);  // the step follows the key, in either timing
  // Handling the events that are pending runs the step under quick response
  // only; the default timing waits its 100 ms.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  if (quick) {
    EXPECT_EQ(seq.steps_run(), 2);
  } else if (since_key.elapsed() < 90) {
    EXPECT_EQ(seq.steps_run(), 1);
  }
  ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == 2; }));
  if (!quick) {
    EXPECT_GE(stage.shown.back().at_ms - key_at, 100);
  }
  EXPECT_EQ(seq.state().rnshowpointer, 2);
}

TEST_P(SequencerTest, DisplayTimeCountsFromWhenThePictureIsOnScreen) {
  shows.AddShow(1, Frames(3, {40}));
  stage.picture_waiting = true;  // every picture is still being decoded after its step
  Start(1, false, true);
  EXPECT_TRUE(seq.step_timer_enabled());
  EXPECT_EQ(seq.step_timer_interval(), 40);
  EXPECT_FALSE(seq.step_timer_running());
  QTest::qWait(200);
  EXPECT_EQ(seq.steps_run(), 1);  // no display time runs down while the picture is not there

  QElapsedTimer since_shown;
  since_shown.start();
  seq.PicturePainted();
  EXPECT_TRUE(seq.step_timer_running());
  ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == 2; }));
  EXPECT_GE(since_shown.elapsed(), 40);

  // Frame 2 waits for its picture too; a step key does not wait for it.
  EXPECT_FALSE(seq.step_timer_running());
  seq.KeyPress(4, 0);
  ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == 3; }));
  EXPECT_EQ(seq.state().rnshowpointer, 3);
  // Esc ends the show: a late report of the picture starts no step behind the panel.
  seq.KeyPress(kEsc, 0);
  seq.PicturePainted();
  EXPECT_FALSE(seq.step_timer_running());
}

TEST_P(SequencerTest, KeysDuringADecodeMakeOneStepOnceItsPictureComesWithQuickResponse) {
  shows.AddShow(1, Frames(6, {60000}));
  Start(1, false, false);
  ASSERT_EQ(seq.steps_run(), 1);
  stage.picture_waiting = true;  // frame 1's picture is still being decoded
  for (int i = 0; i < 4; ++i) seq.KeyPress(4, 0);
  QTest::qWait(200);
  // The default timing's deferral runs the first key's step; quick response
  // waits for the picture instead of replacing it.
  EXPECT_EQ(seq.steps_run(), Quick() ? 1 : 2);
  stage.picture_waiting = false;
  seq.PictureSettled(true);
  ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == 2; }));
  QTest::qWait(200);
  // The keys made one step, not a queue of four.
  EXPECT_EQ(seq.steps_run(), 2);
  EXPECT_EQ(seq.state().rnshowpointer, 2);
  // A picture that never comes holds the keys about a second at most.
  stage.picture_waiting = true;
  seq.KeyPress(4, 0);
  QTest::qWait(300);
  EXPECT_EQ(seq.steps_run(), Quick() ? 2 : 3);
  ASSERT_TRUE(WaitFor([&] { return seq.steps_run() == 3; }));
  EXPECT_EQ(seq.state().rnshowpointer, 3);
}

INSTANTIATE_TEST_SUITE_P(BothTimings, SequencerTest, testing::kBothTimings, testing::TimingName);

}  // namespace
}  // namespace orv::playback
