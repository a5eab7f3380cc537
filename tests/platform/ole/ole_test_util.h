// Helpers of the OLE tests: general fields read straight from the fixture
// tables' bytes, and small objects built by hand.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace orv::ole::testing {

// Supplies OLE tests with input bytes, either read from fixture tables or built by hand.
// GeneralFields loads a table and its memo file whole, finds the field, and follows each record's
// block pointer to a payload. The builders append little-endian values through Bytes and return
// plain strings, so their results nest: a DIB or metafile goes into Embedded, and that stream into
// FoxWrap. Sizes and offsets are computed from the strings passed in, so an inner part must be
// finished before it is wrapped.
inline std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads n bytes, at most 4, from the highest address down, so 34 12 gives 0x1234. The unsigned
// cast stops bytes above 0x7F from sign-extending, and at() throws past the end.
inline uint32_t Le(const std::string& s, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s.at(at + i));
  return v;
}
// The memo file stores its numbers big-endian, unlike the table, so block lengths need this
// reader.
inline uint32_t Be32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(s.at(at + i));
  return v;
}

// Payloads of the memo blocks a general field of the table points to, one per
// record (empty for a record without one); nullopt when the files are absent.
inline std::optional<std::vector<std::string>> GeneralFields(const std::string& dbf_path,
                                                             const std::string& fpt_path,
                                                             const std::string& field) {
  const auto dbf = ReadFile(dbf_path);
  const auto fpt = ReadFile(fpt_path);
  if (!dbf || !fpt) return std::nullopt;
  const uint32_t records = Le(*dbf, 4, 4), header = Le(*dbf, 8, 2), length = Le(*dbf, 10, 2);
  const uint32_t block =
      (static_cast<unsigned char>((*fpt)[6]) << 8) | static_cast<unsigned char>((*fpt)[7]);
  // Starts at 1 because the first byte of a record is its deletion flag.
  size_t offset = 1;
  size_t at = 32;
  bool found = false;
  // Field descriptors are 32 bytes each, follow the 32-byte file header and end at a carriage
  // return.
  for (; at + 32 <= header && (*dbf)[at] != '\r'; at += 32) {
    // The name is NUL-padded to 11 bytes; going through c_str() cuts the padding, which would
    // otherwise defeat the comparison.
    const std::string name = dbf->substr(at, 11).c_str();
    if (name == field) {
      found = true;
      break;
    }
    // Byte 16 of a descriptor is the field's width, so the sum of the widths passed over is the
    // wanted field's place in the record.
    offset += static_cast<unsigned char>((*dbf)[at + 16]);
  }
  if (!found) return std::nullopt;
  std::vector<std::string> out;
  for (uint32_t r = 0; r < records; ++r) {
    const uint32_t pointer = Le(*dbf, header + r * length + offset, 4);
    if (pointer == 0) {
      // The empty entry keeps out[r] matched to record r.
      out.emplace_back();
      continue;
    }
    // A block starts with a 4-byte type and a 4-byte length. With 64-byte blocks, pointer 10 gives
    // start 640, the length at 644 and the payload at 648.
    const size_t start = static_cast<size_t>(pointer) * block;
    out.push_back(fpt->substr(start + 8, Be32(*fpt, start + 4)));
  }
  return out;
}

// Little-endian byte builder.
class Bytes {
 public:
  Bytes& u16(uint32_t v) {
    s_.push_back(static_cast<char>(v & 0xFF));
    s_.push_back(static_cast<char>((v >> 8) & 0xFF));
    return *this;
  }
  // Low word first, so 0x00010002 becomes 02 00 01 00.
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& raw(const std::string& b) {
    s_ += b;
    return *this;
  }
  Bytes& cstr(const std::string& b) {
    s_ += b;
    s_.push_back('\0');
    return *this;
  }
  // Length-prefixed string, NUL counted.
  Bytes& lp(const std::string& b) {
    // An empty string is a bare zero length without a NUL, while "PBrush" is the length 7 followed
    // by 7 bytes.
    if (b.empty()) return u32(0);
    u32(static_cast<uint32_t>(b.size() + 1));
    return cstr(b);
  }
  const std::string& str() const { return s_; }
  size_t size() const { return s_.size(); }

 private:
  std::string s_;
};

