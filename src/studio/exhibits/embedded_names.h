// The file names under which the genealogy application writes out media it
// keeps inside its tables (exhibit mode of the holder, the show manager's
// thumbnails).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::show {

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
