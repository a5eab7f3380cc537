// Photo-like pictures of the demo show set, drawn with Qt so that the
// repository carries no one's real photos.
#pragma once

#include <QImage>
#include <QString>

namespace orv::mkdemo {

QImage DrawLakeAtSunset(int width, int height);
QImage DrawPortrait(int width, int height);
QImage DrawBeach(int width, int height);
QImage DrawOldHouse(int width, int height);
QImage DrawFlowers(int width, int height);

// Writes every picture of the demo set into `folder` (JPEG); false on failure.
bool DrawAll(const QString& folder);

}  // namespace orv::mkdemo
