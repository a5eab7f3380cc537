/*
 * Decodes the bytes of a FoxPro general field into an OleObject that holds a picture, a drawing or
 * text, along with names and extents. DecodeGeneralField takes off the FoxPro header and hands the
 * rest to DecodeStream, which passes native data to DecodeNative and a presentation object to
 * DecodePresentation. Native data goes first and ShowPresentation gives way to content already
 * set, so the cached picture is a fallback. Bare DIBs, device-dependent bitmaps and DIBs inside
 * metafiles are rebuilt as BMP files with a new file header.
 */
#include "platform/ole/ole_object.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/ole/byte_reader.h"
#include "platform/ole/compound_file.h"
#include "platform/ole/ole_format.h"

namespace orv::ole {

namespace {

// Zero stands both for a stored 0 and for a field past the end, so a caller that must tell them
// apart checks the size first. The min keeps substr from throwing.
uint32_t U32At(std::string_view d, size_t at) {
  Reader r(d.substr(std::min(at, d.size())));
  uint32_t v = 0;
  return r.U32(&v) ? v : 0;
}

void PutU16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void PutU32(std::string* out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

// The size test comes first because std::equal reads as many characters of b as a has. The casts
// are needed because tolower is undefined for negative char values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A dot before the last slash belongs to a folder: "C:\a.b\readme" gives nothing, while
// "photo.JPG" gives "jpg" without the dot.
std::string LowerExtension(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("\\/");
  if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot)) return {};
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// --- Device-independent bitmaps -----------------------------------------------

// Sizes a DIB's parts from its header.
struct DibLayout {
  // The three sizes add up to a packed DIB: header, then masks and palette, then pixel bits. The
  // 14-byte file header is not counted.
  uint32_t header_size = 0;
  uint32_t table_size = 0;  // colour masks and palette
  uint64_t bits_size = 0;
  int32_t width = 0;
  int32_t height = 0;  // negative: rows top-down
};

// Pictures above this many pixels are refused rather than allocated.
constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;

// Works from the header alone; the caller must compare the sizes with the data it has. On false
// the layout may be partly filled and must not be used.
bool ParseDibHeader(std::string_view dib, DibLayout* out) {
  Reader r(dib);
  uint32_t header_size;
  if (!r.U32(&header_size)) return false;
  uint16_t planes = 0, bpp = 0;
  uint32_t compression = 0, size_image = 0, colours_used = 0;
  if (header_size == format::kBitmapCoreHeaderSize) {
    uint16_t w, h;
    if (!r.U16(&w) || !r.U16(&h) || !r.U16(&planes) || !r.U16(&bpp)) return false;
    out->width = w;
    out->height = h;
  } else if (header_size >= format::kBitmapInfoHeaderSize &&
             header_size <= format::kMaxBitmapHeaderSize) {
    uint32_t skip;
    if (!r.I32(&out->width) || !r.I32(&out->height) || !r.U16(&planes) || !r.U16(&bpp) ||
        !r.U32(&compression) || !r.U32(&size_image) || !r.U32(&skip) || !r.U32(&skip) ||
        !r.U32(&colours_used)) {
      return false;
    }
  } else {
    return false;
  }
  if (dib.size() < header_size) return false;
  // The lowest int32 has no positive counterpart, so it is refused here and ImageFileSize can
  // negate the height without overflow.
  if (out->width <= 0 || out->height == 0 || out->height == std::numeric_limits<int32_t>::min())
    return false;
  const uint64_t rows =
      static_cast<uint64_t>(out->height < 0 ? -static_cast<int64_t>(out->height) : out->height);
  if (static_cast<uint64_t>(out->width) * rows > kMaxPixels) return false;
  if (planes != 1) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;

  const uint32_t entry = header_size == format::kBitmapCoreHeaderSize ? 3 : 4;
  uint32_t colours = colours_used;
  // A count of 0 means a full palette at 8 bits or fewer: 4 bits give 16 entries, 8 bits give 256.
  // Deeper pictures then have none.
  if (colours == 0 && bpp <= 8) colours = 1u << bpp;
  if (colours > 256) return false;
  uint32_t masks = 0;
  // Only the 40-byte header has its masks after it. The longer headers hold them inside, so
  // counting them again would shift the start of the bits.
  if (header_size == format::kBitmapInfoHeaderSize) {
    if (compression == 3) masks = 12;  // BI_BITFIELDS
    if (compression == 6) masks = 16;  // BI_ALPHABITFIELDS
  }
  out->header_size = header_size;
  out->table_size = masks + colours * entry;

  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 *
  // 4 gives 16 bytes.
  const uint64_t stride = (static_cast<uint64_t>(out->width) * bpp + 31) / 32 * 4;
  switch (compression) {
    case 0:  // BI_RGB
    case 3:
    case 6:
      out->bits_size = stride * rows;
      break;
    case 1:  // BI_RLE8, BI_RLE4, BI_JPEG, BI_PNG: the header says how long
    case 2:
    case 4:
    case 5:
      if (size_image == 0) return false;
      out->bits_size = size_image;
      break;
    default:
      return false;
  }
  return true;
}

void AppendFileHeader(std::string* out, uint64_t file_size, uint32_t bits_offset) {
  out->append("BM");
  PutU32(out, static_cast<uint32_t>(file_size));
  PutU32(out, 0);
  PutU32(out, bits_offset);
}

// A bitmap file as found in native data: checked, trimmed to its real size.
bool CheckBitmapFile(std::string_view file, std::string* out) {
  if (file.size() < format::kBitmapFileHeaderSize || file.substr(0, 2) != "BM") return false;
  const std::string_view dib = file.substr(format::kBitmapFileHeaderSize);
  DibLayout layout;
  if (!ParseDibHeader(dib, &layout)) return false;
  const uint64_t table_end =
      format::kBitmapFileHeaderSize + uint64_t{layout.header_size} + layout.table_size;
  // The stored offset sits at byte 10. One that points into the headers or past the end is
  // replaced by the first byte after the palette; a later one within the file is kept, along with
  // the gap before the bits.
  uint64_t bits_offset = U32At(file, 10);
  if (bits_offset < table_end || bits_offset > file.size()) bits_offset = table_end;
  if (bits_offset + layout.bits_size > file.size()) return false;
  const uint64_t size = bits_offset + layout.bits_size;
  // The file header is written anew with the real size, and bytes after the bits are dropped. The
  // input must not be a view of out, which is emptied first.
  out->clear();
  AppendFileHeader(out, size, static_cast<uint32_t>(bits_offset));
  out->append(file.substr(format::kBitmapFileHeaderSize, size - format::kBitmapFileHeaderSize));
  return true;
}

// An OLE 1.0 device-dependent bitmap (Bitmap16): i16 type, width, height,
// width_bytes, u8 planes, bits_pixel, then rows of width_bytes, top-down.
// Only layouts with no palette are turned into a DIB.
bool BitmapFileFromDdb(std::string_view ddb, std::string* out) {
  Reader r(ddb);
  uint16_t type, width, height, width_bytes;
  std::string_view planes_bpp;
  if (!r.U16(&type) || !r.U16(&width) || !r.U16(&height) || !r.U16(&width_bytes) ||
      !r.Bytes(2, &planes_bpp))
    return false;
  const int planes = static_cast<unsigned char>(planes_bpp[0]);
  const int bpp = static_cast<unsigned char>(planes_bpp[1]);
  if (planes != 1 || (bpp != 1 && bpp != 24 && bpp != 32) || width == 0 || height == 0)
    return false;
  if (uint64_t{width} * height > kMaxPixels) return false;
  const uint32_t row_bytes = (uint32_t{width} * bpp + 7) / 8;
  if (width_bytes < row_bytes) return false;
  // Some writers leave a 4-byte pointer field between the header and the bits.
  uint64_t need = uint64_t{width_bytes} * height;
  // The field is recognised by the byte count alone: with 100 bytes of bits, 104 to 107 bytes left
  // means 4 are skipped. With more than that, the bits are taken from here and the rest is
  // ignored.
  if (r.left() >= need + 4 && r.left() < need + 8) r.Skip(4);
  std::string_view bits;
  if (!r.Bytes(need, &bits)) return false;
  // A 1-bit picture 10 pixels wide has a row_bytes of 2 and a stride of 4, so the loop below adds
  // two zero bytes to each row. Its bits start at 14 + 40 + 8 = 62.
  const uint32_t stride = (uint32_t{width} * bpp + 31) / 32 * 4;
  const uint32_t palette = bpp == 1 ? 8 : 0;
  const uint32_t offset = format::kBitmapFileHeaderSize + format::kBitmapInfoHeaderSize + palette;
  out->clear();
  AppendFileHeader(out, offset + uint64_t{stride} * height, offset);
  PutU32(out, format::kBitmapInfoHeaderSize);
  PutU32(out, width);
  PutU32(out, static_cast<uint32_t>(-static_cast<int32_t>(height)));  // top-down, as the DDB
  PutU16(out, 1);
  PutU16(out, static_cast<uint32_t>(bpp));
  // The rest of the 40-byte header: compression, image size, resolution and colour counts. Zero
  // compression means plain rows, and a zero colour count means the full palette, here the two
  // entries of a 1-bit picture.
  for (int i = 0; i < 6; ++i) PutU32(out, 0);
  if (bpp == 1) {
    PutU32(out, 0x00000000);  // 0 black
    PutU32(out, 0x00FFFFFF);  // 1 white
  }
  for (uint32_t y = 0; y < height; ++y) {
    out->append(bits.substr(uint64_t{y} * width_bytes, row_bytes));
    out->append(stride - row_bytes, '\0');
  }
  return true;
}

// --- Metafiles ----------------------------------------------------------------

bool LargerPicture(const std::string& candidate, std::string* best) {
  int cw = 0, ch = 0, bw = 0, bh = 0;
  // A candidate whose size cannot be read is not taken. Only a strictly larger area replaces the
  // best, so ties keep the picture found first; the areas are 64-bit so that large dimensions do
  // not overflow.
  if (!ImageFileSize(candidate, &cw, &ch)) return false;
  if (!best->empty() && ImageFileSize(*best, &bw, &bh) && int64_t{bw} * bh >= int64_t{cw} * ch)
    return false;
  *best = candidate;
  return true;
}

bool BitmapFromWmf(std::string_view wmf, std::string* out) {
  Reader r(wmf);
  uint32_t key;
  if (!r.U32(&key)) return false;
  // With the key present, a 22-byte placeable header stands in front, 4 bytes already read and 18
  // to skip. Without it the reader starts over, since those 4 bytes belong to the metafile header.
  if (key == 0x9AC6CDD7) {
    if (!r.Skip(18)) return false;  // the rest of the placeable header
  } else {
    r = Reader(wmf);
  }
  uint16_t type, header_words;
  if (!r.U16(&type) || !r.U16(&header_words) || (type != 1 && type != 2) || header_words != 9)
    return false;
  if (!r.Skip(14)) return false;
  std::string best;
  while (r.left() >= 6) {
    uint32_t words;
    uint16_t function;
    if (!r.U32(&words) || !r.U16(&function)) break;
    // The record size counts 16-bit words and includes the 6 bytes just read, hence left() + 6.
    // Fewer than 3 words would make the parameter size below wrap around.
    if (function == format::kWmfEof || words < 3 || uint64_t{words} * 2 > r.left() + 6) break;
    std::string_view params;
    if (!r.Bytes(uint64_t{words} * 2 - 6, &params)) break;
    // Each record handled here has a fixed run of parameters before its DIB, and dib_at is the
    // length of that run, counted after the 6-byte prefix. Other records are passed over; the
    // reader already stands at the next one.
    size_t dib_at = 0;
    switch (function) {
      case format::kWmfStretchDib:
        dib_at = 22;
        break;
      case format::kWmfDibStretchBlt:
        dib_at = 20;
        break;
      case format::kWmfDibBitBlt:
        dib_at = 16;
        break;
      case format::kWmfSetDibToDev:
        dib_at = 18;
        break;
      default:
        continue;
    }
    if (params.size() <= dib_at) continue;
    std::string file;
    if (BitmapFileFromDib(params.substr(dib_at), &file)) LargerPicture(file, &best);
  }
  if (best.empty()) return false;
  *out = std::move(best);
  return true;
}

bool BitmapFromEmf(std::string_view emf, std::string* out) {
  if (emf.size() < 44 || U32At(emf, 0) != format::kEmfHeader || U32At(emf, 40) != 0x464D4520)
    return false;
  std::string best;
  size_t at = 0;
  while (emf.size() - at >= 8) {
    const uint32_t type = U32At(emf, at);
    const uint32_t size = U32At(emf, at + 4);
    // A size below 8 does not even cover the type and size fields, and a size of 0 would loop for
    // ever. The subtraction cannot wrap, because at never passes the end.
    if (size < 8 || size % 4 != 0 || size > emf.size() - at) break;
    const std::string_view record = emf.substr(at, size);
    at += size;
    if (type == format::kEmfEof) break;
    size_t fields = 0;  // where offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc lie
    switch (type) {
      case format::kEmfBitBlt:
      case format::kEmfStretchBlt:
        fields = 84;
        break;
      case format::kEmfSetDiBitsToDevice:
      case format::kEmfStretchDiBits:
        fields = 48;
        break;
      default:
        continue;
    }
    if (record.size() < fields + 16) continue;
    const uint32_t bmi_at = U32At(record, fields), bmi_size = U32At(record, fields + 4);
    const uint32_t bits_at = U32At(record, fields + 8), bits_size = U32At(record, fields + 12);
    // Offsets count from the start of the record. Sizes are compared with what remains after the
    // offset, because the sum of two 32-bit values from the file could wrap.
    if (bmi_size == 0 || bmi_at > record.size() || bmi_size > record.size() - bmi_at ||
        bits_at > record.size() || bits_size > record.size() - bits_at) {
      continue;
    }
    // Header and bits may lie apart in the record; joined, they form the packed DIB that
    // BitmapFileFromDib expects.
    std::string dib(record.substr(bmi_at, bmi_size));
    dib.append(record.substr(bits_at, bits_size));
    std::string file;
    if (BitmapFileFromDib(dib, &file)) LargerPicture(file, &best);
  }
  if (best.empty()) return false;
  *out = std::move(best);
  return true;
}

// --- Object parts -------------------------------------------------------------

bool IsImageFile(std::string_view bytes) {
  int w, h;
  return ImageFileSize(bytes, &w, &h);
}

bool IsPictureExtension(const std::string& ext) {
  static const char* const kPictures[] = {"bmp", "dib", "jpg",  "jpeg", "jpe", "jfif", "png",
                                          "gif", "tif", "tiff", "ico",  "tga", "pcx",  "webp"};
  return std::any_of(std::begin(kPictures), std::end(kPictures),
                     [&](const char* e) { return ext == e; });
}

bool IsTextExtension(const std::string& ext) {
  static const char* const kTexts[] = {"txt", "text", "log", "ini", "csv", "asc", "me", "1st"};
  return std::any_of(std::begin(kTexts), std::end(kTexts), [&](const char* e) { return ext == e; });
}

// Object Packager native data.
bool DecodePackage(std::string_view native, OleObject* out) {
  // Inside an OLE 2 storage the package data carries a u32 size in front.
  if (native.size() >= 6 && U32At(native, 0) == native.size() - 4 &&
      U32At(native, 4) % 0x10000 == 2)
    native.remove_prefix(4);
  Reader r(native);
  uint16_t signature, reserved, kind;
  std::string label, source, temp_path;
  if (!r.U16(&signature) || signature != format::kPackageSignature) return false;
  if (!r.CString(&label) || !r.CString(&source) || !r.U16(&reserved) || !r.U16(&kind)) return false;
  if (kind != format::kPackageEmbeddedFile) {
    out->file_name = source.empty() ? label : source;
    return true;  // a link to a file elsewhere: nothing to show from here
  }
  if (!r.LengthPrefixed(&temp_path)) return false;
  uint32_t size;
  std::string_view data;
  if (!r.U32(&size) || !r.Bytes(size, &data)) return false;
  // The source path comes first, then the temporary path, then the label. Only the part after the
  // last slash becomes the file name, so "C:\docs\a.txt" gives "a.txt".
  const std::string& path = !source.empty() ? source : !temp_path.empty() ? temp_path : label;
  const size_t slash = path.find_last_of("\\/");
  out->file_name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string ext = LowerExtension(out->file_name.empty() ? label : out->file_name);
  // The extension lets in formats that ImageFileSize does not measure, such as tga or pcx, and
  // their bytes are kept as they are. Only a bitmap file that passes CheckBitmapFile is trimmed.
  if (IsImageFile(data) || IsPictureExtension(ext)) {
    std::string checked;
    out->picture = CheckBitmapFile(data, &checked) ? checked : std::string(data);
    out->content = Content::kPicture;
    out->source = Source::kNative;
  } else if (IsTextExtension(ext)) {
    out->text.assign(data);
    out->content = Content::kText;
    out->source = Source::kNative;
  }
  return true;
}

void DecodeStorage(std::string_view native, const std::string& stream_class, OleObject* out,
                   int depth);

// Native data of any other class: shown when it is an image by itself, or
// when it is an OLE 2 storage that holds one.
void DecodeNative(std::string_view native, const std::string& stream_class, OleObject* out,
                  int depth = 0) {
  // The signature is tested before the class, so a Package kept inside a storage goes to
  // DecodeStorage, which looks for the package in its streams.
  if (native.substr(0, kCompoundFileSignature.size()) == kCompoundFileSignature) {
    DecodeStorage(native, stream_class, out, depth);
    return;
  }
  if (EqualsIgnoringCase(stream_class, "Package")) {
    DecodePackage(native, out);
    return;
  }
  std::string picture;
  // The order is a bitmap file, a bare DIB, then another image format. A "BM" file that failed the
  // first check is kept out of the last branch, because IsImageFile looks at headers alone and
  // would accept one with missing bits.
  if (CheckBitmapFile(native, &picture) || BitmapFileFromDib(native, &picture)) {
    out->picture = std::move(picture);
  } else if (IsImageFile(native) && native.substr(0, 2) != "BM") {
    out->picture.assign(native);  // PNG, JPEG or GIF as they stand
  } else {
    return;
  }
  out->content = Content::kPicture;
  out->source = Source::kNative;
}

enum class PictureKind { kDib, kWmf, kEmf, kDdb };

// Shows a presentation picture unless something better already shows.
void ShowPresentation(PictureKind kind, std::string_view data, int32_t width, int32_t height,
                      OleObject* out) {
  if (out->content != Content::kNone) return;
  // Extents may be negative, and only their magnitude is kept. The lowest int32 has no positive
  // counterpart, so the value is widened first and then capped at INT32_MAX.
  auto magnitude = [](int32_t v) {
    return static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{v}), INT32_MAX));
  };
  out->extent_x = magnitude(width);
  out->extent_y = magnitude(height);
  std::string picture;
  bool found = false;
  switch (kind) {
    case PictureKind::kDib:
      found = BitmapFileFromDib(data, &picture);
      break;
    case PictureKind::kDdb:
      found = BitmapFileFromDdb(data, &picture);
      break;
    case PictureKind::kEmf:
    case PictureKind::kWmf: {
      // A metafile that draws more than a bitmap is kept as a drawing; one that
      // only carries a bitmap shows that bitmap's own pixels.
      WmfDrawing drawing;
      const bool parsed =
          kind == PictureKind::kWmf ? ParseWmf(data, &drawing) : ParseEmf(data, &drawing);
      const bool vector =
          parsed && std::any_of(drawing.ops.begin(), drawing.ops.end(),
                                [](const WmfOp& op) { return op.kind != WmfOp::Kind::kBitmap; });
      // A metafile that failed to parse, or that gave no shapes, also goes on to the bitmap search
      // below.
      if (vector) {
        out->drawing = std::move(drawing);
        out->has_vector_presentation = true;
        out->content = Content::kDrawing;
        out->source = Source::kPresentation;
        return;
      }
      found =
          kind == PictureKind::kWmf ? BitmapFromWmf(data, &picture) : BitmapFromEmf(data, &picture);
      break;
    }
  }
  if (found) {
    out->picture = std::move(picture);
    out->content = Content::kPicture;
    out->source = Source::kPresentation;
  }
}

