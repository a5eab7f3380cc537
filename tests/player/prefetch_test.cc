// Fast steps: while a frame is on screen the window decodes the picture of
// the next frame (and of the previous one, for reverse) at display size, so
// the step finds it in the decoder's cache and paints at once.
#include <gtest/gtest.h>

#include "platform/imaging/image_decoder.h"
#include "platform/imaging/image_surface.h"
#include "player/consetshow.h"
#include "player/frame_lookahead.h"
#include "player/frmshow.h"
#include "playback/showset_tables.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "render/window_render.h"

#include <QCheckBox>

namespace orv::player {
namespace {

using testing::BoxOf;
using testing::PictureBytes;
using testing::RenderTestSet;

const QColor kRed(220, 30, 30);
const QColor kBlue(30, 30, 220);
const QColor kGreen(30, 200, 30);

TEST(NeighboursTest, FollowTheStepsPositionTable) {
  struct Case {
    const char* name;
    int position, count;
    bool reverse, loop;
    int next, previous;
  };
  const Case cases[] = {
      {"middle forward", 2, 3, false, false, 3, 1},
      {"middle reverse", 2, 3, true, false, 1, 3},
      {"last, no loop: the show ends", 3, 3, false, false, 0, 2},
      {"first, no loop: nothing before", 1, 3, false, false, 2, 0},
      {"last, loop: wraps to the first", 3, 3, false, true, 1, 2},
      {"first, loop, reverse: wraps to the last", 1, 3, true, true, 3, 2},
      {"one frame looping shows itself again", 1, 1, false, true, 0, 0},
      {"empty list", 0, 0, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    const NeighbourPositions n = Neighbours(c.position, c.count, c.reverse, c.loop);
    EXPECT_EQ(n.next, c.next) << c.name;
    EXPECT_EQ(n.previous, c.previous) << c.name;
  }
}

class PrefetchTest : public ::testing::Test {
 protected:
  // Opens show 1 of `frames` (looping or not) and plays its first frame.
  frmShow& PlayFirst(const std::vector<RenderTestSet::Frame>& frames, bool loop = false) {
    const std::string folder = set->Write(frames);
    std::string error;
    renderer = std::make_unique<render::ShowRenderer>();
    EXPECT_EQ(renderer->Open(folder, 1, false, &error), render::kRenderOk) << error;
    renderer->set_loop(loop);
    EXPECT_EQ(renderer->PlayTo(1, &error), render::kRenderOk) << error;
    decoder().WaitForIdle();
    return renderer->window();
  }
  imaging::ImageDecoder& decoder() { return *renderer->window().LEAD->decoder(); }

  // One step as the step timer runs it; true when the picture was painted
  // from the cache at once (no decode left to wait for).
  bool StepPaintsAtOnce() {
    frmShow& w = renderer->window();
    w.seq().mstep2();
    const bool at_once = !w.LEAD->WaitingForPicture();
    w.seq().ArmStepTimer(false, 0);
    renderer->Settle();
    return at_once;
  }

  testing::SettingsFixture settings;
  std::unique_ptr<RenderTestSet> set = std::make_unique<RenderTestSet>();
  std::unique_ptr<render::ShowRenderer> renderer;
};

TEST_F(PrefetchTest, NextPictureIsDecodedAheadAndTheStepHitsTheCache) {
  set->AddMedia("a.png", PictureBytes(400, 300, kRed));
  set->AddMedia("b.jpg", PictureBytes(800, 600, kBlue, {}, {}, "JPEG"));
  // The second frame crops and has no description: another size and key.
  frmShow& w = PlayFirst(
      {{"IFileName=a.png\r\nDelayShow=40", "first"},
       {"IFileName=b.jpg\r\nframe=100,100,400,200\r\nDescriptionOn=No\r\nDelayShow=40", ""}});
  // The first picture and, ahead of the step, the second.
  EXPECT_EQ(decoder().decode_count(), 2);
  // Looking ahead leaves the frame shown as it is.
  EXPECT_EQ(w.seq().current_frame().rcimgfile, "a.png");
  EXPECT_EQ(w.seq().current_frame().rcframe, "");

  const int hits = decoder().hit_count();
  EXPECT_TRUE(StepPaintsAtOnce());
  EXPECT_EQ(w.seq().state().rnshowpointer, 2);
  EXPECT_EQ(decoder().decode_count(), 2);  // no decode on the step
  EXPECT_EQ(decoder().hit_count(), hits + 1);
  // What was decoded ahead is the picture the step asked for, where it belongs.
  const QImage shown = renderer->Grab();
  EXPECT_EQ(BoxOf(shown, kBlue, 60), w.LEAD->geometry());
  EXPECT_EQ(w.LEAD->geometry().width(), 623);  // 2:1 crop, the width limits
}

TEST_F(PrefetchTest, ReverseFindsThePreviousPictureReady) {
  set->AddMedia("a.png", PictureBytes(400, 300, kRed));
  set->AddMedia("b.png", PictureBytes(400, 300, kBlue));
  set->AddMedia("c.png", PictureBytes(300, 400, kGreen));
  frmShow& w = PlayFirst({{"IFileName=a.png\r\nDelayShow=40", ""},
                          {"IFileName=b.png\r\nDelayShow=40", ""},
                          {"IFileName=c.png\r\nDelayShow=40", ""}},
                         /*loop=*/true);
  // Looping: the frame after the first and the one before it (the last).
  EXPECT_EQ(decoder().decode_count(), 3);
  w.seq().SetReverse(true);  // what the reverse key leaves for the next step
  EXPECT_TRUE(StepPaintsAtOnce());
  EXPECT_EQ(w.seq().state().rnshowpointer, 3);
  EXPECT_EQ(decoder().decode_count(), 3);
  EXPECT_EQ(BoxOf(renderer->Grab(), kGreen, 60), w.LEAD->geometry());
}

TEST_F(PrefetchTest, AfterTheWindowChangesSizeTheNextPictureIsDecodedAgainAtTheNewSize) {
  set->AddMedia("a.png", PictureBytes(400, 300, kRed));
  set->AddMedia("b.png", PictureBytes(400, 300, kBlue));
  frmShow& w =
      PlayFirst({{"IFileName=a.png\r\nDelayShow=40", ""}, {"IFileName=b.png\r\nDelayShow=40", ""}});
  renderer->ResizeWindow(QSize(800, 600));
  decoder().WaitForIdle();
  EXPECT_TRUE(StepPaintsAtOnce());
  EXPECT_EQ(w.seq().state().rnshowpointer, 2);
  EXPECT_EQ(BoxOf(renderer->Grab(), kBlue, 60), w.LEAD->geometry());
  EXPECT_GT(w.LEAD->width(), 623);  // laid out for the larger window
}

TEST_F(PrefetchTest, NextFrameWithoutAPictureToLoadPrefetchesNothing) {
  struct Case {
    const char* name;
    std::string next;  // the second frame's property string
  };
  // Each names a picture where it could, so only the frame's kind says no.
  const Case cases[] = {
      {"video", "IFileName=b.png\r\nVFileName=v.mp4\r\nDelayShow=40"},
      {"text", "IFileName=b.png\r\nTFileName=t.txt\r\nDelayShow=40"},
      {"no image", "DelayShow=40"},
      {"missing file", "IFileName=gone.png\r\nDelayShow=40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set = std::make_unique<RenderTestSet>();
    set->AddMedia("a.png", PictureBytes(400, 300, kRed));
    set->AddMedia("b.png", PictureBytes(400, 300, kBlue));
    set->AddMedia("t.txt", "Some words");
    set->AddMedia("v.mp4", "not really a film");
    PlayFirst({{"IFileName=a.png\r\nDelayShow=40", ""}, {c.next, ""}});
    EXPECT_EQ(decoder().decode_count(), 1);  // the first picture only
    EXPECT_EQ(decoder().cached_entries(), 1);
    renderer.reset();
  }
}

}  // namespace
}  // namespace orv::player
