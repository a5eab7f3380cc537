// Recording stand-ins for the show window's surfaces and show data, so the
// sequencer runs with real timers and no screen.
#pragma once

#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/os.h"
#include "playback/quick_response.h"
#include "playback/sequencer.h"
#include "playback/showset_access.h"
#include "playback/stage.h"
#include "show/media_names.h"

namespace orv::playback::testing {

// A frame of a test show: its record number and what the holder reports.
struct TestFrame {
  // LoadFrame finds a frame by this number alone, across all shows, so numbers must differ between
  // shows whose frames are told apart.
  uint32_t recno = 0;
  // In milliseconds, handed on unchecked: a test can store 0 or a negative time to see how the
  // sequencer replaces it.
  int delay = 40;
  // The media letters that choose the dispatch, such as "TI" or "VI".
  std::string attribute = "I";
  bool hidden = false;  // deleted or "ShowOn" = "No"
  std::string image;    // defaults to "f<recno>.jpg"
  bool sound = false;
  std::string text;  // "TFileName"
  std::string audio, audio_frame, video, video_frame;
  bool notstop = false, delayassound = true;
  std::string region;      // "frame" key
  std::string type_frame;  // "TypeFrame" key
  bool blink = false;
  // LoadFrame casts type_size to show::PictureFit, so it has to be a value of that enum.
  int type_size = 1, max_incr = 1;
};

// Frames and music held in memory, answering as a show set would. Tests fill it with AddShow and
// SetMusic, switch failures on through list_failure and unreadable, and read back loads and
// selected.
class FakeShows : public FrameSource {
 public:
  // Adds a show of frames numbered from `first_recno`.
  void AddShow(int idshow, std::vector<TestFrame> frames) { shows_[idshow] = std::move(frames); }
  // Kept apart from the frames: music can be set for a show before AddShow or without it.
  void SetMusic(int idshow, show::ShowMusic m) { music_[idshow] = std::move(m); }

  // The lowest show id, because the map is ordered by id, whatever the order of adding; 0 when
  // there is no show.
  int FirstFrameShow() override { return shows_.empty() ? 0 : shows_.begin()->first; }
  Status FrameRecords(int idshow, bool include_hidden, std::vector<uint32_t>* out) override {
    // Cleared before the failure check, so a caller never finds an older list in `out` after an
    // error.
    out->clear();
    if (!list_failure.ok()) return list_failure;
    // An id without frames gives an empty list and Ok, not an error; operator[] makes an empty
    // entry for it.
    for (const TestFrame& f : shows_[idshow])
      if (include_hidden || !f.hidden) out->push_back(f.recno);
    return Status::Ok();
  }
  // The frames listed, or none when the list cannot be read.
  std::vector<uint32_t> Listed(int idshow, bool include_hidden = false) {
    std::vector<uint32_t> out;
    (void)FrameRecords(idshow, include_hidden, &out);
    return out;
  }
  Status LoadFrame(uint32_t recno, show::Frame* out) override {
    // Tested before the search: a number in `unreadable` gives Corrupt even if no show holds it,
    // while a number that is merely unknown ends in NotFound below.
    if (unreadable.count(recno) != 0)
      return Status::Corrupt("exp_shw.dbf: record " + std::to_string(recno) + " cannot be read");
    // Goes through the shows by ascending id and stops at the first match, so of two frames with
    // the same number the one in the lower show is loaded.
    for (auto& [id, frames] : shows_)
      for (const TestFrame& f : frames)
        if (f.recno == recno) {
          out->rndelayshow = f.delay;
          out->rcattribute = f.attribute;
          out->rcimgfile = f.image.empty() ? "f" + std::to_string(recno) + ".jpg" : f.image;
          out->rcdescription = "frame " + std::to_string(recno);
          out->rnpainteffect = 6006;
          out->rlsoundon = f.sound;
          out->rctextfile = f.text;
          out->rcaudiofile = f.audio;
          out->rcaudioframe = f.audio_frame;
          out->rcvideofile = f.video;
          out->rcvideoframe = f.video_frame;
          out->rlnotstop = f.notstop;
          out->rldelayassound = f.delayassound;
          out->rcframe = f.region;
          out->rctypeframe = f.type_frame;
          out->rlblframe = f.blink;
          out->rntypesize = static_cast<show::PictureFit>(f.type_size);  // "TypeSize"
          out->rnmaxincr = f.max_incr;
          // Counts successful loads only; both error returns leave it as it was.
          ++loads;
          return Status::Ok();
        }
    return Status::NotFound("no record " + std::to_string(recno));
  }
  show::ShowMusic SelectShow(int idshow) override {
    // Logged before the lookup, so unknown and repeated ids are recorded too. Tests use the size
    // to see that choosing the same show again makes no second call.
    selected.push_back(idshow);
    auto it = music_.find(idshow);
    if (it != music_.end()) return it->second;
    // Without music set, the first value still tells whether the show exists: an unknown id 99
    // gives {false, "", -2500}, a show that was added gives {true, "", -2500}.
    return show::ShowMusic{shows_.count(idshow) != 0, "", -2500};
  }
  // The show layer's resolver on the real file system, as the program uses it.
  show::ResolvedMedia ResolveMedia(const std::string& media_folder,
                                   const std::string& stored) override {
    return show::MediaFolder(media_folder, os::SystemOs()).Resolve(stored);
  }

