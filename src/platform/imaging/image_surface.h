// The image surface: one picture fitted into the widget, painted with a
// transition, with an optional source rectangle (crop) and a rubber-band
// rectangle that marks a region.
//
// It is driven the way a show window drives an imaging control:
//
//   surface->SetEnablePaint(false);
//   surface->GetFileInfo(file, upright);            // InfoWidth(), InfoHeight()
//   surface->SetPaintEffect(code); SetEffectDelay(ms); SetEffectGrain(px);
//   surface->setGeometry(left, top, width, height); // logical pixels
//   surface->Load(file, upright);
//   surface->SetSrcRect(l, t, w, h);                // or ClearSrcRect()
//   surface->SetEnablePaint(true); surface->ForceRepaint();
//
// ForceRepaint asks the decoder for the picture at the widget's size and the
// screen's device pixel ratio. A cached picture starts its transition at once;
// otherwise the worker decodes it and the old picture stays on screen until the
// new one is ready (no flash of background in between). A picture that cannot
// be decoded leaves the screen as it was and is reported by LoadFailed.
// Transitions are animated by a member timer, one step per EffectDelay ms of
// the surface's clock.
//
// When the window gives the surface a new place for a different picture (a
// portrait after a landscape), the old picture stays where and as large as
// it was until the new one has come in: the transition then runs over both
// places, and a backdrop beside the surface (a sibling under it, in the same
// parent) shows the part of the old place that the surface no longer covers.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "platform/clock/show_clock.h"
#include "platform/imaging/effects.h"
#include "platform/imaging/image_decoder.h"

namespace orv::imaging {

// Paint size modes (PaintSizeMode).
inline constexpr int kPaintSizeStretch = 1;  // source rectangle stretched over the widget
inline constexpr int kPaintSizeFit = 3;      // whole picture fitted, aspect kept, centred

class ImageSurface : public QWidget {
  Q_OBJECT

 public:
  // Uses `decoder` when given (shared with other surfaces or a test), else owns one.
  explicit ImageSurface(QWidget* parent = nullptr, ImageDecoder* decoder = nullptr);
  ~ImageSurface() override;

  // Reads the picture's size without decoding it. `upright` reports the size
  // after the EXIF orientation (use it only for a frame without region). False,
  // with InfoWidth and InfoHeight 0, when the file cannot be read.
  bool GetFileInfo(const QString& file, bool upright = true);
  int InfoWidth() const { return info_width_; }
  int InfoHeight() const { return info_height_; }

  // Names the picture to show next; the decode starts on the next ForceRepaint
  // with painting enabled, at the geometry the widget has then.
  void Load(const QString& file, bool upright = true);
  QString FileName() const { return file_; }

  // Painting off: geometry, source rectangle and effect settings collect
  // without painting. Painting on again repaints nothing by itself.
  void SetEnablePaint(bool enable);
  bool EnablePaint() const { return enable_paint_; }

  // Repaints now: presents the loaded picture with the effect when it is not
  // yet on screen, else repaints what is there.
  void ForceRepaint();

  // Drops the picture shown, the one asked for and a running transition: the
  // surface shows its background, and the next picture comes in from it.
  void Clear();

  void SetBackColor(const QColor& color);
  QColor BackColor() const { return back_color_; }

  void SetPaintSizeMode(int mode) { paint_size_mode_ = mode; }
  int PaintSizeMode() const { return paint_size_mode_; }

  void SetPaintEffect(int code) { paint_effect_ = code; }
  int PaintEffect() const { return paint_effect_; }
  // Pause between two steps of a transition, ms (at least 1).
  void SetEffectDelay(int ms) { effect_delay_ = ms; }
  int EffectDelay() const { return effect_delay_; }
  // Width of one step in device pixels (at least 1).
  void SetEffectGrain(int pixels) { effect_grain_ = pixels; }
  int EffectGrain() const { return effect_grain_; }

  // Part of the stored picture to show; ClearSrcRect shows all of it.
  void SetSrcRect(int left, int top, int width, int height);
  void ClearSrcRect();
  QRect SrcRect() const { return src_rect_; }

  // Rectangle that marks a region, in the widget's logical pixels.
  void SetRubberBandRect(int left, int top, int width, int height);
  QRect RubberBandRect() const { return rubber_band_; }
  void SetRubberBandVisible(bool visible);
  bool RubberBandVisible() const { return rubber_band_visible_; }

