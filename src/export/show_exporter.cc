#include "export/show_exporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <map>
#include <set>

#include "app/settings.h"
#include "export/media_decoder.h"
#include "export/sound_mix.h"
#include "export/temporary_output.h"
#include "export/video_encoder.h"
#include "platform/clock/virtual_clock.h"
#include "platform/imaging/image_surface.h"
#include "platform/media/media_player.h"
#include "platform/os/os.h"
#include "platform/table/table.h"
#include "player/frmshow.h"
#include "playback/showset_tables.h"
#include "playback/session.h"
#include "playback/show_settings.h"
#include "show/media_names.h"
#include "show/show_set.h"

namespace orv::video {
namespace {

// Longest wait for a picture's decode; a real one takes milliseconds.
constexpr int kDecodeTimeoutMs = 20000;
// A show that runs longer than this is not exported (a broken set that never ends).
constexpr int64_t kMaxShowMs = 24LL * 3600 * 1000;
// Sound files this short (by their players) are held decoded whole, up to
// this many bytes in all (6 MB a file); longer ones are streamed.
constexpr double kHeldSeconds = 30;
constexpr size_t kHeldBytes = 64u << 20;

std::string BareName(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string SizeText(const QSize& size) {
  return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

}  // namespace

// The window, its clock, and the media players' recordings.
class ShowExporter::Impl : public media::PlaybackRecorder {
 public:
  table::Session session;
  std::unique_ptr<playback::ShowSetTables> tables;
  std::unique_ptr<playback::Session> show_session;
  std::unique_ptr<player::frmShow> window;
  clock::VirtualClock clock;
  std::string media_folder;
  std::optional<bool> effects;  // unset: as the settings say

  // Time line: sample 0 is the first picture's moment.
  int64_t t0 = 0;
  bool started = false;
  SoundMix mix{[](const std::string& path, double seconds, std::string* error) {
    auto decoder = std::make_unique<SoundDecoder>();
    return decoder->Open(path, seconds, error) ? std::move(decoder) : nullptr;
  }};
  std::map<media::MediaPlayer*, int> playing;  // player -> stretch
  // Short files held decoded whole, shared by their stretches (a sound
  // repeated many times is decoded once), the least used given up first.
  struct Held {
    std::shared_ptr<const Samples> samples;
    uint64_t used = 0;
  };
  std::map<std::string, Held> held;
  size_t held_bytes = 0;
  uint64_t uses = 0;
  std::set<std::string> longer;  // files longer than their players said: streamed
  std::set<std::string> silent;  // files without a sound that can be decoded
  std::vector<std::string>* warnings = nullptr;

  // The film on screen.
  media::MediaPlayer* film_player = nullptr;
  FilmDecoder film;
  bool film_on = false;

  // Multiplies before dividing to keep the fraction: at 48000 samples a second, 5 ms after t0 is
  // sample 240. A moment before t0 comes out negative, which is why the callers clamp to 0.
  int64_t SampleAt(int64_t ms) const { return (ms - t0) * kAudioRate / 1000; }

  void NoSound(const std::string& path, const std::string& error) {
    if (!silent.insert(path).second) return;
    // A film without a sound track is silent, not a fault.
    if (error != "no sound")
      warnings->push_back(BareName(path) + ": no sound decoded (" + error + ")");
  }

  // The whole sound of `path` when its player says it is short; else null
  // (it is streamed).
  std::shared_ptr<const Samples> HeldSound(const std::string& path, double seconds) {
    auto it = held.find(path);
    if (it != held.end()) {
      it->second.used = ++uses;
      return it->second.samples;
    }
    if (seconds <= 0 || seconds > kHeldSeconds || longer.count(path) != 0) return nullptr;
    SoundDecoder decoder;
    std::string error;
    if (!decoder.Open(path, 0, &error)) {
      NoSound(path, error);
      return nullptr;
    }
    auto samples = std::make_shared<Samples>();
    const int64_t most = static_cast<int64_t>(kHeldSeconds * kAudioRate);
    if (decoder.Read(most + 1, samples.get()) > most) {
      longer.insert(path);
      return nullptr;
    }
    if (!decoder.error().empty()) {
      NoSound(path, decoder.error());
      return nullptr;
    }
    const size_t bytes = samples->size() * sizeof(int16_t);
    while (!held.empty() && held_bytes + bytes > kHeldBytes) {
      auto least = std::min_element(held.begin(), held.end(), [](const auto& a, const auto& b) {
        return a.second.used < b.second.used;
      });
      held_bytes -= least->second.samples->size() * sizeof(int16_t);
      held.erase(least);
    }
    held[path] = {samples, ++uses};
    held_bytes += bytes;
    return samples;
  }

  void Started(media::MediaPlayer* player, double media_seconds) override {
    const std::string path = player->fileName().toStdString();
    const int64_t at = std::max<int64_t>(0, SampleAt(clock.NowMs()));
    if (silent.count(path) == 0) {
      if (auto sound = HeldSound(path, player->duration()))
        playing[player] = mix.Begin(sound, media_seconds, player->volume(), at);
      else if (silent.count(path) == 0)
        playing[player] = mix.Begin(path, media_seconds, player->volume(), at);
    }
    if (player == window->oleWM && player->hasVideo()) {
      std::string error;
      film_on = film.Open(path, media_seconds, &error);
      film_player = film_on ? player : nullptr;
      if (!film_on) warnings->push_back(BareName(path) + ": film not decoded (" + error + ")");
    }
  }

  void Stopped(media::MediaPlayer* player) override {
    auto it = playing.find(player);
    // A player whose sound could not be decoded was never entered in the map.
    if (it != playing.end()) {
      mix.End(it->second, std::max<int64_t>(0, SampleAt(clock.NowMs())));
      playing.erase(it);
    }
    if (player == film_player) {
      film.Close();
      film_on = false;
      film_player = nullptr;
    }
  }

  // Draws the film's present picture where the window shows its player,
  // as the player's surface does: aspect kept, black bars.
  void DrawFilm(QImage* frame) {
    if (!film_on || film_player == nullptr) return;
    const QImage picture = film.FrameAt(film_player->currentPosition());
    const QRect place = film_player->geometry();
    if (place.width() < 2 || place.height() < 2) return;
    QPainter p(frame);
    // The bars are painted before the test for a picture, so the player's area is black until the
    // film has one.
    p.fillRect(place, Qt::black);
    if (picture.isNull()) return;
    QSizeF size = picture.size();
    // A 320 x 240 picture in a place of 800 x 480 grows to 640 x 480, which leaves a bar of 80 on
    // either side.
    size.scale(place.size(), Qt::KeepAspectRatio);
    const QRectF target(place.x() + (place.width() - size.width()) / 2.0,
                        place.y() + (place.height() - size.height()) / 2.0, size.width(),
                        size.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, picture);
  }

  // Runs Qt's events in real time while the virtual clock stands still, until the picture being
  // decoded has arrived. Events are handled at least once, and user input is kept out so that it
  // cannot steer the show. After kDecodeTimeoutMs the export goes on without the picture.
  void Settle() {
    QElapsedTimer waited;
    waited.start();
    do {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } while (window->LEAD->WaitingForPicture() && waited.elapsed() < kDecodeTimeoutMs);
  }
};

ShowExporter::ShowExporter() : impl_(std::make_unique<Impl>()) {}

// The clock, the mix and the film are declared after the window and would be destroyed before it.
// So the recorders are detached and the window is dropped while those still exist, and the tables,
// to which the window was given a pointer, go after it.
ShowExporter::~ShowExporter() {
  if (impl_->window) {
    impl_->window->oleWM->setRecorder(nullptr, nullptr);
    impl_->window->oleBgrSound->setRecorder(nullptr, nullptr);
  }
  impl_->window.reset();
  impl_->tables.reset();
}

int ShowExporter::Open(const ExportRequest& request, std::string* error) {
  request_ = request;
  Impl& m = *impl_;
  m.warnings = &warnings_;
  os::Os& os = os::SystemOs();
  const std::string folder = os::WithSeparator(request.folder);
  m.tables = std::make_unique<playback::ShowSetTables>(m.session, os);
  std::vector<uint32_t> records;
  const Status opened = m.tables->OpenForShow(request.folder, request.idshow, &records);
  if (!opened.ok()) {
    *error = opened.text();
    return kExportUsage;
  }
  frame_count_ = static_cast<int>(records.size());
  if (frame_count_ == 0) {
    *error = "show " + std::to_string(request.idshow) + " has no frame to play";
    return kExportUsage;
  }

  m.show_session = std::make_unique<playback::Session>(m.tables.get());
  m.window = std::make_unique<player::frmShow>(*m.show_session);
  player::frmShow& w = *m.window;
  // The media folder as the viewer finds it (any letter case; none: every
  // medium is missing, as in the viewer).
  m.media_folder = m.tables->MediaFolderOf(folder);
  m.show_session->Begin(m.media_folder, app::ApplyDefaultGrain());
  m.show_session->Choose(request.idshow);
  w.set_background_music(request.music);

  // Every medium the show names that is not there: the show plays on
  // without it, as in the viewer.
  int position = 0;
  for (uint32_t recno : records) {
    ++position;
    show::Frame f;
    if (!m.tables->PeekFrame(recno, &f).ok()) continue;
    for (const std::string* name : {&f.rcimgfile, &f.rcaudiofile, &f.rcvideofile, &f.rctextfile}) {
      if (name->empty()) continue;
      const show::ResolvedMedia medium = m.tables->ResolveMedia(m.media_folder, *name);
      if (!medium.exists)
        warnings_.push_back("frame " + std::to_string(position) + ": " + BareName(*name) +
                            " is missing" +
                            (medium.reason.empty() ? "" : " (" + medium.reason + ")"));
    }
  }
  if (w.BackgroundMusicOn() && !w.seq().state().rcbgrsound.empty() &&
      !m.tables->ResolveMedia(m.media_folder, w.seq().state().rcbgrsound).exists)
    warnings_.push_back("background music " + BareName(w.seq().state().rcbgrsound) + " is missing");
  return kExportOk;
}

void ShowExporter::set_effects(bool on) { impl_->effects = on; }

int ShowExporter::Run(const std::function<bool(const ExportProgress&)>& progress,
                      std::string* error) {
  Impl& m = *impl_;
  if (!m.window) {
    *error = "no show set open";
    return kExportUsage;
  }
  player::frmShow& w = *m.window;
  // What earlier exports that were killed left in the folder goes first.
  RemoveStaleLeftovers(request_.out);
  // A folder that cannot be written is told before any work.
  TemporaryOutput temp;
  std::string why;
  if (!temp.Create(request_.out, &why)) {
    *error = "cannot write " + request_.out + ": " + why;
    return kExportFailed;
  }
  auto fail = [&](const std::string& message) {
    temp.Discard();
    *error = message;
    return kExportFailed;
  };

  VideoEncoder encoder;
  EncoderOptions options;
  options.size = request_.size;
  options.fps = request_.fps;
  options.preset = request_.preset;
  if (!encoder.Open({temp.descriptor(), temp.data_location(), request_.out}, options, &why))
    return fail("cannot write " + request_.out + ": " + why);

  // The window's time and media on the virtual clock.
  m.clock.set_settle([&m] { m.Settle(); });
  m.show_session->SetClock(&m.clock);
  w.oleWM->setRecorder(&m, &m.clock);
  w.oleBgrSound->setRecorder(&m, &m.clock);
  // A medium the viewer cannot show (a damaged file, a network playlist, a
  // film of huge pictures) is skipped as in the viewer, and told.
  w.media_failures().set_observer([&m](std::string_view kind, const std::string& file,
                                       std::string_view reason, const std::string& details) {
    m.warnings->push_back(BareName(file) + ": " + std::string(kind) + " " + std::string(reason) +
                          (details.empty() ? "" : " (" + details + ")"));
  });
  if (!request_.info) w.SetInfoVisible(false);

  // Self-running without loop, full screen; effects and colours as the
  // settings say unless chosen. Start's pause, then the first step; the
  // show's music, when it is on, starts with the first picture, as in the
  // viewer.
  playback::StartChoices choices = playback::StoredStartChoices(w.seq().options());
  choices.options.rlautorepeat = true;
  choices.options.rlloopon = false;
  choices.options.rlfullscreen = true;
  if (m.effects) choices.options.rleffecton = *m.effects;
  const Status started = m.show_session->Start(choices);
  if (!started.ok()) return fail(started.text());
  if (!m.tables->load_failure().empty()) return fail(m.tables->load_failure());
  // The video begins with the first picture.
  m.t0 = m.clock.NowMs();
  m.clock.AdvanceTo(m.t0);

  QImage frame;
  int64_t fired_at_grab = -1;
  int64_t audio_done = 0;
  int64_t n = 0;
  int64_t end_ms = -1;
  std::vector<float> samples;
  while (true) {
    const int64_t t = m.t0 + n * 1000 / request_.fps;
    // Timer by timer, so that the end of the show is known to the millisecond.
    for (int64_t due = m.clock.NextDue();
         due >= 0 && due <= t && w.seq().state().rnmodeshow != playback::WindowMode::kPanel;
         due = m.clock.NextDue()) {
      m.clock.AdvanceTo(due);
      // A frame that can no longer be read (the set changed during the
      // export) fails the export: the video would not be the show.
      if (!m.tables->load_failure().empty()) return fail(m.tables->load_failure());
    }
    if (w.seq().state().rnmodeshow == playback::WindowMode::kPanel && end_ms < 0)
      end_ms = m.clock.NowMs();
    m.clock.AdvanceTo(t);
    // Sound up to this moment is final.
    const int64_t audio_to = n * kAudioRate / request_.fps;
    m.mix.Mix(audio_done, audio_to, &samples);
    for (const SoundFailure& f : m.mix.TakeFailures()) m.NoSound(f.path, f.error);
    if (!encoder.PushAudio(samples, &why)) return fail("cannot write " + request_.out + ": " + why);
    audio_done = audio_to;
    m.mix.Drop(audio_done);
    if (w.seq().state().rnmodeshow == playback::WindowMode::kPanel || w.released()) break;
    if (t - m.t0 > kMaxShowMs) return fail("the show runs longer than 24 hours");
    // The window is grabbed again only when something may have changed.
    if (frame.isNull() || m.clock.fired() != fired_at_grab || w.LEAD->TransitionRunning()) {
      frame = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
      fired_at_grab = m.clock.fired();
      // The encoder would stretch a window of another size into the video.
      if (frame.size() != request_.size) {
        const QSize screen = w.screen() != nullptr ? w.screen()->size() : QSize();
        return fail("the show window is " + SizeText(frame.size()) + " on a " +
                    QGuiApplication::platformName().toStdString() + " screen of " +
                    SizeText(screen) + ", not the video's " + SizeText(request_.size));
      }
    }
    QImage out = frame;
    if (m.film_on) m.DrawFilm(&out);
    if (!encoder.PushVideo(out, &why)) return fail("cannot write " + request_.out + ": " + why);
    ++n;
    ExportProgress p;
    p.show_ms = t - m.t0;
    p.position = w.seq().state().rnshowpointer;
    p.frames = frame_count_;
    if (progress && !progress(p)) {
      encoder.Abort();
      return fail("cancelled");
    }
  }
  played_ms_ = (end_ms >= 0 ? end_ms : m.clock.NowMs()) - m.t0;
  video_frames_ = n;
  if (!encoder.Finish(&why)) return fail("cannot write " + request_.out + ": " + why);
  if (!temp.Commit(&why)) return fail("cannot write " + request_.out + ": " + why);
  return kExportOk;
}

}  // namespace orv::video
