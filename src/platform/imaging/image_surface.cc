#include "platform/imaging/image_surface.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

#include "platform/imaging/transitions.h"

namespace orv::imaging {
namespace {

// Background with `picture` centred in `target`, kept in its aspect ratio. A
// picture decoded for this size lands 1:1; one decoded for an earlier size
// (the surface was resized and the new one is not ready) is scaled quickly,
// for the moment until the new one replaces it.
void DrawFitted(QPainter& painter, const QRect& target, const QImage& picture,
                const QColor& background) {
  QSize size = picture.size();
  if (size.width() > target.width() || size.height() > target.height() ||
      (size.width() < target.width() && size.height() < target.height())) {
    size.scale(target.size(), Qt::KeepAspectRatio);
  }
  const QRect place(target.left() + (target.width() - size.width()) / 2,
                    target.top() + (target.height() - size.height()) / 2, size.width(),
                    size.height());
  if (place != target || picture.hasAlphaChannel()) painter.fillRect(target, background);
  if (place.size() == picture.size()) {
    painter.drawImage(place.topLeft(), picture);
  } else {
    painter.drawImage(place, picture);
  }
}

QSize DeviceSizeOf(const QSize& logical, qreal dpr) {
  return QSize(static_cast<int>(std::lround(logical.width() * dpr)),
               static_cast<int>(std::lround(logical.height() * dpr)));
}

QPoint DevicePointOf(const QPoint& logical, qreal dpr) {
  return QPoint(static_cast<int>(std::lround(logical.x() * dpr)),
                static_cast<int>(std::lround(logical.y() * dpr)));
}

// `frame` (a whole frame of the place `inner`) on the background of `outer`.
QImage Embed(const QImage& frame, const QRect& inner, const QRect& outer, qreal dpr,
             const QColor& background) {
  QImage out(DeviceSizeOf(outer.size(), dpr), QImage::Format_RGB32);
  out.fill(background);
  if (!frame.isNull()) {
    QPainter painter(&out);
    const QRect place(DevicePointOf(inner.topLeft() - outer.topLeft(), dpr),
                      DeviceSizeOf(inner.size(), dpr));
    if (place.size() == frame.size()) {
      painter.drawImage(place.topLeft(), frame);
    } else {
      painter.drawImage(place, frame);
    }
  }
  return out;
}

}  // namespace

// The part of the old place that the surface no longer covers, painted from
// the surface's frames so that both show one transition.
class ImageSurface::Backdrop : public QWidget {
 public:
  Backdrop(ImageSurface* surface, QWidget* parent) : QWidget(parent), surface_(surface) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setObjectName("ImageSurfaceBackdrop");
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    surface_->PaintArea(painter, pos(), false);
  }

 private:
  ImageSurface* surface_;
};

ImageSurface::ImageSurface(QWidget* parent, ImageDecoder* decoder)
    : QWidget(parent), decoder_(decoder ? decoder : new ImageDecoder(this)) {
  // Every pixel is painted by paintEvent; Qt need not clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  step_timer_.setTimerType(Qt::PreciseTimer);
  connect(&step_timer_, &clock::ShowTimer::timeout, this, &ImageSurface::Step);
  connect(decoder_, &ImageDecoder::Decoded, this, &ImageSurface::OnDecoded);
  connect(decoder_, &ImageDecoder::Failed, this, &ImageSurface::OnFailed);
}

ImageSurface::~ImageSurface() { delete backdrop_.data(); }

bool ImageSurface::GetFileInfo(const QString& file, bool upright) {
  const ImageFileInfo info = ReadImageFileInfo(file, upright);
  info_width_ = info.ok ? info.size.width() : 0;
  info_height_ = info.ok ? info.size.height() : 0;
  return info.ok;
}

void ImageSurface::Load(const QString& file, bool upright) {
  file_ = file;
  upright_ = upright;
}

void ImageSurface::SetEnablePaint(bool enable) { enable_paint_ = enable; }

void ImageSurface::SetBackColor(const QColor& color) {
  if (color == back_color_) return;
  ReleaseOldPlace();
  back_color_ = color;
  // The frame carries the background around the picture; rebuild it.
  if (!shown_picture_.isNull() || !to_frame_.isNull()) to_frame_ = ComposeFrame(shown_picture_);
}

void ImageSurface::SetSrcRect(int left, int top, int width, int height) {
  src_rect_ = QRect(left, top, std::max(0, width), std::max(0, height));
}

void ImageSurface::ClearSrcRect() { src_rect_ = QRect(); }

void ImageSurface::SetRubberBandRect(int left, int top, int width, int height) {
  rubber_band_ = QRect(left, top, width, height);
  if (rubber_band_visible_) update();
}

void ImageSurface::SetRubberBandVisible(bool visible) {
  if (visible == rubber_band_visible_) return;
  rubber_band_visible_ = visible;
  update();
}

DecodeKey ImageSurface::KeyForLoaded() const {
  DecodeKey key;
  key.file = file_;
  key.region = src_rect_;
  key.upright = upright_ && src_rect_.isNull();
  key.size = size();
  key.dpr = devicePixelRatioF();
  key.stretch = paint_size_mode_ == kPaintSizeStretch;
  return key;
}