// A presentation object after its ObjectHeader's format id; `klass` is its class name.
Status DecodePresentation(Reader* r, const std::string& klass, OleObject* out) {
  // Only data cut short is an error. An unknown class, or a picture that does not decode, returns
  // Ok and leaves the content unset or as it was.
  int32_t width, height;
  uint32_t size;
  std::string_view data;
  if (!r->I32(&width) || !r->I32(&height) || !r->U32(&size) || !r->Bytes(size, &data))
    return Status::Corrupt("presentation object is cut short");
  if (EqualsIgnoringCase(klass, "DIB")) {
    ShowPresentation(PictureKind::kDib, data, width, height, out);
  } else if (EqualsIgnoringCase(klass, "METAFILEPICT")) {
    if (data.size() > format::kMetafilePictHeaderSize)
      ShowPresentation(PictureKind::kWmf, data.substr(format::kMetafilePictHeaderSize), width,
                       height, out);
  } else if (EqualsIgnoringCase(klass, "ENHMETAFILE")) {
    ShowPresentation(PictureKind::kEmf, data, width, height, out);
  } else if (EqualsIgnoringCase(klass, "BITMAP")) {
    ShowPresentation(PictureKind::kDdb, data, width, height, out);
  }
  return Status::Ok();
}

// An OLE 2 presentation stream ("\x02OlePres000"): clipboard format, target
// device, aspect, lindex, advf, reserved, width, height (HIMETRIC), size, data.
void DecodeOlePresStream(std::string_view stream, OleObject* out) {
  Reader r(stream);
  uint32_t marker, format = 0, device_size;
  if (!r.U32(&marker)) return;
  // These two values say that a clipboard format number follows. Any other nonzero marker is the
  // length of a name to skip; format then stays 0, which matches none of the tests below.
  if (marker == 0xFFFFFFFF || marker == 0xFFFFFFFE) {
    if (!r.U32(&format)) return;
  } else if (marker != 0 && !r.Skip(marker)) {  // a registered format's name: not one we draw
    return;
  }
  // The device block's size includes its own 4 bytes: 4 means nothing more follows, 20 means 16
  // bytes to skip. A size below 4 skips nothing.
  if (!r.U32(&device_size) || (device_size >= 4 && !r.Skip(device_size - 4))) return;
  uint32_t aspect, lindex, advf, reserved, size;
  int32_t width, height;
  std::string_view data;
  if (!r.U32(&aspect) || !r.U32(&lindex) || !r.U32(&advf) || !r.U32(&reserved) || !r.I32(&width) ||
      !r.I32(&height) || !r.U32(&size) || !r.Bytes(size, &data)) {
    return;
  }
  if (format == format::kClipboardDib)
    ShowPresentation(PictureKind::kDib, data, width, height, out);
  if (format == format::kClipboardMetafilePict)
    ShowPresentation(PictureKind::kWmf, data, width, height, out);
  if (format == format::kClipboardEnhMetafile)
    ShowPresentation(PictureKind::kEmf, data, width, height, out);
}

