// Path comparisons that hold on every system the tests run on: Windows takes
// both slashes as separators and ignores letter case in file names.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orv::testing {

// `path` with each backslash a slash on Windows; unchanged elsewhere.
inline std::string Slashed(std::string path) {
#ifdef _WIN32
  std::replace(path.begin(), path.end(), '\\', '/');
#endif
  return path;
}

// True when `a` and `b` name one existing file; on a case-insensitive file
// system any spelling of its name does.
// (On Windows by volume and file index: std::filesystem::equivalent of
// MinGW compares stat's inode numbers, which Windows leaves at zero.)
inline bool SameExistingFile(const std::string& a, const std::string& b) {
#ifdef _WIN32
  auto identity = [](const std::string& path, BY_HANDLE_FILE_INFORMATION* info) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), n);
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, info) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION x = {}, y = {};
  return identity(a, &x) && identity(b, &y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
#else
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
#endif
}

// The path a lookup found is the one expected: the same text on a
// case-sensitive system; on Windows, which also keeps the spelling it was
// asked for and ignores blanks at the end of a name, a path of that same
// existing file.
inline ::testing::AssertionResult NamesFile(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
#ifdef _WIN32
  if (SameExistingFile(got, want)) return ::testing::AssertionSuccess();
#endif
  return ::testing::AssertionFailure() << "found \"" << got << "\", expected \"" << want << "\"";
}

}  // namespace orv::testing
