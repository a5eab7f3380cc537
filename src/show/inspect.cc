/*
 * Builds the JSON report of a show set, and a one-line summary from the counts gathered on the
 * way. InspectShowSet checks and opens the folder, then walks shows and their frames in playing
 * order, writing as it goes. Each medium is resolved in the media folder, counted in a tally and,
 * when a probe is given, asked about through Playability, which remembers verdicts and failures.
 * Read errors are written where they occur and the walk goes on; the exit status is settled only
 * after the report is complete.
 */
#include "show/inspect.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/os/json_text.h"
#include "show/frame_decoder.h"
#include "show/markup.h"
#include "show/media_names.h"
#include "show/property_string.h"
#include "show/show_set.h"
#include "show/show_set_model.h"
#include "show/text_util.h"

namespace orv::show {

namespace {

// A minimal JSON writer: objects and arrays with commas placed for us.
class Json {
 public:
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  // The comma goes before the key; after_key_ then tells the value that follows to add none.
  void Key(std::string_view key) {
    Separate();
    String(key);
    out_ += ':';
    after_key_ = true;
  }
  void Value(std::string_view s) {
    Separate();
    String(s);
  }
  // Needed for string literals: without it a const char* would pick the bool overload, as that
  // conversion ranks above one to string_view.
  void Value(const char* s) { Value(std::string_view(s)); }
  void Value(int64_t n) {
    Separate();
    out_ += std::to_string(n);
  }
  // Without this overload a uint32_t would be ambiguous between the other numeric ones.
  void Value(uint32_t n) { Value(static_cast<int64_t>(n)); }
  void Value(int n) { Value(static_cast<int64_t>(n)); }
  // JSON has no infinity or NaN, so these become null. Whole numbers below 1e15 are written
  // without a fraction or exponent (3.0 gives 3), and the limit keeps the cast within int64_t;
  // others get up to ten significant digits.
  void Value(double d) {
    Separate();
    if (!std::isfinite(d)) {
      out_ += "null";
    } else if (d == std::trunc(d) && std::fabs(d) < 1e15) {
      out_ += std::to_string(static_cast<int64_t>(d));
    } else {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.10g", d);
      out_ += buf;
    }
  }
  void Value(bool b) {
    Separate();
    out_ += b ? "true" : "false";
  }
  template <typename T>
  void Field(std::string_view key, const T& v) {
    Key(key);
    Value(v);
  }
  // Empties the writer, so it is called once, after the outermost object is closed.
  std::string take() { return std::move(out_); }

