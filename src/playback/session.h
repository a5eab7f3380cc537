// One show session: a show set, the sequencer that plays it, the clock of
// its timers and the stage that carries out what the sequencer decides.
// This is the one place where they are wired; the viewer, orvshow-render,
// orvshow-video, the benchmarks and the tests all play a show through it.
//
//   playback::Session session(&set);
//   frmShow window(session);      // the window attaches itself as the stage
//   session.Begin(media_folder, grain);
//   session.Choose(idshow);
//   const Status started = session.Start(choices);
//
// The set must outlive the session, the stage must stay attached while the
// session plays.
#pragma once

#include <string>

#include "base/status.h"
#include "platform/clock/show_clock.h"
#include "playback/playback_state.h"
#include "playback/sequencer.h"
#include "playback/showset_access.h"
#include "playback/stage.h"

namespace orv::playback {

class Session {
 public:
  // `preview`: every frame plays, hidden ones too, and a film frame plays at once.
  explicit Session(ShowSetAccess* set, bool preview = false);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The stage the sequencer's decisions are carried out on (the show window).
  void Attach(Stage* stage);

  Sequencer& sequencer() { return sequencer_; }
  const Sequencer& sequencer() const { return sequencer_; }
  ShowSetAccess& set() { return *set_; }
  const PlaybackState& state() const { return sequencer_.state(); }
  const PlaybackOptions& options() const { return sequencer_.options(); }

  // The clock of every timer and pause of the show: the sequencer's and the
  // stage's (nullptr: the system clock). Set it before a show starts.
  void SetClock(clock::ShowClock* clock);

  // Once the set is open: its media folder (empty: none), the transitions'
  // default grain, and the panel.
  void Begin(const std::string& media_folder, int grain);
  // Makes show `idshow` the chosen one (its music, the panel "on").
  void Choose(int idshow);
  // Chooses the set's first show that is not deleted; false when it has none.
  bool ChooseFirstShow();

  // Starts the chosen show with `choices`: the panel's Start once it has
  // stored them, and the tools' start. NotFound, naming the show, when it
  // has no frame to play: the window is back in the panel then.
  Status Start(const StartChoices& choices);

 private:
  ShowSetAccess* set_;
  Stage* stage_ = nullptr;
  Sequencer sequencer_;
};

}  // namespace orv::playback
