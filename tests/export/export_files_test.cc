// The files orvshow-video writes besides the video: its temporary files
// beside the target and its work folder in the temporary folder. Another
// user's link at a name it might use is never written through; SIGHUP,
// SIGTERM and SIGINT leave nothing; what a killed export left goes at the
// next run, what a running one has is kept. And a set that changes under
// the export fails it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "render_test_set.h"

namespace orv::video {
namespace {

using player::testing::PictureBytes;
using player::testing::RenderTestSet;

constexpr const char* kSize = "640x360";

// orvshow-video in a child of this process whose id is known before it
// starts (it waits for Go()), with its temporary folder set to `tmp`.
class Export {
 public:
  Export(const QString& folder, const QString& out, const QString& tmp) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[1]);
      char byte;
      if (::read(fds[0], &byte, 1) != 1) ::_exit(126);
      ::unsetenv("QT_QPA_PLATFORM");  // the tool chooses its own offscreen screen
      ::setenv("TMPDIR", tmp.toLocal8Bit().constData(), 1);
      // Qt's fallback runtime folder would be made in the temporary folder.
      const QByteArray run = QFileInfo(tmp).path().toLocal8Bit() + "/run";
      ::mkdir(run.constData(), 0700);
      ::setenv("XDG_RUNTIME_DIR", run.constData(), 1);
      const std::string f = folder.toStdString(), o = out.toStdString();
      execl(ORV_VIDEO_TOOL, ORV_VIDEO_TOOL, f.c_str(), "--show", "1", "--out", o.c_str(), "--size",
            kSize, "--quiet", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[0]);
    go_ = fds[1];
  }
  ~Export() {
    if (go_ >= 0) ::close(go_);
    if (pid_ > 0 && status_ == kRunning) {
      ::kill(pid_, SIGKILL);
      Wait(10000);
    }
  }
  int pid() const { return pid_; }
  void Go() {
    const char byte = 1;
    ASSERT_EQ(::write(go_, &byte, 1), 1);
    ::close(go_);
    go_ = -1;
  }
  // The exit status, -(signal) when a signal ended it, kRunning on timeout.
  int Wait(int ms) {
    for (int waited = 0; waited <= ms && status_ == kRunning; waited += 20) {
      int raw = 0;
      if (::waitpid(pid_, &raw, WNOHANG) == pid_)
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
      else
        ::poll(nullptr, 0, 20);
    }
    return status_;
  }
  static constexpr int kRunning = 1000;

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  int status_ = kRunning;
};

QStringList Entries(const QString& folder) {
  QStringList names = QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  names.sort();
  return names;
}

// Waits until the export's temporary video is there beside the target.
bool WaitForPart(Export* e, const QString& folder) {
  for (int i = 0; i < 1200; ++i) {
    for (const QString& name : Entries(folder))
      if (name.endsWith(".part")) return true;
    if (e->Wait(50) != Export::kRunning) return false;
  }
  return false;
}

class ExportFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("tmp"));
    out_folder = dir.path() + "/out";
    tmp = dir.path() + "/tmp";
  }
  // The environment of a tool run by QProcess: its own temporary folder,
  // and Qt's runtime folder outside it.
  QProcessEnvironment ToolEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");  // the tool chooses its own offscreen screen
    env.insert("TMPDIR", tmp);
    const QString run = dir.path() + "/run";
    ::mkdir(run.toLocal8Bit().constData(), 0700);
    env.insert("XDG_RUNTIME_DIR", run);
    return env;
  }
  // A set of one picture shown for `ms`.
  QString Set(int ms) {
    sets.push_back(std::make_unique<RenderTestSet>());
    RenderTestSet& set = *sets.back();
    set.AddMedia("red.png", PictureBytes(320, 180, QColor(220, 30, 30)));
    return QString::fromStdString(
        set.Write({{"IFileName=red.png\r\nDelayShow=" + std::to_string(ms), "", ""}}));
  }

  QTemporaryDir dir;
  std::vector<std::unique_ptr<RenderTestSet>> sets;
  QString out_folder, tmp;
};

