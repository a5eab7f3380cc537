// The colour chooser `concolors`: the description's background and
// foreground colours with an example, and "Use for all".
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace orv::player {

class concolors : public QFrame {
  Q_OBJECT

 public:
  explicit concolors(QWidget* parent = nullptr);

  // Colour numbers red + 256 * green + 65536 * blue. A value outside
  // 0 ... 16777215 is ignored; one inside is stored and painted at once.
  int rnbackcolor() const { return rnbackcolor_; }
  int rnforecolor() const { return rnforecolor_; }
  void rnbackcolor_assign(int color);
  void rnforecolor_assign(int color);

  // "Use for all": the colour controls are enabled only while it is checked.
  void SetUseForAll(bool on);
  bool UseForAll() const { return chk1->isChecked(); }

  QLabel* lbl1;
  QPushButton* cmdBackColor;
  QLabel* lbl2;
  QPushButton* cmdForeColor;
  QFrame* con;
  QLabel* lblexample;
  QFrame* Shape1;
  QCheckBox* chk1;

 private:
  void ApplyUseForAll();
  void PaintExample();
  void PickColor(bool background);

  int rnbackcolor_ = 0;
  int rnforecolor_ = 65535;
};

// The QColor of a colour number.
QColor ColorOfNumber(int number);

}  // namespace orv::player
