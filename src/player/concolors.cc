/*
 * Builds a small panel in which two buttons pick a background and a text colour and a label shows
 * the result. A click runs PickColor, which hands the choice to one of the assign methods; these
 * check the range, store the number and repaint through PaintExample. The check box works apart
 * from that: ApplyUseForAll copies its state to the other controls.
 */
#include "player/concolors.h"

#include "app/presenter.h"
#include "locale/lookup.h"

namespace orv::player {
namespace {

constexpr int kMaxColor = 16777215;

QString Text(const char* caption) { return QString::fromStdString(locale::I(caption)); }

}  // namespace

// Red is the lowest byte: 65535 gives red 255, green 255 and blue 0, which is yellow.
QColor ColorOfNumber(int n) { return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF); }

concolors::concolors(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::NoFrame);
  resize(190, 104);
  Shape1 = new QFrame(this);
  Shape1->setFrameShape(QFrame::Box);
  Shape1->setGeometry(0, 0, 190, 104);

  lbl1 = new QLabel(Text("Background"), this);
  lbl1->setGeometry(8, 8, 90, 20);
  cmdBackColor = new QPushButton("...", this);
  cmdBackColor->setGeometry(100, 6, 30, 22);
  lbl2 = new QLabel(Text("Foreground"), this);
  lbl2->setGeometry(8, 32, 90, 20);
  cmdForeColor = new QPushButton("...", this);
  cmdForeColor->setGeometry(100, 30, 30, 22);

  con = new QFrame(this);
  con->setGeometry(8, 56, 122, 22);
  con->setAutoFillBackground(true);
  lblexample = new QLabel(Text("Description"), con);
  lblexample->setGeometry(4, 1, 114, 20);
  lblexample->setAlignment(Qt::AlignCenter);

  chk1 = new QCheckBox(Text("Use for all"), this);
  chk1->setGeometry(8, 80, 170, 20);

  connect(cmdBackColor, &QPushButton::clicked, this, [this] { PickColor(true); });
  connect(cmdForeColor, &QPushButton::clicked, this, [this] { PickColor(false); });
  connect(chk1, &QCheckBox::toggled, this, [this] { ApplyUseForAll(); });
  PaintExample();
  // The box starts unchecked and has sent no signal yet, so the controls are disabled by this
  // call.
  ApplyUseForAll();
}

void concolors::rnbackcolor_assign(int color) {
  if (color < 0 || color > kMaxColor) return;
  rnbackcolor_ = color;
  PaintExample();
}

void concolors::rnforecolor_assign(int color) {
  if (color < 0 || color > kMaxColor) return;
  rnforecolor_ = color;
  PaintExample();
}

void concolors::SetUseForAll(bool on) {
  chk1->setChecked(on);
  // toggled fires only when the state changes; this call also covers a value the box already had.
  ApplyUseForAll();
}

void concolors::ApplyUseForAll() {
  const bool on = chk1->isChecked();
  // chk1 is left out of the list, or once unchecked it could not be switched on again.
  for (QWidget* w : {static_cast<QWidget*>(lbl1), static_cast<QWidget*>(lbl2),
                     static_cast<QWidget*>(cmdBackColor), static_cast<QWidget*>(cmdForeColor),
                     static_cast<QWidget*>(con), static_cast<QWidget*>(lblexample)})
    w->setEnabled(on);
}

void concolors::PaintExample() {
  QPalette back = con->palette();
  back.setColor(QPalette::Window, ColorOfNumber(rnbackcolor_));
  // The example shows the colours even while it is disabled.
  back.setColor(QPalette::Disabled, QPalette::Window, ColorOfNumber(rnbackcolor_));
  con->setPalette(back);
  QPalette fore = lblexample->palette();
  fore.setColor(QPalette::WindowText, ColorOfNumber(rnforecolor_));
  fore.setColor(QPalette::Disabled, QPalette::WindowText, ColorOfNumber(rnforecolor_));
  lblexample->setPalette(fore);
}

void concolors::PickColor(bool background) {
  int chosen = 0;
  const int initial = background ? rnbackcolor_ : rnforecolor_;
  // Without a choice both colours stay as they are.
  if (!app::presenter().ChooseColor(initial, &chosen)) return;
  if (background) {
    rnbackcolor_assign(chosen);
  } else {
    rnforecolor_assign(chosen);
  }
}

}  // namespace orv::player
