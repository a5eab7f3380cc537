#include "platform/media/media_player.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/media/video_surface.h"
#include "../../support/stalling_stream.h"
#include "../../support/platform_keys.h"

namespace orv::media {
namespace {

QString Sample(const char* name) {
  return QStringLiteral(ORV_MEDIA_TEST_DATA "/") + QLatin1String(name);
}

// Waits until `done` holds, delivering events, at most `ms`.
template <typename Pred>
bool WaitFor(Pred done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(5);
  }
  return true;
}

// A window with the player in it, as the show window holds it.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(400, 300);
    player_ = new MediaPlayer(&window_);
    player_->setGeometry(0, 0, 320, 240);
    window_.show();
  }

  QWidget window_;
  MediaPlayer* player_ = nullptr;  // owned by window_
};

TEST(LinearVolume, MapsCentibelsToGain) {
  struct Case {
    int centibels;
    double gain;
  };
  const Case cases[] =
      {
          {0, 1.0},           {-2000, 0.1},       {-2500, 0.0562341},
          {-1500, 0.1778279}, {-1300, 0.2238721}, {-600, 0.5011872},
          {-4000, 0.01},      {-10000, 1e-5},     {500, 1.0},  // above full volume: clamped
          {-30000, 1e-5},                                      // below the control's range: clamped
      };
  for (const Case& c : cases) {
    EXPECT_NEAR(LinearVolume(c.centibels), c.gain, c.gain * 1e-5) << c.centibels;
  }
}

TEST_F(PlayerTest, VolumeKeepsTheControlScaleAndClamps) {
  player_->setVolume(-1500);
  EXPECT_EQ(player_->volume(), -1500);
  player_->setVolume(250);
  EXPECT_EQ(player_->volume(), 0);
  player_->setVolume(-12000);
  EXPECT_EQ(player_->volume(), kMinVolume);
}

