// Quick response and held keys on the real show window: the setting that
// chooses the timing, keys delivered as the window system delivers them
// (held back while a pause runs), and the trace of the default timing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <filesystem>

#include "platform/clock/show_clock.h"
#include "platform/imaging/image_surface.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "playback/quick_response.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "render/window_render.h"
#include "../support/platform_keys.h"

namespace orv::player {
namespace {

using testing::PictureBytes;
using testing::RenderTestSet;

TEST(QuickResponseSettingTest, ChoosesTheWindowsClockAndAbsentMeansNo) {
  struct Case {
    const char* stored;  // nullptr: the key is absent
    bool quick;
    const char* after;  // what the settings file holds afterwards
  };
  const Case cases[] = {
      {nullptr, false, "<absent>"},  // never added to a file that lacks it
      {"No", false, "No"},
      {"Yes", true, "Yes"},
      {"Y", true, "Y"},  // read like every yes/no option of the file
      {"yes", false, "yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    testing::SettingsFixture settings;
    if (c.stored) settings.Set("QuickResponse", c.stored);
    testing::FakeShowSet showset;
    frmShow w(&showset);
    EXPECT_EQ(&w.show_clock() == &playback::QuickResponse(), c.quick);
    EXPECT_EQ(&w.seq().clock(), &w.show_clock());
    EXPECT_EQ(settings.Has("QuickResponse") ? settings.Get("QuickResponse") : "<absent>", c.after);
  }
}

// A show of small pictures on the real window, its keys entering the window
// system's input queue.
class HeldKeyTest : public ::testing::TestWithParam<testing::Timing> {
 protected:
  frmShow& StartManual(int frames) {
    settings.Set("QuickResponse", GetParam() == testing::Timing::kQuick ? "Yes" : "No");
    std::vector<RenderTestSet::Frame> list;
    for (int i = 0; i < frames; ++i) {
      const std::string name = "p" + std::to_string(i) + ".png";
      set.AddMedia(name, PictureBytes(160, 120, QColor(20 * i, 100, 200 - 10 * i)));
      list.push_back({"IFileName=" + name + "\r\nShowEffect=1000\r\nDelayShow=5000", ""});
    }
    std::string error;
    EXPECT_EQ(renderer.Open(set.Write(list), 1, false, &error), render::kRenderOk) << error;
    frmShow& w = renderer.window();
    w.ConSetShow->chkAutorepeat->setChecked(false);
    w.ConSetShow->chkLoopOn->setChecked(true);
    w.ConSetShow->cmdStart->click();
    return w;
  }
  // A key as the window system delivers it: queued, held back during a pause.
  void Key(frmShow& w, Qt::Key key, bool autorepeat) {
    qt_handleKeyEvent(w.windowHandle(), QEvent::KeyPress, key, Qt::NoModifier, QString(),
                      autorepeat);
    qt_handleKeyEvent(w.windowHandle(), QEvent::KeyRelease, key, Qt::NoModifier, QString(),
                      autorepeat);
  }

  testing::SettingsFixture settings;
  RenderTestSet set;
  render::ShowRenderer renderer;
};

TEST_P(HeldKeyTest, AHeldRightKeyMovesTheShowAndStopsWhenReleased) {
  frmShow& w = StartManual(12);
  ASSERT_EQ(&w.show_clock() == &playback::QuickResponse(), GetParam() == testing::Timing::kQuick);
  ASSERT_EQ(w.seq().steps_run(), 1);
  // X auto-repeat: a key every 40 ms, for a second and a half.
  QTimer repeat;
  int sent = 0;
  QObject::connect(&repeat, &QTimer::timeout, [&] {
    Key(w, Qt::Key_Right, sent > 0);
    if (++sent == 38) repeat.stop();
  });
  repeat.start(40);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sent == 38; }, 10000));
  const int steps_while_held = w.seq().steps_run() - 1;
  // The show moved while the key was held, not once at its release.
  EXPECT_GE(steps_while_held, 3);
  QTest::qWait(400);
  const int after_release = w.seq().steps_run() - 1 - steps_while_held;
  EXPECT_LE(after_release, 1);  // at most the step the last key asked for
  QTest::qWait(400);
  EXPECT_EQ(w.seq().steps_run() - 1, steps_while_held + after_release);  // nothing queued behind it
  EXPECT_EQ(w.seq().state().rnshowpointer, 1 + (steps_while_held + after_release) % 12);
  EXPECT_FALSE(w.seq().options().rlautorepeat);
}