// Native data that is an OLE 2 storage: the object's OLE 1 emulation stream,
// then its cached presentations, then a contents stream that is an image.
void DecodeStorage(std::string_view native, const std::string& stream_class, OleObject* out,
                   int depth) {
  std::vector<CompoundStream> streams;
  // Depths 0 and 1 are read, so a storage inside a storage is opened but a third level is not,
  // which bounds the recursion.
  if (depth > 1 || !ReadCompoundFile(native, &streams)) return;
  for (const CompoundStream& s : streams) {
    if (s.name != "\x01Ole10Native" || s.data.size() < 4) continue;
    const uint32_t size = U32At(s.data, 0);
    const std::string_view inner =
        std::string_view(s.data).substr(4, std::min<size_t>(size, s.data.size() - 4));
    if (EqualsIgnoringCase(stream_class, "Package") ||
        EqualsIgnoringCase(out->class_name, "Package"))
      DecodePackage(inner, out);
    else
      DecodeNative(inner, stream_class, out, depth + 1);
  }
  for (const CompoundStream& s : streams) {
    if (out->content != Content::kNone) return;
    if (s.name.compare(0, 8, "\x02OlePres") == 0) DecodeOlePresStream(s.data, out);
  }
  for (const CompoundStream& s : streams) {
    if (out->content != Content::kNone) return;
    if (EqualsIgnoringCase(s.name, "CONTENTS") && IsImageFile(s.data)) {
      std::string checked;
      out->picture = CheckBitmapFile(s.data, &checked) ? checked : s.data;
      out->content = Content::kPicture;
      out->source = Source::kNative;
    }
  }
}

