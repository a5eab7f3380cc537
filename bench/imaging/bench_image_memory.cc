// Peak memory while a show of 200 photos of 6000 x 4000 loops three times
// through a 1920 x 1080 surface, each step prefetching the next picture as
// the window does. Prints the peak resident size per loop.
//
// Run with QT_QPA_PLATFORM=offscreen. Optional arguments: frames (200), loops (3).
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include "photo.h"
#include "platform/imaging/image_surface.h"

using namespace orv::imaging;

namespace {

// Resident and peak resident size in MB, from the kernel's process status.
double StatusMb(const char* key) {
#ifdef __linux__
  QFile f("/proc/self/status");
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.startsWith(key))
      return line.mid(qstrlen(key)).trimmed().split(' ').front().toDouble() / 1024.0;
  }
#endif
  (void)key;
  return -1;
}

// Starts a new peak measurement (Linux: "5" resets the peak resident size).
void ResetPeak() {
#ifdef __linux__
  QFile f("/proc/self/clear_refs");
  if (f.open(QIODevice::WriteOnly)) f.write("5");
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int frames = argc > 1 ? std::max(2, atoi(argv[1])) : 200;
  const int loops = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
  QTextStream out(stdout);
  QTemporaryDir dir;
  // Eight distinct photos under `frames` names: each name is its own cache entry.
  out << "generating photos...\n";
  out.flush();
  QStringList sources;
  for (int i = 0; i < 8; ++i)
    sources << bench::WritePhoto(dir.path(), QString("src%1.jpg").arg(i), 6000, 4000, i);
  QStringList files;
  for (int i = 0; i < frames; ++i) {
    const QString name = dir.path() + QString("/frame%1.jpg").arg(i, 3, 10, QChar('0'));
#ifdef _WIN32
    QFile::copy(sources[i % sources.size()], name);  // links there are shortcut files
#else
    QFile::link(sources[i % sources.size()], name);
#endif
    files << name;
  }

  ImageDecoder decoder;
  ImageSurface surface(nullptr, &decoder);
  surface.SetPaintEffect(12000);  // fades, as a show would
  surface.SetEffectDelay(1);
  surface.SetEffectGrain(400);
  surface.setGeometry(0, 0, 1920, 1080);
  surface.show();
  app.processEvents();
  out << "start: resident " << QString::number(StatusMb("VmRSS:"), 'f', 1) << " MB\n";

  for (int loop = 1; loop <= loops; ++loop) {
    ResetPeak();
    for (int i = 0; i < frames; ++i) {
      surface.SetEnablePaint(false);
      surface.GetFileInfo(files[i]);
      surface.Load(files[i]);
      surface.SetEnablePaint(true);
      surface.ForceRepaint();
      surface.Prefetch(files[(i + 1) % frames], surface.size(), QRect(), true);
      if (surface.WaitingForPicture() || surface.TransitionRunning()) {
        QEventLoop wait;
        QObject::connect(&surface, &ImageSurface::PresentationFinished, &wait, &QEventLoop::quit);
        QObject::connect(&surface, &ImageSurface::LoadFailed, &wait, &QEventLoop::quit);
        wait.exec();
      }
      surface.repaint();
    }
    out << "loop " << loop << ": peak resident " << QString::number(StatusMb("VmHWM:"), 'f', 1)
        << " MB, resident at end " << QString::number(StatusMb("VmRSS:"), 'f', 1) << " MB, cache "
        << decoder.cached_entries() << " pictures / "
        << QString::number(decoder.cached_bytes() / 1048576.0, 'f', 1) << " MB\n";
    out.flush();
  }
  out << "decodes: " << decoder.decode_count() << ", cache hits: " << decoder.hit_count()
      << " (aim: peak under 400 MB, no growth from loop to loop)\n";
  return 0;
}
