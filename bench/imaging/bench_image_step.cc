// Step latency of a 6000 x 4000 JPEG in a 1920 x 1080 full-screen surface:
// from the step (the timer's firing) to the final paint, with the picture
// already decoded by a prefetch (warm), decoded on demand at display size
// (cold), and the naive way (full decode, then scale, then paint).
//
// Run with QT_QPA_PLATFORM=offscreen. Optional argument: repetitions (5).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include "photo.h"
#include "platform/imaging/image_surface.h"

using namespace orv::imaging;
using orv::imaging::bench::Median;
using orv::imaging::bench::Ms;

namespace {

// One step: load, paint on, wait for the picture, paint it.
double Step(ImageSurface& surface, const QString& file) {
  QElapsedTimer clock;
  clock.start();
  surface.SetEnablePaint(false);
  surface.GetFileInfo(file);
  surface.Load(file);
  surface.SetEnablePaint(true);
  surface.ForceRepaint();
  if (surface.WaitingForPicture()) {
    QEventLoop loop;
    QObject::connect(&surface, &ImageSurface::PresentationFinished, &loop, &QEventLoop::quit);
    QObject::connect(&surface, &ImageSurface::LoadFailed, &loop, &QEventLoop::quit);
    loop.exec();
  }
  surface.repaint();
  return clock.nsecsElapsed() / 1e6;
}

// The way a viewer without a display-size decode does it.
double Naive(QWidget& target, const QString& file) {
  QElapsedTimer clock;
  clock.start();
  QImageReader reader(file);
  QImage full = reader.read();
  QImage shown = full.scaled(target.size() * target.devicePixelRatioF(), Qt::KeepAspectRatio,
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

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int reps = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  QTemporaryDir dir;
  QTextStream out(stdout);
  out << "generating 6000 x 4000 JPEGs...\n";
  out.flush();
  QStringList files;
  for (int i = 0; i < 2; ++i)
    files << bench::WritePhoto(dir.path(), QString("p%1.jpg").arg(i), 6000, 4000, i);

  // The window as the show lays it out: the surface sized to the fitted
  // picture (3:2 in 16:9 gives 1620 x 1080), centred in the full screen.
  QWidget window;
  window.setGeometry(0, 0, 1920, 1080);
  ImageDecoder decoder(nullptr, 6);
  auto* surface_in_window = new ImageSurface(&window, &decoder);
  ImageSurface& surface = *surface_in_window;
  surface.SetPaintEffect(kEffectNone);
  surface.setGeometry(150, 0, 1620, 1080);
  window.show();
  app.processEvents();

  std::vector<double> warm, cold, naive;
  // Each round: picture 0 cold, then picture 1 prefetched while 0 is on
  // screen and shown warm; the screen never already shows the one asked for.
  for (int r = 0; r < reps; ++r) {
    decoder.Clear();
    cold.push_back(Step(surface, files[0]));
    surface.Prefetch(files[1], surface.size(), QRect(), true);
    decoder.WaitForIdle();
    warm.push_back(Step(surface, files[1]));
    naive.push_back(Naive(surface, files[r % 2]));
  }
  const double w = Median(warm), c = Median(cold), n = Median(naive);
  out << "step latency, 6000x4000 JPEG in a 1920x1080 window, shown at 1620x1080 (median of "
      << reps << ", dpr " << surface.devicePixelRatioF() << ")\n";
  out << "  warm cache (prefetched):         " << Ms(w) << "\n";
  out << "  cold cache (display-size decode): " << Ms(c) << "\n";
  out << "  naive (full decode, then scale):  " << Ms(n) << "\n";
  out << "  warm / naive: " << QString::number(100.0 * w / n, 'f', 2) << " %   (aim: under 5 %)\n";
  out << "  cold / naive: " << QString::number(100.0 * c / n, 'f', 1) << " %\n";
  out << "  decodes: " << decoder.decode_count() << ", cache hits: " << decoder.hit_count() << "\n";
  return 0;
}
