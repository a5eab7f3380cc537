// FNV-1a, 64 bits: the check value of the engine's journals and of the
// files they name, and the stable name of a per-user settings file. Not a
// defence against a forger: it catches files cut short or mixed up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

inline constexpr uint64_t kFnv1a64Start = 0xcbf29ce484222325ULL;
// Feed pieces by passing the previous result as `h`.
uint64_t Fnv1a64(const void* data, size_t n, uint64_t h = kFnv1a64Start);

}  // namespace orv
