// The show set of the program's table session, as the show window and its
// panel use it: the shows table `file_sht`, the frames table `file_shw` in
// playing order and the frame property holder `cusprop` that loads frames.
#pragma once

#include <memory>

#include "platform/os/os.h"
#include "platform/table/table.h"
#include "playback/showset_access.h"
#include "show/cusprop.h"
#include "show/media_names.h"
#include "show/show_set.h"

namespace orv::playback {
class Sequencer;
}

namespace orv::player {

class ShowSetTables : public playback::ShowSetAccess, private show::CuspropHost {
 public:
  // `session` and `os` must outlive this object.
  ShowSetTables(table::Session& session, os::Os& os);

  // The frame property holder (the window's member CusUtil).
  show::cusprop& CusUtil() { return holder_; }
  // The window whose "Use for all" choice the holder follows.
  void set_sequencer(const playback::Sequencer* seq) { seq_ = seq; }

  int FirstFrameShow() override;
  std::vector<uint32_t> FrameRecords(int idshow, bool include_hidden) override;
  // False, with the reason in the log and in load_failure(), when the
  // frame's record cannot be read (the tables are read afresh for it).
  bool LoadFrame(uint32_t recno, playback::LoadedFrame* out) override;
  // Why the last frame that failed to load failed, naming the file and the
  // record; empty when none has since the set was opened.
  const std::string& load_failure() const { return load_failure_; }
  // Loads the frame with a second holder over the same tables and puts the
  // frames table's current record and the selected alias back.
  bool PeekFrame(uint32_t recno, playback::LoadedFrame* out) override;
  playback::ShowMusic SelectShow(int idshow) override;
  bool Usable() override;
  std::vector<playback::ShowEntry> Shows() override;
  bool CurrentShow(playback::ShowEntry* out) override;
  bool FirstShow(playback::ShowEntry* out) override;
  std::string CheckShowSet(const std::string& folder) override;
  std::string OpenShowSet(const std::string& folder) override;
  std::string UnusableReason() override;
  void HideDeleted() override;
  void SetDefaultColors(int back, int fore) override;
  std::string MediaFolderOf(const std::string& folder) override;
  MediaCountJob CountMediaOf(int idshow) override;
  std::string OpenSetFolder() override { return show::OpenShowSetFolder(session_); }
  show::ResolvedMedia ResolveMedia(const std::string& media_folder,
                                   const std::string& stored) override;

 private:
  bool rluseforall() const override;
  bool ReadShow(table::Cursor& shows, playback::ShowEntry* out);
  void CopyFrame(const show::cusprop& holder, uint32_t recno, playback::LoadedFrame* out);

  table::Session& session_;
  os::Os& os_;
  show::cusprop holder_;
  show::cusprop lookahead_;  // the look-ahead's holder: CusUtil's state stays untouched
  const playback::Sequencer* seq_ = nullptr;
  // The media folder last resolved in, with its listing; read again when
  // another folder is asked for or a show set is opened.
  std::unique_ptr<show::MediaFolder> media_;
  std::string open_error_;  // the engine's message of the last failed opening
  std::string load_failure_;
};

}  // namespace orv::player
