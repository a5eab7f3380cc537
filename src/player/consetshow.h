// The show selection panel `consetshow`: the show list and description,
// the Open button, the four playback options, the colour chooser, Start and
// Quit. It fills the show window in panel mode.
//
// `consetshow2` is the variant without the colour chooser whose Open button
// uses the application's file picker; no screen of the viewer creates it.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <string>
#include <vector>

#include "player/concolors.h"
#include "player/showset_access.h"

namespace orv::player {

class frmShow;

class consetshow : public QWidget {
  Q_OBJECT

 public:
  // Reads the options and colours from the settings file and starts "off".
  consetshow(frmShow* window, ShowSetAccess* showset, QWidget* parent);

  // "on": a usable show set is open; "off": none. Any other text does nothing.
  void msetname(const std::string& rcstr);

  // The handlers of the controls (also called by tests).
  void ChooseShow(int index);  // InteractiveChange of the show list
  void OpenClicked();
  // Opens the set in `folder` as Open does once it is chosen.
  void OpenFolder(const std::string& folder);
  void StartClicked();
  void QuitClicked();
  // Ctrl+E: the chosen show as a video file (file picker, then progress).
  void ExportVideoClicked();

  QLabel* Mylabel2;
  QComboBox* cboNameShow;
  QPlainTextEdit* edtDescription;
  QPushButton* cmdOpen;
  QCheckBox* chkLoopOn;
  QCheckBox* chkAutorepeat;
  QCheckBox* chkFullScreen;
  QCheckBox* chkEffectOn;
  QCheckBox* chkBgrSound;
  concolors* con = nullptr;  // null in consetshow2
  // The sets opened before, newest first; a set no longer there is shown disabled.
  QToolButton* cmdRecent;
  QPushButton* cmdStart;
  QPushButton* CmdCancel;

  // The idshow of each row of the show list.
  const std::vector<int>& row_ids() const { return row_ids_; }

 protected:
  consetshow(frmShow* window, ShowSetAccess* showset, QWidget* parent, bool with_colors);
  // The folder of a chosen "slideshow.ssv"; empty when cancelled.
  virtual std::string AskForShowSet();

 private:
  void Build(bool with_colors);
  void ReadOptions();
  void FillShowList(int current_id);
  void TakeBgrSound(const ShowEntry& show);
  void FillRecentMenu();

  frmShow* window_;
  ShowSetAccess* showset_;
  std::vector<int> row_ids_;
};

// Adds a set that opened to the recent sets; a failure goes to the log.
void RememberSet(const std::string& folder);

class consetshow2 : public consetshow {
  Q_OBJECT

 public:
  consetshow2(frmShow* window, ShowSetAccess* showset, QWidget* parent);

 protected:
  std::string AskForShowSet() override;
};

}  // namespace orv::player
