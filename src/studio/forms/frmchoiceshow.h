// The show chooser `frmchoiceshow` of the genealogy application's show
// editing: pick a show by name or enter a new one, which is appended to the
// shows table. A base form that belongs to whoever created it: closing
// releases it but does not delete it.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/myform.h"

namespace orv::table {
class Cursor;
}

namespace orv::player {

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
