// Shared helpers of the table tests: scratch folders, running the tools
// and the oracle scripts, and comparing dumps as JSON values.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "json_lite.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#define popen _popen
#define pclose _pclose
#define WIFEXITED(status) true
#define WEXITSTATUS(status) (status)
#else
#include <sys/wait.h>
#endif

namespace orv::table::testing {

inline std::string FixturesDir() { return ORV_FIXTURES_DIR; }
inline bool HaveFixtures() { return std::filesystem::is_directory(FixturesDir()); }
inline std::string OracleScript(const std::string& name) {
  return std::string(ORV_SOURCE_DIR) + "/tests/platform/table/oracle/" + name;
}
inline std::string Xbdump() { return ORV_XBDUMP; }
inline std::string SystemPython() { return ORV_SYSTEM_PYTHON; }

// A fresh folder, removed with everything in it at the end of the test.
class ScratchDir {
 public:
  // `parent` empty: the system's temporary folder.
  explicit ScratchDir(const std::string& parent = "") {
    std::random_device rd;
    path_ =
        (parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent)) /
        ("orv_table_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

#ifdef _WIN32
// cmd.exe quoting; test paths hold no double quotes.
// A backslash before the closing quote is doubled, or it would escape it.
inline std::string Quote(const std::string& s) {
  std::string q = "\"" + s;
  for (size_t i = s.size(); i > 0 && s[i - 1] == '\\'; --i) q.push_back('\\');
  return q + "\"";
}
#else
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q.push_back(c);
  }
  return q + "'";
}
#endif

// Runs a shell command; returns its standard output, *status its exit code.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
#ifdef _WIN32
  // cmd.exe /c drops the first and last quote of a line that starts with one;
  // the extra pair keeps the command's own quotes. Its null device is NUL.
  std::string line = command;
  for (size_t at; (at = line.find("/dev/null")) != std::string::npos;) line.replace(at, 9, "NUL");
  // Wide, so that names beyond the ANSI code page reach the program whole.
  line = "\"" + line + "\"";
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(
                        CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0)),
                    L'\0');
  MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(),
                      static_cast<int>(wide.size()));
  FILE* p = _wpopen(wide.c_str(), L"r");
#else
  FILE* p = popen(command.c_str(), "r");
#endif
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

inline bool PythonHas(const std::string& module) {
  int status = 0;
#ifdef _WIN32
  return false;  // the oracles are Debian's Python packages, on Linux only
#endif
  RunCommand(Quote(SystemPython()) + " -c 'import " + module + "' 2>/dev/null", &status);
  return status == 0;
}

// One JSON value per non-empty line.
inline std::vector<Json> ParseLines(const std::string& text) {
  std::vector<Json> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!line.empty()) {
      Json j;
      EXPECT_TRUE(ParseJson(line, &j)) << "not JSON: " << line.substr(0, 200);
      out.push_back(std::move(j));
    }
    start = end + 1;
  }
  return out;
}

inline std::string RStrip(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

inline std::string Describe(const Json& j) {
  switch (j.type) {
    case Json::Type::Null:
      return "null";
    case Json::Type::Bool:
      return j.b ? "true" : "false";
    case Json::Type::Number:
      return std::to_string(j.n);
    case Json::Type::String:
      return "\"" + j.s.substr(0, 80) + "\"";
    case Json::Type::Array:
      return "[...]";
    case Json::Type::Object: {
      const Json* b = j.get("base64");
      return b ? "{base64 " + std::to_string(b->s.size()) + " chars: " + b->s.substr(0, 40) + "}"
               : "{...}";
    }
  }
  return "?";
}

// Field values agree. dbfread strips trailing blanks and NULs from text
// and reads an empty memo as null; xbdump keeps C fields' blanks and reads
// an empty memo as "" (or empty bytes). Those differences are forgiven,
// nothing else.
inline bool SameValue(const Json& ours, const Json& theirs, bool strip_text) {
  auto empty_memo = [](const Json& j) {
    if (j.type == Json::Type::String) return j.s.empty();
    if (j.type == Json::Type::Object) {
      const Json* b = j.get("base64");
      return b && b->s.empty();
    }
    return false;
  };
  if (ours.type == Json::Type::Null || theirs.type == Json::Type::Null) {
    if (ours.type == theirs.type) return true;
    return empty_memo(ours.type == Json::Type::Null ? theirs : ours);
  }
  if (ours.type != theirs.type) return false;
  switch (ours.type) {
    case Json::Type::Bool:
      return ours.b == theirs.b;
    case Json::Type::Number:
      return std::fabs(ours.n - theirs.n) <= 1e-9 * std::max(1.0, std::fabs(theirs.n));
    case Json::Type::String:
      return strip_text ? RStrip(ours.s) == RStrip(theirs.s) : ours.s == theirs.s;
    case Json::Type::Object: {
      const Json* a = ours.get("base64");
      const Json* b = theirs.get("base64");
      return a && b && a->s == b->s;
    }
    default:
      return false;
  }
}

// Compares two dumps record by record; reports each difference.
inline void ExpectSameDump(const std::string& ours_text, const std::string& theirs_text,
                           const std::string& what, bool strip_text = true) {
  const std::vector<Json> ours = ParseLines(ours_text);
  const std::vector<Json> theirs = ParseLines(theirs_text);
  ASSERT_EQ(ours.size(), theirs.size()) << what << ": record counts differ";
  int failures = 0;
  for (size_t r = 0; r < ours.size() && failures < 10; ++r) {
    const Json& a = ours[r];
    const Json& b = theirs[r];
    ASSERT_TRUE(a.get("recno") && b.get("recno") && a.get("fields") && b.get("fields")) << what;
    EXPECT_EQ(a.get("recno")->n, b.get("recno")->n) << what;
    EXPECT_EQ(a.get("deleted")->b, b.get("deleted")->b) << what << " record " << r + 1;
    const auto& fa = a.get("fields")->o;
    const auto& fb = b.get("fields")->o;
    EXPECT_EQ(fa.size(), fb.size()) << what << " record " << r + 1 << ": field counts differ";
    for (const auto& [name, value] : fb) {
      auto it = fa.find(name);
      if (it == fa.end()) {
        ADD_FAILURE() << what << " record " << r + 1 << ": no field " << name;
        ++failures;
        continue;
      }
      if (!SameValue(it->second, value, strip_text)) {
        ADD_FAILURE() << what << " record " << r + 1 << " field " << name << ": ours "
                      << Describe(it->second) << ", theirs " << Describe(value);
        ++failures;
      }
    }
  }
}

}  // namespace orv::table::testing
