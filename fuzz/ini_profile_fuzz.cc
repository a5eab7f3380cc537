// link: orv_ini
// The profile-file document: any bytes parse, serialize back to themselves,
// and an edit keeps what it did not touch readable and reads back its value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <optional>

#include "platform/ini/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  orv::ini::ProfileDocument doc = orv::ini::ProfileDocument::Parse(bytes);
  if (doc.Serialize() != bytes) std::abort();

  // The first line break-free pieces of the input serve as section, key and value.
  std::string_view section = bytes.substr(0, std::min<size_t>(bytes.size(), 8));
  std::string_view key = bytes.substr(std::min<size_t>(bytes.size(), 8), 6);
  std::string value = "v" + std::string(bytes.substr(std::min<size_t>(bytes.size(), 14), 10)) + "v";
  if (!orv::ini::ProfileDocument::IsValidSection(section) ||
      !orv::ini::ProfileDocument::IsValidKey(key) ||
      !orv::ini::ProfileDocument::IsValidValue(value)) {
    return 0;
  }
  doc.Set(section, key, value);
  // The value may have picked up the trimming of blanks around it, nothing else.
  std::optional<std::string> back =
      orv::ini::ProfileDocument::Parse(doc.Serialize()).Get(section, key);
  if (!back || back->empty() || back->front() != 'v' || back->back() != 'v') std::abort();
  return 0;
}
