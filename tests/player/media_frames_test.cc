// A film fragment timed through the playback trace, and embedded documents
// from a general field, through the real show window.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "../platform/ole/ole_test_util.h"
#include "platform/imaging/image_surface.h"
#include "platform/media/media_player.h"
#include "platform/ole/ole_view.h"
#include "player/frmshow.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "render/window_render.h"

namespace orv::player {
namespace {

using testing::AllOf;
using testing::NoneOf;
using testing::TestFrame;

std::vector<QJsonObject> TraceSteps(const QString& path) {
  std::vector<QJsonObject> steps;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return steps;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.contains("position")) steps.push_back(o);
  }
  return steps;
}

TEST(MediaFramesTest, FragmentOf12To20PlaysItsEightSecondsAndTheNextStepFollows100msLater) {
  const std::string media = std::string(ORV_SOURCE_DIR) + "/tests/platform/media/data/";
  if (!QFile::exists(QString::fromStdString(media + "long.avi")))
    GTEST_SKIP() << "the media samples are not there";
  testing::SettingsFixture settings;
  testing::FakeShowSet set;
  TestFrame film;
  film.recno = 1;
  film.attribute = "VI";
  film.video = "long.avi";
  film.video_frame = "12,20";
  film.image = "none.jpg";
  TestFrame after;
  after.recno = 2;
  after.delay = 5000;
  set.AddShow({1, "A", "", ""}, {film, after});
  frmShow w(&set);
  w.set_screensaver(std::make_unique<testing::RecordingScreenSaver>());
  const QString trace = QString::fromStdString(settings.folder()) + "/trace.jsonl";
  w.seq().set_trace_file(trace.toStdString());
  w.seq().SetMediaFolder(media);
  w.seq().rnidshow_assign(1);
  w.seq().SetOption(&playback::PlaybackOptions::rlautorepeat, true);
  w.seq().SetOption(&playback::PlaybackOptions::rlloopon, false);
  QSignalSpy ends(w.oleWM, &media::MediaPlayer::endOfStream);
  QElapsedTimer clock;
  clock.start();
  w.mnewmode(playback::WindowMode::kShow);
  w.mstart();
  // The step's trace line is written as mstart returns: the two clocks meet here.
  const qint64 started_ms = clock.elapsed();

  EXPECT_EQ(w.InfoCaption(), "VIDEO FRAGMENT 8.00 sec.");
  EXPECT_EQ(w.seq().state().rcinfo, "1 / 2 VIDEO FRAGMENT 8.00 sec.");
  // It starts at 12 s, not at the beginning of the file.
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.MediaPlaying(); }, 3000));
  QTest::qWait(300);
  EXPECT_GE(w.oleWM->currentPosition(), 11.9);
  EXPECT_LT(w.oleWM->currentPosition(), 14.0);

  ASSERT_TRUE(ends.wait(15000));
  const qint64 end_ms = clock.elapsed();
  EXPECT_NEAR(w.oleWM->currentPosition(), 20.0, 0.5);  // stopped at the fragment's end
  EXPECT_EQ(w.seq().state().rnshowpointer, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.seq().state().rnshowpointer == 2; }, 3000));
  w.seq().ArmStepTimer(false, 0);

  const std::vector<QJsonObject> steps = TraceSteps(trace);
  ASSERT_EQ(steps.size(), 2u);
  const QJsonObject& film_step = steps[0];
  EXPECT_EQ(film_step["position"].toInt(), 1);
  EXPECT_EQ(film_step["rcattribute"].toString(), "VI");
  EXPECT_EQ(film_step["rndelayshow"].toInt(), 0);  // the film's end decides
  EXPECT_EQ(film_step["timer_interval"].toInt(), 0);
  EXPECT_EQ(steps[1]["position"].toInt(), 2);
  const qint64 between = steps[1]["t"].toInteger() - film_step["t"].toInteger();
  // The eight seconds were played...
  EXPECT_GE(between, 7900);
  // ...and the next step came about 100 ms after the end: its line, written
  // after the step's own 50 ms pause, lies 150 ms after the end on the
  // trace's clock (a loaded machine adds some).
  const qint64 end_on_trace = film_step["t"].toInteger() + (end_ms - started_ms);
  const qint64 after_end = steps[1]["t"].toInteger() - end_on_trace;
  EXPECT_GE(after_end, 140);
  EXPECT_LE(after_end, 500);
}

