// Looking one step ahead: which frames the next step can show, and which
// picture, at which size, their presentation will ask the decoder for. The
// window decodes those pictures on the worker while the current frame is on
// screen, so that the step finds them ready.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <string>

#include "playback/stage.h"

namespace orv::player {

// The positions the next step moves to in the show's direction (`next`) and
// against it (`previous`, what a reverse key leads to), by the same position
// table the step uses. 0 when that step would show no other frame (the end of
// a show without loop, or a show of one frame).
struct NeighbourPositions {
  int next = 0;
  int previous = 0;
};
NeighbourPositions Neighbours(int position, int count, bool reverse, bool loop);

// What the presentation of a frame depends on besides the frame itself.
struct LookaheadContext {
  QSize window;  // the window's size when the frame will be shown
  int heightinfo = 0;
  int heightdescription = 0;
  int wborder = 5;
  int hborder = 5;
  bool preview = false;
  bool self_running = true;
  // A stored name as a file of the media folder (the show layer's resolver).
  std::function<show::ResolvedMedia(const std::string&)> resolve;
};

// One picture to decode ahead, as the image surface will ask for it.
struct PrefetchRequest {
  QString file;
  QSize size;    // the surface's logical size
  QRect region;  // the source rectangle of a cropped frame, else null
  bool upright = true;
};

// The picture the presentation of `f` will load, or false when it loads
// none: a text, video (self-running) or embedded-document frame, a frame
// without image, a missing or unreadable file. Reads only the picture's
// header, never decodes.
bool PlanPrefetch(const show::Frame& f, const LookaheadContext& ctx, PrefetchRequest* out);

}  // namespace orv::player