TEST_P(HeldKeyTest, TheTraceShowsTheKeysDeferralAsTheTimingSays) {
  QTemporaryDir dir;
  const QString path = dir.filePath("trace.jsonl");
  frmShow& w = StartManual(3);
  w.seq().set_trace_file(path.toStdString());
  QTest::qWait(150);
  Key(w, Qt::Key_Right, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.seq().steps_run() == 2; }, 5000));
  w.seq().set_trace_file("");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2);
  ASSERT_TRUE(lines[0].contains("\"key\":4"));
  ASSERT_TRUE(lines[1].contains("\"position\":2"));
  auto t_of = [](const QByteArray& line) {
    return line.mid(5, line.indexOf(',') - 5).toLongLong();
  };
  const qint64 gap = t_of(lines[1]) - t_of(lines[0]);
  // Quick response changes no order (the key, then its step: above); the
  // default timing keeps the key's 100 ms and the step's 50 ms pause.
  if (GetParam() == testing::Timing::kDefault) {
    EXPECT_GE(gap, 150);
  }
}

// A held key over pictures that take longer to decode than the key repeats:
// what each timing presents while the key is held, and what after it.
struct HeldKeyRun {
  int shown_while_held = 0;          // distinct pictures the trace says reached the screen
  int steps_after_last_key = 0;      // steps run after the last key
  int presented_after_last = 0;      // pictures presented after the last key
  bool ends_on_its_picture = false;  // the last picture presented is the last step's
  qint64 quiet_after_end_ms = 0;     // from the last presentation to the end of the watch
  int traced_presented = 0;          // step lines of the trace with their picture on screen
};

