// The cue-card hook of the base form. A cue card is the application's short
// help per window; the windows only ask for it, on their first activation
// and on a right click on Help, through the opener an application installs
// (install_cue_card_opener). The viewer installs none, so none of its
// windows opens a card.
#pragma once

#include <functional>
#include <string>

namespace orv::ui {

class myform;

// What the application tells the cue-card routine. The viewer's application
// object has none of these switches.
struct CueCardSettings {
  bool rlcuecardssession = false;
  bool rlcuecards = false;
  std::string gcpathquicktip;   // the cue-card folder
  std::string language_column;  // the application's language column (mgetqtlangfield); may be empty
};

// The application's cue-card switches and folder, read by every window's
// cue-card routine (the viewer's application object sets none of them).
CueCardSettings& cue_card_settings();

// Opens the card of `window` when the switches allow it, or always when
// `force`; it sets the window's rlcuestarted when it opens one.
using CueCardOpener = std::function<void(myform* window, bool force)>;

// Installs `opener` (an empty one: none) and returns the one before.
CueCardOpener install_cue_card_opener(CueCardOpener opener);
// The installed opener; empty when none is.
const CueCardOpener& cue_card_opener();

}  // namespace orv::ui
