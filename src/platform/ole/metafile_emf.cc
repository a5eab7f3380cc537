// Enhanced metafiles read into the same drawing as Windows metafiles.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/ole/byte_reader.h"
#include "platform/ole/metafile.h"
#include "platform/ole/metafile_recorder.h"
#include "platform/ole/ole_object.h"

namespace orv::ole {

namespace {

// Record types.
constexpr uint32_t kHeader = 1;
constexpr uint32_t kPolyline = 4;
constexpr uint32_t kPolygon = 3;
constexpr uint32_t kSetWindowExtEx = 9;
constexpr uint32_t kSetWindowOrgEx = 10;
constexpr uint32_t kEof = 14;
constexpr uint32_t kSetBkMode = 18;
constexpr uint32_t kSetPolyFillMode = 19;
constexpr uint32_t kSetTextAlign = 22;
constexpr uint32_t kSetTextColor = 24;
constexpr uint32_t kSetBkColor = 25;
constexpr uint32_t kMoveToEx = 27;
constexpr uint32_t kSaveDc = 33;
constexpr uint32_t kRestoreDc = 34;
constexpr uint32_t kSetWorldTransform = 35;
constexpr uint32_t kModifyWorldTransform = 36;
constexpr uint32_t kSelectObject = 37;
constexpr uint32_t kCreatePen = 38;
constexpr uint32_t kCreateBrushIndirect = 39;
constexpr uint32_t kDeleteObject = 40;
constexpr uint32_t kEllipse = 42;
constexpr uint32_t kRectangle = 43;
constexpr uint32_t kRoundRect = 44;
constexpr uint32_t kLineTo = 54;
constexpr uint32_t kArc = 45;
constexpr uint32_t kChord = 46;
constexpr uint32_t kPie = 47;
constexpr uint32_t kStretchDiBits = 81;
constexpr uint32_t kExtCreateFontIndirectW = 82;
constexpr uint32_t kExtTextOutA = 83;
constexpr uint32_t kExtTextOutW = 84;
constexpr uint32_t kPolyBezier16 = 85;
constexpr uint32_t kPolygon16 = 86;
constexpr uint32_t kPolyline16 = 87;
constexpr uint32_t kPolyBezierTo16 = 88;
constexpr uint32_t kPolylineTo16 = 89;
constexpr uint32_t kPolyPolyline16 = 90;
constexpr uint32_t kPolyPolygon16 = 91;
constexpr uint32_t kExtCreatePen = 95;

constexpr uint32_t kStockObject = 0x80000000;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr size_t kMaxObjects = 65536;

// x' = m11 x + m21 y + dx; y' = m12 x + m22 y + dy. `a` then `b`.
void Multiply(const double a[6], const double b[6], double out[6]) {
  // Built in a local array because callers pass the same matrix as input and output; writing
  // straight to `out` would feed new values into later terms. Order matters: scaling by 2 and then
  // moving by 10 gives dx 10, the reverse gives dx 20.
  const double r[6] = {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],
                       a[2] * b[0] + a[3] * b[2],        a[2] * b[1] + a[3] * b[3],
                       a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
  std::memcpy(out, r, sizeof r);
}

bool Float(Reader* r, double* out) {
  uint32_t bits;
  if (!r->U32(&bits)) return false;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  // NaN alone differs from itself, and the limits also shut out the infinities. A failure here
  // makes the caller ignore the whole matrix.
  if (!(f == f) || f > 1e9f || f < -1e9f) return false;  // NaN or absurd
  *out = f;
  return true;
}

// UTF-16LE to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf8(std::string_view utf16) {
  std::string out;
  // An odd last byte is ignored. Stopping at a NUL matters for font faces, which come in as a
  // fixed 64-byte field.
  for (size_t i = 0; i + 1 < utf16.size(); i += 2) {
    uint32_t c = static_cast<unsigned char>(utf16[i]) | static_cast<unsigned char>(utf16[i + 1])
                                                            << 8;
    if (c == 0) break;
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < utf16.size()) {
      const uint32_t low =
          static_cast<unsigned char>(utf16[i + 2]) | static_cast<unsigned char>(utf16[i + 3]) << 8;
      if (low >= 0xDC00 && low < 0xE000) {
        // In hex, D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, written below as F0 9F 98 80.
        // The extra step of `i` keeps the low half from being read again.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        // Just the high half is replaced; the unit after it is decoded on its own in the next
        // round.
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Applies EMF records one at a time. Created objects wait in objects_ until a record selects them
// into the recorder's state, while the window goes directly into the output drawing instead of the
// state. draw_ and out_ are both given the caller's drawing, which must outlive the parser.
class Parser {
 public:
  explicit Parser(WmfDrawing* out) : draw_(out), out_(out) {}

  bool full() const { return draw_.full(); }

  void Record(uint32_t type, std::string_view record) {
    // Needs a record of at least 8 bytes, its type and size, which ParseEmf checks. `record` stays
    // whole because text and bitmap offsets count from its start.
    Reader p(record.substr(8));
    DrawingState& state = draw_.state();
    switch (type) {
      case kSetWindowExtEx: {
        int32_t cx, cy;
        // The extent alone marks the window as set. A file with an origin but no extent gets both
        // from the header in ParseEmf.
        if (p.I32(&cx) && p.I32(&cy)) out_->window_extent = {cx, cy}, window_set_ = true;
        break;
      }
      case kSetWindowOrgEx: {
        int32_t x, y;
        if (p.I32(&x) && p.I32(&y)) out_->window_origin = {x, y};
        break;
      }
      case kSetBkMode: {
        uint32_t mode;
        if (p.U32(&mode)) state.opaque_background = mode == 2;
        break;
      }
      case kSetPolyFillMode: {
        uint32_t mode;
        if (p.U32(&mode)) state.winding_fill = mode == 2;
        break;
      }
      case kSetTextAlign: {
        uint32_t align;
        if (p.U32(&align)) state.text_align = static_cast<uint16_t>(align);
        break;
      }
      case kSetTextColor:
        p.U32(&state.text_color);
        break;
      case kSetBkColor:
        p.U32(&state.background);
        break;
      case kMoveToEx: {
        int32_t x, y;
        if (p.I32(&x) && p.I32(&y)) state.position = {x, y};
        break;
      }
      case kLineTo: {
        int32_t x, y;
        if (p.I32(&x) && p.I32(&y)) draw_.LineTo({x, y});
        break;
      }
      case kSaveDc:
        draw_.Save();
        break;
      case kRestoreDc: {
        int32_t n;
        if (!p.I32(&n) || n >= 0) break;  // only relative restores are valid in EMF
        // Widened before negating, as the negative of INT32_MIN does not fit in 32 bits. With 3
        // states saved, -1 restores level 2. Asking for more than are saved is ignored, unlike in
        // the WMF reader, which falls back to level 0.
        const uint64_t back = static_cast<uint64_t>(-static_cast<int64_t>(n));
        if (back > draw_.saved_count()) break;
        draw_.RestoreTo(draw_.saved_count() - back);
        break;
      }
      case kSetWorldTransform:
      case kModifyWorldTransform: {
        double m[6];
        // SetWorldTransform stores no mode, so it shares the code below as mode 4. Mode 1 does not
        // use the matrix, but its six numbers must still be present and readable.
        uint32_t mode = 4;  // set
        bool ok = true;
        for (double& v : m) ok = ok && Float(&p, &v);
        if (!ok || (type == kModifyWorldTransform && !p.U32(&mode))) break;
        if (mode == 1) {
          const double identity[6] = {1, 0, 0, 1, 0, 0};
          std::memcpy(state.transform, identity, sizeof identity);
        } else if (mode == 2) {
          Multiply(m, state.transform, state.transform);  // the new one first
        } else if (mode == 3) {
          // Here the new matrix acts on the result of the old one: with a scale of 2 in force, a
          // move by 10 shifts the output by 10, while mode 2 would shift it by 20.
          Multiply(state.transform, m, state.transform);
        } else if (mode == 4) {
          std::memcpy(state.transform, m, sizeof m);
        }
        break;
      }
      case kCreatePen: {
        uint32_t index, style, color;
        int32_t width, unused;
        if (!p.U32(&index) || !p.U32(&style) || !p.I32(&width) || !p.I32(&unused) || !p.U32(&color))
          break;
        GdiObject o;
        o.kind = GdiObject::Kind::kPen;
        o.pen = {static_cast<uint16_t>(style & 0x0F), width, color};
        Put(index, o);
        break;
      }
      case kExtCreatePen: {
        uint32_t index, off_bmi, cb_bmi, off_bits, cb_bits, style, width, brush_style, color;
        if (!p.U32(&index) || !p.U32(&off_bmi) || !p.U32(&cb_bmi) || !p.U32(&off_bits) ||
            !p.U32(&cb_bits) || !p.U32(&style) || !p.U32(&width) || !p.U32(&brush_style) ||
            !p.U32(&color)) {
          break;
        }
        GdiObject o;
        o.kind = GdiObject::Kind::kPen;
        // The low four bits are the line style; the bits above carry other attributes, such as end
        // caps and joins. A null brush (1) makes the pen invisible, so it becomes style 5, none.
        // The width is unsigned in the record and is capped at 2^20 to fit the signed field.
        o.pen = {static_cast<uint16_t>(brush_style == 1 ? 5 : style & 0x0F),
                 static_cast<int32_t>(std::min<uint32_t>(width, 1u << 20)), color};
        Put(index, o);
        break;
      }
      case kCreateBrushIndirect: {
        uint32_t index, style, color;
        if (!p.U32(&index) || !p.U32(&style) || !p.U32(&color)) break;
        GdiObject o;
        o.kind = GdiObject::Kind::kBrush;
        o.brush = {static_cast<uint16_t>(style), color};
        Put(index, o);
        break;
      }
      case kExtCreateFontIndirectW: {
        uint32_t index;
        int32_t height, width, escapement, orientation, weight;
        uint8_t italic, underline;
        std::string_view face;
        if (!p.U32(&index) || !p.I32(&height) || !p.I32(&width) || !p.I32(&escapement) ||
            !p.I32(&orientation) || !p.I32(&weight) || !p.U8(&italic) || !p.U8(&underline) ||
            !p.Skip(6) || !p.Bytes(64, &face)) {
          break;
        }
        GdiObject o;
        o.kind = GdiObject::Kind::kFont;
        o.font.height = height;
        o.font.weight = weight;
        o.font.italic = italic != 0;
        o.font.underline = underline != 0;
        o.font.escapement = escapement;
        o.font.face = Utf8(face);
        Put(index, o);
        break;
      }
      case kSelectObject: {
        uint32_t index;
        if (!p.U32(&index)) break;
        // The top bit selects one of GDI's predefined objects, which no record creates: 0x80000005
        // becomes stock number 5, the null brush.
        if (index & kStockObject) {
          SelectStock(index & ~kStockObject);
          break;
        }
        if (index < objects_.size()) draw_.Select(objects_[index]);
        break;
      }
      case kDeleteObject: {
        uint32_t index;
        if (p.U32(&index) && index < objects_.size()) objects_[index] = GdiObject();
        break;
      }
      case kRectangle:
      case kEllipse:
      case kRoundRect: {
        int32_t left, top, right, bottom, cw = 0, ch = 0;
        if (!p.I32(&left) || !p.I32(&top) || !p.I32(&right) || !p.I32(&bottom)) break;
        if (type == kRoundRect && (!p.I32(&cw) || !p.I32(&ch))) break;
        draw_.Box(type == kRectangle ? WmfOp::Kind::kRectangle
                  : type == kEllipse ? WmfOp::Kind::kEllipse
                                     : WmfOp::Kind::kRoundRect,
                  {left, top}, {right, bottom}, cw, ch);
        break;
      }
      case kArc:
      case kChord:
      case kPie: {
        int32_t v[8];  // box left, top, right, bottom, start x, y, end x, y
        bool ok = true;
        for (int32_t& x : v) ok = ok && p.I32(&x);
        if (!ok) break;
        draw_.Arc(type == kArc   ? WmfOp::Kind::kArc
                  : type == kPie ? WmfOp::Kind::kPie
                                 : WmfOp::Kind::kChord,
                  {v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]});
        break;
      }
      case kPolygon:
      case kPolyline:
      case kPolygon16:
      case kPolyline16:
      case kPolyBezier16:
      case kPolyBezierTo16:
      case kPolylineTo16: {
        uint32_t count;
        if (!p.Skip(16) || !p.U32(&count)) break;  // bounds, then the count
        std::vector<WmfPoint> ring;
        const bool wide = type == kPolygon || type == kPolyline;
        const bool from_position = type == kPolyBezierTo16 || type == kPolylineTo16;
        // The "To" records continue from the current position, which is not stored in the record,
        // so it has to be put in as the first point.
        if (from_position) ring.push_back(state.position);
        // An empty ring is dropped here because back() below needs at least one point.
        if (!draw_.Points(&p, count, wide, &ring) || ring.empty()) break;
        state.position = ring.back();
        // Bezier control points are joined by straight lines: the outline's shape, roughly.
        draw_.Ring(
            type == kPolygon || type == kPolygon16 ? WmfOp::Kind::kPolygon : WmfOp::Kind::kPolyline,
            std::move(ring));
        break;
      }
      case kPolyPolygon16:
      case kPolyPolyline16: {
        uint32_t polygons, total;
        if (!p.Skip(16) || !p.U32(&polygons) || !p.U32(&total)) break;
        // Checked before allocating: each ring count takes 4 bytes, so the record cannot hold more
        // than left() / 4 of them. This also guarantees that the reads in the next loop succeed.
        if (uint64_t{polygons} * 4 > p.left() || total > kMaxDrawingPoints) break;
        std::vector<uint32_t> counts(polygons);
        for (uint32_t& c : counts) p.U32(&c);
        WmfOp op =
            draw_.Op(type == kPolyPolygon16 ? WmfOp::Kind::kPolygon : WmfOp::Kind::kPolyline);
        size_t n = 0;
        for (uint32_t c : counts) {
          std::vector<WmfPoint> ring;
          if (!draw_.Points(&p, c, false, &ring)) return;
          // The number of points really read goes to Push; `total` is the file's own claim and
          // serves as an early check.
          n += ring.size();
          op.rings.push_back(std::move(ring));
        }
        draw_.Push(std::move(op), n);
        break;
      }
      case kExtTextOutA:
      case kExtTextOutW: {
        // Bounds, graphics mode, x and y scale, then the EMRTEXT: reference point,
        // character count, string offset (from the record's start), options,
        // rectangle, offset of the advances.
        int32_t x, y;
        uint32_t chars, offset;
        if (!p.Skip(16 + 12) || !p.I32(&x) || !p.I32(&y) || !p.U32(&chars) || !p.U32(&offset))
          break;
        const uint64_t bytes = uint64_t{chars} * (type == kExtTextOutW ? 2 : 1);
        if (offset > record.size() || bytes > record.size() - offset) break;
        const std::string_view text = record.substr(offset, bytes);
        if (type == kExtTextOutW) {
          draw_.Text(Utf8(text), {x, y}, true);  // Utf8 stops at the first NUL
        } else {
          draw_.Text(text, {x, y}, false);
        }
        break;
      }
      case kStretchDiBits: {
        int32_t x, y, cx, cy;
        uint32_t bmi_at, bmi_size, bits_at, bits_size, usage, rop;
        // The destination position comes early in the record but its size comes last, after the
        // raster operation. The source rectangle in between is skipped.
        if (!p.Skip(16) || !p.I32(&x) || !p.I32(&y) || !p.Skip(16) || !p.U32(&bmi_at) ||
            !p.U32(&bmi_size) || !p.U32(&bits_at) || !p.U32(&bits_size) || !p.U32(&usage) ||
            !p.U32(&rop) || !p.I32(&cx) || !p.I32(&cy)) {
          break;
        }
        if (bmi_at > record.size() || bmi_size > record.size() - bmi_at ||
            bits_at > record.size() || bits_size > record.size() - bits_at) {
          break;
        }
        // The bitmap header and the pixels are separate blocks that may lie apart in the record.
        // BitmapFileFromDib takes one continuous run, so they are joined first.
        std::string dib(record.substr(bmi_at, bmi_size));
        dib.append(record.substr(bits_at, bits_size));
        std::string bitmap;
        if (!BitmapFileFromDib(dib, &bitmap)) break;
        draw_.Bitmap(std::move(bitmap), {x, y}, {x + cx, y + cy});
        break;
      }
      default:
        break;
    }
  }

  bool window_set() const { return window_set_; }

 private:
  // Stock objects go straight into the state, as they have no slot in objects_. Style 1 for a
  // brush and 5 for a pen mean that nothing is drawn, so the colours given with them do not
  // matter.
  void SelectStock(uint32_t which) {
    DrawingState& state = draw_.state();
    switch (which) {
      case 0:
        state.brush = {0, 0xFFFFFF};
        break;  // white
      case 1:
        state.brush = {0, 0xC0C0C0};
        break;
      case 2:
        state.brush = {0, 0x808080};
        break;
      case 3:
        state.brush = {0, 0x404040};
        break;
      case 4:
        state.brush = {0, 0x000000};
        break;
      case 5:
        state.brush = {1, 0};
        break;  // null brush
      case 6:
        state.pen = {0, 0, 0xFFFFFF};
        break;
      case 7:
        state.pen = {0, 0, 0x000000};
        break;
      case 8:
        state.pen = {5, 0, 0};
        break;  // null pen
      default:
        break;  // fonts and palettes: keep the current
    }
  }

  // The file chooses the index itself, unlike in WMF, where the lowest free slot is taken.
  // Creating object 5 in an empty table grows it to 6 slots, with the ones before it left at their
  // defaults; an index already in use is overwritten. kMaxObjects bounds the growth a single
  // record can cause.
  void Put(uint32_t index, const GdiObject& o) {
    if (index == 0 || index >= kMaxObjects) return;  // 0 is the metafile itself
    if (index >= objects_.size()) objects_.resize(index + 1);
    objects_[index] = o;
  }

  DrawingRecorder draw_;
  WmfDrawing* out_;  // the window is the whole picture's, set here once
  std::vector<GdiObject> objects_;
  bool window_set_ = false;
};

}  // namespace

// Checks the first record as the header, then walks the others by their stated sizes. The result
// is true once the header is accepted; a broken record just ends the walk and keeps what was drawn
// before it.
bool ParseEmf(std::string_view emf, WmfDrawing* out) {
  *out = WmfDrawing();
  Reader header(emf);
  uint32_t type, size;
  int32_t left, top, right, bottom;
  // At least 88 bytes, so the bounds and the signature at byte 40 lie inside the header and
  // substr(40) cannot throw.
  if (!header.U32(&type) || !header.U32(&size) || type != kHeader || size < 88 || size > emf.size())
    return false;
  if (!header.I32(&left) || !header.I32(&top) || !header.I32(&right) || !header.I32(&bottom))
    return false;
  Reader signature(emf.substr(40));
  uint32_t sig;
  if (!signature.U32(&sig) || sig != kEmfSignature) return false;
  Parser parser(out);
  // The header is itself a record, so its size gives the start of the record that follows it.
  size_t at = size;
  while (emf.size() - at >= 8 && !parser.full()) {
    Reader r(emf.substr(at));
    uint32_t record_type, record_size;
    r.U32(&record_type);
    r.U32(&record_size);
    // A record must fit in what is left, so `at` never passes the end and the subtraction in the
    // loop condition cannot wrap. A size below 8 would break substr(8) in Record, and 0 would loop
    // forever.
    if (record_size < 8 || record_size % 4 != 0 || record_size > emf.size() - at) break;
    if (record_type == kEof) break;
    parser.Record(record_type, emf.substr(at, record_size));
    at += record_size;
  }
  // Without a window of its own, the picture is the header's bounds (inclusive).
  if (!parser.window_set()) {
    auto clamp = [](int64_t v) {
      return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    out->window_origin = {left, top};
    // Bounds of 0 to 99 give an extent of 100. The sum is done in 64 bits, as INT32_MIN to
    // INT32_MAX would give 2^32, which is clamped to INT32_MAX.
    out->window_extent = {clamp(int64_t{right} - left + 1), clamp(int64_t{bottom} - top + 1)};
  }
  return true;
}

}  // namespace orv::ole