HeldKeyRun HoldRightOverLargePictures(testing::Timing timing) {
  // Noise keeps the decoder busy as a photograph does; every frame names its
  // own file, so no picture comes from another frame's decode.
  static const std::string jpeg = [] {
    QImage image(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) line[x] = noise.generate() | 0xFF000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes.toStdString();
  }();
  // More frames than the decoder's cache holds and than the steps of the
  // run: every step decodes. The frames' files are links of one picture.
  constexpr int kFrames = 40;
  testing::SettingsFixture settings;
  settings.Set("QuickResponse", timing == testing::Timing::kQuick ? "Yes" : "No");
  RenderTestSet set;
  std::vector<RenderTestSet::Frame> list;
  set.AddMedia("big0.jpg", jpeg);
  for (int i = 0; i < kFrames; ++i) {
    const std::string name = "big" + std::to_string(i) + ".jpg";
    list.push_back({"IFileName=" + name + "\r\nShowEffect=1000\r\nDelayShow=5000", ""});
  }
  const std::string folder = set.Write(list);
  const std::filesystem::path media = std::filesystem::path(folder) / "SOURCE";
  for (int i = 1; i < kFrames; ++i) {
    std::filesystem::create_hard_link(media / "big0.jpg",
                                      media / ("big" + std::to_string(i) + ".jpg"));
  }
  render::ShowRenderer renderer;
  std::string error;
  EXPECT_EQ(renderer.Open(folder, 1, true, &error), render::kRenderOk) << error;
  frmShow& w = renderer.window();
  EXPECT_EQ(&w.show_clock() == &playback::QuickResponse(), timing == testing::Timing::kQuick);
  QTemporaryDir dir;
  const QString trace = dir.filePath("trace.jsonl");
  w.seq().set_trace_file(trace.toStdString());
  w.ConSetShow->chkAutorepeat->setChecked(false);
  w.ConSetShow->chkLoopOn->setChecked(true);
  w.ConSetShow->cmdStart->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.LEAD->Shows(w.LEAD->FileName()); }, 10000));

  QElapsedTimer clock;
  clock.start();
  std::vector<std::pair<qint64, QString>> presented;
  QObject::connect(w.LEAD, &imaging::ImageSurface::PicturePresented, w.LEAD,
                   [&] { presented.emplace_back(clock.elapsed(), w.LEAD->FileName()); });
  // X auto-repeat: Right every 40 ms for two seconds, each queued in the
  // window system's input queue.
  QTimer repeat;
  int sent = 0;
  qint64 last_key_ms = 0;
  int steps_at_last_key = 0;
  QObject::connect(&repeat, &QTimer::timeout, [&] {
    orv::testing::QueuePlatformKey(w.windowHandle(), Qt::Key_Right);
    if (++sent < 50) return;
    repeat.stop();
    last_key_ms = clock.elapsed();
  });
  repeat.start(40);
  EXPECT_TRUE(QTest::qWaitFor([&] { return sent == 50; }, 10000));
  // The events of the last press are handled before the steps are counted.
  QTest::qWait(0);
  steps_at_last_key = w.seq().steps_run();
  // The show settles: no step, no picture for a second.
  qint64 quiet_since = clock.elapsed();
  int steps_seen = steps_at_last_key;
  size_t presented_seen = presented.size();
  // (A picture still being decoded is not quiet.)
  while ((clock.elapsed() - quiet_since < 1000 || w.LEAD->WaitingForPicture()) &&
         clock.elapsed() < last_key_ms + 8000) {
    QTest::qWait(20);
    if (w.seq().steps_run() != steps_seen || presented.size() != presented_seen) {
      steps_seen = w.seq().steps_run();
      presented_seen = presented.size();
      quiet_since = clock.elapsed();
    }
  }
  w.seq().set_trace_file("");

  HeldKeyRun run;
  QSet<QString> held;
  for (const auto& [t, file] : presented) {
    if (t <= last_key_ms) held.insert(file);
    if (t > last_key_ms) ++run.presented_after_last;
  }
  run.shown_while_held = static_cast<int>(held.size());
  run.steps_after_last_key = w.seq().steps_run() - steps_at_last_key;
  const QString last_picture = "/" + QString::fromStdString(w.seq().current_frame().rcimgfile);
  run.ends_on_its_picture = !presented.empty() && presented.back().second.endsWith(last_picture) &&
                            w.LEAD->Shows(presented.back().second);
  run.quiet_after_end_ms = presented.empty() ? 0 : clock.elapsed() - presented.back().first;
  // The trace tells the same: the steps whose picture came are marked so.
  QFile f(trace);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  run.traced_presented = static_cast<int>(f.readAll().count("\"image_presented\":true"));
  return run;
}

TEST(HeldKeyOverLargePicturesTest, QuickResponseShowsAtLeastWhatTheDefaultShowsAndStops) {
  const HeldKeyRun standard = HoldRightOverLargePictures(testing::Timing::kDefault);
  const HeldKeyRun quick = HoldRightOverLargePictures(testing::Timing::kQuick);
  std::printf("pictures while held: default %d, quick %d\n", standard.shown_while_held,
              quick.shown_while_held);
  EXPECT_GE(quick.shown_while_held, standard.shown_while_held);
  for (const HeldKeyRun& run : {standard, quick}) {
    // The last key's step is the last one, and its picture ends the show's
    // movement: nothing queued behind it jumps ahead.
    EXPECT_LE(run.steps_after_last_key, 1);
    EXPECT_LE(run.presented_after_last, 2);
    EXPECT_TRUE(run.ends_on_its_picture);
    EXPECT_GE(run.quiet_after_end_ms, 1000);
  }
  // Every picture that came is traced as presented.
  EXPECT_GE(quick.traced_presented, quick.shown_while_held);
}

INSTANTIATE_TEST_SUITE_P(BothTimings, HeldKeyTest, testing::kBothTimings, testing::TimingName);

}  // namespace
}  // namespace orv::player
