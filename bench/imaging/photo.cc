/*
 * Draws repeatable synthetic pictures from a seeded generator, saves them as JPEG files for the
 * decoding benchmarks, and formats times for the printed results.
 */
#include "photo.h"

#include <QPainter>
#include <QRandomGenerator>

namespace orv::imaging::bench {

QImage MakePhoto(int width, int height, int variant) {
  QImage image(width, height, QImage::Format_RGB32);
  // The seed depends on the variant alone, so equal arguments give the same picture.
  QRandomGenerator rng(static_cast<quint32>(variant) * 7919u + 1u);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int n = static_cast<int>(rng.generate() & 31);
      // The mask wraps instead of clamping: a red sum of 281 becomes 25, a sharp edge in the
      // gradient.
      line[x] = qRgb((x * 255 / width + variant * 40 + n) & 255, (y * 255 / height + n) & 255,
                     ((x + y) * 127 / (width + height) + variant * 13 + n) & 255);
    }
  }
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 40; ++i) {
    p.setBrush(QColor::fromHsv(static_cast<int>(rng.bounded(360)), 160, 200, 160));
    p.setPen(Qt::NoPen);
    // At a width of 6000 the radius lies between 20 and 1019.
    const int r = static_cast<int>(rng.bounded(width / 6)) + 20;
    p.drawEllipse(
        QPoint(static_cast<int>(rng.bounded(width)), static_cast<int>(rng.bounded(height))), r, r);
  }
  return image;
}

QString WritePhoto(const QString& dir, const QString& name, int width, int height, int variant) {
  const QString path = dir + "/" + name;
  MakePhoto(width, height, variant).save(path, "JPG", 90);
  return path;
}

// 9.5 prints as "9.50 ms", 12.34 as "12.3 ms".
QString Ms(double ms) { return QString::number(ms, 'f', ms < 10 ? 2 : 1) + " ms"; }

}  // namespace orv::imaging::bench
