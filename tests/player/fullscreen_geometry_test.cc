// Full-screen geometry of the show window: the layout computes the window's
// rectangle and the allowed rectangle from the system metrics (screen,
// caption, sizing frame, menu bar); the window itself takes Qt's full-screen
// state.
#include <gtest/gtest.h>

#include <QScreen>

#include "player/frmshow.h"
#include "player/window_metrics.h"
#include "player_fakes.h"

namespace orv::player {
namespace {

using testing::FakeShowSet;
using testing::Frames;
using testing::RecordingScreenSaver;
using testing::SettingsFixture;

TEST(FullScreenGeometryTest, CaptionAndFrameLieOutsideTheScreen) {
  struct Case {
    const char* name;
    SystemMetrics metrics;
    int heightdescription;
    QRect window;
    QSize allowed;
  };
  const Case cases[] = {
      {"caption 18, frame 4",
       {QSize(1024, 768), 18, 4, 0},
       100,
       QRect(-4, -22, 1042, 776),
       QSize(1024, 668)},
      {"a menu bar shortens the allowed height",
       {QSize(1024, 768), 18, 4, 20},
       100,
       QRect(-4, -22, 1042, 776),
       QSize(1024, 648)},
      {"no decorations: the screen itself",
       {QSize(1920, 1080), 0, 0, 0},
       100,
       QRect(0, 0, 1920, 1080),
       QSize(1920, 980)},
  };
  for (const Case& c : cases) {
    const FullScreenGeometry g = ComputeFullScreenGeometry(c.metrics, c.heightdescription);
    EXPECT_EQ(g.window, c.window) << c.name;
    EXPECT_EQ(g.allowed, c.allowed) << c.name;
  }
}

class FixedMetrics : public WindowMetricsProvider {
 public:
  explicit FixedMetrics(SystemMetrics m, QMargins frame = {}) : m_(m), frame_(frame) {}
  SystemMetrics Read(const QWidget&) const override { return m_; }
  QMargins FrameMargins(const QWidget&) const override { return frame_; }
  void set_frame(QMargins frame) { frame_ = frame; }

 private:
  SystemMetrics m_;
  QMargins frame_;
};

class FullScreenWindowTest : public ::testing::Test {
 protected:
  // The show window in show mode, laid out for full screen.
  frmShow& FullScreen(std::unique_ptr<WindowMetricsProvider> metrics) {
    set.AddShow({1, "Summer", "", ""}, Frames(2, {40}));
    window = std::make_unique<frmShow>(&set);
    window->set_screensaver(std::make_unique<RecordingScreenSaver>());
    if (metrics) window->set_window_metrics(std::move(metrics));
    window->mnewmode(playback::WindowMode::kShow);
    window->show();  // a native window, with the frame margins the platform reports
    window->seq().SetOption(&playback::PlaybackOptions::rlfullscreen, true);
    window->mresizelbl();
    return *window;
  }

  SettingsFixture settings;
  FakeShowSet set;
  std::unique_ptr<frmShow> window;
};

TEST_F(FullScreenWindowTest, InjectedMetricsGiveTheLayoutsGeometryAndAllowedRectangle) {
  frmShow& w =
      FullScreen(std::make_unique<FixedMetrics>(SystemMetrics{QSize(1024, 768), 18, 4, 0}));
  const QPoint origin = w.screen()->geometry().topLeft();
  EXPECT_EQ(w.layout_geometry(), QRect(-4, -22, 1042, 776).translated(origin));
  EXPECT_EQ(w.shpAllow(), QRect(5, 5, 1024, 668));
  EXPECT_EQ(w.rnheightinfo(), 30);
  EXPECT_EQ(w.rnheightdescription(), 100);
  EXPECT_TRUE(w.windowState() & Qt::WindowFullScreen);  // Qt still places the window

  // Back to a window: the full-screen values give way to the windowed layout.
  w.seq().SetOption(&playback::PlaybackOptions::rlfullscreen, false);
  w.mresizelbl();
  EXPECT_FALSE(w.windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(w.layout_geometry().size(), QSize(633, 475));
}

TEST_F(FullScreenWindowTest, RealMetricsOnTheOffscreenScreenGiveTheScreenRectangle) {
  frmShow& w = FullScreen(nullptr);
  ASSERT_NE(w.windowHandle(), nullptr);
  const QRect screen = w.screen()->geometry();
  const SystemMetrics m = CreateQtWindowMetrics()->Read(w);
  EXPECT_EQ(m.screen, screen.size());
  EXPECT_EQ(m.caption_height, 0);
  EXPECT_EQ(m.frame_height, 0);
  EXPECT_EQ(m.menu_height, 0);
  EXPECT_EQ(w.layout_geometry(), screen);
  EXPECT_EQ(w.shpAllow(), QRect(5, 5, screen.width(), screen.height() - 100));
  EXPECT_EQ(w.geometry().size(), screen.size());
}

// The panel and the show window are centred by their frame (caption and
// borders the window manager reports), in every mode and after a show, and
// again when the window manager frames the window after it was centred.
TEST(CentringTest, PanelAndShowWindowAreCentredByTheirFrame) {
  SettingsFixture settings;
  FakeShowSet set;
  set.AddShow({1, "Summer", "", ""}, Frames(2, {60000}));
  const struct {
    const char* name;
    QMargins frame;  // left, top (caption and border), right, bottom
  } cases[] = {{"no window manager", QMargins()},
               {"caption 20, border 1", QMargins(1, 21, 1, 1)},
               {"caption 24, border 4", QMargins(4, 28, 4, 4)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frmShow w(&set);
    w.set_screensaver(std::make_unique<RecordingScreenSaver>());
    auto metrics = std::make_unique<FixedMetrics>(SystemMetrics{}, c.frame);
    FixedMetrics* frame = metrics.get();
    w.set_window_metrics(std::move(metrics));
    const QRect screen = w.screen()->geometry();
    auto frame_centre_offset = [&] {
      const QRect outer = w.geometry().marginsAdded(c.frame);
      return outer.center() - screen.center();
    };
    auto centred = [&] {
      const QPoint d = frame_centre_offset();
      return std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1;
    };
    w.mnewmode(playback::WindowMode::kPanel);
    EXPECT_EQ(w.size(), QSize(400, 300));
    EXPECT_TRUE(centred()) << "panel " << frame_centre_offset().y();
    w.seq().rnidshow_assign(1);
    w.seq().SetOption(&playback::PlaybackOptions::rlautorepeat, false);
    w.mnewmode(playback::WindowMode::kShow);
    w.mstart();
    EXPECT_EQ(w.size(), QSize(633, 475));
    EXPECT_TRUE(centred()) << "show " << frame_centre_offset().y();
    w.KeyPress(27, 0);
    EXPECT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kPanel);
    EXPECT_TRUE(centred()) << "panel after the show " << frame_centre_offset().y();

    // Framed only once shown: the next move re-centres the frame it got.
    frame->set_frame(QMargins());
    w.mnewmode(playback::WindowMode::kPanel);
    frame->set_frame(c.frame);
    w.move(w.pos() + QPoint(0, 1));  // as the window manager's reparenting moves it
    EXPECT_TRUE(centred()) << "framed late " << frame_centre_offset().y();
    // A move of the user's stays where the user put it.
    const QPoint user = w.pos() + QPoint(30, 40);
    w.move(user);
    EXPECT_EQ(w.pos(), user);
  }
}

}  // namespace
}  // namespace orv::player
