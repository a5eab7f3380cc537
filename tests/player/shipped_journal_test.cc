// A show set unpacked into a folder of the user's own files, with
// structure-change journals that name those files: every program that
// reads the set (the inspector, the renderer, the video export and the
// viewer) leaves every file there as it was.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <string>

#include "render_test_set.h"

namespace orv::player {
namespace {

using testing::PictureBytes;
using testing::RenderTestSet;

// Every file under `root` by its path relative to it, with its bytes.
std::map<QString, QByteArray> Files(const QString& root) {
  std::map<QString, QByteArray> out;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    out[path.mid(root.size())] = f.open(QIODevice::ReadOnly) ? f.readAll() : "(unreadable)";
  }
  return out;
}

void Put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

struct ToolRun {
  bool finished = false;
  int status = -1;
  QString err;
};

ToolRun RunTool(const QString& tool, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(tool, args);
  ToolRun r;
  r.finished = p.waitForFinished(120000);
  if (!r.finished) {
    p.kill();
    p.waitForFinished();
  }
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.err = QString::fromLocal8Bit(p.readAllStandardError());
  return r;
}

class ShippedJournalProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set.AddMedia("p.png", PictureBytes(64, 48, QColor(40, 120, 200)));
    folder = QString::fromStdString(set.Write({{"IFileName=p.png\r\nDelayShow=300", "one"},
                                               {"IFileName=p.png\r\nDelayShow=300", "two"}}));
    root = QFileInfo(folder + "..").canonicalFilePath() + "/";
    Put(folder + "thesis.docx", "the user's thesis");
    Put(folder + "budget.xlsx", "the user's budget");
    Put(root + "outside.txt", "a file beside the set's folder");
    // What a hostile set ships: steps on the user's files, in the format
    // of journals and in made-up ones.
    Put(folder + "exp_sht_orvjournal.txt",
        "orv structure change 1\nremove\tthesis.docx\nrename\texp_sht.fpt\tbudget.xlsx\nend\n");
    Put(folder + "exp_shw_orvjournal.txt",
        "orv structure change 2\ntable\texp_shw.dbf\n"
        "rename\texp_shw_orvnew.dbf\texp_shw.dbf\t4\t0123456789abcdef\n"
        "remove\t../outside.txt\ncheck\t0000000000000000\n");
    Put(folder + "exp_shw_orvnew.dbf", "junk");
    before = Files(root);
    env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");  // the tools choose their own offscreen screen
    env.insert("HOME", out.path());
    env.insert("XDG_CONFIG_HOME", out.path() + "/config");
    env.insert("TMPDIR", out.path());
  }

  // Every file there before is there with the same bytes; new ones are
  // only the viewer's settings of the set.
  void ExpectUnchanged(const char* program) {
    SCOPED_TRACE(program);
    const auto now = Files(root);
    for (const auto& [name, bytes] : before) {
      const auto it = now.find(name);
      ASSERT_NE(it, now.end()) << name.toStdString() << " is gone";
      EXPECT_EQ(it->second, bytes) << name.toStdString() << " changed";
    }
    for (const auto& [name, bytes] : now) {
      if (!before.count(name)) {
        EXPECT_EQ(name, "set/orvShow.ini") << "a new file";
      }
    }
  }

  RenderTestSet set;
  QTemporaryDir out;  // home, temporary folder and outputs of the programs
  QString folder, root;
  std::map<QString, QByteArray> before;
  QProcessEnvironment env;
};

#ifdef ORV_INSPECT_TOOL
TEST_F(ShippedJournalProgramsTest, InspectLeavesTheFilesBesideTheSet) {
  const ToolRun r = RunTool(ORV_INSPECT_TOOL, {folder}, env);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  ExpectUnchanged("orvshow-inspect");
}
#endif

#ifdef ORV_RENDER_TOOL
TEST_F(ShippedJournalProgramsTest, RenderLeavesTheFilesBesideTheSet) {
  const QString png = out.path() + "/frame.png";
  const ToolRun r =
      RunTool(ORV_RENDER_TOOL, {folder, "--show", "1", "--frame", "2", "--out", png}, env);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(png));
  ExpectUnchanged("orvshow-render");
}
#endif

#ifdef ORV_VIDEO_TOOL
TEST_F(ShippedJournalProgramsTest, VideoLeavesTheFilesBesideTheSet) {
  const QString mp4 = out.path() + "/show.mp4";
  const ToolRun r = RunTool(
      ORV_VIDEO_TOOL, {folder, "--show", "1", "--out", mp4, "--size", "640x360", "--quiet"}, env);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(mp4));
  ExpectUnchanged("orvshow-video");
}
#endif

#ifdef ORV_VIEWER_BINARY
// The viewer opens the set it is started in before its window is up (the
// trace file appears with the window).
TEST_F(ShippedJournalProgramsTest, ViewerLeavesTheFilesBesideTheSet) {
  const QString trace = out.path() + "/trace.jsonl";
  QProcessEnvironment viewer_env = env;
  viewer_env.insert("QT_QPA_PLATFORM", "offscreen");
  viewer_env.insert("ORVSHOW_TRACE", trace);
  QProcess viewer;
  viewer.setProcessEnvironment(viewer_env);
  viewer.setWorkingDirectory(folder);
  viewer.start(QString::fromUtf8(ORV_VIEWER_BINARY), {"DEBUG"});
  ASSERT_TRUE(viewer.waitForStarted(5000));
  QDeadlineTimer deadline(30000);
  while (!QFile::exists(trace) && !deadline.hasExpired() && viewer.state() == QProcess::Running)
    QThread::msleep(20);
  EXPECT_TRUE(QFile::exists(trace)) << "the viewer's window did not come up";
  viewer.terminate();
  if (!viewer.waitForFinished(20000)) {
    viewer.kill();
    viewer.waitForFinished();
  }
  EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(viewer.exitCode(), 0);
  ExpectUnchanged("orvshow");
  // The log tells why the journals were left.
  QFile log(out.path() + "/OrvSS.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  EXPECT_TRUE(text.contains("exp_sht_orvjournal.txt: not carried out")) << text.toStdString();
  EXPECT_TRUE(text.contains("exp_shw_orvjournal.txt: not carried out")) << text.toStdString();
}
#endif

}  // namespace
}  // namespace orv::player
