#include "app/log.h"

#include <chrono>
#include <cstdio>

#include "platform/os/locked_file.h"
#include "platform/os/os.h"

namespace orv::app {

namespace {

constexpr std::string_view kFirstLine = " \r\n";
constexpr std::string_view kSeparatorLine = "  \r\n";
constexpr std::string_view kLineEnd = "\r\n";

enum class Clock { kDated, kUndated };

std::string DateTimePrefix() {
  os::LocalTime t = os::Now();
  char buffer[32];
  // Day-month-year for this line only, whatever date format the rest of the program uses.
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%02d, %02d:%02d:%02d ", t.day, t.month,
                t.year % 100, t.hour, t.minute, t.second);
  return buffer;
}

// Opens and locks the log, waiting up to half a second for another writer when asked.
bool OpenLog(const std::string& file, bool wait, os::LockedFile* log) {
  const auto first_attempt = std::chrono::steady_clock::now();
  for (;;) {
    switch (log->Open(file)) {
      case os::LockedFile::OpenResult::kOk:
        return true;
      case os::LockedFile::OpenResult::kFailed:
        return false;
      case os::LockedFile::OpenResult::kBusy:
        break;
    }
    if (!wait) return false;
    if (std::chrono::steady_clock::now() - first_attempt >
        std::chrono::milliseconds(kLogWaitMilliseconds)) {
      return false;
    }
    // Another writer holds the file for one append; a short nap keeps the
    // wait from burning a processor.
    os::SleepMilliseconds(1);
  }
}

bool Write(const std::string& file, std::string_view prefix, const orv::Value& text, bool wait,
           bool separator, Clock clock) {
  if (file.empty()) return true;
  // A text that is not a character string is not logged.
  if (!text.is_text()) return true;
  if (text.as_text().empty()) return true;

  os::LockedFile log;
  if (!OpenLog(file, wait, &log)) return false;
  std::string bytes;
  // Decided under the lock, so that exactly one writer starts a new file.
  uint64_t size = 0;
  if (log.Size(&size) && size == 0) bytes += kFirstLine;
  if (separator) bytes += kSeparatorLine;
  if (clock == Clock::kDated) bytes += DateTimePrefix();
  bytes += prefix;
  bytes += text.as_text();
  bytes += kLineEnd;
  bool ok = log.Append(bytes);
  log.Close();
  return ok;
}

}  // namespace

bool SLog(const std::string& file, std::string_view prefix, const orv::Value& text, bool wait) {
  return Write(file, prefix, text, wait, false, Clock::kDated);
}

bool SLog(const std::string& file, std::string_view prefix, const orv::Value& text, bool wait,
          const orv::Value&) {
  return Write(file, prefix, text, wait, true, Clock::kDated);
}

bool SLog(const std::string& file, std::string_view prefix, std::string_view text, bool wait) {
  return Write(file, prefix, orv::Value::text(std::string(text)), wait, false, Clock::kDated);
}

bool SLog(const std::string& file, std::string_view prefix, std::string_view text, bool wait,
          const orv::Value&) {
  return Write(file, prefix, orv::Value::text(std::string(text)), wait, true, Clock::kDated);
}

bool SDLog(const std::string& file, std::string_view prefix, const orv::Value& text, bool) {
  return Write(file, prefix, text, false, false, Clock::kUndated);
}

bool SDLog(const std::string& file, std::string_view prefix, const orv::Value& text, bool,
           const orv::Value&) {
  return Write(file, prefix, text, false, true, Clock::kUndated);
}

bool SDLog(const std::string& file, std::string_view prefix, std::string_view text, bool) {
  return Write(file, prefix, orv::Value::text(std::string(text)), false, false, Clock::kUndated);
}

}  // namespace orv::app
