/*
 * Turns a recorded metafile drawing into a raster image with QPainter. RenderWmf fills a white
 * image, derives one transform from the drawing's window and then plays the ops in order, so later
 * shapes cover earlier ones. Transform, pen and brush are set before each shape, and the shape
 * code works in the op's own logical units. Text and arcs also look at the sign of the painter's
 * vertical scale, because a window may have its y axis pointing up.
 */
#include "platform/ole/metafile_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <climits>
#include <cmath>

namespace orv::ole {

namespace {

// Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is ignored.
QColor Color(uint32_t colorref) {
  return QColor(static_cast<int>(colorref & 0xFF), static_cast<int>((colorref >> 8) & 0xFF),
                static_cast<int>((colorref >> 16) & 0xFF));
}

QPen PenOf(const WmfPen& pen) {
  if ((pen.style & 0x0F) == 5) return QPen(Qt::NoPen);
  QPen p(Color(pen.color));
  if (pen.width <= 1) {
    p.setCosmetic(true);  // width 0 or 1: one device pixel, as GDI draws it
    p.setWidth(1);
  } else {
    p.setWidthF(pen.width);
  }
  switch (pen.style & 0x0F) {
    case 1:
      p.setStyle(Qt::DashLine);
      break;
    case 2:
      p.setStyle(Qt::DotLine);
      break;
    case 3:
      p.setStyle(Qt::DashDotLine);
      break;
    case 4:
      p.setStyle(Qt::DashDotDotLine);
      break;
    default:
      break;
  }
  return p;
}

QBrush BrushOf(const WmfBrush& brush) {
  if (brush.style == 1) return Qt::NoBrush;
  if (brush.style == 2) return QBrush(Color(brush.color), Qt::DiagCrossPattern);
  return QBrush(Color(brush.color));
}

QPolygonF Ring(const std::vector<WmfPoint>& ring) {
  QPolygonF polygon;
  polygon.reserve(static_cast<qsizetype>(ring.size()));
  for (const WmfPoint& p : ring) polygon << QPointF(p.x, p.y);
  return polygon;
}

QRectF Box(const WmfOp& op) {
  // The first two points are opposite corners in either order, hence the normalizing. With fewer
  // points the rectangle is null.
  if (op.rings.empty() || op.rings[0].size() < 2) return {};
  const WmfPoint a = op.rings[0][0], b = op.rings[0][1];
  return QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized();
}

// The window the drawing maps onto the image: the metafile's, else its bounding box.
QRectF Window(const WmfDrawing& d) {
  // Either extent may be negative, which turns that axis around. Only zero is refused, since
  // RenderWmf divides by both.
  if (d.window_extent.x != 0 && d.window_extent.y != 0)
    return QRectF(d.window_origin.x, d.window_origin.y, d.window_extent.x, d.window_extent.y);
  int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
  for (const WmfOp& op : d.ops) {
    for (const auto& ring : op.rings) {
      for (const WmfPoint& p : ring) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x),
        y1 = std::max(y1, p.y);
      }
    }
  }
  // With no points the limits are still inverted, and a flat box would make the scale divide by
  // zero; both get a unit window.
  if (x0 >= x1 || y0 >= y1) return QRectF(0, 0, 1, 1);
  return QRectF(x0, y0, x1 - x0, y1 - y0);
}

void DrawText(QPainter& painter, const WmfOp& op, int image_height) {
  if (op.text.empty() || op.rings.empty() || op.rings[0].empty()) return;
  QFont font(QString::fromLatin1(op.font.face.c_str()));
  // Font heights are logical units; the painter's scale applies to them.
  const int height =
      std::clamp(op.font.height < 0 ? -op.font.height : op.font.height * 4 / 5, 1, 30000);
  // Letters far taller than the picture show nothing useful and cost much to draw.
  if (height * std::abs(painter.transform().m22()) > 4.0 * image_height) return;
  // A negative font height counts in full and a positive one at four fifths, so -20 gives 20 and
  // 20 gives 16.
  font.setPixelSize(std::max(1, height));
  font.setWeight(op.font.weight >= 600 ? QFont::Bold : QFont::Normal);
  font.setItalic(op.font.italic);
  font.setUnderline(op.font.underline);
  painter.setFont(font);
  const QString text =
      op.text_utf8 ? QString::fromUtf8(op.text.data(), static_cast<qsizetype>(op.text.size()))
                   : QString::fromLatin1(op.text.data(), static_cast<qsizetype>(op.text.size()));
  const QFontMetricsF metrics(font);
  const WmfPoint at = op.rings[0][0];
  // drawText takes the left end of the baseline, so x and y hold its offset from the anchor point:
  // top-aligned text moves down by the ascent, bottom-aligned text up by the descent.
  qreal x = 0, y = 0;
  const uint16_t vertical = op.text_align & 0x18;  // TA_BASELINE 24, TA_BOTTOM 8, else TA_TOP
  if (vertical == 0)
    y = metrics.ascent();
  else if (vertical == 8)
    y = -metrics.descent();
  const qreal width = metrics.horizontalAdvance(text);
  if ((op.text_align & 0x06) == 6)
    x = -width / 2;  // TA_CENTER
  else if ((op.text_align & 0x06) == 2)
    x = -width;  // TA_RIGHT
  painter.save();
  painter.translate(at.x, at.y);
  // The y axis may point up in the metafile's window: keep the letters upright.
  const QTransform t = painter.transform();
  if (t.m22() < 0) painter.scale(1, -1);
  if (t.m11() < 0) painter.scale(-1, 1);
  // Escapement is in tenths of a degree counter-clockwise, while QPainter turns clockwise for
  // positive angles: 900 becomes -90 degrees.
  if (op.font.escapement != 0) painter.rotate(-op.font.escapement / 10.0);
  if (op.opaque_background)
    painter.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()),
                     Color(op.background));
  painter.setPen(Color(op.text_color));
  painter.drawText(QPointF(x, y), text);
  painter.restore();
}

