// Ctrl+E in the show selection panel: the file picker, then the export in
// a process of its own with a progress window; the panel's event loop runs
// on meanwhile, and Cancel leaves no file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>

#include "app/presenter.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "player/video_export_panel.h"
#include "player_fakes.h"
#include "render_test_set.h"
#include "render/window_render.h"
#include "ui/progress_window.h"

namespace orv::player {
namespace {

using testing::PictureBytes;
using testing::RenderTestSet;

// Answers the progress window's question as a person does: a while after
// it opens, with the event loop running under the box as under a real one.
class AskingPresenter : public app::ScriptedPresenter {
 public:
  std::function<void()> while_asking;
  int Message(const app::MessageRequest& request) override {
    if (request.text.rfind("Are you sure", 0) == 0 && while_asking) while_asking();
    return ScriptedPresenter::Message(request);
  }
};

// The files in a folder, hidden ones included.
QStringList FilesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The video's length by ffprobe; -1 without ffprobe.
double DurationOf(const QString& file) {
  if (QStandardPaths::findExecutable("ffprobe").isEmpty()) return -1;
  QProcess probe;
  probe.start("ffprobe",
              {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file});
  if (!probe.waitForFinished(30000)) return -2;
  return probe.readAllStandardOutput().trimmed().toDouble();
}

// The process is stopped (Linux's "T" state); true where that cannot be seen.
bool ProcessStopped(qint64 pid) {
#ifdef __linux__
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const int close = line.lastIndexOf(')');
  return close > 0 && line.size() > close + 2 && line[close + 2] == 'T';
#else
  (void)pid;
  return true;
#endif
}

class PanelExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("ORVSHOW_VIDEO_TOOL", ORV_VIDEO_TOOL);
    set.AddMedia("red.png", PictureBytes(320, 180, QColor(220, 30, 30)));
    const RenderTestSet::Frame frame{"IFileName=red.png\r\nDelayShow=" + std::to_string(delay_ms),
                                     "Red", ""};
    folder = set.Write(std::vector<RenderTestSet::Frame>(frames, frame));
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

  // Runs an event loop of its own, as a modal box does, until `done` or `ms`.
  static void RunAsABox(const std::function<bool()>& done, int ms) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
      if (done()) loop.quit();
    });
    check.start(20);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  int delay_ms = 1000;
  int frames = 1;
  testing::SettingsFixture settings;
  RenderTestSet set;
  std::string folder;
  render::ShowRenderer renderer;
  AskingPresenter presenter;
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
  EXPECT_EQ(presenter.messages[0].text, "The video is written.\r" + out);
  EXPECT_TRUE(QFileInfo(QString::fromStdString(out)).size() > 0);
  EXPECT_GT(ticks, 5) << "the panel's event loop stood still";
  EXPECT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kPanel);  // the panel stays the panel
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

// A tool that cannot be started ends the job with a message, not a
// progress window that stays for ever.
TEST_F(PanelExportTest, AToolThatDoesNotStartEndsTheJob) {
  QTemporaryDir tools;
  const QString tool = tools.path() + "/orvshow-video";
  QFile bad(tool);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray(64, '\x7f'));  // executable, but no program
  bad.close();
  bad.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("ORVSHOW_VIDEO_TOOL", tool.toUtf8());
  VideoExportJob job;
  int finishes = 0;
  QString message;
  QObject::connect(&job, &VideoExportJob::finished, [&](bool ok, const QString& m) {
    ++finishes;
    EXPECT_FALSE(ok);
    message = m;
  });
  ASSERT_TRUE(job.Start(&renderer.window(), folder, 1, out_dir.path().toStdString() + "/x.mp4"));
  RunUntil([&] { return finishes > 0; }, 5000);
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(message.contains("cannot start")) << message.toStdString();
  EXPECT_EQ(job.window(), nullptr);
}

// Keys go where the window system sends them: to the focus widget, else
// the active window.
void KeyToFocus(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : window;
  QTest::keyClick(to, key, modifiers);
}

