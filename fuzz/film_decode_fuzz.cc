// link: orv_export PkgConfig::ORV_GST
// The export's film decoding on hostile files: the input becomes a file (see
// media_input.h), the film decoder opens it and is asked for the pictures of
// its first half second; it must end without a memory error, and a film it
// cannot open comes with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "export/gst_support.h"
#include "export/media_decoder.h"
#include "media_input.h"

extern "C" const char* __lsan_default_suppressions() { return ORV_FUZZ_MEDIA_LEAKS; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv::fuzz::InitMediaFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = orv::fuzz::SpillInput(data, size, "film");
  if (path.empty()) return 0;
  orv::video::FilmDecoder film;
  std::string error;
  if (!film.Open(path, 0, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  // A few pictures at 25 a second, then one far on: the pictures between
  // are passed over, as when the export's frame rate is below the film's.
  size_t pixels = 0;
  for (double t : {0.0, 0.04, 0.08, 0.2, 0.5}) pixels += film.FrameAt(t).sizeInBytes();
  if (pixels == SIZE_MAX) std::abort();  // keeps the pictures from being optimised away
  return 0;
}
