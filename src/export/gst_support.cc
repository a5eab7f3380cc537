/*
 * Waits on GStreamer pipelines and turns what their buses report into error strings, empty when
 * there is no error. PullSample and WaitForState poll in 2 ms slices and look at the bus through
 * PendingError between them, until a result, an error or the deadline; WaitForEnd blocks on the
 * bus itself. wait_cap shortens the two polled waits but not WaitForEnd. Messages and bus
 * references taken here are released here, while a pulled sample passes to the caller.
 */
#include "export/gst_support.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <atomic>

#include "platform/media/local_media_guard.h"

namespace orv::video {

void EnsureGstreamer() {
  // Initialises GStreamer too; the export's pipelines read local files only.
  media::InstallLocalMediaGuard();
}

bool HasElement(const char* name) {
  EnsureGstreamer();
  GstElementFactory* f = gst_element_factory_find(name);
  if (f == nullptr) return false;
  gst_object_unref(f);
  return true;
}

namespace {

std::string ErrorText(GstMessage* msg) {
  GError* err = nullptr;
  gchar* debug = nullptr;
  gst_message_parse_error(msg, &err, &debug);
  std::string text = err != nullptr ? err->message : "unknown GStreamer error";
  if (debug != nullptr && *debug != '\0') {
    // The first line of the debug text names the element and the cause.
    std::string d = debug;
    const size_t nl = d.find('\n');
    if (nl != std::string::npos) d.resize(nl);
    // A line of 300 bytes or more is left out whole, not cut.
    if (d.size() < 300) text += " (" + d + ")";
  }
  if (err != nullptr) g_error_free(err);
  g_free(debug);
  return text;
}

}  // namespace

// Popping takes the error off the bus, so the caller must keep the text. Other messages met on the
// way are discarded, an end-of-stream message included.
std::string PendingError(GstElement* pipeline, int wait_ms) {
  GstBus* bus = gst_element_get_bus(pipeline);
  std::string text;
  if (GstMessage* msg =
          gst_bus_timed_pop_filtered(bus, GstClockTime(wait_ms) * GST_MSECOND, GST_MESSAGE_ERROR)) {
    text = ErrorText(msg);
    gst_message_unref(msg);
  }
  gst_object_unref(bus);
  return text;
}

namespace {

std::atomic<uint64_t> wait_cap{0};

// A cap of 0 means none. With a timeout of 5 s and a cap of 200 ms the deadline is 200000
// microseconds from now, the unit of g_get_monotonic_time.
gint64 Deadline(uint64_t timeout_ns) {
  const uint64_t cap = wait_cap.load();
  if (cap != 0 && cap < timeout_ns) timeout_ns = cap;
  return g_get_monotonic_time() + static_cast<gint64>(timeout_ns / GST_USECOND);
}

}  // namespace

void CapDecoderWaits(uint64_t max_ns) { wait_cap.store(max_ns); }

GstSample* PullSample(GstElement* pipeline, GstElement* sink, uint64_t timeout_ns,
                      std::string* error) {
  // Short waits on the sink with a look at the bus between them.
  constexpr GstClockTime kSlice = 2 * GST_MSECOND;
  GstAppSink* app = GST_APP_SINK(sink);
  const gint64 deadline = Deadline(timeout_ns);
  while (true) {
    if (GstSample* sample = gst_app_sink_try_pull_sample(app, kSlice)) return sample;
    *error = PendingError(pipeline);
    // At the end of the stream the result is nullptr with an empty *error, which tells it from a
    // failure.
    if (!error->empty() || gst_app_sink_is_eos(app)) return nullptr;
    // Tested last, so even a zero timeout gets one try.
    if (g_get_monotonic_time() >= deadline) {
      *error = "the decoder did not answer";
      return nullptr;
    }
  }
}

bool WaitForState(GstElement* pipeline, uint64_t timeout_ns, std::string* error) {
  constexpr GstClockTime kSlice = 2 * GST_MSECOND;
  const gint64 deadline = Deadline(timeout_ns);
  while (true) {
    GstState state;
    const GstStateChangeReturn change = gst_element_get_state(pipeline, &state, nullptr, kSlice);
    *error = PendingError(pipeline);
    // The bus text comes first because it names the cause; this one only fills the gap.
    if (change == GST_STATE_CHANGE_FAILURE && error->empty()) *error = "the state change failed";
    if (!error->empty()) return false;
    // Success and the no-preroll answer of live sources both end the wait.
    if (change != GST_STATE_CHANGE_ASYNC) return true;
    if (g_get_monotonic_time() >= deadline) {
      *error = "the decoder did not answer";
      return false;
    }
  }
}

std::string WaitForEnd(GstElement* pipeline, int timeout_ms, bool* timed_out) {
  GstBus* bus = gst_element_get_bus(pipeline);
  // A negative timeout waits without limit.
  const GstClockTime wait =
      timeout_ms < 0 ? GST_CLOCK_TIME_NONE : GstClockTime(timeout_ms) * GST_MSECOND;
  GstMessage* msg = gst_bus_timed_pop_filtered(
      bus, wait, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  std::string text;
  if (timed_out != nullptr) *timed_out = msg == nullptr;
  if (msg == nullptr) {
    text = "timed out";
  } else if (GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR) {
    text = ErrorText(msg);
  }
  if (msg != nullptr) gst_message_unref(msg);
  gst_object_unref(bus);
  return text;
}

}  // namespace orv::video
