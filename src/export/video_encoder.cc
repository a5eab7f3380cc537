#include "export/video_encoder.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <thread>

#include "export/gst_support.h"

namespace orv::video {
namespace {

// Frees the heap image that PushVideo ties to a buffer. GStreamer calls it when the buffer's
// memory is released, possibly on another thread.
void DeleteImage(gpointer image) { delete static_cast<QImage*>(image); }

}  // namespace

std::string AacEncoderName() {
  for (const char* name : {"fdkaacenc", "avenc_aac", "voaacenc"})
    if (HasElement(name)) return name;
  return {};
}

std::string MissingEncoderElements() {
  std::string missing;
  for (const char* name : {"appsrc", "videoconvert", "x264enc", "h264parse", "audioconvert",
                           "aacparse", "mp4mux", "fdsink"})
    if (!HasElement(name)) missing += std::string(missing.empty() ? "" : ", ") + name;
  if (AacEncoderName().empty())
    missing += std::string(missing.empty() ? "" : ", ") + "an AAC encoder";
  return missing;
}

int EncoderThreads(const QSize& size) {
  // x264 on its own takes one and a half threads a processor, and each
  // frame thread holds pictures of its own (some 25 MB at 1920 x 1080):
  // 22 threads on 15 processors took 700 MB. Three 1080p threads export
  // about as fast on such a machine (the window's drawing is the rest of
  // the work); smaller videos get more, larger ones fewer.
  constexpr int64_t kPixels = int64_t(3) * 1920 * 1080;
  const int64_t pixels = std::max<int64_t>(1, int64_t(size.width()) * size.height());
  const int by_memory = static_cast<int>(std::clamp<int64_t>(kPixels / pixels, 2, 16));
  const int processors = std::max(1u, std::thread::hardware_concurrency());
  return std::max(1, std::min(by_memory, processors * 3 / 2));
}

VideoEncoder::~VideoEncoder() { Abort(); }

bool VideoEncoder::Open(const EncoderOutput& output, const EncoderOptions& options,
                        std::string* error) {
  EnsureGstreamer();
  const std::string missing = MissingEncoderElements();
  if (!missing.empty()) {
    *error = "GStreamer elements missing: " + missing;
    return false;
  }
  options_ = options;
  const int w = options.size.width();
  const int h = options.size.height();
  const std::string aac = AacEncoderName();
  // Unbounded queues after the encoders: the muxer interleaves the streams
  // and x264 holds back frames for its look ahead, so either side may run
  // ahead of the other for a while. They hold compressed data only.
  const std::string queue = "queue max-size-buffers=0 max-size-bytes=0 max-size-time=0";
  // Before the encoder one picture waits at each stage: the pictures x264
  // holds already keep it busy, and each more is a frame's size of memory.
  const std::string desc =
      "appsrc name=video format=time block=false max-bytes=" + std::to_string(int64_t(w) * h * 4) +
      " caps=video/x-raw,format=BGRx,width=" + std::to_string(w) + ",height=" + std::to_string(h) +
      ",framerate=" + std::to_string(options.fps) +
      "/1,pixel-aspect-ratio=1/1"
      " ! queue max-size-buffers=1 ! videoconvert n-threads=4 ! video/x-raw,format=I420"
      " ! queue max-size-buffers=1 ! x264enc pass=qual quantizer=20 speed-preset=" +
      options.preset + " key-int-max=" + std::to_string(options.fps * 2) +
      " threads=" + std::to_string(EncoderThreads(options.size)) +
      " ! video/x-h264,profile=high ! h264parse ! " + queue +
      " ! mux.video_0 "
      "appsrc name=audio format=time block=false max-bytes=1000000"
      " caps=audio/x-raw,format=F32LE,rate=" +
      std::to_string(kAudioRate) +
      ",channels=2,layout=interleaved,channel-mask=(bitmask)0x3"
      " ! audioconvert ! " +
      aac + " bitrate=192000 ! aacparse ! " + queue +
      " ! mux.audio_0 "
      "mp4mux name=mux faststart=true ! fdsink name=sink";
  GError* err = nullptr;
  pipeline_ = gst_parse_launch(desc.c_str(), &err);
  if (err != nullptr) {
    *error = std::string("cannot build the encoder: ") + err->message;
    g_error_free(err);
    if (pipeline_ != nullptr) gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    return false;
  }
  // The sink writes to the caller's descriptor: a sink that opened the
  // file by name would follow a link planted there.
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
  g_object_set(sink, "fd", output.descriptor, nullptr);
  gst_object_unref(sink);
  // The muxer keeps the streams' data in a file of its own until the end
  // (to put the index first); beside the target, not in the temp folder.
  GstElement* mux = gst_bin_get_by_name(GST_BIN(pipeline_), "mux");
  g_object_set(mux, "faststart-file", output.data_file.c_str(), nullptr);
  gst_object_unref(mux);
  video_src_ = gst_bin_get_by_name(GST_BIN(pipeline_), "video");
  audio_src_ = gst_bin_get_by_name(GST_BIN(pipeline_), "audio");
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    std::string why = PendingError(pipeline_);
    *error = "cannot open " + output.name + (why.empty() ? "" : ": " + why);
    Abort();
    return false;
  }
  return CheckBus(error);
}

