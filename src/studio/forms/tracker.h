// `tracker`: a diagnostic container for the layout resizer. It follows one
// control of its window and shows, as it changes, the control's present
// top, left, height, width and font size beside what the window's resizer
// recorded for it. No window of the viewer carries one; it is there for
// whoever tunes a window's layout.
#pragma once

#include <QPointer>

#include "ui/controls.h"

namespace orv::ui {

class tracker : public mycontainer {
  Q_OBJECT
 public:
  explicit tracker(QWidget* parent = nullptr);

  mylabel* lblTrack;

  // Follows `control` (nullptr: nothing).
  void mtrack(QWidget* control);
  QWidget* tracked() const { return tracked_; }
  // The text shown: "name: top T left L height H width W font F" and, when
  // the resizer recorded the control, " | slot N: top ... left ... height
  // ratio ... width ratio ... font ratio ..." ("-" for a value it has none of).
  QString Report() const;
  // Shows the report again.
  void Refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  QPointer<QWidget> tracked_;
};

}  // namespace orv::ui
