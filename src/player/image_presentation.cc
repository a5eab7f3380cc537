// Presenting a frame's picture on the image surface (the rcimagefile hook):
// the allowed box, the enlargement limit, fitting, cropping to a region or
// marking it, the effect settings and the reload / keep decision.
#include <QCheckBox>
#include <QColor>

#include <algorithm>
#include <cmath>

#include "app/presenter.h"
#include "platform/imaging/image_decoder.h"
#include "platform/imaging/image_surface.h"
#include "platform/file/file.h"
#include "player/frame_lookahead.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "player/image_layout.h"
#include "show/property_string.h"

namespace orv::player {
namespace {

// Painted area of 640 x 480 pixels: the effect grain grows with the area.
constexpr double kGrainArea = 307200.0;
constexpr int kMinEffectDelay = 5;

QColor ColorOf(int n) { return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF); }

int Round(double v) { return static_cast<int>(std::lround(v)); }

// A film, a text or a document moves the surface away (hidden, left of the window).
bool OutOfSight(const QWidget& surface) {
  return surface.isHidden() || surface.x() + surface.width() <= 0;
}

}  // namespace

void frmShow::SetFrameBackColor(int color) {
  if (LEAD->BackColor() != ColorOf(color)) {
    LEAD->SetBackColor(ColorOf(color));
    LEAD->update();
  }
  if (back_color_ != color) SetBackColor(color);
}

