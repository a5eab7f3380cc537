// Small show sets for the tests that check the rendered show window: real
// tables written with the show-set writer, pictures made here, read back
// through the viewer's own table access.
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

#include "show/show_set_writer.h"

namespace orv::player::testing {

// A picture of one colour, with an optional rectangle of another.
inline std::string PictureBytes(int w, int h, QColor fill, QRect patch = {},
                                QColor patch_color = {}, const char* format = "PNG") {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(fill);
  if (!patch.isNull()) {
    QPainter p(&image);
    p.fillRect(patch, patch_color);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// Shows of the given frame property strings (idshow 1 unless a frame names
// another); media added by name.
class RenderTestSet {
 public:
  struct Frame {
    std::string property = {};
    std::string descript = {};
    std::string ole_object = {};  // general field
    int idshow = 1;               // the show the frame belongs to (shows 1, 2, ... are written)
  };

  void AddMedia(const std::string& name, const std::string& bytes) {
    media_.push_back({name, bytes});
  }
  // The description of show `idshow` (show 1's is "Rendered", the others' empty).
  void SetShowDescription(int idshow, const std::string& text) { descriptions_[idshow] = text; }
  // The property string of show 1 (its background music: "AFileName=...").
  void SetShowProperty(const std::string& property) { show_property_ = property; }

  // Writes the set; its folder (with a separator at the end) on success.
  std::string Write(const std::vector<Frame>& frames) {
    EXPECT_TRUE(dir_.isValid());
    const std::string folder = dir_.path().toStdString() + "/set/";
    show::ShowSetWriter w;
    EXPECT_TRUE(w.Create(folder).ok());
    EXPECT_TRUE(w.AddShow({.idshow = 1,
                           .name = "Test",
                           .descript = DescriptionOf(1, "Rendered"),
                           .property = show_property_})
                    .ok());
    int last_show = 1;
    for (const Frame& f : frames)
      for (; last_show < f.idshow; ++last_show) {
        show::ShowRecord more;
        more.idshow = last_show + 1;
        more.name = "Show " + std::to_string(more.idshow);
        more.descript = DescriptionOf(more.idshow, "");
        EXPECT_TRUE(w.AddShow(more).ok());
      }
    int n = 0;
    for (const Frame& f : frames) {
      show::FrameRecord r;
      r.idshow = f.idshow;
      r.frame = ++n;
      r.property = f.property;
      r.descript = f.descript;
      r.ole_object = f.ole_object;
      EXPECT_TRUE(w.AddFrame(r).ok());
    }
    for (const auto& [name, bytes] : media_) EXPECT_TRUE(w.AddMediaFile(name, bytes).ok());
    EXPECT_TRUE(w.Finish().ok());
    return folder;
  }

 private:
  std::string DescriptionOf(int idshow, const std::string& otherwise) const {
    const auto it = descriptions_.find(idshow);
    return it == descriptions_.end() ? otherwise : it->second;
  }

  QTemporaryDir dir_;
  std::vector<std::pair<std::string, std::string>> media_;
  std::map<int, std::string> descriptions_;
  std::string show_property_;
};

// True when every pixel of `r` (clipped to the image) has colour `c`, within
// a small tolerance for scaling and compression.
inline bool AllOf(const QImage& image, const QRect& r, QColor c, int tolerance = 12) {
  const QRect area = r.intersected(image.rect());
  if (area.isEmpty()) return false;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - c.red()) > tolerance || std::abs(p.green() - c.green()) > tolerance ||
          std::abs(p.blue() - c.blue()) > tolerance)
        return false;
    }
  return true;
}

inline bool NoneOf(const QImage& image, const QRect& r, QColor c, int tolerance = 12) {
  const QRect area = r.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (AllOf(image, QRect(x, y, 1, 1), c, tolerance)) return false;
  return true;
}

// The bounding box of the pixels of colour `c`.
inline QRect BoxOf(const QImage& image, QColor c, int tolerance = 12) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (AllOf(image, QRect(x, y, 1, 1), c, tolerance)) box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace orv::player::testing