// Links at the names the export used to take (".NAME.PID.part" and its
// ".data"), to an existing file and dangling into a folder: the export
// succeeds, the file keeps its bytes, nothing is created through the
// dangling link.
TEST_F(ExportFilesTest, LinksPlantedAtTheTemporaryNamesAreNotWrittenThrough) {
  const QString folder = Set(300);
  const QString out = out_folder + "/show.mp4";
  const QString victim = dir.path() + "/victim.txt";
  const QByteArray bytes = "the user's own file\n";
  {
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  const QString created = dir.path() + "/created_through_link";
  Export e(folder, out, tmp);
  ASSERT_GT(e.pid(), 0);
  const QString stem = out_folder + "/.show.mp4." + QString::number(e.pid()) + ".part";
  ASSERT_TRUE(QFile::link(victim, stem));
  ASSERT_TRUE(QFile::link(created, stem + ".data"));
  e.Go();
  EXPECT_EQ(e.Wait(120000), 0);
  QFile f(victim);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), bytes);
  EXPECT_FALSE(QFileInfo::exists(created));
  EXPECT_GT(QFileInfo(out).size(), 1000);
  // The links are not the export's: they stay, and nothing else is left.
  EXPECT_EQ(Entries(out_folder), (QStringList{QFileInfo(stem).fileName(),
                                              QFileInfo(stem).fileName() + ".data", "show.mp4"}));
  EXPECT_TRUE(Entries(tmp).isEmpty()) << Entries(tmp).join(' ').toStdString();
}

// A closing terminal (SIGHUP), the system (SIGTERM) and Ctrl+C (SIGINT) in
// the middle of an export: cancelled with status 1, nothing left beside the
// target or in the temporary folder.
TEST_F(ExportFilesTest, TerminationSignalsLeaveNothing) {
  const QString folder = Set(600000);
  for (int signal : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(::testing::Message() << "signal " << signal);
    Export e(folder, out_folder + "/long.mp4", tmp);
    e.Go();
    ASSERT_TRUE(WaitForPart(&e, out_folder));
    EXPECT_FALSE(Entries(tmp).isEmpty()) << "the export's work folder";
    ::kill(e.pid(), signal);
    EXPECT_EQ(e.Wait(60000), 1);
    EXPECT_TRUE(Entries(out_folder).isEmpty()) << Entries(out_folder).join(' ').toStdString();
    EXPECT_TRUE(Entries(tmp).isEmpty()) << Entries(tmp).join(' ').toStdString();
  }
}

// A killed export leaves its files; the next export into the folder removes
// them (and those of the older naming), but keeps what a running process
// has and what is not an export's.
TEST_F(ExportFilesTest, LeftoversOfAKilledExportGoAtTheNextRun) {
  const QString long_folder = Set(600000);
  int dead = 0;
  {
    Export e(long_folder, out_folder + "/long.mp4", tmp);
    e.Go();
    ASSERT_TRUE(WaitForPart(&e, out_folder));
    ::kill(e.pid(), SIGKILL);
    ASSERT_EQ(e.Wait(10000), -SIGKILL);
    dead = e.pid();
  }
  const QStringList killed_out = Entries(out_folder), killed_tmp = Entries(tmp);
  ASSERT_EQ(killed_out.size(), 2) << killed_out.join(' ').toStdString();
  ASSERT_FALSE(killed_tmp.isEmpty());

  auto touch = [](const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  };
  const QString own = QString::number(::getpid());
  const QString gone = QString::number(dead);
  // Of this running process, and files that only look alike: kept.
  const QStringList kept_out = {".a.mp4." + own + ".qwerty.part", ".a.mp4." + own + ".part",
                                "a.mp4." + gone + ".part", ".a.mp4." + gone + ".part.old",
                                ".a.mp4." + gone + ".x1.part"};
  const QStringList kept_tmp = {"orvshow-video-" + own + "-Ab12Cd", "orvshow-videos-" + gone + "-x",
                                "orvshow-video-" + gone};
  for (const QString& name : kept_out) touch(out_folder + "/" + name);
  for (const QString& name : kept_tmp) ASSERT_TRUE(QDir(tmp).mkdir(name));
  // The older naming, of the killed process: goes.
  touch(out_folder + "/.b.mp4." + gone + ".part");
  touch(out_folder + "/.b.mp4." + gone + ".part.data");

  Export next(Set(300), out_folder + "/short.mp4", tmp);
  next.Go();
  ASSERT_EQ(next.Wait(120000), 0);
  QStringList want_out = kept_out;
  want_out << "short.mp4";
  want_out.sort();
  QStringList want_tmp = kept_tmp;
  want_tmp.sort();
  EXPECT_EQ(Entries(out_folder), want_out);
  EXPECT_EQ(Entries(tmp), want_tmp);
}

