// The show window's picture geometry checked on rendered pixels: the real
// window plays a small real show set, and the test looks at what it paints.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/imaging/image_decoder.h"
#include "platform/imaging/image_surface.h"
#include "platform/richtext/rich_text_surface.h"
#include "player/frmshow.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "render/window_render.h"

namespace orv::player {
namespace {

using testing::AllOf;
using testing::BoxOf;
using testing::PictureBytes;
using testing::RenderTestSet;

const QColor kRed(220, 30, 30);
const QColor kBlue(30, 30, 220);
const QColor kGreen(30, 200, 30);

// The box of pixels inside `area` that are not of colour `c`.
QRect BoxOfOther(const QImage& image, const QRect& area, QColor c) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (!AllOf(image, QRect(x, y, 1, 1), c, 40)) box |= QRect(x, y, 1, 1);
  return box;
}

// Yellow text (the default foreground 65535) anywhere in `area`.
bool HasYellowText(const QImage& image, const QRect& area) {
  const QRect a = area.intersected(image.rect());
  for (int y = a.top(); y <= a.bottom(); ++y)
    for (int x = a.left(); x <= a.right(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (p.red() > 150 && p.green() > 150 && p.blue() < 90) return true;
    }
  return false;
}

class RenderGeometryTest : public ::testing::Test {
 protected:
  // Opens show 1 of a set of `frames` and plays it to frame `n`.
  render::ShowRenderer& Play(const std::vector<RenderTestSet::Frame>& frames, int n = 1,
                             bool keep_blinking = false) {
    const std::string folder = set.Write(frames);
    std::string error;
    renderer = std::make_unique<render::ShowRenderer>();
    renderer->set_keep_blinking(keep_blinking);
    EXPECT_EQ(renderer->Open(folder, 1, false, &error), render::kRenderOk) << error;
    EXPECT_EQ(renderer->PlayTo(n, &error), render::kRenderOk) << error;
    return *renderer;
  }

  testing::SettingsFixture settings;
  RenderTestSet set;
  std::unique_ptr<render::ShowRenderer> renderer;
};

TEST_F(RenderGeometryTest, PictureFitCropAndEnlargementLimitOnScreen) {
  struct Case {
    const char* name;
    std::string property;
    QColor shown;  // the colour the picture's visible part has
    QRect box;     // where it lies in the 633 x 475 window
  };
  const Case cases[] = {
      // 400 x 300 in 623 x 366: the height limits, 488 x 366, 68 px right of the border.
      {"fit", "IFileName=p.png", kRed, QRect(5 + 68, 5, 488, 366)},
      // At most 1x: 400 x 300 stays as it is, offsets 112 and 33.
      {"limit", "IFileName=p.png\r\nTypeSize=2\r\nMaxIncr=1", kRed,
       QRect(5 + 112, 5 + 33, 400, 300)},
      // The 100 x 50 green region alone, stretched into the allowed rectangle:
      // the width limits, 623 x 312, centred in the 366 of height.
      {"crop", "IFileName=p.png\r\nframe=10,20,100,50", kGreen, QRect(5, 5 + 27, 623, 312)},
  };
  set.AddMedia("p.png", PictureBytes(400, 300, kRed, QRect(10, 20, 100, 50), kGreen));
  std::vector<RenderTestSet::Frame> frames;
  for (const Case& c : cases) frames.push_back({c.property + "\r\nDelayShow=40", ""});
  Play(frames, 1);
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    std::string error;
    ASSERT_EQ(renderer->PlayTo(i + 1, &error), render::kRenderOk) << error;
    const QImage shot = renderer->Grab();
    ASSERT_EQ(shot.size(), QSize(633, 475)) << c.name;
    EXPECT_EQ(BoxOf(shot, c.shown), c.box) << c.name;
    // Just outside the box on each side the window's black shows.
    EXPECT_TRUE(AllOf(shot, QRect(c.box.left() - 1, c.box.center().y(), 1, 1), Qt::black))
        << c.name;
    EXPECT_TRUE(AllOf(shot, QRect(c.box.right() + 1, c.box.center().y(), 1, 1), Qt::black))
        << c.name;
    EXPECT_TRUE(AllOf(shot, QRect(c.box.center().x(), c.box.top() - 1, 1, 1), Qt::black)) << c.name;
  }
  // The crop shows nothing of the picture outside its region.
  EXPECT_TRUE(testing::NoneOf(renderer->Grab(), QRect(0, 0, 633, 370), kRed));
}

TEST_F(RenderGeometryTest, MarkedRegionIsScaledByTheZoomAndBlinks) {
  set.AddMedia("p.png", PictureBytes(400, 300, kRed));
  render::ShowRenderer& r = Play(
      {{"IFileName=p.png\r\nframe=40,30,200,150\r\nTypeFrame=1\r\nBlinkFrame=Yes\r\nDelayShow=40",
        ""}},
      1,
      /*keep_blinking=*/true);
  frmShow& w = r.window();
  // A grab paints synchronously: no blink can come between the check and it.
  auto grab_with_mark = [&](bool shown) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.LEAD->RubberBandVisible() == shown; }, 1000));
    return w.grab().toImage();
  };
  // The whole picture is shown; the region is divided by the zoom 400 / 488.
  const QRect picture(73, 5, 488, 366);
  QImage shot = grab_with_mark(true);
  const QRect band = BoxOfOther(shot, picture, kRed);
  const QRect want(picture.left() + 49, picture.top() + 37, 244, 183);
  EXPECT_LE(std::abs(band.left() - want.left()), 1) << band.left();
  EXPECT_LE(std::abs(band.top() - want.top()), 1) << band.top();
  EXPECT_LE(std::abs(band.right() - want.right()), 1) << band.right();
  EXPECT_LE(std::abs(band.bottom() - want.bottom()), 1) << band.bottom();
  // Inside the band the picture is untouched.
  EXPECT_TRUE(AllOf(shot, want.adjusted(3, 3, -3, -3), kRed, 40));

  // It blinks every 100 ms: off, then on again, with the picture under it.
  ASSERT_TRUE(w.tmrBlFrame.isActive());
  EXPECT_EQ(w.tmrBlFrame.interval(), 100);
  EXPECT_TRUE(AllOf(grab_with_mark(false), picture, kRed, 40));
  EXPECT_EQ(BoxOfOther(grab_with_mark(true), picture, kRed), band);
  int toggles = 0;
  bool last = w.LEAD->RubberBandVisible();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 1000) {
    QTest::qWait(10);
    if (w.LEAD->RubberBandVisible() != last) {
      last = !last;
      ++toggles;
    }
  }
  EXPECT_GE(toggles, 6);  // 10 at 100 ms; a loaded machine loses some
  EXPECT_LE(toggles, 11);
}

