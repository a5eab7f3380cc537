// Draws a sample dialog derived from myformsecondary and writes it as a PNG:
//   ui_sample_dialog OUT.png
// Run it under a virtual display (xvfb-run) to refresh docs/img/sample_dialog.png.
#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "ui/controls.h"
#include "ui/myformsecondary.h"
#include "ui/textboxes.h"

namespace {

// What a small options dialog of the program looks like.
class SampleDialog : public orv::ui::myformsecondary {
 public:
  // Builds the widgets as children of the dialog with fixed geometries inside 400 x 250; Qt
  // deletes them together with it, so no pointers are kept.
  SampleDialog() {
    setObjectName("frmSample");
    setWindowTitle("Show options");
    resize(400, 250);
    rcsection.clear();  // nothing stored for the sample
    auto* title_label = new orv::ui::mylabel(this);
    title_label->caption_assign("Title");
    title_label->setGeometry(16, 20, 90, 22);
    auto* title = new orv::ui::mytextbox(this);
    title->setText("Summer at the lake, 1962");
    title->setGeometry(110, 18, 274, 24);
    auto* delay_label = new orv::ui::mylabel(this);
    delay_label->caption_assign("Seconds per frame");
    delay_label->setGeometry(16, 58, 130, 22);
    auto* delay = new orv::ui::myspinner(this);
    delay->setRange(1, 60);
    // The limits are given twice, as the spinner's range and in its separate keyboard fields;
    // change both together.
    delay->keyboardlowvalue = 1;
    delay->keyboardhighvalue = 60;
    delay->setValue(5);
    delay->setGeometry(150, 56, 60, 24);
    auto* loop = new orv::ui::mycheckbox(this);
    loop->setText("Loop the show");
    loop->setChecked(true);
    loop->setGeometry(16, 96, 180, 22);
    auto* effects = new orv::ui::mycheckbox(this);
    effects->setText("Transition effects");
    effects->setGeometry(16, 122, 180, 22);
    auto* full = new orv::ui::mycheckbox(this);
    full->setText("Full screen");
    full->setGeometry(16, 148, 180, 22);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Exit codes: 2 for a missing argument, 1 when no picture was saved, 0 on success.
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  // The global application object and its font fields are set before the dialog is constructed.
  orv::app::goapp = std::make_unique<orv::app::cusForgeryApp>();
  orv::app::goapp->rcsystemfontname = "DejaVu Sans";
  orv::app::goapp->rnsystemfontsize = 9;
  auto* dialog = new SampleDialog;
  dialog->Init();
  dialog->show();
  int status = 1;
  // The grab waits 300 ms inside the event loop, which gives the shown dialog time to be laid out
  // and painted. Capturing the locals by reference works because exec() keeps main() waiting until
  // quit().
  QTimer::singleShot(300, [&] {
    // Qt picks the image format from the suffix of the file name.
    status = dialog->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    dialog->Release();
    app.quit();
  });
  app.exec();
  orv::app::goapp.reset();
  return status;
}
