// Where and how a frame's picture goes on the image surface: the allowed box,
// the enlargement limit, the fit with its rounding, crop or whole picture and
// the upright flag. One pure function, used both by the presentation of a
// frame and by the look-ahead that decodes the next frame's picture in
// advance, so that the picture decoded ahead is exactly the one asked for.
#pragma once

#include <QRect>
#include <QSize>

#include "playback/stage.h"

namespace orv::player {

// The frame's region ("l,t,w,h" in stored picture pixels); null when it has none.
struct FrameRegion {
  bool present = false;  // the frame names a region (rcframe not empty)
  QRect rect;
};
FrameRegion ReadFrameRegion(const show::Frame& f);

// True when the frame shows only its region (a region with an empty region use).
bool CropsToRegion(const show::Frame& f, const FrameRegion& region);

// Turn the picture by its EXIF orientation: only without a region, because
// stored regions are in the stored pixel orientation.
inline bool UprightFor(const FrameRegion& region) { return !region.present; }

struct ImageLayout {
  bool ok = false;    // false: nothing to show (unreadable picture or no room)
  bool crop = false;  // paint the region stretched (paint size mode 1), else fit (3)
  QRect region;       // the source rectangle when cropping, else null
  bool upright = true;
  QRect geometry;  // the surface's position and size in the window
};

// The layout of a freshly loaded picture of stored (or upright) size `info`
// in the allowed rectangle of size `allowed`, with the window's margins.
ImageLayout LayOutImage(const show::Frame& f, QSize info, QSize allowed, int wborder, int hborder);

// The allowed rectangle's size the frame layout gives a frame in a window of
// `window` size: the description band is reserved only with the description on.
QSize AllowedSize(QSize window, bool description_on, int heightinfo, int heightdescription);

}  // namespace orv::player
