// How a show set names and finds its media.
//
// Every medium a frame or a show refers to lies in the show set's media
// folder `SOURCE`. A stored name may carry the folder it had where the show
// was built ("C:\Photos\Grandma.JPG"); only its file-name part counts, so
// no stored name can reach outside the media folder. Show sets are made on
// Windows, where names ignore case and blanks at their end: when the exact
// name is missing, a file whose name matches that way is taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// One stored name resolved against the media folder.
struct ResolvedMedia {
  std::string path;     // media folder + file-name part; empty for no name
  bool exists = false;  // an ordinary file is there
};

// The media folder with its listing read once, for the case-insensitive
// fallback. Lives as long as the show set is open.
class MediaFolder {
 public:
  // `folder` with or without a separator at its end; may be empty.
  MediaFolder(std::string folder, os::Os& os);

  const std::string& folder() const { return folder_; }
  ResolvedMedia Resolve(std::string_view stored);
  // Forgets the listing (after files were written into the folder).
  void Refresh() { listing_.reset(); }

 private:
  std::string folder_;
  os::Os* os_;
  std::optional<std::vector<std::string>> listing_;
};

// Names of media that the genealogy application kept inside its tables,
// when they are written out to files:
//   audio  "W" + type letter + record number (6 digits) [+ "." + FormatAudio]
//   video  "V" ...                                      [+ "." + FormatVideo]
//   text   "T" ...                                      [+ "." + TextType]
//   image  "E" + type letter + exhibit number (6 digits) + "." + extension
//   thumbnail "Th" + exhibit number (6 digits) + ".jpg"
enum class EmbeddedKind : char { kAudio = 'W', kVideo = 'V', kText = 'T', kImage = 'E' };
std::string EmbeddedMediaName(EmbeddedKind kind, std::string_view type_letter, int64_t number,
                              std::string_view extension);
std::string ThumbnailName(int64_t exhibit_number);

}  // namespace orv::show
