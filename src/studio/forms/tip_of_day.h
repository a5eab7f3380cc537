// `myquicktip`: the tip of the day. Shows a tip drawn at random from the tip
// table (`quicktip.dbf`, memo field `quicktip`), another one on "Next tip...",
// and stores whether tips are shown at start-up.
#pragma once

#include <functional>
#include <string>

#include "studio/forms/app_values.h"
#include "ui/compound_controls.h"
#include "ui/controls.h"
#include "ui/myformsecondary.h"

namespace orv::ui {

// The tip the Next button goes to, from `tips` tips while `current` is shown
// (0 before the first), with `fraction` the random draw in [0, 1): the jump
// 1 + tips * fraction is halved (whole part kept) while it exceeds the count;
// a jump of 0 gives the first tip, a jump equal to the current tip the next
// one (the last stays), any other jump that tip. 0 when there are no tips.
int NextTipNumber(int tips, int current, double fraction);

class myquicktip : public myformsecondary {
  Q_OBJECT
 public:
  // `tip_table`: full name of quicktip.dbf; `values`: where "ShowQuickTip"
  // is stored (none: not stored); `random`: fractions in [0, 1).
  explicit myquicktip(std::string tip_table, AppValues* values = nullptr, QWidget* parent = nullptr,
                      std::function<double()> random = {});
  ~myquicktip() override;

  bool Init() override;

  myshape* Myshape1;
  myshape* shpQuickTip;
  mylabel* lblQuickTip;
  myimage* imgBulb;
  mylabel* lblDidYouKnow;
  mycheckbox* chkShowNextTime;
  mycommandbutton* cmdNextTip;

  // Draws and shows the next tip.
  void mnexttip();
  // The record number of the tip shown; 0 for none.
  int currentTip() const { return current_; }
  // False when the tip table could not be opened.
  bool tableOpen() const { return !alias_.empty(); }

  void OkClicked() override { Release(); }
  void Destroy() override;

 private:
  void CloseTable();

  std::string tip_table_;
  AppValues* values_;
  std::function<double()> random_;
  std::string alias_;  // the tip table's alias while open
  int oldalias_ = 0;   // the work area selected before, given back at the end
  int current_ = 0;
  bool destroyed_ = false;
};

}  // namespace orv::ui
