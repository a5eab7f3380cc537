// The export operations of the frame property holder: the show manager's
// working and permanent tables, adding exhibits to shows, moving media into
// the show manager's folder, and writing a show set (the format show_set.h
// reads: bare media names in the property strings, the media in `SOURCE`,
// the marker file).
//
// Media are copied under their bare file names only, so no stored name can
// reach outside the target folder, and an existing file that differs from
// the one being copied is never replaced: the copy goes to a free name and
// the frame names that copy.
#include <algorithm>
#include <utility>
#include <vector>

#include "app/presenter.h"
#include "platform/os/file_store.h"
#include "platform/table/index.h"
#include "show/cusprop.h"
#include "show/formats.h"
#include "show/media_names.h"
#include "show/property_string.h"
#include "show/show_set.h"
#include "show/show_set_writer.h"
#include "show/text_util.h"

namespace orv::show {

namespace {

using table::Cursor;
using table::Session;
using table::Status;

// Guards every read of a "current" record: a cursor past either end, or on an empty table, has
// none. AddExhibit, mchangestorage, mextractinternalfile and msys1 give up when this is false.
bool OnRecord(const Cursor& c) {
  return !c.eof() && !c.bof() && c.recno() >= 1 && c.recno() <= c.record_count();
}

// A field that is missing or can't be read gives "", so callers can't tell it from a blank one.
// That lets the same code run on tables that lack some of the fields.
std::string Field(const Cursor& c, std::string_view name) {
  Value v;
  if (!c.Get(name, &v).ok()) return {};
  return v.text_or_bytes();
}

// For file names: character fields can come back padded with blanks, which would make FileExists
// look for the wrong name.
std::string Trimmed(const Cursor& c, std::string_view name) {
  return std::string(TrimBlanks(Field(c, name)));
}

// Empty by the field's type: 0 for numbers, false for logicals, blanks only for text or bytes. A
// missing or unreadable field counts as empty too, so "audio" missing and "audio" blank both mean
// there is no sound.
bool FieldEmpty(const Cursor& c, std::string_view name) {
  Value v;
  if (!c.Get(name, &v).ok()) return true;
  if (v.is_numeric()) return v.to_double() == 0;
  if (v.kind() == Value::Kind::Logical) return !v.as_logical();
  return TrimBlanks(v.text_or_bytes()).empty();
}

// Fractions are cut towards zero (3.9 gives 3), text goes through ReadInteger, and other kinds
// such as null or a date give 0. Callers treat 0 as "no number".
int64_t IntValue(const Value& v) {
  if (v.kind() == Value::Kind::Integer) return v.as_integer();
  if (v.is_numeric()) return static_cast<int64_t>(v.to_double());
  if (v.is_text()) return ReadInteger(v.as_text());
  return 0;
}

int64_t IntField(const Cursor& c, std::string_view name) {
  Value v;
  if (!c.Get(name, &v).ok()) return 0;
  return IntValue(v);
}

// Reads by record and field index without moving a cursor, so loops over a table leave its current
// record alone. A negative index, which FieldIndex gives for a missing field, yields 0.
int64_t IntField(const table::TableFile& file, uint32_t recno, int field) {
  Value v;
  if (field < 0 || !file.Read(recno, field, &v).ok()) return 0;
  return IntValue(v);
}

// Replaces a field when the table has it; tables of other writers may lack
// some of the fields.
void SetField(Cursor& c, std::string_view name, const Value& value) {
  // A failed Replace is ignored: the record stays in the table with that one field unchanged.
  if (c.file().FieldIndex(name) >= 0) (void)c.Replace(name, value);
}

// A show number argument: missing, non-numeric or zero gives 0.
int64_t ShowNumber(const Value& show) { return show.is_numeric() ? IntValue(show) : 0; }

// Records of `file` without the deletion mark whose idshow is `idshow`.
std::vector<uint32_t> RecordsOfShow(const table::TableFile& file, int64_t idshow) {
  std::vector<uint32_t> out;
  // Without an idshow field no record can belong to a show, so the list is empty. Otherwise it
  // comes out in ascending record order, which FindShow relies on for "first".
  const int field = file.FieldIndex("idshow");
  if (field < 0) return out;
  for (uint32_t r = 1; r <= file.record_count(); ++r) {
    bool deleted = false;
    // A record whose deletion mark can't be read is treated as deleted.
    if (!file.IsDeleted(r, &deleted).ok() || deleted) continue;
    if (IntField(file, r, field) == idshow) out.push_back(r);
  }
  return out;
}

// The frames of a show in playing order: by frame number, ties by record.
std::vector<uint32_t> FramesOfShow(const table::TableFile& file, int64_t idshow) {
  std::vector<uint32_t> recnos = RecordsOfShow(file, idshow);
  const int frame = file.FieldIndex("frame");
  std::vector<std::pair<int64_t, uint32_t>> keyed;
  keyed.reserve(recnos.size());
  for (uint32_t r : recnos) keyed.emplace_back(IntField(file, r, frame), r);
  // Pairs compare by frame number first and record number second. Record 5 with frame 3, record 9
  // with frame 1 and record 2 with frame 1 come out as records 2, 9, 5. With no frame field all
  // keys are 0 and record order remains.
  std::sort(keyed.begin(), keyed.end());
  recnos.clear();
  for (const auto& k : keyed) recnos.push_back(k.second);
  return recnos;
}

// The first record of a show without the deletion mark; 0 when none.
uint32_t FindShow(const table::TableFile& file, int64_t idshow) {
  const std::vector<uint32_t> found = RecordsOfShow(file, idshow);
  return found.empty() ? 0 : found.front();
}

// The values of record `recno` of `from` for every field `to` also has
// (null values are left out: the new record's blank stands for them).
std::vector<std::pair<std::string, Value>> CommonFields(const table::TableFile& from,
                                                        uint32_t recno,
                                                        const table::TableFile& to) {
  std::vector<std::pair<std::string, Value>> out;
  std::vector<Value> values;
  bool deleted = false;
  // A record that can't be read gives an empty list, which CopyRecord then passes to Append as a
  // record without values.
  if (!from.ReadRecord(recno, &values, &deleted).ok()) return out;
  for (size_t i = 0; i < from.fields().size() && i < values.size(); ++i) {
    const std::string& name = from.fields()[i].name;
    // Fields are matched by name, not position, so the two tables may order their fields
    // differently or each have fields the other lacks.
    if (to.FieldIndex(name) < 0 || values[i].is_null()) continue;
    out.emplace_back(name, values[i]);
  }
  return out;
}

// Copies record `recno` of `from` into a new record of `to`, which is left
// on it.
Status CopyRecord(const table::TableFile& from, uint32_t recno, Cursor& to) {
  return to.Append(CommonFields(from, recno, to.file()));
}

// The structure of an open table as a spec for a new one.
table::TableSpec SpecOf(const table::TableFile& file) {
  table::TableSpec spec;
  spec.version = file.version();
  spec.code_page_mark = file.code_page_mark();
  spec.fields = file.fields();
  // A block size of 0 is not copied; the spec then keeps its own default.
  if (file.memo_block_size() != 0) spec.memo_block_size = file.memo_block_size();
  return spec;
}

// The tags of an open table, followed by those of `standard` that it lacks.
std::vector<table::TagSpec> TagsOf(table::TableFile& file,
                                   const std::vector<table::TagSpec>& standard) {
  std::vector<table::TagSpec> tags;
  std::vector<table::TagInfo> infos;
  // If the tags can't be listed, the result is just the standard set.
  if (table::ListTags(file, &infos).ok()) {
    for (const table::TagInfo& info : infos) {
      table::TagSpec tag;
      tag.name = info.name;
      tag.expression = info.expression;
      tag.for_expression = info.for_expression;
      tag.unique = info.unique;
      tag.descending = info.descending;
      tags.push_back(std::move(tag));
    }
  }
  for (const table::TagSpec& want : standard) {
    // Names are compared ignoring case, and a tag the table already has wins: its own expression
    // is kept even where the standard tag of that name differs.
    const bool present = std::any_of(tags.begin(), tags.end(), [&](const table::TagSpec& t) {
      return EqualsIgnoreCase(t.name, want.name);
    });
    if (!present) tags.push_back(want);
  }
  return tags;
}

// Creates a table with its tags.
Status CreateWithTags(const std::string& path, const table::TableSpec& spec,
                      const std::vector<table::TagSpec>& tags) {
  // The new table is held only by this pointer and is released on return, so the caller opens it
  // again, through UseShared, to work with it.
  std::unique_ptr<table::TableFile> file;
  Status s = table::TableFile::Create(path, spec, &file);
  if (!s.ok()) return s;
  return table::CreateIndex(*file, tags);
}

// Opens a table under an alias without disturbing the caller's selection: the selected area is
// noted first and selected again whether or not the open worked.
Status UseShared(Session& session, const std::string& path, std::string_view alias) {
  const int area = session.selected_area();
  (void)session.SelectArea(0);
  Status s = session.Use(path, std::string(alias), table::OpenOptions());
  (void)session.SelectArea(area);
  return s;
}

// The folder of a full file name, with its separator; "" without one.
std::string FolderOf(const std::string& path) {
  // Both separators count, and the last one is kept: "C:\a\b.jpg" gives "C:\a\". Callers can
  // therefore append a file name directly.
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// The folder part of a path compared ignoring case and the kind of separator.
bool SameFolder(const std::string& a, const std::string& b) {
  // Separators become "/", letters are case folded and trailing separators dropped, so "C:\Media\"
  // equals "c:/media". The size check keeps a lone "/" from becoming "". This compares text only;
  // links and relative parts are not resolved.
  auto norm = [](std::string s) {
    for (char& c : s) c = c == '\\' ? '/' : FoldCase(c);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  return norm(a) == norm(b);
}

DateTime LocalNow() {
  const os::LocalTime t = os::Now();
  DateTime out;
  out.date = Date{static_cast<int16_t>(t.year), static_cast<int8_t>(t.month),
                  static_cast<int8_t>(t.day)};
  // Milliseconds since midnight: 13:05:09 is 785 minutes, then 47109 seconds, then 47109000.
  out.millis = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000;
  return out;
}

// A file name without its extension.
std::string StemOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  // Only the last extension goes ("a.b.jpg" gives "a.b"). A leading dot is taken as part of the
  // name, so ".jpg" stays whole rather than leaving an empty stem.
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The extension of a file-name part without its point; "" without one.
std::string ExtensionOf(const std::string& name) {
  // The folder is cut off first, so a dot in a folder name is never mistaken for the start of an
  // extension.
  const std::string part = FileNamePart(name);
  const size_t dot = part.rfind('.');
  return dot == std::string::npos ? std::string() : part.substr(dot + 1);
}

// Remembers the selected work area and selects it again.
class KeepSelection {
 public:
  explicit KeepSelection(Session& s) : session_(s), area_(s.selected_area()) {}
  // Runs after the return expression has been evaluated, so in AddExhibit the tables are closed by
  // finish() first and the caller's area is selected afterwards, on every way out.
  ~KeepSelection() { (void)session_.SelectArea(area_); }

 private:
  Session& session_;
  int area_;
};

}  // namespace

// Returns the button the user chose; mexportshow22 compares it with kIdYes.
int cusprop::Message(const std::string& text, const std::string& title, int type) {
  return app::presenter().Message({text, title, type, 0});
}

// Prefers a media folder already present in the set and falls back to the standard name below
// rcpathexport. mcreatedirexport must have set rcpathexport before this is called.
std::string cusprop::ExportMediaFolder() {
  std::string media = FindMediaFolder(rcpathexport, *os_);
  if (media.empty()) media = os::WithSeparator(rcpathexport + std::string(kMediaFolderName));
  return media;
}

// ---- the show manager's tables ----

void cusprop::mcreatessm() {
  // The folder is remembered even when both tables are already open, because mchangestorage and
  // ExportShowMusic use it later. When it is empty nothing is created or opened.
  rcpathsourcessm = os::WithSeparator(export_env.path_slideshow);
  if (rcpathsourcessm.empty()) return;
  if (!os_->FolderExists(rcpathsourcessm)) (void)os::MakeFolders(rcpathsourcessm);
  const struct {
    std::string_view file, alias;
    table::TableSpec spec;
    std::vector<table::TagSpec> tags;
  } tables[] = {
      {kManagerShowsFile, kManagerShowsAlias, ShowsTableSpec(), ShowsTableTags()},
      {kManagerFramesFile, kManagerFramesAlias, FramesTableSpec(), FramesTableTags()},
  };
  for (const auto& t : tables) {
    // A table already open under its alias is taken as it is; neither its file nor its index is
    // looked at.
    if (session_->Used(t.alias)) continue;
    const std::string path = rcpathsourcessm + std::string(t.file);
    if (!os_->FileExists(path)) {
      (void)CreateWithTags(path, t.spec, t.tags);
    } else if (table::StructuralIndexPath(path).empty() ||
               !os_->FileExists(table::StructuralIndexPath(path))) {
      // The index file is gone: rebuild the tags with the table held
      // exclusively.
      table::OpenOptions exclusive;
      exclusive.exclusive = true;
      // The structural index is skipped because it is the very file that is missing. The handle
      // lives only in this branch, so the exclusive hold ends before UseShared opens the table
      // again below.
      exclusive.skip_structural_index = true;
      std::unique_ptr<table::TableFile> file;
      if (table::TableFile::Open(path, exclusive, &file).ok()) {
        (void)table::CreateIndex(*file, t.tags);
      }
    }
    (void)UseShared(*session_, path, t.alias);
  }
}

// The plain form: takes the current record of the exhibits table, checks its text format and may
// use a thumbnail for a lost picture.
bool cusprop::mexhibittoshow(const Value& show, int64_t position) {
  return AddExhibit(/*variant=*/false, show, position);
}

// The variant: prefers the kQuobAlias table when it is open, skips the text format check, and
// takes the project name from the exhibit table's own file name.
bool cusprop::mexhibittoshow2(const Value& show, int64_t position) {
  return AddExhibit(/*variant=*/true, show, position);
}

// Adds the current exhibit as one frame of a working show. It settles the show, the exhibit and
// the frame number, builds the frame's property string, makes room for the number, copies the
// record and finally lets mchangestorage move the media out of it. The refusals for a missing
// table, exhibit or show, or for a text format, come before the first write to the frames table.
bool cusprop::AddExhibit(bool variant, const Value& show, int64_t position) {
  const bool saved_rlshow = rlshow;
  const SourceTable saved_source = rntypearr;
  KeepSelection keep_selection(*session_);
  // Negative positions mean the same as 0: append at the end.
  if (position < 0) position = 0;

  // The working tables, opened for this call when they are not open.
  bool opened_here = false;
  int64_t idshow = ShowNumber(show);
  if (!session_->Used(kWorkingShowsAlias)) {
    const std::string folder = os::WithSeparator(export_env.temp_path);
    const std::string shows = folder + std::string(kWorkingShowsFile);
    const std::string frames = folder + std::string(kWorkingFramesFile);
    // Both files must exist before either is opened. The early returns here don't go through
    // finish(): the members are still unchanged, and a shows table opened on its own is closed by
    // hand.
    if (!os_->FileExists(shows) || !os_->FileExists(frames)) return false;
    if (!UseShared(*session_, shows, kWorkingShowsAlias).ok()) return false;
    if (!UseShared(*session_, frames, kWorkingFramesAlias).ok()) {
      (void)session_->Close(kWorkingShowsAlias);
      return false;
    }
    opened_here = true;
  }
  Cursor* sst = session_->Find(kWorkingShowsAlias);
  Cursor* shw = session_->Find(kWorkingFramesAlias);
  // The exit for everything after the tables are open. It closes them only if this call opened
  // them, so tables the caller had open stay open, and it puts back the members changed for
  // mchangestorage.
  auto finish = [&](bool result) {
    if (opened_here) {
      (void)session_->Close(kWorkingFramesAlias);
      (void)session_->Close(kWorkingShowsAlias);
    }
    rlshow = saved_rlshow;
    // The two forms differ here: the variant restores the earlier source, while the plain form
    // leaves kExhibits selected whatever was there before.
    rntypearr = variant ? saved_source : SourceTable::kExhibits;
    return result;
  };
  if (sst == nullptr || shw == nullptr) return finish(false);
  // Without a usable show number: the first show of SST (the variant always,
  // the plain form when it opened the tables), else show 1.
  if (idshow == 0 && (variant || opened_here) && sst->record_count() > 0) {
    Value first;
    // Reads record 1 by its physical number, whatever its deletion mark or the table's index
    // order; the FindShow check below still refuses a show whose records are all marked.
    if (sst->file().Read(1, sst->file().FieldIndex("idshow"), &first).ok()) {
      idshow = IntValue(first);
    }
  }
  if (idshow == 0) idshow = 1;

  // The exhibit.
  Cursor* exhibit = nullptr;
  if (variant && session_->Used(kQuobAlias)) {
    exhibit = session_->Find(kQuobAlias);
  } else {
    exhibit = session_->Find(kExhibitsAlias);
  }
  if (exhibit == nullptr || !OnRecord(*exhibit)) return finish(false);

  // A show that SST does not have gets no frame.
  if (FindShow(sst->file(), idshow) == 0) return finish(false);

  // Refused text formats.
  if (!variant) {
    const std::string text_file = Trimmed(*exhibit, "tfilename");
    if (!text_file.empty()) {
      // Only the extension is judged, and only when a text file is named; text held inside the
      // record is not checked.
      const std::string extension = ExtensionOf(text_file);
      FormatRegistry registry{session_, export_env.formats_table, export_env.lookup};
      if (!ISFORMAT(registry, "t", extension)) {
        Message(FillPlaceholder(
                    export_env.I("Files with an extension of %##% are not supported in a "
                                 "slideshow."),
                    extension),
                export_env.caption, app::mb::kOk | app::mb::kIconStop);
        return finish(false);
      }
    }
  }

  // The frame number: append after the largest, or insert at `position`.
  const std::vector<uint32_t> frames = RecordsOfShow(shw->file(), idshow);
  const int frame_field = shw->file().FieldIndex("frame");
  int64_t largest = 0;
  for (uint32_t r : frames) largest = std::max(largest, IntField(shw->file(), r, frame_field));
  // With frames 1, 2 and 3, position 2 inserts as frame 2, while position 0 or 5 appends as frame
  // 4. A position beyond the end therefore never leaves a gap. In an empty show the largest is 0,
  // so the first frame gets 1.
  const bool insert = position != 0 && position <= largest;
  const int64_t number = insert ? position : largest + 1;

  // The property string.
  std::string property = Field(*exhibit, "property");
  std::string project;
  if (variant) {
    const std::string table_path = exhibit->file().path();
    // Derives the project file from the table's name: "abc_I.dbf" loses its extension, "abc_I"
    // becomes "abc__.pjc", and the result is case folded. The folder part is put in front
    // unchanged.
    std::string name = FileNamePart(table_path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    name = ReplaceAll(name, "_I", "__.pjc");
    for (char& c : name) c = FoldCase(c);
    project = FolderOf(table_path) + name;
  } else if (Cursor* ss1 = session_->Find(kProjectAlias); ss1 != nullptr && export_env.justprefix5) {
    project = FolderOf(ss1->file().path()) + export_env.justprefix5() + "__.pjc";
  }
  // The project is recorded only if that file exists; otherwise the property string keeps what the
  // exhibit had.
  if (!project.empty() && os_->FileExists(project)) {
    property = SetPrExh("SourcePJC", project, "", property);
  }
  const bool has_audio = !FieldEmpty(*exhibit, "audio") || !FieldEmpty(*exhibit, "afilename");
  property = SetPrExh("SoundOn", has_audio ? "Yes" : "No", "No", property);
  const DateTime now = export_env.now ? export_env.now() : LocalNow();
  property = SetPrExh("dtSSM", Value::datetime(now), "", property);
  // Keeps the link to the original exhibit: ids 17 and 4 are stored as "17,4". The frame's own
  // idexhibit and idref are set to 0 further down, so this is where the numbers survive.
  property = SetPrExh("idExhSSM",
                      std::to_string(IntField(*exhibit, "idexhibit")) + "," +
                          std::to_string(IntField(*exhibit, "idref")),
                      "", property);

  // A thumbnail stands in for an image that is gone.
  std::string ifilename = Field(*exhibit, "ifilename");
  // Applies only if the record holds no picture data and names a file that does not exist. Without
  // a thumbnail either, the old name is kept.
  if (!variant && FieldEmpty(*exhibit, "image") && !TrimBlanks(ifilename).empty() &&
      !os_->FileExists(std::string(TrimBlanks(ifilename)))) {
    const std::string thumbnail = os::WithSeparator(export_env.tmp_session) +
                                  ThumbnailName(IntField(*exhibit, "idexhibit"));
    if (os_->FileExists(thumbnail)) ifilename = thumbnail;
  }

  // Later frames move one place on before the new one takes its number.
  if (insert) {
    // The list was gathered before the new record exists, so only old frames move. Inserting at 2
    // among 1, 2, 3 turns 2 into 3 and 3 into 4, leaving 2 free.
    for (uint32_t r : frames) {
      const int64_t f = IntField(shw->file(), r, frame_field);
      if (f >= number) (void)shw->file().Write(r, frame_field, Value::integer(f + 1));
    }
  }
  // Append leaves the cursor on the new record; the SetField calls below and mchangestorage depend
  // on that.
  if (!CopyRecord(exhibit->file(), exhibit->recno(), *shw).ok()) return finish(false);
  SetField(*shw, "idshow", Value::integer(idshow));
  SetField(*shw, "frame", Value::integer(number));
  // The copied record may carry its own descript; the plain form replaces it with the exhibit's
  // caption, the variant writes the exhibit's descript.
  SetField(*shw, "descript", Value::text(Field(*exhibit, variant ? "descript" : "caption")));
  SetField(*shw, "xname", Value::text(Field(*exhibit, "xname")));
  SetField(*shw, "ifilename", Value::text(ifilename));
  SetField(*shw, "property", Value::text(property));
  SetField(*shw, "idexhibit", Value::integer(0));
  SetField(*shw, "idref", Value::integer(0));

  // Media kept inside the frame go to the show manager's folder.
  (void)session_->Select(kWorkingFramesAlias);
  // mchangestorage returns at once unless the source is the working frames, so this must be set
  // before the call; finish() undoes it.
  rlshow = false;
  rntypearr = SourceTable::kWorkingFrames;
  mchangestorage();
  return finish(true);
}

// Moves the current working frame's media into the show manager's folder: linked files are copied
// there, and data held in the record is written out as files and then emptied. A negative mode
// means the stored rntypestorage; only mode 1 does any work. The cursor must be on the frame.
void cusprop::mchangestorage(int mode) {
  if (mode < 0) mode = rntypestorage;
  if (rntypearr != SourceTable::kWorkingFrames || mode != 1) return;
  Cursor* shw = session_->Find(kWorkingFramesAlias);
  if (shw == nullptr || !OnRecord(*shw)) return;
  const uint32_t recno = shw->recno();
  // The record number is saved and the cursor sent back to it afterwards, so the writes below hit
  // this frame even if loading its properties moves the cursor.
  mgetprop(recno);
  (void)shw->GoTo(recno);
  const std::string folder = os::WithSeparator(rcpathsourcessm);
  if (folder.empty()) return;
  if (!os_->FolderExists(folder)) (void)os::MakeFolders(folder);

  const struct {
    const char* file_field;
    const char* data_field;
    const char* name_key;
    const char* source_key;
    const char* extension;
    bool image;
  } kinds[] = {
      {"ifilename", "image", "IFileName", "Isource", ".jpg", true},
      {"afilename", "audio", "AFileName", "Asource", ".wav", false},
      {"vfilename", "video", "VFileName", "Vsource", ".avi", false},
      {"tfilename", "text", "TFileName", "Tsource", ".txt", false},
  };
  // All changes to the property string are gathered in this copy and written once after the loop;
  // an early return in between would lose them.
  std::string property = Field(*shw, "property");
  for (const auto& k : kinds) {
    const std::string file = Trimmed(*shw, k.file_field);
    // Files already in the target folder are left alone. For others the original full path is kept
    // under the source key.
    if (!file.empty() && os_->FileExists(file) && !SameFolder(FolderOf(file), folder)) {
      property = SetPrExh(k.source_key, file, "", property);
      const std::string name = FileNamePart(file);
      if (!name.empty()) (void)mcopytosource(file, folder + name);
    }
    if (FieldEmpty(*shw, k.data_field)) continue;
    // Only the file-name part of the stored name is used, so a folder inside it can't steer the
    // output elsewhere. Without a usable name a unique one with the kind's usual extension is
    // made.
    std::string name = FileNamePart(GetPrExh(k.name_key, property));
    if (TrimBlanks(name).empty()) name = UniqueName() + k.extension;
    std::string target = folder + name;
    target = export_env.free_file_name ? export_env.free_file_name(target)
                                       : FreeFileName(target, *os_);
    // If writing fails the loop moves on before the data field is cleared, so the record still
    // holds its media.
    if (!os::WriteWholeFile(target, Field(*shw, k.data_field))) continue;
    if (k.image && host_ != nullptr && host_->has_image_list_control()) {
      // The extension is corrected to the picture's real format, which can only be detected once
      // the file is written. If the renamed file already exists, the rename fails and the first
      // name stays in use.
      const std::string extension =
          GetFormatImage(*session_, export_env.formats_table, host_->ImageFormatCode(target), 1);
      if (!extension.empty()) {
        const std::string renamed = FolderOf(target) + StemOf(FileNamePart(target)) + "." +
                                    extension;
        if (renamed != target && os::RenameNoOverwrite(target, renamed)) target = renamed;
      }
    }
    SetField(*shw, k.file_field, Value::text(target));
    SetField(*shw, k.data_field, Value::binary(""));
    // The name key described the data inside the record; now that the file field names the written
    // file, it is dropped.
    property = DelPrExh(k.name_key, property);
  }
  SetField(*shw, "property", Value::text(property));
}

// Returns the name the copy really got, which may differ from `destination` when that was taken,
// or "" on failure.
std::string cusprop::mcopytosource(const std::string& source, const std::string& destination) {
  std::string written;
  if (!mcopyfile(source, destination, &written)) return {};
  return written;
}

// Copies one file without replacing anything. If the target name holds identical content, that
// file is used as the copy and the call succeeds; if it holds something else, a free name is
// chosen. `written` receives the final path and is empty on failure, so callers must store that
// name and not the one they asked for.
bool cusprop::mcopyfile(const std::string& source, const std::string& destination,
                        std::string* written) {
  if (written != nullptr) written->clear();
  uint64_t size = 0;
  if (!os_->FileExists(source) || !os::FileSize(source, &size)) return false;
  std::string target = destination;
  if (os_->FileExists(target) || os_->FolderExists(target)) {
    if (os::SameFileContent(source, target)) {
      if (written != nullptr) *written = target;
      return true;
    }
    // Something else already has the name: it stays, the copy gets a new one.
    target = export_env.free_file_name ? export_env.free_file_name(target)
                                       : FreeFileName(target, *os_);
  }
  // The no-overwrite copy also covers a file that appears under the chosen name after the check:
  // the call then fails instead of replacing it.
  if (os_->CopyFileNoOverwrite(source, target) != os::CopyResult::kCopied) return false;
  // Counts only bytes really copied; a file that was already there adds nothing. mexportshow22
  // resets the sum at the start of its frame loop.
  rnsizecopyfiles += size;
  if (written != nullptr) *written = target;
  return true;
}

// Writes the frame's embedded sound, or failing that its video, to the session's temporary folder
// and returns the path. Only the first kind with data is handled, so a record with both gives just
// the sound file; "" means no record, no data or no file.
std::string cusprop::mextractinternalfile() {
  Cursor* source = SelectSource();
  if (source == nullptr || !OnRecord(*source)) return {};
  const std::string folder = os::WithSeparator(export_env.tmp_session);
  const std::string property = Field(*source, "property");
  const struct {
    const char* data_field;
    const char* name_key;
    const char* extension;
    std::string* out;
  } kinds[] = {{"audio", "AFileName", ".wav", &rcaudiofile},
               {"video", "VFileName", ".avi", &rcvideofile}};
  for (const auto& k : kinds) {
    if (FieldEmpty(*source, k.data_field)) continue;
    const std::string data = Field(*source, k.data_field);
    std::string name = FileNamePart(GetPrExh(k.name_key, property));
    if (TrimBlanks(name).empty()) name = UniqueName() + k.extension;
    std::string target = folder + name;
    uint64_t size = 0;
    const bool reusable = os::FileSize(target, &size) && size == data.size();
    if (!reusable) {
      target = export_env.free_file_name ? export_env.free_file_name(target)
                                         : FreeFileName(target, *os_);
      (void)os::WriteWholeFile(target, data);
    }
    if (!os_->FileExists(target)) return {};
    *k.out = target;
    return target;
  }
  return {};
}

// ---- the show set ----

bool cusprop::mcreatedirexport(const std::string& folder) {
  // On success both export aliases are open on the tables in `folder`. On failure rcerror holds
  // the reason, except for a blank folder name, which leaves it empty.
  rcerror.clear();
  if (TrimBlanks(folder).empty()) return false;
  rcpathexport = os::WithSeparator(folder);

  // The six table files: some but not all means another set (or a broken
  // one) lives here, which is never written over.
  const char* const files[] = {"exp_shw.dbf", "exp_shw.fpt", "exp_shw.cdx",
                               "exp_sht.dbf", "exp_sht.fpt", "exp_sht.cdx"};
  int present = 0;
  // 0 present means a new set, 6 an existing one to add to, and 1 to 5 is refused.
  for (const char* f : files) present += os_->FileExists(rcpathexport + f) ? 1 : 0;
  if (present != 0 && present != 6) {
    rcerror = kSetExists;
    return false;
  }
  if (FindMediaFolder(rcpathexport, *os_).empty() &&
      !os::MakeFolders(rcpathexport + std::string(kMediaFolderName))) {
    rcerror = export_env.I(std::string(kNoDrive));
    return false;
  }

  const struct {
    std::string_view alias, file;
  } tables[] = {{kExportFramesAlias, "exp_shw.dbf"}, {kExportShowsAlias, "exp_sht.dbf"}};
  if (present == 6) {
    for (const auto& t : tables) {
      const std::string path = rcpathexport + std::string(t.file);
      // An alias open on another folder's table would receive this export.
      if (Cursor* open = session_->Find(t.alias)) {
        // An alias already open on this very folder is kept as it is; one on another folder is
        // closed and opened again here.
        if (SameFolder(FolderOf(open->file().path()), rcpathexport)) continue;
        (void)session_->Close(t.alias);
      }
      if (!UseShared(*session_, path, t.alias).ok()) {
        rcerror = "Table not open";
        return false;
      }
    }
    return true;
  }

  // A new set: the drive must take files.
  uint64_t free_bytes = 0;
  // Network paths starting with two backslashes skip the free-space test; for other paths an
  // unanswered query counts as no space.
  if (rcpathexport.rfind("\\\\", 0) != 0 &&
      (!os_->FreeSpace(rcpathexport, &free_bytes) || free_bytes == 0)) {
    rcerror = export_env.I(std::string(kNoDrive));
    return false;
  }
  const struct {
    std::string_view alias, file, working, show_set;
    table::TableSpec standard;
    std::vector<table::TagSpec> tags;
  } create[] = {
      {kExportFramesAlias, "exp_shw.dbf", kWorkingFramesAlias, kFramesAlias, FramesTableSpec(),
       FramesTableTags()},
      {kExportShowsAlias, "exp_sht.dbf", kWorkingShowsAlias, kShowsAlias, ShowsTableSpec(),
       ShowsTableTags()},
  };
  for (const auto& t : create) {
    // The new table takes its structure from the open working table, else from the open show-set
    // table, else from the standard. Copying the model's structure means CommonFields loses none
    // of its fields on export.
    Cursor* model = session_->Find(t.working);
    if (model == nullptr) model = session_->Find(t.show_set);
    const table::TableSpec spec = model != nullptr ? SpecOf(model->file()) : t.standard;
    const std::vector<table::TagSpec> tags =
        model != nullptr ? TagsOf(model->file(), t.tags) : t.tags;
    const std::string path = rcpathexport + std::string(t.file);
    Status s = CreateWithTags(path, spec, tags);
    if (s.ok()) {
      // The alias may still be open on another set's table; it has to be released before it can be
      // used for the new one.
      if (Cursor* open = session_->Find(t.alias)) (void)session_->Close(open->alias());
      s = UseShared(*session_, path, t.alias);
    }
    if (!s.ok()) {
      rcerror = s.text();
      return false;
    }
  }
  return true;
}

// Exports one show from the working tables into the set that mcreatedirexport opened; all four
// aliases must be open. Returns the number of frames gone through, or 0 when nothing was exported,
// including when the user declines to overwrite.
int cusprop::mexportshow22(const Value& show) {
  Cursor* sst = session_->Find(kWorkingShowsAlias);
  Cursor* shw = session_->Find(kWorkingFramesAlias);
  Cursor* exp_sht = session_->Find(kExportShowsAlias);
  Cursor* exp_shw = session_->Find(kExportFramesAlias);
  if (sst == nullptr || shw == nullptr || exp_sht == nullptr || exp_shw == nullptr) return 0;
  KeepSelection keep_selection(*session_);
  const bool saved_rlshow = rlshow;
  const SourceTable saved_source = rntypearr;
  auto restore = [&] {
    rlshow = saved_rlshow;
    rntypearr = saved_source;
  };

  // 1. The show.
  int64_t idshow = ShowNumber(show);
  // Only a null argument means "the show of the first frame record". A value that is not a number
  // becomes 0 and is looked up as such.
  if (show.is_null() && shw->record_count() > 0) {
    Value first;
    if (shw->file().Read(1, shw->file().FieldIndex("idshow"), &first).ok()) {
      idshow = IntValue(first);
    }
  }
  const uint32_t show_recno = FindShow(sst->file(), idshow);
  std::string show_name;
  if (show_recno != 0) {
    (void)sst->GoTo(show_recno);
    show_name = Trimmed(*sst, "name");
  } else {
    // The first show is used here only for its name in the message title; step 4 still refuses the
    // export, because the show number itself was not found.
    if (sst->record_count() == 0) return 0;
    (void)sst->GoTop();
    if (!OnRecord(*sst)) return 0;
    show_name = Trimmed(*sst, "name");
  }
  // 2. The title of this export's messages.
  const std::string title = FillPlaceholder(export_env.I("Export for \"%##%\""), show_name);

  // 3. The frames.
  const std::vector<uint32_t> frames = FramesOfShow(shw->file(), idshow);
  if (frames.empty()) {
    Message(export_env.I("Nothing to export"), title, app::mb::kOk | app::mb::kIconStop);
    return 0;
  }

  // 4. The show record in the set.
  if (show_recno == 0) {
    restore();
    Message(export_env.I("The slideshow is not found"), title, app::mb::kOk | app::mb::kIconStop);
    return 0;
  }
  const uint32_t existing = FindShow(exp_sht->file(), idshow);
  if (existing == 0) {
    if (!CopyRecord(sst->file(), show_recno, *exp_sht).ok()) return 0;
    (void)exp_sht->GoTo(exp_sht->record_count());  // the record just appended
  } else {
    // The second button, No, is the default, so a hasty Enter keeps the existing show. Nothing in
    // the set has been changed up to this point.
    const int answer = Message(export_env.I("The slideshow already exists") + "\r" +
                                   export_env.I("Do you want to overwrite existing slideshow?"),
                               title,
                               app::mb::kYesNo | app::mb::kIconQuestion | app::mb::kDefault2);
    if (answer != app::mb::kIdYes) return 0;
    (void)exp_sht->GoTo(existing);
    for (auto& [name, value] : CommonFields(sst->file(), show_recno, exp_sht->file())) {
      (void)exp_sht->Replace(name, value);
    }
    // The old frames are marked, not removed. RecordsOfShow skips marked records, so exporting
    // again sees only the new frames.
    for (uint32_t r : RecordsOfShow(exp_shw->file(), idshow)) {
      (void)exp_shw->file().SetDeleted(r, true);
    }
  }

  // 5. Every frame: its media into SOURCE, its record with bare names.
  rlshow = false;
  rntypearr = SourceTable::kWorkingFrames;
  int counter = 0;
  rnsizecopyfiles = 0;
  const std::string media = ExportMediaFolder();
  for (uint32_t recno : frames) {
    ++counter;
    // mgetprop has to come first: mexport works from the media file members and not from the
    // record, and it leaves the copies' names in the rcexport members read below.
    mgetprop(recno);
    mexport();
    if (!CopyRecord(shw->file(), recno, *exp_shw).ok()) continue;
    // CopyRecord left the cursor on the new frame, so this reads the copied property string and
    // the Replace below writes to the same record.
    std::string property = Field(*exp_shw, "property");
    const std::pair<const char*, const std::string*> names[] = {
        {"IFileName", &rcexporti}, {"AFileName", &rcexporta},
        {"TFileName", &rcexportt}, {"VFileName", &rcexportv}};
    for (const auto& [key, exported] : names) {
      // The name comes from the file actually written: if "a.jpg" was taken by a different
      // picture, the frame names the free name its copy got. Kinds that weren't exported keep
      // their old entry.
      if (!exported->empty()) property = SetPrExh(key, FileNamePart(*exported), "", property);
    }
    (void)exp_shw->Replace("property", Value::text(SortProp(Value::text(property))));
    if (!FieldEmpty(*exp_shw, "ole_object")) {
      (void)mcopyfile(os::WithSeparator(rcimgpath) + rcimgole, media + rcimgole);
    }
    if (export_env.progress) {
      // A percentage cut to a whole number: frame 2 of 3 reports 66, the last of 4 reports 100.
      export_env.progress(static_cast<int>(100.0 / static_cast<double>(frames.size()) * counter));
    }
  }
  // Relies on exp_sht still standing on the show record from step 4; the frame loop appends only
  // to the frames table.
  ExportShowMusic(*exp_sht, media);
  restore();

  // 6. The marker.
  const std::string marker = rcpathexport + std::string(kMarkerFileName);
  // Written after the tables and media, and an existing marker is left untouched.
  if (counter > 0 && !os_->FileExists(marker)) {
    (void)os::WriteWholeFile(marker, std::string(kMarkerContent));
  }
  return counter;
}

void cusprop::ExportShowMusic(Cursor& exported_show, const std::string& media) {
  // The set must hold every file it names: the show's background music goes
  // into the media folder like the frames' media, and the show record names
  // the copy by its bare name.
  std::string property = Field(exported_show, "property");
  const std::string stored(TrimBlanks(GetPrExh("AFileName", property)));
  if (stored.empty()) return;
  std::string source = stored;
  // The stored name is tried as it stands first; only if no such file exists is it looked up in
  // the show manager's media folder.
  if (!os_->FileExists(source)) {
    const ResolvedMedia found = MediaFolder(rcpathsourcessm, *os_).Resolve(stored);
    if (!found.exists) return;  // nothing to copy: the name stays as it was
    source = found.path;
  }
  const std::string name = FileNamePart(source);
  std::string written;
  if (name.empty() || !mcopyfile(source, media + name, &written)) return;
  property = SetPrExh("AFileName", FileNamePart(written), "", property);
  (void)exported_show.Replace("property", Value::text(SortProp(Value::text(property))));
}

void cusprop::mexport() {
  // Cleared for each frame: a kind that is absent or fails to copy must stay empty, or
  // mexportshow22 would give this frame the previous one's file name.
  rcexporta.clear();
  rcexportv.clear();
  rcexporti.clear();
  rcexportt.clear();
  const std::string media = ExportMediaFolder();
  const std::string placeholders = os::WithSeparator(rcimgpath);
  const struct {
    const std::string* file;
    std::string* exported;
    const std::string* placeholder;  // copied along; none for the picture
  } kinds[] = {{&rcaudiofile, &rcexporta, &rcimgaudio},
               {&rcvideofile, &rcexportv, &rcimgvideo},
               {&rcimgfile, &rcexporti, nullptr},
               {&rctextfile, &rcexportt, &rcimgtext}};
  for (const auto& k : kinds) {
    const std::string file(TrimBlanks(*k.file));
    if (file.empty() || !os_->FileExists(file)) continue;
    const std::string name = FileNamePart(file);
    if (name.empty()) continue;
    std::string written;
    // A failed copy skips just this kind, its placeholder included; the other kinds are still
    // exported.
    if (!mcopyfile(file, media + name, &written)) continue;
    *k.exported = written;
    if (k.placeholder != nullptr) {
      (void)mcopyfile(placeholders + *k.placeholder, media + *k.placeholder);
    }
  }
}

// Tells whether the current exhibit has a kind of media, either inside the record or as a named
// file. Letters must be single capitals; "a", "" or "AV" give false, as does having no current
// exhibit.
bool cusprop::msys1(std::string_view letter) {
  Cursor* exhibit = session_->Find(kExhibitsAlias);
  if (exhibit == nullptr || !OnRecord(*exhibit) || letter.size() != 1) return false;
  switch (letter[0]) {
    case 'A': return !FieldEmpty(*exhibit, "audio") || !FieldEmpty(*exhibit, "afilename");
    case 'V': return !FieldEmpty(*exhibit, "video") || !FieldEmpty(*exhibit, "vfilename");
    case 'T': return !FieldEmpty(*exhibit, "text") || !FieldEmpty(*exhibit, "tfilename");
    case 'I':
      // A picture may also come through another record, so a non-zero idref counts as having one.
      return !FieldEmpty(*exhibit, "image") || !FieldEmpty(*exhibit, "ifilename") ||
             !FieldEmpty(*exhibit, "idref");
    case 'O': return !FieldEmpty(*exhibit, "ole_object");
    default: return false;
  }
}

// Fills the graphics folder with the placeholder pictures it lacks, taking them from the current
// folder. Existing files are kept, and a picture found in neither place is passed over silently.
void cusprop::mextractpicture() {
  const std::string graphics = os::WithSeparator(export_env.path_graphics);
  if (graphics.empty()) return;
  if (!os_->FolderExists(graphics)) (void)os::MakeFolders(graphics);
  const std::string current = os_->CurrentFolder();
  for (const std::string* name : {&rcimgaudio, &rcimgface, &rcimgole, &rcimgtext}) {
    const std::string name_part = FileNamePart(*name);
    if (name_part.empty() || os_->FileExists(graphics + name_part)) continue;
    if (os_->FileExists(current + name_part)) {
      (void)os_->CopyFileNoOverwrite(current + name_part, graphics + name_part);
    }
  }
}

}  // namespace orv::show
