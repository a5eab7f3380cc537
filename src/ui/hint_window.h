// `myhint`: the hint window ("Reminder") a framework window can carry: a
// small, always-on-top, resizable note that shows a text its owner supplies,
// remembers its position, size and colour under the owner's keys, and is
// shown automatically when the owner is shown or activated. Across the
// application at most one hint is shown at a time; the global list
// gaReminders keeps track of every hint window.
//
// The owner's side (rlhintvisible_assign, mgethint, mautohint,
// mactivatehint, msavehinttlhw, mrestorehinttlhw, mhidehints) belongs to the
// base form and is defined in hint_window.cc beside the window.
#pragma once

#include <QWidget>

#include <string>

#include "ui/myform.h"
#include "ui/textboxes.h"

namespace orv::ui {

// The application's reminder settings. The viewer's application object
// defines none of them (and no window of the viewer turns hints on); these
// defaults serve a window that does.
struct HintSettings {
  bool rlreminderauto = true;     // hints show automatically
  int rnremindercolor = -1;       // hint colour for all windows; outside 0..16777215: none
  int rnbackgroundcolormode = 0;  // 3: each window, and each hint, keeps its own colour
  std::string cicon;              // the application's icon
  bool rlresizertypeold = false;  // the hint's font follows its width
  int rnmineditfontsize = 8;
  int rnmaxeditfontsize = 16;
};

// The font size of a hint `width` wide that was `start_width` wide at
// creation: the whole part of 10 * width / start_width within the edit font
// range (its minimum when the range is one size).
int HintFontSize(int width, int start_width, const HintSettings& s);

// Top, left, height, width and colour from a ",t,l,h,w,c," text; false when
// it does not hold five fields.
struct HintGeometry {
  int top = 0, left = 0, height = 0, width = 0, color = 0;
};
bool ParseHintTLHW(const std::string& text, HintGeometry* out);

class myhint : public QWidget {
  Q_OBJECT
 public:
  myhint(const HintSettings& settings, QWidget* parent = nullptr);
  ~myhint() override;

  std::string rcuc;           // "Rem" + a name unique within the run
  int rnubackcolor = 65535;   // the hint's own colour (yellow)
  bool rlchangeback = false;  // the user changed the colour
  bool rlhintclosed = false;  // closed with the close box: the next automatic showing is skipped
  int rnstartwidth = 0;       // the width at creation, the reference for font scaling

  myeditbox* edt1;
  SizeGripImage* imgResize;

  // Background of the window and of its edit box (also when disabled).
  void SetColor(int color);
  // Visibility also sets the shown flag of the hint's row in gaReminders.
  void setVisible(bool visible) override;
  // The grip's double-click: the colour chooser for the hint.
  void imgResize_DblClick();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ScaleFont();
  HintSettings settings_;
};

}  // namespace orv::ui
