// The media backend keeps to local files: playlists, manifests, session
// descriptions and reference movies that name a listener on 127.0.0.1 are
// media that cannot be played, with a reason, and the listener is never
// reached; a film whose pictures are too large is refused before a picture
// is decoded. Both through the probe and through the player control.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "../../support/network_media.h"
#include "platform/media/local_media_guard.h"
#include "platform/media/media_player.h"
#include "platform/media/media_probe.h"

namespace orv::media {
namespace {

void Spin(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Write(const QString& path, const std::string& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                                             static_cast<qint64>(bytes.size());
}

// Each kind saved under the names of a film, a sound and a MPEG file (the
// backend finds the kind by content): the probe says it cannot be played and
// why, the player control raises its error, and nothing reaches the listener
// while both try and for a while after.
TEST(LocalMediaGuard, NetworkMediaAreUnplayableAndReachNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const testing::NetworkMedium& medium : testing::NetworkMedia()) {
    SCOPED_TRACE(medium.kind);
    testing::LoopbackListener listener;
    ASSERT_TRUE(listener.ok());
    for (const char* name : {"x.avi", "x.wav", "x.mpg"}) {
      SCOPED_TRACE(name);
      const QString path = dir.filePath(QString::fromLatin1(name));
      ASSERT_TRUE(Write(path, medium.make(listener.port())));
      const ProbeResult probed = ProbeMedia(path);
      EXPECT_FALSE(probed.playable);
      EXPECT_FALSE(probed.error.isEmpty());
      if (medium.kind_in_reason) {
        EXPECT_TRUE(probed.error.contains(QLatin1String(medium.kind)))
            << probed.error.toStdString();
      }

      MediaPlayer player;
      player.setLoadTimeoutMs(3000);
      QSignalSpy errors(&player, &MediaPlayer::error);
      const bool loaded = player.setFileName(path);
      player.play();
      Spin(300);
      EXPECT_FALSE(loaded && player.playState() == PlayState::Playing && errors.isEmpty());
      ASSERT_FALSE(errors.isEmpty());
      if (medium.kind_in_reason) {
        EXPECT_TRUE(errors[0][0].toString().contains(medium.kind));
      }
    }
    Spin(700);
    EXPECT_EQ(listener.reached(), 0) << "first request: " << listener.first_request();
  }
}

// A 16000 x 16000 MJPEG film (256 M pixels; each picture would take 384 MB
// decoded, several of them in flight): refused at its size by the probe and
// by the player control, with the size in the reason.
TEST(LocalMediaGuard, FilmsWithTooLargePicturesAreRefusedWithTheirSize) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg is needed";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString huge = dir.filePath("huge.avi");
  ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                         "color=c=gray:s=16000x16000:d=1:r=1", "-c:v", "mjpeg",
                                         "-q:v", "31", huge}),
            0);
  const ProbeResult probed = ProbeMedia(huge);
  EXPECT_FALSE(probed.playable);
  EXPECT_TRUE(probed.error.contains("16000 x 16000")) << probed.error.toStdString();

  MediaPlayer player;
  QSignalSpy errors(&player, &MediaPlayer::error);
  EXPECT_FALSE(player.setFileName(huge));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0][0].toString().contains("16000 x 16000"))
      << errors[0][0].toString().toStdString();

  // The bound is the pictures' one, on width x height: a wide film of a
  // common area stays playable.
  EXPECT_EQ(kMaxFilmPixels, int64_t{1} << 27);
  const QString small = dir.filePath("wide.avi");
  ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                         "color=c=gray:s=4096x64:d=1:r=2", "-c:v", "mjpeg", small}),
            0);
  const ProbeResult wide = ProbeMedia(small);
  EXPECT_TRUE(wide.playable) << wide.error.toStdString();
}

}  // namespace
}  // namespace orv::media