// The OLE 1.0 object stream.
Status DecodeStream(std::string_view stream, OleObject* out) {
  Reader r(stream);
  uint32_t version, format_id;
  std::string stream_class;
  if (!r.U32(&version) || !r.U32(&format_id)) return Status::Corrupt("OLE stream is cut short");
  if (format_id != format::kFormatLinked && format_id != format::kFormatEmbedded &&
      format_id != format::kFormatStatic) {
    return Status::Corrupt("unknown OLE object format " + std::to_string(format_id));
  }
  out->format_id = format_id;
  if (!r.LengthPrefixed(&stream_class)) return Status::Corrupt("OLE class name is cut short");
  // A name from the FoxPro header takes precedence, and the stream's own fills in when there is
  // none. stream_class still decides how the data is decoded.
  if (out->class_name.empty()) out->class_name = stream_class;

  // A static object has no topic, item or native data: the width, height and data follow at once,
  // and the class just read names the picture format.
  if (format_id == format::kFormatStatic) return DecodePresentation(&r, stream_class, out);

  std::string topic, item;
  if (!r.LengthPrefixed(&topic) || !r.LengthPrefixed(&item))
    return Status::Corrupt("OLE names are cut short");
  if (format_id == format::kFormatEmbedded) {
    uint32_t native_size;
    std::string_view native;
    if (!r.U32(&native_size) || !r.Bytes(native_size, &native))
      return Status::Corrupt("OLE native data is cut short");
    DecodeNative(native, stream_class, out);
  } else {
    std::string network;
    uint32_t reserved, update;
    if (!r.LengthPrefixed(&network) || !r.U32(&reserved) || !r.U32(&update))
      return Status::Corrupt("OLE link is cut short");
    // A link carries no native data, so the topic is kept as the file name and only a presentation
    // can be shown.
    if (out->file_name.empty()) out->file_name = topic;
  }

  // The presentation object, when one follows.
  uint32_t presentation_format;
  std::string presentation_class;
  // Running out of data is no error here: with no presentation object, the 4-byte trailer fills
  // version and the next read fails, which returns Ok.
  if (!r.U32(&version) || !r.U32(&presentation_format) ||
      presentation_format == format::kFormatNone)
    return Status::Ok();
  if (presentation_format != format::kFormatStatic)
    return Status::Ok();  // private formats: not shown
  if (!r.LengthPrefixed(&presentation_class))
    return Status::Corrupt("presentation class is cut short");
  return DecodePresentation(&r, presentation_class, out);
}

}  // namespace

