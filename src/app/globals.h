// The program's global values, each once. Every routine may read them; they
// are set during start-up (and glmodalmode by the base form). The layers
// above keep their own (ui/globals.h, player/globals.h).
#pragma once

#include <memory>
#include <string>

#include "platform/ini/oldinireg.h"
#include "platform/table/value.h"

namespace orv::table {
class Session;
}

namespace orv::app {

class cusForgeryApp;

extern bool gldebug;                  // debug mode: start-up facts go to the log
extern std::string gchomepath;        // home folder, ending in a separator
extern std::string gclogfile;         // full name of the diagnostic log
extern std::string gcpathshowset;     // folder of the show set opened at start-up
extern std::string gcpathgraphics;    // folder of the placeholder pictures
extern bool glsetupvideocompression;  // false when a video codec file is missing
extern bool glmodalmode;              // the window created last is modal
extern bool glmodal;                  // a modal or fake-modal window is the only framework window
extern orv::Date gndatek_pr;          // the working date the date entry window left

extern std::unique_ptr<orv::ini::oldinireg> goini;  // the settings-file reader
extern std::unique_ptr<cusForgeryApp> goapp;        // the application object

// The work areas every routine uses (the tables open under their aliases).
orv::table::Session& data_session();

// Puts every global back to its start-up value (the session's tables stay
// open), those of the layers above included. For tests and for a second
// start-up in one process.
void ResetGlobals();

// A layer above that keeps globals of its own registers here how to put them
// back; ResetGlobals() runs every registered reset.
void OnResetGlobals(void (*reset)());

}  // namespace orv::app