void ImageSurface::Prefetch(const QString& file, const QSize& size, const QRect& region,
                            bool upright) {
  DecodeKey key;
  key.file = file;
  key.region = region;
  key.upright = upright && region.isNull();
  key.size = size;
  key.dpr = devicePixelRatioF();
  // The window crops with the stretching paint size mode and fits whole pictures.
  key.stretch = !region.isNull();
  decoder_->Prefetch(key);
}

void ImageSurface::ForceRepaint() {
  if (!enable_paint_) return;
  if (file_.isEmpty()) {
    update();
    return;
  }
  const DecodeKey key = KeyForLoaded();
  if (key.DeviceSize().isEmpty()) return;  // no room to paint in: nothing to decode
  if (key == shown_key_ && !shown_picture_.isNull()) {
    // The same picture at the same size: repaint, no transition.
    waiting_ = false;
    ReleaseOldPlace();
    if (to_frame_.size() != key.DeviceSize()) to_frame_ = ComposeFrame(shown_picture_);
    update();
    return;
  }
  if (waiting_ && key == pending_key_) return;
  HoldOldPlace(key);
  pending_key_ = key;
  const QImage cached = decoder_->Request(key);
  if (!cached.isNull()) {
    waiting_ = false;
    Present(cached);
  } else {
    waiting_ = true;
  }
}

void ImageSurface::Clear() {
  step_timer_.stop();
  ReleaseOldPlace();
  file_.clear();
  waiting_ = false;  // a decode still on its way is ignored when it comes
  pending_key_ = DecodeKey();
  shown_key_ = DecodeKey();
  shown_picture_ = QImage();
  from_frame_ = QImage();
  to_frame_ = QImage();
  step_ = steps_ = 0;
  shown_place_ = QRect();
  rubber_band_visible_ = false;
  update();
}

void ImageSurface::OnDecoded(const DecodeKey& key, const QImage& image) {
  if (!waiting_ || !(key == pending_key_)) return;
  waiting_ = false;
  Present(image);
}

void ImageSurface::OnFailed(const DecodeKey& key, const QString& error, bool first_report) {
  if (waiting_ && key == pending_key_) waiting_ = false;
  if (key.file == file_) emit LoadFailed(key.file, error, first_report);
}

QImage ImageSurface::ComposeFrame(const QImage& picture) const {
  const QSize device = KeyForLoaded().DeviceSize();
  if (device.isEmpty()) return {};
  // The window sizes the surface to the fitted picture: an opaque picture of
  // exactly that size is the frame itself, shared, without a copy.
  if (picture.size() == device && picture.format() == QImage::Format_RGB32) return picture;
  QImage frame(device, QImage::Format_RGB32);
  if (picture.isNull()) {
    frame.fill(back_color_);
  } else {
    QPainter painter(&frame);
    DrawFitted(painter, frame.rect(), picture, back_color_);
  }
  return frame;
}

QSize ImageSurface::FrameDeviceSize() const {
  if (canvas_.isNull()) return KeyForLoaded().DeviceSize();
  return DeviceSizeOf(canvas_.size(), devicePixelRatioF());
}

void ImageSurface::HoldOldPlace(const DecodeKey& next) {
  // Only a different picture at a different place of a shown surface; the
  // same picture at a new size (the window was resized) is re-framed.
  if (parentWidget() == nullptr || !isVisible() || to_frame_.isNull() || shown_place_.isNull())
    return;
  if (next.file == shown_key_.file && next.region == shown_key_.region) return;
  const QRect old_area = canvas_.isNull() ? shown_place_ : canvas_;
  if (old_area == geometry()) return;
  const QRect area = old_area.united(geometry());
  // A transition still running ends here: its last frame is what stays.
  step_timer_.stop();
  from_frame_ = QImage();
  step_ = steps_;
  to_frame_ = Embed(to_frame_, old_area, area, devicePixelRatioF(), back_color_);
  canvas_ = area;
  if (!backdrop_) backdrop_ = new Backdrop(this, parentWidget());
  backdrop_->setGeometry(area);
  backdrop_->stackUnder(this);
  backdrop_->show();
  backdrop_->update();
  update();
}

void ImageSurface::ReleaseOldPlace() {
  if (canvas_.isNull()) return;
  canvas_ = QRect();
  to_frame_ = ComposeFrame(shown_picture_);
  if (backdrop_) backdrop_->hide();
  update();
}

void ImageSurface::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // What a hidden surface showed is no longer on screen; nothing is kept.
  ReleaseOldPlace();
  shown_place_ = QRect();
}