bool VideoEncoder::CheckBus(std::string* error) {
  const std::string why = PendingError(pipeline_);
  if (why.empty()) return true;
  *error = why;
  return false;
}

// The sources do not block a push themselves (block=false): after a failure
// downstream (a full disk) nothing would ever empty their queues, and a
// blocked push would never return. A full queue is waited for here, with an
// eye on the bus.
bool VideoEncoder::WaitForRoom(GstElement* source, std::string* error) {
  GstAppSrc* app = GST_APP_SRC(source);
  const guint64 max = gst_app_src_get_max_bytes(app);
  // The level is tested before the push, so the queue can go over its limit by the buffer that is
  // pushed next.
  while (gst_app_src_get_current_level_bytes(app) >= max) {
    const std::string why = PendingError(pipeline_, 2);
    if (!why.empty()) {
      *error = why;
      return false;
    }
  }
  return true;
}

bool VideoEncoder::PushVideo(const QImage& frame, std::string* error) {
  if (pipeline_ == nullptr) return false;
  // The copy shares its pixels with `frame` until one of them is changed. It keeps them alive and
  // unaltered while the buffer is in the pipeline.
  auto* image =
      new QImage(frame.format() == QImage::Format_RGB32 || frame.format() == QImage::Format_ARGB32
                     ? frame
                     : frame.convertToFormat(QImage::Format_RGB32));
  if (image->size() != options_.size) {
    *image = image->scaled(options_.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_RGB32);
  }
  const gsize bytes = static_cast<gsize>(image->sizeInBytes());
  // The frame's rows must be packed as the caps say (4 bytes a pixel).
  if (image->bytesPerLine() != image->width() * 4) {
    *error = "unexpected frame layout";
    delete image;
    return false;
  }
  GstBuffer* buffer =
      gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, const_cast<uchar*>(image->constBits()),
                                  bytes, 0, bytes, image, DeleteImage);
  // Computed from the frame count, not added up, so rounding does not build up: at 30 frames a
  // second frame 1 is at 33333333 ns and frame 30 at exactly 1 s.
  GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(video_frames_, GST_SECOND, options_.fps);
  GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, options_.fps);
  ++video_frames_;
  if (!WaitForRoom(video_src_, error)) {
    // The buffer still belongs to this method here; releasing it also frees the image through
    // DeleteImage.
    gst_buffer_unref(buffer);
    return false;
  }
  // The push takes the buffer over even when it refuses it, so no unref follows.
  if (gst_app_src_push_buffer(GST_APP_SRC(video_src_), buffer) != GST_FLOW_OK) {
    // An error on the bus names the cause, so it goes before the general text.
    if (!CheckBus(error)) return false;
    *error = "the encoder refused a frame";
    return false;
  }
  return CheckBus(error);
}

bool VideoEncoder::PushAudio(const std::vector<float>& samples, std::string* error) {
  if (pipeline_ == nullptr) return false;
  if (samples.empty()) return true;
  const gsize bytes = samples.size() * sizeof(float);
  GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
  gst_buffer_fill(buffer, 0, samples.data(), bytes);
  const int64_t frames = static_cast<int64_t>(samples.size() / kAudioChannels);
  // Sound is timed by its own count of stereo frames: 1600 of them last as long as one video frame
  // at 30 a second.
  GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(audio_frames_, GST_SECOND, kAudioRate);
  GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(frames, GST_SECOND, kAudioRate);
  audio_frames_ += frames;
  if (!WaitForRoom(audio_src_, error)) {
    gst_buffer_unref(buffer);
    return false;
  }
  if (gst_app_src_push_buffer(GST_APP_SRC(audio_src_), buffer) != GST_FLOW_OK) {
    if (!CheckBus(error)) return false;
    *error = "the encoder refused the sound";
    return false;
  }
  return CheckBus(error);
}

bool VideoEncoder::Finish(std::string* error) {
  if (pipeline_ == nullptr) return false;
  // The muxer can complete the file only when both streams have ended, so both sources are told
  // before the wait.
  gst_app_src_end_of_stream(GST_APP_SRC(video_src_));
  gst_app_src_end_of_stream(GST_APP_SRC(audio_src_));
  const std::string why = WaitForEnd(pipeline_, -1);
  Abort();
  if (!why.empty()) {
    *error = why;
    return false;
  }
  return true;
}

void VideoEncoder::Abort() {
  if (pipeline_ == nullptr) return;
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(video_src_);
  gst_object_unref(audio_src_);
  gst_object_unref(pipeline_);
  pipeline_ = video_src_ = audio_src_ = nullptr;
}

}  // namespace orv::video
