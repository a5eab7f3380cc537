/*
 * Keeps the device-context state that metafile records change and turns each shape into an op with
 * its own copy of that state, so later changes do not touch shapes already appended. The shape
 * methods take a fresh op from Op, add their points or data and hand it to Push, the one place
 * that appends and counts. Points tests its limit against that count but does not raise it.
 */
#include "platform/ole/metafile_recorder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orv::ole {

void DrawingRecorder::Select(const GdiObject& object) {
  if (object.kind == GdiObject::Kind::kPen) state_.pen = object.pen;
  if (object.kind == GdiObject::Kind::kBrush) state_.brush = object.brush;
  if (object.kind == GdiObject::Kind::kFont) state_.font = object.font;
}

void DrawingRecorder::Save() {
  if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
}

void DrawingRecorder::RestoreTo(size_t level) {
  if (level >= saved_.size()) return;
  // With states 0, 1 and 2 saved, level 1 brings back state 1 and leaves only state 0 saved. The
  // copy comes first because resize destroys that entry.
  state_ = saved_[level];
  saved_.resize(level);
}

bool DrawingRecorder::Points(Reader* p, size_t count, bool wide,
                             std::vector<WmfPoint>* ring) const {
  // A point takes 8 bytes wide and 4 otherwise. Both limits are tested before the reserve, so a
  // false count in a record does not claim memory.
  const uint64_t size = uint64_t{count} * (wide ? 8 : 4);
  if (size > p->left() || points_ + count > kMaxDrawingPoints) return false;
  ring->reserve(ring->size() + count);
  for (size_t i = 0; i < count; ++i) {
    WmfPoint point;
    if (wide) {
      if (!p->I32(&point.x) || !p->I32(&point.y)) return false;
    } else {
      int16_t x = 0, y = 0;
      if (!p->I16(&x) || !p->I16(&y)) return false;
      point = {x, y};
    }
    ring->push_back(point);
  }
  return true;
}

WmfOp DrawingRecorder::Op(WmfOp::Kind kind) const {
  WmfOp op;
  op.kind = kind;
  op.pen = state_.pen;
  op.brush = state_.brush;
  op.font = state_.font;
  op.text_color = state_.text_color;
  op.background = state_.background;
  op.opaque_background = state_.opaque_background;
  op.winding_fill = state_.winding_fill;
  op.text_align = state_.text_align;
  std::memcpy(op.transform, state_.transform, sizeof op.transform);
  return op;
}

void DrawingRecorder::Push(WmfOp op, size_t points) {
  if (full()) return;
  points_ += points;
  out_->ops.push_back(std::move(op));
}

void DrawingRecorder::LineTo(WmfPoint to) {
  WmfOp op = Op(WmfOp::Kind::kPolyline);
  // The line starts at the old position, so it is stored before the position moves. The position
  // moves even when Push drops the op.
  op.rings.push_back({state_.position, to});
  state_.position = to;
  Push(std::move(op), 2);
}

void DrawingRecorder::Ring(WmfOp::Kind kind, std::vector<WmfPoint> ring) {
  WmfOp op = Op(kind);
  const size_t n = ring.size();
  op.rings.push_back(std::move(ring));
  Push(std::move(op), n);
}

void DrawingRecorder::Box(WmfOp::Kind kind, WmfPoint corner, WmfPoint opposite,
                          int32_t corner_width, int32_t corner_height) {
  WmfOp op = Op(kind);
  op.rings.push_back({corner, opposite});
  op.corner_width = corner_width;
  op.corner_height = corner_height;
  Push(std::move(op), 2);
}

void DrawingRecorder::Arc(WmfOp::Kind kind, WmfPoint corner, WmfPoint opposite, WmfPoint start,
                          WmfPoint end) {
  WmfOp op = Op(kind);
  op.rings.push_back({corner, opposite, start, end});
  Push(std::move(op), 4);
}

void DrawingRecorder::Text(std::string_view text, WmfPoint at, bool utf8) {
  WmfOp op = Op(WmfOp::Kind::kText);
  // Without a NUL, find gives npos and min picks the whole text.
  op.text.assign(text.substr(0, std::min(text.size(), text.find('\0'))));
  op.text_utf8 = utf8;
  op.rings.push_back({at});
  Push(std::move(op), 1);
}

void DrawingRecorder::Bitmap(std::string bitmap, WmfPoint corner, WmfPoint opposite) {
  WmfOp op = Op(WmfOp::Kind::kBitmap);
  op.bitmap = std::move(bitmap);
  op.rings.push_back({corner, opposite});
  Push(std::move(op), 2);
}

}  // namespace orv::ole