// Every format a show set may hold opens, reports its streams and plays:
// the position advances and a video paints frames.
TEST_F(PlayerTest, PlaysEveryFormat) {
  struct Case {
    const char* file;
    bool video;
    bool audio;
    double duration;
  };
  const Case cases[] = {
      {"tone.wav", false, true, 1.0},   {"tone.mp3", false, true, 1.0},
      {"tone.wma", false, true, 1.0},   {"tune.mid", false, true, 1.0},
      {"cinepak.avi", true, true, 3.0}, {"mjpeg.avi", true, false, 3.0},
      {"mpeg4.avi", true, true, 3.0},   {"divx3.avi", true, false, 1.0},
      {"video.wmv", true, true, 3.0},   {"mpeg1.mpg", true, true, 3.0},
      {"mpeg2.mpg", true, true, 3.0},   {"video.mov", true, true, 3.0},
      {"video.mp4", true, true, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    QSignalSpy errors(player_, &MediaPlayer::error);
    ASSERT_TRUE(player_->setFileName(Sample(c.file))) << player_->errorText().toStdString();
    EXPECT_TRUE(player_->isLoaded());
    EXPECT_EQ(player_->hasVideo(), c.video);
    EXPECT_EQ(player_->hasAudio(), c.audio);
    EXPECT_NEAR(player_->duration(), c.duration, 0.25);
    player_->play();
    EXPECT_EQ(player_->playState(), PlayState::Playing);
    EXPECT_TRUE(WaitFor([&] { return player_->currentPosition() > 0.25; }, 3000));
    if (c.video) {
      EXPECT_TRUE(WaitFor([&] { return player_->videoSurface()->framesPainted() > 0; }, 2000));
      EXPECT_FALSE(player_->videoSurface()->frameSize().isEmpty());
    }
    player_->stop();
    EXPECT_EQ(player_->playState(), PlayState::Stopped);
    EXPECT_EQ(errors.count(), 0);
  }
}

// The fragment of a video: playback starts at the selection start, stops at the
// selection end and reports the end of stream there, once (the 12 s .. 20 s
// fragment of a show, scaled down to a short file).
TEST_F(PlayerTest, SelectionStopsAtItsEndAndReportsEndOfStream) {
  ASSERT_TRUE(player_->setFileName(Sample("mpeg4.avi")));
  player_->setSelectionStart(1.2);
  player_->setSelectionEnd(2.0);
  player_->setCurrentPosition(1.2);
  QSignalSpy ends(player_, &MediaPlayer::endOfStream);
  double first_position = -1;
  double last_position_before_end = -1;
  QObject::connect(player_, &MediaPlayer::positionChanged, player_, [&](double seconds) {
    if (first_position < 0) first_position = seconds;
    if (ends.isEmpty()) last_position_before_end = seconds;
  });
  QElapsedTimer clock;
  clock.start();
  player_->play();
  ASSERT_TRUE(ends.wait(4000));
  const double played = clock.elapsed() / 1000.0;
  EXPECT_EQ(ends.count(), 1);
  EXPECT_EQ(ends.first().first().toInt(), 0);
  EXPECT_EQ(player_->playState(), PlayState::Stopped);
  EXPECT_GE(first_position, 1.15);  // started from the selection, not from 0
  EXPECT_LT(first_position, 1.6);
  EXPECT_NEAR(player_->currentPosition(), 2.0, 0.08);
  EXPECT_LE(last_position_before_end, 2.08);
  EXPECT_GT(played, 0.6);  // the fragment was played, not skipped
  // Nothing more comes after the end.
  QTest::qWait(300);
  EXPECT_EQ(ends.count(), 1);
  EXPECT_NEAR(player_->currentPosition(), 2.0, 0.08);
}

// The show's own numbers, 12 s to 20 s, on a video whose only key frame is
// its first: the seek lands on 12 s, not on the key frame before it.
TEST_F(PlayerTest, FragmentOfAVideoWithFewKeyFrames) {
  ASSERT_TRUE(player_->setFileName(Sample("long.avi")));
  player_->setSelectionStart(12);
  player_->setSelectionEnd(20);
  player_->setCurrentPosition(12);
  QSignalSpy ends(player_, &MediaPlayer::endOfStream);
  double first_position = -1;
  QObject::connect(player_, &MediaPlayer::positionChanged, player_, [&](double seconds) {
    if (first_position < 0) first_position = seconds;
  });
  player_->play();
  ASSERT_TRUE(ends.wait(15000));
  EXPECT_GE(first_position, 11.95);
  EXPECT_LT(first_position, 12.6);
  EXPECT_NEAR(player_->currentPosition(), 20.0, 0.1);
  QTest::qWait(200);
  EXPECT_EQ(ends.count(), 1);
}

// Without a selection end the whole file plays and the end is reported once.
TEST_F(PlayerTest, WholeFileEndsWithEndOfStream) {
  ASSERT_TRUE(player_->setFileName(Sample("tone.wav")));
  player_->setSelectionEnd(player_->duration());
  QSignalSpy ends(player_, &MediaPlayer::endOfStream);
  player_->play();
  ASSERT_TRUE(ends.wait(4000));
  QTest::qWait(200);
  EXPECT_EQ(ends.count(), 1);
  EXPECT_EQ(player_->playState(), PlayState::Stopped);
  // Playing again after the end starts over from the selection start.
  player_->play();
  EXPECT_TRUE(WaitFor(
      [&] { return player_->currentPosition() > 0.05 && player_->currentPosition() < 0.8; }, 2000));
  ASSERT_TRUE(ends.wait(4000));
  EXPECT_EQ(ends.count(), 2);
}

// A new file replaces the one playing (the next frame's media): what the
// control reports is the new file's, also when it is the same file again.
TEST_F(PlayerTest, ReplacingTheFileWhilePlaying) {
  struct Step {
    const char* file;
    double duration;
    bool video;
  };
  const Step steps[] = {{"long.avi", 63.5, true},
                        {"tone.wav", 1.0, false},
                        {"tone.wav", 1.0, false},
                        {"mpeg4.avi", 3.1, true},
                        {"mpeg4.avi", 3.1, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.file);
    ASSERT_TRUE(player_->setFileName(Sample(step.file)));
    EXPECT_NEAR(player_->duration(), step.duration, 0.05);
    EXPECT_EQ(player_->hasVideo(), step.video);
    EXPECT_EQ(player_->playState(), PlayState::Stopped);
    EXPECT_LT(player_->currentPosition(), 0.05);
    player_->play();
    ASSERT_TRUE(WaitFor([&] { return player_->currentPosition() > 0.15; }, 3000));
  }
}

// The load waits in a nested event loop, so a timer may load another file
// meanwhile: the later load wins, the earlier returns false without an error.
TEST_F(PlayerTest, LoadStartedDuringALoadWins) {
  QSignalSpy errors(player_, &MediaPlayer::error);
  bool inner_ran = false, inner_ok = false;
  QTimer::singleShot(0, player_, [&] {
    inner_ran = true;
    inner_ok = player_->setFileName(Sample("tone.wav"));
  });
  const bool outer_ok = player_->setFileName(Sample("long.avi"));
  if (!inner_ran) GTEST_SKIP() << "the backend opened the file before the timer could run";
  EXPECT_TRUE(inner_ok);
  EXPECT_FALSE(outer_ok);
  EXPECT_EQ(player_->fileName(), Sample("tone.wav"));
  EXPECT_TRUE(player_->isLoaded());
  EXPECT_NEAR(player_->duration(), 1.0, 0.05);
  EXPECT_FALSE(player_->hasVideo());
  QTest::qWait(100);
  EXPECT_EQ(errors.count(), 0);
}

TEST_F(PlayerTest, DurationOfALongVideoIsExact) {
  ASSERT_TRUE(player_->setFileName(Sample("long.avi")));
  EXPECT_EQ(QString::number(player_->duration(), 'f', 2), QStringLiteral("63.50"));
  EXPECT_TRUE(player_->hasVideo());
  EXPECT_FALSE(player_->hasAudio());
}

// A play count repeats the selection (or the whole file, as background music
// does); the end of stream comes once, after the last time.
TEST_F(PlayerTest, PlayCountRepeatsTheSelection) {
  struct Case {
    const char* what;
    int count;
    double start;
    double end;  // 0: the whole file
    int min_elapsed_ms;
  };
  const Case cases[] = {
      {"fragment three times", 3, 0.2, 0.45, 600},
      {"whole file twice", 2, 0.0, 0.0, 1800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(player_->setFileName(Sample("tone.wav")));
    player_->setPlayCount(c.count);
    player_->setSelectionStart(c.start);
    player_->setSelectionEnd(c.end);
    player_->setCurrentPosition(c.start);
    QSignalSpy ends(player_, &MediaPlayer::endOfStream);
    int restarts = 0;
    double previous = -1;
    auto watch =
        QObject::connect(player_, &MediaPlayer::positionChanged, player_, [&](double seconds) {
          if (previous >= 0 && seconds < previous - 0.1) ++restarts;
          previous = seconds;
        });
    QElapsedTimer clock;
    clock.start();
    player_->play();
    ASSERT_TRUE(ends.wait(6000));
    QTest::qWait(200);
    QObject::disconnect(watch);
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(restarts, c.count - 1);
    EXPECT_GT(clock.elapsed(), c.min_elapsed_ms);
    EXPECT_NEAR(player_->currentPosition(), c.end > 0 ? c.end : 1.0, 0.08);
  }
}

// A file the backend cannot play, a missing one, and names of things that are
// not files (a folder; a named pipe, whose opening would block) fail the load
// and raise the error event once, within the load bound; the next file plays.
TEST_F(PlayerTest, UnplayableFileRaisesErrorOnce) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString folder = scratch.filePath(QStringLiteral("folder.avi"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QStringList bad = {Sample("garbage.avi"), Sample("no-such-file.wav"), folder};
#ifndef _WIN32
  const QString pipe = scratch.filePath(QStringLiteral("pipe.wav"));
  ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  bad << pipe;
#endif
  for (const QString& file : bad) {
    SCOPED_TRACE(file.toStdString());
    QSignalSpy errors(player_, &MediaPlayer::error);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(player_->setFileName(file));
    EXPECT_LT(clock.elapsed(), MediaPlayer::kDefaultLoadTimeoutMs + 1000);
    EXPECT_EQ(errors.count(), 1);  // raised before setFileName returned
    EXPECT_FALSE(player_->errorText().isEmpty());
    EXPECT_FALSE(player_->isLoaded());
    EXPECT_EQ(player_->duration(), 0.0);
    player_->play();  // nothing to play: stays stopped
    EXPECT_EQ(player_->playState(), PlayState::Stopped);
    QTest::qWait(200);
    EXPECT_EQ(errors.count(), 1);
  }
  // A failed pipeline leaves nothing behind that spoils the next file.
  QSignalSpy errors(player_, &MediaPlayer::error);
  ASSERT_TRUE(player_->setFileName(Sample("tone.wav")));
  player_->play();
  EXPECT_TRUE(WaitFor([&] { return player_->currentPosition() > 0.2; }, 3000));
  EXPECT_EQ(errors.count(), 0);
}

// The watchdog turns a load that does not settle in time into an error.
TEST_F(PlayerTest, LoadWatchdogBoundsTheWait) {
  player_->setLoadTimeoutMs(0);
  QSignalSpy errors(player_, &MediaPlayer::error);
  const bool loaded = player_->setFileName(Sample("video.mp4"));
  // A backend that opens files synchronously settles before the watchdog runs.
  if (loaded) GTEST_SKIP() << "the backend opened the file before the watchdog could fire";
  EXPECT_EQ(errors.count(), 1);
  player_->setLoadTimeoutMs(MediaPlayer::kDefaultLoadTimeoutMs);
  EXPECT_TRUE(player_->setFileName(Sample("video.mp4")));
}

TEST_F(PlayerTest, StopKeepsThePositionAndPlayResumes) {
  ASSERT_TRUE(player_->setFileName(Sample("mpeg4.avi")));
  player_->play();
  ASSERT_TRUE(WaitFor([&] { return player_->currentPosition() > 0.4; }, 3000));
  player_->stop();
  const double stopped_at = player_->currentPosition();
  QTest::qWait(200);
  EXPECT_NEAR(player_->currentPosition(), stopped_at, 0.05);
  player_->play();
  ASSERT_TRUE(WaitFor([&] { return player_->currentPosition() > stopped_at + 0.2; }, 3000));
  EXPECT_GT(player_->currentPosition(), stopped_at);
}

// Keys pressed on the control or any of its parts reach the handler exactly
// once and do not travel on to the window.
TEST_F(PlayerTest, KeysAreForwardedOnce) {
  player_->setControlBar({true, true, true, true, true});
  int window_keys = 0;
  class Counter : public QObject {
   public:
    explicit Counter(int* n) : n_(n) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress) ++*n_;
      return false;
    }
    int* n_;
  } counter(&window_keys);
  window_.installEventFilter(&counter);

  std::vector<int> codes;
  QObject::connect(player_, &MediaPlayer::keyDown, player_,
                   [&](QKeyEvent* event) { codes.push_back(event->key()); });
  QList<QWidget*> parts = player_->findChildren<QWidget*>();
  parts.append(player_);
  ASSERT_GE(parts.size(), 6);
  for (QWidget* part : parts) {
    if (!part->isVisible()) continue;
    SCOPED_TRACE(part->metaObject()->className());
    codes.clear();
    QTest::keyClick(part, Qt::Key_Right);
    QTest::keyClick(part, Qt::Key_Space);
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0], Qt::Key_Right);
    EXPECT_EQ(codes[1], Qt::Key_Space);
  }
  EXPECT_EQ(window_keys, 0);
  window_.removeEventFilter(&counter);
}

