#include "platform/imaging/image_surface.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "test_images.h"

namespace orv::imaging {
namespace {

using testing::Near;
using testing::Quadrants;
using testing::Save;

class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_.SetPaintEffect(kEffectNone);
    surface_.SetBackColor(QColor(0, 0, 128));
  }
  QString File(const QString& name, const QImage& image) {
    return Save(dir_.path(), name, image, "PNG");
  }
  QString Solid(const QString& name, QColor color) {
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(color);
    return File(name, image);
  }
  // The window's sequence: painting off, size, load, painting on, repaint.
  void Show(const QString& file, QRect geometry, QRect src = QRect()) {
    surface_.SetEnablePaint(false);
    surface_.GetFileInfo(file);
    surface_.setGeometry(geometry);
    surface_.Load(file);
    if (src.isNull()) {
      surface_.ClearSrcRect();
      surface_.SetPaintSizeMode(kPaintSizeFit);
    } else {
      surface_.SetSrcRect(src.x(), src.y(), src.width(), src.height());
      surface_.SetPaintSizeMode(kPaintSizeStretch);
    }
    surface_.SetEnablePaint(true);
    surface_.ForceRepaint();
  }
  QRgb At(int x, int y) { return surface_.RenderCurrent().pixel(x, y); }

  QTemporaryDir dir_;
  ImageDecoder decoder_;
  ImageSurface surface_{nullptr, &decoder_};
};

TEST_F(SurfaceTest, PresentsTheFittedPictureOnItsBackground) {
  QSignalSpy finished(&surface_, &ImageSurface::PresentationFinished);
  const QString file = File("q.png", Quadrants(400, 300));
  ASSERT_TRUE(surface_.GetFileInfo(file));
  EXPECT_EQ(surface_.InfoWidth(), 400);
  EXPECT_EQ(surface_.InfoHeight(), 300);

  // Nothing loaded yet: the background.
  surface_.resize(100, 100);
  surface_.ForceRepaint();
  EXPECT_EQ(At(50, 50), QColor(0, 0, 128).rgb());

  // A 4:3 picture in a square widget: background bands above and below.
  Show(file, QRect(0, 0, 200, 200));
  EXPECT_TRUE(surface_.WaitingForPicture());
  decoder_.WaitForIdle();
  EXPECT_FALSE(surface_.WaitingForPicture());
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(surface_.PresentedFrame().size(), QSize(200, 200));
  EXPECT_EQ(At(100, 10), QColor(0, 0, 128).rgb());
  EXPECT_EQ(At(100, 190), QColor(0, 0, 128).rgb());
  EXPECT_TRUE(Near(At(50, 60), Qt::red));
  EXPECT_TRUE(Near(At(150, 140), Qt::white));

  // A new background colour shows at once around the same picture.
  surface_.SetBackColor(Qt::darkGreen);
  surface_.ForceRepaint();
  EXPECT_EQ(At(100, 10), QColor(Qt::darkGreen).rgb());
  EXPECT_EQ(decoder_.decode_count(), 1);
}

TEST_F(SurfaceTest, SamePictureAndRegionIsNotDecodedAgain) {
  const QString file = File("q.png", Quadrants(400, 300));
  Show(file, QRect(5, 5, 400, 300));
  decoder_.WaitForIdle();
  Show(file, QRect(5, 5, 400, 300));
  Show(file, QRect(5, 5, 400, 300));
  EXPECT_EQ(decoder_.decode_count(), 1);
  EXPECT_FALSE(surface_.WaitingForPicture());

  // A new size or a region is another picture.
  Show(file, QRect(5, 5, 200, 150));
  Show(file, QRect(5, 5, 200, 150), QRect(0, 0, 100, 50));
  decoder_.WaitForIdle();
  EXPECT_EQ(decoder_.decode_count(), 3);
  // Back to the first: still cached.
  Show(file, QRect(5, 5, 400, 300));
  EXPECT_FALSE(surface_.WaitingForPicture());
  EXPECT_EQ(decoder_.decode_count(), 3);
}

TEST_F(SurfaceTest, CropShowsOnlyTheSourceRectangleStretchedOverTheWidget) {
  // Region 10,20 100x50 is yellow; everything around it is another colour.
  const QString file = File("crop.png", Quadrants(400, 300, QRect(10, 20, 100, 50)));
  Show(file, QRect(5, 5, 623, 312), QRect(10, 20, 100, 50));
  decoder_.WaitForIdle();
  const QImage frame = surface_.RenderCurrent();
  ASSERT_EQ(frame.size(), QSize(623, 312));
  for (QPoint p :
       {QPoint(0, 0), QPoint(622, 0), QPoint(0, 311), QPoint(622, 311), QPoint(311, 156)})
    EXPECT_TRUE(Near(frame.pixel(p), Qt::yellow, 10)) << p.x() << "," << p.y();
}