  int loads = 0;
  std::vector<int> selected;
  // Read on each FrameRecords call, so a test can set or clear it between two starts.
  Status list_failure;            // set: the frame list cannot be read
  std::set<uint32_t> unreadable;  // records that cannot be read

 private:
  std::map<int, std::vector<TestFrame>> shows_;
  std::map<int, show::ShowMusic> music_;
};

// A stage that carries out nothing: no picture, no media, no panel. Fakes
// derive from it and override what they record.
class NullStage : public Stage {
 public:
  void LayoutMode(WindowMode) override {}
  void UseClock(clock::ShowClock*) override {}
  void HideForStart() override {}
  void StartBackgroundMusic() override {}
  void ReleaseWindow() override {}
  void PanelSetName(const std::string&) override {}
  bool ShowSetUsable() override { return false; }
  void msetsize() override {}
  void mresizelbl() override {}
  void rcimagefile_assign(const std::string&) override {}
  PictureState PictureOnScreen() override { return PictureState::kNotShown; }
  void mviewtext() override {}
  void mplayaudio2() override {}
  void mplayvideo2() override {}
  void mviewole() override {}
  void mhidewm() override {}
  void PrefetchNeighbours() override {}
  bool PictureWaiting() override { return false; }
  void PlayAudioByKey() override {}
  void PlayVideoByKey() override {}
  bool MediaPlaying() override { return false; }
  void StopMedia() override {}
  bool BgrSoundPlaying() override { return false; }
  void StopBgrSound() override {}
  void MoveBgrSoundOutOfSight() override {}
  void FocusMediaPlayer() override {}
  void MoveImageOutOfSight() override {}
  void ClearPicture() override {}
  void LayOutPictureAfresh() override {}
  void HideTextAndOle() override {}
  void SetImageEffect(int) override {}
  void StopBlink() override {}
  void SetInfoCaption(const std::string&) override {}
  std::string InfoCaption() override { return {}; }
  void SetInfoVisible(bool) override {}
  bool InfoVisible() override { return true; }
  void ParkFocusButton() override {}
  void FocusFocusButton() override {}
  void FreezeDrawing(bool) override {}
  void EnsureVisible() override {}
  void DiscardTypeAhead() override {}
  void Pause(int) override {}
  void ShowMessage(const std::string&) override {}
  void TellShowCannotPlay(const Status&) override {}
  // The text comes back unchanged, so tests can compare captions with the source wording.
  std::string Translate(const std::string& text) override { return text; }
};

// Records what the sequencer asks of the window.
class RecordingStage : public NullStage {
 public:
  // One picture handed to the window: the sequencer's position at that moment, the file, and the
  // milliseconds since the stage was built.
  struct Shown {
    int position;
    std::string file;
    qint64 at_ms;
  };

  // The clock must run before the first picture, since elapsed() on a QElapsedTimer that was never
  // started is undefined.
  RecordingStage() { clock.start(); }

  void LayoutMode(WindowMode mode) override { modes.push_back(mode); }
  void ReleaseWindow() override { released = true; }
  void PanelSetName(const std::string& s) override { panel_names.push_back(s); }
  bool ShowSetUsable() override { return true; }

