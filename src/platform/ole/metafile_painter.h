// Paints a metafile drawing (metafile.h) with QPainter.
#pragma once

#include <QImage>
#include <QSize>

#include "platform/ole/metafile.h"

namespace orv::ole {

// The drawing scaled into an image of `size` on white. The metafile's window
// (origin and extent) maps onto the whole image; without one, the drawing's
// bounding box does.
QImage RenderWmf(const WmfDrawing& drawing, QSize size);

}  // namespace orv::ole
