#include "player/showset_tables.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "player/sequencer.h"
#include "show/property_string.h"
#include "show/show_set.h"

namespace orv::player {
namespace {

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

std::string Trimmed(std::string s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

ShowSetTables::ShowSetTables(table::Session& session, os::Os& os)
    : session_(session), os_(os), holder_(session, os) {
  holder_.set_host(this);
  holder_.rntypearr = 1;  // frames come from the show set's frames table
  holder_.rlshow = true;
}

bool ShowSetTables::rluseforall() const { return seq_ != nullptr && seq_->rluseforall; }

int ShowSetTables::FirstFrameShow() {
  table::Cursor* frames = session_.Find(show::kFramesAlias);
  if (frames == nullptr) return 0;
  const std::string order = frames->order();
  const uint32_t recno = frames->recno();
  int idshow = 0;
  if (!frames->SetOrder(show::kPlayingOrderTag).ok()) (void)frames->SetOrder("");
  if (frames->GoTop().ok() && !frames->eof()) idshow = static_cast<int>(IntegerField(*frames, "idshow"));
  (void)frames->SetOrder(order);
  if (recno >= 1 && recno <= frames->record_count()) (void)frames->GoTo(recno);
  return idshow;
}

// Preview: every frame of the show, deleted ones too, by frame number and
// then record number (the order of the tag `id` within one show).
static std::vector<uint32_t> AllFramesOfShow(table::Cursor& frames, int idshow) {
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
  if (!show::FramesInPlayingOrder(session_, idshow, &ordered).ok()) return {};
  std::vector<uint32_t> out;
  for (uint32_t recno : ordered) {
    bool deleted = false;
    if (!frames->file().IsDeleted(recno, &deleted).ok() || deleted) continue;
    const int field = frames->file().FieldIndex("property");
    Value property;
    if (field >= 0 && frames->file().Read(recno, field, &property).ok() &&
        show::GetPrExh("ShowOn", property.text_or_bytes()) == "No")
      continue;
    out.push_back(recno);
  }
  return out;
}

bool ShowSetTables::LoadFrame(uint32_t recno, LoadedFrame* out) {
  holder_.mgetprop(recno);
  out->rndelayshow = static_cast<int>(std::lround(holder_.rndelayshow));
  out->rldescriptionon = holder_.rldescriptionon;
  out->rcdescription = holder_.rcdescription;
  out->rnpainteffect = static_cast<int>(holder_.rnpainteffect);
  out->rcattribute = holder_.rcattribute;
  out->rcimgfile = holder_.rcimgfile;
  out->rctextfile = holder_.rctextfile;
  out->rcaudiofile = holder_.rcaudiofile;
  out->rcaudioframe = holder_.rcaudioframe;
  out->rcvideofile = holder_.rcvideofile;
  out->rcvideoframe = holder_.rcvideoframe;
  out->rlnotstop = holder_.rlnotstop;
  out->rldelayassound = holder_.rldelayassound;
  out->rnsoundvalue = static_cast<int>(holder_.rnsoundvalue);
  out->ole_object.clear();
  if (holder_.rcattribute.find('O') != std::string::npos) {
    table::Cursor* frames = session_.Find(show::kFramesAlias);
    const int field = frames ? frames->file().FieldIndex("ole_object") : -1;
    Value bytes;
    if (field >= 0 && frames->file().Read(recno, field, &bytes).ok())
      out->ole_object = bytes.text_or_bytes();
  }
  out->rlsoundon = holder_.rlsoundon;
  out->rnbackcolor = static_cast<int>(holder_.rnbackcolor);
  out->rnforecolor = static_cast<int>(holder_.rnforecolor);
  out->rcdescriptionfontname =
      holder_.rcdescriptionfontname.empty() ? "Arial" : holder_.rcdescriptionfontname;
  out->rndescriptionfontsize = static_cast<int>(std::lround(holder_.rndescriptionfontsize));
  if (out->rndescriptionfontsize <= 0) out->rndescriptionfontsize = 15;
  out->rldescriptionitalic = holder_.rldescriptionitalic;
  out->rldescriptionbold = holder_.rldescriptionbold;
  out->rcframe = holder_.rcframe;
  out->rctypeframe = holder_.rctypeframe;
  out->rlblframe = holder_.rlblframe;
  out->rneffectdelay = static_cast<int>(holder_.rneffectdelay);
  out->rneffectgrain = static_cast<int>(holder_.rneffectgrain);
  out->rntypesize = static_cast<int>(holder_.rntypesize);
  out->rnmaxincr = static_cast<int>(holder_.rnmaxincr);
  return true;
}

bool ShowSetTables::ReadShow(table::Cursor& shows, ShowEntry* out) {
  if (shows.eof() || shows.recno() == 0) return false;
  out->idshow = static_cast<int>(IntegerField(shows, "idshow"));
  out->name = Trimmed(TextField(shows, "name"));
  out->descript = TextField(shows, "descript");
  out->property = TextField(shows, "property");
  return true;
}

ShowMusic ShowSetTables::SelectShow(int idshow) {
  ShowMusic music;
  table::Cursor* shows = session_.Find(show::kShowsAlias);
  if (shows == nullptr) return music;
  ShowEntry current;
  bool found = ReadShow(*shows, &current) && current.idshow == idshow;
  if (!found && shows->GoTop().ok()) {
    while (!shows->eof()) {
      if (IntegerField(*shows, "idshow") == idshow) {
        found = ReadShow(*shows, &current);
        break;
      }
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

std::vector<ShowEntry> ShowSetTables::Shows() {
  std::vector<show::ShowEntry> listed;
  std::vector<ShowEntry> out;
  if (!show::ListShows(session_, &listed).ok()) return out;
  for (const show::ShowEntry& s : listed)
    out.push_back({static_cast<int>(s.idshow), s.name, s.descript, s.property});
  return out;
}

bool ShowSetTables::CurrentShow(ShowEntry* out) {
  table::Cursor* shows = session_.Find(show::kShowsAlias);
  return shows != nullptr && ReadShow(*shows, out);
}

bool ShowSetTables::FirstShow(ShowEntry* out) {
  table::Cursor* shows = session_.Find(show::kShowsAlias);
  return shows != nullptr && shows->GoTop().ok() && ReadShow(*shows, out);
}

std::string ShowSetTables::CheckShowSet(const std::string& folder) {
  if (holder_.mcheckshowset(folder) == 0) return {};
  return holder_.rcerror;
}

void ShowSetTables::OpenShowSet(const std::string& folder) {
  if (app::goapp) {
    app::goapp->mopendatashow(folder);
  } else {
    std::string error;
    show::OpenShowSet(session_, os_, folder, &error);
  }
}

void ShowSetTables::HideDeleted() { session_.set_hide_deleted(true); }

void ShowSetTables::SetDefaultColors(int back, int fore) {
  holder_.rn_backcolor = back;
  holder_.rn_forecolor = fore;
}

bool ShowSetTables::FileExists(const std::string& path) { return os_.FileExists(path); }

}  // namespace orv::player
