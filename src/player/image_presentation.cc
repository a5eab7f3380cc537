// Presenting a frame's picture on the image surface (the rcimagefile hook):
// the allowed box, the enlargement limit, fitting, cropping to a region or
// marking it, the effect settings and the reload / keep decision.
#include <QColor>

#include <algorithm>
#include <cmath>

#include "platform/imaging/image_surface.h"
#include "player/frmshow.h"
#include "show/property_string.h"

namespace orv::player {
namespace {

// Painted area of 640 x 480 pixels: the effect grain grows with the area.
constexpr double kGrainArea = 307200.0;
constexpr int kMinEffectDelay = 5;

std::string BareName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

QColor ColorOf(int n) { return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF); }

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void frmShow::SetFrameBackColor(int color) {
  if (LEAD->BackColor() != ColorOf(color)) {
    LEAD->SetBackColor(ColorOf(color));
    LEAD->update();
  }
  if (back_color_ != color) SetBackColor(color);
}

void frmShow::rcimagefile_assign(const std::string& value) {
  // 1., 2.
  rcimagefile_ = value;
  std::string file = value;
  if (!seq_.rcsourcepath.empty()) file = seq_.rcsourcepath + BareName(value);
  if (value.empty() || !showset_->FileExists(file)) return;
  const QString qfile = QString::fromStdString(file);
  // 3.
  StopBlink();
  const LoadedFrame& f = seq_.current_frame();
  // 4., 5.
  const int base_grain = f.rneffectgrain < 1 ? seq_.rngrain : f.rneffectgrain;
  const bool has_region = !f.rcframe.empty();
  QRect region;
  if (has_region) {
    region = QRect(static_cast<int>(show::GetValNum(f.rcframe, 1)),
                   static_cast<int>(show::GetValNum(f.rcframe, 2)),
                   static_cast<int>(show::GetValNum(f.rcframe, 3)),
                   static_cast<int>(show::GetValNum(f.rcframe, 4)));
  }
  const bool crop = has_region && f.rctypeframe.empty() && region.width() > 0 &&
                    region.height() > 0;
  const int delay = std::max(kMinEffectDelay, f.rneffectdelay);
  // 6.
  int bw = shpAllow.width(), bh = shpAllow.height();
  int off_x = 0, off_y = 0;
  // 7. The same picture, marked or whole, is not loaded again.
  const std::string& prev_type = seq_.rcprevioustypeframe;
  bool keep = file == seq_.rcpreviousimagefile &&
              ((prev_type == "1" && f.rctypeframe == "1") ||
               (seq_.rcpreviousframe.empty() && f.rctypeframe == "1") ||
               (!has_region && prev_type == "1"));
  if (rlr_ || seq_.rlstartresize) keep = false;

  if (!keep) {
    // 8.1 - 8.3. Stored regions are in stored pixels: upright only without one.
    LEAD->GetFileInfo(qfile, /*upright=*/!has_region);
    LEAD->SetEnablePaint(false);
    if (LEAD->BackColor() != ColorOf(f.rnbackcolor)) {
      LEAD->SetBackColor(ColorOf(f.rnbackcolor));
      SetBackColor(f.rnbackcolor);
    }
    const int cw = crop ? region.width() : LEAD->InfoWidth();
    const int ch = crop ? region.height() : LEAD->InfoHeight();
    LEAD->SetPaintSizeMode(crop ? imaging::kPaintSizeStretch : imaging::kPaintSizeFit);
    if (cw <= 0 || ch <= 0 || bw <= 0 || bh <= 0) {
      LEAD->SetEnablePaint(true);
      return;  // an unreadable picture leaves the screen as it was
    }
    // 8.4. Enlargement limit.
    if (f.rntypesize == 2) {
      const double k = std::max(static_cast<double>(bw) / cw, static_cast<double>(bh) / ch);
      const int m = f.rnmaxincr;
      if (m < k && cw * m < bw && ch * m < bh) {
        const int box_w = cw * m, box_h = ch * m;
        off_x = Round((bw - box_w) / 2.0);
        off_y = Round((bh - box_h) / 2.0);
        bw = box_w;
        bh = box_h;
      }
    }
    // 8.5. Fit, keeping the aspect ratio.
    int sw, sh, left, top;
    if (static_cast<double>(ch) / cw > static_cast<double>(bh) / bw) {
      sh = bh;
      sw = Round(static_cast<double>(bh) * cw / ch);
      top = seq_.rnhborder + off_y;
      left = Round((bw - sw) / 2.0) + seq_.rnwborder + off_x;
    } else {
      sw = bw;
      sh = Round(static_cast<double>(bw) * ch / cw);
      left = seq_.rnwborder + off_x;
      top = Round((bh - sh) / 2.0) + seq_.rnhborder + off_y;
    }
    // 8.6 - 8.8.
    LEAD->SetPaintEffect(seq_.rnpainteffect);
    LEAD->SetEffectDelay(delay);
    LEAD->setGeometry(left, top, sw, sh);
    LEAD->show();
    LEAD->Load(qfile, /*upright=*/!has_region);
    Image1->move(-2 * Image1->width(), Image1->y());
    Image1->hide();
    LEAD->SetEffectGrain(std::max(1, static_cast<int>(base_grain * (sh * sw / kGrainArea))));
    // 8.9.
    if (crop) {
      LEAD->SetSrcRect(region.left(), region.top(), region.width(), region.height());
    } else {
      LEAD->ClearSrcRect();
    }
    LEAD->SetRubberBandVisible(false);
    // 8.10.
    LEAD->SetEnablePaint(true);
    LEAD->ForceRepaint();
    FocusFocusButton();
  } else {
    // 9. Keep path.
    SetFrameBackColor(f.rnbackcolor);
    if (LEAD->PaintEffect() != seq_.rnpainteffect) LEAD->SetPaintEffect(seq_.rnpainteffect);
    if (LEAD->PaintEffect() != 1000) {
      LEAD->SetEffectDelay(delay);
      LEAD->SetEffectGrain(
          std::max(1, static_cast<int>(base_grain * (LEAD->height() * LEAD->width() / kGrainArea))));
    }
    LEAD->show();
    LEAD->update();
  }
  // 10. The marked region, scaled by the zoom, blinking when asked.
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
  // 11.
  seq_.rcpreviousimagefile = file;
  seq_.rcpreviousframe = f.rcframe;
  seq_.rcprevioustypeframe = f.rctypeframe;
  seq_.rlstartresize = false;
}

void frmShow::OnBlink() {
  if (seq_.current_frame().rlblframe) LEAD->SetRubberBandVisible(!LEAD->RubberBandVisible());
}

}  // namespace orv::player
