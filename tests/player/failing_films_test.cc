// The window answers keys whatever the media do: a self-running, looping
// show whose every film fails steps from failure to failure, and Esc still
// brings the panel back at once and a second Esc ends the viewer. Real
// tables, the real window and media player, real timers; keys enter the
// window system's queue as a user's do. The time from each key to its effect
// is printed; the bound is a hang guard, the figures to judge the window by
// come from bench_key_answer.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "player/consetshow.h"
#include "player/frmshow.h"
#include "player_fakes.h"
#include "platform/clock/input_hold.h"
#include "platform/clock/show_clock.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "playback/showset_tables.h"
#include "show/show_set.h"
#include "../support/stalling_stream.h"
#include "render_test_set.h"
#include "../support/platform_keys.h"

namespace orv::player {
namespace {

using testing::PictureBytes;
using testing::RenderTestSet;

// Far above any answer of a working window; only a hang reaches it.
constexpr int kAnswerBoundMs = 1000;
constexpr int kHangGuardMs = 15000;

bool InPanel(frmShow& w) {
  return w.seq().state().rnmodeshow == playback::WindowMode::kPanel && w.ConSetShow->isVisible();
}

// A session description: the backend finds it by its content and has no
// decoder for it; the load fails at once.
const char kSessionDescription[] =
    "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=none\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
    "m=video 5004 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";

// A playlist naming a piece beside it that is not there: playlists are
// refused (they may name places on the network), so the load fails at once.
const char kMissingPieces[] =
    "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nmissing-piece.ts\n#EXT-X-ENDLIST\n";

class FailingFilmsTest : public ::testing::Test {
 protected:
  // The window on show 1 of the set in `folder`, wired as the viewer wires
  // it (a medium that fails moves the show on), self-running and looping,
  // started by its panel's Start.
  frmShow& StartLooping(const std::string& folder) {
    tables = std::make_unique<playback::ShowSetTables>(session, os::SystemOs());
    EXPECT_EQ(tables->CheckShowSet(folder), "");
    std::string error;
    EXPECT_EQ(show::OpenShowSet(session, os::SystemOs(), folder, &error), 0) << error;
    window = std::make_unique<frmShow>(tables.get());
    frmShow& w = *window;
    const std::string media = tables->MediaFolderOf(folder);
    w.seq().SetMediaFolder(media);
    w.mnewmode(playback::WindowMode::kPanel);
    w.seq().rnidshow_assign(1);
    w.ConSetShow->chkAutorepeat->setChecked(true);
    w.ConSetShow->chkLoopOn->setChecked(true);
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.ConSetShow->cmdStart->setFocus();
    QTest::keyClick(w.windowHandle(), Qt::Key_Space);
    return w;
  }

  void TearDown() override {
    window.reset();  // the window stops its media and goes before the tables it reads
    tables.reset();
  }

  testing::SettingsFixture settings;
  table::Session session;
  std::unique_ptr<playback::ShowSetTables> tables;
  std::unique_ptr<frmShow> window;
};

TEST_F(FailingFilmsTest, EscAnswersAtOnceWhileEveryFilmOfALoopingShowFails) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    bool stalls = false;  // a film whose load runs until the watchdog
  };
  const std::vector<Case> cases = {
      {"a text file named .avi", "text.avi", "These are the notes of the family, not a film.\n"},
      {"an empty .avi", "empty.avi", ""},
      {"a session description named .avi", "session.avi", kSessionDescription},
      {"a playlist of missing pieces named .avi", "playlist.avi", kMissingPieces},
      {"a transport stream whose stream never comes", "stalls.mpg", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderTestSet set;
    set.AddMedia("p.png", PictureBytes(200, 150, Qt::red));
    set.AddMedia(c.file, c.bytes);
    const std::string film = std::string("IFileName=p.png\r\nVFileName=") + c.file;
    const std::string folder = set.Write({{film, ""}, {film, ""}, {film, ""}});
    if (c.stalls) {
      ASSERT_TRUE(
          orv::testing::WriteStallingStream(QString::fromStdString(folder) + "/SOURCE/" + c.file));
    }
    frmShow& w = StartLooping(folder);

    // The keys come as a user's do, at whatever moment: the first while the
    // show steps from failure to failure (inside whatever wait it is in),
    // the second once the panel is back. A timer watches for their effect,
    // wherever the event loop runs.
    QElapsedTimer since_start;
    since_start.start();
    constexpr qint64 kFirstKeyAt = 1200;
    qint64 first_key = -1, panel_at = -1, second_key = -1, released_at = -1;
    int steps_before_key = 0;
    bool panel_inside_a_wait = false;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      const qint64 now = since_start.elapsed();
      if (first_key < 0 && now >= kFirstKeyAt) {
        steps_before_key = w.seq().steps_run();
        EXPECT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kShow);
        orv::testing::QueuePlatformKey(w.windowHandle(), Qt::Key_Escape);
        first_key = now;
      } else if (first_key >= 0 && panel_at < 0 && InPanel(w)) {
        panel_at = now;
        // No wait of the show is left: the key was handled after them, not inside one.
        panel_inside_a_wait = clock::InputHold::Active() || clock::PauseActive();
        orv::testing::QueuePlatformKey(w.windowHandle(), Qt::Key_Escape);
        second_key = now;
      } else if (second_key >= 0 && released_at < 0 && w.released()) {
        released_at = now;
      }
      if (now > kHangGuardMs && released_at < 0) {
        // Inside a wait that never ends the test cannot go on.
        std::printf("%s: the viewer did not answer Esc in %d ms\n", c.name, kHangGuardMs);
        std::fflush(stdout);
        std::_Exit(1);
      }
    });
    watch.start();
    while (released_at < 0)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    watch.stop();

    // A load that stalls may hold the first step until the key (the longer,
    // the busier the machine); the others fail at once and step on.
    EXPECT_GE(steps_before_key, c.stalls ? 1 : 2)
        << "the show did not step from failure to failure";
    const qint64 to_panel = panel_at - first_key, to_end = released_at - second_key;
    std::printf(
        "Esc while every film is %s: %lld ms to the panel, %lld ms to the end "
        "(%d steps before the key)\n",
        c.name, static_cast<long long>(to_panel), static_cast<long long>(to_end), steps_before_key);
    EXPECT_LT(to_panel, kAnswerBoundMs);
    EXPECT_FALSE(panel_inside_a_wait);
    EXPECT_LT(to_end, kAnswerBoundMs);
    window.reset();
    tables.reset();
    session.CloseAll();
  }
}

}  // namespace
}  // namespace orv::player
