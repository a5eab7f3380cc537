#include "platform/imaging/transitions.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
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
    case D::kLeftToRight:
      return QRect(t.left(), t.top(), w, t.height());
    case D::kRightToLeft:
      return QRect(t.left() + t.width() - w, t.top(), w, t.height());
    case D::kTopToBottom:
      return QRect(t.left(), t.top(), t.width(), h);
    case D::kBottomToTop:
      return QRect(t.left(), t.top() + t.height() - h, t.width(), h);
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
  if (in.top() > outer.top())
    out->push_back(QRect(outer.left(), outer.top(), outer.width(), in.top() - outer.top()));
  if (in.bottom() < outer.bottom())
    out->push_back(
        QRect(outer.left(), in.bottom() + 1, outer.width(), outer.bottom() - in.bottom()));
  if (in.left() > outer.left())
    out->push_back(QRect(outer.left(), in.top(), in.left() - outer.left(), in.height()));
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
                      : e.horizontal            ? CentredRect(t, f, 1.0)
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
        if (Noise(x, y, seed) < threshold)
          add(QRect(t.left() + x * c, t.top() + y * c, c, c).intersected(t));
      }
      break;
    }
    default:
      break;
  }
  return rects;
}

// Thresholds for the dissolve: a shuffled 256 x 256 tile, so each step
// reveals an even share of every part of the picture. `order` lists the tile
// positions by threshold, so a step can find the pixels it reveals.
struct DissolveTile {
  quint32 seed = 0;
  std::vector<quint16> threshold;  // by tile position
  std::vector<quint16> order;      // tile position by threshold
};

const DissolveTile& TileFor(quint32 seed) {
  thread_local DissolveTile tile;
  if (tile.threshold.empty() || tile.seed != seed) {
    tile.threshold.resize(256 * 256);
    std::iota(tile.threshold.begin(), tile.threshold.end(), 0);
    quint32 state = seed | 1u;
    for (size_t i = tile.threshold.size() - 1; i > 0; --i) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      std::swap(tile.threshold[i], tile.threshold[state % (i + 1)]);
    }
    tile.order.resize(tile.threshold.size());
    for (size_t i = 0; i < tile.threshold.size(); ++i)
      tile.order[tile.threshold[i]] = static_cast<quint16>(i);
    tile.seed = seed;
  }
  return tile;
}

// Random dissolve: pixel (x, y) switches when the transition passes the tile's
// threshold at (x + 97 * (y / 256), y) modulo 256 (the shift keeps the tile
// from showing as a grid). Successive steps of one transition only copy the
// pixels they add to the picture of the step before.
void PaintDissolve(QPainter& painter, const QRect& t, const QImage& from_in, const QImage& to_in,
                   double p, quint32 seed) {
  struct Progress {
    qint64 from_key = 0, to_key = 0;
    quint32 seed = 0;
    quint32 done = 0;  // thresholds below this are in `frame`
    QImage frame;
  };
  thread_local Progress progress;
  const QImage to =
      to_in.format() == QImage::Format_RGB32 ? to_in : to_in.convertToFormat(QImage::Format_RGB32);
  const quint32 threshold = static_cast<quint32>(std::lround(p * 65536.0));
  const int w = std::min({from_in.width(), to.width(), t.width()});
  const int h = std::min({from_in.height(), to.height(), t.height()});
  if (progress.frame.isNull() || progress.from_key != from_in.cacheKey() ||
      progress.to_key != to_in.cacheKey() || progress.seed != seed || threshold < progress.done ||
      progress.frame.size() != QSize(w, h)) {
    // Reuse the buffer: fresh pages of a new 8 MB image cost more than the copy.
    const QImage from = from_in.format() == QImage::Format_RGB32
                            ? from_in
                            : from_in.convertToFormat(QImage::Format_RGB32);
    if (progress.frame.size() != QSize(w, h)) progress.frame = QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
      std::memcpy(progress.frame.scanLine(y), from.constScanLine(y), static_cast<size_t>(w) * 4);
    }
    progress.from_key = from_in.cacheKey();
    progress.to_key = to_in.cacheKey();
    progress.seed = seed;
    progress.done = 0;
  }
  const DissolveTile& tile = TileFor(seed);
  const qsizetype dst_stride = progress.frame.bytesPerLine() / 4;
  const qsizetype src_stride = to.bytesPerLine() / 4;
  auto* dst = reinterpret_cast<quint32*>(progress.frame.bits());
  const auto* src = reinterpret_cast<const quint32*>(to.constBits());
  for (quint32 v = progress.done; v < threshold && v < 65536; ++v) {
    const int index = tile.order[v];
    const int ty = index >> 8, tx = index & 255;
    for (int y = ty; y < h; y += 256) {
      const int x0 = ((tx - (y >> 8) * 97) % 256 + 256) % 256;
      quint32* d = dst + y * dst_stride;
      const quint32* s = src + y * src_stride;
      for (int x = x0; x < w; x += 256) d[x] = s[x];
    }
  }
  progress.done = std::max(progress.done, threshold);
  painter.drawImage(t.topLeft(), progress.frame);
}

// Rows of a circle of `r` around the target's centre: for each row, the span
// [x0, x1) inside the circle (empty when the row misses it).
template <typename Span>
void CircleSpans(const QRect& t, double r, Span span) {
  const double cx = t.left() + t.width() / 2.0, cy = t.top() + t.height() / 2.0;
  for (int y = t.top(); y <= t.bottom(); ++y) {
    const double dy = y + 0.5 - cy;
    if (std::abs(dy) >= r) {
      span(y, 0, 0);
      continue;
    }
    const double half = std::sqrt(r * r - dy * dy);
    const int x0 = std::clamp(static_cast<int>(std::lround(cx - half)), t.left(), t.right() + 1);
    const int x1 = std::clamp(static_cast<int>(std::lround(cx + half)), t.left(), t.right() + 1);
    span(y, x0, x1);
  }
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

void PaintTransitionStep(QPainter& painter, const QRect& t, const QImage& from_in, const QImage& to,
                         const QColor& background, const EffectSpec& e, int step, int steps,
                         quint32 seed) {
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
      painter.drawImage(t.topLeft(), from);
      // Copies row spans; far cheaper than clipping to an ellipse path.
      CircleSpans(t, r, [&](int y, int x0, int x1) {
        const int sy = y - t.top();
        if (e.outward) {
          if (x1 > x0)
            painter.drawImage(QRect(x0, y, x1 - x0, 1), to, QRect(x0 - t.left(), sy, x1 - x0, 1));
          return;
        }
        if (x1 <= x0) {
          painter.drawImage(QRect(t.left(), y, t.width(), 1), to, QRect(0, sy, t.width(), 1));
          return;
        }
        if (x0 > t.left())
          painter.drawImage(QRect(t.left(), y, x0 - t.left(), 1), to,
                            QRect(0, sy, x0 - t.left(), 1));
        if (x1 <= t.right())
          painter.drawImage(QRect(x1, y, t.right() + 1 - x1, 1), to,
                            QRect(x1 - t.left(), sy, t.right() + 1 - x1, 1));
      });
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