bool BitmapFileFromDib(std::string_view dib, std::string* out) {
  DibLayout layout;
  if (!ParseDibHeader(dib, &layout)) return false;
  // For a 2 by 2 picture of 24 bits with a 40-byte header and no palette, two rows of 8 bytes make
  // size 56; the bits start at 54 and the file has 70 bytes. Anything in dib after those 56 bytes
  // is dropped.
  const uint64_t size = uint64_t{layout.header_size} + layout.table_size + layout.bits_size;
  if (size > dib.size()) return false;
  const uint64_t bits_offset =
      format::kBitmapFileHeaderSize + uint64_t{layout.header_size} + layout.table_size;
  out->clear();
  out->reserve(format::kBitmapFileHeaderSize + size);
  AppendFileHeader(out, format::kBitmapFileHeaderSize + size, static_cast<uint32_t>(bits_offset));
  out->append(dib.substr(0, size));
  return true;
}

// The EMF reader tests its header first and writes out only on success, so the WMF reader can
// still be tried with out unchanged.
bool BitmapFileFromMetafile(std::string_view metafile, std::string* out) {
  return BitmapFromEmf(metafile, out) || BitmapFromWmf(metafile, out);
}

// Reads the size from the headers alone, without checking that the pixels are present. The results
// count only when this returns true; the GIF and JPEG branches can write a zero and return false.
bool ImageFileSize(std::string_view f, int* width, int* height) {
  auto be16 = [&](size_t at) {
    return static_cast<int>(static_cast<unsigned char>(f[at]) << 8 |
                            static_cast<unsigned char>(f[at + 1]));
  };
  auto le16 = [&](size_t at) {
    return static_cast<int>(static_cast<unsigned char>(f[at]) |
                            static_cast<unsigned char>(f[at + 1]) << 8);
  };
  if (f.size() >= 2 && f.substr(0, 2) == "BM") {
    DibLayout layout;
    if (!ParseDibHeader(
            f.substr(format::kBitmapFileHeaderSize <= f.size() ? format::kBitmapFileHeaderSize
                                                               : f.size()),
            &layout))
      return false;
    *width = layout.width;
    *height = layout.height < 0 ? -layout.height : layout.height;
    return true;
  }
  if (f.size() >= 24 && f.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8) &&
      f.substr(12, 4) == "IHDR") {
    const uint32_t w = static_cast<uint32_t>(be16(16)) << 16 | static_cast<uint32_t>(be16(18));
    const uint32_t h = static_cast<uint32_t>(be16(20)) << 16 | static_cast<uint32_t>(be16(22));
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
  }
  if (f.size() >= 10 && (f.substr(0, 6) == "GIF87a" || f.substr(0, 6) == "GIF89a")) {
    *width = le16(6);
    *height = le16(8);
    return *width > 0 && *height > 0;
  }
  if (f.size() >= 4 && static_cast<unsigned char>(f[0]) == 0xFF &&
      static_cast<unsigned char>(f[1]) == 0xD8) {
    size_t at = 2;
    // Walks the JPEG segments until a frame header gives the size. A segment's length includes its
    // own 2 bytes but not the 2 marker bytes, so a length of 16 moves at by 18.
    while (at + 4 <= f.size()) {
      if (static_cast<unsigned char>(f[at]) != 0xFF) return false;
      const unsigned marker = static_cast<unsigned char>(f[at + 1]);
      if (marker == 0xFF) {
        ++at;
        continue;
      }  // fill byte
      if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
        at += 2;
        continue;
      }
      const size_t length = static_cast<size_t>(be16(at + 2));
      if (length < 2) return false;
      // C4, C8 and CC lie within the range of frame markers but do not start a frame, so they are
      // skipped by length like other segments.
      const bool sof =
          marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (sof) {
        if (at + 9 > f.size()) return false;
        *height = be16(at + 5);
        *width = be16(at + 7);
        return *width > 0 && *height > 0;
      }
      at += 2 + length;
    }
    return false;
  }
  return false;
}

