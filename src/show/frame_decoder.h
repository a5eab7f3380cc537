// A frame decoded from its record: the few fields of the frames table that
// a show set's frame is made of, and what the viewer gives from outside.
//
// Every option of a frame lives in its property string (property_string.h);
// besides it only the description and the embedded document's field are
// read. Decoding cannot fail: a key that is absent or holds no number takes
// its default, and numbers out of their range are clamped as the frame
// property holder in show-set mode clamps them (the genealogy application's,
// studio/exhibits/cusprop.h), so that a frame plays the same whichever reads
// it. Reading the record is what can fail (ShowSet::ReadFrame,
// show_set_model.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/table/value.h"
#include "show/frame.h"

namespace orv::show {

// The fields of one record of the frames table that a frame is decoded
// from; a field the table lacks stays empty.
struct FrameFields {
  std::string property;  // "property" memo: the property string
  std::string descript;  // "descript" memo: the description, with markup
  Value ole_object;      // "ole_object" general field (null: none)
};

// What a frame takes from the window that shows it: the default colours
// and description font of the holder (rn_backcolor, rn_forecolor,
// rc_descriptionfontname, rn_descriptionfontsize) and the window's "Use for
// all" choice (rluseforall), under which the default colours override the
// frame's own.
struct FrameDefaults {
  int64_t rn_backcolor = 0;
  int64_t rn_forecolor = 65535;
  std::string rc_descriptionfontname = "Arial";
  double rn_descriptionfontsize = 15;
  bool rluseforall = false;
};

// The frame of one record.
Frame DecodeFrame(const FrameFields& record, const FrameDefaults& defaults);

// True when a field counts as empty the way the holder tests it: zero,
// false, null, or a text or bytes of blanks only.
bool FieldValueEmpty(const Value& v);

}  // namespace orv::show
