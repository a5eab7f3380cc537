// Small helpers around GStreamer for the exporter's own pipelines.
#pragma once

#include <string>

typedef struct _GstElement GstElement;

namespace orv::video {

// Initialises GStreamer once (safe to call again).
void EnsureGstreamer();
// True when an element factory of that name is installed.
bool HasElement(const char* name);
// The first error message on the pipeline's bus, waiting up to `wait_ms` for
// one (0: not at all); empty when none.
std::string PendingError(GstElement* pipeline, int wait_ms = 0);
// Waits for end of stream or an error; the error's text, or empty at EOS.
// `timeout_ms` < 0 waits without bound.
std::string WaitForEnd(GstElement* pipeline, int timeout_ms, bool* timed_out = nullptr);

}  // namespace orv::video
