// The show settings dialogs: `frmSetShow` (options and colours, then start),
// its plainer variant `frmsetshow2` (no colours) and the show chooser
// `frmchoiceshow` (pick a show by name or enter a new one). No screen of the
// viewer opens them; the show window's msetstartshow opens frmSetShow.
//
// frmSetShow and frmsetshow2 are secondary dialogs (myformsecondary: the OK,
// Cancel and Help row, Cancel's question, F9, the stored position);
// frmchoiceshow is a base form. Each belongs to whoever created it: closing
// releases it but does not delete it.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <string>
#include <vector>

#include "player/concolors.h"
#include "ui/myform.h"
#include "ui/myformsecondary.h"

namespace orv::table {
class Cursor;
}

namespace orv::player {

// The start flags the settings dialogs hand to their caller.
struct StartFlags {
  bool glloopon = true;
  bool glautorepeat = true;
  bool glfullscreen = false;
  bool gleffecton = false;
  bool glstart = false;
};

class frmSetShow : public ui::myformsecondary {
  Q_OBJECT

 public:
  // `flags` receives the choice; it must outlive the dialog.
  frmSetShow(StartFlags* flags, QWidget* parent = nullptr);

  // The OK button ("Start"): stores the options, sets the flags, closes.
  void StartClicked();
  void OkClicked() override { StartClicked(); }

  QCheckBox* chkLoopOn;
  QCheckBox* chkAutorepeat;
  QCheckBox* chkFullScreen;
  QCheckBox* chkEffectOn;
  concolors* con = nullptr;  // null in frmsetshow2
  // The dialog's OK button (cmdOK), captioned "Start".
  QPushButton* const cmdOk;

 protected:
  frmSetShow(StartFlags* flags, QWidget* parent, bool with_colors);

 private:
  StartFlags* flags_;
};

class frmsetshow2 : public frmSetShow {
  Q_OBJECT

 public:
  frmsetshow2(StartFlags* flags, QWidget* parent = nullptr);
};

class frmchoiceshow : public ui::myform {
  Q_OBJECT

 public:
  // Shows of `source` (the show-editing table when open, else the shows
  // table); its current record is the current show.
  frmchoiceshow(table::Cursor* source, QWidget* parent = nullptr);

  // Choosing a name in the list.
  void ChooseName(int index);
  // Ok: a typed name that is not the current show's appends a new show.
  void OkClicked();

  int rnidshow = 0;
  QLabel* MYLABEL1;
  QComboBox* cboNameShow;
  QPlainTextEdit* edtDescription;
  QPushButton* cmdOk;
  QPushButton* cmdCancel;  // the framework's cancel button: closes without changes

 private:
  std::string CurrentName();

  table::Cursor* source_;
  std::vector<uint32_t> rows_;  // record number of each row of the list
};

}  // namespace orv::player