// A load that does not settle ends at a key press: abandoned, not failed,
// and the key reaches the control once, after the wait.
TEST_F(PlayerTest, AKeyPressEndsALoadThatDoesNotSettleAndComesAfterIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString stalls = dir.filePath("stalls.mpg");
  ASSERT_TRUE(orv::testing::WriteStallingStream(stalls));
  QApplication::setActiveWindow(&window_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  player_->setFocus();
  QSignalSpy errors(player_, &MediaPlayer::error);
  std::vector<int> keys_during_load, keys;
  bool loading = false;
  QObject::connect(player_, &MediaPlayer::keyDown, player_, [&](QKeyEvent* event) {
    (loading ? keys_during_load : keys).push_back(event->key());
  });
  QTimer::singleShot(100, player_, [&] {
    orv::testing::QueuePlatformKey(window_.windowHandle(), Qt::Key_Escape);
  });
  QElapsedTimer waited;
  waited.start();
  loading = true;
  EXPECT_FALSE(player_->setFileName(stalls));
  loading = false;
  const qint64 ms = waited.elapsed();
  std::printf("load that does not settle, key at 100 ms: setFileName returned after %lld ms\n",
              static_cast<long long>(ms));
  EXPECT_LT(ms, MediaPlayer::kDefaultLoadTimeoutMs / 2);  // the watchdog did not end it
  EXPECT_TRUE(player_->loadAbandoned());
  EXPECT_FALSE(player_->isLoaded());
  EXPECT_EQ(errors.count(), 0);
  EXPECT_TRUE(keys_during_load.empty());
  ASSERT_TRUE(WaitFor([&] { return !keys.empty(); }, 2000));
  QTest::qWait(50);
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Escape}));
  // The next file loads as usual.
  EXPECT_TRUE(player_->setFileName(Sample("tone.wav")));
  EXPECT_FALSE(player_->loadAbandoned());
  EXPECT_EQ(errors.count(), 0);
}

