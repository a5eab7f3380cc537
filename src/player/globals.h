// The player's global values, each once: the show window.
// app::ResetGlobals() puts them back to their start-up values too.
#pragma once

namespace orv::player {

class frmShow;

extern frmShow* goslideshow;  // the show window; set and cleared by the player

}  // namespace orv::player
