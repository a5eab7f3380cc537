/*
 * Finds the positions one step either way from the current one, and turns a frame into the file,
 * size, region and orientation to decode its picture with. Both keep no state and answer "nothing
 * to do" with 0 or false.
 */
#include "player/frame_lookahead.h"

#include "platform/imaging/image_decoder.h"
#include "platform/file/file.h"
#include "player/image_layout.h"
#include "playback/playback_rules.h"

namespace orv::player {

NeighbourPositions Neighbours(int position, int count, bool reverse, bool loop) {
  NeighbourPositions out;
  // Positions count from 1, so an empty show or a position outside it leaves both neighbours at 0.
  if (count < 1 || position < 1 || position > count) return out;
  const playback::PositionMove ahead = playback::MovePosition(position, count, reverse, loop, 0);
  const playback::PositionMove back = playback::MovePosition(position, count, !reverse, loop, 0);
  if (ahead.present_image && ahead.position != position) out.next = ahead.position;
  if (back.present_image && back.position != position) out.previous = back.position;
  return out;
}

bool PlanPrefetch(const show::Frame& f, const LookaheadContext& ctx, PrefetchRequest* out) {
  if (playback::ChooseDispatch(f.rcattribute, ctx.preview, ctx.self_running) !=
      playback::Dispatch::kImage)
    return false;
  if (f.rcimgfile.empty()) return false;
  if (!ctx.resolve) return false;
  const show::ResolvedMedia media = ctx.resolve(f.rcimgfile);
  if (!media.exists) return false;
  const std::string& file = media.path;
  const FrameRegion region = ReadFrameRegion(f);
  const QString qfile = QString::fromStdU16String(file::PathToUtf16(file));
  // The header is read with the orientation the region calls for, because the layout below scales
  // from this size.
  const imaging::ImageFileInfo info = imaging::ReadImageFileInfo(qfile, UprightFor(region));
  if (!info.ok) return false;
  // The room depends on this frame's own description flag, not the current frame's.
  const QSize allowed =
      AllowedSize(ctx.window, f.rldescriptionon, ctx.heightinfo, ctx.heightdescription);
  const ImageLayout layout = LayOutImage(f, info.size, allowed, ctx.wborder, ctx.hborder);
  if (!layout.ok) return false;
  // Written only once every check has passed; a false return leaves `out` untouched.
  out->file = qfile;
  out->size = layout.geometry.size();
  out->region = layout.region;
  out->upright = layout.upright;
  return true;
}

}  // namespace orv::player
