// The show selection panel `consetshow`: the show list and description,
// the Open button, the four playback options, the colour chooser, Start and
// Quit. It fills the show window in panel mode.
//
// Its variant without the colour chooser, `consetshow2`, is the genealogy
// application's (src/studio/forms).
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "player/concolors.h"
#include "playback/showset_access.h"

namespace orv::player {

class frmShow;

class consetshow : public QWidget {
  Q_OBJECT

 public:
  // Reads the options and colours from the settings file and starts "off".
  consetshow(frmShow* window, playback::ShowSetAccess* showset, QWidget* parent);
  // Waits for the media counts still running (they stop early).
  ~consetshow() override;

  // "on": a usable show set is open; "off": none. Any other text does nothing.
  void msetname(const std::string& rcstr);

  QLabel* Mylabel2;
  QComboBox* cboNameShow;
  QPlainTextEdit* edtDescription;
  QPushButton* cmdOpen;
  QCheckBox* chkLoopOn;
  QCheckBox* chkAutorepeat;
  QCheckBox* chkFullScreen;
  QCheckBox* chkEffectOn;
  QCheckBox* chkBgrSound;
  concolors* con = nullptr;  // null in the variant without colours
  // The sets opened before, newest first; a set no longer there is shown disabled.
  QToolButton* cmdRecent;
  QPushButton* cmdStart;
  QPushButton* CmdCancel;
  // How many of the chosen show's media are missing; empty while counting
  // and when none is.
  QLabel* lblMedia;

  // The idshow of each row of the show list.
  const std::vector<int>& row_ids() const { return row_ids_; }

 protected:
  consetshow(frmShow* window, playback::ShowSetAccess* showset, QWidget* parent, bool with_colors);
  // The folder of a chosen "slideshow.ssv"; empty when cancelled.
  virtual std::string AskForShowSet();

 private:
  // The handlers of the controls: the panel's own. Everyone else (the tools,
  // the tests) uses the controls as a user does, or starts a show through
  // the window's session.
  void ChooseShow(int index);  // InteractiveChange of the show list
  void OpenClicked();
  // Opens the set in `folder` as Open does once it is chosen.
  void OpenFolder(const std::string& folder);
  // Stores the choices and starts the show through the window's session.
  void StartClicked();
  void QuitClicked();
  // Ctrl+E: the chosen show as a video file (file picker, then progress).
  void ExportVideoClicked();

  void Build(bool with_colors);
  void ReadOptions();
  void FillShowList(int current_id);
  void TakeBgrSound(const playback::ShowEntry& show);
  void FillRecentMenu();
  // Counts the media of the chosen show on a thread of its own (a show of
  // thousands of frames must not hold the panel); the line and the log
  // follow when it is done. Nothing when the same show was counted last.
  void CountMedia(const playback::ShowEntry& show);
  void StopMediaCounts();
  // The window's caption, followed by the open set's folder name.
  void NameSetInTitle();
  void TakeMediaCount(unsigned generation, const playback::ShowEntry& show,
                      const show::MediaCount& count);

  frmShow* window_;
  playback::ShowSetAccess* showset_;
  std::vector<int> row_ids_;
  struct MediaCounting {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> cancel;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<MediaCounting> media_counts_;
  unsigned media_generation_ = 0;
  std::string media_counted_;  // the media folder and show last counted
};

// Says that the chosen show plays nothing: "The slideshow has no frame to
// show.", with `why` below it when its frames could not be read.
void TellNoFrameToShow(const Status& why);

// Adds a set that opened to the recent sets; a failure goes to the log.
void RememberSet(const std::string& folder);

}  // namespace orv::player
