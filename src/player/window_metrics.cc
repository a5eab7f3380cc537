/*
 * Turns a window's screen size and frame margins into layout rectangles. Read collects the numbers
 * from Qt, and the two free functions are plain arithmetic on what they are given, so they need no
 * real window.
 */
#include "player/window_metrics.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace orv::player {

FullScreenGeometry ComputeFullScreenGeometry(const SystemMetrics& m, int heightdescription) {
  FullScreenGeometry g;
  const int w = m.screen.width(), h = m.screen.height();
  // With a 1920 x 1080 screen, caption 20, frame 4, no menu and a description of 30, the window is
  // (-4, -24, 1940, 1088) and the allowed size 1920 x 1050.
  g.window = QRect(-m.frame_height, -(m.caption_height + m.frame_height), w + m.caption_height,
                   h + 2 * m.frame_height);
  g.allowed = QSize(w, h - m.menu_height - heightdescription);
  return g;
}

QMargins WindowMetricsProvider::FrameMargins(const QWidget& window) const {
  const QWindow* native = window.windowHandle();
  if (native == nullptr || (window.windowFlags() & Qt::FramelessWindowHint)) return {};
  return native->frameMargins();
}

QRect CentredByFrame(const QRect& screen, const QSize& client, const QMargins& margins) {
  const QSize outer = client.grownBy(margins);
  const QPoint frame(screen.x() + (screen.width() - outer.width()) / 2,
                     screen.y() + (screen.height() - outer.height()) / 2);
  // The result is the client's corner, not the frame's: on a 1000 x 800 screen at 0,0, a 400 x 300
  // client with margins 4, 24, 4, 4 has its frame at (296, 236) and itself at (300, 260).
  return QRect(frame + QPoint(margins.left(), margins.top()), client);
}

namespace {

class QtWindowMetrics : public WindowMetricsProvider {
 public:
  SystemMetrics Read(const QWidget& window) const override {
    SystemMetrics m;
    QScreen* screen = window.screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    // Without any screen a fixed size keeps the layout from working with an empty one.
    m.screen = screen != nullptr ? screen->geometry().size() : QSize(1024, 768);
    const QWindow* native = window.windowHandle();
    if (native != nullptr && !(window.windowFlags() & Qt::FramelessWindowHint)) {
      // Frame margins: the caption and the frame above, the frame alone below.
      const QMargins margins = native->frameMargins();
      m.frame_height = margins.bottom();
      // The top margin holds caption and frame together: 28 above and 4 below give a caption of
      // 24.
      m.caption_height = std::max(0, margins.top() - margins.bottom());
    }
    m.menu_height = 0;
    return m;
  }
};

}  // namespace

std::unique_ptr<WindowMetricsProvider> CreateQtWindowMetrics() {
  return std::make_unique<QtWindowMetrics>();
}

}  // namespace orv::player
