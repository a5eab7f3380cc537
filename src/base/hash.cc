/*
 * Mixes bytes into a 64-bit value that can be carried from piece to piece.
 */
#include "base/hash.h"

namespace orv {

uint64_t Fnv1a64(const void* data, size_t n, uint64_t h) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

}  // namespace orv
