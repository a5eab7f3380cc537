// The show's sound track: every stretch that a media player played, mixed
// at the player's volume (10^(v/2000), as the viewer plays it).
//
// Stretches are added as the show plays: a stretch begins when a player
// starts and ends when it stops; until then it runs on. Mix(a, b) gives the
// samples of [a, b) on the show's time line; everything before the present
// is final, because nothing that happens later changes what was heard.
//
// A stretch's sound is either held decoded (a short file, shared by its
// stretches) or streamed: a stretch of a file opens its own stream at its
// start in the file when the mix first reaches it, reads on as the mix
// goes, and closes it when the stretch has ended and been mixed. So a file
// is decoded only as far as the show plays it, and the streams open at
// once are those of the stretches sounding at the present.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::video {

using Samples = std::vector<int16_t>;  // interleaved stereo at kAudioRate

// A sound read forward, a piece at a time, from where it was opened.
class SoundStream {
 public:
  virtual ~SoundStream() = default;
  // Appends up to `frames` frames to *out and returns how many; fewer only
  // at the end of the sound or on an error (then error() says which).
  virtual int64_t Read(int64_t frames, Samples* out) = 0;
  virtual const std::string& error() const = 0;
};

// Opens `path` `seconds` into its sound; null with *error when it cannot.
using SoundOpener = std::function<std::unique_ptr<SoundStream>(const std::string& path,
                                                               double seconds, std::string* error)>;

// A stream that could not be opened or failed on the way.
struct SoundFailure {
  std::string path;
  std::string error;
};

class SoundMix {
 public:
  explicit SoundMix(SoundOpener open = {});
  ~SoundMix();

  // A player starts a decoded `sound` at `media_seconds`, at sample `at` of
  // the track. Returns the stretch's handle for End.
  int Begin(std::shared_ptr<const Samples> sound, double media_seconds, int volume, int64_t at);
  // The same for the file at `path`, streamed.
  int Begin(const std::string& path, double media_seconds, int volume, int64_t at);
  // The stretch ends at sample `at`.
  void End(int handle, int64_t at);
  // Adds samples [from, to) of the track to *out (interleaved stereo floats,
  // (to - from) * 2 values, clipped to -1 ... 1). Windows must not go back.
  void Mix(int64_t from, int64_t to, std::vector<float>* out);
  // Forgets stretches that ended before sample `at`.
  void Drop(int64_t at);
  size_t stretches() const { return stretches_.size(); }
  // Streams open now.
  size_t open_streams() const;
  // The streams that failed since the last call.
  std::vector<SoundFailure> TakeFailures();

 private:
  struct Stretch {
    std::shared_ptr<const Samples> sound;  // decoded, or:
    std::string path;                      // streamed
    std::unique_ptr<SoundStream> stream;
    bool stream_done = false;  // opened and closed, or failed
    int64_t read_to = 0;       // track frame the stream has been read up to
    double media_seconds = 0;
    int64_t source_first = 0;  // first source frame
    int64_t begin = 0;         // track frame of the start
    int64_t end = INT64_MAX;   // track frame of the end
    float gain = 1;
  };
  int Add(Stretch s, double media_seconds, int volume, int64_t at);
  void MixStream(Stretch* s, int64_t from, int64_t a, int64_t b, std::vector<float>* out);
  void Fail(Stretch* s, const std::string& error);

  SoundOpener open_;
  std::map<int, Stretch> stretches_;
  int next_ = 1;
  Samples piece_;  // one read of a stream
  std::vector<SoundFailure> failures_;
};

}  // namespace orv::video
