// The drawing side of the metafile players: the device-context state that
// records change, the saved states, the object table's entries, the limits
// that bound a drawing, and the shapes appended with the state in force. The
// WMF and EMF players keep only their record decoding and call this.
// Implementation detail of orv_ole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ole/byte_reader.h"
#include "platform/ole/metafile.h"

namespace orv::ole {

// Bounds of one drawing, whatever the metafile claims.
inline constexpr size_t kMaxDrawingOps = 200000;
inline constexpr size_t kMaxDrawingPoints = 2000000;  // over the whole drawing
inline constexpr size_t kMaxSavedStates = 256;

// An entry of a metafile's object table: what a select record makes current.
struct GdiObject {
  // kOther: an object this reader does not draw with (palette, region); it
  // still takes its place in the table.
  enum class Kind { kFree, kPen, kBrush, kFont, kOther };
  Kind kind = Kind::kFree;
  WmfPen pen;
  WmfBrush brush;
  WmfFont font;
};

// The device context's state that the drawn shapes carry.
struct DrawingState {
  WmfPen pen;
  WmfBrush brush;
  WmfFont font;
  uint32_t text_color = 0;
  uint32_t background = 0xFFFFFF;
  bool opaque_background = true;
  bool winding_fill = false;
  uint16_t text_align = 0;
  WmfPoint position;
  // The window of WMF drawings is part of the saved state; EMF drawings set
  // it once for the whole picture and leave these unused.
  WmfPoint window_origin;
  WmfPoint window_extent;
  double transform[6] = {1, 0, 0, 1, 0, 0};  // EMF world transform
};

class DrawingRecorder {
 public:
  explicit DrawingRecorder(WmfDrawing* out) : out_(out) {}

  // True once the drawing holds as many shapes or points as it may.
  bool full() const { return out_->ops.size() >= kMaxDrawingOps || points_ >= kMaxDrawingPoints; }

  DrawingState& state() { return state_; }
  WmfDrawing& drawing() { return *out_; }

  // Makes a pen, brush or font current; free and other entries change nothing.
  void Select(const GdiObject& object);
  // Saves the state (beyond the limit, the save is dropped).
  void Save();
  // Returns to the state saved at `level` (0 the oldest) and forgets it and
  // every later one; a level that was never saved changes nothing.
  void RestoreTo(size_t level);
  size_t saved_count() const { return saved_.size(); }

  // Reads `count` points, x before y, of 32-bit (`wide`) or 16-bit
  // coordinates, onto the end of `ring`. False, with nothing read, when the
  // range is too short or the drawing would hold too many points.
  bool Points(Reader* p, size_t count, bool wide, std::vector<WmfPoint>* ring) const;

  // A shape of `kind` with the state in force and no rings yet.
  WmfOp Op(WmfOp::Kind kind) const;
  // Appends `op`, which has `points` points, unless the drawing is full.
  void Push(WmfOp op, size_t points);

  // The shape records.
  void LineTo(WmfPoint to);  // from the current position, which moves to `to`
  void Ring(WmfOp::Kind kind, std::vector<WmfPoint> ring);
  void Box(WmfOp::Kind kind, WmfPoint corner, WmfPoint opposite, int32_t corner_width = 0,
           int32_t corner_height = 0);
  // kArc, kPie, kChord: the box's corners, then the points the radials pass through.
  void Arc(WmfOp::Kind kind, WmfPoint corner, WmfPoint opposite, WmfPoint start, WmfPoint end);
  // Text up to its first NUL, at `at`.
  void Text(std::string_view text, WmfPoint at, bool utf8);
  // A bitmap file drawn into the box.
  void Bitmap(std::string bitmap, WmfPoint corner, WmfPoint opposite);

 private:
  WmfDrawing* out_;
  DrawingState state_;
  std::vector<DrawingState> saved_;
  size_t points_ = 0;
};

}  // namespace orv::ole