TEST_F(SurfaceTest, RubberBandIsDrawnAtItsRectangleWhenVisible) {
  const QString file = Solid("red.png", Qt::red);
  Show(file, QRect(0, 0, 160, 80));
  decoder_.WaitForIdle();
  surface_.SetRubberBandRect(20, 10, 50, 40);
  EXPECT_EQ(surface_.RubberBandRect(), QRect(20, 10, 50, 40));
  EXPECT_FALSE(surface_.RubberBandVisible());
  EXPECT_TRUE(Near(At(20, 30), Qt::red, 0));

  surface_.SetRubberBandVisible(true);
  const QImage marked = surface_.RenderCurrent();
  // The four sides lie on the rectangle's edge pixels; inside and outside stay red.
  for (QPoint edge : {QPoint(20, 30), QPoint(69, 30), QPoint(40, 10), QPoint(40, 49)})
    EXPECT_FALSE(Near(marked.pixel(edge), Qt::red, 30)) << edge.x() << "," << edge.y();
  for (QPoint plain : {QPoint(21 + 1, 30), QPoint(68 - 1, 30), QPoint(40, 30), QPoint(19 - 1, 30),
                       QPoint(71, 30), QPoint(40, 8), QPoint(40, 51)})
    EXPECT_TRUE(Near(marked.pixel(plain), Qt::red, 0)) << plain.x() << "," << plain.y();

  // The mark moves without a reload.
  surface_.SetRubberBandRect(100, 10, 30, 30);
  EXPECT_TRUE(Near(At(20, 30), Qt::red, 0));
  EXPECT_FALSE(Near(At(100, 20), Qt::red, 30));
  surface_.SetRubberBandVisible(false);
  EXPECT_TRUE(Near(At(100, 20), Qt::red, 0));
  EXPECT_EQ(decoder_.decode_count(), 1);
}

TEST_F(SurfaceTest, OldPictureStaysUntilTheNewOneIsReadyThenTransitionRuns) {
  const QString red = Solid("red.png", Qt::red);
  const QString green = Solid("green.png", Qt::green);
  Show(red, QRect(0, 0, 80, 40));
  decoder_.WaitForIdle();

  surface_.SetPaintEffect(2000);  // wipe left to right
  surface_.SetEffectGrain(20);
  surface_.SetEffectDelay(1000);  // long: the test drives the steps
  Show(green, QRect(0, 0, 80, 40));
  ASSERT_TRUE(surface_.WaitingForPicture());
  EXPECT_TRUE(Near(At(40, 20), Qt::red, 0)) << "no flash while decoding";

  decoder_.WaitForIdle();
  ASSERT_TRUE(surface_.TransitionRunning());
  EXPECT_EQ(surface_.TransitionSteps(), 4);  // 80 px / 20 px
  EXPECT_EQ(surface_.TransitionStep(), 0);
  EXPECT_TRUE(Near(At(5, 20), Qt::red, 0)) << "the first step shows the old picture";

  surface_.FinishTransition();
  EXPECT_FALSE(surface_.TransitionRunning());
  EXPECT_TRUE(Near(At(5, 20), Qt::green, 0));
  EXPECT_TRUE(Near(At(75, 20), Qt::green, 0));

  // Moved to a new size while the next picture decodes: the old one stays,
  // fitted in its own proportions, until the new one is ready.
  surface_.SetPaintEffect(kEffectNone);
  Show(red, QRect(0, 0, 160, 40));
  ASSERT_TRUE(surface_.WaitingForPicture());
  EXPECT_TRUE(Near(At(80, 20), Qt::green, 0));
  EXPECT_TRUE(Near(At(45, 20), Qt::green, 0));
  EXPECT_EQ(At(5, 20), QColor(0, 0, 128).rgb());
  decoder_.WaitForIdle();
  EXPECT_TRUE(Near(At(80, 20), Qt::red, 0));
  EXPECT_EQ(At(5, 20), QColor(0, 0, 128).rgb()) << "2:1 in 4:1: background at the sides";
}

