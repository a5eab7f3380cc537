// Decoding of a FoxPro general field into what can be shown without the
// object's own program: a picture, a text, or only the object's class name.
//
// Standard library only: no Qt, so it is unit-tested and fuzzed alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/status.h"
#include "platform/ole/metafile.h"

namespace orv::ole {

// What the decoded object offers for display, best first.
enum class Content {
  kNone,     // only the class name: the placeholder is shown
  kPicture,  // `picture` holds a complete image file (BMP, PNG, JPEG, GIF, ...)
  kText,     // `text` holds a packaged text file's bytes
  kDrawing,  // `drawing` holds a metafile presentation's shapes and texts
};

// Where the shown content came from.
enum class Source {
  kNone,
  kNative,        // the object's own data (a bitmap object, a packaged file)
  kPresentation,  // the cached presentation picture
};

struct OleObject {
  std::string class_name;   // "Paint.Picture", "PBrush", "Package", "Word.Document.8" ...
  std::string object_name;  // FoxPro's name for it ("Bitmap Image"); may be empty
  uint32_t format_id = 0;   // 1 linked, 2 embedded, 5 static
  std::string file_name;    // the packaged file's name (Package objects)
  Content content = Content::kNone;
  Source source = Source::kNone;
  std::string picture;  // image file bytes; a DIB gets its bitmap file header here
  std::string text;
  WmfDrawing drawing;
  // Size of the presentation picture in HIMETRIC (0.01 mm); 0 when unknown.
  int32_t extent_x = 0;
  int32_t extent_y = 0;
  // The presentation is a metafile drawing (shapes and text) rather than a bitmap.
  bool has_vector_presentation = false;
};

// Decodes the bytes of a general field's memo block (its payload, without the
// memo block header). On success `out` holds at least the class name. A field
// whose object cannot be shown is still a success with Content::kNone; only
// bytes that contradict the format return a corrupt status (and then `out`
// keeps whatever names were read before the fault).
Status DecodeGeneralField(std::string_view bytes, OleObject* out);

// Builds a bitmap file around a bare DIB (BITMAPINFO + bits). Returns false
// when the DIB's header is malformed or its bits are short.
bool BitmapFileFromDib(std::string_view dib, std::string* out);

// Looks for the largest bitmap inside a Windows metafile (WMF) or an enhanced
// metafile (EMF) and returns it as a bitmap file. False when there is none.
bool BitmapFileFromMetafile(std::string_view metafile, std::string* out);

// Picture size from an image file's header (BMP, PNG, GIF, JPEG); false when unknown.
bool ImageFileSize(std::string_view file, int* width, int* height);

}  // namespace orv::ole
