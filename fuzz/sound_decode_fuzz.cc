// link: orv_export PkgConfig::ORV_GST
// The export's sound decoding on hostile files: the input becomes a file (see
// media_input.h) and goes through DecodeSound; it must end without a memory
// error and give either samples or a reason (a sound that fails midway may
// leave the samples before the failure).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/gst_support.h"
#include "export/media_decoder.h"
#include "media_input.h"

extern "C" const char* __lsan_default_suppressions() { return ORV_FUZZ_MEDIA_LEAKS; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv::fuzz::InitLocalGstreamer();
  // A small file starts decoding within milliseconds; a stalled pipeline
  // would otherwise hold each input for the decoders' full bound. An input
  // that is merely slow to start is refused, which costs only coverage.
  orv::video::CapDecoderWaits(25'000'000);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = orv::fuzz::SpillInput(data, size, "sound");
  if (path.empty()) return 0;
  std::vector<int16_t> samples;
  std::string error;
  const bool ok = orv::video::DecodeSound(path, &samples, &error);
  if (ok ? samples.empty() || !error.empty() : error.empty()) std::abort();
  return 0;
}
