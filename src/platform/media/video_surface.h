// A plain widget that shows the frames of a QVideoSink.
//
// Being an ordinary widget (no native child window), it takes part in focus
// and key handling like any other child, can be grabbed for screenshots, and
// knows when a frame was really painted.
#pragma once

#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

namespace orv::media {

class VideoSurface : public QWidget {
  Q_OBJECT

 public:
  explicit VideoSurface(QWidget* parent = nullptr);

  // The sink the backend renders into, made on first use: making one starts
  // the media backend, which a window that never plays a film does not need.
  QVideoSink* videoSink();
  // Frames painted since the last clear(); a test or a benchmark reads it.
  qint64 framesPainted() const { return frames_painted_; }
  // Frames the sink has delivered, ever (clear() does not reset it).
  qint64 framesReceived() const { return frames_received_; }
  // Forgets the current frame and paints black.
  void clear();
  // Size of the current frame; empty when none.
  QSize frameSize() const { return frame_.size(); }

 signals:
  // A frame was painted for the first time since the last clear().
  void firstFramePainted();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void onFrame(const QVideoFrame& frame);

  QVideoSink* sink_ = nullptr;  // owned through QObject parent; made by videoSink()
  QVideoFrame frame_;
  qint64 frames_painted_ = 0;
  qint64 frames_received_ = 0;
  bool frame_pending_ = false;  // a new frame awaits its paint
};

}  // namespace orv::media