Status DecodeGeneralField(std::string_view bytes, OleObject* out) {
  *out = OleObject();
  if (bytes.empty()) return Status::Empty("the general field is empty");
  Reader r(bytes);
  uint16_t signature = 0;
  r.U16(&signature);
  if (signature != format::kFoxHeaderSignature) {
    // Not wrapped: a bare OLE 1.0 stream, or a picture file stored as it stands.
    if (U32At(bytes, 0) == format::kOle1Version) return DecodeStream(bytes, out);
    DecodeNative(bytes, std::string(), out);
    if (out->content != Content::kNone) return Status::Ok();
    return Status::Corrupt("the general field holds no OLE object header");
  }
  uint16_t header_size, name_size, class_size, name_offset, class_offset;
  uint32_t object_type;
  if (!r.U16(&header_size) || !r.U32(&object_type) || !r.U16(&name_size) || !r.U16(&class_size) ||
      !r.U16(&name_offset) || !r.U16(&class_offset)) {
    return Status::Corrupt("OLE object header is cut short");
  }
  // The header size covers the fixed fields and the strings, and the OLE stream begins right after
  // it. Both ends are checked before substr splits the bytes there.
  if (header_size < format::kFoxHeaderFixedSize || header_size > bytes.size())
    return Status::Corrupt("OLE object header size " + std::to_string(header_size) +
                           " is out of range");
  const std::string_view header = bytes.substr(0, header_size);
  // Cuts the name at its NUL if it has one. The offset is tested before the subtraction so that
  // this cannot wrap; 20, the end of the fixed part, is the lowest offset allowed.
  auto name_at = [&](uint16_t offset, uint16_t size, std::string* name) {
    if (size == 0 || offset < format::kFoxHeaderFixedSize || offset > header.size() ||
        size > header.size() - offset) {
      return false;
    }
    const std::string_view s = header.substr(offset, size);
    name->assign(s.substr(0, std::min(s.size(), s.find('\0'))));
    return true;
  };
  // The names are a help for the placeholder; a bad one does not stop the decoding.
  name_at(name_offset, name_size, &out->object_name);
  name_at(class_offset, class_size, &out->class_name);
  return DecodeStream(bytes.substr(header_size), out);
}

}  // namespace orv::ole
