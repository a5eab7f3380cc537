// The panel waits faster: the picture of the chosen show's first frame is
// decoded while the panel is on screen, at the size the show window will
// have, so Start finds it ready; and a frame's display time starts when its
// picture is on screen, not when its decode began.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "platform/imaging/image_decoder.h"
#include "platform/imaging/image_surface.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "panel_input.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "render/window_render.h"

namespace orv::player {
namespace {

using testing::PictureBytes;
using testing::RenderTestSet;

const QColor kRed(220, 30, 30);
const QColor kBlue(30, 30, 220);
const QColor kGreen(30, 200, 30);

class FirstPictureTest : public ::testing::Test {
 protected:
  // Two shows: show 1 of a.png and b.png, show 2 of c.jpg and b.png.
  frmShow& OpenInPanel() {
    settings = std::make_unique<testing::SettingsFixture>();
    set = std::make_unique<RenderTestSet>();
    renderer = std::make_unique<render::ShowRenderer>();
    set->AddMedia("a.png", PictureBytes(400, 300, kRed));
    set->AddMedia("b.png", PictureBytes(300, 400, kBlue));
    set->AddMedia("c.jpg", PictureBytes(900, 500, kGreen, {}, {}, "JPEG"));
    const std::string folder = set->Write({{"IFileName=a.png\r\nDelayShow=5000", "first", "", 1},
                                           {"IFileName=b.png\r\nDelayShow=5000", "", "", 1},
                                           {"IFileName=c.jpg\r\nDelayShow=5000", "", "", 2},
                                           {"IFileName=b.png\r\nDelayShow=5000", "", "", 2}});
    std::string error;
    EXPECT_EQ(renderer->Open(folder, 1, /*fullscreen=*/false, &error), render::kRenderOk) << error;
    decoder().WaitForIdle();
    return renderer->window();
  }
  imaging::ImageDecoder& decoder() { return *renderer->window().LEAD->decoder(); }
  int RowOf(int idshow) {
    const std::vector<int>& ids = renderer->window().ConSetShow->row_ids();
    return static_cast<int>(std::find(ids.begin(), ids.end(), idshow) - ids.begin());
  }

  std::unique_ptr<testing::SettingsFixture> settings;
  std::unique_ptr<RenderTestSet> set;
  std::unique_ptr<render::ShowRenderer> renderer;
};

TEST_F(FirstPictureTest, StartFindsTheFirstPictureOfTheChosenShowDecoded) {
  struct Case {
    const char* name;
    int idshow;       // the show chosen in the panel before Start
    bool fullscreen;  // ticked in the panel after the choice
    QColor first;
  };
  const Case cases[] = {
      {"the show chosen at start-up", 1, false, kRed},
      {"another show chosen in the panel", 2, false, kGreen},
      {"full screen ticked after the choice", 2, true, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer.reset();
    frmShow& w = OpenInPanel();
    ASSERT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kPanel);
    // Only the chosen show's first picture, nothing else, while the panel waits.
    EXPECT_EQ(decoder().decode_count(), 1);
    consetshow& panel = *w.ConSetShow;
    if (c.idshow != 1) {
      testing::ChooseInList(panel, RowOf(c.idshow));
      decoder().WaitForIdle();
      EXPECT_EQ(decoder().decode_count(), 2);
    }
    if (c.fullscreen) {
      panel.chkFullScreen->setChecked(true);
      decoder().WaitForIdle();
    }
    const int decodes = decoder().decode_count();
    const int hits = decoder().hit_count();
    panel.cmdStart->click();
    // The step painted the picture from the cache: nothing to wait for.
    EXPECT_FALSE(w.LEAD->WaitingForPicture());
    EXPECT_EQ(decoder().hit_count(), hits + 1);
    renderer->Settle();
    decoder().WaitForIdle();
    EXPECT_EQ(decoder().decode_count(), decodes + 1);  // the look ahead of the second frame only
    renderer->Settle();
    EXPECT_TRUE(testing::AllOf(renderer->Grab(), QRect(w.LEAD->geometry().center(), QSize(4, 4)),
                               c.first, 40));
    EXPECT_EQ(w.isFullScreen(), c.fullscreen);
  }
}

TEST_F(FirstPictureTest, DisplayTimeStartsWhenThePictureIsOnScreen) {
  frmShow& w = OpenInPanel();
  decoder().Clear();  // the first picture is not decoded yet: the step waits for it
  w.ConSetShow->cmdStart->click();
  playback::Sequencer& seq = w.seq();
  ASSERT_TRUE(w.LEAD->WaitingForPicture());
  // Armed with the frame's display time, counting only once the picture is painted.
  EXPECT_TRUE(seq.step_timer_enabled());
  EXPECT_EQ(seq.step_timer_interval(), 5000);
  EXPECT_FALSE(seq.step_timer_running());
  ASSERT_TRUE(QTest::qWaitFor([&] { return seq.step_timer_running(); }, 10000));
  EXPECT_FALSE(w.LEAD->WaitingForPicture());

  // A picture whose pixels cannot be decoded (its header is whole) starts
  // the display time too.
  seq.KeyPress(27, 0);
  RenderTestSet broken;
  broken.AddMedia("a.png", PictureBytes(400, 300, kRed));
  const std::string whole = PictureBytes(400, 300, kBlue, QRect(10, 10, 300, 200), kGreen);
  broken.AddMedia("bad.png", whole.substr(0, whole.size() / 2));
  const std::string folder = broken.Write(
      {{"IFileName=bad.png\r\nDelayShow=5000", ""}, {"IFileName=a.png\r\nDelayShow=5000", ""}});
  render::ShowRenderer second;
  std::string error;
  ASSERT_EQ(second.Open(folder, 1, false, &error), render::kRenderOk) << error;
  second.window().LEAD->decoder()->WaitForIdle();
  second.window().ConSetShow->cmdStart->click();
  ASSERT_EQ(second.window().LEAD->FileName().section('/', -1), "bad.png");
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.window().seq().step_timer_running(); }, 10000));
  EXPECT_EQ(second.window().seq().state().rnshowpointer, 1);
}

