// The show's sound track: every stretch that a media player played, mixed
// at the player's volume (10^(v/2000), as the viewer plays it).
//
// Stretches are added as the show plays: a stretch begins when a player
// starts and ends when it stops; until then it runs on. Mix(a, b) gives the
// samples of [a, b) on the show's time line; everything before the present
// is final, because nothing that happens later changes what was heard.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::video {

using Samples = std::vector<int16_t>;  // interleaved stereo at kAudioRate

class SoundMix {
 public:
  // A player starts `sound` at `media_seconds`, at sample `at` of the track.
  // Returns the stretch's handle for End.
  int Begin(std::shared_ptr<const Samples> sound, double media_seconds, int volume, int64_t at);
  // The stretch ends at sample `at`.
  void End(int handle, int64_t at);
  // Adds samples [from, to) of the track to *out (interleaved stereo floats,
  // (to - from) * 2 values, clipped to -1 ... 1).
  void Mix(int64_t from, int64_t to, std::vector<float>* out) const;
  // Forgets stretches that ended before sample `at`.
  void Drop(int64_t at);
  size_t stretches() const { return stretches_.size(); }

 private:
  struct Stretch {
    std::shared_ptr<const Samples> sound;
    int64_t source_first = 0;  // first source frame
    int64_t begin = 0;         // track frame of the start
    int64_t end = INT64_MAX;   // track frame of the end
    float gain = 1;
  };
  std::map<int, Stretch> stretches_;
  int next_ = 1;
};

}  // namespace orv::video
