// link: orv_export PkgConfig::ORV_GST
// The export's sound decoding on hostile files: the input becomes a file (see
// media_input.h) and goes through the export's sound decoder, opened at its
// start and read for a second; it must end without a memory error, and a
// sound that does not open must come with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/gst_support.h"
#include "export/media_decoder.h"
#include "export/video_encoder.h"
#include "media_input.h"

extern "C" const char* __lsan_default_suppressions() { return ORV_FUZZ_MEDIA_LEAKS; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv::fuzz::InitMediaFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = orv::fuzz::SpillInput(data, size, "sound");
  if (path.empty()) return 0;
  orv::video::SoundDecoder sound;
  std::string error;
  if (!sound.Open(path, 0, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  orv::video::Samples samples;
  // A second of sound, in the pieces the mix reads.
  for (int64_t read = 0; read < orv::video::kAudioRate;) {
    const int64_t got = sound.Read(4096, &samples);
    if (got <= 0) break;
    read += got;
  }
  if (samples.size() % orv::video::kAudioChannels != 0) std::abort();
  return 0;
}