  void mresizelbl() override { ++layouts; }
  void LayOutPictureAfresh() override { ++fresh_layouts; }
  void rcimagefile_assign(const std::string& file) override {
    // Recorded before on_picture runs, so the callback already finds this picture as the last one
    // shown. Needs `seq` to be set.
    shown.push_back({seq->state().rnshowpointer, file, clock.elapsed()});
    if (on_picture) on_picture(file);
  }
  // The picture asked for last is on screen unless `pictures` says otherwise.
  PictureState PictureOnScreen() override {
    if (shown.empty()) return PictureState::kNotShown;
    // Looked up by file name, so a state set for "f20.jpg" holds each time that picture is the
    // last one asked for.
    auto it = pictures.find(shown.back().file);
    return it == pictures.end() ? PictureState::kShown : it->second;
  }
  std::map<std::string, PictureState> pictures;
  std::function<void(const std::string&)> on_picture;
  void mviewtext() override { events.push_back("text"); }
  // Only logged: media_playing stays as it was, unlike for a video.
  void mplayaudio2() override { events.push_back("audio"); }
  void mplayvideo2() override {
    events.push_back("video");
    media_playing = true;
    // Nothing here ends the video. The step timer has interval 0 from now on, and a test plays the
    // end itself by calling seq->StepIn100ms().
    seq->FilmTimesTheFrame();  // the end of the video decides
  }
  void mviewole() override { events.push_back("ole"); }
  void PlayAudioByKey() override { events.push_back("audio by key"); }
  void PlayVideoByKey() override { events.push_back("video by key"); }
  bool MediaPlaying() override { return media_playing; }
  void StopMedia() override {
    // The event is logged whether or not anything was playing.
    media_playing = false;
    events.push_back("stop media");
  }
  bool BgrSoundPlaying() override { return bgr_playing; }
  void StopBgrSound() override {
    bgr_playing = false;
    events.push_back("stop music");
  }
  void MoveImageOutOfSight() override { events.push_back("image out of sight"); }
  void SetImageEffect(int e) override { image_effect = e; }
  void SetInfoCaption(const std::string& t) override { info = t; }
  std::string InfoCaption() override { return info; }
  void SetInfoVisible(bool v) override { info_visible = v; }
  bool InfoVisible() override { return info_visible; }
  // The pause of the window: on the sequencer's clock.
  void Pause(int ms) override {
    // Records the length the clock really grants, not the one asked for: a step pause of 50 ms is
    // stored as 50 in the default timing and as 0 with quick response.
    pauses.push_back(seq->clock().Interval(clock::Wait::kStepPause, ms));
    seq->clock().Pause(clock::Wait::kStepPause, ms);
  }
  bool PictureWaiting() override { return picture_waiting; }
  void ShowMessage(const std::string& t) override { messages.push_back(t); }
  void TellShowCannotPlay(const Status& why) override { failures.push_back(why.text()); }

  // Lists presentations, not steps: a frame presented twice appears twice, and a text or OLE
  // frame, which assigns no picture, is absent.
  std::vector<int> ShownPositions() const {
    std::vector<int> p;
    for (const Shown& s : shown) p.push_back(s.position);
    return p;
  }

  // Not owned. The sequencer takes the stage in its constructor, so the test fills this in
  // afterwards, before the first picture, video or pause, which use it without a null check.
  Sequencer* seq = nullptr;
  QElapsedTimer clock;
  std::vector<WindowMode> modes;
  std::vector<std::string> panel_names;
  std::vector<Shown> shown;
  // Media calls in the order they came; tests compare the whole list or its last entry.
  std::vector<std::string> events;
  std::vector<std::string> messages;
  std::vector<std::string> failures;  // what TellShowCannotPlay was told
  std::string info;
  bool info_visible = true;
  bool released = false;
  bool media_playing = false;
  bool bgr_playing = false;
  int image_effect = 0;
  int layouts = 0;
  int fresh_layouts = 0;         // asked to lay the next picture out afresh
  std::vector<int> pauses;       // the pauses the steps asked for, ms
  // While true, a self-running step arms its timer without starting it; the test reports the
  // picture with seq->PicturePainted().
  bool picture_waiting = false;  // the picture presented is still being decoded
};

// The two timings the sequencer's tests run in: the wall clock, and quick
// response (deferrals and pauses without their idle time).
enum class Timing { kDefault, kQuick };
// Null selects the sequencer's default timing when passed to set_clock. The quick clock is handed
// out by address, so the caller must not delete it.
inline clock::ShowClock* ClockOf(Timing t) {
  return t == Timing::kQuick ? static_cast<clock::ShowClock*>(&QuickResponse()) : nullptr;
}
inline const auto kBothTimings = ::testing::Values(Timing::kDefault, Timing::kQuick);
// Becomes the suffix of the test's name, so each timing needs its own name, made of letters,
// digits or underscores.
inline std::string TimingName(const ::testing::TestParamInfo<Timing>& p) {
  return p.param == Timing::kQuick ? "Quick" : "Default";
}

// Frames numbered 1..n with the given display times (cycled).
inline std::vector<TestFrame> Frames(int n, std::vector<int> delays = {30, 50, 40, 80, 60}) {
  std::vector<TestFrame> out;
  for (int i = 1; i <= n; ++i) {
    TestFrame f;
    // Ten times the position, which keeps the two apart in a test: position 3 is record 30, with
    // the picture "f30.jpg".
    f.recno = static_cast<uint32_t>(i * 10);
    // With the five default times, frame 6 takes index 5 % 5 = 0 and gets 30 ms again. `delays`
    // must not be empty, as its size is the divisor.
    f.delay = delays[(i - 1) % delays.size()];
    out.push_back(f);
  }
  return out;
}

// A show set in memory: the shows, their frames and the show-set check.
class FakeShowSet : public ShowSetAccess {
 public:
  void AddShow(ShowEntry show, std::vector<TestFrame> frames) {
    // The id is read here, before `show` is moved into the list below.
    frames_.AddShow(show.idshow, std::move(frames));
    shows_.push_back(std::move(show));
    // The first show added becomes the current one; later ones leave the choice alone.
    if (current_ < 0) current_ = 0;
  }
  void SetMusic(int idshow, show::ShowMusic m) { frames_.SetMusic(idshow, std::move(m)); }
  // The frames behind the set, to make their list or records unreadable.
  FakeShows& frames() { return frames_; }

