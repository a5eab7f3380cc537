/*
 * Runs OpenShowSet on the shared data session, so its failure text lands in app.rcerror.
 */
#include "show/app_show_set.h"

#include "app/forgery_app.h"
#include "app/globals.h"
#include "show/show_set.h"

namespace orv::show {

int mopendatashow(app::cusForgeryApp& app, const std::string& folder) {
  return OpenShowSet(app::data_session(), app.os(), folder, &app.rcerror);
}

}  // namespace orv::show
