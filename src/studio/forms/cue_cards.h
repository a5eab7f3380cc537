// Cue cards: a short help text per window, keyed by the window's help-context
// number in the cue-card table quicktip.dbf, shown in a small always-on-top
// card the first time the window is activated or on request. The windows
// reach them through the base form's cue-card hook (ui/cue_card_hook.h) once
// InstallCueCards() has installed them.
#pragma once

#include <QPointer>

#include <string>

#include "ui/cue_card_hook.h"
#include "ui/myform.h"
#include "ui/myformsecondary.h"
#include "ui/textboxes.h"

namespace orv::table {
class Session;
}

namespace orv::ui {

// Alias under which the cue-card table is read.
inline constexpr const char* kCueCardAlias = "cuehelp";

// `frmCueCard`: the card.
class frmCueCard : public myformsecondary {
  Q_OBJECT
 public:
  frmCueCard(const std::string& caption, const std::string& text, QWidget* parent = nullptr);

  int rncuecard = 0;       // help-context number of the window it explains
  QPointer<myform> roobj;  // that window
  bool rlwasalwaysontop = false;
  myeditbox* edtText;

  void Unload(bool tlWithout_rh = false) override;
};

// The card opened last (the application's ocuecard); null when none is open.
QPointer<frmCueCard>& ocuecard();

// The caption of the card for a help-context number: the looked-up name of
// the screens that have one, else `window_caption`.
std::string CueCardCaption(int help_id, const std::string& window_caption);

// `cuecard`: may open the card of `window`; returns it when it did (the
// application keeps it as its ocuecard).
QPointer<frmCueCard> cuecard(table::Session& session, myform* window, bool force,
                             const CueCardSettings& settings);

// Installs the opener that gives the windows their cards: cuecard() over the
// program's data session with cue_card_settings(), the card kept as the
// ocuecard. Returns the opener installed before.
CueCardOpener InstallCueCards();

}  // namespace orv::ui
