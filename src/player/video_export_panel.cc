/*
 * Runs the export tool as a child process and mirrors its progress in a window. Start launches
 * both; OnOutput turns the tool's lines into permille_, and OnPoll, driven by a timer, passes that
 * value to the window and cancels when Report says stop. OnFinished takes the window down and
 * emits the result, with cancelled_ telling it whether the user ended the run.
 */
#include "player/video_export_panel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "locale/lookup.h"
#include "ui/progress_window.h"

namespace orv::player {
namespace {

// Milliseconds between two window updates; output arriving in between only changes permille_.
constexpr int kPollMs = 100;

}  // namespace

std::string FindVideoTool() {
  const QString env = qEnvironmentVariable("ORVSHOW_VIDEO_TOOL");
  // A variable that names no executable file is passed over and the search goes on.
  if (!env.isEmpty() && QFileInfo(env).isExecutable()) return env.toStdString();
  const QDir here(QCoreApplication::applicationDirPath());
  for (const QString& candidate :
       {here.filePath("orvshow-video"), here.filePath("../../tools/orvshow-video/orvshow-video"),
        here.filePath("../tools/orvshow-video/orvshow-video")}) {
    if (QFileInfo(candidate).isExecutable())
      return QFileInfo(candidate).absoluteFilePath().toStdString();
  }
  return QStandardPaths::findExecutable("orvshow-video").toStdString();
}

VideoExportJob::VideoExportJob(QObject* parent) : QObject(parent) {
  connect(&process_, &QProcess::readyReadStandardOutput, this, &VideoExportJob::OnOutput);
  connect(&process_, &QProcess::finished, this, &VideoExportJob::OnFinished);
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &VideoExportJob::OnPoll);
}

VideoExportJob::~VideoExportJob() {
  // QProcess kills a child still running at its destruction, so the tool first gets up to ten
  // seconds to end on request.
  if (running()) {
    process_.terminate();
    process_.waitForFinished(10000);
  }
}

bool VideoExportJob::Start(QWidget* owner, const std::string& folder, int idshow,
                           const std::string& out) {
  const std::string tool = FindVideoTool();
  if (tool.empty() || running()) return false;
  out_ = out;
  cancelled_ = false;
  permille_ = 0;
  window_ = std::make_unique<ui::mythermometer_abort>(owner);
  window_->Init();
  // The scale of 1000 matches permille_.
  window_->msetup(locale::I("Export video"), 1000);
  window_->show();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The tool sets up its own offscreen screen of the video's size.
  env.remove("QT_QPA_PLATFORM");
  process_.setProcessEnvironment(env);
  process_.start(QString::fromStdString(tool),
                 {QString::fromStdString(folder), "--show", QString::number(idshow), "--out",
                  QString::fromStdString(out), "--quiet", "--progress"});
  poll_.start();
  return true;
}

void VideoExportJob::Cancel() {
  if (!running()) return;
  cancelled_ = true;
  // The tool ends its export on SIGTERM and removes the unfinished file.
  process_.terminate();
}

void VideoExportJob::OnOutput() {
  // A read may end in mid-line, so the rest waits in pending_: "progress 4" followed by "20" and a
  // line feed gives 420.
  pending_ += process_.readAllStandardOutput();
  int nl;
  while ((nl = pending_.indexOf('\n')) >= 0) {
    const QList<QByteArray> words = pending_.left(nl).split(' ');
    pending_.remove(0, nl + 1);
    if (words.size() >= 2 && words[0] == "progress")
      permille_ = std::clamp(words[1].toInt(), 0, 1000);
  }
}

void VideoExportJob::OnPoll() {
  if (!window_ || !running()) return;
  // Report lets events run: the process may end inside it (OnFinished).
  const bool go_on = window_->Report(out_, permille_);
  if (!go_on && running()) Cancel();
}

void VideoExportJob::OnFinished(int code, QProcess::ExitStatus status) {
  poll_.stop();
  // Takes in complete lines that were still unread when the process ended.
  OnOutput();
  // The tool's own message: the last line on standard error that is its.
  QString message;
  // Later matches overwrite earlier ones; 15 is the length of the prefix.
  for (const QByteArray& line : process_.readAllStandardError().split('\n'))
    if (line.startsWith("orvshow-video: ")) message = QString::fromUtf8(line.mid(15));
  if (window_) {
    // This may run inside the window's own Report: it goes once that is over.
    window_->hide();
    // Emptying window_ without deleting makes OnPoll return early, while the event loop does the
    // deleting.
    window_.release()->deleteLater();
  }
  // A cancelled run is not ok even if the tool still exited with 0.
  const bool ok = !cancelled_ && status == QProcess::NormalExit && code == 0;
  if (cancelled_) message = QString::fromStdString(locale::I("Cancelled"));
  emit finished(ok, message);
}

}  // namespace orv::player
