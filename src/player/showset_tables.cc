/*
 * Answers the playback side's questions about shows and frames from the session's shows and frames
 * tables. A show number becomes a list of record numbers, and each record is then read through a
 * property holder and copied into a plain LoadedFrame. One holder serves the frame being played,
 * the other the look-ahead. The shows cursor is shared state: SelectShow leaves it on the show it
 * found, and CurrentShow reads whatever record it stands on. Opening another set drops the cached
 * media listing and the last load failure.
 */
#include "player/showset_tables.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/log.h"
#include "locale/lookup.h"
#include "playback/sequencer.h"
#include "show/property_string.h"
#include "show/show_set.h"

namespace orv::player {
namespace {

// A field that cannot be read counts as 0, so callers cannot tell it from a stored 0. Fractions
// are cut towards zero: 2.9 gives 2.
int64_t IntegerField(const table::Cursor& c, std::string_view name) {
  Value v;
  if (!c.Get(name, &v).ok()) return 0;
  return static_cast<int64_t>(v.to_double());
}

std::string TextField(const table::Cursor& c, std::string_view name) {
  Value v;
  if (!c.Get(name, &v).ok()) return {};
  return v.text_or_bytes();
}

// Strips spaces alone, not tabs. For "  ab " the first kept index is 2 and the last 3, so the
// length is 3 - 2 + 1 = 2; a blank string returns early, before npos could enter that sum.
std::string Trimmed(std::string s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

ShowSetTables::ShowSetTables(table::Session& session, os::Os& os)
    : session_(session), os_(os), holder_(session, os), lookahead_(session, os) {
  // Both holders get the same host and flags, so a frame read ahead is interpreted like the one
  // played.
  for (show::cusprop* h : {&holder_, &lookahead_}) {
    h->set_host(this);
    h->rntypearr = show::SourceTable::kShowSetFrames;
    h->rlshow = true;
  }
  // A record with the deletion mark is absent everywhere in the viewer:
  // the choice at start-up, Open and the list, not only once a show starts.
  session_.set_hide_deleted(true);
}

// Called back by the holders through their host. Until set_sequencer has supplied a sequencer the
// answer is false.
bool ShowSetTables::rluseforall() const { return seq_ != nullptr && seq_->options().rluseforall; }

// Gives the show number of the first frame in playing order, or 0 when the table is not open or
// has no record to stand on. It borrows the shared cursor, so order and record are saved first and
// put back at the end.
int ShowSetTables::FirstFrameShow() {
  table::Cursor* frames = session_.Find(show::kFramesAlias);
  if (frames == nullptr) return 0;
  const std::string order = frames->order();
  const uint32_t recno = frames->recno();
  int idshow = 0;
  if (!frames->SetOrder(show::kPlayingOrderTag).ok()) (void)frames->SetOrder("");
  if (frames->GoTop().ok() && !frames->eof())
    idshow = static_cast<int>(IntegerField(*frames, "idshow"));
  (void)frames->SetOrder(order);
  // The order is restored before the position. A saved record number outside 1 to record_count, as
  // on an empty table, is no place to return to and is left alone.
  if (recno >= 1 && recno <= frames->record_count()) (void)frames->GoTo(recno);
  return idshow;
}

// Preview: every frame of the show, deleted ones too, by frame number and
// then record number (the order of the tag `id` within one show).
static std::vector<uint32_t> AllFramesOfShow(table::Cursor& frames, int idshow) {
  // Reads the file by record number instead of through the cursor, so the session's hiding of
  // deleted records does not apply and the cursor keeps its place.
  table::TableFile& file = frames.file();
  const int show_field = file.FieldIndex("idshow");
  const int frame_field = file.FieldIndex("frame");
  std::vector<std::pair<double, uint32_t>> found;
  if (show_field < 0 || frame_field < 0) return {};
  for (uint32_t recno = 1; recno <= file.record_count(); ++recno) {
    Value show_value, frame_value;
    if (!file.Read(recno, show_field, &show_value).ok() ||
        static_cast<int64_t>(show_value.to_double()) != idshow)
      continue;
    if (!file.Read(recno, frame_field, &frame_value).ok()) continue;
    found.emplace_back(frame_value.to_double(), recno);
  }
  // Pairs compare by frame number, then record number: (2, 7), (1, 9), (2, 3) come out as records
  // 9, 3, 7.
  std::sort(found.begin(), found.end());
  std::vector<uint32_t> out;
  for (const auto& [frame, recno] : found) out.push_back(recno);
  return out;
}

std::vector<uint32_t> ShowSetTables::FrameRecords(int idshow, bool include_hidden) {
  table::Cursor* frames = session_.Find(show::kFramesAlias);
  if (frames == nullptr) return {};
  if (include_hidden) return AllFramesOfShow(*frames, idshow);
  std::vector<uint32_t> ordered;
  const table::Status listed = show::FramesInPlayingOrder(session_, idshow, &ordered);
  if (!listed.ok()) {
    app::SLog(app::gclogfile, app::kLogFailure,
              "frames of show " + std::to_string(idshow) + " not read: " + listed.ToString());
    return {};
  }
  std::vector<uint32_t> out;
  for (uint32_t recno : ordered) {
    bool deleted = false;
    // A record whose deletion mark cannot be read is left out, as if it were deleted.
    if (!frames->file().IsDeleted(recno, &deleted).ok() || deleted) continue;
    const int field = frames->file().FieldIndex("property");
    Value property;
    // Only the exact text "No" hides a frame. With no property field, or one that cannot be read,
    // the frame stays in the list.
    if (field >= 0 && frames->file().Read(recno, field, &property).ok() &&
        show::GetPrExh("ShowOn", property.text_or_bytes()) == "No")
      continue;
    out.push_back(recno);
  }
  return out;
}

bool ShowSetTables::LoadFrame(uint32_t recno, playback::LoadedFrame* out) {
  std::string failure;
  // Each frame played is read afresh: what changed since the show began
  // (a file cut short, another program's edit) is seen, not hidden by the
  // engine's caches.
  if (table::Cursor* frames = session_.Find(show::kFramesAlias)) {
    const table::Status s = frames->file().Refresh();
    if (!s.ok()) failure = s.text();
  }
  // The holder is not asked after a failed refresh, so the refresh's own message remains the
  // reason. On either failure out is left untouched.
  if (failure.empty()) {
    holder_.mgetprop(recno);
    failure = holder_.frame_read_error;
  }
  if (!failure.empty()) {
    app::SLog(app::gclogfile, app::kLogFailure, "frame not played: " + failure);
    // A later successful load does not clear this; OpenShowSet does.
    load_failure_ = failure;
    return false;
  }
  CopyFrame(holder_, recno, out);
  return true;
}

// A failure here is neither logged nor stored in load_failure_, since the frame is not being
// played yet.
bool ShowSetTables::PeekFrame(uint32_t recno, playback::LoadedFrame* out) {
  table::Cursor* frames = session_.Find(show::kFramesAlias);
  if (frames == nullptr || recno < 1 || recno > frames->record_count()) return false;
  const uint32_t was_on = frames->recno();
  const int was_selected = session_.selected_area();
  // SetDefaultColors reaches holder_ alone, so the defaults are carried over before each read;
  // otherwise the look-ahead could differ in colour from the frame later played.
  lookahead_.rn_backcolor = holder_.rn_backcolor;
  lookahead_.rn_forecolor = holder_.rn_forecolor;
  lookahead_.mgetprop(recno);
  const bool read = lookahead_.frame_read_error.empty();
  if (read) CopyFrame(lookahead_, recno, out);
  if (was_on >= 1 && was_on <= frames->record_count()) (void)frames->GoTo(was_on);
  (void)session_.SelectArea(was_selected);
  return read;
}

void ShowSetTables::CopyFrame(const show::cusprop& h, uint32_t recno, playback::LoadedFrame* out) {
  out->rndelayshow = static_cast<int>(std::lround(h.rndelayshow));
  out->rldescriptionon = h.rldescriptionon;
  out->rcdescription = h.rcdescription;
  out->rnpainteffect = static_cast<int>(h.rnpainteffect);
  out->rcattribute = h.rcattribute;
  out->rcimgfile = h.rcimgfile;
  out->rctextfile = h.rctextfile;
  out->rcaudiofile = h.rcaudiofile;
  out->rcaudioframe = h.rcaudioframe;
  out->rcvideofile = h.rcvideofile;
  out->rcvideoframe = h.rcvideoframe;
  out->rlnotstop = h.rlnotstop;
  out->rldelayassound = h.rldelayassound;
  out->rnsoundvalue = static_cast<int>(h.rnsoundvalue);
  // The caller may reuse out, so bytes of an earlier frame's object must go even when this frame
  // has none.
  out->ole_object.clear();
  if (h.rcattribute.find('O') != std::string::npos) {
    table::Cursor* frames = session_.Find(show::kFramesAlias);
    const int field = frames ? frames->file().FieldIndex("ole_object") : -1;
    Value bytes;
    if (field >= 0 && frames->file().Read(recno, field, &bytes).ok())
      out->ole_object = bytes.text_or_bytes();
  }
  out->rlsoundon = h.rlsoundon;
  out->rnbackcolor = static_cast<int>(h.rnbackcolor);
  out->rnforecolor = static_cast<int>(h.rnforecolor);
  out->rcdescriptionfontname = h.rcdescriptionfontname.empty() ? "Arial" : h.rcdescriptionfontname;
  out->rndescriptionfontsize = static_cast<int>(std::lround(h.rndescriptionfontsize));
  // Checked after rounding, so a size of 0.4, which rounds to 0, also becomes 15.
  if (out->rndescriptionfontsize <= 0) out->rndescriptionfontsize = 15;
  out->rldescriptionitalic = h.rldescriptionitalic;
  out->rldescriptionbold = h.rldescriptionbold;
  out->rcframe = h.rcframe;
  out->rctypeframe = h.rctypeframe;
  out->rlblframe = h.rlblframe;
  out->rneffectdelay = static_cast<int>(h.rneffectdelay);
  out->rneffectgrain = static_cast<int>(h.rneffectgrain);
  out->rntypesize = h.rntypesize;
  out->rnmaxincr = static_cast<int>(h.rnmaxincr);
}

bool ShowSetTables::ReadShow(table::Cursor& shows, playback::ShowEntry* out) {
  // A cursor may still sit on a record deleted before the hiding began (the
  // set was opened before the window) or since: that is no show.
  if (shows.eof() || shows.recno() == 0 || shows.Deleted()) return false;
  out->idshow = static_cast<int>(IntegerField(shows, "idshow"));
  out->name = Trimmed(TextField(shows, "name"));
  out->descript = TextField(shows, "descript");
  out->property = TextField(shows, "property");
  return true;
}

// Tries the current record first and scans from the top if that is another show. The cursor stays
// on the show found, which makes it the current one; without a match the result keeps exists
// unset.
playback::ShowMusic ShowSetTables::SelectShow(int idshow) {
  playback::ShowMusic music;
  table::Cursor* shows = session_.Find(show::kShowsAlias);
  if (shows == nullptr) return music;
  playback::ShowEntry current;
  bool found = ReadShow(*shows, &current) && current.idshow == idshow;
  if (!found && shows->GoTop().ok()) {
    while (!shows->eof()) {
      if (IntegerField(*shows, "idshow") == idshow) {
        found = ReadShow(*shows, &current);
        // The first record with this number decides, even if ReadShow refuses it.
        break;
      }
      // A failed skip may leave the cursor in place, so the scan must end here rather than loop.
      if (!shows->Skip(1).ok()) break;
    }
  }
  if (!found) return music;
  music.exists = true;
  music.file = show::GetPrExh("AFileName", current.property);
  music.volume = static_cast<int>(
      std::lround(show::TRangeSound(Value::text(show::GetPrExh("AVolume", current.property)))));
  return music;
}

bool ShowSetTables::Usable() { return holder_.mgetshowset() == 0; }

// A listing that fails gives an empty list, the same answer as a set without shows.
std::vector<playback::ShowEntry> ShowSetTables::Shows() {
  std::vector<show::ShowEntry> listed;
  std::vector<playback::ShowEntry> out;
  if (!show::ListShows(session_, &listed).ok()) return out;
  for (const show::ShowEntry& s : listed)
    out.push_back({static_cast<int>(s.idshow), s.name, s.descript, s.property});
  return out;
}

bool ShowSetTables::CurrentShow(playback::ShowEntry* out) {
  table::Cursor* shows = session_.Find(show::kShowsAlias);
  return shows != nullptr && ReadShow(*shows, out);
}

// Moves the shared cursor, so CurrentShow reports this show afterwards.
bool ShowSetTables::FirstShow(playback::ShowEntry* out) {
  table::Cursor* shows = session_.Find(show::kShowsAlias);
  return shows != nullptr && shows->GoTop().ok() && ReadShow(*shows, out);
}

std::string ShowSetTables::CheckShowSet(const std::string& folder) {
  if (holder_.mcheckshowset(folder) == 0) return {};
  return holder_.rcerror;
}

std::string ShowSetTables::OpenShowSet(const std::string& folder) {
  // The listing and the failure text belong to the previous set, so they go before the attempt,
  // even if opening then fails.
  media_.reset();
  load_failure_.clear();
  std::string error;
  if (app::goapp) {
    if (app::goapp->mopendatashow(folder) != show::kShowSetOpened) error = app::goapp->rcerror;
  } else if (show::OpenShowSet(session_, os_, folder, &error) == show::kShowSetOpened) {
    error.clear();
  }
  // Kept for UnusableReason, which may be asked long after this call; a successful opening empties
  // it.
  open_error_ = error;
  return error;
}

// Empty when the set is usable. If none is open, the message of the last failed opening comes
// first, then the application's error, then the text for no chosen set; other states get the
// engine's standard text.
std::string ShowSetTables::UnusableReason() {
  const int state = holder_.mgetshowset();
  if (state == show::kOpenSetUsable) return {};
  if (state == show::kOpenSetNotOpen) {
    // Opened at start-up by the application object: its message is the reason.
    if (!open_error_.empty()) return open_error_;
    if (app::goapp && !app::goapp->rcerror.empty()) return app::goapp->rcerror;
    if (app::goapp && app::gcpathshowset.empty()) return locale::I(playback::kNoShowSetText);
  }
  return std::string(show::OpenShowSetStateText(state));
}

void ShowSetTables::HideDeleted() { session_.set_hide_deleted(true); }

void ShowSetTables::SetDefaultColors(int back, int fore) {
  holder_.rn_backcolor = back;
  holder_.rn_forecolor = fore;
}

std::string ShowSetTables::MediaFolderOf(const std::string& folder) {
  return show::FindMediaFolder(folder, os_);
}

playback::ShowSetAccess::MediaCountJob ShowSetTables::CountMediaOf(int idshow) {
  const std::string folder = show::OpenShowSetFolder(session_);
  if (folder.empty() || !session_.Used(show::kFramesAlias)) return {};
  // The job captures copies of the folder and show number plus this pointer, not the session or
  // this object. It can therefore run apart from the tables in use, but the Os must outlive it.
  os::Os* os = &os_;
  return [folder, idshow, os](const std::atomic<bool>& cancel) {
    return show::CountShowMedia(folder, idshow, *os, &cancel);
  };
}

show::ResolvedMedia ShowSetTables::ResolveMedia(const std::string& media_folder,
                                                const std::string& stored) {
  // Comparing with the separator added lets the cached listing serve repeated lookups in one
  // folder; another folder replaces it.
  if (!media_ || media_->folder() != os::WithSeparator(media_folder))
    media_ = std::make_unique<show::MediaFolder>(media_folder, os_);
  return media_->Resolve(stored);
}

}  // namespace orv::player
