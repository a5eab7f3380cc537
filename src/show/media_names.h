// How a show set names and finds its media.
//
// Every medium a frame or a show refers to lies in the show set's media
// folder `SOURCE`. A stored name may carry the folder it had where the show
// was built ("C:\Photos\Grandma.JPG"); only its file-name part counts.
// Show sets are made on Windows, where names ignore case (Unicode case
// folding, not only A-Z) and blanks at their end: when the exact name is
// missing, a file whose name matches that way is taken. Archives unzipped
// elsewhere may leave names as the raw bytes of a Windows code page; such a
// name is read in the table's code page before it is compared.
//
// Show sets come from other people: a medium counts as found only when its
// real path (symbolic links resolved) lies inside the real path of the
// media folder, and the media folder's own real path inside that of the
// show set. Anything else is missing, with the reason saying why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/os/os.h"

namespace orv::show {

// Name of the media folder inside a show set, as export writes it.
inline constexpr std::string_view kMediaFolderName = "SOURCE";
// The marker file of a show set and its whole content.
inline constexpr std::string_view kMarkerFileName = "slideshow.ssv";
inline constexpr std::string_view kMarkerContent = "slideshow";

// The text after the last "\" or "/" of a stored name. "." and ".." name no
// file and give the empty text.
std::string FileNamePart(std::string_view stored);

// The media folder of a show-set folder: "SOURCE", else "Source" or
// "source"; with a separator at its end. Empty when there is none.
std::string FindMediaFolder(const std::string& show_set_folder, os::Os& os);

// Why a stored name found no medium.
enum class MediaMissing {
  kNone,                   // found
  kNoName,                 // the stored name has no file-name part
  kNoMediaFolder,          // the show set has no media folder
  kNotFound,               // no file of that name, in any letter case
  kNotRegularFile,         // something is there, but no ordinary file
  kOutsideMediaFolder,     // a link leading out of the media folder
  kMediaFolderOutsideSet,  // the media folder is a link out of the show set
};

// One stored name resolved against the media folder.
struct ResolvedMedia {
  std::string path;     // media folder + file-name part; empty for no name
  bool exists = false;  // an ordinary file is there, inside the media folder
  MediaMissing missing = MediaMissing::kNone;
  std::string reason;  // why it is missing, for the inspector and the log
};

// `utf8` with every letter folded by Unicode simple case folding, so that
// two names Windows takes for the same compare equal. Bytes that are not
// UTF-8 stay as they are.
std::string FoldNameCase(std::string_view utf8);

// The media folder with its listing read once, for the case-insensitive
// fallback. Lives as long as the show set is open.
class MediaFolder {
 public:
  // `folder` with or without a separator at its end; may be empty.
  // `code_page`: the Windows code page the set's tables are written in, for
  // names left as raw bytes (1252 when not told).
  MediaFolder(std::string folder, os::Os& os);
  MediaFolder(std::string folder, os::Os& os, int code_page);

  const std::string& folder() const { return folder_; }
  int code_page() const { return code_page_; }
  ResolvedMedia Resolve(std::string_view stored);
  // Forgets the listing and the real paths (after files were written into
  // the folder).
  void Refresh() {
    listing_.reset();
    real_folder_.reset();
  }

 private:
  // The media folder's real path with a separator at its end; empty when
  // it is missing or leads out of the show set (*why says which).
  const std::string& RealFolder();
  // Takes `path` when it is an ordinary file inside the media folder.
  bool Take(const std::string& path, ResolvedMedia* out);
  // A listed name as UTF-8: raw code-page bytes are converted.
  std::string AsUtf8(const std::string& listed) const;

  std::string folder_;
  os::Os* os_;
  int code_page_ = 1252;
  // The listing by folded name (each name folded once, however many names
  // are looked for), the names of one key in listing order.
  std::optional<std::unordered_map<std::string, std::vector<std::string>>> listing_;
  std::optional<std::string> real_folder_;
  std::string folder_problem_;  // why real_folder_ is empty
};

}  // namespace orv::show
