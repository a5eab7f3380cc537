// The panel waits faster: the picture of the chosen show's first frame is
// decoded while the panel is on screen, at the size the show window will
// have, so Start finds it ready; and a frame's display time starts when its
// picture is on screen, not when its decode began.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QTest>

#include "platform/imaging/image_decoder.h"
#include "platform/imaging/image_surface.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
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
    ASSERT_EQ(w.seq().rnmodeshow, WindowMode::kPanel);
    // Only the chosen show's first picture, nothing else, while the panel waits.
    EXPECT_EQ(decoder().decode_count(), 1);
    consetshow& panel = *w.ConSetShow;
    if (c.idshow != 1) {
      panel.ChooseShow(RowOf(c.idshow));
      decoder().WaitForIdle();
      EXPECT_EQ(decoder().decode_count(), 2);
    }
    if (c.fullscreen) {
      panel.chkFullScreen->setChecked(true);
      decoder().WaitForIdle();
    }
    const int decodes = decoder().decode_count();
    const int hits = decoder().hit_count();
    panel.StartClicked();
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
  w.ConSetShow->StartClicked();
  Sequencer& seq = w.seq();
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
  second.window().ConSetShow->StartClicked();
  ASSERT_EQ(second.window().LEAD->FileName().section('/', -1), "bad.png");
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.window().seq().step_timer_running(); }, 10000));
  EXPECT_EQ(second.window().seq().rnshowpointer, 1);
}

}  // namespace
}  // namespace orv::player
