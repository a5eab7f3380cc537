// A frame of a show as a value: what the player presents, read once from
// the frame's record of the frames table (see frame_decoder.h for how).
//
// The members keep the names of the frame property holder's properties
// (studio/exhibits/cusprop.h) that they come from; the defaults are those of
// a frame whose property string names nothing.
#pragma once

#include <string>

#include "show/frame_modes.h"

namespace orv::show {

struct Frame {
  // Media letters: A sound, V film, T text exhibit, I picture, O embedded
  // document; "E" when the frame has none.
  std::string rcattribute = "E";

  // Picture: the stored name ("IFileName", a bare name or a full path), its
  // fit ("TypeSize") and the enlargement limit ("MaxIncr", 1 ... 10).
  std::string rcimgfile;
  PictureFit rntypesize = PictureFit::kFit;
  int rnmaxincr = 1;

  // Region of the picture ("frame": "l,t,w,h" in picture pixels), its use
  // ("TypeFrame": "" crop, "1" mark, other: the whole picture), blinking.
  std::string rcframe;
  std::string rctypeframe;
  bool rlblframe = false;

  // Description under the picture ("descript", blanks trimmed) and its font.
  bool rldescriptionon = true;
  std::string rcdescription;
  std::string rcdescriptionfontname = "Arial";
  int rndescriptionfontsize = 15;
  bool rldescriptionitalic = false;
  bool rldescriptionbold = false;

  // Text exhibit ("TFileName") and the embedded document's field, the
  // latter only when the letters hold 'O'.
  std::string rctextfile;
  std::string ole_object;

  // Sound: "AFileName", "AFrame" ("begin,end" in seconds; empty: all),
  // "SoundOn", "SoundValue" (-2500 ... 0), the display time following the
  // sound ("DelayAsSound") and the sound going on into the next frame
  // ("NotStop").
  std::string rcaudiofile;
  std::string rcaudioframe;
  bool rlsoundon = false;
  int rnsoundvalue = -1500;
  bool rldelayassound = true;
  bool rlnotstop = false;

  // Film: "VFileName" and "Vframe".
  std::string rcvideofile;
  std::string rcvideoframe;

  // Timing: the display time in ms ("DelayShow"), 0 when none.
  int rndelayshow = 0;

  // Colours after the "Use for all" rule.
  int rnbackcolor = 0;
  int rnforecolor = 65535;

  // Effect: the transition ("ShowEffect", 1000 when none), its delay and
  // grain.
  int rnpainteffect = 1000;
  int rneffectdelay = 0;
  int rneffectgrain = 20;

  bool operator==(const Frame&) const = default;
};

// The background music of a show, from the shows table's property string.
struct ShowMusic {
  bool exists = false;  // the show is in the shows table
  std::string file;     // "AFileName" (bare name)
  int volume = -2500;   // "AVolume" on the media player's scale (TRangeSound)

  bool operator==(const ShowMusic&) const = default;
};

}  // namespace orv::show
