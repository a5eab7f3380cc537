// Small helpers around GStreamer for the exporter's own pipelines.
#pragma once

#include <cstdint>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

namespace orv::video {

// Initialises GStreamer once (safe to call again).
void EnsureGstreamer();
// True when an element factory of that name is installed.
bool HasElement(const char* name);
// The first error message on the pipeline's bus, waiting up to `wait_ms` for
// one (0: not at all); empty when none.
std::string PendingError(GstElement* pipeline, int wait_ms = 0);
// The next sample of the appsink `sink` in `pipeline`, waiting up to
// `timeout_ns`; null at the end of the stream, or with *error when the
// pipeline posted an error (a file the decoders refuse sends nothing, and
// waiting out the bound for it would stall every such file) or nothing came.
GstSample* PullSample(GstElement* pipeline, GstElement* sink, uint64_t timeout_ns,
                      std::string* error);
// Waits up to `timeout_ns` for the pipeline's state change to complete;
// false with *error when it fails, when the pipeline posts an error meanwhile
// (a demuxer that fails in its own thread leaves the change pending) or when
// the time runs out (a local file prerolls in milliseconds).
bool WaitForState(GstElement* pipeline, uint64_t timeout_ns, std::string* error);
// Caps every wait of PullSample and WaitForState at `max_ns`, below the
// callers' own bounds; 0 (the default) leaves them. A stalled decoder gives
// no sign, so a wait on one runs out its bound: the fuzz programs, which meet
// such files by the thousand, set a short cap.
void CapDecoderWaits(uint64_t max_ns);
// Waits for end of stream or an error; the error's text, or empty at EOS.
// `timeout_ms` < 0 waits without bound.
std::string WaitForEnd(GstElement* pipeline, int timeout_ms, bool* timed_out = nullptr);

}  // namespace orv::video
