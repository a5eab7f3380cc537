// A frame's sound and film in the show window, with the media player on the
// small files of the media tests (read in place).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "platform/imaging/image_surface.h"
#include "platform/media/media_player.h"
#include "player/frmshow.h"
#include "player_fakes.h"

namespace orv::player {
namespace {

using testing::TestFrame;

// Each test builds its frames with Video and Picture, and Start plays them in a real window. The
// tests then wait in the event loop for the player's end signal or for the show's position to
// change, so the film and its timers run in real time.
class MediaPresentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media = std::string(ORV_SOURCE_DIR) + "/tests/platform/media/data/";
    // One sample stands for the whole folder: if it is absent, the skip here keeps the test body
    // from running.
    if (!QFile::exists(QString::fromStdString(media + "mpeg4.avi")))
      GTEST_SKIP() << "the media samples are not there";
  }
  // Everything is set before mstart, which presents the first frame before it returns, so tests
  // can check the state at once. The reference belongs to the fixture and is replaced by a second
  // call.
  frmShow& Start(std::vector<TestFrame> frames, bool self_running, bool loop = false) {
    set.AddShow({1, "A", "", ""}, std::move(frames));
    window = std::make_unique<frmShow>(&set);
    window->set_screensaver(std::make_unique<testing::RecordingScreenSaver>());
    window->seq().SetMediaFolder(media);
    window->seq().rnidshow_assign(1);
    window->seq().SetOption(&playback::PlaybackOptions::rlautorepeat, self_running);
    window->seq().SetOption(&playback::PlaybackOptions::rlloopon, loop);
    window->mnewmode(playback::WindowMode::kShow);
    window->mstart();
    return *window;
  }
  // `part` is "start,end" in seconds: "1.2,2" plays 0.8 s. An empty one plays the whole file.
  static TestFrame Video(uint32_t recno, const std::string& file, const std::string& part) {
    TestFrame f;
    f.recno = recno;
    f.attribute = "VI";
    f.video = file;
    f.video_frame = part;
    f.image = "none.jpg";
    return f;
  }
  // `delay` is in milliseconds: 400 appears in the caption as "0.40 sec."
  static TestFrame Picture(uint32_t recno, int delay = 400) {
    TestFrame f;
    f.recno = recno;
    f.delay = delay;
    return f;
  }

  // Members are destroyed in reverse order, so the window goes before the show set it was given a
  // pointer to, and the global settings go last.
  testing::SettingsFixture settings;
  std::string media;
  testing::FakeShowSet set;
  std::unique_ptr<frmShow> window;
};

// The zero delay and timer interval show that the film's end, not the step timer, brings the next
// frame.
TEST_F(MediaPresentationTest, FragmentPlaysAndItsEndBringsTheNextFrame100msLater) {
  frmShow& w = Start({Video(1, "mpeg4.avi", "1.2,2"), Picture(2, 5000)}, true);
  EXPECT_EQ(w.InfoCaption(), "VIDEO FRAGMENT 0.80 sec.");
  EXPECT_EQ(w.seq().state().rcinfo, "1 / 2 VIDEO FRAGMENT 0.80 sec.");
  EXPECT_EQ(w.seq().state().rndelayshow, 0);
  EXPECT_EQ(w.seq().step_timer_interval(), 0);
  EXPECT_TRUE(w.oleWM->isVisible());
  EXPECT_FALSE(w.oleWM->controlBar().controls);  // self-running: no controls
  EXPECT_EQ(w.oleWM->height(), w.shpAllow().height());
  // The film is 4:3 at the full allowed height: 366 high gives 488 wide.
  EXPECT_EQ(w.oleWM->width(), std::lround(w.shpAllow().height() * 4.0 / 3.0));
  QSignalSpy ends(w.oleWM, &media::MediaPlayer::endOfStream);
  ASSERT_TRUE(ends.wait(5000));
  QElapsedTimer since_end;
  since_end.start();
  EXPECT_EQ(w.seq().state().rnshowpointer, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.seq().state().rnshowpointer == 2; }, 2000));
  // The clock starts only once the wait has returned, a little after the signal, hence a lower
  // bound under 100.
  EXPECT_GE(since_end.elapsed(), 80);
  EXPECT_LT(since_end.elapsed(), 1000);  // about 100 ms; generous for slow builds
}

TEST_F(MediaPresentationTest, WholeFilmGivesItsDurationWithTwoDecimals) {
  frmShow& w = Start({Video(1, "long.avi", ""), Picture(2)}, true);
  EXPECT_EQ(w.InfoCaption(), "VIDEO 63.50 sec.");
  w.seq().KeyPress(27, 0);
}

