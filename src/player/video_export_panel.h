// Ctrl+E in the show selection panel: the chosen show as a video file.
//
// Asks for the file with the file picker, then runs orvshow-video in a
// process of its own (the export needs a window of the video's size that
// the user must not see), shows its progress in a progress window with
// Cancel and reports the result. The panel stays responsive meanwhile: the
// window only polls the process. Cancel stops the export, which removes
// its file.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <string>

namespace orv::ui {
class mythermometer_abort;
}

namespace orv::player {

// The orvshow-video program: ORVSHOW_VIDEO_TOOL, else beside the running
// program, else in the build tree's tools folder, else on the PATH. Empty
// when none is found.
std::string FindVideoTool();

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

 signals:
  // The export ended: ok, and the tool's last message when it failed.
  void finished(bool ok, const QString& message);

 private:
  void OnOutput();
  void OnPoll();
  void OnFinished(int code, QProcess::ExitStatus status);

  QProcess process_;
  QTimer poll_;
  std::unique_ptr<ui::mythermometer_abort> window_;
  QByteArray pending_;
  int permille_ = 0;
  bool cancelled_ = false;
  std::string out_;
};

}  // namespace orv::player
