// Time to paint each step of every transition family at 1920 x 1080, with the
// grain the window computes for that area (20 x area / 307200 = 135 px).
// Prints the median and the worst step per family.
//
// Run with QT_QPA_PLATFORM=offscreen.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include "photo.h"
#include "platform/imaging/transitions.h"

using namespace orv::imaging;
using orv::imaging::bench::Median;
using orv::imaging::bench::Ms;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QSize size(1920, 1080);
  const int grain = 20 * size.width() * size.height() / 307200;
  const QImage from = bench::MakePhoto(size.width(), size.height(), 1);
  const QImage to = bench::MakePhoto(size.width(), size.height(), 2);
  QImage target(size, QImage::Format_RGB32);  // what the backing store is

  QTextStream out(stdout);
  out << "transition steps at 1920x1080, grain " << grain
      << " px (aim: well within a 5 ms delay)\n";
  out << QString("  %1 %2 %3 %4\n")
             .arg("code", 6)
             .arg("steps", 6)
             .arg("median", 10)
             .arg("worst", 10);
  int count = 0;
  const EffectTableRow* rows = EffectTable(&count);
  double worst_all = 0;
  for (int i = 0; i < count; ++i) {
    const EffectSpec e = ParseEffect(rows[i].code);
    const int steps = TransitionStepCount(e, size, grain);
    std::vector<double> times;
    // Round 0 warms the caches and is not counted.
    for (int round = 0; round < 4; ++round) {
      for (int s = 1; s <= steps; ++s) {
        QElapsedTimer clock;
        clock.start();
        QPainter p(&target);
        PaintTransitionStep(p, target.rect(), from, to, Qt::black, e, s, steps, 99);
        p.end();
        if (round > 0) times.push_back(clock.nsecsElapsed() / 1e6);
      }
    }
    const double worst = *std::max_element(times.begin(), times.end());
    worst_all = std::max(worst_all, worst);
    out << QString("  %1 %2 %3 %4  %5\n")
               .arg(rows[i].code, 6)
               .arg(steps, 6)
               .arg(Ms(Median(times)), 10)
               .arg(Ms(worst), 10)
               .arg(QString::fromUtf8(rows[i].name.data(), static_cast<int>(rows[i].name.size())));
  }
  out << "  worst step of all: " << Ms(worst_all) << "\n";
  return 0;
}