// On the last frame rlstop is already set while the film still plays, so the mode must stay kShow
// until the film ends.
TEST_F(MediaPresentationTest, LastFrameAFilmWithoutLoopReturnsToThePanelAfterItsEnd) {
  frmShow& w = Start({Picture(1, 40), Video(2, "mpeg4.avi", "0,0.6")}, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.seq().state().rnshowpointer == 2; }, 2000));
  EXPECT_TRUE(w.seq().state().rlstop);
  EXPECT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kShow);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return w.seq().state().rnmodeshow == playback::WindowMode::kPanel; }, 5000));
}

// The first frame lasts 400 ms, so a sound that plays on is near 0.4 s when the second appears,
// while a restarted one would be near 0 and fail the 0.3 bound.
TEST_F(MediaPresentationTest, NotStopAudioIsNotRestartedByTheNextFrameWithTheSameFile) {
  TestFrame a = Picture(1, 400), b = Picture(2, 5000);
  a.attribute = b.attribute = "AI";
  a.audio = b.audio = "tone.wav";
  a.sound = b.sound = true;
  a.notstop = true;
  frmShow& w = Start({a, b}, true);
  ASSERT_TRUE(w.MediaPlaying());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.seq().state().rnshowpointer == 2; }, 2000));
  EXPECT_TRUE(w.MediaPlaying());
  EXPECT_GE(w.oleWM->currentPosition(), 0.3);  // played on, not from the start
  w.seq().KeyPress(27, 0);
}

// The frame's own 300 ms decide the step here, and the next frame names no sound, so nothing may
// still be playing once it is shown.
TEST_F(MediaPresentationTest, DelayAsSoundNoStopsTheSoundAtTheNextFrame) {
  TestFrame a = Picture(1, 300);
  a.attribute = "AI";
  a.audio = "tone.wav";
  a.sound = true;
  a.delayassound = false;
  frmShow& w = Start({a, Picture(2, 5000)}, true);
  ASSERT_TRUE(w.MediaPlaying());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.seq().state().rnshowpointer == 2; }, 2000));
  EXPECT_FALSE(w.MediaPlaying());
  w.seq().KeyPress(27, 0);
}

TEST_F(MediaPresentationTest, ManualFilmShowsItsPictureThenPlaysByKeyWithControls) {
  TestFrame v = Video(1, "mpeg4.avi", "0,0.6");
  frmShow& w = Start({v, Picture(2)}, false);
  EXPECT_EQ(w.rcimagefile(), "none.jpg");  // the picture is presented, no film
  EXPECT_FALSE(w.MediaPlaying());
  w.seq().KeyPress('V', 0);
  EXPECT_TRUE(w.MediaPlaying());
  EXPECT_TRUE(w.oleWM->isVisible());
  EXPECT_TRUE(w.oleWM->controlBar().controls);
  // The spy is attached before the event loop runs again, so the end of this 0.6 s fragment is not
  // missed.
  QSignalSpy ends(w.oleWM, &media::MediaPlayer::endOfStream);
  ASSERT_TRUE(ends.wait(5000));
  EXPECT_FALSE(w.oleWM->isVisible());
  EXPECT_EQ(w.seq().state().rnshowpointer, 1);  // a manual show stays on the frame
  EXPECT_EQ(w.seq().state().rnpainteffect, 1000);
}

// The second frame's position is the only proof needed: a film that cannot play must not leave the
// show waiting on its frame.
TEST_F(MediaPresentationTest, AFileTheBackendCannotPlayMovesTheShowOn) {
  frmShow& w = Start({Video(1, "garbage.avi", ""), Picture(2, 5000)}, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.seq().state().rnshowpointer == 2; }, 6000));
  w.seq().KeyPress(27, 0);
}

// Unlike a film that ends normally in a manual show, a failed one moves on. The failed film must
// not leave its VIDEO caption or zero delay on the second frame, which shows its own 400 ms.
TEST_F(MediaPresentationTest, AFilmThatFailsByKeyLeavesTheNextFrameItsOwnInfoAndTime) {
  frmShow& w = Start({Video(1, "garbage.avi", ""), Picture(2, 400)}, false);
  w.seq().KeyPress('v', 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.seq().state().rnshowpointer == 2; }, 6000));
  EXPECT_EQ(w.InfoCaption(), "2 / 2  0.40 sec.");
  EXPECT_EQ(w.seq().state().rndelayshow, 400);
}

}  // namespace
}  // namespace orv::player
