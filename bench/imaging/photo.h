// Test photographs for the image benchmarks.
#pragma once

#include <QImage>
#include <QString>

#include <algorithm>
#include <vector>

namespace orv::imaging::bench {

// A photo-like picture: smooth gradients, shapes and fine noise, so a JPEG of
// it carries detail the way a camera picture does. `variant` changes it.
QImage MakePhoto(int width, int height, int variant);

// Writes MakePhoto as a JPEG (quality 90) and returns its path.
QString WritePhoto(const QString& dir, const QString& name, int width, int height, int variant);

// Milliseconds as a short figure.
QString Ms(double ms);

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace orv::imaging::bench
