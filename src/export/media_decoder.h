// Decoding of a show's sound and film files for the export, with GStreamer.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

#include "export/sound_mix.h"

typedef struct _GstElement GstElement;

namespace orv::video {

// The sound of a file as interleaved stereo at kAudioRate, 16 bits, from a
// start position on, decoded only as far as it is read: an untrusted set
// may name a recording of hours, of which the show plays seconds.
class SoundDecoder : public SoundStream {
 public:
  SoundDecoder() = default;
  ~SoundDecoder() override;
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // Opens `path` `start_seconds` into its sound. False with *error when the
  // file has no sound that can be decoded ("no sound" when it has none).
  bool Open(const std::string& path, double start_seconds, std::string* error);
  int64_t Read(int64_t frames, Samples* out) override;
  const std::string& error() const override { return error_; }
  void Close();

 private:
  bool Pull();

  GstElement* pipeline_ = nullptr;
  GstElement* sink_ = nullptr;
  Samples buffer_;           // the last piece the decoder gave
  size_t buffer_at_ = 0;     // samples of it already read
  int64_t start_frame_ = 0;  // where the sound was opened, in frames
  bool align_ = false;       // the next piece's time says where a seek landed
  int64_t skip_ = 0;         // frames still to pass over before the start
  int64_t silence_ = 0;      // frames of silence before the next piece
  bool ended_ = false;
  std::string error_;
};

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