  // Decodes a picture the show will need soon (next or previous frame) at the
  // logical `size` this surface will have then. `region` is the source
  // rectangle of a cropped frame (painted stretched, PaintSizeMode 1), null
  // for a whole picture (fitted, PaintSizeMode 3).
  void Prefetch(const QString& file, const QSize& size, const QRect& region, bool upright);

  // Transition state (for the window's logic, tests and the renderer).
  bool TransitionRunning() const { return step_timer_.isActive(); }
  int TransitionStep() const { return step_; }
  int TransitionSteps() const { return steps_; }
  // Jumps to the end of a running transition.
  void FinishTransition();
  // True while a requested picture is still being decoded.
  bool WaitingForPicture() const { return waiting_; }
  // True when the decoded picture of `file` is what the surface shows.
  bool Shows(const QString& file) const {
    return !shown_picture_.isNull() && shown_key_.file == file;
  }

  // The whole frame as the screen shows it once the transition is over
  // (background plus picture, device pixels).
  QImage PresentedFrame() const { return to_frame_; }
  // What the current step shows (device pixels).
  QImage RenderCurrent() const;

  ImageDecoder* decoder() const { return decoder_; }

  // The rectangle of the parent that the transition covers: the surface's own
  // geometry, or while an old picture is kept at its old place, the union of
  // both places.
  QRect TransitionArea() const { return canvas_.isNull() ? geometry() : canvas_; }
  // The clock that times the transition's steps (nullptr: the system clock).
  void SetClock(clock::ShowClock* clock) { step_timer_.SetClock(clock); }

 signals:
  // After each paint of the surface (the window gives its focus back).
  void Painted();
  // The transition of a new picture has ended (or it was painted plainly).
  void PresentationFinished();
  // A decoded picture replaced the one shown (its transition begins).
  void PicturePresented();
  // The picture could not be decoded; the screen keeps what it showed.
  // `first_report` is true the first time this file fails.
  void LoadFailed(const QString& file, const QString& error, bool first_report);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  class Backdrop;
  // Keeps the picture on screen at its old place while a different one is
  // asked for at a new place (see the header comment).
  void HoldOldPlace(const DecodeKey& next);
  // Back to a frame of the surface's own size; the backdrop goes.
  void ReleaseOldPlace();
  // Device size of the frames: the transition area's.
  QSize FrameDeviceSize() const;
  // Paints the frames into `painter`, whose origin lies at `origin` of the
  // parent (the surface's or the backdrop's top left corner).
  void PaintArea(QPainter& painter, const QPoint& origin, bool band) const;
  DecodeKey KeyForLoaded() const;
  void OnDecoded(const DecodeKey& key, const QImage& image);
  void OnFailed(const DecodeKey& key, const QString& error, bool first_report);
  void Present(const QImage& picture);
  QImage ComposeFrame(const QImage& picture) const;
  QImage RenderFrame(bool with_band) const;
  void Step();

  ImageDecoder* decoder_;
  clock::ShowTimer step_timer_{clock::Wait::kEffectStep};

  QString file_;
  bool upright_ = true;
  int info_width_ = 0;
  int info_height_ = 0;
  bool enable_paint_ = true;
  QColor back_color_ = Qt::black;
  int paint_size_mode_ = kPaintSizeFit;
  int paint_effect_ = kEffectNone;
  int effect_delay_ = 5;
  int effect_grain_ = 20;
  QRect src_rect_;
  QRect rubber_band_;
  bool rubber_band_visible_ = false;

  DecodeKey shown_key_;    // picture on screen (or being faded in)
  DecodeKey pending_key_;  // picture asked for, not yet decoded
  bool waiting_ = false;
  QImage shown_picture_;  // the decoded picture of shown_key_
  QImage from_frame_;     // whole frame at the start of the transition
  QImage to_frame_;       // whole frame at its end
  EffectSpec effect_;
  int step_ = 0;
  int steps_ = 0;
  quint32 seed_ = 0;

  QRect shown_place_;           // where the picture on screen lies in the parent
  QRect canvas_;                // transition area while the old place is kept; null otherwise
  QPointer<QWidget> backdrop_;  // paints the old place beside the surface
};

}  // namespace orv::imaging
