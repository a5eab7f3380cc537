// The genealogy application's show settings dialogs: `frmSetShow` (options
// and colours, then start) and its plainer variant `frmsetshow2` (no
// colours), and its operation `msetstartshow` on the show window, which
// opens frmSetShow and starts the show with its choices. No screen of the
// viewer opens them.
//
// Both are secondary dialogs (myformsecondary: the OK, Cancel and Help row,
// Cancel's question, F9, the stored position). Each belongs to whoever
// created it: closing releases it but does not delete it.
#pragma once

#include <QCheckBox>
#include <QPushButton>

#include "player/concolors.h"
#include "ui/myformsecondary.h"

namespace orv::player {

// The start flags the settings dialogs hand to their caller.
struct StartFlags {
  bool glloopon = true;
  bool glautorepeat = true;
  bool glfullscreen = false;
  bool gleffecton = false;
  bool glstart = false;
};

class frmSetShow : public ui::myformsecondary {
  Q_OBJECT

 public:
  // `flags` receives the choice; it must outlive the dialog.
  frmSetShow(StartFlags* flags, QWidget* parent = nullptr);

  // The OK button ("Start"): stores the options, sets the flags, closes.
  void StartClicked();
  void OkClicked() override { StartClicked(); }

  QCheckBox* chkLoopOn;
  QCheckBox* chkAutorepeat;
  QCheckBox* chkFullScreen;
  QCheckBox* chkEffectOn;
  concolors* con = nullptr;  // null in frmsetshow2
  // The dialog's OK button (cmdOK), captioned "Start".
  QPushButton* const cmdOk;

 protected:
  frmSetShow(StartFlags* flags, QWidget* parent, bool with_colors);

 private:
  StartFlags* flags_;
};

class frmsetshow2 : public frmSetShow {
  Q_OBJECT

 public:
  frmsetshow2(StartFlags* flags, QWidget* parent = nullptr);
};

class frmShow;

// Starts a show of `window` through frmSetShow: `flags` is reset to the
// defaults, receives the dialog's choices and must outlive the call. On
// Start the loop, self-running and effect options go to the window's
// sequencer and the show starts; full screen and the colours are only stored.
void msetstartshow(frmShow& window, StartFlags* flags);

}  // namespace orv::player
