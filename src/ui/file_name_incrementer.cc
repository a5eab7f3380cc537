#include "ui/file_name_incrementer.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace orv::ui {
namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

bool Taken(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

}  // namespace

std::string NextFreeFileName(const std::string& path) {
  const fs::path p = PathOf(path);
  if (!Taken(p)) return path;

  const std::string stem = Utf8Of(p.stem());
  const std::string extension = Utf8Of(p.extension());
  size_t digits_at = stem.size();
  while (digits_at > 0 && std::isdigit(static_cast<unsigned char>(stem[digits_at - 1])))
    --digits_at;
  // A trailing number is a counter to raise; a very long run of digits is part
  // of the name and the counter goes behind it.
  std::string base = stem;
  unsigned long long n = 0;
  if (digits_at < stem.size() && stem.size() - digits_at <= 9) {
    base = stem.substr(0, digits_at);
    n = std::stoull(stem.substr(digits_at));
  }
  for (unsigned long long i = n + 1; i <= n + 100000; ++i) {
    const fs::path candidate = p.parent_path() / PathOf(base + std::to_string(i) + extension);
    if (!Taken(candidate)) return Utf8Of(candidate);
  }
  return path;
}

}  // namespace orv::ui
