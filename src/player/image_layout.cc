/*
 * Turns a frame's stored settings and the window's size into the rectangle the picture occupies.
 * AllowedSize gives the box; LayOutImage reads the region, decides on cropping, narrows the box to
 * the enlargement limit and fits the content into it. No state is kept between calls.
 */
#include "player/image_layout.h"

#include <algorithm>
#include <cmath>

#include "show/property_string.h"

namespace orv::player {
namespace {

// Halves away from zero, as the layout rounds positions and sizes.
int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

FrameRegion ReadFrameRegion(const show::Frame& f) {
  FrameRegion r;
  r.present = !f.rcframe.empty();
  if (r.present) {
    r.rect = QRect(static_cast<int>(show::GetValNum(f.rcframe, 1)),
                   static_cast<int>(show::GetValNum(f.rcframe, 2)),
                   static_cast<int>(show::GetValNum(f.rcframe, 3)),
                   static_cast<int>(show::GetValNum(f.rcframe, 4)));
  }
  return r;
}

bool CropsToRegion(const show::Frame& f, const FrameRegion& region) {
  // A region without area, or one with a region use, leaves the whole picture to be laid out.
  return region.present && f.rctypeframe.empty() && region.rect.width() > 0 &&
         region.rect.height() > 0;
}

ImageLayout LayOutImage(const show::Frame& f, QSize info, QSize allowed, int wborder, int hborder) {
  ImageLayout out;
  const FrameRegion region = ReadFrameRegion(f);
  out.crop = CropsToRegion(f, region);
  out.region = out.crop ? region.rect : QRect();
  out.upright = UprightFor(region);
  // Content size: the region when cropping, else the whole picture.
  const int cw = out.crop ? region.rect.width() : info.width();
  const int ch = out.crop ? region.rect.height() : info.height();
  int bw = allowed.width(), bh = allowed.height();
  // Guards the divisions below; crop, region and upright are already filled in, but ok stays
  // false.
  if (cw <= 0 || ch <= 0 || bw <= 0 || bh <= 0) return out;
  int off_x = 0, off_y = 0;
  // Enlargement limit: a smaller box, centred in the allowed rectangle.
  if (f.rntypesize == show::PictureFit::kEnlargementLimit) {
    const double k = std::max(static_cast<double>(bw) / cw, static_cast<double>(bh) / ch);
    const int m = f.rnmaxincr;
    // The limit counts only if the enlarged content is smaller than the box both ways: 200 x 100
    // with limit 2 in 1000 x 700 gives a 400 x 200 box, offset by 300 and 250.
    if (m < k && cw * m < bw && ch * m < bh) {
      const int box_w = cw * m, box_h = ch * m;
      off_x = Round((bw - box_w) / 2.0);
      off_y = Round((bh - box_h) / 2.0);
      bw = box_w;
      bh = box_h;
    }
  }
  // Fit, keeping the aspect ratio.
  int sw, sh, left, top;
  // Relatively taller content is bound by height: 300 x 400 in 800 x 600 becomes 450 x 600, 175
  // from the box's left.
  if (static_cast<double>(ch) / cw > static_cast<double>(bh) / bw) {
    sh = bh;
    sw = Round(static_cast<double>(bh) * cw / ch);
    top = hborder + off_y;
    left = Round((bw - sw) / 2.0) + wborder + off_x;
  } else {
    sw = bw;
    sh = Round(static_cast<double>(bw) * ch / cw);
    left = wborder + off_x;
    top = Round((bh - sh) / 2.0) + hborder + off_y;
  }
  out.geometry = QRect(left, top, sw, sh);
  out.ok = true;
  return out;
}

QSize AllowedSize(QSize window, bool description_on, int heightinfo, int heightdescription) {
  // Not clamped: a window too low for the bands gives a height LayOutImage rejects.
  const int height = description_on ? window.height() - heightdescription - heightinfo - 4
                                    : window.height() - heightinfo - 4;
  return QSize(window.width() - 10, height);
}

}  // namespace orv::player
