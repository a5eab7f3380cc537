// Quick response and held keys on the real show window: the setting that
// chooses the timing, keys delivered as the window system delivers them
// (held back while a pause runs), and the trace of the default timing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/clock/show_clock.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "player/quick_response.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "render/window_render.h"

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
    EXPECT_EQ(&w.show_clock() == &QuickResponse(), c.quick);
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
    w.ConSetShow->StartClicked();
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
  ASSERT_EQ(&w.show_clock() == &QuickResponse(), GetParam() == testing::Timing::kQuick);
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
  EXPECT_EQ(w.seq().rnshowpointer, 1 + (steps_while_held + after_release) % 12);
  EXPECT_FALSE(w.seq().rlautorepeat);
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

INSTANTIATE_TEST_SUITE_P(BothTimings, HeldKeyTest, testing::kBothTimings, testing::TimingName);

}  // namespace
}  // namespace orv::player
