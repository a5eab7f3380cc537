// What a user does with the selection panel, for the tests that drive it:
// its handlers are its own, so the tests use its controls.
#pragma once

#include <QComboBox>

#include "player/consetshow.h"

namespace orv::player::testing {

// Chooses row `row` of the show list, as a click on it does.
inline void ChooseInList(consetshow& panel, int row) {
  panel.cboNameShow->setCurrentIndex(row);
  emit panel.cboNameShow->activated(row);
}

}  // namespace orv::player::testing
