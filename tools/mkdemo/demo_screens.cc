// demo_screens: pictures of the viewer on the demo show set for docs/img.
//
//   demo_screens DEMO_SET OUT_DIR
//
// Run under a display (xvfb-run). Shows the panel as start-up leaves it,
// presses Start and grabs the window while the first frames play, waits for
// the show to end in the panel, grabs the letter of the second show and the
// film of the third, and ends with Esc in the panel.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <cstdio>
#include <memory>
#include <string>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "platform/ini/oldinireg.h"
#include "platform/imaging/image_surface.h"
#include "platform/os/os.h"
#include "player/consetshow.h"
#include "playback/session.h"
#include "player/frmshow.h"
#include "playback/showset_tables.h"
#include "show/show_set.h"

using namespace orv;

namespace {

// A wait for a moment of the show that did not come makes its picture wrong.
bool Reached(bool reached, const char* what) {
  if (!reached) std::printf("did not reach %s in time\n", what);
  return reached;
}

// Chooses row `row` of the panel's show list as a user does.
void ChooseInList(player::frmShow& window, int row) {
  QComboBox* list = window.ConSetShow->cboNameShow;
  list->setCurrentIndex(row);
  emit list->activated(row);
}

bool Grab(QWidget& w, const QString& file) {
  QApplication::processEvents();
  const bool ok = w.grab().save(file);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", file.toLocal8Bit().constData());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: demo_screens DEMO_SET OUT_DIR\n");
    return 2;
  }
  const std::string folder = QDir(argv[1]).absolutePath().toStdString() + "/";
  const QString out = QString::fromLocal8Bit(argv[2]);
  QDir().mkpath(out);
  QDir temp(QDir::tempPath() + "/orvshow-demo-screens");
  temp.removeRecursively();
  QDir().mkpath(temp.path());

  app::goini = std::make_unique<ini::oldinireg>();
  app::goapp = std::make_unique<app::cusForgeryApp>();
  app::goapp->rcini = temp.filePath("orvShow.ini").toStdString();
  std::string error;
  if (show::OpenShowSet(app::data_session(), os::SystemOs(), folder, &error) != 0) {
    std::fprintf(stderr, "demo_screens: %s\n", error.c_str());
    return 1;
  }
  playback::ShowSetTables tables(app::data_session(), os::SystemOs());
  playback::Session show_session(&tables);
  player::frmShow window(show_session);
  window.setWindowTitle(QString::fromStdString(app::goapp->ccaption));
  const std::string media = tables.MediaFolderOf(folder);
  show_session.Begin(media, window.seq().options().rngrain);
  playback::ShowEntry first;
  if (tables.CurrentShow(&first)) show_session.Choose(first.idshow);
  window.show();
  window.ConSetShow->cmdStart->setFocus();
  QTest::qWait(800);
  bool ok = Grab(window, out + "/panel.png");

  // The first show, self-running, with effects.
  window.ConSetShow->chkEffectOn->setChecked(true);
  window.ConSetShow->chkLoopOn->setChecked(false);
  window.ConSetShow->cmdStart->click();
  QTest::qWait(2500);
  ok = Grab(window, out + "/playing.png") && ok;
  // Frame 4: the old house with its marked windows.
  ok = Reached(QTest::qWaitFor([&] { return window.seq().state().rnshowpointer == 4; }, 15000),
               "frame 4") &&
       ok;
  QTest::qWait(1500);
  // The mark blinks: the picture is taken while it is drawn.
  ok = Reached(QTest::qWaitFor([&] { return window.LEAD->RubberBandVisible(); }, 1000),
               "the mark") &&
       ok;
  ok = Grab(window, out + "/marked.png") && ok;
  // The show ends by itself and the panel comes back; Esc there ends the viewer.
  const bool back = QTest::qWaitFor(
      [&] { return window.seq().state().rnmodeshow == playback::WindowMode::kPanel; }, 30000);
  std::printf("%s\n", back ? "the show ended in the panel" : "the show did not end");
  ok = ok && back;

  // The letter of the second show and the film of the third.
  ChooseInList(window, 1);
  window.ConSetShow->cmdStart->click();
  QTest::qWait(1500);
  ok = Grab(window, out + "/text.png") && ok;
  QTest::keyClick(window.cmdForgery, Qt::Key_Escape);
  ChooseInList(window, 2);
  window.ConSetShow->cmdStart->click();
  ok = Reached(QTest::qWaitFor([&] { return window.seq().state().rnshowpointer == 2; }, 10000),
               "the film's frame") &&
       ok;
  QTest::qWait(1200);
  ok = Grab(window, out + "/video.png") && ok;
  QTest::keyClick(window.cmdForgery, Qt::Key_Escape);
  QWidget* panel_focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
  QTest::keyClick(panel_focus, Qt::Key_Escape);
  std::printf("%s\n", window.released() ? "Esc in the panel released the window"
                                        : "Esc in the panel did nothing");
  ok = ok && window.released();
  window.release();
  temp.removeRecursively();
  return ok ? 0 : 1;
}
