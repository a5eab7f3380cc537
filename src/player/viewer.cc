#include "player/viewer.h"

#include <QApplication>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/routines.h"
#include "app/settings.h"
#include "app/startup.h"
#include "platform/os/os.h"
#include "player/consetshow.h"
#include "player/frmshow.h"
#include "player/globals.h"
#include "playback/showset_tables.h"
#include "playback/session.h"
#include "show/show_set.h"

namespace orv::player {

int RunViewer() {
  os::Os& os = app::goapp ? app::goapp->os() : os::SystemOs();
  playback::ShowSetTables tables(app::data_session(), os);

  // The session of the show window, in panel mode, on the set's tables.
  playback::Session session(&tables);
  frmShow window(session);
  goslideshow = &window;
  if (app::goapp) window.setWindowTitle(QString::fromStdString(app::goapp->ccaption));

  // The media folder of the show set (none when started without one).
  const std::string media =
      app::gcpathshowset.empty() ? std::string() : tables.MediaFolderOf(app::gcpathshowset);
  app::gcpathgraphics = media;

  // Releasing the window ends the event loop.
  window.set_rlclearevents(true);
  session.Begin(media, app::ApplyDefaultGrain());

  // The first show of the shows table that is not deleted; choosing it turns
  // the panel on, so not without the frames table or without a show.
  if (app::data_session().Used(show::kShowsAlias) && app::data_session().Used(show::kFramesAlias))
    session.ChooseFirstShow();

  // A set that opened is offered again when the program starts without one.
  if (!app::gcpathshowset.empty() && tables.Usable()) RememberSet(app::gcpathshowset);

  // Shown, with the focus resting on Start.
  window.show();
  consetshow& panel = *window.ConSetShow;
  panel.update();
  for (QWidget* w :
       {static_cast<QWidget*>(panel.chkLoopOn), static_cast<QWidget*>(panel.chkAutorepeat),
        static_cast<QWidget*>(panel.chkFullScreen), static_cast<QWidget*>(panel.chkEffectOn),
        static_cast<QWidget*>(panel.edtDescription)})
    w->setFocus();
  panel.update();
  panel.cmdStart->setFocus();

  // The event loop, until the window is released.
  QApplication::exec();
  goslideshow = nullptr;

  // Quit through the shutdown handler.
  app::ShutDown();
  return 0;
}

}  // namespace orv::player
