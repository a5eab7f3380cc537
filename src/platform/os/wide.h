// UTF-8 <-> UTF-16 for the Windows API calls of this layer.
#pragma once
#ifdef _WIN32

#include <windows.h>

#include <string>

namespace orv::os {

// Lengths are passed explicitly, so no terminator is counted or written. Empty input returns early
// because the API treats a length of zero as an error.
inline std::wstring Widen(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// Here len excludes the terminator. As in Widen, the first call measures and the second converts.
inline std::string Narrow(const wchar_t* w, size_t len) {
  if (len == 0) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(len), s.data(), n, nullptr, nullptr);
  return s;
}

}  // namespace orv::os

#endif  // _WIN32
