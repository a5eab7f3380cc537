// The registry of exhibit file formats: the genealogy application's table
// `formats`, one row per file format an exhibit may have. The routines here
// answer questions from it: the filter of a file dialog for a kind of
// exhibit, whether an extension is accepted, the name of an imaging-control
// format code, and facts about an image file.
//
// Fields read (any others are ignored):
//   extension  C  file extension without the point
//   order      N  position in dialog lists
//   form       C  display name
//   type       C1 kind: "i" image, "a" audio, "v" video, "t" text
//   added      L  accepted for exhibits (ISFORMAT)
//   added2     L  offered in file dialogs (GetFormatString*)
//   format     C  format name of an imaging-control code
//   abr        C  abbreviations; "LZW" marks LZW-compressed formats
// Tags: `kod` and `kode`, both on the imaging control's format code.
//
// The table is opened, when its alias "formats" is not open, from the path
// the caller gives, shared and read-only, in the next free work area; the
// selected work area is the same after every call. Rows with the deletion
// mark count as absent.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/os/os.h"
#include "platform/table/table.h"
#include "platform/table/value.h"

namespace orv::show {

// Alias of the formats table.
inline constexpr std::string_view kFormatsAlias = "formats";

// What the registry needs besides the table: the text lookup `I` through
// which every label passes (identity by default).
struct FormatRegistry {
  table::Session* session = nullptr;
  std::string table_path = "formats";  // opened when the alias is not open
  std::function<std::string(const std::string&)> lookup;

  std::string I(const std::string& text) const { return lookup ? lookup(text) : text; }
};

// A file-dialog filter for a kind of exhibit: "i", "a", "v", "t", "av", "*"
// (every exhibit kind, then each kind) or "+" (all files). `filter_kind` 2
// gives the empty text; a missing, non-numeric or other value counts as 1.
std::string GetFormatString(const FormatRegistry& registry, std::string kind,
                            const Value& filter_kind = Value());
// The variant: every kind as a list of its own ("avti" for all exhibits,
// which "*" becomes).
std::string GetFormatString2(const FormatRegistry& registry, std::string kind,
                             const Value& filter_kind = Value());

// Whether `extension` is accepted for exhibits of `kind` ("i", "a", "v",
// "t" or "all"; any case). An unknown kind is false without opening the
// table.
bool ISFORMAT(const FormatRegistry& registry, std::string kind, std::string_view extension);

// The trimmed format name registered for an imaging-control format code
// (tag `kod`), or the code printed when there is none.
std::string GetImgFormat(const FormatRegistry& registry, int code);

// Whether the format of `code` is LZW-compressed; false without a code or
// when the code is not registered.
bool FLZW(const FormatRegistry& registry, std::optional<int> code);

// Facts the imaging control reads from an image file.
struct ImageFacts {
  int format_code = 0;
  double width_pixels = 0, height_pixels = 0;
  double x_resolution = 96, y_resolution = 96;  // dots per inch
};

// The imaging control that ImageProperty asks: its current scale mode
// (0 user, 1 twips, 2 points, 3 pixels, 4 characters, 5 inches,
// 6 millimetres, 7 centimetres) and a reader of image facts.
struct ImageInfoControl {
  int scale_mode = 3;
  // False when the file cannot be read as an image.
  std::function<bool(const std::string& file, ImageFacts* out)> read_info;
};

// Facts about an image file, by property: "height" (the default, also 1),
// "width" (also 2), "xr", "yr", "lzw", "format"; any other text gives "-",
// any other number the empty text. With `scale_mode` given (not null) the
// mode is chosen: 0 to 7 directly, an empty value 0, "TWIPS" 1, anything
// else the control's current mode. A file name that is not text gives the
// empty text; a missing file "File not found"; an unreadable one 0.
Value ImageProperty(const FormatRegistry& registry, ImageInfoControl& control, os::Os& os,
                    const Value& file, const Value& property = Value(),
                    const Value& scale_mode = Value());

// The save format of an extension: the answers for BMP whatever extension
// is given (kind 1: 6, 2: 24, 3: 1, otherwise true).
Value GetFormatFromExt(std::string_view extension, int kind);

}  // namespace orv::show
