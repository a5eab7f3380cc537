#include "ui/cue_card_hook.h"

#include <utility>

namespace orv::ui {
namespace {

CueCardOpener& InstalledOpener() {
  static CueCardOpener opener;
  return opener;
}

}  // namespace

CueCardSettings& cue_card_settings() {
  static CueCardSettings settings;
  return settings;
}

CueCardOpener install_cue_card_opener(CueCardOpener opener) {
  return std::exchange(InstalledOpener(), std::move(opener));
}

const CueCardOpener& cue_card_opener() { return InstalledOpener(); }

}  // namespace orv::ui