void ImageSurface::Present(const QImage& picture) {
  if (!canvas_.isNull()) {
    // The old picture is kept at its place: the transition runs over both
    // places, the new picture at the surface's own.
    const qreal dpr = devicePixelRatioF();
    const QRect area = canvas_.united(geometry());
    if (area != canvas_) to_frame_ = Embed(to_frame_, canvas_, area, dpr, back_color_);
    step_timer_.stop();
    shown_key_ = pending_key_;
    shown_picture_ = picture;
    shown_place_ = geometry();
    from_frame_ = to_frame_;
    to_frame_ = Embed(ComposeFrame(picture), geometry(), area, dpr, back_color_);
    canvas_ = area;
    if (backdrop_) backdrop_->setGeometry(area);
    effect_ = ParseEffect(paint_effect_);
    steps_ = TransitionStepCount(effect_, FrameDeviceSize(), effect_grain_);
    seed_ = QRandomGenerator::global()->generate();
    if (effect_.family == EffectFamily::kNone || steps_ <= 1) {
      step_ = steps_;
      from_frame_ = QImage();
      ReleaseOldPlace();
      emit PresentationFinished();
      return;
    }
    step_ = 0;
    step_timer_.start(std::max(1, effect_delay_));
    update();
    if (backdrop_) backdrop_->update();
    return;
  }
  const QSize device = KeyForLoaded().DeviceSize();
  // The transition starts from what the screen shows now: the running step,
  // or the old picture re-framed at the new size (never the bare background
  // while there is a picture).
  QImage from;
  if (step_timer_.isActive() && from_frame_.size() == device && to_frame_.size() == device) {
    from = RenderFrame(false);
  } else if (to_frame_.size() == device) {
    from = to_frame_;  // what is on screen, kept up to date with the background
  } else {
    from = ComposeFrame(shown_picture_);  // the background alone when nothing was shown
  }
  step_timer_.stop();
  shown_key_ = pending_key_;
  shown_picture_ = picture;
  shown_place_ = geometry();
  from_frame_ = from;
  to_frame_ = ComposeFrame(picture);
  emit PicturePresented();

  effect_ = ParseEffect(paint_effect_);
  steps_ = TransitionStepCount(effect_, device, effect_grain_);
  seed_ = QRandomGenerator::global()->generate();
  if (effect_.family == EffectFamily::kNone || steps_ <= 1 || device.isEmpty()) {
    step_ = steps_;
    from_frame_ = QImage();
    update();
    emit PresentationFinished();
    return;
  }
  step_ = 0;
  step_timer_.start(std::max(1, effect_delay_));
  update();
}

void ImageSurface::Step() {
  ++step_;
  if (step_ >= steps_) {
    step_ = steps_;
    step_timer_.stop();
    from_frame_ = QImage();
    ReleaseOldPlace();
    update();
    emit PresentationFinished();
    return;
  }
  update();
  if (!canvas_.isNull() && backdrop_) backdrop_->update();
}

void ImageSurface::FinishTransition() {
  if (!step_timer_.isActive()) return;
  step_ = steps_ - 1;
  Step();
}

namespace {

// The frame and the mark, painted with `painter` in logical coordinates. The
// frames are of `device` size; the painter's origin lies `shift` device
// pixels into them.
void PaintSurface(QPainter& painter, const QSize& device, const QPoint& shift, qreal dpr,
                  const QImage& from, const QImage& to, const QColor& background,
                  const EffectSpec& effect, int step, int steps, quint32 seed, bool band_visible,
                  const QRect& band) {
  painter.save();
  painter.scale(1.0 / dpr, 1.0 / dpr);
  painter.translate(-shift);
  const QRect target(QPoint(0, 0), device);
  if (to.isNull()) {
    painter.fillRect(target, background);
  } else if (to.size() != device) {
    // Resized and the picture for the new size is not decoded yet: show the
    // old one fitted for now rather than flash the background.
    DrawFitted(painter, target, to, background);
  } else if (step < steps && !from.isNull()) {
    PaintTransitionStep(painter, target, from, to, background, effect, step, steps, seed);
  } else {
    painter.drawImage(QPoint(0, 0), to);
  }
  painter.restore();
  if (band_visible && band.isValid()) {
    // A dotted frame readable on light and dark pictures alike.
    QRectF r = QRectF(band).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(r);
  }
}

}  // namespace

QImage ImageSurface::RenderCurrent() const { return RenderFrame(true); }

void ImageSurface::PaintArea(QPainter& painter, const QPoint& origin, bool band) const {
  const qreal dpr = devicePixelRatioF();
  const QPoint shift = DevicePointOf(origin - TransitionArea().topLeft(), dpr);
  PaintSurface(painter, FrameDeviceSize(), shift, dpr, from_frame_, to_frame_, back_color_, effect_,
               step_, steps_, seed_, band && rubber_band_visible_, rubber_band_);
}

QImage ImageSurface::RenderFrame(bool with_band) const {
  const qreal dpr = devicePixelRatioF();
  const QSize device = KeyForLoaded().DeviceSize();
  if (device.isEmpty()) return {};
  QImage image(device, QImage::Format_RGB32);
  image.setDevicePixelRatio(dpr);
  QPainter painter(&image);
  PaintArea(painter, geometry().topLeft(), with_band);
  painter.end();
  image.setDevicePixelRatio(1.0);
  return image;
}

void ImageSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintArea(painter, geometry().topLeft(), true);
  painter.end();
  emit Painted();
}

}  // namespace orv::imaging
