/*
 * Handles SIGTERM, SIGHUP and SIGINT in one of two ways. Either a signal handler writes a byte
 * into a pipe whose read end an event loop watches and drains, or the signals are blocked and a
 * detached thread takes them with sigwait, deletes the registered paths and exits. That thread and
 * the callers share the path list under one mutex. On Windows these functions do nothing.
 */
#include "platform/os/termination.h"

#include <algorithm>
#include <mutex>
#include <vector>

#ifndef _WIN32
#include <pthread.h>
#include <chrono>
#include <ctime>
#include <thread>
#include <filesystem>
#include <system_error>
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orv::os {

#ifdef _WIN32

int TerminationRequestDescriptor() { return -1; }
void DrainTerminationRequests(int) {}
void CleanUpOnTerminationSignals(void (*)(int), int) {}
void RemoveOnTermination(const std::string&, bool) {}

#else

namespace {

// The write end for the signal handler; written with write(2) only, which is
// safe inside a handler.
volatile sig_atomic_t g_write_end = -1;

extern "C" void OnTerminationSignal(int) {
  // The handler may interrupt code that is about to check errno, so the value is put back after
  // write.
  int saved = errno;
  const char byte = 1;
  if (g_write_end >= 0) (void)!::write(g_write_end, &byte, 1);
  errno = saved;
}

int Install() {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  for (int fd : fds) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  // Set before the handlers go in, so the first signal already finds a pipe to write to.
  g_write_end = fds[1];
  struct sigaction action = {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signal, &action, nullptr);
  return fds[0];
}

}  // namespace

int TerminationRequestDescriptor() {
  static const int read_end = Install();
  return read_end;
}

void DrainTerminationRequests(int descriptor) {
  if (descriptor < 0) return;
  char buffer[64];
  // Ends on an empty pipe because Install made it non-blocking: read then returns -1.
  while (::read(descriptor, buffer, sizeof buffer) > 0) {
  }
}

namespace {

std::mutex g_cleanup_mutex;
std::vector<std::string>& CleanupPaths() {
  static std::vector<std::string> paths;
  return paths;
}

}  // namespace

void CleanUpOnTerminationSignals(void (*on_request)(int signal), int grace_ms) {
  static std::once_flag once;
  std::call_once(once, [on_request, grace_ms] {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&set, signal);
    // Threads started later inherit the mask: only the waiter takes them.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, on_request, grace_ms] {
      int signal = 0;
      while (sigwait(&set, &signal) != 0) {
      }
      if (on_request != nullptr) {
        on_request(signal);
        // The program ends itself meanwhile, or does not answer.
        timespec left = {grace_ms / 1000, (grace_ms % 1000) * 1000000L};
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(grace_ms);
        // A second request or the timeout ends the wait. Only an interrupted call loops, with the
        // time left recomputed so the grace period does not start over: 2500 ms interrupted after
        // 1000 leaves {1, 500000000}.
        while (sigtimedwait(&set, nullptr, &left) < 0 && errno == EINTR) {
          const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                until - std::chrono::steady_clock::now())
                                .count();
          if (rest <= 0) break;
          left = {static_cast<time_t>(rest / 1000000000), static_cast<long>(rest % 1000000000)};
        }
      }
      {
        std::lock_guard<std::mutex> lock(g_cleanup_mutex);
        for (const std::string& path : CleanupPaths()) {
          std::error_code ec;
          // With the error code a failed removal does not throw, and the remaining paths still get
          // their turn.
          std::filesystem::remove_all(std::filesystem::u8path(path), ec);
        }
      }
      ::_exit(128 + signal);
    }).detach();
  });
}

// Paths are compared as text and kept once, so a single forget undoes repeated adds.
void RemoveOnTermination(const std::string& path, bool remove) {
  std::lock_guard<std::mutex> lock(g_cleanup_mutex);
  auto& paths = CleanupPaths();
  const auto it = std::find(paths.begin(), paths.end(), path);
  if (remove && it == paths.end()) paths.push_back(path);
  if (!remove && it != paths.end()) paths.erase(it);
}

#endif

}  // namespace orv::os
