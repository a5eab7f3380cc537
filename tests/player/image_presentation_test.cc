// The picture of a frame on the image surface: fitting into the allowed
// rectangle, the enlargement limit, the crop and the marked region.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "app/presenter.h"
#include "platform/imaging/image_surface.h"
#include "platform/richtext/rich_text_surface.h"
#include "platform/media/media_player.h"
#include "player/frmshow.h"
#include "../support/scoped_globals.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "ui/keycodes.h"

namespace orv::player {
namespace {

class ImagePresentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = settings.folder() + "/SOURCE/";
    QDir().mkpath(QString::fromStdString(source));
    QImage(400, 300, QImage::Format_RGB32).save(QString::fromStdString(source + "p400.png"));
  }
  // Starts a manual show of these frames (or a self-running one without
  // loop) and returns the window; its trace goes to trace().
  frmShow& Show(std::vector<testing::TestFrame> frames, bool self_running = false) {
    set.AddShow({1, "A", "", ""}, std::move(frames));
    window = std::make_unique<frmShow>(&set);
    window->set_screensaver(std::make_unique<testing::RecordingScreenSaver>());
    window->seq().set_trace_file(trace());
    window->seq().SetMediaFolder(source);
    window->seq().rnidshow_assign(1);
    window->seq().SetOption(&playback::PlaybackOptions::rlautorepeat, self_running);
    if (self_running) window->seq().SetOption(&playback::PlaybackOptions::rlloopon, false);
    window->mnewmode(playback::WindowMode::kShow);
    window->mstart();
    return *window;
  }

  std::string trace() const { return settings.folder() + "/trace.jsonl"; }
  // The step lines of the trace, in order.
  std::vector<QJsonObject> TraceSteps() const {
    std::vector<QJsonObject> steps;
    QFile f(QString::fromStdString(trace()));
    if (!f.open(QIODevice::ReadOnly)) return steps;
    for (const QByteArray& line : f.readAll().split('\n')) {
      const QJsonObject o = QJsonDocument::fromJson(line).object();
      if (o.contains("position")) steps.push_back(o);
    }
    return steps;
  }

  testing::SettingsFixture settings;
  std::string source;
  testing::FakeShowSet set;
  std::unique_ptr<frmShow> window;
};

TEST_F(ImagePresentationTest, PictureIsFittedIntoTheAllowedRectangleAndCentred) {
  testing::TestFrame f;
  f.recno = 1;
  f.image = "c:\\photos\\p400.png";  // only the bare name counts
  frmShow& w = Show({f});
  EXPECT_EQ(w.shpAllow().size(), QSize(623, 366));
  // 400 x 300 in 623 x 366: the height limits, 488 x 366, 68 px to the right.
  EXPECT_EQ(w.LEAD->geometry(), QRect(5 + 68, 5, 488, 366));
  EXPECT_EQ(w.rcimagefile(), "c:\\photos\\p400.png");
  EXPECT_EQ(w.rcpreviousimagefile(), source + "p400.png");
  EXPECT_TRUE(w.LEAD->isVisible());
}

// The help or status message goes when the next picture is laid out to fit
// the allowed rectangle; a picture held to its enlargement limit leaves it.
TEST_F(ImagePresentationTest, TheNextPictureRemovesTheHelpOrStatusMessage) {
  QImage(300, 400, QImage::Format_RGB32).save(QString::fromStdString(source + "p300.png"));
  for (int type_size : {1, 2}) {
    SCOPED_TRACE(type_size);
    app::ScriptedPresenter presenter;
    orv::testing::PresenterGuard installed(&presenter);
    set = testing::FakeShowSet();
    testing::TestFrame a, b;
    a.recno = 1;
    a.image = "p400.png";
    b.recno = 2;
    b.image = "p300.png";
    b.type_size = type_size;
    Show({a, b});
    for (int key : {int{'u'}, int{'q'}}) {
      window->seq().SetPosition(0);
      window->ClearPicture();
      window->seq().mstep2();  // frame 1 on screen
      window->seq().KeyPress(key, 0);
      ASSERT_EQ(presenter.transients.size(), key == 'u' ? 1u : 2u);
      const int clears = presenter.transient_clears;
      window->seq().mstep2();  // frame 2, as the step timer would run it
      ASSERT_EQ(window->rcimagefile(), "p300.png");
      EXPECT_EQ(presenter.transient_clears, clears + (type_size == 1 ? 1 : 0)) << key;
    }
    window.reset();
  }
}

