// Ctrl+E in the show selection panel: the chosen show as a video file.
//
// Asks for the file with the file picker, then runs orvshow-video in a
// process of its own (the export needs a window of the video's size that
// the user must not see), shows its progress in a progress window with
// Cancel and reports the result. The panel stays responsive meanwhile: the
// window only polls the process. While the window asks whether to cancel,
// the export is held (the process stopped where the system can, and its
// end not acted on until the answer); Yes stops it and leaves no file.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <string>

namespace orv::ui {
class mythermometer_abort;
}

namespace orv::player {

// The orvshow-video program: ORVSHOW_VIDEO_TOOL, else beside the running
// program, else in the build tree's tools folder, else on the PATH. Empty
// when none is found.
std::string FindVideoTool();

// The name the file picker proposes for the video of a show: the show's
// name with the characters that no file name may hold replaced, ending in
// ".mp4" (kept as written when the name ends so already, in any case);
// "show.mp4" for a name that leaves nothing.
std::string VideoFileNameFor(const std::string& show_name);
// The chosen file with ".mp4" added when its name does not end so (in any
// case): the tool writes MP4 whatever the name says.
std::string WithVideoExtension(const std::string& chosen);
// Where the file picker starts: the folder of the last video chosen in
// this run, else the user's videos folder (made when missing), else the
// home folder.
std::string VideoStartFolder();
// Remembers the folder of a chosen video for VideoStartFolder.
void RememberVideoFolder(const std::string& chosen);

class VideoExportJob : public QObject {
  Q_OBJECT

 public:
  explicit VideoExportJob(QObject* parent = nullptr);
  ~VideoExportJob() override;

  // Starts exporting show `idshow` of the set in `folder` to `out`. False
  // when the tool is not there (nothing runs then). `owner` parents the
  // progress window.
  bool Start(QWidget* owner, const std::string& folder, int idshow, const std::string& out);
  bool running() const { return process_.state() != QProcess::NotRunning; }
  // Stops the export (as Cancel does).
  void Cancel();
  int permille() const { return permille_; }
  // The progress window while there is one (nullptr after the end).
  ui::mythermometer_abort* window() const;
  // The tool's process id while it runs, else 0.
  qint64 process_id() const { return running() ? process_.processId() : 0; }
  // The window's question is open: the export is held.
  bool held() const { return held_; }

 signals:
  // The export ended: ok, and the tool's last message when it failed.
  void finished(bool ok, const QString& message);

 private:
  void OnOutput();
  void OnPoll();
  void OnFinished(int code, QProcess::ExitStatus status);
  void OnCancelAsked();
  void OnCancelAnswered(bool yes);
  // Stops the tool (it removes its unfinished file on SIGTERM).
  void Terminate();
  void Resume();
  // Reports the end, once the tool has ended and no question is open.
  void Finish();
  // The files this export left: the tool's temporary ones, and the target
  // when the export wrote it.
  void RemoveLeftovers(bool with_target);

  QProcess process_;
  QTimer poll_;
  QPointer<ui::mythermometer_abort> window_;
  QPointer<QWidget> owner_;
  QByteArray pending_;
  int permille_ = 0;
  bool cancelled_ = false;
  bool held_ = false;    // the question is open
  bool paused_ = false;  // the tool is stopped
  bool ended_ = false;   // the tool has ended; ok_ and message_ say how
  bool reported_ = false;
  bool ok_ = false;
  QString message_;
  qint64 pid_ = 0;
  std::string out_;
  // The target as it was before the export, to know whether it wrote it.
  bool target_existed_ = false;
  QDateTime target_time_;
  qint64 target_size_ = 0;
};

}  // namespace orv::player