TEST_F(RenderGeometryTest, SameMarkedPictureOnTheNextFrameIsNotDecodedAgain) {
  set.AddMedia("p.png", PictureBytes(400, 300, kRed));
  set.AddMedia("q.png", PictureBytes(400, 300, kBlue));
  const std::string marked =
      "IFileName=p.png\r\nframe=40,30,200,150\r\nTypeFrame=1\r\nDelayShow=40";
  render::ShowRenderer& r =
      Play({{marked, ""}, {marked, ""}, {"IFileName=q.png\r\nDelayShow=40", ""}});
  frmShow& w = r.window();
  const int decodes = w.LEAD->decoder()->decode_count();
  EXPECT_GE(decodes, 1);
  const QImage first = r.Grab();
  // Decodes of the marked picture from here on; the look ahead may decode
  // the third frame's picture meanwhile, which does not count.
  int marked_decodes = 0;
  QObject::connect(w.LEAD->decoder(), &imaging::ImageDecoder::Decoded, &w,
                   [&](const imaging::DecodeKey& key, const QImage&) {
                     if (key.file.endsWith("p.png")) ++marked_decodes;
                   });

  std::string error;
  ASSERT_EQ(r.PlayTo(2, &error), render::kRenderOk) << error;
  EXPECT_EQ(marked_decodes, 0);  // kept, not loaded again
  EXPECT_EQ(w.seq().state().rnshowpointer, 2);
  const QImage second = r.Grab();
  const QRect picture(73, 5, 488, 366);
  EXPECT_EQ(first.copy(picture), second.copy(picture));  // the same picture and mark

  ASSERT_EQ(r.PlayTo(3, &error), render::kRenderOk) << error;
  EXPECT_GT(w.LEAD->decoder()->decode_count(), decodes);  // another picture is decoded
  EXPECT_EQ(BoxOf(r.Grab(), kBlue), picture);
}

