#include "player/video_export_panel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>

#include "app/globals.h"
#include "app/log.h"
#include "locale/lookup.h"
#include "platform/os/own_files.h"
#include "platform/os/process_control.h"
#include "playback/show_settings.h"
#include "ui/progress_window.h"

namespace orv::player {
namespace {

constexpr int kPollMs = 100;
// A name's bytes before ".mp4", well within every file system's 255.
constexpr size_t kMaxStemBytes = 200;

bool EndsWithMp4(const std::string& name) {
  if (name.size() < 4) return false;
  std::string end = name.substr(name.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return end == ".mp4";
}

// Names Windows keeps for devices, whatever the extension.
bool DeviceName(std::string stem) {
  std::transform(stem.begin(), stem.end(), stem.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  static const std::array<const char*, 4> plain = {"CON", "PRN", "AUX", "NUL"};
  for (const char* n : plain)
    if (stem == n) return true;
  return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

// The session's last folder a video was saved to.
QString& LastVideoFolder() {
  static QString folder;
  return folder;
}

}  // namespace

std::string VideoFileNameFor(const std::string& show_name) {
  std::string stem = show_name, ext = ".mp4";
  if (EndsWithMp4(stem)) {
    ext = stem.substr(stem.size() - 4);
    stem.resize(stem.size() - 4);
  }
  for (char& c : stem) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
      c = '_';
  }
  // Blanks and dots at the ends: Windows drops them, a leading dot hides the file.
  const size_t first = stem.find_first_not_of(" .");
  stem = first == std::string::npos ? std::string() : stem.substr(first);
  if (stem.size() > kMaxStemBytes) {
    size_t cut = kMaxStemBytes;
    // Not inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
  if (stem.empty()) stem = "show";
  if (DeviceName(stem)) stem = "_" + stem;
  return stem + ext;
}

std::string WithVideoExtension(const std::string& chosen) {
  if (chosen.empty() || EndsWithMp4(chosen)) return chosen;
  const char last = chosen.back();
  if (last == '/' || last == '\\') return chosen;
  return chosen + (last == '.' ? "mp4" : ".mp4");
}

std::string VideoStartFolder() {
  if (!LastVideoFolder().isEmpty() && QFileInfo(LastVideoFolder()).isDir())
    return QDir::toNativeSeparators(LastVideoFolder()).toStdString();
  const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  if (!videos.isEmpty() && QDir().mkpath(videos))
    return QDir::toNativeSeparators(videos).toStdString();
  return QDir::toNativeSeparators(QDir::homePath()).toStdString();
}

void RememberVideoFolder(const std::string& chosen) {
  LastVideoFolder() = QFileInfo(QString::fromStdString(chosen)).absolutePath();
}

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
  // A tool that does not start never finishes: its end is reported here.
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart || ended_) return;
    poll_.stop();
    ok_ = false;
    message_ = QString::fromStdString("cannot start orvshow-video: ") + process_.errorString();
    ended_ = true;
    if (!held_) Finish();
  });
  poll_.setInterval(kPollMs);
  connect(&poll_, &QTimer::timeout, this, &VideoExportJob::OnPoll);
}

VideoExportJob::~VideoExportJob() {
  if (running()) {
    cancelled_ = true;
    Terminate();
    process_.waitForFinished(10000);
    RemoveLeftovers(false);
  }
  if (window_) window_->ReleaseWhenIdle();
}

bool VideoExportJob::Start(QWidget* owner, const std::string& folder, int idshow,
                           const std::string& out) {
  const std::string tool = FindVideoTool();
  if (tool.empty() || running() || held_) return false;
  out_ = out;
  cancelled_ = held_ = paused_ = ended_ = reported_ = ok_ = false;
  message_.clear();
  permille_ = 0;
  pending_.clear();
  const QFileInfo target(QString::fromStdString(out));
  target_existed_ = target.exists();
  target_time_ = target.lastModified();
  target_size_ = target.size();
  owner_ = owner;
  window_ = new ui::mythermometer_abort(owner);
  window_->Init();
  window_->msetup(locale::I("Export video"), 1000);
  connect(window_, &ui::mythermometer_abort::cancelAsked, this, &VideoExportJob::OnCancelAsked);
  connect(window_, &ui::mythermometer_abort::cancelAnswered, this,
          &VideoExportJob::OnCancelAnswered);
  window_->show();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The tool sets up its own offscreen screen of the video's size.
  env.remove("QT_QPA_PLATFORM");
  process_.setProcessEnvironment(env);
  // The show's music as the viewer plays it, whichever settings file it reads.
  const QString music = playback::BackgroundMusicSetting() ? "--music" : "--no-music";
  process_.start(QString::fromStdString(tool),
                 {QString::fromStdString(folder), music, "--show", QString::number(idshow), "--out",
                  QString::fromStdString(out), "--quiet", "--progress"});
  pid_ = process_.processId();
  poll_.start();
  return true;
}

