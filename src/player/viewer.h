// The viewer's run after start-up has opened the show set: the show window
// in panel mode with the first show chosen, the event loop until the window
// is released, and the end through the shutdown handler.
#pragma once

namespace orv::player {

// Creates goslideshow, runs the event loop and quits. Returns the process
// status when the shutdown handler could not end the process itself.
int RunViewer();

}  // namespace orv::player
