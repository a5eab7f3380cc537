// The show manager's side of the frame property holder: its working and
// permanent tables, adding exhibits to shows, moving media kept inside a
// frame into the show manager's folder, and writing media kept inside
// records out to files.
//
// Media are copied under their bare file names only, so no stored name can
// reach outside the target folder, and an existing file that differs from
// the one being copied is never replaced: the copy goes to a free name and
// the frame names that copy.
#include <algorithm>
#include <vector>

#include "app/presenter.h"
#include "platform/os/file_store.h"
#include "platform/table/index.h"
#include "platform/table/keep_selection.h"
#include "show/media_names.h"
#include "show/property_string.h"
#include "show/show_set.h"
#include "show/show_set_writer.h"
#include "show/text_util.h"
#include "studio/exhibits/cusprop.h"
#include "studio/exhibits/embedded_names.h"
#include "studio/exhibits/formats.h"
#include "studio/exhibits/show_records.h"

namespace orv::show {

namespace {

using table::Cursor;
using table::KeepSelection;

// The time of day is kept as milliseconds since midnight: 01:02:03 gives ((1 * 60 + 2) * 60 + 3) *
// 1000 = 3723000. Fractions of a second are dropped.
DateTime LocalNow() {
  const os::LocalTime t = os::Now();
  DateTime out;
  out.date =
      Date{static_cast<int16_t>(t.year), static_cast<int8_t>(t.month), static_cast<int8_t>(t.day)};
  out.millis = ((t.hour * 60 + t.minute) * 60 + t.second) * 1000;
  return out;
}

}  // namespace

// Sets rcpathsourcessm, the folder that mchangestorage later moves media into and that the export
// searches for a show's music, then makes sure both manager tables are open. With no folder
// configured it stops before touching any table.
void cusprop::mcreatessm() {
  rcpathsourcessm = os::WithSeparator(export_env.path_slideshow);
  if (rcpathsourcessm.empty()) return;
  if (!os_->FolderExists(rcpathsourcessm)) {
    LogIfFailed(os::MakeFolders(rcpathsourcessm), "the folder " + rcpathsourcessm);
  }
  const struct {
    std::string_view file, alias;
    table::TableSpec spec;
    std::vector<table::TagSpec> tags;
  } tables[] = {
      {kManagerShowsFile, kManagerShowsAlias, ShowsTableSpec(), ShowsTableTags()},
      {kManagerFramesFile, kManagerFramesAlias, FramesTableSpec(), FramesTableTags()},
  };
  for (const auto& t : tables) {
    // An alias that is already open is kept as it is, so calling this again neither recreates nor
    // reindexes its table.
    if (session_->Used(t.alias)) continue;
    const std::string path = rcpathsourcessm + std::string(t.file);
    // Three cases: a missing table is created with its tags, a table without its index file gets
    // the tags rebuilt, and a complete pair goes straight to the shared open below.
    if (!os_->FileExists(path)) {
      LogIfFailed(CreateWithTags(path, t.spec, t.tags), path);
    } else if (table::StructuralIndexPath(path).empty() ||
               !os_->FileExists(table::StructuralIndexPath(path))) {
      // The index file is gone: rebuild the tags with the table held
      // exclusively.
      table::OpenOptions exclusive;
      exclusive.exclusive = true;
      exclusive.skip_structural_index = true;
      std::unique_ptr<table::TableFile> file;
      // The exclusive handle is destroyed at the end of this branch, before UseShared opens the
      // same file. Held any longer, it would stand in the way of that open. If the exclusive open
      // fails, the rebuild is skipped and the shared open is still tried.
      if (table::TableFile::Open(path, exclusive, &file).ok()) {
        LogIfFailed(table::CreateIndex(*file, t.tags), table::StructuralIndexPath(path));
      }
    }
    (void)UseShared(*session_, path, t.alias);
  }
}

// The plain form takes the record from the exhibits alias, refuses unsupported text formats and
// may replace a lost image by its thumbnail. It leaves rntypearr on kExhibits once the working
// tables are open.
bool cusprop::mexhibittoshow(const Value& show, int64_t position) {
  return AddExhibit(/*variant=*/false, show, position);
}

// The variant prefers the record under kQuobAlias when that alias is open, skips the text format
// check and the thumbnail, and puts rntypearr back to what it was.
bool cusprop::mexhibittoshow2(const Value& show, int64_t position) {
  return AddExhibit(/*variant=*/true, show, position);
}

// Adds the current exhibit record to a show as a new frame. A missing exhibit, an unknown show or
// a refused format is detected before the first write, so those refusals leave the frames table as
// it was. A position of zero or below means append.
bool cusprop::AddExhibit(bool variant, const Value& show, int64_t position) {
  const bool saved_rlshow = rlshow;
  const SourceTable saved_source = rntypearr;
  KeepSelection keep_selection(*session_);
  if (position < 0) position = 0;

  // The working tables, opened for this call when they are not open.
  bool opened_here = false;
  int64_t idshow = ShowNumber(show);
  if (!session_->Used(kWorkingShowsAlias)) {
    const std::string folder = os::WithSeparator(export_env.temp_path);
    const std::string shows = folder + std::string(kWorkingShowsFile);
    const std::string frames = folder + std::string(kWorkingFramesFile);
    // The returns in this block can be direct: rlshow and rntypearr have not been changed yet, and
    // there is nothing to close except the shows table below.
    if (!os_->FileExists(shows) || !os_->FileExists(frames)) return false;
    if (!UseShared(*session_, shows, kWorkingShowsAlias).ok()) return false;
    // Both tables or neither: if the frames table does not open, the shows table opened just
    // before is closed again.
    if (!UseShared(*session_, frames, kWorkingFramesAlias).ok()) {
      (void)session_->Close(kWorkingShowsAlias);
      return false;
    }
    opened_here = true;
  }
  Cursor* sst = session_->Find(kWorkingShowsAlias);
  Cursor* shw = session_->Find(kWorkingFramesAlias);
  // From here on every return has to go through finish. It closes the working tables if this call
  // opened them and undoes the switch of rlshow and rntypearr made for mchangestorage.
  auto finish = [&](bool result) {
    if (opened_here) {
      (void)session_->Close(kWorkingFramesAlias);
      (void)session_->Close(kWorkingShowsAlias);
    }
    rlshow = saved_rlshow;
    rntypearr = variant ? saved_source : SourceTable::kExhibits;
    return result;
  };
  if (sst == nullptr || shw == nullptr) return finish(false);
  // Without a usable show number: the first show of SST (the variant always,
  // the plain form when it opened the tables), else show 1.
  if (idshow == 0 && (variant || opened_here) && sst->record_count() > 0) {
    Value first;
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
  // The copy below takes the record the cursor stands on, so an open table without a current
  // record is refused too.
  if (exhibit == nullptr || !OnRecord(*exhibit)) return finish(false);

  // A show that SST does not have gets no frame.
  if (FindShow(sst->file(), idshow) == 0) return finish(false);

  // Refused text formats.
  if (!variant) {
    const std::string text_file = Trimmed(*exhibit, "tfilename");
    if (!text_file.empty()) {
      const std::string extension = ExtensionOf(text_file);
      FormatRegistry registry{session_, export_env.formats_table, export_env.lookup};
      if (!ISFORMAT(registry, "t", extension)) {
        Message(
            FillPlaceholder(export_env.I("Files with an extension of %##% are not supported in a "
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
  // With frames 1, 2 and 3, position 2 inserts as number 2, while position 0 or 5 appends as
  // number 4. In a show without frames largest stays 0, so the new frame gets number 1.
  const bool insert = position != 0 && position <= largest;
  const int64_t number = insert ? position : largest + 1;

  // The property string.
  std::string property = Field(*exhibit, "property");
  std::string project;
  if (variant) {
    const std::string table_path = exhibit->file().path();
    std::string name = FileNamePart(table_path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    // The project name is derived from the table name: a stem of abc_I becomes abc__.pjc before
    // case folding. The result is recorded in the property string further down if such a file
    // exists, so a wrong guess leaves no trace.
    name = ReplaceAll(name, "_I", "__.pjc");
    for (char& c : name) c = FoldCase(c);
    project = FolderOf(table_path) + name;
  } else if (Cursor* ss1 = session_->Find(kProjectAlias);
             ss1 != nullptr && export_env.justprefix5) {
    project = FolderOf(ss1->file().path()) + export_env.justprefix5() + "__.pjc";
  }
  if (!project.empty() && os_->FileExists(project)) {
    property = SetPrExh("SourcePJC", project, "", property);
  }
  // Sound counts as present whether the audio lies inside the record or in a named file.
  const bool has_audio = !FieldEmpty(*exhibit, "audio") || !FieldEmpty(*exhibit, "afilename");
  property = SetPrExh("SoundOn", has_audio ? "Yes" : "No", "No", property);
  const DateTime now = export_env.now ? export_env.now() : LocalNow();
  property = SetPrExh("dtSSM", Value::datetime(now), "", property);
  // Keeps the origin of the frame as a pair, for example "12,3" for idexhibit 12 and idref 3. It
  // has to be saved in the property string because both fields are set to 0 in the new frame.
  property = SetPrExh("idExhSSM",
                      std::to_string(IntField(*exhibit, "idexhibit")) + "," +
                          std::to_string(IntField(*exhibit, "idref")),
                      "", property);

  // A thumbnail stands in for an image that is gone.
  std::string ifilename = Field(*exhibit, "ifilename");
  // Applies when the record holds no image data and names a file that does not exist. If there is
  // no thumbnail either, the frame keeps the original name.
  if (!variant && FieldEmpty(*exhibit, "image") && !TrimBlanks(ifilename).empty() &&
      !os_->FileExists(std::string(TrimBlanks(ifilename)))) {
    const std::string thumbnail =
        os::WithSeparator(export_env.tmp_session) + ThumbnailName(IntField(*exhibit, "idexhibit"));
    if (os_->FileExists(thumbnail)) ifilename = thumbnail;
  }

  // Later frames move one place on before the new one takes its number.
  if (insert) {
    // Inserting at 2 turns frames 2 and 3 into 3 and 4 and leaves 1 alone. The numbers come from
    // the list read earlier, before the new record exists, so the new frame is not moved along
    // with them.
    for (uint32_t r : frames) {
      const int64_t f = IntField(shw->file(), r, frame_field);
      if (f >= number) {
        LogIfFailed(
            shw->file().Write(r, frame_field, Value::integer(f + 1)),
            "the frame number of record " + std::to_string(r) + " of " + shw->file().path());
      }
    }
  }
  // The writes that follow need the cursor on the new record. They replace what the copy took over
  // from the exhibit with the show, number and properties worked out above.
  if (!CopyRecord(exhibit->file(), exhibit->recno(), *shw).ok()) return finish(false);
  WriteField(*shw, "idshow", Value::integer(idshow));
  WriteField(*shw, "frame", Value::integer(number));
  WriteField(*shw, "descript", Value::text(Field(*exhibit, variant ? "descript" : "caption")));
  WriteField(*shw, "xname", Value::text(Field(*exhibit, "xname")));
  WriteField(*shw, "ifilename", Value::text(ifilename));
  WriteField(*shw, "property", Value::text(property));
  WriteField(*shw, "idexhibit", Value::integer(0));
  WriteField(*shw, "idref", Value::integer(0));

  // Media kept inside the frame go to the show manager's folder.
  (void)session_->Select(kWorkingFramesAlias);
  rlshow = false;
  // mchangestorage returns at once for any other source table, so this must be set before the
  // call; finish resets it.
  rntypearr = SourceTable::kWorkingFrames;
  mchangestorage();
  return finish(true);
}

// Works on the current record of the working frames table. A negative mode means the stored
// setting rntypestorage, and any mode other than 1 leaves the media where they are. Changes to the
// property string are gathered in memory and written once at the end.
void cusprop::mchangestorage(int mode) {
  if (mode < 0) mode = rntypestorage;
  if (rntypearr != SourceTable::kWorkingFrames || mode != 1) return;
  Cursor* shw = session_->Find(kWorkingFramesAlias);
  if (shw == nullptr || !OnRecord(*shw)) return;
  // The record number is kept so that the cursor can be put back after mgetprop; the writes below
  // must land on this frame.
  const uint32_t recno = shw->recno();
  mgetprop(recno);
  (void)shw->GoTo(recno);
  const std::string folder = os::WithSeparator(rcpathsourcessm);
  if (folder.empty()) return;
  if (!os_->FolderExists(folder)) LogIfFailed(os::MakeFolders(folder), "the folder " + folder);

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
  std::string property = Field(*shw, "property");
  for (const auto& k : kinds) {
    const std::string file = Trimmed(*shw, k.file_field);
    // A file already in the manager's folder needs no copy. For one from elsewhere the original
    // path is noted under the source key before it is copied.
    if (!file.empty() && os_->FileExists(file) && !SameFolder(FolderOf(file), folder)) {
      property = SetPrExh(k.source_key, file, "", property);
      const std::string name = FileNamePart(file);
      if (!name.empty()) LogIfFailed(!mcopytosource(file, folder + name).empty(), folder + name);
    }
    // From here on the media data inside the record is handled, separately from the named file
    // above. Without data this kind is finished.
    if (FieldEmpty(*shw, k.data_field)) continue;
    std::string name = FileNamePart(GetPrExh(k.name_key, property));
    if (TrimBlanks(name).empty()) name = UniqueName() + k.extension;
    std::string target = folder + name;
    // The data is not a file yet, so mcopyfile and its content comparison cannot be used; a free
    // name is asked for directly.
    target =
        export_env.free_file_name ? export_env.free_file_name(target) : FreeFileName(target, *os_);
    // The record's data is cleared further down, after this write has succeeded. On failure the
    // loop moves on and the media stays in the record instead of being lost.
    if (!os::WriteWholeFile(target, Field(*shw, k.data_field))) continue;
    // The stored name may carry the wrong extension for the image, so the format is read from the
    // written file: pic.jpg recognised as png becomes pic.png. If the rename fails, target keeps
    // the first name, which is still the one recorded.
    if (k.image && host_ != nullptr && host_->has_image_list_control()) {
      const std::string extension =
          GetFormatImage(*session_, export_env.formats_table, host_->ImageFormatCode(target), 1);
      if (!extension.empty()) {
        const std::string renamed =
            FolderOf(target) + StemOf(FileNamePart(target)) + "." + extension;
        if (renamed != target && os::RenameNoOverwrite(target, renamed)) target = renamed;
      }
    }
    WriteField(*shw, k.file_field, Value::text(target));
    // The file now holds the media, so the copy in the record is emptied and the old name key is
    // dropped; the file field carries the full path from here on.
    WriteField(*shw, k.data_field, Value::binary(""));
    property = DelPrExh(k.name_key, property);
  }
  WriteField(*shw, "property", Value::text(property));
}

// Returns the path really written, which differs from destination when that name was taken by
// another file. An empty string means the copy failed, which is how mchangestorage tests it.
std::string cusprop::mcopytosource(const std::string& source, const std::string& destination) {
  std::string written;
  if (!mcopyfile(source, destination, &written)) return {};
  return written;
}

// Writes the audio or video held in the current source record to the session folder and points
// rcaudiofile or rcvideofile at it. Audio is tried first, and a record holding both yields the
// audio alone. An empty result means no such data or no file.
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
    // An existing file of that name with the same byte count as the data is reused, so playing the
    // same record again does not add another copy. Otherwise the data goes to a free name.
    const bool reusable = os::FileSize(target, &size) && size == data.size();
    if (!reusable) {
      target = export_env.free_file_name ? export_env.free_file_name(target)
                                         : FreeFileName(target, *os_);
      LogIfFailed(os::WriteWholeFile(target, data), target);
    }
    // Checked after the write because a failure there is merely logged. The member variables are
    // then left unchanged, and video is not tried in place of a failed audio.
    if (!os_->FileExists(target)) return {};
    *k.out = target;
    return target;
  }
  return {};
}

// Tells whether the current exhibit has a medium of the given kind, inside the record or as a file
// name. It takes exactly one capital letter; anything else, or no current exhibit, gives false.
bool cusprop::msys1(std::string_view letter) {
  Cursor* exhibit = session_->Find(kExhibitsAlias);
  if (exhibit == nullptr || !OnRecord(*exhibit) || letter.size() != 1) return false;
  switch (letter[0]) {
    case 'A':
      return !FieldEmpty(*exhibit, "audio") || !FieldEmpty(*exhibit, "afilename");
    case 'V':
      return !FieldEmpty(*exhibit, "video") || !FieldEmpty(*exhibit, "vfilename");
    case 'T':
      return !FieldEmpty(*exhibit, "text") || !FieldEmpty(*exhibit, "tfilename");
    case 'I':
      // A filled idref also counts as having a picture, even with no image data and no file name.
      return !FieldEmpty(*exhibit, "image") || !FieldEmpty(*exhibit, "ifilename") ||
             !FieldEmpty(*exhibit, "idref");
    case 'O':
      return !FieldEmpty(*exhibit, "ole_object");
    default:
      return false;
  }
}

// Puts the placeholder pictures into the graphics folder, taking them from the current folder.
// Those already there are kept, and one found in neither place is passed over without a log entry.
void cusprop::mextractpicture() {
  const std::string graphics = os::WithSeparator(export_env.path_graphics);
  if (graphics.empty()) return;
  if (!os_->FolderExists(graphics))
    LogIfFailed(os::MakeFolders(graphics), "the folder " + graphics);
  const std::string current = os_->CurrentFolder();
  for (const std::string* name : {&rcimgaudio, &rcimgface, &rcimgole, &rcimgtext}) {
    const std::string name_part = FileNamePart(*name);
    if (name_part.empty() || os_->FileExists(graphics + name_part)) continue;
    // The current folder is joined to the name as it is, so it has to end in a separator.
    if (os_->FileExists(current + name_part)) {
      LogIfFailed(os_->CopyFileNoOverwrite(current + name_part, graphics + name_part) ==
                      os::CopyResult::kCopied,
                  graphics + name_part);
    }
  }
}

}  // namespace orv::show