TEST_F(PlayerTest, LostFocusWhenFocusLeavesAllParts) {
  auto* other = new QToolButton(&window_);
  other->setGeometry(330, 0, 40, 40);
  other->setFocusPolicy(Qt::StrongFocus);
  other->show();
  QApplication::setActiveWindow(&window_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  QSignalSpy lost(player_, &MediaPlayer::lostFocus);
  player_->videoSurface()->setFocus();
  player_->setShowTracker(true);
  player_->findChild<QSlider*>()->setFocus();  // focus moves inside the control
  EXPECT_EQ(lost.count(), 0);
  other->setFocus();
  EXPECT_EQ(lost.count(), 1);
}

// The control bar's parts follow the flags, and the picture takes what is left.
TEST_F(PlayerTest, ControlBarPartsFollowTheFlags) {
  ASSERT_TRUE(player_->setFileName(Sample("mpeg4.avi")));
  QTest::qWait(20);
  const int full = player_->videoSurface()->height();
  EXPECT_EQ(full, player_->height());
  player_->setControlBar({true, true, true, true, false});
  QTest::qWait(20);
  EXPECT_LT(player_->videoSurface()->height(), full);
  int visible_buttons = 0;
  for (auto* b : player_->findChildren<QToolButton*>()) visible_buttons += b->isVisible();
  EXPECT_EQ(visible_buttons, 2);  // play/pause and stop, without the seek buttons
  // The tracker has the times beside it; the status bar tells the state.
  QStringList texts;
  for (auto* label : player_->findChildren<QLabel*>())
    if (label->isVisible()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("00:00 / 00:03"))) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Stopped"))) << texts.join('|').toStdString();
  player_->setControlBar({});
  QTest::qWait(20);
  EXPECT_EQ(player_->videoSurface()->height(), full);
}

// A disabled control takes no input from its buttons.
TEST_F(PlayerTest, DisabledControlIgnoresItsButtons) {
  ASSERT_TRUE(player_->setFileName(Sample("tone.wav")));
  player_->setShowControls(true);
  player_->setEnabled(false);
  QToolButton* play = player_->findChildren<QToolButton*>().first();
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_EQ(player_->playState(), PlayState::Stopped);
  player_->setEnabled(true);
  QTest::mouseClick(play, Qt::LeftButton);
  EXPECT_EQ(player_->playState(), PlayState::Playing);
}

}  // namespace
}  // namespace orv::media
