/*
 * Turns one frames-table record into a Frame, the work being done by DecodeFrame. Its two lambdas
 * look keys up in the record's property string, text() as an owned string and view() for values
 * that are parsed at once. Numbers out of range fall back to a fixed default, while description
 * font and colours fall back to the caller's FrameDefaults. FieldValueEmpty decides whether the
 * record carries an embedded document.
 */
#include "show/frame_decoder.h"

#include <cmath>

#include "show/property_string.h"
#include "show/text_util.h"

namespace orv::show {

bool FieldValueEmpty(const Value& v) {
  if (v.is_numeric()) return v.to_double() == 0;
  if (v.kind() == Value::Kind::Logical) return !v.as_logical();
  return TrimBlanks(v.text_or_bytes()).empty();
}

Frame DecodeFrame(const FrameFields& record, const FrameDefaults& defaults) {
  const std::string_view p = record.property;
  auto text = [&](std::string_view key) { return GetPrExh(key, p); };
  auto view = [&](std::string_view key) { return GetPrExhView(key, p); };
  Frame f;

  f.rcaudiofile = text("AFileName");
  f.rcvideofile = text("VFileName");
  f.rctextfile = text("TFileName");
  f.rcimgfile = text("IFileName");
  // Clearing drops the struct's default "E" so that letters can be appended, in the order A, V, T,
  // I, O whatever the order of the keys: a picture with sound gives "AI".
  f.rcattribute.clear();
  if (!f.rcaudiofile.empty()) f.rcattribute += 'A';
  if (!f.rcvideofile.empty()) f.rcattribute += 'V';
  if (!f.rctextfile.empty()) f.rcattribute += 'T';
  if (!f.rcimgfile.empty()) f.rcattribute += 'I';
  const bool has_document = !FieldValueEmpty(record.ole_object);
  if (has_document) {
    f.rcattribute += 'O';
    f.ole_object = record.ole_object.text_or_bytes();
  }
  if (f.rcattribute.empty()) f.rcattribute = "E";

  f.rcframe = text("frame");
  f.rctypeframe = text("TypeFrame");
  f.rlblframe = IsYes(view("BlinkFrame"));

  // The holder keeps 64-bit whole numbers; the player takes them as int.
  int64_t effect = ReadInteger(view("ShowEffect"));
  // A stored 0 becomes 1000 as well, so the frame never carries effect 0.
  if (effect == 0) effect = 1000;
  f.rnpainteffect = static_cast<int>(effect);
  f.rneffectdelay = static_cast<int>(ReadInteger(view("EffectDelay")));
  int64_t grain = ReadInteger(view("EffectGrain"));
  if (grain < 1) grain = 20;
  f.rneffectgrain = static_cast<int>(grain);

  f.rndelayshow = static_cast<int>(std::lround(ReadNumber(view("DelayShow"))));
  f.rlsoundon = IsYes(view("SoundOn"));
  f.rlnotstop = IsYes(view("NotStop"));
  f.rcaudioframe = text("AFrame");
  f.rcvideoframe = text("Vframe");
  f.rldelayassound = !IsNo(view("DelayAsSound"));

  f.rcdescription = std::string(TrimBlanks(record.descript));
  f.rldescriptionon = !IsNo(view("DescriptionOn"));
  std::string font = text("DFontName");
  if (font.empty()) font = defaults.rc_descriptionfontname;
  f.rcdescriptionfontname = font.empty() ? "Arial" : font;
  double size = ReadNumber(view("DFontSize"));
  // Only an exact 0 takes the caller's size. A size of 0.4 passes this test, rounds to 0 and ends
  // as 15 below.
  if (size == 0) size = defaults.rn_descriptionfontsize;
  f.rndescriptionfontsize = static_cast<int>(std::lround(size));
  if (f.rndescriptionfontsize <= 0) f.rndescriptionfontsize = 15;
  f.rldescriptionitalic = IsYes(view("DItalic"));
  f.rldescriptionbold = IsYes(view("DBold"));

  const std::string_view back = view("BackColor");
  // Absence is tested on the text, not the number, so a stored colour 0 is kept.
  f.rnbackcolor = static_cast<int>(defaults.rluseforall || back.empty() ? defaults.rn_backcolor
                                                                        : ReadInteger(back));
  const std::string_view fore = view("ForeColor");
  f.rnforecolor = static_cast<int>(defaults.rluseforall || fore.empty() ? defaults.rn_forecolor
                                                                        : ReadInteger(fore));

  f.rntypesize =
      ReadNumber(view("TypeSize")) == 2 ? PictureFit::kEnlargementLimit : PictureFit::kFit;
  const double incr = ReadNumber(view("MaxIncr"));
  // The range is tested before the fraction is cut: 2.7 gives 2, but 10.5 gives 1, not 10.
  f.rnmaxincr = incr >= 1 && incr <= 10 ? static_cast<int>(static_cast<int64_t>(incr)) : 1;
  const std::string_view sound = view("SoundValue");
  const double volume = ReadNumber(sound);
  // 0 is a valid volume, so a missing key is told by its empty text. A value of -3000 gives -1500,
  // not the nearest limit.
  f.rnsoundvalue = !sound.empty() && volume >= -2500 && volume <= 0
                       ? static_cast<int>(static_cast<int64_t>(volume))
                       : -1500;
  return f;
}

}  // namespace orv::show