// A portrait picture after a landscape one, in a parent as the show window
// places them: the old picture stays where and as large as it was, on the
// parent's pixels, until the new one has come in; then only the new place
// shows a picture.
TEST(SurfacePlacesTest, OldPictureKeepsItsPlaceAndSizeWhileAPictureOfAnotherShapeComesIn) {
  QTemporaryDir dir;
  const QColor navy(0, 0, 128);
  QImage landscape(400, 200, QImage::Format_RGB32);
  landscape.fill(Qt::red);
  QImage portrait(100, 300, QImage::Format_RGB32);
  portrait.fill(Qt::green);
  const QString red = Save(dir.path(), "landscape.png", landscape, "PNG");
  const QString green = Save(dir.path(), "portrait.png", portrait, "PNG");
  ImageDecoder decoder;
  QWidget window;
  window.resize(400, 300);
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, navy);
  window.setPalette(palette);
  window.setAutoFillBackground(true);
  auto* surface = new ImageSurface(&window, &decoder);
  surface->SetBackColor(navy);
  surface->SetPaintEffect(kEffectNone);
  window.show();
  auto show = [&](const QString& file, QRect geometry) {
    surface->SetEnablePaint(false);
    surface->GetFileInfo(file);
    surface->setGeometry(geometry);
    surface->show();
    surface->Load(file);
    surface->SetEnablePaint(true);
    surface->ForceRepaint();
  };
  auto screen = [&] { return window.grab().toImage(); };
  auto is = [](const QImage& image, int x, int y, QColor c) {
    return Near(image.pixel(x, y), c, 0);
  };
  const QRect wide(0, 50, 400, 200), tall(150, 0, 100, 300);
  show(red, wide);
  decoder.WaitForIdle();
  QCoreApplication::processEvents();
  ASSERT_TRUE(is(screen(), 5, 55, Qt::red));

  surface->SetPaintEffect(2000);  // wipe left to right, over both places
  surface->SetEffectGrain(20);
  surface->SetEffectDelay(40);
  show(green, tall);
  EXPECT_EQ(surface->geometry(), tall);  // the window's layout stands
  QImage g = screen();
  // Decoding: the whole old picture, not a thumbnail inside the new place.
  for (QPoint p : {QPoint(2, 52), QPoint(397, 247), QPoint(200, 150), QPoint(100, 60)})
    EXPECT_TRUE(is(g, p.x(), p.y(), Qt::red)) << p.x() << "," << p.y();
  EXPECT_TRUE(is(g, 200, 10, navy));  // the new place above the old picture

  decoder.WaitForIdle();
  ASSERT_TRUE(surface->TransitionRunning());
  EXPECT_EQ(surface->TransitionArea(), wide.united(tall));
  EXPECT_EQ(surface->TransitionSteps(), 20);  // 400 px of the area / 20 px
  g = screen();
  EXPECT_TRUE(is(g, 2, 52, Qt::red) && is(g, 397, 247, Qt::red)) << "step 0 is the old screen";

  // Half-way the new frame has come in on the left, the old one stays on the right.
  QElapsedTimer clock;
  clock.start();
  while (surface->TransitionStep() < 10 && clock.elapsed() < 5000) QTest::qWait(1);
  ASSERT_GE(surface->TransitionStep(), 10);
  ASSERT_LT(surface->TransitionStep(), 18) << "the machine was too slow to look half-way";
  g = screen();
  // ORV_SHOT_DIR=docs/img refreshes the picture of this moment in the docs.
  if (const QString shots = qEnvironmentVariable("ORV_SHOT_DIR"); !shots.isEmpty())
    g.save(shots + "/transition_landscape_to_portrait.png");
  EXPECT_TRUE(is(g, 20, 150, navy)) << "the old picture left of the new place is wiped away";
  EXPECT_TRUE(is(g, 160, 150, Qt::green));
  EXPECT_TRUE(is(g, 160, 10, Qt::green));
  EXPECT_TRUE(is(g, 390, 150, Qt::red)) << "the rest of the old picture as large as it was";
  EXPECT_TRUE(is(g, 390, 245, Qt::red));

  surface->FinishTransition();
  QCoreApplication::processEvents();
  g = screen();
  EXPECT_TRUE(is(g, 2, 52, navy));
  EXPECT_TRUE(is(g, 397, 247, navy));
  EXPECT_TRUE(is(g, 200, 150, Qt::green));
  EXPECT_TRUE(is(g, 200, 2, Qt::green));
  EXPECT_EQ(surface->TransitionArea(), tall);
  EXPECT_EQ(surface->PresentedFrame().size(), tall.size());

  // A surface that was hidden (a text or a film came between) keeps nothing:
  // the next picture does not bring back the one it showed before.
  surface->hide();
  show(red, wide);
  g = screen();
  EXPECT_FALSE(is(g, 200, 10, Qt::green));
  decoder.WaitForIdle();
  surface->FinishTransition();
  QCoreApplication::processEvents();
  EXPECT_TRUE(is(screen(), 5, 55, Qt::red));
  EXPECT_TRUE(is(screen(), 200, 10, navy));
}

