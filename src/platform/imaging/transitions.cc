#include "platform/imaging/transitions.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace orv::imaging {
namespace {

using F = EffectFamily;
using D = EffectDirection;

bool Vertical(D d) { return d == D::kTopToBottom || d == D::kBottomToTop; }

// Side of a block or checkerboard cell: about a sixteenth of the shorter side.
int CellSide(const QSize& size) { return std::max(8, std::min(size.width(), size.height()) / 16); }

// Stateless per-pixel noise in [0, 65535]: the same pixel gets the same value at
// every step of one transition, so revealed pixels stay revealed.
inline quint32 Noise(quint32 x, quint32 y, quint32 seed) {
  quint32 h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return h & 0xffffu;
}

QRect WipeRect(const QRect& t, D d, double p) {
  const int w = static_cast<int>(std::lround(t.width() * p));
  const int h = static_cast<int>(std::lround(t.height() * p));
  switch (d) {
    case D::kLeftToRight: return QRect(t.left(), t.top(), w, t.height());
    case D::kRightToLeft: return QRect(t.left() + t.width() - w, t.top(), w, t.height());
    case D::kTopToBottom: return QRect(t.left(), t.top(), t.width(), h);
    case D::kBottomToTop: return QRect(t.left(), t.top() + t.height() - h, t.width(), h);
  }
  return {};
}

// Rectangle of `fraction` of the target's size, centred in it.
QRect CentredRect(const QRect& t, double fx, double fy) {
  const int w = static_cast<int>(std::lround(t.width() * fx));
  const int h = static_cast<int>(std::lround(t.height() * fy));
  return QRect(t.left() + (t.width() - w) / 2, t.top() + (t.height() - h) / 2, w, h);
}

// `outer` without the rectangle `inner` inside it, as up to four rectangles.
void AddFrameAround(const QRect& outer, const QRect& inner, std::vector<QRect>* out) {
  const QRect in = inner.intersected(outer);
  if (in.isEmpty()) {
    out->push_back(outer);
    return;
  }
  if (in.top() > outer.top()) out->push_back(QRect(outer.left(), outer.top(), outer.width(), in.top() - outer.top()));
  if (in.bottom() < outer.bottom())
    out->push_back(QRect(outer.left(), in.bottom() + 1, outer.width(), outer.bottom() - in.bottom()));
  if (in.left() > outer.left()) out->push_back(QRect(outer.left(), in.top(), in.left() - outer.left(), in.height()));
  if (in.right() < outer.right())
    out->push_back(QRect(in.right() + 1, in.top(), outer.right() - in.right(), in.height()));
}

// Parts of the new picture shown at `p` by the families that reveal it in
// place; the rectangles do not overlap, so each is copied once.
std::vector<QRect> RevealedRects(const QRect& t, const EffectSpec& e, double p, quint32 seed) {
  std::vector<QRect> rects;
  auto add = [&](const QRect& r) {
    if (!r.isEmpty()) rects.push_back(r);
  };
  switch (e.family) {
    case F::kWipe:
      add(WipeRect(t, e.direction, p));
      break;
    case F::kCentreWipe:
    case F::kRectangle: {
      const double f = e.outward ? p : 1.0 - p;
      const QRect r = e.family == F::kRectangle ? CentredRect(t, f, f)
                      : e.horizontal           ? CentredRect(t, f, 1.0)
                                               : CentredRect(t, 1.0, f);
      if (e.outward) {
        add(r);
      } else {
        AddFrameAround(t, r, &rects);
      }
      break;
    }
    case F::kBlinds: {
      // Ten slats; each opens from its top (or left) edge.
      const int n = 10;
      const int extent = e.horizontal ? t.height() : t.width();
      for (int i = 0; i < n; ++i) {
        const int a = extent * i / n, b = extent * (i + 1) / n;
        const int open = static_cast<int>(std::lround((b - a) * p));
        if (open <= 0) continue;
        add(e.horizontal ? QRect(t.left(), t.top() + a, t.width(), open)
                         : QRect(t.left() + a, t.top(), open, t.height()));
      }
      break;
    }
    case F::kCheckerboard: {
      // The cells of one colour fill during the first half, the others during the second.
      const int c = CellSide(t.size());
      for (int y = 0, row = 0; y < t.height(); y += c, ++row) {
        for (int x = 0, col = 0; x < t.width(); x += c, ++col) {
          const bool first = ((row + col) & 1) == 0;
          const double q = std::clamp(first ? p * 2.0 : p * 2.0 - 1.0, 0.0, 1.0);
          const int cw = std::min(c, t.width() - x), ch = std::min(c, t.height() - y);
          const int fill = static_cast<int>(std::lround((e.horizontal ? cw : ch) * q));
          if (fill <= 0) continue;
          add(e.horizontal ? QRect(t.left() + x, t.top() + y, fill, ch)
                           : QRect(t.left() + x, t.top() + y, cw, fill));
        }
      }
      break;
    }
    case F::kBlocks: {
      const int c = CellSide(t.size());
      const int cols = (t.width() + c - 1) / c, rows = (t.height() + c - 1) / c;
      const int total = cols * rows;
      // Each block appears when the transition passes its noise value: the
      // order is fixed by the seed, so blocks once shown stay shown.
      const quint32 threshold = static_cast<quint32>(std::lround(p * 65536.0));
      for (int i = 0; i < total; ++i) {
        const int x = i % cols, y = i / cols;
        if (Noise(x, y, seed) < threshold) add(QRect(t.left() + x * c, t.top() + y * c, c, c).intersected(t));
      }
      break;
    }
    default:
      break;
  }
  return rects;
}

// Thresholds for the dissolve: a shuffled 256 x 256 tile, so each step
// reveals an even share of every part of the picture.
const std::vector<quint16>& DissolveTile(quint32 seed) {
  thread_local quint32 tile_seed = 0;
  thread_local std::vector<quint16> tile;
  if (tile.empty() || tile_seed != seed) {
    tile.resize(256 * 256);
    std::iota(tile.begin(), tile.end(), 0);
    quint32 state = seed | 1u;
    for (size_t i = tile.size() - 1; i > 0; --i) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      std::swap(tile[i], tile[state % (i + 1)]);
    }
    tile_seed = seed;
  }
  return tile;
}

