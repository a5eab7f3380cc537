// Helpers of the shell's tests: a temporary folder and an OS layer whose
// facts a test sets, with real file operations underneath.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "../support/temp_folder.h"

namespace orv::app::testing {

using TempDir = orv::testing::TempFolder;

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lines of a CR LF file, without their ends.
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string bytes = ReadFile(path);
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The real file operations; the facts and the control calls as a test sets them.
class FakeOs : public orv::os::Os {
 public:
  std::string description = "TestOS 5.1";
  int major = 6;
  std::string system_folder;  // with a separator at its end; empty: none
  std::string temp_folder;
  std::string drive_root = "c:\\";
  uint64_t free_bytes = 1u << 30;
  bool free_known = true;
  uint64_t memory = 123456789;
  std::set<std::string> creatable_controls;         // programmatic identifiers
  std::map<std::string, int32_t> register_results;  // by library path; missing: not loadable
  std::vector<std::string> registered;              // library paths, in call order
  std::vector<std::string> control_probes;          // identifiers asked for
  std::set<std::string> failing_copies;             // destinations whose copy fails

  std::string SystemDescription() override { return description; }
  int MajorVersion() override { return major; }
  std::string SystemFolder() override { return system_folder; }
  std::string TempFolder() override { return temp_folder; }
  std::string SystemDriveRoot() override { return drive_root; }
  bool FreeSpace(const std::string&, uint64_t* bytes) override {
    if (free_known) *bytes = free_bytes;
    return free_known;
  }
  uint64_t MemoryAvailable() override { return memory; }
  std::string CurrentFolder() override { return real().CurrentFolder(); }
  bool SetCurrentFolder(const std::string& f) override { return real().SetCurrentFolder(f); }
  bool FolderExists(const std::string& p) override { return real().FolderExists(p); }
  bool FileExists(const std::string& p) override { return real().FileExists(p); }
  std::vector<std::string> ListFiles(const std::string& f) override { return real().ListFiles(f); }
  orv::os::CopyResult CopyFileNoOverwrite(const std::string& from, const std::string& to) override {
    if (failing_copies.count(to)) return orv::os::CopyResult::kFailed;
    return real().CopyFileNoOverwrite(from, to);
  }
  bool CanCreateControl(const std::string& prog_id) override {
    control_probes.push_back(prog_id);
    return creatable_controls.count(prog_id) > 0;
  }
  orv::os::RegisterResult RegisterControlLibrary(const std::string& path) override {
    registered.push_back(path);
    auto it = register_results.find(path);
    if (it == register_results.end()) return {false, -1};
    return {true, it->second};
  }

 private:
  static orv::os::Os& real() { return orv::os::SystemOs(); }
};

}  // namespace orv::app::testing
