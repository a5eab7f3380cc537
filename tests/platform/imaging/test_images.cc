/*
 * Paints test pictures in memory, encodes them to disk and compares pixels. An orientation tag is
 * spliced into already encoded JPEG bytes, so the pixels are not recompressed. The functions share
 * no state.
 */
#include "test_images.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include <cstdlib>

namespace orv::imaging::testing {

QImage Quadrants(int width, int height, QRect yellow) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  const int hw = width / 2, hh = height / 2;
  p.fillRect(0, 0, hw, hh, Qt::red);
  p.fillRect(hw, 0, width - hw, hh, Qt::green);
  p.fillRect(0, hh, hw, height - hh, Qt::blue);
  // The right and bottom parts take the remainder, so odd sizes leave no gap: width 5 splits into
  // 2 and 3.
  p.fillRect(hw, hh, width - hw, height - hh, Qt::white);
  if (yellow.isValid()) p.fillRect(yellow, Qt::yellow);
  return image;
}

QString Save(const QString& dir, const QString& name, const QImage& image, const char* format) {
  const QString path = dir + "/" + name;
  image.save(path, format, 95);
  return path;
}

QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation) {
  // TIFF header (little endian), one IFD entry: Orientation (0x0112), SHORT, 1 value.
  QByteArray tiff;
  auto u16 = [&](int v) { tiff.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
  auto u32 = [&](int v) {
    u16(v & 0xffff);
    u16((v >> 16) & 0xffff);
  };
  tiff.append("II");
  u16(42);
  u32(8);
  u16(1);
  u16(0x0112);
  u16(3);
  u32(1);
  u16(orientation);
  // A SHORT fills half of the four-byte value field; this pads the rest.
  u16(0);
  u32(0);
  // The explicit size keeps both NUL bytes, which a plain C string would lose.
  QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
  // The length counts its own two bytes but not the marker: 6 + 26 + 2 = 34, stored high byte
  // first.
  const int length = payload.size() + 2;
  QByteArray segment;
  segment.append(char(0xff)).append(char(0xe1));
  segment.append(char((length >> 8) & 0xff)).append(char(length & 0xff));
  segment += payload;
  return jpeg.left(2) + segment + jpeg.mid(2);
}

QString WriteBytes(const QString& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir + "/" + name;
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return path;
}

bool Near(QRgb a, QColor b, int tolerance) {
  // Alpha is ignored.
  return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
         std::abs(qBlue(a) - b.blue()) <= tolerance;
}

}  // namespace orv::imaging::testing