void frmShow::rcimagefile_assign(const std::string& value) {
  // The name is kept even when the file is missing; a missing file changes nothing on screen.
  rcimagefile_ = value;
  picture_asked_.clear();
  if (value.empty()) return;
  const show::ResolvedMedia media = FindMedia("picture", value);
  if (!media.exists) return;
  const std::string& file = media.path;
  const QString qfile = QString::fromStdU16String(file::PathToUtf16(file));
  // A new picture ends the blinking of the previous mark.
  StopBlink();
  const show::Frame& f = seq_.current_frame();
  // The effect grain, the stored region and whether the picture is cropped to it.
  const int base_grain = f.rneffectgrain < 1 ? seq_.options().rngrain : f.rneffectgrain;
  const FrameRegion frame_region = ReadFrameRegion(f);
  const bool has_region = frame_region.present;
  const QRect region = frame_region.rect;
  const bool crop = CropsToRegion(f, frame_region);
  const int delay = std::max(kMinEffectDelay, f.rneffectdelay);
  // The same picture, marked or whole, is not loaded again.
  const std::string& prev_type = rcprevioustypeframe_;
  bool keep = file == rcpreviousimagefile_ && ((prev_type == "1" && f.rctypeframe == "1") ||
                                               (rcpreviousframe_.empty() && f.rctypeframe == "1") ||
                                               (!has_region && prev_type == "1"));
  if (rlr_ || rlstartresize_) keep = false;

  if (!keep) {
    // Stored regions are in stored pixels: upright only without one.
    LEAD->GetFileInfo(qfile, UprightFor(frame_region));
    LEAD->SetEnablePaint(false);
    if (LEAD->BackColor() != ColorOf(f.rnbackcolor)) {
      LEAD->SetBackColor(ColorOf(f.rnbackcolor));
      SetBackColor(f.rnbackcolor);
    }
    LEAD->SetPaintSizeMode(crop ? imaging::kPaintSizeStretch : imaging::kPaintSizeFit);
    // The allowed box, the enlargement limit and the fit. A
    // picture fitted without a limit takes the help or status message away.
    if (f.rntypesize != show::PictureFit::kEnlargementLimit) app::presenter().ClearTransient();
    const ImageLayout layout = LayOutImage(f, QSize(LEAD->InfoWidth(), LEAD->InfoHeight()),
                                           shpAllow_.size(), rnwborder_, rnhborder_);
    if (!layout.ok) {
      LEAD->SetEnablePaint(true);
      const imaging::ImageFileInfo info =
          imaging::ReadImageFileInfo(qfile, UprightFor(frame_region));
      media_failures_.Report("picture", file, "cannot be read",
                             info.ok ? "no room to lay it out" : info.error.toStdString());
      return;  // an unreadable picture leaves the screen as it was
    }
    const int left = layout.geometry.left(), top = layout.geometry.top();
    const int sw = layout.geometry.width(), sh = layout.geometry.height();
    // The transition, the picture's place and size, and the load itself.
    LEAD->SetPaintEffect(seq_.state().rnpainteffect);
    LEAD->SetEffectDelay(delay);
    LEAD->setGeometry(left, top, sw, sh);
    LEAD->show();
    LEAD->Load(qfile, layout.upright);
    picture_asked_ = qfile;
    Image1->move(-2 * Image1->width(), Image1->y());
    Image1->hide();
    LEAD->SetEffectGrain(std::max(1, static_cast<int>(base_grain * (sh * sw / kGrainArea))));
    // A cropped picture shows only its region.
    if (crop) {
      LEAD->SetSrcRect(region.left(), region.top(), region.width(), region.height());
    } else {
      LEAD->ClearSrcRect();
    }
    LEAD->SetRubberBandVisible(false);
    // Painting resumes; the focus goes back to the resting button.
    LEAD->SetEnablePaint(true);
    LEAD->ForceRepaint();
    FocusFocusButton();
  } else {
    // The same picture stays: its background, transition and grain are brought up to date.
    SetFrameBackColor(f.rnbackcolor);
    const bool restore = OutOfSight(*LEAD);
    if (restore) {
      // A film, a text or a document moved the surface away: the picture comes
      // back at the place its layout gives it (at the same size the surface
      // paints what it holds, without decoding it again).
      const ImageLayout layout = LayOutImage(f, QSize(LEAD->InfoWidth(), LEAD->InfoHeight()),
                                             shpAllow_.size(), rnwborder_, rnhborder_);
      if (layout.ok) LEAD->setGeometry(layout.geometry);
    }
    if (LEAD->PaintEffect() != seq_.state().rnpainteffect)
      LEAD->SetPaintEffect(seq_.state().rnpainteffect);
    if (LEAD->PaintEffect() != 1000) {
      LEAD->SetEffectDelay(delay);
      LEAD->SetEffectGrain(std::max(
          1, static_cast<int>(base_grain * (LEAD->height() * LEAD->width() / kGrainArea))));
    }
    LEAD->show();
    if (restore) {
      LEAD->ForceRepaint();
    } else {
      LEAD->update();
    }
    picture_asked_ = qfile;
  }
  // The marked region, scaled by the zoom, blinking when asked.
  if (has_region && f.rctypeframe == "1" && LEAD->width() > 0 && LEAD->InfoWidth() > 0) {
    const double zoom = static_cast<double>(LEAD->InfoWidth()) / LEAD->width();
    LEAD->SetRubberBandRect(Round(region.left() / zoom), Round(region.top() / zoom),
                            Round(region.width() / zoom), Round(region.height() / zoom));
    LEAD->SetRubberBandVisible(true);
    if (f.rlblframe) {
      tmrBlFrame.start(100);
    } else {
      tmrBlFrame.stop();
    }
  }
  // Remembered so that the next frame can keep this picture.
  rcpreviousimagefile_ = file;
  rcpreviousframe_ = f.rcframe;
  rcprevioustypeframe_ = f.rctypeframe;
  rlstartresize_ = false;
}

playback::PictureState frmShow::PictureOnScreen() {
  if (picture_asked_.isEmpty() || OutOfSight(*LEAD)) return playback::PictureState::kNotShown;
  if (LEAD->WaitingForPicture()) return playback::PictureState::kPending;
  return LEAD->Shows(picture_asked_) ? playback::PictureState::kShown
                                     : playback::PictureState::kNotShown;
}

void frmShow::OnPictureSettled(bool presented) { seq_.PictureSettled(presented); }

