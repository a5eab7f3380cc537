// The export of the frame property holder: writing a show set (the format
// show_set.h reads: bare media names in the property strings, the media in
// `SOURCE`, the marker file).
//
// Media are copied under their bare file names only, so no stored name can
// reach outside the target folder, and an existing file that differs from
// the one being copied is never replaced: the copy goes to a free name and
// the frame names that copy.
#include <utility>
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
#include "studio/exhibits/show_records.h"

namespace orv::show {

namespace {

using table::Cursor;
using table::KeepSelection;
using table::Status;

}  // namespace

void cusprop::LogIfFailed(const Status& written, const std::string& what) {
  if (!written.ok()) export_env.Log("Could not write " + what + ": " + written.ToString());
}

void cusprop::LogIfFailed(bool written, const std::string& what) {
  if (!written) export_env.Log("Could not write " + what);
}

void cusprop::WriteField(Cursor& c, std::string_view name, const Value& value) {
  LogIfFailed(SetField(c, name, value), "field " + std::string(name) + " of " + c.file().path());
}

std::string cusprop::ExportMediaFolder() {
  std::string media = FindMediaFolder(rcpathexport, *os_);
  if (media.empty()) media = os::WithSeparator(rcpathexport + std::string(kMediaFolderName));
  return media;
}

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
    target =
        export_env.free_file_name ? export_env.free_file_name(target) : FreeFileName(target, *os_);
  }
  if (os_->CopyFileNoOverwrite(source, target) != os::CopyResult::kCopied) return false;
  rnsizecopyfiles += size;
  if (written != nullptr) *written = target;
  return true;
}

// ---- the show set ----

bool cusprop::mcreatedirexport(const std::string& folder) {
  rcerror.clear();
  if (TrimBlanks(folder).empty()) return false;
  rcpathexport = os::WithSeparator(folder);

  // The six table files: some but not all means another set (or a broken
  // one) lives here, which is never written over.
  const char* const files[] = {"exp_shw.dbf", "exp_shw.fpt", "exp_shw.cdx",
                               "exp_sht.dbf", "exp_sht.fpt", "exp_sht.cdx"};
  int present = 0;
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
    Cursor* model = session_->Find(t.working);
    if (model == nullptr) model = session_->Find(t.show_set);
    const table::TableSpec spec = model != nullptr ? SpecOf(model->file()) : t.standard;
    const std::vector<table::TagSpec> tags =
        model != nullptr ? TagsOf(model->file(), t.tags) : t.tags;
    const std::string path = rcpathexport + std::string(t.file);
    Status s = CreateWithTags(path, spec, tags);
    if (s.ok()) {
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

  // The show to export.
  int64_t idshow = ShowNumber(show);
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
    if (sst->record_count() == 0) return 0;
    (void)sst->GoTop();
    if (!OnRecord(*sst)) return 0;
    show_name = Trimmed(*sst, "name");
  }
  // The title of this export's messages.
  const std::string title = FillPlaceholder(export_env.I("Export for \"%##%\""), show_name);

  // Its frames.
  const std::vector<uint32_t> frames = FramesOfShow(shw->file(), idshow);
  if (frames.empty()) {
    Message(export_env.I("Nothing to export"), title, app::mb::kOk | app::mb::kIconStop);
    return 0;
  }

  // The show record in the set.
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
    const int answer =
        Message(export_env.I("The slideshow already exists") + "\r" +
                    export_env.I("Do you want to overwrite existing slideshow?"),
                title, app::mb::kYesNo | app::mb::kIconQuestion | app::mb::kDefault2);
    if (answer != app::mb::kIdYes) return 0;
    (void)exp_sht->GoTo(existing);
    for (auto& [name, value] : CommonFields(sst->file(), show_recno, exp_sht->file())) {
      LogIfFailed(exp_sht->Replace(name, value), "field " + name + " of " + exp_sht->file().path());
    }
    for (uint32_t r : RecordsOfShow(exp_shw->file(), idshow)) {
      LogIfFailed(
          exp_shw->file().SetDeleted(r, true),
          "the deletion mark of record " + std::to_string(r) + " of " + exp_shw->file().path());
    }
  }

  // Every frame: its media into SOURCE, its record with bare names.
  rlshow = false;
  rntypearr = SourceTable::kWorkingFrames;
  int counter = 0;
  rnsizecopyfiles = 0;
  const std::string media = ExportMediaFolder();
  for (uint32_t recno : frames) {
    ++counter;
    mgetprop(recno);
    mexport();
    if (!CopyRecord(shw->file(), recno, *exp_shw).ok()) continue;
    std::string property = Field(*exp_shw, "property");
    const std::pair<const char*, const std::string*> names[] = {{"IFileName", &rcexporti},
                                                                {"AFileName", &rcexporta},
                                                                {"TFileName", &rcexportt},
                                                                {"VFileName", &rcexportv}};
    for (const auto& [key, exported] : names) {
      if (!exported->empty()) property = SetPrExh(key, FileNamePart(*exported), "", property);
    }
    WriteField(*exp_shw, "property", Value::text(SortProp(Value::text(property))));
    if (!FieldEmpty(*exp_shw, "ole_object")) {
      LogIfFailed(mcopyfile(os::WithSeparator(rcimgpath) + rcimgole, media + rcimgole),
                  media + rcimgole);
    }
    if (export_env.progress) {
      export_env.progress(static_cast<int>(100.0 / static_cast<double>(frames.size()) * counter));
    }
  }
  ExportShowMusic(*exp_sht, media);
  restore();

  // The marker file that makes the folder a show set.
  const std::string marker = rcpathexport + std::string(kMarkerFileName);
  if (counter > 0 && !os_->FileExists(marker)) {
    LogIfFailed(os::WriteWholeFile(marker, std::string(kMarkerContent)), marker);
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
  if (!os_->FileExists(source)) {
    const ResolvedMedia found = MediaFolder(rcpathsourcessm, *os_).Resolve(stored);
    if (!found.exists) return;  // nothing to copy: the name stays as it was
    source = found.path;
  }
  const std::string name = FileNamePart(source);
  std::string written;
  if (name.empty() || !mcopyfile(source, media + name, &written)) return;
  property = SetPrExh("AFileName", FileNamePart(written), "", property);
  WriteField(exported_show, "property", Value::text(SortProp(Value::text(property))));
}

void cusprop::mexport() {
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
    if (!mcopyfile(file, media + name, &written)) continue;
    *k.exported = written;
    if (k.placeholder != nullptr) {
      LogIfFailed(mcopyfile(placeholders + *k.placeholder, media + *k.placeholder),
                  media + *k.placeholder);
    }
  }
}

}  // namespace orv::show
