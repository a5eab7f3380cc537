// A second process for the Windows tests that need one (Windows has no fork):
// this test program started again, running one disabled test picked by
// --gtest_filter. The child answers through its exit code; variables set
// here reach it through the inherited environment.
#pragma once
#ifdef _WIN32

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace orv::testing {

class ChildProcess {
 public:
  // Runs `test` (e.g. "ChildRole.DISABLED_Hold") with `variables` set.
  ChildProcess(const std::string& test,
               const std::vector<std::pair<std::string, std::string>>& variables) {
    for (const auto& [name, value] : variables)
      SetEnvironmentVariableA(name.c_str(), value.c_str());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring filter(test.begin(), test.end());
    std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests" +
                           L" --gtest_filter=" + filter;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &info_) != 0;
  }
  ~ChildProcess() {
    if (!started_) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
      TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hProcess);
    CloseHandle(info_.hThread);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return started_; }
  // The child's exit code; 100 when it did not end within a minute.
  int Wait() {
    if (!started_ || WaitForSingleObject(info_.hProcess, 60000) != WAIT_OBJECT_0) return 100;
    DWORD code = 100;
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  PROCESS_INFORMATION info_ = {};
  bool started_ = false;
};

}  // namespace orv::testing

#endif  // _WIN32
