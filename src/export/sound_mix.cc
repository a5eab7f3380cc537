/*
 * Sums overlapping pieces of sound into one stereo track. Begin files a piece under a new handle
 * with an open end, End closes it, and Mix adds up whatever overlaps the asked range. Mix a range
 * before calling Drop with a later position, since erased pieces are no longer heard.
 */
#include "export/sound_mix.h"

#include <algorithm>
#include <cmath>

#include "export/video_encoder.h"
#include "platform/media/media_player.h"

namespace orv::video {

int SoundMix::Begin(std::shared_ptr<const Samples> sound, double media_seconds, int volume,
                    int64_t at) {
  Stretch s;
  s.sound = std::move(sound);
  // Seconds become source frames: 1.5 s is frame 72000. A negative start counts as 0.
  s.source_first = std::max<int64_t>(0, std::llround(media_seconds * kAudioRate));
  s.begin = at;
  s.gain = static_cast<float>(media::LinearVolume(volume));
  const int handle = next_++;
  stretches_[handle] = std::move(s);
  return handle;
}

void SoundMix::End(int handle, int64_t at) {
  auto it = stretches_.find(handle);
  // An end before the start leaves an empty stretch, which Mix passes over.
  if (it != stretches_.end()) it->second.end = std::max(it->second.begin, at);
}

void SoundMix::Mix(int64_t from, int64_t to, std::vector<float>* out) const {
  const int64_t n = std::max<int64_t>(0, to - from);
  out->assign(static_cast<size_t>(n * kAudioChannels), 0.0f);
  for (const auto& [handle, s] : stretches_) {
    if (!s.sound) continue;
    const int64_t a = std::max(from, s.begin);
    const int64_t b = std::min(to, s.end);
    const int64_t source_frames = static_cast<int64_t>(s.sound->size() / kAudioChannels);
    for (int64_t t = a; t < b; ++t) {
      const int64_t src = s.source_first + (t - s.begin);
      // A sound shorter than its stretch leaves silence.
      if (src >= source_frames) break;
      const size_t o = static_cast<size_t>((t - from) * kAudioChannels);
      const size_t i = static_cast<size_t>(src * kAudioChannels);
      (*out)[o] += s.gain * ((*s.sound)[i] / 32768.0f);
      (*out)[o + 1] += s.gain * ((*s.sound)[i + 1] / 32768.0f);
    }
  }
  // Clipped after the sum, so the order of the stretches doesn't matter.
  for (float& v : *out) v = std::clamp(v, -1.0f, 1.0f);
}

void SoundMix::Drop(int64_t at) {
  for (auto it = stretches_.begin(); it != stretches_.end();) {
    it = it->second.end < at ? stretches_.erase(it) : std::next(it);
  }
}

}  // namespace orv::video