// A 24-bit bottom-up DIB of w x h: pixel (x, y) from the top is `rgb(x, y)`.
template <typename F>
std::string Dib24(int w, int h, F rgb) {
  Bytes b;
  // The 40-byte BITMAPINFOHEADER; a positive height is what marks the rows as bottom-up.
  b.u32(40).u32(w).u32(h).u16(1).u16(24).u32(0).u32(0).u32(2835).u32(2835).u32(0).u32(0);
  std::string bits;
  // DIB rows are padded to a multiple of 4 bytes: 6 pixels take 18 bytes and get a stride of 20.
  const int stride = (w * 3 + 3) / 4 * 4;
  for (int row = h - 1; row >= 0; --row) {
    std::string line;
    for (int x = 0; x < w; ++x) {
      const uint32_t c = rgb(x, row);
      line.push_back(static_cast<char>(c & 0xFF));          // blue
      line.push_back(static_cast<char>((c >> 8) & 0xFF));   // green
      line.push_back(static_cast<char>((c >> 16) & 0xFF));  // red
    }
    line.resize(stride, '\0');
    bits += line;
  }
  return b.str() + bits;
}

// Puts the 14-byte file header in front of a DIB. The pixel offset assumes a 40-byte info header,
// and palette_bytes must count a palette already present in `dib`.
inline std::string BitmapFile(const std::string& dib, uint32_t palette_bytes = 0) {
  Bytes b;
  b.raw("BM").u32(static_cast<uint32_t>(14 + dib.size())).u32(0).u32(14 + 40 + palette_bytes);
  return b.str() + dib;
}

// FoxPro's object header in front of an OLE 1.0 stream.
inline std::string FoxWrap(const std::string& name, const std::string& klass,
                           const std::string& stream) {
  Bytes h;
  const uint32_t name_size = static_cast<uint32_t>(name.size() + 1),
                 class_size = static_cast<uint32_t>(klass.size() + 1);
  // The fixed part is 20 bytes, with the name at 20 and the class right after it. "Package" for
  // both gives sizes of 8, the class at 28 and a header of 36.
  const uint32_t header = 20 + name_size + class_size;
  h.u16(0x1C15)
      .u16(header)
      .u32(2)
      .u16(name_size)
      .u16(class_size)
      .u16(20)
      .u16(20 + name_size)
      .u16(0xFFFF)
      .u16(0xFFFF);
  h.cstr(name).cstr(klass);
  return h.str() + stream + std::string("\xC7\xAD\x05\xFE", 4);
}

// An embedded OLE 1.0 object with its native data and an optional presentation
// (`presentation_class` empty: none).
inline std::string Embedded(const std::string& klass, const std::string& native,
                            const std::string& presentation_class = "",
                            const std::string& presentation = "") {
  Bytes s;
  // Format 2 marks an embedded object; the two empty strings are its topic and item names.
  s.u32(0x0501)
      .u32(2)
      .lp(klass)
      .lp("")
      .lp("")
      .u32(static_cast<uint32_t>(native.size()))
      .raw(native);
  if (presentation_class.empty()) {
    // Format 0 says that no presentation follows.
    s.u32(0x0501).u32(0);
  } else {
    // The extent is 2000 x 1500 whatever the presentation itself declares, so a test that checks
    // the rendered size depends on these two numbers.
    s.u32(0x0501)
        .u32(5)
        .lp(presentation_class)
        .u32(2000)
        .u32(1500)
        .u32(static_cast<uint32_t>(presentation.size()));
    s.raw(presentation);
  }
  return s.str();
}

// Object Packager native data holding one file.
inline std::string Package(const std::string& label, const std::string& path,
                           const std::string& data) {
  Bytes p;
  p.u16(2)
      .cstr(label)
      .cstr(path)
      .u16(0)
      .u16(3)
      .lp(path)
      .u32(static_cast<uint32_t>(data.size()))
      .raw(data);
  return p.str();
}

