// Windows metafiles (WMF) and enhanced metafiles (EMF) read into a drawing: a
// list of shapes, texts and bitmaps with the pens, brushes and fonts in force,
// in the metafile's logical coordinates. Standard library only; a painter
// draws it (metafile_painter.h).
//
// WMF record: u32 size in 16-bit words (header included), u16 function, then
// the parameters; points are stored y before x in most records.
// EMF record: u32 type, u32 size in bytes (a multiple of 4), then the
// parameters; 32-bit points x before y, or 16-bit ones in the "16" records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::ole {

struct WmfPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct WmfPen {
  uint16_t style = 0;  // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
  int32_t width = 0;
  uint32_t color = 0;  // COLORREF: 0x00BBGGRR
};

struct WmfBrush {
  uint16_t style = 0;  // 0 solid, 1 none (hollow), 2 hatched
  uint32_t color = 0xFFFFFF;
};

struct WmfFont {
  int32_t height = 12;  // logical units; negative: character height, positive: cell height
  int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  std::string face;
  int32_t escapement = 0;  // tenths of a degree, counter-clockwise
};

struct WmfOp {
  // kArc, kPie, kChord: rings[0] is the box's two corners, then the start and
  // end points that the radials from the box's centre pass through.
  enum class Kind {
    kPolyline,
    kPolygon,
    kRectangle,
    kRoundRect,
    kEllipse,
    kText,
    kBitmap,
    kArc,
    kPie,
    kChord
  };
  Kind kind = Kind::kPolyline;
  std::vector<std::vector<WmfPoint>>
      rings;  // one ring, or several for a poly-polygon; two corners for boxes
  int32_t corner_width = 0, corner_height = 0;  // round rectangles
  std::string text;                             // ANSI text (WMF) or UTF-8 (EMF)
  bool text_utf8 = false;
  uint16_t text_align = 0;  // TA_ flags
  std::string bitmap;       // bitmap file, for kBitmap into rings[0]'s box
  WmfPen pen;
  WmfBrush brush;
  WmfFont font;
  uint32_t text_color = 0;
  bool opaque_background = false;
  uint32_t background = 0xFFFFFF;
  bool winding_fill = false;
  // World transform of EMF drawings (m11, m12, m21, m22, dx, dy), applied
  // before the window maps logical units onto the picture.
  double transform[6] = {1, 0, 0, 1, 0, 0};
};

struct WmfDrawing {
  WmfPoint window_origin;
  WmfPoint window_extent;  // 0 x 0 when the metafile sets none
  std::vector<WmfOp> ops;
};

// Reads a metafile (with or without its placeable header). False when the
// header is not a metafile's; unreadable records end the drawing early.
bool ParseWmf(std::string_view wmf, WmfDrawing* out);

// Reads an enhanced metafile. Paths are drawn as their outlines; EMF+ comments
// are skipped (their GDI fallback records are read).
bool ParseEmf(std::string_view emf, WmfDrawing* out);

}  // namespace orv::ole
