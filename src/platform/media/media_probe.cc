#include "platform/media/media_probe.h"

#include "platform/media/local_media_guard.h"
#include "platform/file/file.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoSink>

namespace orv::media {

ProbeResult ProbeMedia(const QString& path, int timeout_ms) {
  ProbeResult result;
  const QFileInfo info(path);
  // Only regular files, checked by the file layer's open routine (which never
  // blocks): opening a pipe or a device would block in the backend.
  if (!file::IsRegularFile(path.toStdString())) {
    result.error =
        info.exists() ? QStringLiteral("not a regular file") : QStringLiteral("file not found");
    return result;
  }
  // No audio output: the probe stays silent. The sink takes the decoded
  // picture so that the video branch is built as in real playback.
  InstallLocalMediaGuard();
  QMediaPlayer player;
  QVideoSink sink;
  player.setVideoOutput(&sink);
  QEventLoop wait;
  bool settled = false;
  QObject::connect(
      &player, &QMediaPlayer::mediaStatusChanged, &wait, [&](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
            status == QMediaPlayer::InvalidMedia) {
          if (status == QMediaPlayer::InvalidMedia && result.error.isEmpty())
            result.error = player.errorString().isEmpty() ? QStringLiteral("invalid media")
                                                          : player.errorString();
          settled = true;
          wait.quit();
        }
      });
  QObject::connect(&player, &QMediaPlayer::errorOccurred, &wait,
                   [&](QMediaPlayer::Error error, const QString& text) {
                     if (error == QMediaPlayer::NoError) return;
                     if (result.error.isEmpty())
                       result.error = text.isEmpty() ? QStringLiteral("error") : text;
                     settled = true;
                     wait.quit();
                   });
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, &wait, [&] {
    if (result.error.isEmpty()) result.error = QStringLiteral("timed out");
    wait.quit();
  });
  player.setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
  if (!settled) {
    watchdog.start(timeout_ms);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (result.error.isEmpty()) {
    result.has_audio = player.hasAudio();
    result.has_video = player.hasVideo();
    result.duration = player.duration() / 1000.0;
    result.playable = result.has_audio || result.has_video;
    if (!result.playable) result.error = QStringLiteral("no stream that can be decoded");
  }
  player.setSource(QUrl());
  return result;
}

}  // namespace orv::media
