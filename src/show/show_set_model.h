// The read model of one show set: opened from its folder, it gives the
// shows, a show's music, the frames of a show in playing order and each
// frame as a value (frame.h), and resolves the set's media names.
//
//   std::unique_ptr<ShowSet> set;
//   Status s = ShowSet::Open(folder, os, &set);
//   std::vector<uint32_t> frames;
//   s = set->FramesOf(idshow, /*include_hidden=*/false, &frames);
//   Frame frame;
//   s = set->ReadFrame(frames[0], defaults, &frame);
//
// The set owns its table handles: no alias, work area or cursor of the
// program's session is used or moved. Every failure is a Status whose text
// names the file and the place, with the engine's reason and numbers; a
// table that cannot be read is never taken for an empty one.
//
// Thread-compatible: one thread at a time uses a ShowSet (even its reads
// fill the engine's caches). The media count job opens the set again with
// handles of its own and may run on another thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "show/frame.h"
#include "show/frame_decoder.h"
#include "show/media_names.h"
#include "show/show_media.h"
#include "show/show_set.h"

namespace orv::show {

class ShowSet {
 public:
  // Opens the shows table and the frames table of the set in `folder`,
  // shared and for reading only. Fails when the folder does not exist,
  // when a table is missing or when the engine cannot open one (the
  // engine's reason for each table that failed, "; " between them). A
  // missing media folder does not fail the opening (CheckUsable tells it),
  // nor a frames table without the fields of a frame list (FramesOf does).
  static Status Open(const std::string& folder, os::Os& os, std::unique_ptr<ShowSet>* out);
  ~ShowSet();
  ShowSet(const ShowSet&) = delete;
  ShowSet& operator=(const ShowSet&) = delete;

  // The set's folder and its media folder, each with a separator at its
  // end; the media folder is empty when the set has none.
  const std::string& folder() const { return folder_; }
  const std::string& media_folder() const { return media_.folder(); }
  // Why the frames table's index cannot be used (Ok when it can or there
  // is none): the frames are then ordered from their fields.
  const Status& frames_index_status() const;

  // Ok when a show can be played from the set: a show that is not deleted,
  // a media folder holding a file. Else the reason: the text the panel
  // shows for it (OpenShowSetStateText), then where.
  Status CheckUsable();

  // The shows without the deletion mark, in the shows table's order.
  Status Shows(std::vector<ShowEntry>* out);
  // The first of them; NotFound when there is none.
  Status FirstShow(ShowEntry* out);
  // The show of record `recno`; NotFound when the record is deleted or
  // out of range.
  Status ShowAt(uint32_t recno, ShowEntry* out);
  // The first show numbered `idshow`; NotFound when there is none.
  Status FindShow(int64_t idshow, ShowEntry* out);
  // The background music of a show (exists false without the show).
  static ShowMusic MusicOf(const ShowEntry& show);
  Status Music(int64_t idshow, ShowMusic* out);

  // idshow of the first frame in playing order that is not deleted; 0 when
  // there is none.
  Status FirstFrameShow(int64_t* idshow);
  // Record numbers of the frames of `idshow` in playing order (the index
  // tag `id`, else the same order from the fields). Frames with the
  // deletion mark and frames whose "ShowOn" is "No" are left out unless
  // `include_hidden` (the preview: every frame of the show by frame number,
  // then record number).
  Status FramesOf(int64_t idshow, bool include_hidden, std::vector<uint32_t>* out);
  // Every frame of `idshow` without the deletion mark in playing order,
  // "ShowOn" not looked at (the reports list hidden frames as such).
  Status PlayingOrder(int64_t idshow, std::vector<uint32_t>* out);
  // The frame of record `recno`, read afresh (a table or memo file cut
  // short or changed since the last read is seen). A record that cannot
  // be read whole fails with the table, the record and the engine's
  // reason; `out` is then left as it was.
  Status ReadFrame(uint32_t recno, const FrameDefaults& defaults, Frame* out);
  // The same frame as the tables were last read, for a look ahead: the
  // frame's own ReadFrame reads it afresh when it plays, so the look ahead
  // need not drop the engine's caches for every frame it looks at.
  Status PeekFrame(uint32_t recno, const FrameDefaults& defaults, Frame* out);
  // The fields of record `recno` the frame is decoded from, read afresh;
  // `frame_no` and `xname` (optional) receive its frame number and name,
  // as far as they can be read when the record cannot be read whole.
  Status ReadFrameFields(uint32_t recno, FrameFields* out, int64_t* frame_no = nullptr,
                         std::string* xname = nullptr);

  // A stored media name as a file of the media folder (media_names.h).
  ResolvedMedia ResolveMedia(std::string_view stored);

  // A job that counts the media of show `idshow` and those missing
  // (show_media.h). It opens the set with handles of its own, so it may
  // run on another thread and outlive this object.
  using MediaCountJob = std::function<MediaCount(const std::atomic<bool>& cancel)>;
  MediaCountJob CountMediaJob(int64_t idshow) const;

 private:
  ShowSet(std::string folder, os::Os& os);
  table::TableFile& frames();
  table::TableFile& shows();
  // The shows table read afresh, for the listings.
  Status RefreshShows();
  Status ReadShow(uint32_t recno, ShowEntry* out);
  // ReadFrameFields, with or without reading the tables afresh first.
  Status ReadFields(uint32_t recno, bool afresh, FrameFields* out, int64_t* frame_no,
                    std::string* xname);
  Status AllFramesOfShow(int64_t idshow, std::vector<uint32_t>* out);
  // The frames of `ordered` that play: not deleted, "ShowOn" not "No".
  Status Shown(const std::vector<uint32_t>& ordered, std::vector<uint32_t>* out);

  std::string folder_;
  os::Os* os_;
  // The set's tables, in a session of its own (aliases file_shw and
  // file_sht there), so that the show layer's routines over a session
  // serve it too.
  table::Session session_;
  MediaFolder media_;
  Status index_status_;
  int property_ = -1, descript_ = -1, ole_object_ = -1, idshow_ = -1, frame_ = -1, xname_ = -1;
  std::vector<Value> values_;  // the last record read, reused
};

}  // namespace orv::show
