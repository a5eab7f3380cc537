// The chosen show's background music on the window's second media player,
// with the real backend on the small sound files of the media tests.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "platform/media/media_player.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "player_fakes.h"

namespace orv::player {
namespace {

using testing::TestFrame;

constexpr int kEsc = 27;

class BgrSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media = std::string(ORV_SOURCE_DIR) + "/tests/platform/media/data/";
    if (!QFile::exists(QString::fromStdString(media + "tone.wav")))
      GTEST_SKIP() << "the media samples are not there";
  }
  // A window on one show of three frames of `delay` ms whose music is
  // `music`, in panel mode.
  frmShow& Window(const std::string& music, int volume = -1500, int delay = 5000) {
    std::vector<TestFrame> frames;
    for (uint32_t r = 1; r <= 3; ++r) {
      TestFrame f;
      f.recno = r;
      f.delay = delay;
      frames.push_back(f);
    }
    set.AddShow({1, "A", "", ""}, std::move(frames));
    set.SetMusic(1, show::ShowMusic{true, music, volume});
    window = std::make_unique<frmShow>(&set);
    window->set_screensaver(std::make_unique<testing::RecordingScreenSaver>());
    window->seq().SetMediaFolder(media);
    window->mnewmode(playback::WindowMode::kPanel);
    window->seq().rnidshow_assign(1);
    return *window;
  }
  void StartShow() {
    window->seq().SetOption(&playback::PlaybackOptions::rlautorepeat, true);
    window->seq().SetOption(&playback::PlaybackOptions::rlloopon, false);
    window->mnewmode(playback::WindowMode::kShow);
    window->mstart();
  }
  bool Playing() const { return window->oleBgrSound->playState() == media::PlayState::Playing; }

  testing::SettingsFixture settings;
  std::string media;
  testing::FakeShowSet set;
  std::unique_ptr<frmShow> window;
};

TEST_F(BgrSoundTest, PlaysTheShowsMusicAtItsVolumeRepeatedWithTheFocusOnTheFocusButton) {
  frmShow& w = Window("tone.wav", -1500);
  StartShow();
  w.mbgrsound();
  EXPECT_EQ(w.oleBgrSound->fileName().toStdString(), media + "tone.wav");
  EXPECT_EQ(w.oleBgrSound->volume(), -1500);
  EXPECT_EQ(w.oleBgrSound->playCount(), 10000);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(w.focusWidget(), w.cmdForgery);
  // The start put the player out of sight and show mode took its input away.
  EXPECT_EQ(w.oleBgrSound->x(), -20000);
  EXPECT_FALSE(w.oleBgrSound->isEnabled());

  // The tune is shorter than a second: it starts over instead of ending.
  const double length = w.oleBgrSound->duration();
  ASSERT_GT(length, 0.0);
  ASSERT_LT(length, 1.5);
  QSignalSpy ends(w.oleBgrSound, &media::MediaPlayer::endOfStream);
  QTest::qWait(static_cast<int>(length * 1000) + 700);
  EXPECT_EQ(ends.count(), 0);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(w.seq().state().rnshowpointer, 1);  // the music does not move the show
}

