// Cue cards: a short help text per window, keyed by the window's help-context
// number in the cue-card table quicktip.dbf, shown in a small always-on-top
// card the first time the window is activated or on request.
#pragma once

#include <QPointer>

#include <string>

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

// What the application tells the cue-card routine. The viewer's application
// object has none of these switches, so there no card opens unless forced.
struct CueCardSettings {
  bool rlcuecardssession = false;
  bool rlcuecards = false;
  std::string gcpathquicktip;   // the cue-card folder
  std::string language_column;  // the application's language column (mgetqtlangfield); may be empty
};

// The application's cue-card switches and folder, read by every window's
// cue-card routine (the viewer's application object sets none of them).
CueCardSettings& cue_card_settings();
// The card opened last (the application's ocuecard); null when none is open.
QPointer<frmCueCard>& ocuecard();

// The caption of the card for a help-context number: the looked-up name of
// the screens that have one, else `window_caption`.
std::string CueCardCaption(int help_id, const std::string& window_caption);

// `cuecard`: may open the card of `window`; returns it when it did (the
// application keeps it as its ocuecard).
QPointer<frmCueCard> cuecard(table::Session& session, myform* window, bool force,
                             const CueCardSettings& settings);

}  // namespace orv::ui
