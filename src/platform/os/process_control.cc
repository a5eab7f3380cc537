#include "platform/os/process_control.h"

#ifndef _WIN32
#include <csignal>
#include <sys/types.h>
#endif

namespace orv::os {

#ifdef _WIN32

// Windows has no documented call that suspends another process; the caller
// holds back its reaction to the process instead.
bool PauseProcess(long long) { return false; }
bool ResumeProcess(long long) { return false; }

#else

bool PauseProcess(long long pid) {
  return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGSTOP) == 0;
}

bool ResumeProcess(long long pid) {
  return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGCONT) == 0;
}

#endif

}  // namespace orv::os