// Random dissolve: each pixel switches at its own threshold.
void PaintDissolve(QPainter& painter, const QRect& t, const QImage& from_in, const QImage& to_in,
                   double p, quint32 seed) {
  const quint32 threshold = static_cast<quint32>(std::lround(p * 65536.0));
  const QImage from = from_in.format() == QImage::Format_RGB32 ? from_in : from_in.convertToFormat(QImage::Format_RGB32);
  const QImage to = to_in.format() == QImage::Format_RGB32 ? to_in : to_in.convertToFormat(QImage::Format_RGB32);
  thread_local QImage scratch;
  if (scratch.size() != t.size()) scratch = QImage(t.size(), QImage::Format_RGB32);
  const std::vector<quint16>& tile = DissolveTile(seed);
  const int w = std::min({from.width(), to.width(), t.width()});
  const int h = std::min({from.height(), to.height(), t.height()});
  for (int y = 0; y < h; ++y) {
    const auto* a = reinterpret_cast<const quint32*>(from.constScanLine(y));
    const auto* b = reinterpret_cast<const quint32*>(to.constScanLine(y));
    auto* dst = reinterpret_cast<quint32*>(scratch.scanLine(y));
    // Tiles of later rows are shifted so the pattern does not repeat in a grid.
    const quint16* row = tile.data() + (y & 255) * 256;
    const int shift = (y >> 8) * 97;
    for (int x = 0; x < w; ++x) dst[x] = row[(x + shift) & 255] < threshold ? b[x] : a[x];
  }
  painter.drawImage(t.topLeft(), scratch, QRect(0, 0, w, h));
}

}  // namespace

