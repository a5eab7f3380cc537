// The sequencer's options and state as values: what a show starts with and
// where it stands. The sequencer owns both; everyone else reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "playback/stage.h"

namespace orv::playback {

// The choices a show starts with. The keys change some of them while it
// plays (self-running, loop, effects, full screen).
struct PlaybackOptions {
  bool rlautorepeat = true;  // self-running: the frames follow by their display times
  bool rlloopon = false;     // the last frame is followed by the first
  bool rlfullscreen = false;
  bool rleffecton = true;     // the frames' transitions
  bool rluseforall = false;   // the show-wide colours override the frames' own
  int rndelaydefault = 3000;  // display time of a frame without one, ms
  int rngrain = 20;           // the transitions' default grain
};

// The playback state, as the trace, the panel, the window and the tests read
// it. Only the sequencer changes it.
struct PlaybackState {
  WindowMode rnmodeshow = WindowMode::kShow;
  int rnidshow = 0;              // the chosen show
  std::vector<uint32_t> rashow;  // its frames' records in playing order
  int rncountimages = 1;
  int rnshowpointer = 0;    // position of the frame on screen, 1 ... count
  int rnstartposition = 0;  // a start position asked for the next step
  bool rlreverce = false;   // the show runs backwards
  bool rlstop = false;      // the next step ends the show
  bool rlpreview = false;   // preview: every frame, hidden ones too
  // The frame on screen: display time, description and transition.
  int rndelayshow = 1000;
  bool rldescriptionon = true;
  std::string rcdescription;
  int rnpainteffect = 6006;
  std::string rcinfo;        // the position part of the information line
  std::string rcsourcepath;  // the media folder
  bool rlresizeon = false;   // a resize presents the frame again
  // The show's background music.
  std::string rcbgrsound;
  int rnbgrsoundvolume = -1300;
  bool rlbgrsound = false;
  // The frame's sound: may play on into later frames, loops, "NotStop".
  bool rlallowplayintolaterframes = false;
  bool rlloopaudio = false;
  bool rlnotstop = false;
};

// The default colours of the frames (background, text) that a Start hands
// to the show set: the panel's colour chooser, or black and yellow.
struct FrameColors {
  int back = 0;
  int fore = 65535;
};

// What a Start is given: the options and, when the starter has a colour
// chooser, the frames' default colours.
struct StartChoices {
  PlaybackOptions options;
  std::optional<FrameColors> colors;
};

}  // namespace orv::playback
