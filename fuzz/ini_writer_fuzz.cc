// link: orv_ini
// The settings writer on a real file: any first content, then a run of
// writes; every value written reads back as written, from the file, after
// every later write. The file lies on a memory file system where there is
// one, so the writer's flushes cost little.
//
// Input: the first content up to a NUL byte, then writes of the form
// section \x01 key \x01 value \x02 (the last one may lack its \x02).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ini/oldinireg.h"
#include "platform/ini/profile.h"

namespace {

constexpr size_t kMaxWrites = 16;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

const std::string& SettingsPath() {
  static const std::string path = [] {
    std::error_code ec;
    std::filesystem::path folder = "/dev/shm";
    if (!std::filesystem::is_directory(folder, ec)) folder = std::filesystem::temp_directory_path();
    return (folder / ("ini_writer_fuzz_" + std::to_string(getpid()) + ".ini")).string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t nul = bytes.find('\0');
  const std::string_view initial = bytes.substr(0, nul);
  std::string_view rest = nul == std::string_view::npos ? std::string_view() : bytes.substr(nul + 1);

  const std::string& path = SettingsPath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(initial.data(), static_cast<std::streamsize>(initial.size()));
  }

  orv::ini::oldinireg ini;
  // Expected values by section and key, matched as the format matches them.
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> expected;
  std::vector<std::pair<std::string, std::string>> names;
  for (size_t n = 0; n < kMaxWrites && !rest.empty(); ++n) {
    const size_t end = rest.find('\x02');
    std::string_view write = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const size_t a = write.find('\x01');
    if (a == std::string_view::npos) continue;
    const size_t b = write.find('\x01', a + 1);
    if (b == std::string_view::npos) continue;
    const std::string_view section = write.substr(0, a);
    const std::string_view key = write.substr(a + 1, b - a - 1);
    // Framed so that the trimming of blanks and of one pair of quotes
    // around a value cannot change it.
    const std::string value = "v" + std::string(write.substr(b + 1)) + "v";
    const bool valid = orv::ini::ProfileDocument::IsValidSection(section) &&
                       orv::ini::ProfileDocument::IsValidKey(key) &&
                       orv::ini::ProfileDocument::IsValidValue(value);
    const bool written = ini.WriteIniEntry(value, section, key, path);
    if (written != valid) std::abort();
    if (!written) continue;
    const auto id = std::make_pair(Lower(Trim(section)), Lower(Trim(key)));
    expected[id] = {std::string(section), value};
    names.emplace_back(std::string(section), std::string(key));
    // Every value written so far still reads back.
    for (const auto& [s, k] : names) {
      const auto& want = expected[std::make_pair(Lower(Trim(s)), Lower(Trim(k)))].second;
      std::string got;
      if (!ini.GetIniEntry(got, s, k, path) || got != want) std::abort();
    }
  }
  std::remove(path.c_str());
  return 0;
}
