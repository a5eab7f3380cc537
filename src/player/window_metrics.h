// The system metrics the show layout uses for full screen, and the geometry
// it computes from them.
//
// The layout places a full-screen window so that its caption and sizing
// frame lie outside the screen and its client area covers it. The window
// itself takes Qt's full-screen state, which is what makes the client area
// cover the screen on every window manager; the values computed here are
// the layout's own (stored on the window, and used for the allowed
// rectangle), from metrics a provider reports, so tests can inject them.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <memory>

class QWidget;

namespace orv::player {

struct SystemMetrics {
  QSize screen;            // the screen's size
  int caption_height = 0;  // height of a window caption
  int frame_height = 0;    // height of a sizing window frame
  int menu_height = 0;     // height of a one-line menu bar
};

struct FullScreenGeometry {
  QRect window;   // relative to the screen's top left corner
  QSize allowed;  // the allowed rectangle for the presentation
};

// Window width = screen width + caption height, height = screen height +
// 2 x frame height, top = -(caption + frame), left = -frame; allowed height =
// screen height - menu-bar height - `heightdescription`, allowed width =
// screen width.
FullScreenGeometry ComputeFullScreenGeometry(const SystemMetrics& m, int heightdescription);

class WindowMetricsProvider {
 public:
  virtual ~WindowMetricsProvider() = default;
  // The metrics of `window` as it is in full-screen state.
  virtual SystemMetrics Read(const QWidget& window) const = 0;
  // The frame the window manager draws around `window` (caption and borders):
  // Qt's frame margins of its native window, none before the window manager
  // has framed it or when it is frameless.
  virtual QMargins FrameMargins(const QWidget& window) const;
};

// Client rectangle of a window of `client` size whose frame, `margins` wide,
// is centred on `screen`.
QRect CentredByFrame(const QRect& screen, const QSize& client, const QMargins& margins);

// Qt's view: the size of the screen that holds the window, the frame margins
// of its native window (0 when it has none or is frameless; a full-screen
// window has none on the platforms Qt supports) and no menu bar (the show
// window has none).
std::unique_ptr<WindowMetricsProvider> CreateQtWindowMetrics();

}  // namespace orv::player
