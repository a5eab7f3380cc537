// `frmYN`: the application's own message dialog, which MessageBox2 shows
// instead of the native box where the application defines a font size for it
// and the settings do not switch it off. It shows the buttons and icon of the
// message-box type, an optional extra text and time-out, and answers with the
// button code the native box would give.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <vector>

#include "ui/message_box.h"
#include "ui/myformsecondary.h"

namespace orv::ui {

class frmYN : public myformsecondary {
  Q_OBJECT
 public:
  explicit frmYN(const MessageBoxArgs& args, QWidget* parent = nullptr);

  bool Init() override;
  // Shows the dialog modally and returns the button code (mb::kTimedOut when
  // the time ran out; Cancel, or the last button, when closed otherwise).
  int Run();
  // The answer once the dialog closed (the native box's button code).
  int rnresult = 0;

  QLabel* lblMessage;
  QLabel* lblExtra;
  QLabel* imgIcon;
  std::vector<QPushButton*> answer_buttons;  // left to right

  bool mcancel() override { return true; }

 private:
  void Answer(int code);
  MessageBoxArgs args_;
  QTimer timeout_;
  int* sink_ = nullptr;  // where Run() waits for the answer
};

}  // namespace orv::ui
