/*
 * Turns the records of a Windows metafile into drawing operations. ParseWmf checks the header,
 * then cuts the bytes into records and hands each one's parameters to Parser::Record, which
 * changes the current drawing state, fills or clears an object slot, or passes a shape to the
 * DrawingRecorder. Order matters throughout: selects refer to slots numbered by the order of
 * creation, and shapes depend on the state that earlier records left. Finish must run after the
 * last record, since only then is the window copied from the state into the drawing.
 */
#include "platform/ole/metafile.h"

#include <algorithm>
#include <utility>

#include "platform/ole/byte_reader.h"
#include "platform/ole/metafile_recorder.h"
#include "platform/ole/ole_object.h"

namespace orv::ole {

namespace {

// Record functions.
constexpr uint16_t kEof = 0x0000;
constexpr uint16_t kSaveDc = 0x001E;
constexpr uint16_t kSetBkMode = 0x0102;
constexpr uint16_t kSetPolyFillMode = 0x0106;
constexpr uint16_t kRestoreDc = 0x0127;
constexpr uint16_t kSelectObject = 0x012D;
constexpr uint16_t kSetTextAlign = 0x012E;
constexpr uint16_t kDeleteObject = 0x01F0;
constexpr uint16_t kSetBkColor = 0x0201;
constexpr uint16_t kSetTextColor = 0x0209;
constexpr uint16_t kSetWindowOrg = 0x020B;
constexpr uint16_t kSetWindowExt = 0x020C;
constexpr uint16_t kLineTo = 0x0213;
constexpr uint16_t kMoveTo = 0x0214;
constexpr uint16_t kCreatePenIndirect = 0x02FA;
constexpr uint16_t kCreateFontIndirect = 0x02FB;
constexpr uint16_t kCreateBrushIndirect = 0x02FC;
constexpr uint16_t kPolygon = 0x0324;
constexpr uint16_t kPolyline = 0x0325;
constexpr uint16_t kEllipse = 0x0418;
constexpr uint16_t kRectangle = 0x041B;
constexpr uint16_t kTextOut = 0x0521;
constexpr uint16_t kPolyPolygon = 0x0538;
constexpr uint16_t kRoundRect = 0x061C;
constexpr uint16_t kExtTextOut = 0x0A32;
constexpr uint16_t kArc = 0x0817;
constexpr uint16_t kPie = 0x081A;
constexpr uint16_t kChord = 0x0830;
// Records that create objects this reader does not draw with; they still take a slot.
constexpr uint16_t kCreatePalette = 0x00F7;
constexpr uint16_t kDibCreatePatternBrush = 0x0142;
constexpr uint16_t kCreatePatternBrush = 0x01F9;
constexpr uint16_t kCreateRegion = 0x06FF;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kMaxObjects = 4096;

class Parser {
 public:
  explicit Parser(WmfDrawing* out) : draw_(out) {}

