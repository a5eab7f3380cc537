#include "show/show_set.h"

#include <algorithm>
#include <tuple>

#include "app/globals.h"
#include "app/log.h"
#include "platform/os/hidden_file.h"
#include "platform/file/file.h"
#include "platform/table/index.h"
#include "show/media_names.h"
#include "show/text_util.h"

namespace orv::show {

namespace {

using table::Cursor;
using table::Status;

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

void CloseIfOpen(table::Session& session, std::string_view alias) {
  if (session.Used(alias)) (void)session.Close(alias);
}

table::OpenOptions SharedReadOnly() {
  table::OpenOptions o;
  o.exclusive = false;
  o.read_only = true;
  return o;
}

}  // namespace

int OpenShowSet(table::Session& session, os::Os& os, const std::string& folder_in,
                std::string* rcerror) {
  const std::string folder = os::WithSeparator(folder_in);
  if (folder.empty() || !os.FolderExists(folder)) {
    const std::string too_long = os.NameTooLong(folder);
    *rcerror = too_long.empty() ? "Dir not found" : too_long;
    return kShowSetDirNotFound;
  }
  CloseIfOpen(session, kFramesAlias);
  CloseIfOpen(session, kShowsAlias);
  CloseIfOpen(session, kCheckAlias);
  const std::string frames = folder + std::string(kFramesTableFile);
  const std::string shows = folder + std::string(kShowsTableFile);
  // An alias that is not open afterwards is the failure; the engine's
  // reason goes with it.
  std::string reasons;
  auto open = [&](const std::string& path, std::string_view alias) {
    // Something that is there but no ordinary file (a FIFO, a link to a
    // device) goes to the engine, whose reason says what it is.
    const bool there = os.FileExists(path) || !os.RealPath(path).empty();
    table::Status s = there ? session.Use(path, std::string(alias), SharedReadOnly())
                            : Status::NotFound(path + ": file not found");
    if (!s.ok() && !session.Used(alias)) reasons += (reasons.empty() ? "" : "; ") + s.ToString();
    // A set may bring a structure-change journal; it is never carried out
    // here, and the log says so.
    if (const Cursor* c = session.Find(alias); c && !c->file().journal_status().ok())
      (void)app::SLog(app::gclogfile, app::kLogFailure, c->file().journal_status().ToString());
  };
  open(frames, kFramesAlias);
  open(shows, kShowsAlias);
  if (!session.Used(kFramesAlias) || !session.Used(kShowsAlias)) {
    *rcerror = "Show not open";
    if (!reasons.empty()) *rcerror += ": " + reasons;
    return kShowSetNotOpen;
  }
  if (Cursor* c = session.Find(kShowsAlias)) (void)c->GoTop();
  if (Cursor* c = session.Find(kFramesAlias)) (void)c->GoTop();
  return kShowSetOpened;
}

// Codes without a message here, kCheckOk among them, give the empty text.
std::string_view CheckShowSetText(int code) {
  switch (code) {
    case kCheckDirectoryNotFound:
      return "Directory not found";
    case kCheckNoMediaFolder:
      return "SOURCES directory not found";
    case kCheckMediaFolderEmpty:
      return "SOURCES directory is empty";
    case kCheckTablesNotFound:
      return "Tables of show not found";
    case kCheckTableNotOpen:
      return "Table not open";
    case kCheckTableBusy:
      return "Table is busy";
    case kCheckTableEmpty:
      return "Table is empty";
    default:
      return "";
  }
}

// Hidden and system files do not count, so a media folder that holds nothing else is treated as
// empty by both checks.
size_t CountVisibleFiles(const std::string& folder, os::Os& os) {
  const std::string prefix = os::WithSeparator(folder);
  size_t n = 0;
  for (const std::string& name : os.ListFiles(prefix)) {
    if (!os::IsHiddenOrSystemFile(prefix, name)) ++n;
  }
  return n;
}

int CheckShowSetFolder(table::Session& session, os::Os& os, const std::string& folder_in,
                       std::string* rcerror) {
  rcerror->clear();
  const std::string folder = os::WithSeparator(folder_in);
  auto fail = [&](int code) {
    *rcerror = std::string(CheckShowSetText(code));
    return code;
  };
  if (folder.empty() || !os.FolderExists(folder)) {
    fail(kCheckDirectoryNotFound);
    // A path the system refuses for its length is no missing folder.
    if (const std::string too_long = os.NameTooLong(folder); !too_long.empty()) *rcerror = too_long;
    return kCheckDirectoryNotFound;
  }
  const std::string media = FindMediaFolder(folder, os);
  if (media.empty()) return fail(kCheckNoMediaFolder);
  if (CountVisibleFiles(media, os) == 0) return fail(kCheckMediaFolderEmpty);
  const std::string shows = folder + std::string(kShowsTableFile);
  const std::string frames = folder + std::string(kFramesTableFile);
  for (const std::string& table : {shows, frames}) {
    // Something there that is no ordinary file (a FIFO, a link to a
    // device): the engine's reason names it.
    table::Status why;
    if (!os.FileExists(table) && !os.RealPath(table).empty() && !file::IsRegularFile(table, &why)) {
      fail(kCheckTableNotOpen);
      *rcerror += ": " + why.ToString();
      return kCheckTableNotOpen;
    }
  }
  if (!os.FileExists(shows) || !os.FileExists(frames)) return fail(kCheckTablesNotFound);

  CloseIfOpen(session, kCheckAlias);
  // A second opening beside file_sht is allowed. Read-only media still
  // open, for reading only.
  Cursor* check = nullptr;
  if (!session.Use(shows, std::string(kCheckAlias), table::OpenOptions(), &check).ok()) {
    CloseIfOpen(session, kCheckAlias);
    check = nullptr;
    (void)session.Use(shows, std::string(kCheckAlias), SharedReadOnly(), &check);
  }
  if (check == nullptr) {
    CloseIfOpen(session, kCheckAlias);
    return fail(kCheckTableNotOpen);
  }
  if (!check->LockTable().ok()) {
    CloseIfOpen(session, kCheckAlias);
    return fail(kCheckTableBusy);
  }
  uint32_t live = 0;
  const bool counted = check->CountUndeleted(&live).ok();
  // Closing releases the lock as well.
  check->UnlockTable();
  CloseIfOpen(session, kCheckAlias);
  if (!counted) return fail(kCheckTableNotOpen);
  if (live == 0) return fail(kCheckTableEmpty);
  return kCheckOk;
}

bool OnRecord(const table::Cursor& c) {
  return !c.eof() && !c.bof() && c.recno() >= 1 && c.recno() <= c.record_count();
}

// Empty when no set is open; otherwise the folder ends with its separator.
std::string OpenShowSetFolder(table::Session& session) {
  Cursor* shows = session.Find(kShowsAlias);
  if (shows == nullptr) return {};
  return FolderOf(shows->file().path());
}

int CheckOpenShowSet(table::Session& session, os::Os& os) {
  Cursor* shows = session.Find(kShowsAlias);
  // Without its frames table no show can play, however well the shows list.
  if (shows == nullptr || !session.Used(kFramesAlias)) return kOpenSetNotOpen;
  const uint32_t remembered = shows->recno();
  uint32_t live = 0;
  if (!shows->CountUndeleted(&live).ok() || live == 0) return kOpenSetNoShows;
  if (remembered >= 1 && remembered <= shows->record_count()) {
    (void)shows->GoTo(remembered);
  } else {
    (void)shows->GoTop();
  }
  const std::string media = FindMediaFolder(OpenShowSetFolder(session), os);
  if (media.empty()) return kOpenSetNoMediaFolder;
  if (CountVisibleFiles(media, os) == 0) return kOpenSetMediaFolderEmpty;
  return kOpenSetUsable;
}

// Shares the messages of the folder check, so both checks word the same trouble alike. Any other
// state, kOpenSetNotOpen included, reads as not open.
std::string_view OpenShowSetStateText(int state) {
  switch (state) {
    case kOpenSetUsable:
      return "";
    case kOpenSetNoShows:
      return CheckShowSetText(kCheckTableEmpty);
    case kOpenSetNoMediaFolder:
      return CheckShowSetText(kCheckNoMediaFolder);
    case kOpenSetMediaFolderEmpty:
      return CheckShowSetText(kCheckMediaFolderEmpty);
    default:
      return "Show not open";
  }
}

Status ListShows(table::Session& session, std::vector<ShowEntry>* out) {
  out->clear();
  Cursor* shows = session.Find(kShowsAlias);
  if (shows == nullptr) return Status::NotFound("no show set is open");
  const table::TableFile& file = shows->file();
  if (file.FieldIndex("idshow") < 0) return Status::Corrupt(file.path() + ": no field idshow");
  for (uint32_t recno = 1; recno <= file.record_count(); ++recno) {
    bool deleted = false;
    Status s = file.IsDeleted(recno, &deleted);
    if (!s.ok()) return s;
    if (deleted) continue;
    // A field that cannot be read is listed empty.
    ShowEntry e;
    (void)ReadShowRecord(file, recno, &e);
    out->push_back(std::move(e));
  }
  return Status::Ok();
}

Status ReadShowRecord(const table::TableFile& file, uint32_t recno, ShowEntry* out) {
  ShowEntry e;
  e.recno = recno;
  Status failure;
  Value v;
  auto read = [&](std::string_view name) {
    const int field = file.FieldIndex(name);
    if (field < 0) return false;
    Status r = file.Read(recno, field, &v);
    if (r.ok()) return true;
    failure = std::move(r);
    return false;
  };
  if (read("idshow")) e.idshow = v.is_numeric() ? static_cast<int64_t>(v.to_double()) : 0;
  if (read("name")) e.name = TrimBlanks(v.text_or_bytes());
  if (read("descript")) e.descript = v.text_or_bytes();
  if (read("property")) e.property = v.text_or_bytes();
  *out = std::move(e);
  return failure;
}

// Takes the order from the index tag when it can be read, otherwise sorts by the fields. A show
// without frames gives Ok and an empty list.
Status FramesInPlayingOrder(table::Session& session, int64_t idshow, std::vector<uint32_t>* out) {
  out->clear();
  Cursor* frames = session.Find(kFramesAlias);
  if (frames == nullptr) return Status::NotFound("no show set is open");
  const table::TableFile& file = frames->file();
  const int idshow_field = file.FieldIndex("idshow");
  const int frame_field = file.FieldIndex("frame");
  if (idshow_field < 0 || frame_field < 0) {
    return Status::Corrupt(file.path() + ": no field idshow or frame");
  }
  // A failed read or a value that is not numeric gives 0; unlike IntValue, text is not parsed.
  auto read_int = [&](uint32_t recno, int field) -> int64_t {
    Value v;
    if (!file.Read(recno, field, &v).ok() || !v.is_numeric()) return 0;
    return static_cast<int64_t>(v.to_double());
  };

  table::TableFile& table = frames->file();
  std::vector<uint32_t> ordered;
  bool stale = false;
  // A tag that cannot be read at all gives way to the order from the fields.
  if (table::HasTag(table, kPlayingOrderTag) &&
      table::TagOrderRecords(table, kPlayingOrderTag, &ordered, &stale).ok()) {
    // The tag's order, checked against the records as it is walked; a tag
    // that another program left behind is replaced by the same order built
    // in memory, and the log says so.
    if (stale) {
      (void)app::SLog(
          app::gclogfile, app::kLogFailure,
          std::string_view(file.path() + ": the index tag \"" + std::string(kPlayingOrderTag) +
                           "\" is stale (it does not hold the records as they are);"
                           " the frames are ordered in memory"));
    }
    // The session may or may not hide deleted records, so the mark is tested here.
    for (uint32_t recno : ordered) {
      bool deleted = false;
      // Filtering keeps the tag's order: if it gives 7, 4, 9 and record 4 belongs to another show,
      // the result is 7, 9. A record whose mark cannot be read is skipped here, whereas the scan
      // by fields ends with the error.
      if (file.IsDeleted(recno, &deleted).ok() && !deleted &&
          read_int(recno, idshow_field) == idshow) {
        out->push_back(recno);
      }
    }
    return Status::Ok();
  }

  // No tag `id`: the same order from the fields.
  std::vector<std::tuple<int64_t, uint32_t>> keyed;
  for (uint32_t recno = 1; recno <= file.record_count(); ++recno) {
    bool deleted = false;
    Status s = file.IsDeleted(recno, &deleted);
    // `out` is still empty at this point, so an error does not come with part of a list.
    if (!s.ok()) return s;
    if (deleted || read_int(recno, idshow_field) != idshow) continue;
    // The record number as second part settles ties: records 2, 3 and 5 with frames 20, 10 and 10
    // come out as 3, 5, 2.
    keyed.emplace_back(read_int(recno, frame_field), recno);
  }
  std::sort(keyed.begin(), keyed.end());
  out->reserve(keyed.size());
  for (const auto& [frame, recno] : keyed) out->push_back(recno);
  return Status::Ok();
}

}  // namespace orv::show