 private:
  // Separate must run before the push: the comma belongs to the enclosing level, and the new level
  // starts with no element.
  void Open(char c) {
    Separate();
    out_ += c;
    first_.push_back(true);
  }
  void Close(char c) {
    out_ += c;
    first_.pop_back();
  }
  // Runs before each key, value and opening bracket. For {"a":1,"b":2} the key "a" finds first_
  // true and clears it, 1 follows a key and adds nothing, and "b" finds it false and writes the
  // comma. At the outermost level first_ is empty and nothing is written.
  void Separate() {
    if (after_key_) {
      after_key_ = false;
      return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
  void String(std::string_view s) { os::AppendJsonString(s, &out_); }

  std::string out_;
  // One entry per open object or array: true until its first element is written.
  std::vector<bool> first_;
  bool after_key_ = false;
};

// The probe's verdicts, each file asked once, and the files that failed in
// the order they were met.
class Playability {
 public:
  explicit Playability(const MediaProbe& probe) : probe_(probe) {}
  // An empty std::function counts as false, meaning that no probe was given.
  bool on() const { return static_cast<bool>(probe_); }
  // Call only when on() is true, since calling an empty std::function throws. Verdicts are kept by
  // path alone, so `kind` counts only the first time a path is asked. The reference stays valid
  // through later calls because std::map does not move its elements.
  const ProbeVerdict& Ask(std::string_view kind, const std::string& path) {
    auto it = verdicts_.find(path);
    if (it == verdicts_.end()) {
      it = verdicts_.emplace(path, probe_(kind, path)).first;
      if (it->second.error) {
        // Reached only when a path is first met, so a failing file used by many frames is listed
        // once.
        std::vector<Failure>& list = Playable(kind) ? unplayable_ : unreadable_;
        list.push_back({std::string(kind), path, *it->second.error});
      }
    }
    return it->second;
  }
  struct Failure {
    std::string kind, path, error;
  };
  const std::vector<Failure>& unplayable() const { return unplayable_; }
  const std::vector<Failure>& unreadable() const { return unreadable_; }
  static bool Playable(std::string_view kind) { return kind == "audio" || kind == "video"; }

 private:
  // Held by reference: the probe must outlive this object.
  const MediaProbe& probe_;
  std::map<std::string, ProbeVerdict> verdicts_;
  std::vector<Failure> unplayable_, unreadable_;
};

// Writes one object into the media array the caller has open, or nothing for an empty name.
// `missing` grows with each mention, so two frames naming the same absent file add 2.
void Media(Json& j, MediaFolder& media, std::string_view kind, const std::string& stored,
           int* missing, Playability& playability, MediaTally& tally) {
  if (stored.empty()) return;
  tally.Add(kind, stored);
  const ResolvedMedia r = media.Resolve(stored);
  if (!r.exists) ++*missing;
  j.BeginObject();
  j.Field("kind", kind);
  j.Field("stored", stored);
  j.Field("path", r.path);
  j.Field("exists", r.exists);
  if (!r.exists && !r.reason.empty()) j.Field("missing_reason", r.reason);
  // Only files that exist are probed; a missing one has "exists" false and no verdict key.
  if (playability.on() && r.exists) {
    const ProbeVerdict& verdict = playability.Ask(kind, r.path);
    j.Field(Playability::Playable(kind) ? "playable" : "readable", !verdict.error.has_value());
    if (kind == "image" && !verdict.error) {
      j.Field("width", verdict.width);
      j.Field("height", verdict.height);
    }
    if (verdict.error) j.Field("probe_error", *verdict.error);
  }
  j.EndObject();
}

void FailureList(Json& j, std::string_view key, const std::vector<Playability::Failure>& list) {
  j.Key(key);
  j.BeginArray();
  for (const Playability::Failure& f : list) {
    j.BeginObject();
    j.Field("kind", f.kind);
    j.Field("path", f.path);
    j.Field("error", f.error);
    j.EndObject();
  }
  j.EndArray();
}

// The values of a frame that the player reads, under the holder's names.
void HolderValues(Json& j, const Frame& h) {
  j.Field("rcattribute", h.rcattribute);
  j.Field("rcimgfile", h.rcimgfile);
  j.Field("rcaudiofile", h.rcaudiofile);
  j.Field("rcvideofile", h.rcvideofile);
  j.Field("rctextfile", h.rctextfile);
  j.Field("rcframe", h.rcframe);
  j.Field("rctypeframe", h.rctypeframe);
  j.Field("rlblframe", h.rlblframe);
  j.Field("rnpainteffect", h.rnpainteffect);
  j.Field("rneffectdelay", h.rneffectdelay);
  j.Field("rneffectgrain", h.rneffectgrain);
  j.Field("rndelayshow", h.rndelayshow);
  j.Field("rlsoundon", h.rlsoundon);
  j.Field("rlnotstop", h.rlnotstop);
  j.Field("rldelayassound", h.rldelayassound);
  j.Field("rcaudioframe", h.rcaudioframe);
  j.Field("rcvideoframe", h.rcvideoframe);
  j.Field("rnsoundvalue", h.rnsoundvalue);
  j.Field("rcdescription", h.rcdescription);
  j.Field("rldescriptionon", h.rldescriptionon);
  j.Field("rcdescriptionfontname", h.rcdescriptionfontname);
  j.Field("rndescriptionfontsize", h.rndescriptionfontsize);
  j.Field("rldescriptionitalic", h.rldescriptionitalic);
  j.Field("rldescriptionbold", h.rldescriptionbold);
  j.Field("rnbackcolor", h.rnbackcolor);
  j.Field("rnforecolor", h.rnforecolor);
  // A scoped enum does not convert to a number by itself, so no Value overload would take it.
  j.Field("rntypesize", static_cast<int>(h.rntypesize));
  j.Field("rnmaxincr", h.rnmaxincr);
}

}  // namespace

// The report is written whole before any status is returned, so *json is filled on failure too;
// *error is set when a table is unreadable or the asked-for show is not found.
int InspectShowSet(table::Session& session, os::Os& os, const std::string& folder,
                   std::optional<int64_t> idshow, std::string* json, std::string* error,
                   const MediaProbe& probe, InspectFindings* findings) {
  Playability playability(probe);
  std::string check_text;
  const int check = CheckShowSetFolder(session, os, folder, &check_text);

  Json j;
  j.BeginObject();
  j.Field("folder", os::WithSeparator(folder));
  j.Key("check");
  j.BeginObject();
  j.Field("code", check);
  j.Field("text", check_text);
  j.EndObject();

  // The set is read as the viewer reads it, so that the report names the
  // same reasons.
  std::unique_ptr<ShowSet> set;
  // Stays empty when the folder is not found and opening is not tried; the final message then uses
  // check_text instead.
  std::string open_error;
  if (check != kCheckDirectoryNotFound) {
    const Status opened = ShowSet::Open(folder, os, &set);
    if (!opened.ok()) open_error = opened.text();
  }
  const bool opened = set != nullptr;
  j.Field("opened", opened);
  if (!opened) j.Field("open_error", open_error);
  // An index problem is only reported: it does not clear `readable` and so does not change the
  // exit status through it.
  if (opened && !set->frames_index_status().ok())
    j.Field("index_error", set->frames_index_status().ToString());

  // A table that does not open or cannot be read makes the set unusable.
  bool readable = opened;
  std::vector<ShowEntry> shows;
  if (opened) {
    const Status s = set->Shows(&shows);
    if (!s.ok()) {
      j.Field("error", s.ToString());
      readable = false;
    }
  }
  // With no show asked for there is nothing to miss, so this starts true.
  bool asked_found = !idshow.has_value();
  int missing = 0;
  // Declared before the tally, which holds a pointer to it and so must be destroyed first.
  MediaFolder media(FindMediaFolder(os::WithSeparator(folder), os), os);
  MediaTally tally(&media);
  j.Field("media_folder", media.folder());

  j.Key("shows");
  j.BeginArray();
  for (const ShowEntry& show : shows) {
    // The loop does not stop at a match, so several shows sharing an idshow are all reported.
    if (idshow && show.idshow != *idshow) continue;
    asked_found = true;
    j.BeginObject();
    j.Field("recno", show.recno);
    // Read only for its status: the values written below come from the list entry, and a show
    // whose record fails is still described.
    ShowEntry whole;
    if (const Status unreadable = set->ShowAt(show.recno, &whole); !unreadable.ok()) {
      j.Field("error", unreadable.ToString());
      readable = false;
    }
    j.Field("idshow", show.idshow);
    j.Field("name", show.name);
    j.Field("description", show.descript);
    const std::string afile = GetPrExh("AFileName", show.property);
    const std::string bgr = GetPrExh("BgrSound", show.property);
    // "AFileName" wins; "BgrSound" is used only when it is empty.
    const std::string background = afile.empty() ? bgr : afile;
    const ResolvedMedia sound = media.Resolve(background);
    j.Field("bgrsound", background);
    j.Field("bgrsound_path", sound.path);
    j.Field("bgrsound_exists", sound.exists);
    // A show without background music has nothing missing, though "bgrsound_exists" is written for
    // it too.
    if (!background.empty() && !sound.exists) ++missing;
    tally.Add("audio", background);
    if (playability.on() && !background.empty() && sound.exists) {
      const ProbeVerdict& verdict = playability.Ask("audio", sound.path);
      j.Field("bgrsound_playable", !verdict.error.has_value());
      if (verdict.error) j.Field("bgrsound_probe_error", *verdict.error);
    }
    j.Field("bgrsound_volume", TRangeSound(Value::text(GetPrExh("AVolume", show.property))));

    std::vector<uint32_t> order;
    if (const Status s = set->PlayingOrder(show.idshow, &order); !s.ok()) {
      j.Field("error", s.ToString());
      readable = false;
    }
    j.Key("frames");
    j.BeginArray();
    int position = 0;
    for (uint32_t recno : order) {
      FrameFields fields;
      int64_t frame_no = 0;
      std::string xname;
      // A record that cannot be read (a memo past the end of its file, a
      // length the engine refuses) is skipped by the viewer, with this
      // reason: the report says so, and the set fails the check.
      const Status unreadable = set->ReadFrameFields(recno, &fields, &frame_no, &xname);
      // Decoded with the built-in defaults, as there is no window here: a frame without its own
      // colours or font shows those of FrameDefaults, and "Use for all" is off.
      const Frame frame = DecodeFrame(fields, FrameDefaults());
      const bool shown = !IsNo(GetPrExhView("ShowOn", TrimBlanks(fields.property)));
      j.BeginObject();
      if (!unreadable.ok()) {
        j.Field("error", unreadable.ToString());
        readable = false;
      }
      // Hidden frames get 0 and use up no number: shown, hidden, shown gives 1, 0, 2.
      j.Field("position", shown ? ++position : 0);
      j.Field("recno", recno);
      j.Field("frame", frame_no);
      j.Field("xname", xname);
      j.Field("showon", shown);
      HolderValues(j, frame);
      // The readable text with the markup taken out; "rcdescription" above keeps the markup.
      j.Field("description", ClearText(frame.rcdescription));
      j.Key("media");
      j.BeginArray();
      Media(j, media, "image", frame.rcimgfile, &missing, playability, tally);
      Media(j, media, "audio", frame.rcaudiofile, &missing, playability, tally);
      Media(j, media, "video", frame.rcvideofile, &missing, playability, tally);
      Media(j, media, "text", frame.rctextfile, &missing, playability, tally);
      j.EndArray();
      j.EndObject();
    }
    j.EndArray();
    j.EndObject();
  }
  j.EndArray();
  j.Field("missing", missing);
  // Without a probe both keys are left out, so an empty list means that files could be asked and
  // none failed.
  if (playability.on()) {
    FailureList(j, "unplayable", playability.unplayable());
    FailureList(j, "unreadable", playability.unreadable());
  }
  j.EndObject();
  *json = j.take();
  *json += '\n';
  // Filled before the status is decided, so a caller gets the counts for a failing set too.
  if (findings != nullptr) {
    findings->opened = opened;
    findings->media = tally.take();
    findings->probed = playability.on();
    findings->unplayable = playability.unplayable().size();
    findings->unreadable = playability.unreadable().size();
  }
  // A set whose tables do not open has no shows to look for.
  if (!readable) {
    *error = opened
                 ? "a table of the show set cannot be read"
                 : "the show set does not open: " + (open_error.empty() ? check_text : open_error);
    return kInspectFailsCheck;
  }
  // False only when idshow holds a value, which makes the dereference below valid. It is tested
  // after `readable`, so a show not found because of a read error is reported as that error.
  if (!asked_found) {
    *error = "no show with idshow " + std::to_string(*idshow);
    return kInspectUsage;
  }
  // Missing or unplayable media do not count here: such a set still returns kInspectUsable, and
  // InspectFindings::complete() tells the difference.
  return check == kCheckOk ? kInspectUsable : kInspectFailsCheck;
}

std::string InspectSummary(const InspectFindings& f) {
  std::string line = MissingMediaLine(f.media);
  // An empty line is taken to mean that nothing is missing, and the total is given instead: "(1
  // file)", but "(0 files)" and "(12 files)".
  if (line.empty())
    line = "no media file is missing (" + std::to_string(f.media.files) +
           (f.media.files == 1 ? " file)" : " files)");
  if (f.probed)
    line += ", " + std::to_string(f.unplayable) + " cannot be played, " +
            std::to_string(f.unreadable) + " cannot be read";
  return line;
}

}  // namespace orv::show
