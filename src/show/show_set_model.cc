/*
 * Reads one show set through a table session that the object owns, and turns records into shows,
 * music settings, ordered frame lists and decoded frames. Open must succeed first: it opens both
 * tables and stores the field numbers of the frames table, and the other methods rely on both. The
 * show and frame listings refresh their table, then collect records here or through the shared
 * session routines ListShows and FramesInPlayingOrder. Single frames go through ReadFields, which
 * fills the shared buffer values_, and then through DecodeFrame.
 */
#include "show/show_set_model.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/table/index.h"
#include "show/property_string.h"
#include "show/text_util.h"

namespace orv::show {

namespace {

table::OpenOptions SharedReadOnly() {
  table::OpenOptions o;
  o.exclusive = false;
  o.read_only = true;
  return o;
}

// The engine's reason for a record, after the table and the record.
Status RecordFailure(const table::TableFile& file, uint32_t recno, const Status& s) {
  // The engine's code is kept and only the text grows, so a caller can still branch on the kind of
  // failure.
  return Status(s.code(),
                file.path() + ", record " + std::to_string(recno) + " cannot be read: " + s.text());
}

}  // namespace

// media_ is built from folder_ because the parameter has been moved from by then. This depends on
// folder_ being declared before media_ in the class. The Os object is held by pointer and must
// outlive the set.
ShowSet::ShowSet(std::string folder, os::Os& os)
    : folder_(std::move(folder)), os_(&os), media_(FindMediaFolder(folder_, os), os) {}

ShowSet::~ShowSet() = default;

// The result is handed over only at the very end, so after a failure the caller holds a null
// pointer and the half-built set is destroyed with whatever table did open.
Status ShowSet::Open(const std::string& folder_in, os::Os& os, std::unique_ptr<ShowSet>* out) {
  out->reset();
  const std::string folder = os::WithSeparator(folder_in);
  if (folder.empty()) return Status::InvalidArgument("no show-set folder given");
  if (!os.FolderExists(folder)) {
    const std::string too_long = os.NameTooLong(folder);
    return Status::NotFound(too_long.empty() ? folder + ": the show set's folder does not exist"
                                             : too_long);
  }
  std::unique_ptr<ShowSet> set(new ShowSet(folder, os));
  std::string reasons;
  Status first;
  // The loop goes on after a failure so that one call reports both tables. If both fail, the text
  // is "frames reason; shows reason" and the code is that of the frames table, which is tried
  // first.
  for (const auto& [file, alias] :
       {std::pair{kFramesTableFile, kFramesAlias}, std::pair{kShowsTableFile, kShowsAlias}}) {
    const std::string path = folder + std::string(file);
    // Something that is there but no ordinary file (a FIFO, a link to a
    // device) goes to the engine, whose reason says what it is.
    const bool there = os.FileExists(path) || !os.RealPath(path).empty();
    Status s = there ? set->session_.Use(path, std::string(alias), SharedReadOnly())
                     : Status::NotFound(path + ": file not found");
    if (s.ok()) continue;
    // The text must be taken before the next line moves the status away.
    reasons += (reasons.empty() ? "" : "; ") + s.text();
    if (first.ok()) first = std::move(s);
  }
  if (!reasons.empty()) return Status(first.code(), reasons);
  // The records' own marks are read wherever it matters; hiding them keeps
  // the cursor walks of the first frame to the records that play.
  set->session_.set_hide_deleted(true);
  const table::TableFile& frames = set->frames();
  // A missing field gives a negative number, which does not fail the opening. Code that uses these
  // numbers has to test for it before reading.
  set->property_ = frames.FieldIndex("property");
  set->descript_ = frames.FieldIndex("descript");
  set->ole_object_ = frames.FieldIndex("ole_object");
  set->idshow_ = frames.FieldIndex("idshow");
  set->frame_ = frames.FieldIndex("frame");
  set->xname_ = frames.FieldIndex("xname");
  // An index that opened well but lacks the playing-order tag gets a reason of its own; otherwise
  // the engine's status is passed on. Neither stops the opening, since FramesInPlayingOrder can
  // sort by the fields instead.
  if (frames.index_status().ok() && frames.has_structural_index() &&
      !table::HasTag(set->frames(), kPlayingOrderTag))
    set->index_status_ = Status::NotFound(frames.path() + ": the index has no tag \"" +
                                          std::string(kPlayingOrderTag) + "\"");
  else
    set->index_status_ = frames.index_status();
  *out = std::move(set);
  return Status::Ok();
}

// Find is dereferenced untested here and in shows(), because Open gives out a set only when both
// aliases are open.
table::TableFile& ShowSet::frames() { return session_.Find(kFramesAlias)->file(); }
table::TableFile& ShowSet::shows() { return session_.Find(kShowsAlias)->file(); }

const Status& ShowSet::frames_index_status() const { return index_status_; }

Status ShowSet::RefreshShows() { return shows().Refresh(); }

Status ShowSet::CheckUsable() {
  Status s = RefreshShows();
  if (!s.ok()) return s;
  uint32_t live = 0;
  // Only the status of this count matters. CheckOpenShowSet answers kOpenSetNoShows both for a
  // failed count and for a count of 0, so without this step an unreadable table would be reported
  // as an empty one.
  s = session_.Find(kShowsAlias)->CountUndeleted(&live);
  if (!s.ok()) return s;
  const int state = CheckOpenShowSet(session_, *os_);
  const std::string text(OpenShowSetStateText(state));
  switch (state) {
    case kOpenSetUsable:
      return Status::Ok();
    case kOpenSetNoShows:
      return Status::NotFound(text + ": " + shows().path() + " holds no show that is not deleted");
    case kOpenSetNoMediaFolder:
      return Status::NotFound(text + ": " + folder_ + " has no media folder " +
                              std::string(kMediaFolderName));
    // The folder is looked up again, as CheckOpenShowSet has just done, instead of naming the one
    // found at opening.
    case kOpenSetMediaFolderEmpty:
      return Status::NotFound(text + ": " + FindMediaFolder(folder_, *os_) + " holds no file");
    default:
      return Status::NotFound(text + ": " + folder_);
  }
}

Status ShowSet::Shows(std::vector<ShowEntry>* out) {
  out->clear();
  Status s = RefreshShows();
  if (!s.ok()) return s;
  return ListShows(session_, out);
}

Status ShowSet::ReadShow(uint32_t recno, ShowEntry* out) {
  const table::TableFile& file = shows();
  // Record numbers start at 1, so 0 is refused as well. There is no refresh here: the range is
  // that of the table as last read.
  if (recno < 1 || recno > file.record_count())
    return Status::NotFound(file.path() + ": record " + std::to_string(recno) +
                            " is out of range 1.." + std::to_string(file.record_count()));
  bool deleted = false;
  Status s = file.IsDeleted(recno, &deleted);
  if (!s.ok()) return RecordFailure(file, recno, s);
  if (deleted)
    return Status::NotFound(file.path() + ", record " + std::to_string(recno) + " is deleted");
  // The fields as ListShows reads them.
  ShowEntry e;
  // ListShows ignores this status and lists the show with empty fields; here one unreadable field
  // fails the call and leaves the caller's entry untouched. A field the table lacks is no failure.
  s = ReadShowRecord(file, recno, &e);
  if (!s.ok()) return RecordFailure(file, recno, s);
  *out = std::move(e);
  return Status::Ok();
}

Status ShowSet::ShowAt(uint32_t recno, ShowEntry* out) { return ReadShow(recno, out); }

Status ShowSet::FirstShow(ShowEntry* out) {
  std::vector<ShowEntry> all;
  Status s = Shows(&all);
  if (!s.ok()) return s;
  if (all.empty()) return Status::NotFound(shows().path() + ": no show that is not deleted");
  *out = std::move(all.front());
  return Status::Ok();
}

Status ShowSet::FindShow(int64_t idshow, ShowEntry* out) {
  std::vector<ShowEntry> all;
  Status s = Shows(&all);
  if (!s.ok()) return s;
  for (ShowEntry& e : all) {
    // With duplicate numbers the lowest record wins. A show whose number is missing, unreadable or
    // not numeric is listed as 0, so a search for 0 can find it.
    if (e.idshow != idshow) continue;
    *out = std::move(e);
    return Status::Ok();
  }
  return Status::NotFound(shows().path() + ": no show " + std::to_string(idshow));
}

ShowMusic ShowSet::MusicOf(const ShowEntry& show) {
  ShowMusic music;
  music.exists = true;
  music.file = GetPrExh("AFileName", show.property);
  music.volume =
      static_cast<int>(std::lround(TRangeSound(Value::text(GetPrExh("AVolume", show.property)))));
  return music;
}

Status ShowSet::Music(int64_t idshow, ShowMusic* out) {
  ShowEntry show;
  Status s = FindShow(idshow, &show);
  // A show that does not exist is an ordinary answer, given as a default ShowMusic with Ok. Other
  // failures still reach the caller.
  if (s.code() == Status::Code::kNotFound) {
    *out = ShowMusic();
    return Status::Ok();
  }
  if (!s.ok()) return s;
  *out = MusicOf(show);
  return Status::Ok();
}

Status ShowSet::FirstFrameShow(int64_t* idshow) {
  *idshow = 0;
  table::Cursor* c = session_.Find(kFramesAlias);
  // The order has to be set before GoTop, which picks the first record of the current order.
  // Deleted frames are passed over because Open made the session hide them.
  if (!c->SetOrder(kPlayingOrderTag).ok()) (void)c->SetOrder("");
  Status s = c->GoTop();
  if (!s.ok()) return s;
  // An empty table or a missing idshow field leaves the result at 0 with Ok, so 0 means no frame,
  // not an error.
  if (c->eof() || idshow_ < 0) return Status::Ok();
  Value v;
  s = c->Get(idshow_, &v);
  if (!s.ok()) return RecordFailure(c->file(), c->recno(), s);
  *idshow = static_cast<int64_t>(v.to_double());
  return Status::Ok();
}

// Deletion marks are deliberately not tested, since the preview wants every frame. Records are
// appended, so the caller clears the list first.
Status ShowSet::AllFramesOfShow(int64_t idshow, std::vector<uint32_t>* out) {
  const table::TableFile& file = frames();
  if (idshow_ < 0 || frame_ < 0) return Status::Corrupt(file.path() + ": no field idshow or frame");
  std::vector<std::pair<double, uint32_t>> found;
  for (uint32_t recno = 1; recno <= file.record_count(); ++recno) {
    Value show_value, frame_value;
    Status s = file.Read(recno, idshow_, &show_value);
    // One unreadable record fails the whole list, so a gap is never passed off as a complete show.
    if (!s.ok()) return RecordFailure(file, recno, s);
    if (static_cast<int64_t>(show_value.to_double()) != idshow) continue;
    s = file.Read(recno, frame_, &frame_value);
    if (!s.ok()) return RecordFailure(file, recno, s);
    found.emplace_back(frame_value.to_double(), recno);
  }
  // Pairs compare by frame number, then by record number: frame 2 in record 3, frame 1 in record 7
  // and frame 1 in record 5 come out as records 5, 7, 3.
  std::sort(found.begin(), found.end());
  for (const auto& [frame, recno] : found) out->push_back(recno);
  return Status::Ok();
}

Status ShowSet::FramesOf(int64_t idshow, bool include_hidden, std::vector<uint32_t>* out) {
  out->clear();
  // Frames appended or a table cut short since the last look are seen.
  Status s = frames().Refresh();
  if (!s.ok()) return s;
  if (include_hidden) return AllFramesOfShow(idshow, out);
  std::vector<uint32_t> ordered;
  s = FramesInPlayingOrder(session_, idshow, &ordered);
  if (!s.ok()) return s;
  // This filter is the only difference from PlayingOrder, which returns the ordered list with the
  // "ShowOn" frames still in it.
  return Shown(ordered, out);
}

Status ShowSet::PlayingOrder(int64_t idshow, std::vector<uint32_t>* out) {
  out->clear();
  Status s = frames().Refresh();
  if (!s.ok()) return s;
  return FramesInPlayingOrder(session_, idshow, out);
}

Status ShowSet::Shown(const std::vector<uint32_t>& ordered, std::vector<uint32_t>* out) {
  const table::TableFile& file = frames();
  for (uint32_t recno : ordered) {
    bool deleted = false;
    const Status s = file.IsDeleted(recno, &deleted);
    if (!s.ok()) return RecordFailure(file, recno, s);
    if (deleted) continue;
    // A property that cannot be read keeps its frame in the list: reading
    // the frame reports it, and the frame is skipped then.
    Value property;
    // Only the exact text "No" hides a frame. Without a property field, or with any other value,
    // the frame stays.
    if (property_ >= 0 && file.Read(recno, property_, &property).ok() &&
        GetPrExh("ShowOn", property.text_or_bytes()) == "No")
      continue;
    out->push_back(recno);
  }
  return Status::Ok();
}

Status ShowSet::ReadFrameFields(uint32_t recno, FrameFields* out, int64_t* frame_no,
                                std::string* xname) {
  return ReadFields(recno, /*afresh=*/true, out, frame_no, xname);
}

Status ShowSet::ReadFields(uint32_t recno, bool afresh, FrameFields* out, int64_t* frame_no,
                           std::string* xname) {
  table::TableFile& file = frames();
  // A frame played is read afresh: what changed since the set was opened (a
  // file cut short, another program's edit) is seen, not hidden by the
  // engine's caches.
  Status s = afresh ? file.Refresh() : Status::Ok();
  if (!s.ok()) return s;
  // The range is tested after the refresh because the table may have become shorter since the
  // caller got its record number.
  if (recno < 1 || recno > file.record_count())
    return Status::InvalidArgument(file.path() + ": record " + std::to_string(recno) +
                                   " is out of range 1.." + std::to_string(file.record_count()));
  bool deleted = false;
  // values_ is indexed by field number and overwritten by the next call. The deletion mark is read
  // but does not refuse the record, as preview lists may contain deleted frames.
  s = file.ReadRecord(recno, &values_, &deleted);
  if (!s.ok()) {
    // For the reports: the frame's number and name when they can be read.
    Value v;
    // Single fields may still be readable when the whole record is not, so each is tried alone and
    // falls back to 0 or an empty name. The frame fields in out stay untouched.
    if (frame_no != nullptr)
      *frame_no = frame_ >= 0 && file.Read(recno, frame_, &v).ok()
                      ? static_cast<int64_t>(v.to_double())
                      : 0;
    if (xname != nullptr)
      *xname = xname_ >= 0 && file.Read(recno, xname_, &v).ok()
                   ? std::string(TrimBlanks(v.text_or_bytes()))
                   : std::string();
    return RecordFailure(file, recno, s);
  }
  // A field the table lacks reads as empty text; the test also keeps a negative number from being
  // used as an index.
  auto text = [&](int field) {
    return field >= 0 ? values_[static_cast<size_t>(field)].text_or_bytes() : std::string();
  };
  out->property = text(property_);
  out->descript = text(descript_);
  out->ole_object = ole_object_ >= 0 ? values_[static_cast<size_t>(ole_object_)] : Value();
  if (frame_no != nullptr)
    *frame_no =
        frame_ >= 0 ? static_cast<int64_t>(values_[static_cast<size_t>(frame_)].to_double()) : 0;
  if (xname != nullptr) *xname = std::string(TrimBlanks(text(xname_)));
  return Status::Ok();
}

Status ShowSet::ReadFrame(uint32_t recno, const FrameDefaults& defaults, Frame* out) {
  FrameFields fields;
  Status s = ReadFrameFields(recno, &fields);
  if (!s.ok()) return s;
  *out = DecodeFrame(fields, defaults);
  return Status::Ok();
}

// Without a refresh the content may be older than the file, which is acceptable for a look ahead
// but not for the frame being played.
Status ShowSet::PeekFrame(uint32_t recno, const FrameDefaults& defaults, Frame* out) {
  FrameFields fields;
  Status s = ReadFields(recno, /*afresh=*/false, &fields, nullptr, nullptr);
  if (!s.ok()) return s;
  *out = DecodeFrame(fields, defaults);
  return Status::Ok();
}

ResolvedMedia ShowSet::ResolveMedia(std::string_view stored) { return media_.Resolve(stored); }

ShowSet::MediaCountJob ShowSet::CountMediaJob(int64_t idshow) const {
  // The pointer is copied to a local so that the job captures no reference to this object. The job
  // may then outlive the set, but not the Os object.
  os::Os* os = os_;
  return [folder = folder_, idshow, os](const std::atomic<bool>& cancel) {
    return CountShowMedia(folder, idshow, *os, &cancel);
  };
}

}  // namespace orv::show