// A Windows metafile built record by record.
class Wmf {
 public:
  // The 18-byte header, 9 words long. The total size and the largest record size stay 0, as
  // records are added later and nothing goes back to fill them in.
  Wmf() { body_.u16(1).u16(9).u16(0x300).u32(0).u16(8).u32(0).u16(0); }
  // `params` are 16-bit words.
  Wmf& rec(uint16_t function, std::vector<int> params) {
    // The size counts 16-bit words and includes its own two and the function's one: a rectangle
    // with 4 parameters has size 7.
    body_.u32(static_cast<uint32_t>(3 + params.size())).u16(function);
    // Negative values keep their low 16 bits, so -100 is stored as 0xFF9C.
    for (int p : params) body_.u16(static_cast<uint32_t>(p) & 0xFFFF);
    return *this;
  }
  // Metafile records hold their parameters in reverse of the GDI call, hence y before x and height
  // before width.
  Wmf& window(int x, int y, int w, int h) { return rec(0x020B, {y, x}).rec(0x020C, {h, w}); }
  Wmf& pen(int style, int width, uint32_t color) {
    return rec(0x02FA,
               {style, width, 0, static_cast<int>(color & 0xFFFF), static_cast<int>(color >> 16)});
  }
  Wmf& brush(int style, uint32_t color) {
    return rec(0x02FC, {style, static_cast<int>(color & 0xFFFF), static_cast<int>(color >> 16), 0});
  }
  // Slots are not named on creation: a new object takes the lowest free one, so a pen and then a
  // brush in a fresh metafile are 0 and 1.
  Wmf& select(int slot) { return rec(0x012D, {slot}); }
  Wmf& remove(int slot) { return rec(0x01F0, {slot}); }
  Wmf& rectangle(int left, int top, int right, int bottom) {
    return rec(0x041B, {bottom, right, top, left});
  }
  Wmf& text(int x, int y, const std::string& t) {
    std::vector<int> p{static_cast<int>(t.size())};
    // Packs two characters into a word, the first in the low byte, and pads an odd length with 0:
    // "Kar" becomes 0x614B, 0x0072.
    for (size_t i = 0; i < t.size(); i += 2)
      p.push_back(static_cast<unsigned char>(t[i]) |
                  (i + 1 < t.size() ? static_cast<unsigned char>(t[i + 1]) << 8 : 0));
    p.push_back(y);
    p.push_back(x);
    return rec(0x0521, p);
  }
  // Adds the end record to a copy, so more records can still be appended afterwards. The explicit
  // length keeps the NUL bytes.
  std::string str() const { return body_.str() + std::string("\x03\0\0\0\0\0", 6); }
  // As a METAFILEPICT presentation: mapping mode 8 (anisotropic) and its extent in HIMETRIC.
  std::string pict(int x_ext, int y_ext) const {
    Bytes b;
    b.u16(8).u16(static_cast<uint32_t>(x_ext)).u16(static_cast<uint32_t>(y_ext)).u16(0);
    return b.str() + str();
  }

 private:
  Bytes body_;
};

// An enhanced metafile built record by record; bounds (0, 0) .. (w - 1, h - 1).
class Emf {
 public:
  Emf(int w, int h) {
    Bytes head;
    // Bounds are inclusive, so a width of 100 is stored as 99; the frame further on takes 26 units
    // of 0.01 mm per pixel, here 2600.
    head.u32(1)
        .u32(88)
        .u32(0)
        .u32(0)
        .u32(static_cast<uint32_t>(w - 1))
        .u32(static_cast<uint32_t>(h - 1));
    head.u32(0).u32(0).u32(static_cast<uint32_t>(w * 26)).u32(static_cast<uint32_t>(h * 26));
    head.u32(0x464D4520).u32(0x10000).u32(0).u32(0).u16(8).u16(0);
    std::string s = head.str();
    // Zero-fills the remaining header fields up to the 88 bytes declared above.
    s.resize(88, '\0');
    body_.raw(s);
  }
  // `params` are 32-bit words.
  Emf& rec(uint32_t type, std::vector<uint32_t> params) {
    // Unlike in Wmf, the size is in bytes and includes the 8 of type and size.
    body_.u32(type).u32(static_cast<uint32_t>(8 + 4 * params.size()));
    for (uint32_t p : params) body_.u32(p);
    return *this;
  }
  // The caller picks the slot, starting from 1 because handle 0 stands for the metafile itself.
  Emf& brush(uint32_t slot, uint32_t color) { return rec(39, {slot, 0, color, 0}); }
  Emf& select(uint32_t slot) { return rec(37, {slot}); }
  Emf& rectangle(int l, int t, int r, int b) {
    return rec(43, {static_cast<uint32_t>(l), static_cast<uint32_t>(t), static_cast<uint32_t>(r),
                    static_cast<uint32_t>(b)});
  }
  // EXTTEXTOUTW of ASCII `text` at (x, y).
  Emf& text(int x, int y, const std::u16string& text) {
    // These 17 words precede the characters, which is why the string offset is 8 + 17 * 4 = 76
    // from the start of the record.
    std::vector<uint32_t> p = {0,
                               0,
                               0,
                               0,
                               1,
                               0,
                               0,
                               static_cast<uint32_t>(x),
                               static_cast<uint32_t>(y),
                               static_cast<uint32_t>(text.size()),
                               8 + 17 * 4,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0};
    // Two UTF-16 units share a word, the first in the low half; 3 units need 2 words.
    std::vector<uint32_t> words((text.size() + 1) / 2, 0);
    for (size_t i = 0; i < text.size(); ++i)
      words[i / 2] |= static_cast<uint32_t>(text[i]) << (16 * (i % 2));
    p.insert(p.end(), words.begin(), words.end());
    return rec(84, p);
  }
  std::string str() const {
    Bytes eof;
    eof.u32(14).u32(20).u32(0).u32(16).u32(20);
    return body_.str() + eof.str();
  }

 private:
  Bytes body_;
};

