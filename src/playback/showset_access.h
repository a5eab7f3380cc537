// The show set as the show window and its panel use it: the shows table,
// the frames of a show, the show-set check and opening another set.
//
// The program implements it over the tables of the open show set and the
// frame property holder; tests implement it in memory.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "playback/stage.h"
#include "show/show_media.h"

namespace orv::playback {

// One record of the shows table.
struct ShowEntry {
  int idshow = 0;
  std::string name;
  std::string descript;
  std::string property;  // the show's property string
};

// The panel's words when the program was started without a show set.
inline constexpr const char* kNoShowSetText =
    "No show set is open.\n\nOpen one with the Open button beside the name list: a show "
    "set's folder holds \"slideshow.ssv\". The sets opened before are under Recent sets.";

class ShowSetAccess : public FrameSource {
 public:
  // True when a usable show set is open (mgetshowset() = 0).
  virtual bool Usable() = 0;
  // The shows the list offers, in the shows table's order.
  virtual std::vector<ShowEntry> Shows() = 0;
  // The shows table's current record; false when there is none.
  virtual bool CurrentShow(ShowEntry* out) = 0;
  // Moves the shows table to its first record; false when it has none.
  virtual bool FirstShow(ShowEntry* out) = 0;
  // The show-set check of a folder: empty when it holds a usable show set,
  // else the check's error text.
  virtual std::string CheckShowSet(const std::string& folder) = 0;
  // Opens the show set of `folder` (the application object's mopendatashow).
  // Empty when it opened, else the engine's message.
  virtual std::string OpenShowSet(const std::string& folder) = 0;
  // Why no usable show set is open, as the user reads it; empty when one is.
  // Started without a set (gcpathshowset empty, nothing opened since): what
  // to do, kNoShowSetText (the panel translates it).
  virtual std::string UnusableReason() = 0;
  // Deleted records are hidden from now on.
  virtual void HideDeleted() = 0;
  // The frames' defaults a Start gives: the colours (rn_backcolor,
  // rn_forecolor) and the window's "Use for all" choice, by which the
  // show-wide colours override the frames' own.
  virtual void SetFrameDefaults(int back, int fore, bool use_for_all) = 0;
  // The media folder of the show-set folder `folder` (any letter case,
  // ending in a separator); empty when it has none.
  virtual std::string MediaFolderOf(const std::string& folder) = 0;
  // The folder of the open show set (its shows table's); empty when none is
  // open.
  virtual std::string OpenSetFolder() { return {}; }
  // A job that counts the media of show `idshow` and those missing. It reads
  // the set through handles of its own, so it may run on another thread
  // (it stops early when `cancel` is set). Empty when the set gives none.
  using MediaCountJob = std::function<show::MediaCount(const std::atomic<bool>& cancel)>;
  virtual MediaCountJob CountMediaOf(int idshow) {
    (void)idshow;
    return {};
  }
};

}  // namespace orv::playback
