// A small PNG whose header claims any size: a decompression bomb's shape,
// since the header is all a decoder needs to know the cost.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace orv::testing {

// CRC-32 of PNG chunks (type and data).
inline quint32 PngCrc(const QByteArray& bytes) {
  quint32 c = 0xFFFFFFFFu;
  for (char ch : bytes) {
    c ^= static_cast<quint8>(ch);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

// An 8 x 8 PNG whose IHDR (CRC mended) says `w` x `h`.
inline QByteArray PngClaiming(quint32 w, quint32 h) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage(8, 8, QImage::Format_RGB32).save(&buffer, "PNG");
  const int ihdr = png.indexOf("IHDR");
  for (int i = 0; i < 4; ++i) {
    png[ihdr + 4 + i] = static_cast<char>(w >> (24 - 8 * i));
    png[ihdr + 8 + i] = static_cast<char>(h >> (24 - 8 * i));
  }
  const quint32 crc = PngCrc(png.mid(ihdr, 4 + 13));
  for (int i = 0; i < 4; ++i) png[ihdr + 17 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

}  // namespace orv::testing
