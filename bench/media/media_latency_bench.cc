// How long a frame's media takes to start: from the step (load + play) and
// from play() alone to the first video frame painted, and to the first audio
// output buffer (the first advance of the playing position, which the sink's
// clock drives once it renders sound). Prints min / median / max over runs.
//
//   bench_media_latency [VIDEO [AUDIO]] [--runs N]
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/media/media_player.h"
#include "platform/media/video_surface.h"

namespace {

using orv::media::MediaPlayer;

struct Figures {
  std::vector<double> ms;
  void print(const char* what) const {
    if (ms.empty()) {
      std::printf("%-46s no result\n", what);
      return;
    }
    // The first run opens the decoders and the sinks for the first time: shown apart.
    std::vector<double> s(ms.begin() + (ms.size() > 1 ? 1 : 0), ms.end());
    std::sort(s.begin(), s.end());
    std::printf("%-46s first %7.1f | then min %7.1f  median %7.1f  max %7.1f ms (%zu runs)\n", what,
                ms.front(), s.front(), s[s.size() / 2], s.back(), s.size());
  }
};

// Runs events until `signal` of `sender` fires or `timeout_ms` passes; returns
// the elapsed time of `clock` when it fired, or -1.
template <typename Sender, typename Signal>
double WaitFor(Sender* sender, Signal signal, const QElapsedTimer& clock, int timeout_ms) {
  QEventLoop loop;
  double at = -1;
  auto c = QObject::connect(sender, signal, &loop, [&] {
    if (at < 0) at = clock.nsecsElapsed() / 1e6;
    loop.quit();
  });
  QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(c);
  return at;
}

// Polls the position every millisecond until it moves past 0: the pipeline's
// clock, which the audio sink provides, runs once the first buffer is out.
double WaitForPosition(MediaPlayer* player, const QElapsedTimer& clock, int timeout_ms) {
  QEventLoop loop;
  double at = -1;
  QTimer poll;
  poll.setTimerType(Qt::PreciseTimer);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (player->currentPosition() > 0.0005) {
      at = clock.nsecsElapsed() / 1e6;
      loop.quit();
    }
  });
  poll.start(1);
  QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
  loop.exec();
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString video = QStringLiteral(ORV_MEDIA_SAMPLES "/mpeg4.avi");
  QString audio = QStringLiteral(ORV_MEDIA_SAMPLES "/tone.wav");
  int runs = 10;
  QStringList files;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
      runs = std::max(1, args[++i].toInt());
    else
      files << args[i];
  }
  if (files.size() > 0) video = files[0];
  if (files.size() > 1) audio = files[1];

  QWidget window;
  window.resize(640, 480);
  auto* player = new MediaPlayer(&window);
  player->setGeometry(0, 0, 640, 480);
  window.show();

  Figures step_to_frame, play_to_frame, load, step_to_sound, play_to_sound;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer clock;
    clock.start();
    if (!player->setFileName(video)) {
      std::fprintf(stderr, "cannot play %s: %s\n", qPrintable(video),
                   qPrintable(player->errorText()));
      return 1;
    }
    const double loaded = clock.nsecsElapsed() / 1e6;
    QElapsedTimer from_play;
    from_play.start();
    player->play();
    const double frame =
        WaitFor(player->videoSurface(), &orv::media::VideoSurface::firstFramePainted, clock, 3000);
    if (frame >= 0) {
      load.ms.push_back(loaded);
      step_to_frame.ms.push_back(frame);
      play_to_frame.ms.push_back(frame - loaded);
    }
    player->stop();

    clock.restart();
    if (!player->setFileName(audio)) {
      std::fprintf(stderr, "cannot play %s: %s\n", qPrintable(audio),
                   qPrintable(player->errorText()));
      return 1;
    }
    const double audio_loaded = clock.nsecsElapsed() / 1e6;
    player->play();
    const double sound = WaitForPosition(player, clock, 3000);
    if (qEnvironmentVariableIsSet("ORV_BENCH_VERBOSE"))
      std::printf("run %d: audio loaded at %.1f ms, sound at %.1f ms\n", run, audio_loaded, sound);
    if (sound >= 0) {
      step_to_sound.ms.push_back(sound);
      play_to_sound.ms.push_back(sound - audio_loaded);
    }
    player->stop();
  }
  std::printf("video %s\naudio %s\n", qPrintable(video), qPrintable(audio));
  load.print("load of the video (setFileName)");
  step_to_frame.print("step -> first video frame painted");
  play_to_frame.print("play() -> first video frame painted");
  step_to_sound.print("step -> first audio buffer (position moves)");
  play_to_sound.print("play() -> first audio buffer (position moves)");
  std::printf("aim: under 300 ms from the step\n");
  return 0;
}
