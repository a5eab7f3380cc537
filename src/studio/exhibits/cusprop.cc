/*
 * Fills the holder's public fields from one table record and, in a full exhibit load, writes
 * embedded media to disk on the way. mgetprop branches on rlshow: a show-set frame goes straight
 * to msprop, an exhibit through mgetproperty, which resets the fields, runs msprop for the options
 * and ExhibitMedia for files and pictures. mgetpropshow and mgetpropshowr start from a frame, load
 * its exhibit and then run msprop again. The steps share the session's cursors and selected table,
 * so the order of moves matters, and rlshow, rntypearr and the folder settings have to be set
 * before a load.
 */
#include "studio/exhibits/cusprop.h"

#include "app/globals.h"
#include "app/presenter.h"
#include "platform/os/file_store.h"
#include "show/media_names.h"
#include "show/property_string.h"
#include "show/show_set.h"
#include "show/text_util.h"
#include "studio/exhibits/embedded_names.h"
#include "studio/exhibits/show_records.h"

namespace orv::show {

namespace {

using table::Cursor;

bool LogicalField(const Cursor& c, std::string_view name) {
  Value v;
  return c.Get(name, &v).ok() && v.kind() == Value::Kind::Logical && v.as_logical();
}

bool Has(std::string_view letters, char c) { return letters.find(c) != std::string_view::npos; }

}  // namespace

cusprop::cusprop(table::Session& session, os::Os& os) : session_(&session), os_(&os) {}

int cusprop::Message(const std::string& text, const std::string& title, int type) {
  return app::presenter().Message({text, title, type, 0});
}

void cusprop::Init(bool app_exists, const std::string& app_image_directory,
                   const std::string& path_graphics) {
  if (app_exists) {
    rcimagedirectory = os::WithSeparator(app_image_directory);
    rcimgpath = os::WithSeparator(path_graphics);
  }
  rn_backcolor = 0;
  rn_forecolor = 65535;
}

// Follows rntypearr to all three tables, whereas ExhibitSourceAlias never names the show set's
// frames table. With kShowSetFrames mgetproperty therefore positions the exhibits table while
// msprop reads the options from the frame.
std::string_view cusprop::SourceAlias() const {
  if (rntypearr == SourceTable::kWorkingFrames) return kWorkingFramesAlias;
  if (rntypearr == SourceTable::kShowSetFrames) return kFramesAlias;
  return kExhibitsAlias;
}

std::string_view cusprop::ExhibitSourceAlias() const {
  return rntypearr == SourceTable::kWorkingFrames ? kWorkingFramesAlias : kExhibitsAlias;
}

Cursor* cusprop::SelectSource() {
  if (!session_->Select(SourceAlias()).ok()) return nullptr;
  return session_->Selected();
}

void cusprop::mgetprop(uint32_t recno, bool quick) {
  quick_load_ = quick;
  if (rlshow) {
    frame_read_error.clear();
    Cursor* frames = session_->Find(kFramesAlias);
    if (frames == nullptr) return;
    if (recno == 0) recno = OnRecord(*frames) ? frames->recno() : 1;
    (void)session_->Select(kFramesAlias);
    table::Status s = frames->GoTo(recno);
    if (!s.ok()) {
      // The fields still hold the previous load here, so the caller has to look at
      // frame_read_error before using them.
      frame_read_error = s.text();
      return;
    }
    // A record that cannot be read whole (its table or memo file shrank or
    // changed since the set was opened) still loads as far as it reads, for
    // the reports; the failure is told, and the player does not play it.
    s = CheckRecordReadable(frames->file(), recno);
    if (!s.ok()) frame_read_error = s.text();
    // msprop chooses its table by rntypearr and not by rlshow, so show-set mode needs rntypearr at
    // kShowSetFrames; otherwise it reads another table than the one positioned above.
    msprop();
    return;
  }
  Cursor* source = session_->Find(ExhibitSourceAlias());
  if (recno == 0 && source != nullptr && OnRecord(*source)) recno = source->recno();
  mgetproperty(recno);
  quick_load_ = false;
}

void cusprop::msprop() {
  Cursor* cursor = SelectSource();
  if (cursor == nullptr || !OnRecord(*cursor)) return;
  const std::string property = Field(*cursor, "property");

  if (rlshow) {
    rcaudiofile = GetPrExh("AFileName", property);
    rcvideofile = GetPrExh("VFileName", property);
    rctextfile = GetPrExh("TFileName", property);
    rcimgfile = GetPrExh("IFileName", property);
    // One letter is added per medium, so audio and a picture give "AI"; "E" marks a frame with
    // none. File names are taken as stored, without a look at the disk.
    rcattribute.clear();
    if (!rcaudiofile.empty()) rcattribute += 'A';
    if (!rcvideofile.empty()) rcattribute += 'V';
    if (!rctextfile.empty()) rcattribute += 'T';
    if (!rcimgfile.empty()) rcattribute += 'I';
    if (!FieldEmpty(*cursor, "ole_object")) rcattribute += 'O';
    if (rcattribute.empty()) rcattribute = "E";
  } else {
    if (rntypearr == SourceTable::kWorkingFrames) {
      primary_mark.clear();
      rctypeexhibit = "_";
    } else {
      const bool focus = host_ != nullptr && host_->rcfocus() == "_";
      primary_mark = LogicalField(*cursor, "primary") && focus ? "* " : "";
      rctypeexhibit = std::string(TrimBlanks(Field(*cursor, "rltype")));
    }
    rcframe = GetPrExh("frame", property);
    rcstring = std::string(TrimBlanks(Field(*cursor, "xname")));
    rlshowon = !IsNo(GetPrExhView("ShowOn", property));
  }
  if (quick_load_) return;
  ReadOptions(*cursor, property);
}

// Zero or empty stands for "not set" where a fallback exists: ShowEffect 0 becomes 1000,
// EffectGrain below 1 becomes 20, and an empty font name or a size of 0 takes the show-wide
// setting. EffectDelay and DelayShow have no fallback and become 0 when they hold no number.
void cusprop::ReadOptions(Cursor& cursor, std::string_view property) {
  rcframe = GetPrExh("frame", property);
  rctypeframe = GetPrExh("TypeFrame", property);
  rlblframe = IsYes(GetPrExhView("BlinkFrame", property));
  rnpainteffect = ReadInteger(GetPrExhView("ShowEffect", property));
  if (rnpainteffect == 0) rnpainteffect = 1000;
  rneffectdelay = ReadInteger(GetPrExhView("EffectDelay", property));
  rneffectgrain = ReadInteger(GetPrExhView("EffectGrain", property));
  if (rneffectgrain < 1) rneffectgrain = 20;
  rndelayshow = ReadNumber(GetPrExhView("DelayShow", property));
  rlsoundon = IsYes(GetPrExhView("SoundOn", property));
  rlnotstop = IsYes(GetPrExhView("NotStop", property));
  rcaudioframe = GetPrExh("AFrame", property);
  rcvideoframe = GetPrExh("Vframe", property);
  rldelayassound = !IsNo(GetPrExhView("DelayAsSound", property));
  rcproperty = std::string(TrimBlanks(property));
  rcdescription = std::string(TrimBlanks(Field(cursor, "descript")));
  rccaption = rntypearr == SourceTable::kExhibits
                  ? std::string(TrimBlanks(Field(cursor, "caption")))
                  : std::string();
  rldescriptionon = !IsNo(GetPrExhView("DescriptionOn", property));
  rcdescriptionfontname = GetPrExh("DFontName", property);
  if (rcdescriptionfontname.empty()) rcdescriptionfontname = rc_descriptionfontname;
  rndescriptionfontsize = ReadNumber(GetPrExhView("DFontSize", property));
  if (rndescriptionfontsize == 0) rndescriptionfontsize = rn_descriptionfontsize;
  // The host can force the show-wide colours on the frame. Otherwise emptiness is tested on the
  // text, not the number, so that a stored colour "0" is kept and not taken for a missing one.
  const bool use_for_all = host_ != nullptr && host_->rluseforall();
  const std::string_view back = GetPrExhView("BackColor", property);
  rnbackcolor = use_for_all || back.empty() ? rn_backcolor : ReadInteger(back);
  const std::string_view fore = GetPrExhView("ForeColor", property);
  rnforecolor = use_for_all || fore.empty() ? rn_forecolor : ReadInteger(fore);
  rldescriptionitalic = IsYes(GetPrExhView("DItalic", property));
  rldescriptionbold = IsYes(GetPrExhView("DBold", property));
  ReadSizeAndVolume(property);
}

// Out-of-range values are replaced rather than clamped. MaxIncr "2.7" gives 2 but "12" gives 1;
// SoundValue "-600" gives -600 but "-3000" gives -1500.
void cusprop::ReadSizeAndVolume(std::string_view property) {
  rntypesize = ReadNumber(GetPrExhView("TypeSize", property)) == 2 ? PictureFit::kEnlargementLimit
                                                                   : PictureFit::kFit;
  const double incr = ReadNumber(GetPrExhView("MaxIncr", property));
  rnmaxincr = incr >= 1 && incr <= 10 ? static_cast<int64_t>(incr) : 1;
  const std::string_view sound = GetPrExhView("SoundValue", property);
  const double volume = ReadNumber(sound);
  // Emptiness needs its own test: ReadNumber gives 0 for an empty text, and 0 lies inside the
  // accepted range, so a missing volume would otherwise become 0 and not -1500.
  rnsoundvalue =
      !sound.empty() && volume >= -2500 && volume <= 0 ? static_cast<int64_t>(volume) : -1500;
}

std::string cusprop::WriteEmbedded(const std::string& name, const std::string& bytes) {
  // A file that exists already is kept, whatever it holds.
  if (!os_->FileExists(name)) (void)os::WriteWholeFile(name, bytes);
  return name;
}

// Leaves the cursor on the exhibit found and puts back the order that was set before. On failure
// the cursor may have moved, so a caller that needs its old record has to go back to it.
bool cusprop::SeekExhibit(Cursor& exhibits, int64_t idexhibit) {
  const std::string saved_order = exhibits.order();
  bool found = false;
  uint32_t reached = 0;
  if (exhibits.SetOrder(kExhibitTag).ok()) {
    if (exhibits.Seek(Value::integer(idexhibit), &found, /*exact=*/true).ok() && found) {
      reached = exhibits.recno();
    }
    (void)exhibits.SetOrder(saved_order);
  } else {
    // No tag: the same lookup by a scan.
    for (uint32_t r = 1; r <= exhibits.record_count() && reached == 0; ++r) {
      if (exhibits.GoTo(r).ok() && !exhibits.Deleted() &&
          IntField(exhibits, "idexhibit") == idexhibit) {
        reached = r;
      }
    }
  }
  if (reached == 0) return false;
  // GoTo comes last, so that the final position does not depend on where the change of order or
  // the scan left the cursor.
  return exhibits.GoTo(reached).ok();
}

void cusprop::mgetproperty(uint32_t recno) {
  // Exhibit mode loads from the exhibits table unless the working table is
  // the source.
  const std::string_view alias = ExhibitSourceAlias();
  Cursor* source = session_->Select(alias).ok() ? session_->Selected() : nullptr;
  // The fields are cleared before the record number is checked, so a load that stops with
  // load_error cannot show the last record's media, name or description. The defaults matter in a
  // quick load too, where ReadOptions does not run: rndelayshow then stays 2.
  rcfilenotfound.clear();
  rcinotfound.clear();
  rcanotfound.clear();
  rcvnotfound.clear();
  rctnotfound.clear();
  load_error.clear();
  rcimgfile.clear();
  rcstring.clear();
  rcattribute.clear();
  rccaption.clear();
  rcframe.clear();
  rctypeframe.clear();
  rcaudiofile.clear();
  rcvideofile.clear();
  rctextfile.clear();
  rcdescription.clear();
  rctypeexhibit.clear();
  rcreference.clear();
  primary_mark.clear();
  rnrecnoi = 0;
  rnidref = 0;
  rnidexhibit = 0;
  rnbackcolor = 0;
  rndelayshow = 2;
  rnpainteffect = 1000;
  rldescriptionon = false;
  rlsoundon = false;
  rlshowon = false;
  rlblframe = false;

  if (recno == 0) {
    load_error = "empty tnRecNoI";
    return;
  }
  if (source == nullptr || recno > source->record_count()) {
    load_error = "Error count of records";
    return;
  }
  if (!source->GoTo(recno).ok()) {
    load_error = "Error count of records";
    return;
  }
  msprop();
  rnrecnoi = source->recno();
  rnidexhibit = IntField(*source, "idexhibit");
  rcreference = rntypearr == SourceTable::kExhibits ? Field(*source, "reference") : std::string();
  const std::string property = Field(*source, "property");
  // msprop skips size and volume in a quick load and may have read a frame instead of the exhibit,
  // so both are taken from the source record here.
  ReadSizeAndVolume(property);
  ExhibitMedia(*source, rnrecnoi);
  (void)session_->Select(source->alias());
}

void cusprop::ExhibitMedia(Cursor& source, uint32_t loaded) {
  const bool working = rntypearr == SourceTable::kWorkingFrames;
  const std::string tmp = rctmpexhibit;
  const std::string type = std::string(TrimBlanks(Field(source, "rltype")));
  const std::string property = Field(source, "property");

  struct Kind {
    const char* data_field;
    EmbeddedKind prefix;
    const char* extension_key;
    char embedded_letter;
    char file_letter;
    const char* file_field;
    std::string* out;
    std::string* not_found;
  };
  const Kind kinds[] = {
      {"audio", EmbeddedKind::kAudio, "FormatAudio", 'a', 'A', "afilename", &rcaudiofile,
       &rcanotfound},
      {"video", EmbeddedKind::kVideo, "FormatVideo", 'v', 'V', "vfilename", &rcvideofile,
       &rcvnotfound},
      {"text", EmbeddedKind::kText, "TextType", 't', 'T', "tfilename", &rctextfile, &rctnotfound}};
  for (const Kind& k : kinds) {
    const bool is_audio = k.prefix == EmbeddedKind::kAudio;
    const bool is_video = k.prefix == EmbeddedKind::kVideo;
    // Embedded data wins over a file name, and the `continue` below keeps the name from being
    // looked at. The working table is never asked for embedded data.
    if (!working && !FieldEmpty(source, k.data_field)) {
      rcattribute += k.embedded_letter;
      if (quick_load_) {
        k.out->clear();
      } else {
        *k.out = tmp +
                 EmbeddedMediaName(k.prefix, type, loaded, GetPrExhView(k.extension_key, property));
        WriteEmbedded(*k.out, Field(source, k.data_field));
      }
      if (is_video) rcimgfile = rcimgpath + rcimgvideo;
      continue;
    }
    const std::string stored = Field(source, k.file_field);
    const std::string name(TrimBlanks(stored));
    if (name.empty()) continue;
    // A quick load adds the letter without asking whether the file exists and keeps the name for
    // audio alone. A full load adds it only for a file that is there.
    if (quick_load_) {
      *k.out = is_audio ? name : std::string();
      rcattribute += k.file_letter;
    } else if (os_->FileExists(name)) {
      *k.out = name;
      if (is_audio) rcimgfile = rcimgpath + rcimgaudio;
      if (is_video) rcimgfile = rcimgpath + rcimgvideo;
      rcattribute += k.file_letter;
    } else {
      rcfilenotfound = stored;
      *k.not_found = stored;
    }
  }
  if (!FieldEmpty(source, "ole_object")) rcattribute += 'O';

  // A reference: the picture comes from the parent exhibit.
  bool referenced = false;
  // After a successful seek the same cursor stands on the parent, so the reads of `ifilename`,
  // `image` and `idexhibit` below concern the parent, while `type` and `property` were read from
  // the loaded record before the move.
  if (!working && !FieldEmpty(source, "idref")) {
    rnidref = IntField(source, "idref");
    if (SeekExhibit(source, rnidref)) {
      referenced = true;
    } else {
      (void)source.GoTo(loaded);
      load_error = "not found parent exhibit";
    }
  }
  auto back_to_loaded = [&] {
    if (referenced) (void)source.GoTo(loaded);
  };

  const std::string ifilename = Field(source, "ifilename");
  const std::string image_name(TrimBlanks(ifilename));
  if (!image_name.empty() && !Has(rcattribute, 'V') && !Has(rcattribute, 'v')) {
    bool taken = false;
    if (os_->FileExists(image_name)) {
      rcimgfile = image_name;
      rcattribute += 'X';
      taken = true;
    } else {
      // The name as stored was tried first; now comes the image directory, and for working frames
      // the folder in rcpathsourcessm last.
      ResolvedMedia found = MediaFolder(rcimagedirectory, *os_).Resolve(image_name);
      if (!found.exists && working && !rcpathsourcessm.empty()) {
        found = MediaFolder(rcpathsourcessm, *os_).Resolve(image_name);
      }
      if (found.exists) {
        rcimgfile = found.path;
        rcattribute += 'x';
        taken = true;
      } else {
        rcimgfile.clear();
        rcfilenotfound = ifilename;
      }
    }
    // The cursor has to be back before "frame" is read, or a referenced picture would bring the
    // parent's value along.
    if (taken) {
      back_to_loaded();
      rcframe = GetPrExh("frame", Field(source, "property"));
    }
    rcinotfound = rcimgfile.empty() ? ifilename : std::string();
  } else if (!working && !FieldEmpty(source, "image")) {
    const int64_t exhibit = IntField(source, "idexhibit");
    rcimgfile = tmp + EmbeddedMediaName(EmbeddedKind::kImage, type, exhibit, "jpg");
    WriteEmbedded(rcimgfile, Field(source, "image"));
    // The control reports the format of a file on disk, so the picture is written as "jpg" first
    // and renamed once the code is known.
    if (host_ != nullptr && host_->has_image_list_control()) {
      const int code = host_->ImageFormatCode(rcimgfile);
      const std::string extension = GetFormatImage(*session_, "formats", code, 1);
      if (!extension.empty()) {
        const std::string renamed =
            tmp + EmbeddedMediaName(EmbeddedKind::kImage, type, exhibit, extension);
        (void)os::RenameNoOverwrite(rcimgfile, renamed);
        // Existence decides, not the result of the rename: a file left under that name by an
        // earlier load blocks the rename but is used all the same.
        if (os_->FileExists(renamed)) rcimgfile = renamed;
      }
    }
    rcattribute += 'I';
    back_to_loaded();
  } else if (Has(rcattribute, 'O')) {
    // The placeholders rank OLE, text, video, audio. With audio and text files, "AT", the audio
    // picture set in the loop is replaced by rcimgtext.
    rcimgfile = rcimgpath + rcimgole;
  } else if (Has(rcattribute, 't') || Has(rcattribute, 'T')) {
    rcimgfile = rcimgpath + rcimgtext;
  } else if (Has(rcattribute, 'v') || Has(rcattribute, 'V')) {
    rcimgfile = rcimgpath + rcimgvideo;
  } else if (Has(rcattribute, 'a') || Has(rcattribute, 'A')) {
    rcimgfile = rcimgpath + rcimgaudio;
  }
  // Whatever else happened, the loaded record is current again.
  back_to_loaded();

  // 'E' means that no picture of the record's own was found, even beside other media: an audio
  // file alone ends as "AE". Without any media the fallback below adds a second one, "EE", so look
  // for the letter instead of comparing the whole string.
  if (!Has(rcattribute, 'x') && !Has(rcattribute, 'X') && !Has(rcattribute, 'I'))
    rcattribute += 'E';
  if (rcimgfile.empty()) {
    rcimgfile = rcimgpath + rcimgface;
    rcattribute += 'E';
  }
}

void cusprop::mgetpropshowr(uint32_t frames_recno) {
  load_error.clear();
  rcimgfile.clear();
  rcstring.clear();
  rcattribute.clear();
  rcframe.clear();
  primary_mark.clear();
  rcreference.clear();
  rnrecnoi = 0;
  rnidref = 0;
  rnidexhibit = 0;
  rnrecnoshw = frames_recno;
  Cursor* frames = session_->Find(kFramesAlias);
  Cursor* exhibits = session_->Find(kExhibitsAlias);
  if (frames == nullptr || !frames->GoTo(frames_recno).ok() || exhibits == nullptr) {
    load_error = "not found ID";
    return;
  }
  rnidexhibit = IntField(*frames, "idexhibit");
  if (!LoadExhibitOfFrame(*frames, frames_recno, *exhibits)) return;
  // The selected table is the one msprop read last, so the description follows rntypearr: from the
  // frame with kShowSetFrames, from the exhibit with kExhibits.
  if (Cursor* selected = session_->Selected()) {
    rcdescription = std::string(TrimBlanks(Field(*selected, "descript")));
  }
  rccaption = rntypearr == SourceTable::kExhibits
                  ? std::string(TrimBlanks(Field(*exhibits, "caption")))
                  : std::string();
  primary_mark.clear();
}

void cusprop::mgetpropshow(int64_t idshow, int64_t frame) {
  load_error.clear();
  rcimgfile.clear();
  rcstring.clear();
  rcattribute.clear();
  rcframe.clear();
  primary_mark.clear();
  rcreference.clear();
  rcframeshow.clear();
  rcfilenotfound.clear();
  rcinotfound.clear();
  rcanotfound.clear();
  rcvnotfound.clear();
  rctnotfound.clear();
  rnrecnoi = 0;
  rnidref = 0;
  rnidexhibit = 0;
  rnsoundvalue = -1500;
  if (idshow == 0) {
    load_error = "empty ID";
    return;
  }
  Cursor* frames = session_->Find(kFramesAlias);
  if (frames == nullptr) {
    load_error = "not found record in shows table";
    return;
  }
  auto is_it = [&](const Cursor& c) {
    return OnRecord(c) && !c.Deleted() && IntField(c, "idshow") == idshow &&
           IntField(c, "frame") == frame;
  };
  // The current record is tried first, which spares the scan from record 1 when the cursor already
  // stands on the frame.
  if (!is_it(*frames)) {
    bool found = false;
    for (uint32_t r = 1; r <= frames->record_count() && !found; ++r) {
      found = frames->GoTo(r).ok() && is_it(*frames);
    }
    if (!found) {
      load_error = "not found record in shows table";
      return;
    }
  }
  rnrecnoshw = frames->recno();
  rnidexhibit = IntField(*frames, "idexhibit");
  rcframeshow = GetPrExh("frame", Field(*frames, "property"));
  Cursor* exhibits = session_->Find(kExhibitsAlias);
  if (exhibits == nullptr) {
    load_error = "not found ID";
    return;
  }
  if (!LoadExhibitOfFrame(*frames, rnrecnoshw, *exhibits)) return;
  // msprop may have set the mark while reading; a frame loaded through its show carries none.
  primary_mark.clear();
}

// Works in two passes: mgetproperty loads the exhibit, then msprop runs again with the frame
// current, so with kShowSetFrames the frame's own options win.
bool cusprop::LoadExhibitOfFrame(Cursor& frames, uint32_t frame_recno, Cursor& exhibits) {
  // The number is held in a local because mgetproperty resets rnidexhibit.
  const int64_t idexhibit = rnidexhibit;
  const bool already = OnRecord(exhibits) && IntField(exhibits, "idexhibit") == idexhibit;
  if (!already && !SeekExhibit(exhibits, idexhibit)) {
    load_error = "not found ID";
    return false;
  }
  mgetproperty(exhibits.recno());
  rnidexhibit = idexhibit;
  (void)frames.GoTo(frame_recno);
  msprop();
  rcstring = std::string(TrimBlanks(Field(frames, "xname")));
  return true;
}

// The two record numbers are not interchangeable: rnrecnoshw counts in the frames table, rnrecnoi
// in the exhibit-mode source. A failed move is ignored.
void cusprop::mposition() {
  if (rntypearr == SourceTable::kShowSetFrames) {
    if (Cursor* c = session_->Find(kFramesAlias)) (void)c->GoTo(rnrecnoshw);
  } else if (Cursor* c = session_->Find(ExhibitSourceAlias())) {
    (void)c->GoTo(rnrecnoi);
  }
}

int cusprop::mcheckshowset(const std::string& folder) {
  return CheckShowSetFolder(*session_, *os_, folder, &rcerror);
}

int cusprop::mgetshowset() { return CheckOpenShowSet(*session_, *os_); }

// The table is opened read-only on first use and stays open under its alias for later calls.
std::string GetFormatImage(table::Session& session, const std::string& formats_table, int code,
                           int kind) {
  constexpr std::string_view kAlias = "formats";
  Cursor* formats = session.Find(kAlias);
  if (formats == nullptr) {
    table::OpenOptions shared;
    shared.read_only = true;
    if (!session.Use(formats_table, std::string(kAlias), shared, &formats).ok()) return {};
  }
  // Without the "kode" tag the answer is empty; there is no fallback scan as in SeekExhibit.
  if (formats == nullptr || !formats->SetOrder("kode").ok()) return {};
  bool found = false;
  if (!formats->Seek(Value::integer(code), &found, /*exact=*/true).ok() || !found) return {};
  if (kind == 1) return std::string(TrimBlanks(Field(*formats, "extension")));
  if (kind == 2) return std::string(TrimBlanks(Field(*formats, "format")));
  return {};
}

}  // namespace orv::show
