// Decoding of a show's sound and film files for the export, with GStreamer.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace orv::video {

// The longest sound kept from one file (an untrusted set may name a
// recording of hours): 30 minutes.
inline constexpr double kMaxDecodedSeconds = 30 * 60;

// The whole sound of `path` as interleaved stereo at kAudioRate, 16 bits.
// False with *error when the file has no sound that can be decoded.
bool DecodeSound(const std::string& path, std::vector<int16_t>* samples, std::string* error);

// The pictures of a film, in order, from a start position.
class FilmDecoder {
 public:
  FilmDecoder() = default;
  ~FilmDecoder();
  FilmDecoder(const FilmDecoder&) = delete;
  FilmDecoder& operator=(const FilmDecoder&) = delete;

  // Opens `path` and seeks to `start_seconds`.
  bool Open(const std::string& path, double start_seconds, std::string* error);
  // The picture shown at `seconds` of the film (the last one that began at
  // or before it); positions must not go back. A null image before the
  // first picture or when the film has none.
  QImage FrameAt(double seconds);
  void Close();

 private:
  bool Pull();

  GstElement* pipeline_ = nullptr;
  GstElement* sink_ = nullptr;
  QImage current_;
  double current_time_ = -1;
  QImage next_;
  double next_time_ = -1;
  bool ended_ = false;
};

}  // namespace orv::video
