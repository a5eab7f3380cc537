/*
 * Builds the names of written-out media by joining a kind letter, a type letter and a zero-padded
 * record number, with an extension when one is given.
 */
#include "studio/exhibits/embedded_names.h"

namespace orv::show {

namespace {

// `n` written with at least `width` digits, leading zeros.
std::string ZeroPadded(int64_t n, int width) {
  // Negating as unsigned keeps the smallest int64_t defined. The width counts digits without the
  // sign, so -5 at width 6 gives "-000005", and 1234567 keeps all seven digits.
  const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  std::string digits = std::to_string(magnitude);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  }
  return n < 0 ? "-" + digits : digits;
}

}  // namespace

std::string EmbeddedMediaName(EmbeddedKind kind, std::string_view type_letter, int64_t number,
                              std::string_view extension) {
  std::string name(1, static_cast<char>(kind));
  name.append(type_letter);
  name.append(ZeroPadded(number, 6));
  if (!extension.empty()) {
    name.push_back('.');
    name.append(extension);
  }
  return name;
}

std::string ThumbnailName(int64_t exhibit_number) {
  return "Th" + ZeroPadded(exhibit_number, 6) + ".jpg";
}

}  // namespace orv::show
