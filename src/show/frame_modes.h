// The numbered modes of the frame property holder, as enums. Their values are
// the numbers the property strings and the inspector's output show.
#pragma once

namespace orv::show {

// The table a frame is loaded from (the holder's `rntypearr`).
enum class SourceTable : int {
  kExhibits = 0,       // the genealogy application's exhibits table `file_i`
  kShowSetFrames = 1,  // the frames table `file_shw` of a show set
  kWorkingFrames = 2,  // the show manager's working frames table `SHW`
};

// How a frame's picture is fitted into the allowed rectangle ("TypeSize").
enum class PictureFit : int {
  kNone = 0,              // no frame loaded yet
  kFit = 1,               // as large as the rectangle allows, keeping its shape
  kEnlargementLimit = 2,  // the same, but enlarged at most "MaxIncr" times
};

}  // namespace orv::show