ui::mythermometer_abort* VideoExportJob::window() const { return window_.data(); }

void VideoExportJob::Cancel() {
  if (!running()) return;
  cancelled_ = true;
  Terminate();
}

void VideoExportJob::Terminate() {
  // The tool ends its export on SIGTERM and removes the unfinished file; a
  // stopped tool receives the signal when it runs again.
  process_.terminate();
  Resume();
}

void VideoExportJob::Resume() {
  if (!paused_) return;
  paused_ = false;
  if (!os::ResumeProcess(pid_))
    app::SLog(app::gclogfile, app::kLogFailure,
              "video export: cannot resume orvshow-video (process " + std::to_string(pid_) + ")");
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
  if (!window_ || held_ || !running()) return;
  // Report lets events run: the export may end inside it, and the job be
  // let go by its owner.
  const QPointer<VideoExportJob> alive(this);
  const bool go_on = window_->Report(out_, permille_);
  if (alive && !go_on && running() && !held_) Cancel();
}

void VideoExportJob::OnCancelAsked() {
  held_ = true;
  poll_.stop();
  // Without a stopped process the export runs on, but its end waits for the answer.
  if (running() && !paused_) paused_ = os::PauseProcess(pid_);
}

void VideoExportJob::OnCancelAnswered(bool yes) {
  held_ = false;
  if (yes) {
    cancelled_ = true;
    if (running()) Terminate();
  } else {
    Resume();
  }
  if (ended_) {
    Finish();
  } else if (!yes) {
    poll_.start();
  }
}

void VideoExportJob::OnFinished(int code, QProcess::ExitStatus status) {
  poll_.stop();
  OnOutput();
  paused_ = false;
  // The tool's own message: the last line on standard error that is its.
  for (const QByteArray& line : process_.readAllStandardError().split('\n'))
    if (line.startsWith("orvshow-video: ")) message_ = QString::fromUtf8(line.mid(15));
  ok_ = status == QProcess::NormalExit && code == 0;
  if (!ok_ && message_.isEmpty())
    message_ = QString::fromStdString("orvshow-video ended with status " + std::to_string(code) +
                                      (status == QProcess::CrashExit ? " (crashed)" : ""));
  ended_ = true;
  // Nothing is done while the window asks: the answer decides.
  if (!held_) Finish();
}

void VideoExportJob::Finish() {
  if (reported_) return;
  reported_ = true;
  const bool ok = ok_ && !cancelled_;
  if (!ok) RemoveLeftovers(cancelled_);
  if (cancelled_) message_ = QString::fromStdString(locale::I("Cancelled"));
  if (window_) {
    const bool was_active = QApplication::activeWindow() == window_;
    window_->ReleaseWhenIdle();
    // The panel's keys (Ctrl+E again) answer at once, whatever window had them.
    if (owner_ && owner_->isVisible() && (was_active || QApplication::activeWindow() == nullptr))
      owner_->activateWindow();
  }
  window_ = nullptr;
  emit finished(ok, message_);
}

void VideoExportJob::RemoveLeftovers(bool with_target) {
  const QFileInfo target(QString::fromStdString(out_));
  // The tool's files beside the target: ".NAME.PID.part" and what the muxer adds to it.
  const QString prefix = QString::fromStdString(
      os::BesideTargetPrefix(target.fileName().toStdString(), static_cast<int>(pid_)));
  const QDir folder = target.absoluteDir();
  for (const QString& name :
       folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (name.startsWith(prefix) && !QFile::remove(folder.filePath(name)))
      app::SLog(app::gclogfile, app::kLogFailure,
                "video export: cannot remove " + folder.filePath(name).toStdString());
  }
  if (!with_target || !target.exists()) return;
  // Only a file this export wrote; one that was there and untouched stays.
  const bool written =
      !target_existed_ || target.lastModified() != target_time_ || target.size() != target_size_;
  if (written && !QFile::remove(target.absoluteFilePath()))
    app::SLog(app::gclogfile, app::kLogFailure, "video export: cannot remove " + out_);
}

}  // namespace orv::player
