/*
 * Appends playback steps and keys as JSON lines to a file, stamped with milliseconds since the
 * trace was made. Step() and Key() build a line with the static formatters and pass it to Write().
 * An open file_ is what turns tracing on.
 */
#include "playback/trace.h"

#include <cstdlib>

#include "platform/os/json_text.h"

namespace orv::playback {
namespace {

using orv::os::JsonString;

const char* Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

Trace::Trace() : start_(std::chrono::steady_clock::now()) {
  const char* path = std::getenv("ORVSHOW_TRACE");
  if (path != nullptr) Open(path);
}

Trace::Trace(const std::string& path) : start_(std::chrono::steady_clock::now()) { Open(path); }

Trace::~Trace() {
  if (file_ != nullptr) std::fclose(file_);
}

void Trace::Reopen(const std::string& path) {
  if (file_ != nullptr) std::fclose(file_);
  // Cleared before Open(), which returns early on an empty path; otherwise the closed file would
  // still count as open. start_ is kept, so times run on across files.
  file_ = nullptr;
  Open(path);
}

void Trace::Open(const std::string& path) {
  if (path.empty()) return;
  // When the file cannot be opened, file_ stays null and the trace is simply off.
  file_ = std::fopen(path.c_str(), "ab");
}

long long Trace::Elapsed() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

void Trace::Write(const std::string& line) {
  if (file_ == nullptr) return;
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  // A reader follows the show as it plays.
  std::fflush(file_);
}

std::string Trace::StepLine(long long t, const StepRecord& r) {
  return "{\"t\":" + std::to_string(t) + ",\"mode\":" + std::to_string(r.mode) +
         ",\"position\":" + std::to_string(r.position) + ",\"recno\":" + std::to_string(r.recno) +
         ",\"rcattribute\":" + JsonString(r.rcattribute) +
         ",\"image_presented\":" + Bool(r.image_presented) +
         ",\"rndelayshow\":" + std::to_string(r.rndelayshow) +
         ",\"timer_enabled\":" + Bool(r.timer_enabled) +
         ",\"timer_interval\":" + std::to_string(r.timer_interval) +
         ",\"rlstop\":" + Bool(r.rlstop) + "}";
}

// For t 5, code 13 and modifier 0 the line is {"t":5,"key":13,"modifier":0}.
std::string Trace::KeyLine(long long t, int code, int modifier) {
  return "{\"t\":" + std::to_string(t) + ",\"key\":" + std::to_string(code) +
         ",\"modifier\":" + std::to_string(modifier) + "}";
}

void Trace::Step(const StepRecord& r) {
  // Testing on() first spares building the line when nothing would be written.
  if (on()) Write(StepLine(Elapsed(), r));
}

void Trace::Step(const StepRecord& r, long long t_ms) {
  if (on()) Write(StepLine(t_ms, r));
}

void Trace::Key(int code, int modifier) {
  if (on()) Write(KeyLine(Elapsed(), code, modifier));
}

}  // namespace orv::playback
