/*
 * Shows the live geometry of one chosen widget beside the row its form's resizer holds for it.
 * mtrack() puts an event filter on the widget and on the tracker's window; a move, resize or font
 * change seen there leads through Refresh() to Report(), which builds the text afresh. The
 * widget's layout is only read, never changed.
 */
#include "studio/forms/tracker.h"

#include <QEvent>

#include "ui/myform.h"

namespace orv::ui {
namespace {

QString Number(const std::optional<double>& v) {
  return v ? QString::number(*v, 'g', 6) : QStringLiteral("-");
}

}  // namespace

tracker::tracker(QWidget* parent) : mycontainer(parent) {
  setObjectName("tracker");
  setFrameShape(QFrame::Box);
  // The diagnostic keeps its own size and place while the window scales.
  setProperty("Noresize", true);
  setProperty("NoReposition", true);
  setProperty("NoResizeParent", true);
  setProperty("NoRepositionParent", true);
  lblTrack = new mylabel(this);
  lblTrack->setObjectName("lblTrack");
  lblTrack->rlcolon = false;
  lblTrack->setWordWrap(true);
  lblTrack->clear();
  resize(320, 48);
  lblTrack->setGeometry(4, 2, 312, 44);
}

void tracker::mtrack(QWidget* control) {
  if (tracked_) tracked_->removeEventFilter(this);
  // window() is the tracker itself while it has no parent, and then no second filter is needed.
  if (window() != this) window()->removeEventFilter(this);
  tracked_ = control;
  if (tracked_) tracked_->installEventFilter(this);
  if (window() != this) window()->installEventFilter(this);
  Refresh();
}

QString tracker::Report() const {
  if (!tracked_) return {};
  const QWidget* c = tracked_;
  QString text = QStringLiteral("%1: top %2 left %3 height %4 width %5 font %6")
                     .arg(c->objectName())
                     .arg(c->y())
                     .arg(c->x())
                     .arg(c->height())
                     .arg(c->width())
                     .arg(c->font().pointSize());
  const myform* form = FormOf(c);
  if (form == nullptr) return text;
  const int slot = form->custResize.findobjectinfo(c);
  // Slot 0 counts as not recorded, like a slot past the end, so the report then stops after the
  // live values.
  if (slot <= 0 || slot >= static_cast<int>(form->custResize.acontrolstats.size())) return text;
  const resizable::Row& r = form->custResize.acontrolstats[slot];
  text += QStringLiteral(" | slot %1: top %2 left %3 height ratio %4 width ratio %5 font ratio %6")
              .arg(slot)
              .arg(Number(r.top), Number(r.left), Number(r.height), Number(r.width),
                   Number(r.fontsize));
  return text;
}

void tracker::Refresh() { lblTrack->setText(Report()); }

bool tracker::eventFilter(QObject* watched, QEvent* e) {
  if ((watched == tracked_ || watched == window()) &&
      (e->type() == QEvent::Resize || e->type() == QEvent::Move ||
       e->type() == QEvent::FontChange)) {
    // Qt sends these events once the change is made, so the report already reads the new values.
    Refresh();
  }
  return mycontainer::eventFilter(watched, e);
}

}  // namespace orv::ui
