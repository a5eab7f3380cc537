// The playback trace: one JSON line per step and per key.
//
// Show authors and tests set ORVSHOW_TRACE to a file name; each step then
// appends its time, mode, position, record number, media letters, whether
// the image was presented, display time, the step timer as armed and rlstop,
// and each key its code and modifier. Without the variable nothing is written.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace orv::playback {

struct StepRecord {
  int mode = 0;
  int position = 0;
  uint32_t recno = 0;
  std::string rcattribute;
  bool image_presented = false;
  int rndelayshow = 0;
  bool timer_enabled = false;
  int timer_interval = 0;
  bool rlstop = false;
};

class Trace {
 public:
  // Opens the file named by ORVSHOW_TRACE, if any.
  Trace();
  // Opens `path` for appending; an empty path writes nothing.
  explicit Trace(const std::string& path);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  bool on() const { return file_ != nullptr; }
  // Closes the present file and appends to `path` from now on (empty: off).
  void Reopen(const std::string& path);
  void Step(const StepRecord& r);
  // A step line stamped with `t_ms`, a time taken earlier by Elapsed().
  void Step(const StepRecord& r, long long t_ms);
  // Milliseconds since the trace started.
  long long Elapsed() const;
  void Key(int code, int modifier);

  // The JSON lines, without their line feed (exposed for tests).
  static std::string StepLine(long long t_ms, const StepRecord& r);
  static std::string KeyLine(long long t_ms, int code, int modifier);

 private:
  void Open(const std::string& path);
  void Write(const std::string& line);

  std::FILE* file_ = nullptr;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace orv::playback