// An arc of the ellipse in the box, counter-clockwise as GDI draws it by
// default, from the radial through the start point to the one through the end
// point; a pie closes it through the centre, a chord with a straight line.
void DrawArc(QPainter& painter, const WmfOp& op) {
  if (op.rings.empty() || op.rings[0].size() < 4) return;
  const QRectF box = QRectF(QPointF(op.rings[0][0].x, op.rings[0][0].y),
                            QPointF(op.rings[0][1].x, op.rings[0][1].y))
                         .normalized();
  if (box.isEmpty()) return;
  const QPointF c = box.center();
  // Angles as seen on the picture: the y axis of the window may point either way.
  const double flip = painter.transform().m22() < 0 ? -1.0 : 1.0;
  // Dividing by the half axes turns the ellipse into a circle, which is how Qt measures angles on
  // an ellipse. The minus makes angles grow counter-clockwise while y points down; flip cancels it
  // when y points up.
  auto angle = [&](const WmfPoint& p) {
    return std::atan2(-flip * (p.y - c.y()) / (box.height() / 2),
                      (p.x - c.x()) / (box.width() / 2)) *
           180.0 / M_PI;
  };
  const double start = angle(op.rings[0][2]);
  double sweep = angle(op.rings[0][3]) - start;
  // Both angles lie between -180 and 180, so the difference can be negative: start 90 and end 0
  // give -90, hence 270. Equal angles give the whole ellipse.
  if (sweep <= 0) sweep += 360.0;
  // Qt measures in logical coordinates, so with the y axis up both angles change sign to trace the
  // same arc on the picture.
  const double qt_start = flip * start, qt_sweep = flip * sweep;
  QPainterPath path;
  if (op.kind == WmfOp::Kind::kPie)
    path.moveTo(c);
  else
    path.arcMoveTo(box, qt_start);
  path.arcTo(box, qt_start, qt_sweep);
  if (op.kind != WmfOp::Kind::kArc) {
    path.closeSubpath();
    painter.drawPath(path);
  } else {
    // An open arc is only stroked; drawPath would also fill it with the op's brush.
    painter.strokePath(path, painter.pen());
  }
}

}  // namespace

QImage RenderWmf(const WmfDrawing& drawing, QSize size) {
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The left matrix applies first. With window origin 100, extent 200 and an image 400 pixels
  // wide, x 150 moves to 50 and is then scaled by 2 to 100.
  const QRectF window = Window(drawing);
  const QTransform window_to_image =
      QTransform().translate(-window.x(), -window.y()) *
      QTransform::fromScale(image.width() / window.width(), image.height() / window.height());
  for (const WmfOp& op : drawing.ops) {
    const double* m = op.transform;
    painter.setWorldTransform(QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * window_to_image);
    painter.setPen(PenOf(op.pen));
    painter.setBrush(BrushOf(op.brush));
    switch (op.kind) {
      case WmfOp::Kind::kPolyline:
        for (const auto& ring : op.rings) painter.drawPolyline(Ring(ring));
        break;
      case WmfOp::Kind::kPolygon: {
        QPainterPath path;
        path.setFillRule(op.winding_fill ? Qt::WindingFill : Qt::OddEvenFill);
        // The rings share one path, so the fill rule works across them and a ring inside another
        // can cut a hole.
        for (const auto& ring : op.rings) path.addPolygon(Ring(ring)), path.closeSubpath();
        painter.drawPath(path);
        break;
      }
      case WmfOp::Kind::kRectangle:
        painter.drawRect(Box(op));
        break;
      case WmfOp::Kind::kRoundRect:
        painter.drawRoundedRect(Box(op), op.corner_width / 2.0, op.corner_height / 2.0);
        break;
      case WmfOp::Kind::kEllipse:
        painter.drawEllipse(Box(op));
        break;
      case WmfOp::Kind::kText:
        DrawText(painter, op, image.height());
        break;
      case WmfOp::Kind::kArc:
      case WmfOp::Kind::kPie:
      case WmfOp::Kind::kChord:
        DrawArc(painter, op);
        break;
      case WmfOp::Kind::kBitmap: {
        QImage bitmap;
        bitmap.loadFromData(reinterpret_cast<const uchar*>(op.bitmap.data()),
                            static_cast<int>(op.bitmap.size()));
        if (!bitmap.isNull()) painter.drawImage(Box(op), bitmap);
        break;
      }
    }
  }
  return image;
}

}  // namespace orv::ole
