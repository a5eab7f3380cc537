#include "export/media_decoder.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "export/gst_support.h"
#include "export/video_encoder.h"

namespace orv::video {
namespace {

// Bound of one wait for the decoder; a local file answers in milliseconds.
constexpr GstClockTime kPullTimeout = 10 * GST_SECOND;
// Pieces of sound the decoder may hold ready for its reader.
constexpr int kQueuedPieces = 8;
// How far from the asked position a seek's landing is believed: an accurate
// seek lands within a piece; a time farther off is the file's own.
constexpr int64_t kLandingSlackFrames = kAudioRate;
// Seeks go to multiples of 40 ms: a whole number of samples at every usual
// rate (8, 11.025, 16, 22.05, 32, 44.1, 48, 96 kHz).
constexpr int64_t kSeekGrid = kAudioRate / 25;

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

SoundDecoder::~SoundDecoder() { Close(); }

void SoundDecoder::Close() {
  if (pipeline_ != nullptr) {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(sink_);
    gst_object_unref(pipeline_);
    pipeline_ = sink_ = nullptr;
  }
  buffer_ = Samples();
  buffer_at_ = 0;
  ended_ = true;
}

bool SoundDecoder::Open(const std::string& path, double start_seconds, std::string* error) {
  Close();
  ended_ = align_ = false;
  skip_ = silence_ = 0;
  error_.clear();
  start_frame_ = std::max<int64_t>(0, std::llround(start_seconds * kAudioRate));
  // A few pieces ready at most: the decoder waits for the reader.
  pipeline_ = Launch(
      "filesrc name=src ! decodebin ! audioconvert ! audioresample ! "
      "audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=" +
          std::to_string(kAudioRate) + " ! appsink name=sink sync=false max-buffers=" +
          std::to_string(kQueuedPieces) + " drop=false",
      path, error);
  if (pipeline_ == nullptr) return false;
  sink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
  if (start_frame_ > 0) {
    gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    std::string why;
    if (!WaitForState(pipeline_, kPullTimeout, &why)) {
      *error = why.empty() ? "cannot open the sound" : why;
      Close();
      return false;
    }
    // The seek goes to a moment a little before, on a grid where the
    // resampler takes up the phase it has when the file is read from its
    // start, and what lies between is read past: the samples are those of
    // the whole file read from the start. A file that cannot seek is read
    // past from its start.
    const int64_t seek_frame =
        std::max<int64_t>(0, start_frame_ / kSeekGrid * kSeekGrid - kSeekGrid);
    if (gst_element_seek_simple(
            pipeline_, GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
            static_cast<gint64>(gst_util_uint64_scale(seek_frame, GST_SECOND, kAudioRate)))) {
      align_ = true;
      skip_ = start_frame_ - seek_frame;
      (void)WaitForState(pipeline_, kPullTimeout, &why);
    } else {
      skip_ = start_frame_;
    }
  }
  gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  if (!Pull()) {
    *error = error_.empty() ? "no sound" : error_;
    Close();
    return false;
  }
  return true;
}

bool SoundDecoder::Pull() {
  buffer_.clear();
  buffer_at_ = 0;
  while (!ended_ && sink_ != nullptr) {
    // An error on the bus ends the wait at once.
    std::string why;
    GstSample* sample = PullSample(pipeline_, sink_, kPullTimeout, &why);
    if (sample == nullptr) {
      ended_ = true;
      error_ = why;
      return false;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      const auto* p = reinterpret_cast<const int16_t*>(map.data);
      const int64_t frames = static_cast<int64_t>(map.size / (sizeof(int16_t) * kAudioChannels));
      if (align_) {
        // Where the seek landed, by the first piece's time.
        align_ = false;
        if (GST_BUFFER_PTS_IS_VALID(buffer)) {
          const int64_t landed = static_cast<int64_t>(
              gst_util_uint64_scale_round(GST_BUFFER_PTS(buffer), kAudioRate, GST_SECOND));
          const int64_t off = landed - start_frame_;
          if (std::abs(off) <= kLandingSlackFrames) {
            skip_ = std::max<int64_t>(0, -off);
            silence_ = std::max<int64_t>(0, off);
          }
        }
      }
      const int64_t drop = std::min(skip_, frames);
      skip_ -= drop;
      buffer_.assign(p + drop * kAudioChannels, p + frames * kAudioChannels);
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    if (!buffer_.empty()) return true;
  }
  return false;
}

int64_t SoundDecoder::Read(int64_t frames, Samples* out) {
  int64_t got = 0;
  while (got < frames) {
    if (silence_ > 0) {
      const int64_t n = std::min(silence_, frames - got);
      out->insert(out->end(), static_cast<size_t>(n * kAudioChannels), int16_t{0});
      silence_ -= n;
      got += n;
    } else if (buffer_at_ < buffer_.size()) {
      const int64_t n = std::min<int64_t>(
          frames - got, static_cast<int64_t>((buffer_.size() - buffer_at_) / kAudioChannels));
      const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(buffer_at_);
      out->insert(out->end(), first, first + static_cast<std::ptrdiff_t>(n * kAudioChannels));
      buffer_at_ += static_cast<size_t>(n * kAudioChannels);
      got += n;
    } else if (!Pull()) {
      break;
    }
  }
  return got;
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
  // Pictures only (the sound is decoded on its own): a file without a
  // picture stream then fails at once instead of never prerolling.
  pipeline_ = Launch(
      "filesrc name=src ! decodebin caps=video/x-raw ! videoconvert ! "
      "video/x-raw,format=BGRx,pixel-aspect-ratio=1/1"
      " ! appsink name=sink sync=false max-buffers=4",
      path, error);
  if (pipeline_ == nullptr) return false;
  sink_ = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
  gst_element_set_state(pipeline_, GST_STATE_PAUSED);
  std::string why;
  if (!WaitForState(pipeline_, kPullTimeout, &why)) {
    *error = why.empty() ? "cannot open the film" : why;
    Close();
    return false;
  }
  if (start_seconds > 0) {
    gst_element_seek_simple(pipeline_, GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            static_cast<gint64>(start_seconds * GST_SECOND));
    (void)WaitForState(pipeline_, kPullTimeout, &why);
  }
  gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  if (Pull()) return true;
  *error = "no picture could be decoded";
  Close();
  return false;
}

bool FilmDecoder::Pull() {
  if (ended_ || sink_ == nullptr) return false;
  std::string why;  // a film that stops early shows its last picture
  GstSample* sample = PullSample(pipeline_, sink_, kPullTimeout, &why);
  if (sample == nullptr) {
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
    const int stride = static_cast<int>(map.size / static_cast<size_t>(h));
    if (stride >= w * 4) {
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