TEST_F(BgrSoundTest, NothingPlaysWithoutAWishAFileOrAPlayableFile) {
  struct Case {
    const char* name;
    std::string music;
    bool wanted;
  };
  const Case cases[] = {
      {"the music is not wanted", "tone.wav", false},
      {"the show names no music", "", true},
      {"the file is missing", "missing.wav", true},
      {"the backend cannot play the file", "garbage.avi", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set = testing::FakeShowSet();
    frmShow& w = Window(c.music);
    w.seq().SetBackgroundMusicWanted(c.wanted);
    StartShow();
    w.mbgrsound();
    EXPECT_FALSE(Playing());
    if (c.music != "garbage.avi") {
      EXPECT_TRUE(w.oleBgrSound->fileName().isEmpty());
    }
    EXPECT_EQ(w.seq().state().rnshowpointer, 1);  // the show goes on
    EXPECT_TRUE(w.seq().step_timer_enabled());
    window.reset();
  }
}

TEST_F(BgrSoundTest, TheLoadedMusicIsNotStartedAgainWhateverTheCaseOfItsName) {
  frmShow& w = Window("tone.wav");
  StartShow();
  w.mbgrsound();
  ASSERT_TRUE(Playing());
  w.oleBgrSound->stop();
  // The same name in other letters (no such file exists) is the same music.
  QString upper = QString::fromStdString(w.seq().state().rcbgrsound).toUpper();
  w.seq().SetBackgroundMusic(upper.toStdString());
  w.mbgrsound();
  EXPECT_FALSE(Playing());
  EXPECT_EQ(w.oleBgrSound->fileName().toStdString(), media + "tone.wav");
}

TEST_F(BgrSoundTest, TheShowsOwnEndBackInThePanelStopsTheMusic) {
  frmShow& w = Window("tone.wav", -1500, 60);
  StartShow();
  w.mbgrsound();
  ASSERT_TRUE(Playing());
  // Three frames of 60 ms without loop: the show ends by itself.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return w.seq().state().rnmodeshow == playback::WindowMode::kPanel; }, 3000));
  EXPECT_FALSE(Playing());
}

TEST_F(BgrSoundTest, EscInTheShowAndTheWindowsReleaseStopTheMusic) {
  frmShow& w = Window("tone.wav");
  StartShow();
  w.mbgrsound();
  ASSERT_TRUE(Playing());
  w.seq().KeyPress(kEsc, 0);
  EXPECT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kPanel);
  EXPECT_FALSE(Playing());

  StartShow();
  w.oleBgrSound->play();
  ASSERT_TRUE(Playing());
  w.release();
  EXPECT_FALSE(Playing());
}

// Start in the panel plays the show's music (as mbgrsound does: its volume,
// repeated) only when the settings file says BackgroundMusic=Yes; a flag is
// true when it begins with an upper-case Y. The key is read, never added.
TEST_F(BgrSoundTest, StartPlaysTheMusicOnlyWhenTheSettingsSayBackgroundMusicYes) {
  struct Case {
    const char* name;
    const char* stored;  // nullptr: the key is absent
    bool plays;
  };
  // The absent key first: the later cases write it.
  const Case cases[] = {
      {"absent", nullptr, false},
      {"No", "No", false},
      {"lower-case yes", "yes", false},
      {"Yes", "Yes", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored != nullptr) settings.Set("BackgroundMusic", c.stored);
    set = testing::FakeShowSet();
    frmShow& w = Window("tone.wav", -1500);
    w.ConSetShow->cmdStart->click();
    ASSERT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kShow);
    EXPECT_EQ(Playing(), c.plays);
    if (c.plays) {
      EXPECT_EQ(w.oleBgrSound->fileName().toStdString(), media + "tone.wav");
      EXPECT_EQ(w.oleBgrSound->volume(), -1500);
      EXPECT_EQ(w.oleBgrSound->playCount(), 10000);
    } else {
      EXPECT_TRUE(w.oleBgrSound->fileName().isEmpty());
    }
    EXPECT_EQ(w.seq().state().rnshowpointer, 1);
    if (c.stored == nullptr) {
      QFile ini(QString::fromStdString(settings.ini_path()));
      ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
      EXPECT_FALSE(ini.readAll().contains("BackgroundMusic"));
    }
    window.reset();
  }
}

// Every Start plays the music again from its beginning, although the
// player still holds the file the last show stopped; a show without music
// stays silent.
TEST_F(BgrSoundTest, EveryStartPlaysTheMusicAgainAndAShowWithoutMusicIsSilent) {
  settings.Set("BackgroundMusic", "Yes");
  frmShow& w = Window("tone.wav");
  w.ConSetShow->cmdStart->click();
  ASSERT_TRUE(Playing());
  w.seq().KeyPress(kEsc, 0);
  ASSERT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kPanel);
  ASSERT_FALSE(Playing());
  w.ConSetShow->cmdStart->click();
  ASSERT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kShow);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(w.oleBgrSound->fileName().toStdString(), media + "tone.wav");
  EXPECT_LT(w.oleBgrSound->currentPosition(), 0.3);
  w.seq().KeyPress(kEsc, 0);
  window.reset();

  set = testing::FakeShowSet();
  frmShow& silent = Window("");
  silent.ConSetShow->cmdStart->click();
  ASSERT_EQ(silent.seq().state().rnmodeshow, playback::WindowMode::kShow);
  EXPECT_FALSE(Playing());
}

}  // namespace
}  // namespace orv::player