TEST_F(SurfaceTest, FirstPictureTransitionStartsFromTheBackground) {
  surface_.SetPaintEffect(5000);  // circle from the centre
  surface_.SetEffectGrain(10);
  surface_.SetEffectDelay(1000);
  Show(Solid("red.png", Qt::red), QRect(0, 0, 80, 40));
  decoder_.WaitForIdle();
  ASSERT_TRUE(surface_.TransitionRunning());
  EXPECT_EQ(At(40, 20), QColor(0, 0, 128).rgb());
  EXPECT_EQ(At(0, 0), QColor(0, 0, 128).rgb());
  surface_.FinishTransition();
  EXPECT_TRUE(Near(At(0, 0), Qt::red, 0));
}

TEST_F(SurfaceTest, TransitionStepsRunOnTheTimerAtTheEffectDelay) {
  QSignalSpy finished(&surface_, &ImageSurface::PresentationFinished);
  const QString red = Solid("red.png", Qt::red);
  const QString green = Solid("green.png", Qt::green);
  Show(red, QRect(0, 0, 80, 40));
  decoder_.WaitForIdle();
  ASSERT_EQ(finished.count(), 1);

  surface_.SetPaintEffect(2000);
  surface_.SetEffectGrain(10);  // 8 steps
  surface_.SetEffectDelay(15);
  Show(green, QRect(0, 0, 80, 40));
  decoder_.WaitForIdle();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(surface_.TransitionRunning());
  std::vector<int> seen;
  while (surface_.TransitionRunning() && clock.elapsed() < 5000) {
    QTest::qWait(1);
    if (seen.empty() || seen.back() != surface_.TransitionStep()) {
      seen.push_back(surface_.TransitionStep());
      // Halfway a middle step shows both pictures, the new one on the left.
      if (surface_.TransitionStep() == 4) {
        EXPECT_TRUE(Near(At(10, 20), Qt::green, 0));
        EXPECT_TRUE(Near(At(70, 20), Qt::red, 0));
      }
    }
  }
  ASSERT_EQ(finished.count(), 2);
  EXPECT_EQ(seen.back(), 8);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  // Eight steps of 15 ms cannot have passed sooner than the last step's timer.
  EXPECT_GE(clock.elapsed(), 7 * 15);
}

TEST_F(SurfaceTest, UndecodablePictureLeavesTheScreenAndIsReported) {
  QSignalSpy failed(&surface_, &ImageSurface::LoadFailed);
  const QString red = Solid("red.png", Qt::red);
  Show(red, QRect(0, 0, 80, 40));
  decoder_.WaitForIdle();

  const QString broken = testing::WriteBytes(dir_.path(), "broken.png", QByteArray(64, '\x01'));
  EXPECT_FALSE(surface_.GetFileInfo(broken));
  EXPECT_EQ(surface_.InfoWidth(), 0);
  EXPECT_EQ(surface_.InfoHeight(), 0);
  Show(broken, QRect(0, 0, 80, 40));
  decoder_.WaitForIdle();
  ASSERT_EQ(failed.count(), 1);
  EXPECT_EQ(failed.at(0).at(0).toString(), broken);
  EXPECT_TRUE(failed.at(0).at(2).toBool());
  EXPECT_FALSE(surface_.WaitingForPicture());
  EXPECT_TRUE(Near(At(40, 20), Qt::red, 0));

  // A surface with no room (hidden at size 0) decodes nothing and reports nothing.
  Show(red, QRect(0, 0, 0, 0));
  decoder_.WaitForIdle();
  EXPECT_EQ(failed.count(), 1);

  surface_.resize(60, 30);
  Show(broken, QRect(0, 0, 60, 30));
  decoder_.WaitForIdle();
  ASSERT_EQ(failed.count(), 2);
  EXPECT_FALSE(failed.at(1).at(2).toBool()) << "reported for logging once per file";
}

}  // namespace
}  // namespace orv::imaging