TEST_F(ImagePresentationTest, EnlargementLimitCropAndMarkGiveTheirGeometry) {
  struct Case {
    const char* name;
    std::string region, type_frame;
    int type_size, max_incr;
    QRect want;
    QRect band;  // the marked rectangle; null when none
  };
  const Case cases[] = {
      // At most 1x: 400 x 300 stays, centred with offsets 112 and 33.
      {"limit", "", "", 2, 1, QRect(5 + 112, 5 + 33, 400, 300), QRect()},
      // A limit of 2 is more than fitting needs: fitted as usual.
      {"limit 2", "", "", 2, 2, QRect(73, 5, 488, 366), QRect()},
      // A 100 x 50 crop stretched into 623 x 366: the width limits.
      {"crop", "10,20,100,50", "", 1, 1, QRect(5, 5 + 27, 623, 312), QRect()},
      // Marked: the whole picture, the region divided by the zoom 400 / 488.
      {"mark", "40,30,200,150", "1", 1, 1, QRect(73, 5, 488, 366), QRect(49, 37, 244, 183)},
  };
  for (const Case& c : cases) {
    set = testing::FakeShowSet();
    testing::TestFrame f;
    f.recno = 1;
    f.image = "p400.png";
    f.region = c.region;
    f.type_frame = c.type_frame;
    f.type_size = c.type_size;
    f.max_incr = c.max_incr;
    f.blink = true;
    frmShow& w = Show({f});
    EXPECT_EQ(w.LEAD->geometry(), c.want) << c.name;
    if (c.band.isNull()) {
      EXPECT_FALSE(w.LEAD->RubberBandVisible()) << c.name;
      EXPECT_FALSE(w.tmrBlFrame.isActive()) << c.name;
    } else {
      EXPECT_EQ(w.LEAD->RubberBandRect(), c.band) << c.name;
      EXPECT_TRUE(w.tmrBlFrame.isActive()) << c.name;
    }
    if (std::string(c.name) == "crop") {
      EXPECT_EQ(w.LEAD->SrcRect(), QRect(10, 20, 100, 50));
    }
  }
}

TEST_F(ImagePresentationTest, TextExhibitTakesTheAllowedRectangleAndAnEmptyOneKeepsThePicture) {
  QFile empty(QString::fromStdString(source + "empty.txt"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  QFile letter(QString::fromStdString(source + "letter.rtf"));
  ASSERT_TRUE(letter.open(QIODevice::WriteOnly));
  letter.write("{\\rtf1\\ansi Dear {\\b Maria}\\par}");
  letter.close();
  std::vector<testing::TestFrame> frames(3);
  frames[0].recno = 1;
  frames[0].image = "p400.png";
  frames[1].recno = 2;
  frames[1].attribute = "TI";
  frames[1].text = "empty.txt";
  frames[2].recno = 3;
  frames[2].attribute = "T";
  frames[2].text = "letter.rtf";
  frmShow& w = Show(frames);
  ASSERT_TRUE(w.LEAD->isVisible());

  w.seq().KeyPress(4, 0);  // to the empty text: the picture stays
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.seq().state().rnshowpointer == 2; }, 2000));
  EXPECT_TRUE(w.LEAD->isVisible());
  EXPECT_FALSE(w.OleRich->isVisible());

  w.seq().KeyPress(4, 0);  // to the letter
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.seq().state().rnshowpointer == 3; }, 2000));
  EXPECT_TRUE(w.OleRich->isVisible());
  EXPECT_FALSE(w.LEAD->isVisible());
  EXPECT_EQ(w.OleRich->geometry(), QRect((633 - 613) / 2, 5, 613, 361));
  EXPECT_TRUE(w.OleRich->toPlainText().contains("Dear Maria"));
  EXPECT_EQ(w.rcpreviousimagefile(), "");  // the next picture loads again
}

TEST_F(ImagePresentationTest, ResizingTheWindowLaysThePictureOutAgain) {
  testing::TestFrame f;
  f.recno = 1;
  f.image = "p400.png";
  frmShow& w = Show({f});
  w.show();
  w.resize(833, 575);
  QTest::qWait(20);
  EXPECT_EQ(w.shpAllow().size(), QSize(823, 466));
  // 400 x 300 in 823 x 466: the height limits, 621 x 466, centred.
  EXPECT_EQ(w.LEAD->geometry(), QRect(106, 5, 621, 466));
  EXPECT_EQ(w.rctask(), "RSZM");
  EXPECT_TRUE(w.launcher_pending());
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.rctask().empty(); }, 1000));  // not maximised: once
  EXPECT_FALSE(w.launcher_pending());
}

