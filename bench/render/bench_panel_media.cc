// The panel's count of a chosen show's missing media, on a show of many
// frames: the real window and panel (offscreen Qt platform unless
// QT_QPA_PLATFORM says otherwise). Prints the time from the choice to the
// panel's line, the longest the UI thread went without running its timers
// meanwhile (the count runs on a thread of its own), and the same count
// run alone.
//
//   bench_panel_media [FRAMES]   (default 20000; every other picture and
//                                 every sound is missing)
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "player/consetshow.h"
#include "player/frmshow.h"
#include "platform/os/os.h"
#include "render/window_render.h"
#include "show/show_media.h"
#include "show/show_set_writer.h"

namespace {

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

bool WriteSet(const std::string& folder, int frames) {
  orv::show::ShowSetWriter w;
  if (!w.Create(folder).ok()) return false;
  orv::show::ShowRecord show;
  show.idshow = 1;
  show.name = "Many";
  if (!w.AddShow(show).ok()) return false;
  for (int i = 1; i <= frames; ++i) {
    orv::show::FrameRecord f;
    f.idshow = 1;
    f.frame = i;
    f.property = "IFileName=photo" + std::to_string(i) + ".jpg\r\nAFileName=song" +
                 std::to_string(i % 50) + ".mp3\r\nDelayShow=4000";
    if (!w.AddFrame(f).ok()) return false;
  }
  for (int i = 2; i <= frames; i += 2)
    if (!w.AddMediaFile("PHOTO" + std::to_string(i) + ".JPG", "x").ok()) return false;
  return w.AddMediaFile("photo1.jpg", "x").ok() && w.Finish().ok();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/set";
  if (!WriteSet(folder, frames)) {
    std::fprintf(stderr, "bench_panel_media: cannot write the show set\n");
    return 1;
  }

  // The longest gap between the ticks of a 1 ms timer on the UI thread.
  QElapsedTimer clock;
  double last = 0, longest = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const double now = Ms(clock);
    longest = std::max(longest, now - last);
    last = now;
  });

  orv::render::ShowRenderer renderer;
  std::string error;
  QElapsedTimer t;
  t.start();
  if (renderer.Open(folder, 1, false, &error) != orv::render::kRenderOk) {
    std::fprintf(stderr, "bench_panel_media: %s\n", error.c_str());
    return 1;
  }
  const double opened = Ms(t);
  clock.start();
  tick.start(1);
  orv::player::consetshow& panel = *renderer.window().ConSetShow;
  while (panel.lblMedia->text().isEmpty() && t.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
  const double line = Ms(t);
  tick.stop();

  QElapsedTimer alone;
  alone.start();
  const orv::show::MediaCount count = orv::show::CountShowMedia(folder, 1, orv::os::SystemOs());
  const double alone_ms = Ms(alone);

  std::printf("show of %d frames: %zu media files, %zu missing\n", frames, count.files,
              count.missing.size());
  std::printf("panel line \"%s\"\n", panel.lblMedia->text().toStdString().c_str());
  std::printf("choice to window opened: %.1f ms; to the line: %.1f ms\n", opened, line);
  std::printf("longest UI-thread stall after the window opened, until the line: %.1f ms\n",
              longest);
  std::printf("the count alone (what the panel's thread does): %.1f ms\n", alone_ms);
  return 0;
}
