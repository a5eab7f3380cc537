// The show set the show window and its panel use: the set the program's
// table session has open (aliases `file_sht` and `file_shw`, opened at
// start-up or by the panel's Open), read through the show layer's read
// model `show::ShowSet`, which holds handles of its own: frames are read
// as values, and no cursor of the session is moved to read them.
#pragma once

#include <memory>

#include "platform/table/status.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "playback/showset_access.h"
#include "show/frame.h"
#include "show/frame_decoder.h"
#include "show/media_names.h"
#include "show/show_set.h"
#include "show/show_set_model.h"

namespace orv::playback {

class ShowSetTables : public ShowSetAccess {
 public:
  // `session` and `os` must outlive this object.
  ShowSetTables(table::Session& session, os::Os& os);
  ~ShowSetTables() override;

  // A failure of the set reaches the log with the engine's text (once for a
  // set that does not open); without an open set the frames and shows fail
  // with "no show set is open" and log nothing.

  // Opens the show set of `folder` in the session for a tool that plays
  // show `idshow` of it (orvshow-render, orvshow-video): the show-set check,
  // the opening, the show and the frames it plays, in *frames. The reason of
  // a failure follows the folder as given; "no show with idshow N" when the
  // set has no such show.
  Status OpenForShow(const std::string& folder, int idshow, std::vector<uint32_t>* frames);

  // The shows the list offers (Shows).
  Status ListShows(std::vector<ShowEntry>* out);
  // The read model of the open set; nullptr when none is open or it cannot
  // be read (the log has said why, and UnusableReason() says it).
  show::ShowSet* OpenSet();

  // ---- FrameSource and ShowSetAccess.
  int FirstFrameShow() override;
  Status FrameRecords(int idshow, bool include_hidden, std::vector<uint32_t>* out) override;
  // One frame, read afresh (a table or memo cut short since is seen); the
  // failure is logged and kept in load_failure().
  Status LoadFrame(uint32_t recno, show::Frame* out) override;
  // Why the last frame that failed to load failed, naming the file and the
  // record; empty when none has since the set was opened.
  const std::string& load_failure() const { return load_failure_; }
  // The frame for a look ahead, from the tables as they were last read (its
  // own LoadFrame reads it afresh): nothing is logged.
  Status PeekFrame(uint32_t recno, show::Frame* out) override;
  show::ShowMusic SelectShow(int idshow) override;
  bool Usable() override;
  std::vector<ShowEntry> Shows() override;
  bool CurrentShow(ShowEntry* out) override;
  bool FirstShow(ShowEntry* out) override;
  std::string CheckShowSet(const std::string& folder) override;
  std::string OpenShowSet(const std::string& folder) override;
  std::string UnusableReason() override;
  void HideDeleted() override;
  void SetFrameDefaults(int back, int fore, bool use_for_all) override;
  std::string MediaFolderOf(const std::string& folder) override;
  MediaCountJob CountMediaOf(int idshow) override;
  std::string OpenSetFolder() override { return show::OpenShowSetFolder(session_); }
  show::ResolvedMedia ResolveMedia(const std::string& media_folder,
                                   const std::string& stored) override;

 private:
  // Why there is no model to read: the opening's failure, or no set open.
  Status NoSet() const;
  static ShowEntry ToEntry(const show::ShowEntry& e);

  table::Session& session_;
  os::Os& os_;
  // The frames' defaults of the last Start (SetFrameDefaults).
  show::FrameDefaults defaults_;
  // The read model of the set the session has open, and the session's
  // tables it was opened for: another opening (new tables, or another
  // folder) makes another model.
  std::unique_ptr<show::ShowSet> set_;
  const table::TableFile* set_frames_ = nullptr;
  const table::TableFile* set_shows_ = nullptr;
  Status set_error_;  // why the model of the session's set did not open
  // The shows-table record of the current show; 0 when there is none.
  uint32_t current_show_ = 0;
  // The media folder last resolved in when it is not the open set's, with
  // its listing.
  std::unique_ptr<show::MediaFolder> media_;
  std::string open_error_;  // the engine's message of the last failed opening
  std::string load_failure_;
};

}  // namespace orv::playback
