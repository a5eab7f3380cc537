// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace orv::testing {

class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = std::filesystem::temp_directory_path() /
              ("orvshow_test_" + std::to_string(rd()) + "_" + std::to_string(rd()));
      if (std::filesystem::create_directory(path_)) return;
    }
    ADD_FAILURE() << "no temporary folder";
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder with a separator at its end.
  std::string folder() const {
    std::string s = path_.string();
    if (s.empty() || s.back() != std::filesystem::path::preferred_separator) {
      s += std::filesystem::path::preferred_separator;
    }
    return s;
  }
  std::string str() const { return folder(); }
  // Full name of an entry of the folder.
  std::string Sub(const std::string& name) const { return (path_ / name).string(); }
  std::string operator/(const std::string& name) const { return Sub(name); }

 private:
  std::filesystem::path path_;
};

}  // namespace orv::testing