// A change of the window's size while a film plays: the film takes the new
// room as a 4:3 picture (as high as the allowed rectangle when that is wide
// enough, else as wide), and the frame's picture is not drawn over the window.
TEST(MediaFramesTest, ResizingWhileAFilmPlaysResizesTheFilmAndKeepsThePictureHidden) {
  const QString film_file = QString(ORV_SOURCE_DIR) + "/tests/platform/media/data/long.avi";
  if (!QFile::exists(film_file)) GTEST_SKIP() << "the media samples are not there";
  testing::SettingsFixture settings;
  const QString media = QString::fromStdString(settings.folder()) + "/SOURCE/";
  QDir().mkpath(media);
  ASSERT_TRUE(QFile::copy(film_file, media + "long.avi"));
  const QColor red(220, 30, 30);
  QImage picture(400, 300, QImage::Format_RGB32);
  picture.fill(red);
  ASSERT_TRUE(picture.save(media + "picture.png"));
  testing::FakeShowSet set;
  TestFrame film;
  film.recno = 1;
  film.attribute = "VI";
  film.video = "long.avi";
  film.image = "picture.png";
  set.AddShow({1, "A", "", ""}, {film});
  frmShow w(&set);
  w.set_screensaver(std::make_unique<testing::RecordingScreenSaver>());
  w.seq().SetMediaFolder(media.toStdString());
  w.seq().rnidshow_assign(1);
  w.seq().SetOption(&playback::PlaybackOptions::rlautorepeat, true);
  w.mnewmode(playback::WindowMode::kShow);
  w.mstart();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.MediaPlaying(); }, 3000));
  EXPECT_EQ(w.oleWM->geometry(), QRect((633 - 488) / 2, 5, 488, 366));

  struct Case {
    QSize window;
    QRect film;  // from the allowed rectangle (window less 10 wide, less the bands high)
  };
  // 890 x 491 is wider than 4:3: 655 x 491 centred in the window. 490 x 491
  // is narrower: 490 x 368, centred in the allowed height.
  const Case cases[] = {{QSize(900, 600), QRect((900 - 655) / 2, 5, 655, 491)},
                        {QSize(500, 600), QRect(5, 5 + (491 - 368) / 2, 490, 368)}};
  for (const Case& c : cases) {
    w.resize(c.window);
    QTest::qWait(150);  // the re-layout and the launcher's second look have run
    ASSERT_EQ(w.size(), c.window);
    EXPECT_EQ(w.shpAllow().size(), QSize(c.window.width() - 10, 491));
    EXPECT_EQ(w.oleWM->geometry(), c.film) << c.window.width();
    EXPECT_TRUE(w.oleWM->isVisible());
    EXPECT_FALSE(w.LEAD->isVisible());
    EXPECT_TRUE(NoneOf(w.grab().toImage(), w.rect(), red)) << "no picture over the film";
    EXPECT_TRUE(w.MediaPlaying());
  }
  w.StopMedia();
}

// Embedded documents from a frame's general field, read back through the
// viewer's table access from a show set written by our engine.
class OleFrameTest : public ::testing::Test {
 protected:
  frmShow& Play(const std::string& field) {
    QImage ole0(60, 40, QImage::Format_RGB32);
    ole0.fill(kGreen);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ole0.save(&buffer, "BMP");
    set.AddMedia("OLE0.bmp", bmp.toStdString());
    const std::string folder = set.Write({{"DelayShow=40", "An embedded document", field}});
    std::string error;
    EXPECT_EQ(renderer.Open(folder, 1, false, &error), render::kRenderOk) << error;
    EXPECT_EQ(renderer.PlayTo(1, &error), render::kRenderOk) << error;
    return renderer.window();
  }
  // The surface's place: allowed width less 10, centred; from 5 down to the
  // allowed height.
  static QRect Surface() { return QRect((633 - 613) / 2, 5, 613, 361); }

  const QColor kGreen{0, 128, 0};
  testing::SettingsFixture settings;
  testing::RenderTestSet set;
  render::ShowRenderer renderer;
};

TEST_F(OleFrameTest, BitmapObjectIsShownStretchedOverTheSurface) {
  using namespace ole::testing;
  const std::string dib = Dib24(8, 6, [](int, int) { return 0xC81E1Eu; });
  frmShow& w = Play(FoxWrap("Bitmap Image", "Paint.Picture", Embedded("PBrush", dib)));
  EXPECT_NE(w.seq().current_frame().rcattribute.find('O'), std::string::npos);
  ASSERT_TRUE(w.OLE->isVisible());
  EXPECT_EQ(w.OLE->geometry(), Surface());
  EXPECT_EQ(w.OLE->shown(), ole::OleView::Shown::kPicture);
  EXPECT_TRUE(AllOf(renderer.Grab(), Surface(), QColor(200, 30, 30)));
}

TEST_F(OleFrameTest, FixtureGeneralFieldWithABitmapShowsIt) {
  using namespace ole::testing;
  const std::string dir = std::string(ORV_FIXTURES_DIR) + "/tt-employee/";
  const auto fields = GeneralFields(dir + "employee.dbf", dir + "employee.fpt", "PHOTO");
  if (!fields || fields->empty())
    GTEST_SKIP() << "fixture tables not found under " ORV_FIXTURES_DIR;
  frmShow& w = Play(fields->at(0));
  EXPECT_EQ(w.OLE->shown(), ole::OleView::Shown::kPicture);
  EXPECT_EQ(w.OLE->picture().size(), QSize(192, 223));
  // The photo fills the surface, stretched: the window's pixels there match
  // the picture scaled to the surface within a small blending difference.
  const QImage shown = renderer.Grab().copy(Surface());
  const QImage expected =
      w.OLE->picture()
          .convertToFormat(QImage::Format_RGB32)
          .scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double difference = 0;
  int samples = 0;
  for (int y = 0; y < shown.height(); y += 3)
    for (int x = 0; x < shown.width(); x += 3, ++samples) {
      const QColor a = shown.pixelColor(x, y), b = expected.pixelColor(x, y);
      difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue());
    }
  EXPECT_LT(difference / (samples * 3.0), 6.0);
}

TEST_F(OleFrameTest, UnknownObjectShowsThePlaceholderOfTheMediaFolder) {
  using namespace ole::testing;
  frmShow& w =
      Play(FoxWrap("Worksheet", "Excel.Sheet.8", Embedded("Excel.Sheet.8", "private data")));
  ASSERT_TRUE(w.OLE->isVisible());
  EXPECT_EQ(w.OLE->shown(), ole::OleView::Shown::kPlaceholder);
  EXPECT_EQ(w.OLE->caption(), "Excel.Sheet.8");
  // "OLE0.bmp" of the show set's media folder, in the middle of the surface.
  EXPECT_TRUE(AllOf(renderer.Grab(), QRect(Surface().center(), QSize(4, 4)), kGreen));
}

}  // namespace
}  // namespace orv::player
