// Show-set storage: opening a show set, the checks of a folder and of the
// open set, the list of shows and the frames of a show in playing order.
//
// A show set is a folder with the shows table "exp_sht" (alias `file_sht`),
// the frames table "exp_shw" (alias `file_shw`), the media folder `SOURCE`
// and the marker file "slideshow.ssv". Both tables are opened shared and
// only read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os.h"
#include "platform/table/status.h"
#include "platform/table/table.h"

namespace orv::show {

inline constexpr std::string_view kShowsAlias = "file_sht";
inline constexpr std::string_view kFramesAlias = "file_shw";
inline constexpr std::string_view kCheckAlias = "tmpAlias";
inline constexpr std::string_view kShowsTableFile = "exp_sht.dbf";
inline constexpr std::string_view kFramesTableFile = "exp_shw.dbf";
// The frames table's tag that gives the playing order.
inline constexpr std::string_view kPlayingOrderTag = "id";

// Results of OpenShowSet (goapp.mopendatashow).
enum OpenShowSetResult { kShowSetOpened = 0, kShowSetDirNotFound = 1, kShowSetNotOpen = 2 };

// Opens the show set in `folder` under `file_shw` and `file_sht`, closing
// those aliases and `tmpAlias` first. 1 with "Dir not found" when the folder
// does not exist; 2 with "Show not open" when either table did not open (an
// alias that did open stays open), followed by ": " and the engine's reason
// for each table that failed; 0 otherwise. `rcerror` is left alone on
// success.
int OpenShowSet(table::Session& session, os::Os& os, const std::string& folder,
                std::string* rcerror);

// Codes and texts of CheckShowSetFolder (cusprop.mcheckshowset).
enum CheckShowSetCode {
  kCheckOk = 0,
  kCheckDirectoryNotFound = 1,
  kCheckNoMediaFolder = 2,
  kCheckMediaFolderEmpty = 3,
  kCheckTablesNotFound = 4,
  kCheckTableNotOpen = 5,
  kCheckTableBusy = 6,
  kCheckTableEmpty = 7,
};
// The text of a check code, as shown and logged ("" for 0).
std::string_view CheckShowSetText(int code);

// Validates `folder` before it is opened. The shows table is opened a second
// time under `tmpAlias`, locked as a whole for the moment of the check and
// closed again.
int CheckShowSetFolder(table::Session& session, os::Os& os, const std::string& folder,
                       std::string* rcerror);

// Codes of CheckOpenShowSet (cusprop.mgetshowset).
enum OpenShowSetState {
  kOpenSetUsable = 0,
  kOpenSetNoShows = 2,
  kOpenSetNoMediaFolder = 3,
  kOpenSetMediaFolderEmpty = 4,
  kOpenSetNotOpen = 5,
};
// Checks the open show set: not open unless both tables are. The current record of `file_sht` is kept when
// it is a record of the table, else moved to the first record.
int CheckOpenShowSet(table::Session& session, os::Os& os);
// Why the open show set is not usable, for a code of CheckOpenShowSet ("" for 0).
std::string_view OpenShowSetStateText(int state);

// The cursor stands on a record (not at either end).
bool OnRecord(const table::Cursor& c);

// Folder of the open shows table with a separator at its end; empty when
// `file_sht` is not open.
std::string OpenShowSetFolder(table::Session& session);

// Count of the ordinary files of a folder, without hidden and system files.
size_t CountVisibleFiles(const std::string& folder, os::Os& os);

// One show of the shows table.
struct ShowEntry {
  uint32_t recno = 0;
  int64_t idshow = 0;
  std::string name;  // trimmed
  std::string descript;
  std::string property;
};

// The shows without the deletion mark, in record order.
table::Status ListShows(table::Session& session, std::vector<ShowEntry>* out);

// Record `recno` of the shows table as a show: idshow, the name trimmed,
// the description and the property string. A field the table lacks, or one
// that cannot be read, stays empty (idshow 0); the failure of the last field
// that could not be read is returned.
table::Status ReadShowRecord(const table::TableFile& shows, uint32_t recno, ShowEntry* out);

// Record numbers of the frames of show `idshow` in playing order, without
// frames that carry the deletion mark: the order of the tag `id` (show
// number, then frame number). A frames table without that tag (a set from
// another writer) is ordered the same way by its `idshow` and `frame`
// fields, ties by record number. The cursor's order and position are kept.
table::Status FramesInPlayingOrder(table::Session& session, int64_t idshow,
                                   std::vector<uint32_t>* out);

}  // namespace orv::show