void frmShow::PrefetchNeighbours() {
  tmrLookahead.stop();
  prefetch_waiting_ = false;
  if (seq_.state().rnmodeshow == playback::WindowMode::kPanel || seq_.state().rashow.empty())
    return;
  if (LEAD->WaitingForPicture() || LEAD->TransitionRunning()) {
    // A new picture is being decoded or faded in: look ahead once it is shown,
    // so the worker serves the picture the screen waits for first.
    prefetch_waiting_ = true;
    return;
  }
  if (LEAD->isVisible() && LEAD->x() >= 0) {
    // The frame's picture is on screen already (decoded ahead, or kept):
    // the worker is free for the next one now.
    LookAhead();
    return;
  }
  // A text, a film: let the frame's own work run first.
  tmrLookahead.start(100);
}

bool frmShow::PictureWaiting() { return LEAD->WaitingForPicture(); }

void frmShow::OnPicturePainted() {
  if (!LEAD->WaitingForPicture()) seq_.PicturePainted();
}

void frmShow::PrepareFirstPicture() {
  if (seq_.state().rnmodeshow != playback::WindowMode::kPanel || LEAD == nullptr ||
      seq_.state().rnidshow == 0)
    return;
  std::vector<uint32_t> records;
  if (!showset_->FrameRecords(seq_.state().rnidshow, seq_.state().rlpreview, &records).ok() ||
      records.empty())
    return;
  // A start always plays forward from the first frame.
  show::Frame f;
  if (!showset_->PeekFrame(records.front(), &f).ok()) return;
  // The layout the start will give the window (mresizelbl).
  const bool fullscreen = ConSetShow->chkFullScreen->isChecked();
  LookaheadContext ctx;
  ctx.window = fullscreen ? ScreenGeometry().size() : QSize(kShowWidth, kShowHeight);
  ctx.heightinfo = fullscreen ? kInfoHeightFullScreen : kInfoHeightWindowed;
  ctx.heightdescription = fullscreen ? kDescriptionHeightFullScreen : kDescriptionHeightWindowed;
  ctx.wborder = rnwborder_;
  ctx.hborder = rnhborder_;
  ctx.preview = seq_.state().rlpreview;
  ctx.self_running = ConSetShow->chkAutorepeat->isChecked();
  ctx.resolve = [this](const std::string& stored) {
    return showset_->ResolveMedia(seq_.state().rcsourcepath, stored);
  };
  PrefetchRequest ask;
  if (PlanPrefetch(f, ctx, &ask)) LEAD->Prefetch(ask.file, ask.size, ask.region, ask.upright);
}

void frmShow::LookAheadIfWaiting() {
  if (!prefetch_waiting_) return;
  prefetch_waiting_ = false;
  LookAhead();
}

void frmShow::LookAhead() {
  if (seq_.state().rnmodeshow == playback::WindowMode::kPanel || seq_.state().rashow.empty())
    return;
  LookaheadContext ctx;
  ctx.window = size();
  ctx.heightinfo = rnheightinfo_;
  ctx.heightdescription = rnheightdescription_;
  ctx.wborder = rnwborder_;
  ctx.hborder = rnhborder_;
  ctx.preview = seq_.state().rlpreview;
  ctx.self_running = seq_.options().rlautorepeat;
  ctx.resolve = [this](const std::string& stored) {
    return showset_->ResolveMedia(seq_.state().rcsourcepath, stored);
  };
  const NeighbourPositions around =
      Neighbours(seq_.state().rnshowpointer, static_cast<int>(seq_.state().rashow.size()),
                 seq_.state().rlreverce, seq_.options().rlloopon);
  // The direction of play first: with two workers both decode at once anyway.
  for (const int position : {around.next, around.previous}) {
    if (position == 0) continue;
    show::Frame f;
    if (!showset_->PeekFrame(seq_.state().rashow[position - 1], &f).ok()) continue;
    PrefetchRequest ask;
    if (PlanPrefetch(f, ctx, &ask)) LEAD->Prefetch(ask.file, ask.size, ask.region, ask.upright);
  }
}

void frmShow::OnBlink() {
  if (seq_.current_frame().rlblframe) LEAD->SetRubberBandVisible(!LEAD->RubberBandVisible());
}

}  // namespace orv::player