// Copies the bit pattern rather than converting the value: 1.0f gives 0x3F800000.
inline uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// A version 3 compound file (512-byte sectors) holding `streams` under the
// root: those under 4096 bytes in the mini stream, the others in sectors.
inline std::string CompoundFile(const std::vector<std::pair<std::string, std::string>>& streams) {
  constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
  // fat[i] describes sectors[i], so both must grow together. The first three sectors are reserved
  // here and filled in last.
  std::vector<uint32_t> fat = {0xFFFFFFFD, kEnd, kEnd};  // the FAT, the directory, the mini FAT
  std::vector<std::string> sectors(3, std::string(512, '\0'));
  std::vector<uint32_t> mini_fat;
  std::string mini_stream;
  std::vector<std::pair<uint32_t, uint32_t>> placed;  // start, size
  auto chain_sectors = [&](const std::string& data) {
    const uint32_t first = static_cast<uint32_t>(sectors.size());
    for (size_t at = 0; at < data.size(); at += 512) {
      std::string sector = data.substr(at, 512);
      sector.resize(512, '\0');
      sectors.push_back(sector);
      // The sector is already pushed, so sectors.size() is the index of the next one. 5000 bytes
      // placed from sector 3 fill 3 to 12, and entry 12 ends the chain.
      fat.push_back(at + 512 < data.size() ? static_cast<uint32_t>(sectors.size()) : kEnd);
    }
    return first;
  };
  for (const auto& [name, data] : streams) {
    if (data.size() < 4096) {
      const uint32_t first = static_cast<uint32_t>(mini_fat.size());
      for (size_t at = 0; at < data.size(); at += 64) {
        // Here the entry is not yet pushed, hence the + 1: a first stream of 100 bytes gives the
        // entries 1 and kEnd.
        mini_fat.push_back(at + 64 < data.size() ? static_cast<uint32_t>(mini_fat.size() + 1)
                                                 : kEnd);
        std::string unit = data.substr(at, 64);
        unit.resize(64, '\0');
        mini_stream += unit;
      }
      placed.push_back({data.empty() ? kEnd : first, static_cast<uint32_t>(data.size())});
    } else {
      placed.push_back({chain_sectors(data), static_cast<uint32_t>(data.size())});
    }
  }
  // Has to follow the loop, as the mini stream is complete only then; it is stored in ordinary
  // sectors and the root entry points to it.
  const uint32_t mini_start = mini_stream.empty() ? kEnd : chain_sectors(mini_stream);
  auto entry = [](const std::string& name, int type, uint32_t start, uint32_t size) {
    Bytes e;
    for (char c : name) e.u16(static_cast<unsigned char>(c));
    std::string s = e.str();
    s.resize(64, '\0');
    Bytes rest;
    // The name length is in bytes and counts the terminating NUL: 10 characters give 22.
    rest.u16(static_cast<uint32_t>((name.size() + 1) * 2))
        .raw(std::string(1, static_cast<char>(type)))
        .raw(std::string(1, '\1'));
    rest.u32(kFree).u32(kFree).u32(type == 5 ? 1 : kFree);
    s += rest.str();
    s.resize(116, '\0');
    Bytes tail;
    tail.u32(start).u32(size).u32(0);
    return s + tail.str();
  };
  std::string directory =
      entry("Root Entry", 5, mini_start, static_cast<uint32_t>(mini_stream.size()));
  for (size_t i = 0; i < streams.size(); ++i)
    directory += entry(streams[i].first, 2, placed[i].first, placed[i].second);
  // One sector holds four 128-byte entries, the root and at most three streams; the resize would
  // cut off more.
  directory.resize(512, '\0');
  sectors[1] = directory;
  Bytes mf;
  for (uint32_t v : mini_fat) mf.u32(v);
  std::string mini_fat_sector = mf.str();
  // Filling with 0xFF makes unused entries read as kFree. The single sector has room for 128
  // entries, or 8192 bytes of mini stream.
  mini_fat_sector.resize(512, '\xFF');
  sectors[2] = mini_fat_sector;
  Bytes f;
  for (uint32_t v : fat) f.u32(v);
  std::string fat_sector = f.str();
  fat_sector.resize(512, '\xFF');
  sectors[0] = fat_sector;
  Bytes h;
  h.raw(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)).raw(std::string(16, '\0'));
  // Sector sizes are powers of two: 9 for 512 bytes and 6 for 64.
  h.u16(0x3E).u16(3).u16(0xFFFE).u16(9).u16(6).raw(std::string(6, '\0'));
  h.u32(0).u32(1).u32(1).u32(0).u32(4096).u32(2).u32(1).u32(kEnd).u32(0);
  // The FAT's own sector number, 0, followed by 108 unused places, which brings the header to
  // exactly 512 bytes; sector n then starts at 512 * (n + 1).
  h.u32(0);
  for (int i = 1; i < 109; ++i) h.u32(kFree);
  std::string file = h.str();
  for (const std::string& s : sectors) file += s;
  return file;
}

}  // namespace orv::ole::testing