  // Goes by the lowest id, whereas FirstShow goes by the order of adding: after adding shows 5 and
  // 2, this gives 2 and FirstShow gives show 5.
  int FirstFrameShow() override { return frames_.FirstFrameShow(); }
  Status FrameRecords(int idshow, bool include_hidden, std::vector<uint32_t>* out) override {
    return frames_.FrameRecords(idshow, include_hidden, out);
  }
  Status LoadFrame(uint32_t recno, show::Frame* out) override {
    const Status loaded = frames_.LoadFrame(recno, out);
    if (!loaded.ok()) return loaded;
    // The default colours are put on every frame as it is loaded, whatever default_use_for_all
    // says. A change through SetFrameDefaults therefore reaches a frame at its next load.
    out->rnbackcolor = default_back;
    out->rnforecolor = default_fore;
    return loaded;
  }
  show::ShowMusic SelectShow(int idshow) override {
    for (size_t i = 0; i < shows_.size(); ++i)
      if (shows_[i].idshow == idshow) current_ = static_cast<int>(i);
    return frames_.SelectShow(idshow);
  }
  // Both conditions count: a set without shows stays unusable even after an opening that
  // succeeded.
  bool Usable() override { return usable && !shows_.empty(); }
  std::vector<ShowEntry> Shows() override { return Usable() ? shows_ : std::vector<ShowEntry>{}; }
  bool CurrentShow(ShowEntry* out) override {
    // On false, `out` is left untouched.
    if (!Usable() || current_ < 0) return false;
    *out = shows_[current_];
    return true;
  }
  bool FirstShow(ShowEntry* out) override {
    if (!Usable()) return false;
    // More than a query: the first show also becomes the current one.
    current_ = 0;
    *out = shows_[0];
    return true;
  }
  std::string CheckShowSet(const std::string& folder) override {
    // A check only logs the folder and returns the prepared message; it does not change whether
    // the set is usable.
    checked.push_back(folder);
    return check_error;
  }
  std::string OpenShowSet(const std::string& folder) override {
    opened.push_back(folder);
    // The prepared message decides the outcome. A failed opening makes the set unusable until a
    // later one succeeds, but the shows and the current choice are kept.
    usable = open_error.empty();
    return open_error;
  }
  std::string UnusableReason() override { return Usable() ? std::string() : open_error; }
  std::string MediaFolderOf(const std::string& folder) override {
    return show::FindMediaFolder(folder, os::SystemOs());
  }
  show::ResolvedMedia ResolveMedia(const std::string& media_folder,
                                   const std::string& stored) override {
    return frames_.ResolveMedia(media_folder, stored);
  }
  // Only noted: which frames are listed still depends on include_hidden in FrameRecords.
  void HideDeleted() override { hide_deleted = true; }
  void SetFrameDefaults(int back, int fore, bool use_for_all) override {
    default_back = back;
    default_fore = fore;
    default_use_for_all = use_for_all;
  }

  bool usable = true;
  std::string check_error;
  std::string open_error;  // the engine's message of a failed opening
  // Folders in the order of the calls, failed openings included.
  std::vector<std::string> checked, opened;
  bool hide_deleted = false;
  int default_back = 0, default_fore = 65535;
  bool default_use_for_all = false;

 private:
  FakeShows frames_;
  std::vector<ShowEntry> shows_;
  // Index into shows_, not a show id; -1 until the first AddShow.
  int current_ = -1;
};

}  // namespace orv::playback::testing
