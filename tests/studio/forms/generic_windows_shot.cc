// Draws the framework's generic windows and writes them side by side as a PNG:
//   studio_generic_windows OUT.png
// Run it under a virtual display (xvfb-run) to refresh docs/img/generic_windows.png.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "studio/forms/about_box.h"
#include "studio/forms/date_entry.h"
#include "ui/hint_window.h"
#include "ui/progress_window.h"

namespace {

// A form that supplies its hint by assigning rchintvalue in mgethint(), so that main() has a hint
// window to draw beside the other forms.
class NoteOwner : public orv::ui::myform {
 public:
  NoteOwner() {
    setObjectName("frmNotes");
    rlhint = true;
    rlcuecard = false;
    resize(300, 120);
  }
  void mgethint() override { rchintvalue = "Scan the letters of 1920 before the reunion."; }
};

}  // namespace

// Builds and shows the windows first, then lets the event loop run until a timer grabs them. The
// exit status is 2 without an output path, 1 when the PNG cannot be saved and 0 on success.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  orv::app::goapp = std::make_unique<orv::app::cusForgeryApp>();
  orv::app::goapp->rcsystemfontname = "DejaVu Sans";
  orv::app::goapp->rnsystemfontsize = 9;

  auto* progress = new orv::ui::mythermometer_abort;
  progress->Init();
  progress->msetup("Copying the family photos", 200, "copy");
  progress->show();
  progress->mupdate("IMG_0412.JPG", 77);

  auto* about = new orv::ui::frmaboutbox;
  about->Init(orv::Value::text("Slideshow Viewer"), orv::Value::text("Version 1.0"),
              orv::Value::text("Copyright (c) 2026"),
              orv::Value::text("All trademarks belong to their owners."));
  about->show();

  orv::ui::MemoryAppValues values;
  values.setappinfo("Date_Entry", orv::Value::date({2026, 12, 21}));
  auto* date = new orv::ui::frmdateentry(&values);
  date->Init();
  date->show();

  auto* owner = new NoteOwner;
  owner->Init();
  owner->rlhintvisible_assign(true);

  // Stays 1 until the save succeeds.
  int status = 1;
  // The lambda refers to main()'s locals, which stay alive because exec() does not return before
  // quit(). The 400 ms leave the windows time to be laid out and painted.
  QTimer::singleShot(400, [&] {
    std::vector<QPixmap> shots = {progress->grab(), about->grab(), date->grab()};
    if (owner->rohint) shots.push_back(owner->rohint->grab());
    // Each picture takes its width plus a gap of 16. Widths 300 and 200 add up to 532 and give a
    // sheet 548 wide, with pictures at x = 16 and 332 and a right margin of 16.
    int width = 0, height = 0;
    for (const QPixmap& p : shots) {
      width += p.width() + 16;
      height = std::max(height, p.height());
    }
    QPixmap sheet(width + 16, height + 32);
    sheet.fill(QColor(90, 90, 100));
    QPainter painter(&sheet);
    int x = 16;
    for (const QPixmap& p : shots) {
      painter.drawPixmap(x, 16, p);
      x += p.width() + 16;
    }
    painter.end();
    status = sheet.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    progress->Release();
    about->Release();
    date->Release();
    owner->Release();
    app.quit();
  });
  app.exec();
  orv::app::goapp.reset();
  return status;
}