  // Takes the Reader by value, so a handler that reads too little or gives up midway cannot
  // disturb the record loop in ParseWmf. A failed read leaves its target untouched, which is why
  // the colour cases can read straight into the state: a short record keeps the old colour.
  // Unknown functions are ignored.
  void Record(uint16_t function, Reader p) {
    DrawingState& state = draw_.state();
    switch (function) {
      case kSetWindowOrg: {
        int16_t y, x;
        if (p.I16(&y) && p.I16(&x)) state.window_origin = {x, y};
        break;
      }
      case kSetWindowExt: {
        int16_t y, x;
        if (p.I16(&y) && p.I16(&x)) state.window_extent = {x, y};
        break;
      }
      case kSetBkColor:
        p.U32(&state.background);
        break;
      case kSetBkMode: {
        uint16_t mode;
        if (p.U16(&mode)) state.opaque_background = mode == 2;
        break;
      }
      case kSetTextColor:
        p.U32(&state.text_color);
        break;
      case kSetTextAlign:
        p.U16(&state.text_align);
        break;
      case kSetPolyFillMode: {
        uint16_t mode;
        if (p.U16(&mode)) state.winding_fill = mode == 2;
        break;
      }
      case kCreatePenIndirect: {
        GdiObject slot;
        slot.kind = GdiObject::Kind::kPen;
        int16_t width, unused;
        if (!p.U16(&slot.pen.style) || !p.I16(&width) || !p.I16(&unused) || !p.U32(&slot.pen.color))
          break;
        slot.pen.width = width;
        Add(slot);
        break;
      }
      case kCreateBrushIndirect: {
        GdiObject slot;
        slot.kind = GdiObject::Kind::kBrush;
        if (!p.U16(&slot.brush.style) || !p.U32(&slot.brush.color)) break;
        Add(slot);
        break;
      }
      case kCreateFontIndirect: {
        GdiObject slot;
        slot.kind = GdiObject::Kind::kFont;
        int16_t height, width, escapement, orientation, weight;
        uint8_t italic, underline;
        std::string_view rest;
        if (!p.I16(&height) || !p.I16(&width) || !p.I16(&escapement) || !p.I16(&orientation) ||
            !p.I16(&weight) || !p.U8(&italic) || !p.U8(&underline) || !p.Skip(6)) {
          break;
        }
        slot.font.height = height;
        slot.font.weight = weight;
        slot.font.italic = italic != 0;
        slot.font.underline = underline != 0;
        slot.font.escapement = escapement;
        // The face name is whatever is left, at most 32 bytes. Without a NUL, find returns npos
        // and min picks the whole rest; for "Arial" followed by a NUL it picks 5.
        rest = p.rest().substr(0, 32);
        slot.font.face.assign(rest.substr(0, std::min(rest.size(), rest.find('\0'))));
        Add(slot);
        break;
      }
      case kCreatePalette:
      case kCreatePatternBrush:
      case kDibCreatePatternBrush:
      case kCreateRegion: {
        GdiObject slot;
        slot.kind = function == kCreatePalette || function == kCreateRegion
                        ? GdiObject::Kind::kOther
                        : GdiObject::Kind::kBrush;
        slot.brush.color = 0x808080;  // a pattern brush is drawn as a grey fill
        Add(slot);
        break;
      }
      case kSelectObject: {
        uint16_t index;
        if (p.U16(&index) && index < slots_.size()) draw_.Select(slots_[index]);
        break;
      }
      case kDeleteObject: {
        uint16_t index;
        // Reset in place rather than erased, because later objects must keep the indexes by which
        // the file selects them.
        if (p.U16(&index) && index < slots_.size()) slots_[index] = GdiObject();
        break;
      }
      case kSaveDc:
        draw_.Save();
        break;
      case kRestoreDc: {
        int16_t n;
        if (!p.I16(&n)) break;
        // Negative: relative to the latest save; positive: an absolute level.
        const size_t saved = draw_.saved_count();
        // With 3 states saved, -1 gives level 2, 2 gives level 1, and 0 gives 3, the current
        // depth. A relative count larger than the stack, such as -5, falls back to level 0.
        size_t level = n < 0 ? (static_cast<size_t>(-n) <= saved ? saved + n : 0)
                             : (static_cast<size_t>(n) >= 1 ? static_cast<size_t>(n) - 1 : saved);
        draw_.RestoreTo(level);
        break;
      }
      case kMoveTo: {
        int16_t y, x;
        if (p.I16(&y) && p.I16(&x)) state.position = {x, y};
        break;
      }
      case kLineTo: {
        int16_t y, x;
        if (p.I16(&y) && p.I16(&x)) draw_.LineTo({x, y});
        break;
      }
      case kPolyline:
      case kPolygon: {
        int16_t count;
        std::vector<WmfPoint> ring;
        if (!p.I16(&count) || count < 1 ||
            !draw_.Points(&p, static_cast<size_t>(count), false, &ring))
          break;
        draw_.Ring(function == kPolygon ? WmfOp::Kind::kPolygon : WmfOp::Kind::kPolyline,
                   std::move(ring));
        break;
      }
      case kPolyPolygon: {
        uint16_t polygons;
        if (!p.U16(&polygons) || polygons == 0) break;
        std::vector<uint16_t> counts(polygons);
        size_t total = 0;
        bool ok = true;
        for (uint16_t& c : counts) {
          ok = ok && p.U16(&c);
          total += c;
        }
        if (!ok) break;
        WmfOp op = draw_.Op(WmfOp::Kind::kPolygon);
        for (uint16_t c : counts) {
          std::vector<WmfPoint> ring;
          // Leaves Record altogether, as a break would end just this loop and go on to push a
          // half-filled op. A record with too few points thus draws nothing.
          if (!draw_.Points(&p, c, false, &ring)) return;
          op.rings.push_back(std::move(ring));
        }
        draw_.Push(std::move(op), total);
        break;
      }
      case kRectangle:
      case kEllipse:
      case kRoundRect: {
        // The list runs backwards, from the corner size to left. The corners stay 0 for plain
        // rectangles and ellipses, which do not store them.
        int16_t corner_h = 0, corner_w = 0, bottom, right, top, left;
        if (function == kRoundRect && (!p.I16(&corner_h) || !p.I16(&corner_w))) break;
        if (!p.I16(&bottom) || !p.I16(&right) || !p.I16(&top) || !p.I16(&left)) break;
        draw_.Box(function == kRectangle ? WmfOp::Kind::kRectangle
                  : function == kEllipse ? WmfOp::Kind::kEllipse
                                         : WmfOp::Kind::kRoundRect,
                  {left, top}, {right, bottom}, corner_w, corner_h);
        break;
      }
      case kArc:
      case kPie:
      case kChord: {
        int16_t v[8];
        bool ok = true;
        for (int16_t& x : v) ok = ok && p.I16(&x);
        if (!ok) break;
        // y end, x end, y start, x start, bottom, right, top, left
        draw_.Arc(function == kArc   ? WmfOp::Kind::kArc
                  : function == kPie ? WmfOp::Kind::kPie
                                     : WmfOp::Kind::kChord,
                  {v[7], v[6]}, {v[5], v[4]}, {v[3], v[2]}, {v[1], v[0]});
        break;
      }
      case kTextOut: {
        int16_t count, y, x;
        std::string_view text;
        if (!p.I16(&count) || count < 0 || !p.Bytes(static_cast<size_t>(count), &text)) break;
        // Strings are padded to an even length before the position: 5 characters are followed by
        // one filler byte. A failed skip needs no test, as the reads of y and x then fail too.
        if (count % 2 != 0) p.Skip(1);
        if (!p.I16(&y) || !p.I16(&x)) break;
        draw_.Text(text, {x, y}, false);
        break;
      }
      case kExtTextOut: {
        int16_t y, x, count;
        uint16_t options;
        std::string_view text;
        if (!p.I16(&y) || !p.I16(&x) || !p.I16(&count) || !p.U16(&options) || count < 0) break;
        if ((options & 0x0006) != 0 && !p.Skip(8)) break;  // opaque or clipping rectangle
        if (!p.Bytes(static_cast<size_t>(count), &text)) break;
        draw_.Text(text, {x, y}, false);
        break;
      }
      case format::kWmfStretchDib:
      case format::kWmfDibStretchBlt:
      case format::kWmfDibBitBlt: {
        uint32_t rop;
        uint16_t usage;
        int16_t v[8] = {};
        if (!p.U32(&rop)) break;
        if (function == format::kWmfStretchDib && !p.U16(&usage)) break;
        // DibBitBlt does not stretch and has no separate source size: 6 values instead of 8, which
        // moves the destination two places forward in the list. The source values are read to get
        // past them but not used; the bitmap is handed on whole with the destination box.
        const int n = function == format::kWmfDibBitBlt ? 6 : 8;
        bool ok = true;
        for (int i = 0; i < n; ++i) ok = ok && p.I16(&v[i]);
        if (!ok) break;
        // Destination: (x, y, w, h) from the end of the list.
        int32_t x, y, w, h;
        if (function == format::kWmfDibBitBlt) {
          h = v[2], w = v[3], y = v[4], x = v[5];
        } else {
          h = v[4], w = v[5], y = v[6], x = v[7];
        }
        std::string bitmap;
        if (!BitmapFileFromDib(p.rest(), &bitmap)) break;
        draw_.Bitmap(std::move(bitmap), {x, y}, {x + w, y + h});
        break;
      }
      default:
        break;
    }
  }

