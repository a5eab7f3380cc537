// How a frame's picture is fitted, as an enum. Its values are the numbers the
// property strings and the inspector's output show.
#pragma once

namespace orv::show {

// How a frame's picture is fitted into the allowed rectangle ("TypeSize").
enum class PictureFit : int {
  kNone = 0,              // no frame loaded yet
  kFit = 1,               // as large as the rectangle allows, keeping its shape
  kEnlargementLimit = 2,  // the same, but enlarged at most "MaxIncr" times
};

}  // namespace orv::show
