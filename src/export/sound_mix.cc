/*
 * Adds up the stretches of a sound track window by window, as stereo floats. Begin files a stretch
 * under a handle and End fixes its end; Mix then walks the stretches that overlap the window,
 * indexing decoded samples directly and leaving files to MixStream, which reads on from read_to.
 * Streams only go forward, so windows must come in rising order. A stream error silences its own
 * stretch and waits in failures_ for TakeFailures.
 */
#include "export/sound_mix.h"

#include <algorithm>
#include <cmath>

#include "export/video_encoder.h"
#include "platform/media/media_player.h"

namespace orv::video {
namespace {

// Frames read from a stream at a time: what one stretch holds decoded.
constexpr int64_t kPieceFrames = 4096;

}  // namespace

SoundMix::SoundMix(SoundOpener open) : open_(std::move(open)) {}

SoundMix::~SoundMix() = default;

int SoundMix::Add(Stretch s, double media_seconds, int volume, int64_t at) {
  s.media_seconds = std::max(0.0, media_seconds);
  // Only decoded sounds use this index: 1.5 seconds gives frame 72000, and a negative position
  // gives 0.
  s.source_first = std::max<int64_t>(0, std::llround(media_seconds * kAudioRate));
  s.begin = at;
  // Reading starts at the stretch's own start, so a first window that opens later still hears the
  // right place.
  s.read_to = at;
  s.gain = static_cast<float>(media::LinearVolume(volume));
  const int handle = next_++;
  stretches_[handle] = std::move(s);
  return handle;
}

int SoundMix::Begin(std::shared_ptr<const Samples> sound, double media_seconds, int volume,
                    int64_t at) {
  Stretch s;
  s.sound = std::move(sound);
  return Add(std::move(s), media_seconds, volume, at);
}

int SoundMix::Begin(const std::string& path, double media_seconds, int volume, int64_t at) {
  Stretch s;
  s.path = path;
  return Add(std::move(s), media_seconds, volume, at);
}

void SoundMix::End(int handle, int64_t at) {
  auto it = stretches_.find(handle);
  // An end before the start makes an empty stretch, which Mix skips; an unknown handle is ignored.
  if (it != stretches_.end()) it->second.end = std::max(it->second.begin, at);
}

void SoundMix::Fail(Stretch* s, const std::string& error) {
  // Copied before the reset below, since `error` may refer to a string inside the stream.
  failures_.push_back({s->path, error});
  s->stream.reset();
  s->stream_done = true;
}

// Reads the stream on to track frame `b`, mixing [a, b); what lies between
// where it was and `a` (a window the stretch began before) is read past.
void SoundMix::MixStream(Stretch* s, int64_t from, int64_t a, int64_t b, std::vector<float>* out) {
  if (s->stream_done) return;
  if (!s->stream) {
    std::string error;
    if (open_) s->stream = open_(s->path, s->media_seconds, &error);
    if (!s->stream) {
      Fail(s, error.empty() ? "cannot be decoded" : error);
      return;
    }
  }
  for (int64_t t = s->read_to; t < b;) {
    const int64_t want = std::min(kPieceFrames, b - t);
    piece_.clear();
    const int64_t got = s->stream->Read(want, &piece_);
    // With t = 0 and a = 5000 the first 4096 frames are only passed over; in the next piece t =
    // 4096 and mixing starts at i = 904.
    for (int64_t i = std::max<int64_t>(0, a - t); i < got; ++i) {
      const size_t o = static_cast<size_t>((t + i - from) * kAudioChannels);
      const size_t k = static_cast<size_t>(i * kAudioChannels);
      (*out)[o] += s->gain * (piece_[k] / 32768.0f);
      (*out)[o + 1] += s->gain * (piece_[k + 1] / 32768.0f);
    }
    t += got;
    s->read_to = t;
    if (got < want) {
      // The end of the sound, or an error: silent from here on.
      if (!s->stream->error().empty()) {
        Fail(s, s->stream->error());
      } else {
        s->stream.reset();
        s->stream_done = true;
      }
      return;
    }
  }
}

void SoundMix::Mix(int64_t from, int64_t to, std::vector<float>* out) {
  const int64_t n = std::max<int64_t>(0, to - from);
  out->assign(static_cast<size_t>(n * kAudioChannels), 0.0f);
  for (auto& [handle, s] : stretches_) {
    const int64_t a = std::max(from, s.begin);
    const int64_t b = std::min(to, s.end);
    if (a < b) {
      if (s.sound) {
        const int64_t source_frames = static_cast<int64_t>(s.sound->size() / kAudioChannels);
        for (int64_t t = a; t < b; ++t) {
          const int64_t src = s.source_first + (t - s.begin);
          // The source index only grows, so past the end of the sound the stretch adds nothing
          // more.
          if (src >= source_frames) break;
          const size_t o = static_cast<size_t>((t - from) * kAudioChannels);
          const size_t i = static_cast<size_t>(src * kAudioChannels);
          (*out)[o] += s.gain * ((*s.sound)[i] / 32768.0f);
          (*out)[o + 1] += s.gain * ((*s.sound)[i + 1] / 32768.0f);
        }
      } else {
        MixStream(&s, from, a, b, out);
      }
    }
    // A stretch mixed to its end needs its stream no more.
    if (s.end <= to && s.stream) {
      s.stream.reset();
      s.stream_done = true;
    }
  }
  // Clipped once, after the sum: 0.75 + 0.5 - 0.5 stays 0.75, where clipping at each step would
  // give 0.5.
  for (float& v : *out) v = std::clamp(v, -1.0f, 1.0f);
}

void SoundMix::Drop(int64_t at) {
  for (auto it = stretches_.begin(); it != stretches_.end();) {
    // A stretch still running has end INT64_MAX and stays.
    it = it->second.end < at ? stretches_.erase(it) : std::next(it);
  }
}

size_t SoundMix::open_streams() const {
  return static_cast<size_t>(std::count_if(stretches_.begin(), stretches_.end(), [](const auto& e) {
    return e.second.stream != nullptr;
  }));
}

std::vector<SoundFailure> SoundMix::TakeFailures() {
  std::vector<SoundFailure> taken;
  taken.swap(failures_);
  return taken;
}

}  // namespace orv::video
