// The application object's show-set opening (goapp.mopendatashow), on the
// program's table session. Install it with
//   goapp->set_show_set_opener(orv::show::mopendatashow);
#pragma once

#include <string>

namespace orv::app {
class cusForgeryApp;
}

namespace orv::show {

// Opens the show set in `folder` in data_session(): 0, 1 "Dir not found",
// 2 "Show not open" (the text in app.rcerror).
int mopendatashow(app::cusForgeryApp& app, const std::string& folder);

}  // namespace orv::show