// orvshow-render's work files in the temporary folder are named the same
// way: those of a rendering that was killed go at the next rendering,
// those of a running one stay.
TEST_F(ExportFilesTest, ARenderingRemovesWhatAKilledRenderingLeft) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const QString gone = "orvshow-render-" + QString::number(child) + "-";
  const QString live = "orvshow-render-" + QString::number(::getpid()) + "-Ab12Cd";
  ASSERT_TRUE(QDir(tmp).mkpath(gone + "Xy34Zw/inner"));
  QFile screen(tmp + "/" + gone + "Qw56Er.screen");
  ASSERT_TRUE(screen.open(QIODevice::WriteOnly));
  screen.close();
  ASSERT_TRUE(QDir(tmp).mkdir(live));
  const QString folder = Set(300);
  QProcess p;
  p.setProcessEnvironment(ToolEnvironment());
  p.start(ORV_RENDER_TOOL,
          {folder, "--show", "1", "--frame", "1", "--out", out_folder + "/frame.png"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(Entries(tmp).join(' ').toStdString(), live.toStdString());
}

// The frames' memo file cut short while the export runs (during the first
// frame, which lasts three minutes): the next frame's record cannot be read, and
// the export fails with status 1 naming the file and the record instead of
// playing the rest of the show with default options; nothing is left.
TEST_F(ExportFilesTest, AMemoFileCutShortDuringTheExportFailsIt) {
  RenderTestSet& set = *sets.emplace_back(std::make_unique<RenderTestSet>());
  set.AddMedia("red.png", PictureBytes(320, 180, QColor(220, 30, 30)));
  std::vector<RenderTestSet::Frame> frames = {{"IFileName=red.png\r\nDelayShow=180000", "", ""}};
  for (int i = 0; i < 8; ++i) frames.push_back({"IFileName=red.png\r\nDelayShow=900", "", ""});
  const QString folder = QString::fromStdString(set.Write(frames));
  QProcess p;
  p.setProcessEnvironment(ToolEnvironment());
  p.start(ORV_VIDEO_TOOL, {folder, "--show", "1", "--out", out_folder + "/show.mp4", "--size",
                           kSize, "--quiet", "--progress"});
  ASSERT_TRUE(p.waitForStarted());
  // The first progress line: the first frame is being written.
  bool writing = false;
  for (int i = 0; i < 600 && !writing && p.state() == QProcess::Running; ++i) {
    p.waitForReadyRead(100);
    writing = p.readAllStandardOutput().contains("progress");
  }
  ASSERT_TRUE(writing);
  std::filesystem::resize_file(folder.toStdString() + "exp_shw.fpt", 512);
  ASSERT_TRUE(p.waitForFinished(120000));
  const QByteArray err = p.readAllStandardError();
  EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
  EXPECT_TRUE(err.contains("exp_shw.dbf, record 2 cannot be read")) << err.toStdString();
  EXPECT_TRUE(err.contains("exp_shw.fpt")) << err.toStdString();
  EXPECT_TRUE(Entries(out_folder).isEmpty()) << Entries(out_folder).join(' ').toStdString();
}

}  // namespace
}  // namespace orv::video
