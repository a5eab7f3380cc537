// Ctrl+E in the show selection panel: the file picker, then the export in
// a process of its own with a progress window; the panel's event loop runs
// on meanwhile, and Cancel leaves no file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/presenter.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "player/video_export_panel.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "render/window_render.h"

namespace orv::player {
namespace {

using testing::PictureBytes;
using testing::RenderTestSet;

class PanelExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("ORVSHOW_VIDEO_TOOL", ORV_VIDEO_TOOL);
    set.AddMedia("red.png", PictureBytes(320, 180, QColor(220, 30, 30)));
    folder = set.Write({{"IFileName=red.png\r\nDelayShow=" + std::to_string(delay_ms), "Red", ""}});
    std::string error;
    ASSERT_EQ(renderer.Open(folder, 1, false, &error), render::kRenderOk) << error;
    previous = app::install_presenter(&presenter);
  }
  void TearDown() override { app::install_presenter(previous); }

  // Runs the event loop until `done` or `ms`, counting the ticks of a 20 ms
  // timer: the panel's loop must keep running while the export works.
  int RunUntil(const std::function<bool()>& done, int ms) {
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return ticks;
  }

  int delay_ms = 1000;
  testing::SettingsFixture settings;
  RenderTestSet set;
  std::string folder;
  render::ShowRenderer renderer;
  app::ScriptedPresenter presenter;
  app::Presenter* previous = nullptr;
  QTemporaryDir out_dir;
};

TEST_F(PanelExportTest, CtrlEAsksForTheFileAndWritesTheVideoWhileThePanelRuns) {
  const std::string out = out_dir.path().toStdString() + "/red.mp4";
  presenter.file_answers.push_back(out);
  presenter.message_answers.push_back(1);
  frmShow& w = renderer.window();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.ConSetShow->cboNameShow->setFocus();
  QTest::keyClick(w.ConSetShow->cboNameShow, Qt::Key_E, Qt::ControlModifier);
  ASSERT_EQ(presenter.file_requests.size(), 1u);
  EXPECT_TRUE(presenter.file_requests[0].save);
  const int ticks = RunUntil([&] { return !presenter.messages.empty(); }, 60000);
  ASSERT_EQ(presenter.messages.size(), 1u);
  EXPECT_EQ(presenter.messages[0].text, "The video is written.");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(out)).size() > 0);
  EXPECT_GT(ticks, 5) << "the panel's event loop stood still";
  EXPECT_EQ(w.seq().rnmodeshow, WindowMode::kPanel);  // the panel stays the panel
}

TEST_F(PanelExportTest, CancelStopsTheExportAndLeavesNoFile) {
  VideoExportJob job;
  bool finished = false, ok = true;
  QObject::connect(&job, &VideoExportJob::finished, [&](bool o, const QString&) {
    finished = true;
    ok = o;
  });
  const std::string out = out_dir.path().toStdString() + "/long.mp4";
  ASSERT_TRUE(job.Start(&renderer.window(), folder, 1, out));
  // Until the export is under way (its temporary file is there).
  RunUntil([&] { return !QDir(out_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty(); },
           30000);
  job.Cancel();
  RunUntil([&] { return finished; }, 30000);
  EXPECT_TRUE(finished);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(
      QDir(out_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
}  // namespace orv::player