TEST_F(PanelExportTest, CtrlEAnswersAfterAShowHasPlayed) {
  frmShow& w = renderer.window();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  // The panel's choices: self-running without loop, with effects.
  w.ConSetShow->chkAutorepeat->setChecked(true);
  w.ConSetShow->chkLoopOn->setChecked(false);
  w.ConSetShow->chkEffectOn->setChecked(true);
  w.ConSetShow->cmdStart->click();
  renderer.Settle();
  ASSERT_NE(w.seq().state().rnmodeshow, playback::WindowMode::kPanel);
  // During the show Ctrl+E stays the show's key (effects off).
  const bool effects = w.seq().options().rleffecton;
  KeyToFocus(&w, Qt::Key_E, Qt::ControlModifier);
  RunUntil([&] { return !w.seq().options().rleffecton; }, 2000);
  EXPECT_TRUE(presenter.file_requests.empty());
  EXPECT_TRUE(effects);
  EXPECT_FALSE(w.seq().options().rleffecton);
  KeyToFocus(&w, Qt::Key_Escape);
  RunUntil([&] { return w.seq().state().rnmodeshow == playback::WindowMode::kPanel; }, 5000);
  ASSERT_EQ(w.seq().state().rnmodeshow, playback::WindowMode::kPanel);
  QTest::qWait(50);
  KeyToFocus(&w, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(presenter.file_requests.size(), 1u) << "Ctrl+E went unanswered";
  // The panel names the key.
  EXPECT_TRUE(w.ConSetShow->cboNameShow->toolTip().contains("Ctrl+E"));
}

// Sets an environment variable for the scope, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

TEST_F(PanelExportTest, CtrlEProposesTheShowsNameInTheVideosFolderAndSavesAnMp4) {
  QTemporaryDir home;
  const ScopedEnv home_env("HOME", home.path().toUtf8());
  const ScopedEnv config_env("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
  const QString videos = home.path() + "/Videos";
  frmShow& w = renderer.window();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  auto ctrl_e = [&] { KeyToFocus(&w, Qt::Key_E, Qt::ControlModifier); };

  // The videos folder, made for the purpose; the show's name as an MP4.
  presenter.file_answers.push_back("");
  ctrl_e();
  ASSERT_EQ(presenter.file_requests.size(), 1u);
  EXPECT_EQ(presenter.file_requests[0].start_folder, videos.toStdString() + "/");
  EXPECT_TRUE(QFileInfo(videos).isDir());
  EXPECT_EQ(presenter.file_requests[0].default_name, "Test.mp4");
  EXPECT_NE(presenter.file_requests[0].filter.find("*.mp4"), std::string::npos);

  // A name that is taken is not proposed.
  QFile taken(videos + "/Test.mp4");
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.close();
  presenter.file_answers.push_back("");
  ctrl_e();
  ASSERT_EQ(presenter.file_requests.size(), 2u);
  EXPECT_EQ(presenter.file_requests[1].default_name, "Test1.mp4");

  // A name chosen without the extension is saved with it, and the box says where.
  const std::string chosen = out_dir.path().toStdString() + "/clip";
  presenter.file_answers.push_back(chosen);
  ctrl_e();
  RunUntil([&] { return !presenter.messages.empty(); }, 60000);
  ASSERT_EQ(presenter.messages.size(), 1u);
  EXPECT_EQ(presenter.messages[0].text, "The video is written.\r" + chosen + ".mp4");
  EXPECT_EQ(FilesIn(out_dir.path()), QStringList{"clip.mp4"});
  RunUntil([&] { return w.ConSetShow->findChild<VideoExportJob*>() == nullptr; }, 2000);

  // The extension makes a name the dialog did not ask about: asked here.
  QFile clip2(out_dir.path() + "/clip2.mp4");
  ASSERT_TRUE(clip2.open(QIODevice::WriteOnly));
  clip2.close();
  presenter.file_answers.push_back(out_dir.path().toStdString() + "/clip2");
  presenter.message_answers.push_back(app::mb::kIdNo);
  ctrl_e();
  ASSERT_EQ(presenter.messages.size(), 2u);
  EXPECT_NE(presenter.messages[1].text.find("clip2.mp4"), std::string::npos);
  EXPECT_EQ(presenter.messages[1].type & 0xF, app::mb::kYesNo);
  EXPECT_EQ(w.ConSetShow->findChild<VideoExportJob*>(), nullptr);  // No: nothing runs
  EXPECT_EQ(QFileInfo(clip2).size(), 0);

  // The next export starts where the last one went.
  presenter.file_answers.push_back("");
  ctrl_e();
  ASSERT_EQ(presenter.file_requests.size(), 5u);
  EXPECT_EQ(presenter.file_requests[4].start_folder, out_dir.path().toStdString() + "/");
}

TEST(VideoFileNameTest, ProposalsAndChosenNamesEndInMp4) {
  struct Case {
    const char* given;
    const char* proposed;
  };
  const Case proposals[] = {
      {"Red", "Red.mp4"},
      {"Summer 2024: Rome/Naples", "Summer 2024_ Rome_Naples.mp4"},
      {"a<b>c|d?e*f\"g\\h", "a_b_c_d_e_f_g_h.mp4"},
      {"tab\there\r\n", "tab_here__.mp4"},
      {"Trip.mp4", "Trip.mp4"},
      {"Trip.MP4", "Trip.MP4"},
      {"Trip.mp4.mp4", "Trip.mp4.mp4"},
      {" .hidden. ", "hidden.mp4"},
      {"", "show.mp4"},
      {"...", "show.mp4"},
      {".mp4", "show.mp4"},
      {"CON", "_CON.mp4"},
      {"lpt1.mp4", "_lpt1.mp4"},
      {"COM10", "COM10.mp4"},
      {"\xc3\x86r\xc3\xb8 \xe2\x98\x80", "\xc3\x86r\xc3\xb8 \xe2\x98\x80.mp4"},
  };
  for (const Case& c : proposals) EXPECT_EQ(VideoFileNameFor(c.given), c.proposed) << c.given;

  // A long name is cut, never inside a character.
  std::string long_name;
  for (int i = 0; i < 300; ++i) long_name += "\xc3\xa9";
  const std::string cut = VideoFileNameFor(long_name);
  EXPECT_LE(cut.size(), 255u);
  EXPECT_EQ(cut.substr(cut.size() - 4), ".mp4");
  EXPECT_TRUE(QString::fromUtf8(cut.c_str()).toUtf8().toStdString() == cut &&
              !QString::fromUtf8(cut.c_str()).contains(QChar::ReplacementCharacter))
      << cut;

  const Case chosen[] = {
      {"/v/red", "/v/red.mp4"},
      {"/v/red.mp4", "/v/red.mp4"},
      {"/v/red.MP4", "/v/red.MP4"},
      {"/v/red.", "/v/red.mp4"},
      {"/v/red.avi", "/v/red.avi.mp4"},
      {"/v/2024.05", "/v/2024.05.mp4"},
      {"", ""},
  };
  for (const Case& c : chosen) EXPECT_EQ(WithVideoExtension(c.given), c.proposed) << c.given;
}

// A show long enough to be cancelled while its export runs.
class PanelExportCancelTest : public PanelExportTest {
 protected:
  // The tool's progress counts the show's frames.
  PanelExportCancelTest() { frames = 40; }

  // Starts the export and waits until it is under way.
  void StartUnderWay(VideoExportJob& job) {
    QObject::connect(&job, &VideoExportJob::finished, [this](bool o, const QString& m) {
      ++finishes;
      ok = o;
      message = m;
    });
    ASSERT_TRUE(job.Start(&renderer.window(), folder, 1, out));
    RunUntil([&] { return job.permille() > 20 || finishes > 0; }, 30000);
    ASSERT_EQ(finishes, 0) << "the export ended before Cancel: " << message.toStdString();
    ASSERT_GT(job.permille(), 20);
    ASSERT_NE(job.window(), nullptr);
  }

  const std::string out = out_dir.path().toStdString() + "/long.mp4";
  int finishes = 0;
  bool ok = false;
  QString message;
};

// Cancel asks; while the question is open the export stands still, and the
// answer decides: Yes stops it and leaves no file, No lets it finish.
TEST_F(PanelExportCancelTest, TheQuestionHoldsTheExportAndTheAnswerDecides) {
  struct Case {
    const char* name;
    int answer;
    bool older_file;  // a file of the target's name was there before
  };
  const Case cases[] = {
      {"Yes", app::mb::kIdYes, false},
      {"No", app::mb::kIdNo, false},
      {"Yes over an older file", app::mb::kIdYes, true},
  };
  for (const Case& c : cases) {
    const int answer = c.answer;
    const bool yes = answer == app::mb::kIdYes;
    SCOPED_TRACE(c.name);
    finishes = 0;
    presenter.messages.clear();
    QFile older(QString::fromStdString(out));
    if (c.older_file) {
      ASSERT_TRUE(older.open(QIODevice::WriteOnly));
      older.write("older");
      older.close();
    }
    VideoExportJob job;
    StartUnderWay(job);
    ui::mythermometer_abort* window = job.window();
    int bar_at_open = -1, bar_at_answer = -1, permille_settled = -1, permille_at_answer = -1;
    bool stopped = false, finished_while_open = false;
    presenter.message_answers.push_back(answer);
    presenter.while_asking = [&] {
      bar_at_open = window->Olecontrol->value();
      // What the tool wrote before it stopped may still arrive.
      RunAsABox([] { return false; }, 300);
      permille_settled = job.permille();
      stopped = ProcessStopped(job.process_id());
      RunAsABox([&] { return finishes > 0; }, 1500);
      finished_while_open = finishes > 0;
      bar_at_answer = window->Olecontrol->value();
      permille_at_answer = job.permille();
    };
    QTest::mouseClick(window->cmdCancelThermometer, Qt::LeftButton);
    presenter.while_asking = nullptr;
    ASSERT_GE(bar_at_open, 0) << "no question was asked";
    EXPECT_FALSE(finished_while_open);
    EXPECT_EQ(bar_at_answer, bar_at_open) << "the progress went on under the question";
    EXPECT_EQ(permille_at_answer, permille_settled) << "the tool went on under the question";
    EXPECT_TRUE(stopped) << "the tool was not stopped";
    RunUntil([&] { return finishes > 0; }, 60000);
    ASSERT_EQ(finishes, 1);
    EXPECT_EQ(ok, !yes) << message.toStdString();
    const QStringList files = FilesIn(out_dir.path());
    if (c.older_file) {
      // The export never reached it: it stays as it was.
      EXPECT_EQ(files, QStringList{"long.mp4"});
      ASSERT_TRUE(older.open(QIODevice::ReadOnly));
      EXPECT_EQ(older.readAll(), "older");
      older.close();
      older.remove();
    } else if (yes) {
      EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
    } else {
      EXPECT_EQ(files, QStringList{"long.mp4"});
      // Held and resumed, the video is whole: every frame's time is in it.
      const double seconds = DurationOf(QString::fromStdString(out));
      if (seconds >= 0) {
        EXPECT_GE(seconds, frames * delay_ms / 1000.0 - 0.1);
      }
      QFile::remove(QString::fromStdString(out));
    }
  }
}

#ifndef _WIN32
// The tool ends (here: is killed) while the question is open: nothing is
// reported and the window is not deleted until the answer, and then the
// end is reported once, its leftovers removed.
TEST_F(PanelExportCancelTest, AnEndWhileTheQuestionIsOpenWaitsForTheAnswer) {
  for (const int answer : {app::mb::kIdYes, app::mb::kIdNo}) {
    SCOPED_TRACE(answer == app::mb::kIdYes ? "Yes" : "No");
    finishes = 0;
    VideoExportJob job;
    StartUnderWay(job);
    QPointer<ui::mythermometer_abort> window = job.window();
    bool window_kept = false;
    int finishes_while_open = -1;
    presenter.message_answers.push_back(answer);
    presenter.while_asking = [&] {
      ::kill(static_cast<pid_t>(job.process_id()), SIGKILL);
      RunAsABox([&] { return !job.running(); }, 10000);
      RunAsABox([] { return false; }, 300);
      finishes_while_open = finishes;
      window_kept = !window.isNull() && window->asking();
    };
    QTest::mouseClick(window->cmdCancelThermometer, Qt::LeftButton);
    presenter.while_asking = nullptr;
    EXPECT_EQ(finishes_while_open, 0);
    EXPECT_TRUE(window_kept);
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(ok);
    // As the program's own event loop does once the click is over.
    RunUntil(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return window.isNull();
        },
        2000);
    EXPECT_TRUE(window.isNull()) << "the progress window stays";
    // A killed tool cannot remove its own unfinished files.
    EXPECT_TRUE(FilesIn(out_dir.path()).isEmpty())
        << FilesIn(out_dir.path()).join(' ').toStdString();
  }
}

#endif

// The panel's answer box after an export comes while the progress window's
// question may still be on its way out: closing it deletes nothing in use.
TEST_F(PanelExportCancelTest, PanelCancelThenNoFinishesAndSaysWhereTheFileIs) {
  presenter.file_answers.push_back(out);
  presenter.message_answers.push_back(app::mb::kIdNo);  // the question
  presenter.message_answers.push_back(app::mb::kIdOk);  // the result
  frmShow& w = renderer.window();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  w.ConSetShow->cboNameShow->setFocus();
  QTest::keyClick(w.ConSetShow->cboNameShow, Qt::Key_E, Qt::ControlModifier);
  auto* job = w.ConSetShow->findChild<VideoExportJob*>();
  ASSERT_NE(job, nullptr);
  RunUntil([&] { return job->permille() > 20; }, 30000);
  ASSERT_NE(job->window(), nullptr);
  QTest::mouseClick(job->window()->cmdCancelThermometer, Qt::LeftButton);
  RunUntil([&] { return presenter.messages.size() >= 2; }, 60000);
  ASSERT_EQ(presenter.messages.size(), 2u);
  EXPECT_EQ(presenter.messages[1].text, "The video is written.\r" + out);
  RunUntil([&] { return w.ConSetShow->findChild<VideoExportJob*>() == nullptr; }, 2000);
  EXPECT_EQ(w.ConSetShow->findChild<VideoExportJob*>(), nullptr);
  EXPECT_EQ(FilesIn(out_dir.path()), QStringList{"long.mp4"});
}

}  // namespace
}  // namespace orv::player