  void Finish() {
    draw_.drawing().window_origin = draw_.state().window_origin;
    draw_.drawing().window_extent = draw_.state().window_extent;
  }

  bool full() const { return draw_.full(); }
  void SetObjectCount(uint16_t n) {
    // A header count of 0 is taken as unknown and gives the full cap; 10 gives 10, and 10000 gives
    // 4096.
    object_limit_ = std::min<size_t>(n == 0 ? kMaxObjects : n, kMaxObjects);
  }
  // Must run before the first record: it writes the same state fields as the SetWindowOrg and
  // SetWindowExt records, which then override it.
  void SetDefaultWindow(WmfPoint origin, WmfPoint extent) {
    draw_.state().window_origin = origin;
    draw_.state().window_extent = extent;
  }

 private:
  // A new object takes the lowest free slot, as GDI hands them out.
  void Add(const GdiObject& slot) {
    // With slots 0, 1 and 2 in use and 1 deleted, the next object goes into 1. Appending it
    // instead would make later selects pick the wrong object.
    for (GdiObject& s : slots_) {
      if (s.kind == GdiObject::Kind::kFree) {
        s = slot;
        return;
      }
    }
    // At the limit the object is dropped, which keeps a file full of create records from growing
    // the list without end.
    if (slots_.size() < object_limit_) slots_.push_back(slot);
  }

