/*
 * Answers for the shows, frames and media of the show set that the table session has open, through
 * a cached read model. Methods that need the model ask OpenSet() for it first, which keeps it
 * while the session's tables and folder stay the same and builds another when they differ. The
 * show calls share current_show_: a new model takes it from the session's cursor, SelectShow() and
 * FirstShow() set it, and CurrentShow() reads it. SetFrameDefaults() has to come before the frame
 * reads that should use its values.
 */
#include "playback/showset_tables.h"

#include <utility>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/log.h"
#include "show/show_set.h"

namespace orv::playback {
namespace {

void LogFailure(const std::string& text) {
  (void)app::SLog(app::gclogfile, app::kLogFailure, std::string_view(text));
}

}  // namespace

ShowSetTables::ShowSetTables(table::Session& session, os::Os& os) : session_(session), os_(os) {
  // A record with the deletion mark is absent everywhere in the viewer:
  // the choice at start-up, Open and the list, not only once a show starts.
  session_.set_hide_deleted(true);
}

ShowSetTables::~ShowSetTables() = default;

// The pointer is good only until a later call finds another set, since that call destroys the old
// model. So the methods here fetch it afresh and do not store it.
show::ShowSet* ShowSetTables::OpenSet() {
  table::Cursor* frames = session_.Find(show::kFramesAlias);
  table::Cursor* shows = session_.Find(show::kShowsAlias);
  if (frames == nullptr || shows == nullptr) {
    set_.reset();
    set_frames_ = set_shows_ = nullptr;
    // Clearing the error makes NoSet() answer "no show set is open" instead of the failure of an
    // earlier set.
    set_error_ = Status::Ok();
    return nullptr;
  }
  const std::string folder = show::OpenShowSetFolder(session_);
  // The tables are compared by address and the folder by name. With the same tables but no model,
  // the earlier opening failed: nullptr comes back at once, so a broken set is neither reopened
  // nor logged again on each call.
  if (set_frames_ == &frames->file() && set_shows_ == &shows->file() &&
      (!set_ || set_->folder() == os::WithSeparator(folder)))
    return set_ ? set_.get() : nullptr;
  // The session opened a set (at start-up, by Open, or by the caller before
  // the first look): its folder is read with handles of the model's own.
  set_.reset();
  // Remembered before the opening is tried, so that a failure also counts as done for these
  // tables.
  set_frames_ = &frames->file();
  set_shows_ = &shows->file();
  set_error_ = show::ShowSet::Open(folder, os_, &set_);
  if (!set_error_.ok()) {
    LogFailure("show set not read: " + set_error_.ToString());
    return nullptr;
  }
  // A bad index status is only logged; the model stays in use.
  if (!set_->frames_index_status().ok())
    LogFailure("frames ordered from their fields: " + set_->frames_index_status().ToString());
  // The current show is the shows table's current record, as the opening
  // left it.
  current_show_ = show::OnRecord(*shows) ? shows->recno() : 0;
  return set_.get();
}

Status ShowSetTables::NoSet() const {
  return set_error_.ok() ? Status::NotFound("no show set is open") : set_error_;
}

int ShowSetTables::FirstFrameShow() {
  show::ShowSet* set = OpenSet();
  if (set == nullptr) return 0;
  int64_t idshow = 0;
  const Status s = set->FirstFrameShow(&idshow);
  if (!s.ok()) LogFailure("first frame not read: " + s.ToString());
  return static_cast<int>(idshow);
}

Status ShowSetTables::FrameRecords(int idshow, bool include_hidden, std::vector<uint32_t>* out) {
  out->clear();
  show::ShowSet* set = OpenSet();
  if (set == nullptr) return NoSet();
  const Status s = set->FramesOf(idshow, include_hidden, out);
  if (!s.ok())
    LogFailure("frames of show " + std::to_string(idshow) + " not read: " + s.ToString());
  return s;
}

// Keeps the reason in load_failure_ as well as in the log. A later success does not clear it;
// OpenShowSet() does.
Status ShowSetTables::LoadFrame(uint32_t recno, show::Frame* out) {
  show::ShowSet* set = OpenSet();
  const Status s = set == nullptr ? NoSet() : set->ReadFrame(recno, defaults_, out);
  if (!s.ok()) {
    LogFailure("frame not played: " + s.text());
    load_failure_ = s.text();
  }
  return s;
}

// Leaves load_failure_ alone, so a failed look ahead cannot replace the reason kept for a frame
// that was to be played.
Status ShowSetTables::PeekFrame(uint32_t recno, show::Frame* out) {
  show::ShowSet* set = OpenSet();
  if (set == nullptr) return NoSet();
  return set->PeekFrame(recno, defaults_, out);
}

ShowEntry ShowSetTables::ToEntry(const show::ShowEntry& e) {
  return {static_cast<int>(e.idshow), e.name, e.descript, e.property};
}

show::ShowMusic ShowSetTables::SelectShow(int idshow) {
  show::ShowSet* set = OpenSet();
  if (set == nullptr) return show::ShowMusic();
  show::ShowEntry show;
  // The current show when it is the one, else the first of that number.
  Status s = set->ShowAt(current_show_, &show);
  // The number is compared too, because the current record may be readable and yet belong to
  // another show.
  if (!s.ok() || show.idshow != idshow) s = set->FindShow(idshow, &show);
  if (!s.ok()) {
    current_show_ = 0;
    // A missing show is an ordinary outcome and stays out of the log; other failures are written
    // there. Either way no show is current afterwards.
    if (s.code() != Status::Code::kNotFound) LogFailure("show not read: " + s.ToString());
    return show::ShowMusic();
  }
  current_show_ = show.recno;
  return show::ShowSet::MusicOf(show);
}

bool ShowSetTables::Usable() {
  // The session's check runs first, and the model is opened only when it passes. Both must
  // succeed: tables the session accepts may still fail to open as a model.
  return show::CheckOpenShowSet(session_, os_) == show::kOpenSetUsable && OpenSet() != nullptr;
}

Status ShowSetTables::ListShows(std::vector<ShowEntry>* out) {
  out->clear();
  show::ShowSet* set = OpenSet();
  if (set == nullptr) return NoSet();
  std::vector<show::ShowEntry> listed;
  const Status s = set->Shows(&listed);
  if (!s.ok()) {
    LogFailure("shows not read: " + s.ToString());
    return s;
  }
  // Entries are added only after the whole read succeeded, so a failure leaves the caller's list
  // empty.
  for (const show::ShowEntry& e : listed) out->push_back(ToEntry(e));
  return s;
}

std::vector<ShowEntry> ShowSetTables::Shows() {
  std::vector<ShowEntry> out;
  (void)ListShows(&out);
  return out;
}

// Unlike FirstShow(), a failure here keeps current_show_ as it was.
bool ShowSetTables::CurrentShow(ShowEntry* out) {
  show::ShowSet* set = OpenSet();
  if (set == nullptr || current_show_ == 0) return false;
  show::ShowEntry show;
  const Status s = set->ShowAt(current_show_, &show);
  // A record deleted before the hiding began, or since, is no show.
  if (!s.ok()) {
    if (s.code() != Status::Code::kNotFound) LogFailure("show not read: " + s.ToString());
    return false;
  }
  *out = ToEntry(show);
  return true;
}

// Moves only current_show_; the session's own cursor on the shows table stays where it is.
bool ShowSetTables::FirstShow(ShowEntry* out) {
  show::ShowSet* set = OpenSet();
  if (set == nullptr) return false;
  show::ShowEntry show;
  const Status s = set->FirstShow(&show);
  if (!s.ok()) {
    current_show_ = 0;
    if (s.code() != Status::Code::kNotFound) LogFailure("shows not read: " + s.ToString());
    return false;
  }
  current_show_ = show.recno;
  *out = ToEntry(show);
  return true;
}

std::string ShowSetTables::CheckShowSet(const std::string& folder) {
  std::string error;
  if (show::CheckShowSetFolder(session_, os_, folder, &error) == show::kCheckOk) return {};
  return error;
}

// Opens through the application object when there is one, else directly in the session. The result
// is kept in open_error_ for UnusableReason(), and a success empties it.
std::string ShowSetTables::OpenShowSet(const std::string& folder) {
  media_.reset();
  load_failure_.clear();
  std::string error;
  if (app::goapp) {
    if (app::goapp->mopendatashow(folder) != show::kShowSetOpened) error = app::goapp->rcerror;
  } else if (show::OpenShowSet(session_, os_, folder, &error) == show::kShowSetOpened) {
    error.clear();
  }
  open_error_ = error;
  // The model of the set just opened (or none).
  set_frames_ = set_shows_ = nullptr;
  // With the remembered tables cleared above, OpenSet() cannot take the old model for the new set,
  // even if the new tables lie at the old addresses or the same folder is opened again.
  set_.reset();
  (void)OpenSet();
  return error;
}

Status ShowSetTables::OpenForShow(const std::string& folder_in, int idshow,
                                  std::vector<uint32_t>* frames) {
  frames->clear();
  // The separator is added for the check and the opening only; messages use the folder as given,
  // so "sets/a" fails as "sets/a: " and the reason.
  const std::string folder = os::WithSeparator(folder_in);
  const std::string check = CheckShowSet(folder);
  if (!check.empty()) return Status::InvalidArgument(folder_in + ": " + check);
  // The tool's own session, whatever the application object would open.
  std::string open_error;
  if (show::OpenShowSet(session_, os_, folder, &open_error) != show::kShowSetOpened)
    return Status::InvalidArgument(folder_in + ": " + open_error);
  bool found = false;
  for (const ShowEntry& s : Shows()) found = found || s.idshow == idshow;
  if (!found) return Status::NotFound("no show with idshow " + std::to_string(idshow));
  // Hidden frames are left out, as false is passed for include_hidden.
  const Status listed = FrameRecords(idshow, false, frames);
  if (!listed.ok()) return Status(listed.code(), folder_in + ": " + listed.text());
  return Status::Ok();
}

std::string ShowSetTables::UnusableReason() {
  const int state = show::CheckOpenShowSet(session_, os_);
  if (state == show::kOpenSetUsable) {
    // The session finds the set usable but the model did not open, so the model's error is the
    // reason.
    if (OpenSet() == nullptr && !set_error_.ok()) return set_error_.text();
    return {};
  }
  if (state == show::kOpenSetNotOpen) {
    // Opened at start-up by the application object: its message is the reason.
    if (!open_error_.empty()) return open_error_;
    // The order matters: the message of the last OpenShowSet() comes first, then the application
    // object's, and the advice for a start without a set only when neither has text.
    if (app::goapp && !app::goapp->rcerror.empty()) return app::goapp->rcerror;
    if (app::goapp && app::gcpathshowset.empty()) return kNoShowSetText;
  }
  return std::string(show::OpenShowSetStateText(state));
}

void ShowSetTables::HideDeleted() { session_.set_hide_deleted(true); }

// The values are passed along with each later LoadFrame() or PeekFrame(); frames already read keep
// what they were given.
void ShowSetTables::SetFrameDefaults(int back, int fore, bool use_for_all) {
  defaults_.rn_backcolor = back;
  defaults_.rn_forecolor = fore;
  defaults_.rluseforall = use_for_all;
}

std::string ShowSetTables::MediaFolderOf(const std::string& folder) {
  return show::FindMediaFolder(folder, os_);
}

ShowSetAccess::MediaCountJob ShowSetTables::CountMediaOf(int idshow) {
  show::ShowSet* set = OpenSet();
  if (set == nullptr) return {};
  return set->CountMediaJob(idshow);
}

show::ResolvedMedia ShowSetTables::ResolveMedia(const std::string& media_folder,
                                                const std::string& stored) {
  const std::string folder = os::WithSeparator(media_folder);
  // The open set's own resolver serves its media folder. An empty folder is kept out, so it cannot
  // match a set whose media folder is empty too.
  if (show::ShowSet* set = OpenSet();
      set != nullptr && !folder.empty() && set->media_folder() == folder)
    return set->ResolveMedia(stored);
  // One other folder is kept at a time: names from the same folder share it, and a different
  // folder replaces it.
  if (!media_ || media_->folder() != folder)
    media_ = std::make_unique<show::MediaFolder>(media_folder, os_);
  return media_->Resolve(stored);
}

}  // namespace orv::playback
