// Small pictures written on the fly for the image surface tests.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace orv::imaging::testing {

// A picture in four coloured quadrants (top left red, top right green, bottom
// left blue, bottom right white) with an optional inner rectangle in yellow.
QImage Quadrants(int width, int height, QRect yellow = QRect());

// Writes `image` as `format` ("PNG", "JPG", "BMP", ...) and returns the path.
QString Save(const QString& dir, const QString& name, const QImage& image, const char* format);

// Inserts an EXIF APP1 segment with `orientation` after the SOI marker of a JPEG.
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation);

// Writes raw bytes to dir/name and returns the path.
QString WriteBytes(const QString& dir, const QString& name, const QByteArray& bytes);

// Roughly equal colours (JPEG is lossy).
bool Near(QRgb a, QColor b, int tolerance = 40);

}  // namespace orv::imaging::testing