TEST_F(ImagePresentationTest, FrameWithoutPictureKeepsThePreviousOneButShowsItsOwnWords) {
  std::vector<testing::TestFrame> frames(2);
  frames[0].recno = 1;
  frames[0].image = "p400.png";
  frames[1].recno = 2;
  frames[1].attribute = "E";
  frames[1].image = "";
  Show(frames);
  const QRect shown = window->LEAD->geometry();
  window->seq().KeyPress('n', 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->seq().state().rnshowpointer == 2; }, 2000));
  EXPECT_TRUE(window->LEAD->isVisible());
  EXPECT_EQ(window->LEAD->geometry(), shown);
  EXPECT_EQ(window->rcpreviousimagefile(), source + "p400.png");
  EXPECT_EQ(window->InfoCaption(), "2 / 2  0.04 sec.");
  EXPECT_EQ(window->lblDescription->text(), "frame 2");
}

// A film moves the picture's surface out of sight. When the next frame names
// the same picture, which the surface still holds decoded, the picture comes
// back at the place a plain picture frame gives it, and the trace says so.
TEST_F(ImagePresentationTest, PictureKeptAfterAFilmComesBackInItsPlace) {
  const QString film = QString(ORV_SOURCE_DIR) + "/tests/platform/media/data/long.avi";
  if (!QFile::exists(film)) GTEST_SKIP() << "the media samples are not there";
  ASSERT_TRUE(QFile::copy(film, QString::fromStdString(source + "long.avi")));
  const QColor gold(200, 160, 40);
  QImage photo(400, 300, QImage::Format_RGB32);
  photo.fill(gold);
  ASSERT_TRUE(photo.save(QString::fromStdString(source + "photo.png")));
  const std::string region = "40,30,200,150";
  struct Case {
    const char* name;
    bool self_running;
    std::string video, first_region, second_region;
  };
  const Case cases[] = {
      // V plays the film by hand, Right goes to the same picture marked.
      {"manual show, V then Right", false, "long.avi", "", region},
      // The film's own frame marks a region of its picture; the next shows it whole.
      {"manual film frame with a mark, then the same picture", false, "long.avi", region, ""},
      // The film is missing: its frame keeps its time, the next marks its picture.
      {"missing film in a self-running show", true, "missing.avi", "", region},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set = testing::FakeShowSet();
    QFile::remove(QString::fromStdString(trace()));
    testing::TestFrame with_film, same_picture;
    with_film.recno = 1;
    with_film.attribute = "VI";
    with_film.video = c.video;
    with_film.image = "photo.png";
    with_film.region = c.first_region;
    with_film.type_frame = c.first_region.empty() ? "" : "1";
    same_picture.recno = 2;
    same_picture.delay = 5000;
    same_picture.image = "photo.png";
    same_picture.region = c.second_region;
    same_picture.type_frame = c.second_region.empty() ? "" : "1";
    frmShow& w = Show({with_film, same_picture}, c.self_running);
    if (!c.self_running) {
      ASSERT_TRUE(w.LEAD->isVisible());  // a manual show shows the film frame's picture
      w.seq().KeyPress('v', 0);
      ASSERT_TRUE(QTest::qWaitFor([&] { return w.MediaPlaying(); }, 5000));
      EXPECT_FALSE(w.LEAD->isVisible());
      w.seq().KeyPress(ui::key::kRightArrow, 0);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.seq().state().rnshowpointer == 2; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !w.LEAD->WaitingForPicture() && !w.LEAD->TransitionRunning(); }, 5000));
    EXPECT_FALSE(w.MediaPlaying());
    // 400 x 300 fitted into 623 x 366, as any picture frame lays it out.
    EXPECT_TRUE(w.LEAD->isVisible());
    EXPECT_EQ(w.LEAD->geometry(), QRect(73, 5, 488, 366));
    EXPECT_TRUE(
        testing::AllOf(w.grab().toImage(), QRect(w.LEAD->geometry().center(), QSize(4, 4)), gold));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TraceSteps().size() >= 2; }, 2000));
    const QJsonObject last = TraceSteps().back();
    EXPECT_EQ(last["position"].toInt(), 2);
    EXPECT_TRUE(last["image_presented"].toBool());
    window.reset();
  }
}

TEST_F(ImagePresentationTest, MissingFileChangesNothing) {
  testing::TestFrame f;
  f.recno = 1;
  f.image = "nothere.jpg";
  frmShow& w = Show({f});
  EXPECT_EQ(w.rcpreviousimagefile(), "");
  EXPECT_FALSE(w.LEAD->isVisible());
}

}  // namespace
}  // namespace orv::player
