// Encodes frames and sound into a video file with GStreamer: H.264
// (x264enc) and AAC (the first of fdkaacenc, avenc_aac, voaacenc that is
// installed) in MP4.
//
//   VideoEncoder e;
//   if (!e.Open({descriptor, data_file, name}, {size, fps}, &error)) ...
//   e.PushVideo(frame, &error); e.PushAudio(samples, &error);   // in step
//   e.Finish(&error);   // or e.Abort()
//
// Pushing blocks while the encoder is behind, so memory stays bounded; the
// encoder runs on GStreamer's threads meanwhile. A failure of the pipeline
// (a full disk, a folder that cannot be written) is returned by the next
// push or by Finish.
#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace orv::video {

inline constexpr int kAudioRate = 48000;
inline constexpr int kAudioChannels = 2;

struct EncoderOptions {
  QSize size{1920, 1080};
  int fps = 30;
  // x264's speed preset ("ultrafast" ... "veryslow").
  std::string preset = "veryfast";
};

// Where the video goes: a file the caller created and keeps open (the
// encoder writes to the descriptor, never opening the file by name), and
// where the muxer may keep the streams' data until the end (a file the
// caller created too; the muxer opens it by this name). `name` is the file
// as messages call it.
struct EncoderOutput {
  int descriptor = -1;
  std::string data_file;
  std::string name;
};

// The encoder's threads for a video of `size`: bounded by the pictures
// they hold (a thread's share of memory grows with the size), at most
// x264's own choice for the processors.
int EncoderThreads(const QSize& size);

// The AAC encoder element that will be used; empty when none is installed.
std::string AacEncoderName();
// Empty when the elements the encoder needs are installed, else what is missing.
std::string MissingEncoderElements();

class VideoEncoder {
 public:
  VideoEncoder() = default;
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  bool Open(const EncoderOutput& output, const EncoderOptions& options, std::string* error);
  // One video frame of the encoder's size (converted to RGB32 when needed).
  bool PushVideo(const QImage& frame, std::string* error);
  // Interleaved stereo samples at kAudioRate, -1 ... 1.
  bool PushAudio(const std::vector<float>& samples, std::string* error);
  // Ends both streams and waits until the file is complete.
  bool Finish(std::string* error);
  // Stops at once; the files are left incomplete (the caller removes them).
  void Abort();

  int64_t video_frames() const { return video_frames_; }
  int64_t audio_samples() const { return audio_frames_; }

 private:
  bool CheckBus(std::string* error);
  bool WaitForRoom(GstElement* source, std::string* error);

  GstElement* pipeline_ = nullptr;
  GstElement* video_src_ = nullptr;
  GstElement* audio_src_ = nullptr;
  EncoderOptions options_;
  int64_t video_frames_ = 0;
  int64_t audio_frames_ = 0;
};

}  // namespace orv::video
