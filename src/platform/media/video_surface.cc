/*
 * Holds only the latest frame from the sink and paints it centred on black, announcing the first
 * picture painted after each clear().
 */
#include "platform/media/video_surface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVideoSink>

namespace orv::media {

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
  // Qt then skips erasing the background, so paintEvent() must cover every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

QVideoSink* VideoSurface::videoSink() {
  if (sink_ == nullptr) {
    sink_ = new QVideoSink(this);
    connect(sink_, &QVideoSink::videoFrameChanged, this, &VideoSurface::onFrame);
  }
  return sink_;
}

void VideoSurface::clear() {
  frame_ = QVideoFrame();
  frames_painted_ = 0;
  frame_pending_ = false;
  update();
}

void VideoSurface::onFrame(const QVideoFrame& frame) {
  ++frames_received_;
  frame_ = frame;
  // Paints requested by update() are merged, so two frames arriving before one paint count as one
  // painted.
  frame_pending_ = frame.isValid();
  update();
}

void VideoSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (!frame_.isValid() || width() < 2 || height() < 2) return;
  // The picture keeps its aspect ratio inside the surface, bars are black.
  QSizeF picture = frame_.size();
  picture.scale(size(), Qt::KeepAspectRatio);
  // A 1920x1080 frame in an 800x600 surface scales to 800x450 and starts at y = 75.
  const QRectF target((width() - picture.width()) / 2.0, (height() - picture.height()) / 2.0,
                      picture.width(), picture.height());
  QVideoFrame::PaintOptions options;
  options.aspectRatioMode = Qt::IgnoreAspectRatio;
  options.backgroundColor = Qt::black;
  frame_.paint(&painter, target, options);
  // Repaints of a frame already shown, as after a resize, are not counted.
  if (frame_pending_) {
    frame_pending_ = false;
    if (frames_painted_++ == 0) emit firstFramePainted();
  }
}

}  // namespace orv::media
