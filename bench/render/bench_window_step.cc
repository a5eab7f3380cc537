// Step latency of the show window: from the step timer's firing to the final
// paint of a 6000 x 4000 JPEG in a full-screen window on a 1920 x 1080
// offscreen screen (the output names the screen, window and picture sizes it
// really had), through the real frmShow and sequencer on a real show set.
// It times the step alone: the 100 ms a key defers its step and the pause of
// Start are outside it (bench_user_wait times those, from the key).
//
//   cold: the picture was never decoded (the decoder's cache is empty and
//         nothing is being decoded ahead);
//   prefetched: the first showing of a photo that the window decoded ahead
//         while the frame before it was on screen;
//   warm: the picture is in the cache (the show came back to it);
//   naive: full decode, then scale, then paint, with no window logic at all.
//
// Each step includes the fixed 50 ms pause the playback step makes before it
// presents a frame; the figures are also printed without it.
// Optional argument: repetitions (5).
#include <QApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdlib>

#include "photo.h"
#include "platform/imaging/image_decoder.h"
#include "platform/imaging/image_surface.h"
#include "player/frmshow.h"
#include "show/show_set_writer.h"
#include "render/window_render.h"

namespace {

using orv::imaging::bench::Median;
using orv::imaging::bench::Ms;

constexpr double kStepPauseMs = 50;

// From the step (what the step timer's timeout runs) to the picture painted.
double Step(orv::player::frmShow& w) {
  QElapsedTimer clock;
  clock.start();
  w.seq().mstep2();
  w.seq().ArmStepTimer(false, 0);
  while (w.LEAD->WaitingForPicture()) {
    QEventLoop loop;
    QObject::connect(w.LEAD, &orv::imaging::ImageSurface::PresentationFinished, &loop,
                     &QEventLoop::quit);
    QObject::connect(w.LEAD, &orv::imaging::ImageSurface::LoadFailed, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  if (w.LEAD->TransitionRunning()) w.LEAD->FinishTransition();
  w.LEAD->repaint();
  return clock.nsecsElapsed() / 1e6;
}

double Naive(QWidget& target, const QString& file) {
  QElapsedTimer clock;
  clock.start();
  QImageReader reader(file);
  const QImage full = reader.read();
  const QImage shown = full.scaled(target.size() * target.devicePixelRatioF(), Qt::KeepAspectRatio,
                                   Qt::SmoothTransformation);
  QImage frame(target.size(), QImage::Format_RGB32);
  frame.fill(Qt::black);
  {
    QPainter p(&frame);
    p.drawImage(QPoint((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2),
                shown);
  }
  target.repaint();
  return clock.nsecsElapsed() / 1e6;
}

// Lets the window's look ahead of the last step run out, then empties the
// cache: the next step starts from nothing decoded.
void Forget(orv::imaging::ImageDecoder& decoder) {
  QEventLoop loop;
  QTimer::singleShot(150, &loop, &QEventLoop::quit);
  loop.exec();
  decoder.WaitForIdle();
  decoder.Clear();
}

QString Ratio(double a, double b) { return QString::number(100.0 * a / b, 'f', 1) + " %"; }

}  // namespace

int main(int argc, char** argv) {
  QTemporaryFile screen_config;
  // Plain offscreen has an 800 x 600 screen: the figures are for 1920 x 1080.
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen") qunsetenv("QT_QPA_PLATFORM");
  if (!orv::render::UseOffscreenScreen(QSize(1920, 1080), &screen_config)) return 1;
  QApplication app(argc, argv);
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTextStream out(stdout);
  QTemporaryDir dir;
  out << "generating two 6000 x 4000 JPEGs...\n";
  out.flush();
  const QString photos = dir.path() + "/photos";
  QDir().mkpath(photos);
  QStringList files;
  for (int i = 0; i < 2; ++i)
    files << orv::imaging::bench::WritePhoto(photos, QString("p%1.jpg").arg(i), 6000, 4000, i);

  // A looping show of the two photos, plainly painted (effect 1000).
  const std::string folder = (dir.path() + "/set/").toStdString();
  orv::show::ShowSetWriter writer;
  orv::show::ShowRecord show;
  show.idshow = 1;
  show.name = "Photos";
  if (!writer.Create(folder).ok() || !writer.AddShow(show).ok()) return 1;
  for (int i = 0; i < 2; ++i) {
    QFile f(files[i]);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    const std::string name = QString("p%1.jpg").arg(i).toStdString();
    if (!writer.AddMediaFile(name, f.readAll().toStdString()).ok()) return 1;
    orv::show::FrameRecord frame;
    frame.idshow = 1;
    frame.frame = i + 1;
    // No description line: the picture has the whole full-screen window.
    frame.property =
        "IFileName=" + name + "\r\nShowEffect=1000\r\nDelayShow=3000\r\nDescriptionOn=No";
    if (!writer.AddFrame(frame).ok()) return 1;
  }
  if (!writer.Finish().ok()) return 1;

  orv::render::ShowRenderer renderer;
  std::string error;
  if (renderer.Open(folder, 1, /*fullscreen=*/true, &error) != orv::render::kRenderOk ||
      renderer.PlayTo(2, &error) != orv::render::kRenderOk) {
    out << "cannot play the show: " << QString::fromStdString(error) << "\n";
    return 1;
  }
  orv::player::frmShow& w = renderer.window();
  // Loop on from here: the show comes back to its first photo (the renderer
  // played it without loop, which marked the last frame as the end).
  w.seq().SetOption(&orv::playback::PlaybackOptions::rlloopon, true);
  w.seq().KeepPlaying();
  orv::imaging::ImageDecoder& decoder = *w.LEAD->decoder();

  std::vector<double> cold, prefetched, warm, naive;
  for (int r = 0; r < reps; ++r) {
    // Both photos once from an empty cache.
    Forget(decoder);
    cold.push_back(Step(w));
    Forget(decoder);
    cold.push_back(Step(w));
    // A photo decoded ahead: the step before it shows the other one from an
    // empty cache, and its look ahead finishes while that frame is on screen.
    Forget(decoder);
    Step(w);
    decoder.WaitForIdle();
    prefetched.push_back(Step(w));
    // Both again, with the show coming back to them.
    warm.push_back(Step(w));
    warm.push_back(Step(w));
    naive.push_back(Naive(*w.LEAD, files[r % 2]));
  }
  const double c = Median(cold), p = Median(prefetched), h = Median(warm), n = Median(naive);
  const QSize screen = QGuiApplication::primaryScreen()->size();
  out << "window step latency from the step timer's firing (no key deferral, no Start pause), "
      << "6000x4000 JPEG, screen " << screen.width() << "x" << screen.height() << ", window "
      << w.width() << "x" << w.height() << (w.isFullScreen() ? " full screen" : " windowed")
      << ", picture shown at " << w.LEAD->width() << "x" << w.LEAD->height() << " (median of "
      << reps << ")\n";
  out << "  warm cache:                       " << Ms(h)
      << "   without the step's 50 ms pause: " << Ms(h - kStepPauseMs) << "\n";
  out << "  cold cache (display-size decode): " << Ms(c)
      << "   without the pause: " << Ms(c - kStepPauseMs) << "\n";
  out << "  prefetched (decoded ahead):       " << Ms(p)
      << "   without the pause: " << Ms(p - kStepPauseMs) << "\n";
  out << "  naive (full decode, then scale):  " << Ms(n) << "\n";
  out << "  warm / naive: " << Ratio(h, n) << "   without the pause: " << Ratio(h - kStepPauseMs, n)
      << "   (aim: under 5 %)\n";
  out << "  prefetched / naive: " << Ratio(p, n)
      << "   without the pause: " << Ratio(p - kStepPauseMs, n) << "\n";
  out << "  cold / naive: " << Ratio(c, n) << "   without the pause: " << Ratio(c - kStepPauseMs, n)
      << "\n";
  out << "  decodes: " << decoder.decode_count() << ", cache hits: " << decoder.hit_count() << "\n";
  return 0;
}