TEST_F(RenderGeometryTest, EffectGrainFollowsThePaintedAreaAndDelayIsAtLeastFive) {
  set.AddMedia("big.png", PictureBytes(640, 480, kRed));
  set.AddMedia("small.png", PictureBytes(320, 240, kBlue));
  // The limit keeps each picture at its own size in a roomy window.
  struct Case {
    std::string property;
    QColor color;
    QSize painted;
    int grain, delay;
  };
  const Case cases[] = {
      {"IFileName=big.png\r\nEffectGrain=20\r\nEffectDelay=2", kRed, {640, 480}, 20, 5},
      {"IFileName=small.png\r\nEffectGrain=20\r\nEffectDelay=0", kBlue, {320, 240}, 5, 5},
      {"IFileName=big.png\r\nEffectGrain=20\r\nEffectDelay=5", kRed, {640, 480}, 20, 5},
      {"IFileName=small.png\r\nEffectGrain=20\r\nEffectDelay=12", kBlue, {320, 240}, 5, 12},
  };
  std::vector<RenderTestSet::Frame> frames;
  for (const Case& c : cases)
    frames.push_back(
        {c.property + "\r\nTypeSize=2\r\nMaxIncr=1\r\nShowEffect=2001\r\nDelayShow=40", ""});
  render::ShowRenderer& r = Play(frames, 1);
  r.ResizeWindow(QSize(700, 620));
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    const Case& c = cases[i];
    std::string error;
    ASSERT_EQ(r.PlayTo(i + 1, &error), render::kRenderOk) << error;
    r.ResizeWindow(QSize(700, 620));
    frmShow& w = r.window();
    EXPECT_EQ(w.LEAD->size(), c.painted) << i;
    EXPECT_EQ(BoxOf(r.Grab(), c.color).size(), c.painted) << i;
    EXPECT_EQ(w.LEAD->EffectGrain(), c.grain) << i;
    EXPECT_EQ(w.LEAD->EffectDelay(), c.delay) << i;
  }
}

TEST_F(RenderGeometryTest, LayoutOf633By475WithAndWithoutDescription) {
  // A tall picture: its height shows the allowed rectangle's.
  set.AddMedia("tall.png", PictureBytes(300, 600, kRed));
  render::ShowRenderer& r =
      Play({{"IFileName=tall.png\r\nDelayShow=40", "A long summer"},
            {"IFileName=tall.png\r\nDescriptionOn=No\r\nDelayShow=40", "Hidden"}});
  frmShow& w = r.window();
  // With the description: allowed 623 x 366, info 25 high at 376, description
  // 78 high at 405, both 475 wide at left 79.
  EXPECT_EQ(w.shpAllow(), QRect(5, 5, 623, 366));
  EXPECT_EQ(w.LblInfo->geometry(), QRect(79, 376, 475, 25));
  EXPECT_EQ(w.lblDescription->geometry(), QRect(79, 405, 475, 78));
  EXPECT_TRUE(w.lblDescription->isVisible());
  QImage shot = r.Grab();
  EXPECT_EQ(BoxOf(shot, kRed), QRect(225, 5, 183, 366));
  EXPECT_TRUE(HasYellowText(shot, QRect(79, 376, 475, 25)));  // "1 / 2  0.04 sec."
  EXPECT_TRUE(HasYellowText(shot, QRect(79, 405, 475, 70)));  // "A long summer"
  EXPECT_FALSE(HasYellowText(shot, QRect(0, 0, 633, 376)));

  // Without: the allowed rectangle grows by the 80 of the description and
  // the info line sits 10 below it, 5 below the picture's border.
  std::string error;
  ASSERT_EQ(r.PlayTo(2, &error), render::kRenderOk) << error;
  EXPECT_EQ(w.shpAllow(), QRect(5, 5, 623, 446));
  EXPECT_EQ(w.LblInfo->geometry(), QRect(79, 456, 475, 25));
  EXPECT_FALSE(w.lblDescription->isVisible());
  shot = r.Grab();
  EXPECT_EQ(BoxOf(shot, kRed), QRect(205, 5, 223, 446));
  EXPECT_TRUE(HasYellowText(shot, QRect(79, 456, 475, 19)));
  EXPECT_FALSE(HasYellowText(shot, QRect(0, 0, 633, 456)));
}

TEST_F(RenderGeometryTest, EmptyTextFileKeepsThePreviousPictureOnScreen) {
  set.AddMedia("p.png", PictureBytes(400, 300, kRed));
  set.AddMedia("empty.txt", "");
  render::ShowRenderer& r = Play({{"IFileName=p.png\r\nDelayShow=40", "picture"},
                                  {"TFileName=empty.txt\r\nDelayShow=40", "empty text"}});
  const QRect picture(73, 5, 488, 366);
  ASSERT_EQ(BoxOf(r.Grab(), kRed), picture);
  std::string error;
  ASSERT_EQ(r.PlayTo(2, &error), render::kRenderOk) << error;
  EXPECT_NE(r.window().seq().current_frame().rcattribute.find('T'), std::string::npos);
  const QImage shot = r.Grab();
  EXPECT_EQ(BoxOf(shot, kRed), picture);  // the picture stays, nothing covers it
  EXPECT_FALSE(r.window().OleRich->isVisible());
  EXPECT_TRUE(HasYellowText(shot, QRect(79, 405, 475, 70)));  // the frame's own words
}

}  // namespace
}  // namespace orv::player