int TransitionDistance(const EffectSpec& e, QSize size) {
  const int w = std::max(1, size.width()), h = std::max(1, size.height());
  switch (e.family) {
    case F::kNone:
      return 0;
    case F::kWipe:
    case F::kPush:
    case F::kSlide:
      return Vertical(e.direction) ? h : w;
    case F::kCentreWipe:
      return std::max(1, (e.horizontal ? w : h) / 2);
    case F::kRectangle:
      return std::max(1, std::max(w, h) / 2);
    case F::kCircle:
      return std::max(1, static_cast<int>(std::ceil(std::hypot(w, h) / 2.0)));
    case F::kBlinds:
    case F::kCheckerboard:
      return e.horizontal ? h : w;
    case F::kBlocks:
    case F::kDissolve:
    case F::kFade:
      // Area effects last as long as a wipe across the picture.
      return w;
  }
  return w;
}

int TransitionStepCount(const EffectSpec& e, QSize size, int grain) {
  if (e.family == F::kNone) return 1;
  const int g = std::max(1, grain);
  const int d = TransitionDistance(e, size);
  return std::max(1, (d + g - 1) / g);
}

int TransitionDurationMs(const EffectSpec& e, QSize size, int grain, int delay_ms) {
  return TransitionStepCount(e, size, grain) * std::max(1, delay_ms);
}

void PaintTransitionStep(QPainter& painter, const QRect& t, const QImage& from_in,
                         const QImage& to, const QColor& background, const EffectSpec& e,
                         int step, int steps, quint32 seed) {
  steps = std::max(1, steps);
  step = std::clamp(step, 0, steps);
  const double p = static_cast<double>(step) / steps;

  QImage from = from_in;
  if (from.isNull()) {
    from = QImage(t.size(), QImage::Format_RGB32);
    from.fill(background);
  }
  if (step >= steps || e.family == F::kNone) {
    painter.drawImage(t.topLeft(), to);
    return;
  }
  if (step == 0) {
    painter.drawImage(t.topLeft(), from);
    return;
  }

  painter.save();
  painter.setClipRect(t);
  switch (e.family) {
    case F::kPush:
    case F::kSlide: {
      const bool vertical = Vertical(e.direction);
      const int extent = vertical ? t.height() : t.width();
      const int moved = static_cast<int>(std::lround(extent * p));
      const int sign = (e.direction == D::kLeftToRight || e.direction == D::kTopToBottom) ? 1 : -1;
      const QPoint unit = vertical ? QPoint(0, sign) : QPoint(sign, 0);
      // The new picture enters from the side the movement starts at.
      const QPoint to_at = t.topLeft() + unit * (moved - extent);
      const QPoint from_at = e.family == F::kPush ? t.topLeft() + unit * moved : t.topLeft();
      painter.drawImage(from_at, from);
      painter.drawImage(to_at, to);
      break;
    }
    case F::kCircle: {
      const double radius_full = std::hypot(t.width(), t.height()) / 2.0;
      const double r = radius_full * (e.outward ? p : 1.0 - p);
      QPainterPath circle;
      circle.addEllipse(QPointF(t.center()) + QPointF(0.5, 0.5), r, r);
      QPainterPath clip;
      if (e.outward) {
        clip = circle;
      } else {
        clip.addRect(t);
        clip = clip.subtracted(circle);
      }
      painter.drawImage(t.topLeft(), from);
      painter.setClipPath(clip, Qt::IntersectClip);
      painter.drawImage(t.topLeft(), to);
      break;
    }
    case F::kDissolve:
      PaintDissolve(painter, t, from, to, p, seed);
      break;
    case F::kFade:
      painter.drawImage(t.topLeft(), from);
      painter.setOpacity(p);
      painter.drawImage(t.topLeft(), to);
      break;
    default: {
      painter.drawImage(t.topLeft(), from);
      for (const QRect& r : RevealedRects(t, e, p, seed)) {
        painter.drawImage(r, to, r.translated(-t.topLeft()));
      }
      break;
    }
  }
  painter.restore();
}

}  // namespace orv::imaging
