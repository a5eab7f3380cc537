/*
 * Decodes media files through GStreamer pipelines that end in an appsink, from which the code
 * pulls samples at its own pace. DecodeSound runs a file through in one call and collects its
 * values. FilmDecoder keeps its pipeline open between calls and holds one picture ahead: Open
 * starts the pipeline and pulls the first picture, and FrameAt moves on by calling Pull until the
 * waiting picture lies in the future.
 */
#include "export/media_decoder.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>

#include "export/gst_support.h"
#include "export/video_encoder.h"

namespace orv::video {
namespace {

// Bound of one wait for the decoder; a local file answers in milliseconds.
constexpr GstClockTime kPullTimeout = 10 * GST_SECOND;

// `desc` must name its source element "src". The path is set as a property and not written into
// the description, where blanks or quotes in it would be parsed as pipeline syntax. The caller
// owns the pipeline returned.
GstElement* Launch(const std::string& desc, const std::string& path, std::string* error) {
  EnsureGstreamer();
  GError* err = nullptr;
  GstElement* pipeline = gst_parse_launch(desc.c_str(), &err);
  if (err != nullptr) {
    *error = err->message;
    g_error_free(err);
    // The parser can report an error and still return a partly built pipeline, which has to be
    // released too.
    if (pipeline != nullptr) gst_object_unref(pipeline);
    return nullptr;
  }
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
  g_object_set(src, "location", path.c_str(), nullptr);
  gst_object_unref(src);
  return pipeline;
}

}  // namespace

bool DecodeSound(const std::string& path, std::vector<int16_t>* samples, std::string* error) {
  samples->clear();
  GstElement* pipeline = Launch(
      "filesrc name=src ! decodebin ! audioconvert ! audioresample ! "
      "audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=" +
          std::to_string(kAudioRate) + " ! appsink name=sink sync=false",
      path, error);
  if (pipeline == nullptr) return false;
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  // Counts single 16-bit values, not stereo pairs, hence the factor for the channels.
  const size_t limit = static_cast<size_t>(kMaxDecodedSeconds * kAudioRate * kAudioChannels);
  bool ok = true;
  while (samples->size() < limit) {
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), kPullTimeout);
    if (sample == nullptr) {
      // A null sample means an error, the end of the stream or a timeout. The bus is asked first,
      // then the sink; at a plain end ok stays true and what was collected is kept.
      const std::string why = PendingError(pipeline);
      if (!why.empty()) {
        *error = why;
        ok = false;
      } else if (!gst_app_sink_is_eos(GST_APP_SINK(sink))) {
        *error = "the decoder did not answer";
        ok = false;
      }
      break;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      const auto* p = reinterpret_cast<const int16_t*>(map.data);
      samples->insert(samples->end(), p, p + map.size / sizeof(int16_t));
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
  }
  // The last buffer is appended whole and may overshoot the limit.
  if (samples->size() > limit) samples->resize(limit);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  if (ok && samples->empty()) {
    *error = "no sound";
    ok = false;
  }
  return ok;
}

FilmDecoder::~FilmDecoder() { Close(); }

void FilmDecoder::Close() {
  if (pipeline_ == nullptr) return;
  // A pipeline must be in the NULL state before its last reference goes. The early return above
  // lets Open and the destructor call Close at any time.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(sink_);
  gst_object_unref(pipeline_);
  pipeline_ = sink_ = nullptr;
}

bool FilmDecoder::Open(const std::string& path, double start_seconds, std::string* error) {
  Close();
  current_ = next_ = QImage();
  current_time_ = next_time_ = -1;
  ended_ = false;
  // With sync=false pictures are handed over as asked for, not at their playing time;
  // max-buffers=4 holds the decoder back, so that a long film is not unpacked into memory at once.
  pipeline_ = Launch(
      "filesrc name=src ! decodebin ! videoconvert ! video/x-raw,format=BGRx,pixel-aspect-ratio=1/1"
      " ! appsink name=sink sync=false max-buffers=4",
      path, error);
  if (pipeline_ == nullptr) return false;
  sink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
  // The seek below needs a pipeline that has reached PAUSED, so the change of state is waited for.
  // A wait that runs out is not taken as a failure here.
  gst_element_set_state(pipeline_, GST_STATE_PAUSED);
  GstState state;
  if (gst_element_get_state(pipeline_, &state, nullptr, kPullTimeout) == GST_STATE_CHANGE_FAILURE) {
    const std::string why = PendingError(pipeline_);
    *error = why.empty() ? "cannot open the film" : why;
    Close();
    return false;
  }
  if (start_seconds > 0) {
    gst_element_seek_simple(pipeline_, GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            static_cast<gint64>(start_seconds * GST_SECOND));
    gst_element_get_state(pipeline_, &state, nullptr, kPullTimeout);
  }
  gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  return Pull();
}

bool FilmDecoder::Pull() {
  if (ended_ || sink_ == nullptr) return false;
  GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), kPullTimeout);
  if (sample == nullptr) {
    // End, error and timeout all finish the film for good; Open alone clears the flag.
    ended_ = true;
    return false;
  }
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstCaps* caps = gst_sample_get_caps(sample);
  int w = 0, h = 0;
  if (caps != nullptr) {
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    gst_structure_get_int(s, "width", &w);
    gst_structure_get_int(s, "height", &h);
  }
  GstMapInfo map;
  if (buffer != nullptr && w > 0 && h > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    // Rows may be padded, so their length is taken from the buffer: 1,228,800 bytes at 640 x 480
    // give 2560, exactly 640 * 4.
    const int stride = static_cast<int>(map.size / static_cast<size_t>(h));
    if (stride >= w * 4) {
      // The QImage made here merely points into the mapped buffer; copy() gives next_ its own
      // pixels before the unmap.
      next_ = QImage(map.data, w, h, stride, QImage::Format_RGB32).copy();
      next_time_ =
          GST_BUFFER_PTS_IS_VALID(buffer) ? GST_BUFFER_PTS(buffer) / double(GST_SECOND) : 0;
    }
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return true;
}

QImage FilmDecoder::FrameAt(double seconds) {
  // A small slack: a picture due within a millisecond counts as begun.
  while (!next_.isNull() && next_time_ <= seconds + 0.001) {
    current_ = next_;
    current_time_ = next_time_;
    next_ = QImage();
    if (!Pull()) break;
  }
  return current_;
}

}  // namespace orv::video
