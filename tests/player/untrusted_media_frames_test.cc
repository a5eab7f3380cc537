// The show window on media a received set may hold that must be neither
// followed nor decoded: a playlist naming a listener on 127.0.0.1 as a
// frame's film, its sound and the show's music, and a film of huge pictures.
// Each is a medium that cannot be shown, with its reason; the show goes on,
// and the listener is never reached.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <string>
#include <vector>

#include "../support/network_media.h"
#include "platform/media/media_player.h"
#include "player/frmshow.h"
#include "player_fakes.h"

namespace orv::player {
namespace {

using testing::TestFrame;

class UntrustedMediaFramesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    media = settings.folder() + "/SOURCE/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(media)));
  }
  void Put(const std::string& name, const std::string& bytes) {
    QFile f(QString::fromStdString(media + name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  // Plays show 1 (a film frame, a sound frame, a last frame of 5 s) with
  // `music` as its music, until the last frame; the failures the window
  // logged, as "kind file: details".
  std::vector<std::string> PlayToTheLastFrame(const std::string& film, const std::string& sound,
                                              const std::string& music) {
    TestFrame f1;
    f1.recno = 1;
    f1.attribute = "VI";
    f1.video = film;
    f1.image = "none.jpg";
    TestFrame f2;
    f2.recno = 2;
    f2.delay = 300;
    f2.image = "none.jpg";
    f2.sound = !sound.empty();
    f2.audio = sound;
    TestFrame f3;
    f3.recno = 3;
    f3.delay = 5000;
    set.AddShow({1, "A", "", ""}, {f1, f2, f3});
    set.SetMusic(1, show::ShowMusic{true, music, 0});
    frmShow w(&set);
    std::vector<std::string> failures;
    w.media_failures().set_observer([&](std::string_view kind, const std::string& file,
                                        std::string_view, const std::string& details) {
      failures.push_back(std::string(kind) + " " +
                         QFileInfo(QString::fromStdString(file)).fileName().toStdString() + ": " +
                         details);
    });
    w.set_screensaver(std::make_unique<testing::RecordingScreenSaver>());
    w.seq().SetMediaFolder(media);
    w.mnewmode(playback::WindowMode::kPanel);
    w.seq().rnidshow_assign(1);
    w.seq().SetOption(&playback::PlaybackOptions::rlautorepeat, true);
    w.seq().SetOption(&playback::PlaybackOptions::rlloopon, false);
    w.seq().SetBackgroundMusicWanted(!music.empty());  // the panel's "Musical support"
    w.mnewmode(playback::WindowMode::kShow);
    w.mstart();
    w.mbgrsound();  // as the panel's start does with "Musical support" on
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.seq().state().rnshowpointer == 3; }, 15000))
        << "at frame " << w.seq().state().rnshowpointer;
    QTest::qWait(500);
    w.seq().ArmStepTimer(false, 0);
    return failures;
  }

  testing::SettingsFixture settings;
  testing::FakeShowSet set;
  std::string media;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

bool Has(const std::vector<std::string>& lines, const std::string& start, const std::string& part) {
  for (const std::string& l : lines)
    if (l.rfind(start, 0) == 0 && l.find(part) != std::string::npos) return true;
  return false;
}

TEST_F(UntrustedMediaFramesTest, APlaylistAsFilmSoundAndMusicIsSkippedAndReachesNothing) {
  ::orv::testing::LoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  const std::string playlist = ::orv::testing::HlsPlaylist(listener.port());
  Put("net.avi", playlist);
  Put("net.wav", playlist);
  Put("net.mp3", playlist);
  const std::vector<std::string> failures = PlayToTheLastFrame("net.avi", "net.wav", "net.mp3");
  EXPECT_TRUE(Has(failures, "video or sound net.avi", "HLS playlist")) << Joined(failures);
  EXPECT_TRUE(Has(failures, "video or sound net.wav", "HLS playlist")) << Joined(failures);
  EXPECT_TRUE(Has(failures, "music net.mp3", "HLS playlist")) << Joined(failures);
  EXPECT_EQ(listener.reached(), 0) << "first request: " << listener.first_request();
}

TEST_F(UntrustedMediaFramesTest, AFilmOfHugePicturesIsSkippedWithItsSize) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg is needed";
  ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                         "color=c=gray:s=16000x16000:d=1:r=1", "-c:v", "mjpeg",
                                         "-q:v", "31", QString::fromStdString(media + "huge.avi")}),
            0);
  const std::vector<std::string> failures = PlayToTheLastFrame("huge.avi", "", "");
  EXPECT_TRUE(Has(failures, "video or sound huge.avi", "16000 x 16000")) << Joined(failures);
}

}  // namespace
}  // namespace orv::player