  DrawingRecorder draw_;
  std::vector<GdiObject> slots_;
  size_t object_limit_ = kMaxObjects;
};

}  // namespace

bool ParseWmf(std::string_view wmf, WmfDrawing* out) {
  *out = WmfDrawing();
  Reader r(wmf);
  Parser parser(out);
  uint32_t key;
  if (!r.U32(&key)) return false;
  if (key == kPlaceableKey) {
    uint16_t handle;
    int16_t left, top, right, bottom;
    if (!r.U16(&handle) || !r.I16(&left) || !r.I16(&top) || !r.I16(&right) || !r.I16(&bottom) ||
        !r.Skip(8))
      return false;
    parser.SetDefaultWindow({left, top}, {right - left, bottom - top});
  } else {
    // There is no placeable header: the four bytes just read are the standard header's type and
    // size, so reading starts over.
    r = Reader(wmf);
  }
  uint16_t type, header_words, version, objects;
  uint32_t size_words;
  if (!r.U16(&type) || !r.U16(&header_words) || (type != 1 && type != 2) || header_words != 9)
    return false;
  // The standard header is 18 bytes, the 9 words checked above. size_words is read just to get
  // past it; the loop below goes by the bytes that are left.
  if (!r.U16(&version) || !r.U32(&size_words) || !r.U16(&objects) || !r.Skip(6)) return false;
  parser.SetObjectCount(objects);
  while (r.left() >= 6 && !parser.full()) {
    uint32_t words;
    uint16_t function;
    if (!r.U32(&words) || !r.U16(&function)) break;
    // `words` includes the 3-word header, so 5 words mean 4 bytes of parameters. Below 3 the
    // subtraction would wrap, and the product needs 64 bits because `words` can fill 32. A bad
    // size ends the loop, but the shapes read so far are kept and the result is still true.
    if (function == kEof || words < 3 || uint64_t{words} * 2 - 6 > r.left()) break;
    std::string_view params;
    r.Bytes(uint64_t{words} * 2 - 6, &params);
    parser.Record(function, Reader(params));
  }
  parser.Finish();
  return true;
}

}  // namespace orv::ole
