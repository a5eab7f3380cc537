// The program's global values, each once. Every routine may read them; they
// are set during start-up (and glmodalmode by the base form, goslideshow by
// the player).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ini/oldinireg.h"
#include "platform/table/value.h"

namespace orv::table {
class Session;
}
namespace orv::player {
class frmShow;
}
namespace orv::ui {
class myhint;
}

namespace orv::app {

class cusForgeryApp;

extern bool gldebug;                         // debug mode: start-up facts go to the log
extern std::string gchomepath;                // home folder, ending in a separator
extern std::string gclogfile;                 // full name of the diagnostic log
extern std::string gcpathshowset;             // folder of the show set opened at start-up
extern std::string gcpathgraphics;            // folder of the placeholder pictures
extern bool glsetupvideocompression;   // false when a video codec file is missing
extern bool glmodalmode;              // the window created last is modal
extern bool glmodal;                  // a modal or fake-modal window is the only framework window
extern orv::Date gndatek_pr;          // the working date the date entry window left

// One row per hint window created: the window, its identity and whether it
// is shown. The list exists from the first hint created to the release of
// the last (null otherwise); rows of hints released out of order stay empty.
struct ReminderRow {
  orv::ui::myhint* hint = nullptr;
  std::string rcuc;
  bool shown = false;
};
extern std::unique_ptr<std::vector<ReminderRow>> gaReminders;

extern std::unique_ptr<orv::ini::oldinireg> goini;  // the settings-file reader
extern std::unique_ptr<cusForgeryApp> goapp;        // the application object
extern orv::player::frmShow* goslideshow;  // the show window; owned by the player

// The work areas every routine uses (the tables open under their aliases).
orv::table::Session& data_session();

// Puts every global back to its start-up value (the session's tables stay
// open). For tests and for a second start-up in one process.
void ResetGlobals();

}  // namespace orv::app