// Every pixel of `image` lies between the black backdrop and `picture`
// (a transition between them, or either of them whole).
bool BetweenBackdropAnd(const QImage& image, QColor picture, int tolerance = 12) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (p.red() > picture.red() + tolerance || p.green() > picture.green() + tolerance ||
          p.blue() > picture.blue() + tolerance)
        return false;
    }
  return true;
}

// The surface keeps the last picture of a show when the window goes back to
// the panel. A new Start must not show it again: the first frame comes in
// from the backdrop, whichever show was played before.
TEST(StartAfterAShowTest, TheFirstPictureComesInFromTheBackdropNotFromTheLastShow) {
  testing::SettingsFixture settings;
  RenderTestSet set;
  set.AddMedia("blue.png", PictureBytes(400, 300, kBlue));
  set.AddMedia("red.png", PictureBytes(400, 300, kRed));
  // A fade of about 45 steps, 10 ms apart: well over the first 150 ms.
  const std::string fade = "\r\nShowEffect=12000\r\nEffectDelay=10";
  const std::string folder =
      set.Write({{"IFileName=blue.png\r\nDelayShow=5000" + fade, "", "", 1},
                 {"IFileName=red.png\r\nDelayShow=5000" + fade, "", "", 1},
                 {"IFileName=blue.png\r\nDelayShow=5000" + fade, "", "", 2}});
  struct Case {
    const char* name;
    int next_show;  // started after show 1 has come to its last picture and Esc
    bool decoded;   // its first picture is decoded when Start is pressed
  };
  const Case cases[] = {{"another show", 2, true},
                        {"the same show again", 1, true},
                        {"another show, its first picture still to decode", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    render::ShowRenderer renderer;
    std::string error;
    ASSERT_EQ(renderer.Open(folder, 1, /*fullscreen=*/false, &error), render::kRenderOk) << error;
    frmShow& w = renderer.window();
    consetshow& panel = *w.ConSetShow;
    panel.cmdStart->click();
    // Right to show 1's red picture; Esc goes back to the panel.
    w.seq().KeyPress(4, 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return w.seq().state().rnshowpointer == 2 && w.LEAD->Shows(w.LEAD->FileName()) &&
                 !w.LEAD->TransitionRunning();
        },
        10000));
    ASSERT_EQ(w.LEAD->FileName().section('/', -1), "red.png");
    w.seq().KeyPress(27, 0);
    ASSERT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kPanel);
    if (c.next_show != 1) {
      const std::vector<int>& ids = panel.row_ids();
      testing::ChooseInList(panel,
                            static_cast<int>(std::find(ids.begin(), ids.end(), 2) - ids.begin()));
    }
    w.LEAD->decoder()->WaitForIdle();
    if (!c.decoded) w.LEAD->decoder()->Clear();

    // What the surface paints, and the window over the surface's place, every 5 ms.
    std::vector<QImage> painted, grabbed;
    const QMetaObject::Connection paints =
        QObject::connect(w.LEAD, &imaging::ImageSurface::Painted,
                         [&] { painted.push_back(w.LEAD->RenderCurrent()); });
    QTimer grabber;
    QObject::connect(&grabber, &QTimer::timeout, [&] {
      if (w.seq().state().rnmodeshow == playback::WindowMode::kShow && w.LEAD->isVisible())
        grabbed.push_back(w.grab(w.LEAD->geometry()).toImage());
    });
    grabber.start(5);
    QElapsedTimer since_start;
    since_start.start();
    panel.cmdStart->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return since_start.elapsed() > 150 && w.LEAD->Shows(w.LEAD->FileName()) &&
                 !w.LEAD->TransitionRunning();
        },
        10000));
    grabber.stop();
    QObject::disconnect(paints);

    EXPECT_EQ(w.seq().state().rnshowpointer, 1);
    ASSERT_FALSE(painted.empty());
    ASSERT_FALSE(grabbed.empty());
    const auto first_stale = [](const std::vector<QImage>& images) {
      for (size_t i = 0; i < images.size(); ++i)
        if (!BetweenBackdropAnd(images[i], kBlue)) return static_cast<int>(i);
      return -1;
    };
    EXPECT_EQ(first_stale(painted), -1) << "of " << painted.size() << " paints";
    EXPECT_EQ(first_stale(grabbed), -1) << "of " << grabbed.size() << " grabs";
    // The fade runs from the backdrop: its first paint is nearer black than blue.
    const QImage& first = painted.front();
    EXPECT_LT(first.pixelColor(first.rect().center()).blue(), kBlue.blue() / 2);
    EXPECT_TRUE(
        testing::AllOf(renderer.Grab(), QRect(w.LEAD->geometry().center(), QSize(4, 4)), kBlue));
  }
}

}  // namespace
}  // namespace orv::player
