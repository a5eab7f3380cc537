/*
 * Decodes general fields to the picture, text or drawing they can show, first from fixture tables
 * and then from fields assembled byte by byte. The hand-made fields nest three layers: an outer
 * header with object and class name, an OLE 1.0 stream, and the native data with an optional
 * presentation. Malformed and truncated fields are made by patching or cutting a good one, so
 * their offsets depend on that layout. Two further tests go straight to the helpers that turn a
 * metafile or a bare DIB into a bitmap file.
 */
#include "platform/ole/ole_object.h"

#include <gtest/gtest.h>

#include "ole_test_util.h"

namespace orv::ole {
namespace {

using namespace orv::ole::testing;

const std::string kFixtures = ORV_FIXTURES_DIR;

// Locates one general field column and gives the pixel size that each filled record in it must
// decode to.
struct FixtureCase {
  const char* folder;
  const char* table;
  const char* memo;
  const char* field;
  const char* class_name;
  int width;
  int height;
};

// The general fields of the fixtures hold Paintbrush bitmaps (embedded, no
// presentation); each record's object decodes to its bitmap.
const FixtureCase kFixtureCases[] = {
    {"nw-categories", "categories.dbf", "categories.fpt", "PICTURE", "Paint.Picture", 172, 120},
    {"tt-category", "category.dbf", "category.fpt", "PICTURE", "PBrush", 172, 120},
    {"tt-employee", "employee.dbf", "employee.fpt", "PHOTO", "PBrush", 192, 223},
};

TEST(DecodeGeneralField, FixtureBitmapsDecodeToTheirSize) {
  for (const FixtureCase& c : kFixtureCases) {
    SCOPED_TRACE(c.folder);
    const std::string dir = kFixtures + "/" + c.folder + "/";
    const auto fields = GeneralFields(dir + c.table, dir + c.memo, c.field);
    // Skipping leaves the whole test, so one missing table also ends the checks for the tables
    // after it.
    if (!fields) GTEST_SKIP() << "fixture tables not found under " << kFixtures;
    int decoded = 0;
    for (size_t r = 0; r < fields->size(); ++r) {
      if ((*fields)[r].empty()) continue;  // the deleted blank record of nw-categories
      SCOPED_TRACE(r + 1);
      OleObject object;
      const Status status = DecodeGeneralField((*fields)[r], &object);
      ASSERT_TRUE(status.ok()) << status.ToString();
      EXPECT_EQ(object.content, Content::kPicture);
      EXPECT_EQ(object.source, Source::kNative);
      EXPECT_EQ(object.format_id, 2u);
      int w = 0, h = 0;
      ASSERT_TRUE(ImageFileSize(object.picture, &w, &h));
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
      // The bitmap file is trimmed to what its header declares.
      EXPECT_EQ(object.picture.substr(0, 2), "BM");
      // Bytes 2 to 5 of a bitmap file hold its total size, lowest byte first.
      EXPECT_EQ(Le(object.picture, 2, 4), object.picture.size());
      ++decoded;
    }
    // Keeps the test from passing when nearly all records come out empty.
    EXPECT_GE(decoded, 8);
  }
}

TEST(DecodeGeneralField, FixtureNamesComeFromTheHeader) {
  const std::string dir = kFixtures + "/";
  const auto nw = GeneralFields(dir + "nw-categories/categories.dbf",
                                dir + "nw-categories/categories.fpt", "PICTURE");
  const auto tt =
      GeneralFields(dir + "tt-employee/employee.dbf", dir + "tt-employee/employee.fpt", "PHOTO");
  if (!nw || !tt) GTEST_SKIP() << "fixture tables not found under " << kFixtures;
  OleObject object;
  ASSERT_TRUE(DecodeGeneralField(nw->at(0), &object).ok());
  EXPECT_EQ(object.object_name, "Bitmap Image");
  EXPECT_EQ(object.class_name, "Paint.Picture");
  // Records count from zero here, so this is the eleventh of the table; at() throws if there are
  // fewer.
  ASSERT_TRUE(DecodeGeneralField(tt->at(10), &object).ok());  // the one named "Paintbrush"
  EXPECT_EQ(object.object_name, "Paintbrush");
  EXPECT_EQ(object.class_name, "PBrush");
}

// What each kind of object shows, built by hand.
TEST(DecodeGeneralField, ShowsWhatCanBeShownWithoutTheProgram) {
  const std::string dib =
      Dib24(5, 3, [](int x, int y) { return static_cast<uint32_t>(x * 40 << 16 | y * 80); });
  // The length is spelled out because the string contains zero bytes. It stops after the IHDR
  // fields, which are enough to read the size: width 7 and height 9, both big-endian.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x07\0\0\0\x09\x08\x02\0\0\0", 29);
  // A metafile whose only drawing is a STRETCHDIB record carrying `dib`.
  Bytes wmf;
  wmf.u16(1).u16(9).u16(0x300).u32(0).u16(0).u32(0).u16(0);
  // The record length counts 16-bit words: 3 for length and function, 11 for the parameters before
  // the bitmap, then the bitmap. A 5 x 3 DIB has rows padded to 16 bytes, so 40 + 48 = 88 bytes,
  // and the length is 3 + 11 + 44 = 58. Row padding to four bytes keeps the DIB size even, which
  // the halving needs.
  wmf.u32(static_cast<uint32_t>(3 + 11 + dib.size() / 2)).u16(0x0F43).u32(0xCC0020).u16(0);
  for (int i = 0; i < 8; ++i) wmf.u16(0);
  wmf.raw(dib).u32(3).u16(0);
  Bytes metafilepict;
  // Eight bytes of mapping mode, extents and handle stand in front of the metafile.
  metafilepict.u16(8).u16(2000).u16(1500).u16(0).raw(wmf.str());
  // A 1-bit device-dependent bitmap, 8 x 2.
  Bytes ddb;
  // Rows of a device-dependent bitmap are padded to 16 bits, so 8 pixels at one bit each take two
  // bytes, the second being padding: F0 00, then 0F 00.
  ddb.u16(0)
      .u16(8)
      .u16(2)
      .u16(2)
      .raw(std::string("\x01\x01", 2))
      .raw(std::string("\xF0\0\x0F\0", 4));

  // Width and height are compared for pictures only; other cases leave them zero. The class name
  // expected is the outer header's where there is one: the first case wraps a PBrush stream under
  // Paint.Picture.
  struct Case {
    const char* what;
    std::string field;
    Content content;
    Source source;
    const char* class_name;
    int width;
    int height;
    const char* file_name;
  };
  // The cases that expect a presentation carry native data that cannot be shown, which leaves the
  // presentation as the source.
  const Case cases[] = {
      {"bitmap object with a bare DIB",
       FoxWrap("Bitmap Image", "Paint.Picture", Embedded("PBrush", dib)), Content::kPicture,
       Source::kNative, "Paint.Picture", 5, 3, ""},
      {"packaged picture",
       FoxWrap("Package", "Package", Embedded("Package", Package("a.png", "C:\\pics\\a.png", png))),
       Content::kPicture, Source::kNative, "Package", 7, 9, "a.png"},
      {"packaged bitmap",
       FoxWrap("Package", "Package",
               Embedded("Package", Package("b.bmp", "b.bmp", BitmapFile(dib)))),
       Content::kPicture, Source::kNative, "Package", 5, 3, "b.bmp"},
      {"packaged text",
       FoxWrap("Package", "Package",
               Embedded("Package", Package("n.txt", "D:\\n.txt", "Born 1901"))),
       Content::kText, Source::kNative, "Package", 0, 0, "n.txt"},
      {"packaged other file",
       FoxWrap("Package", "Package", Embedded("Package", Package("x.doc", "x.doc", "\xD0\xCF"))),
       Content::kNone, Source::kNone, "Package", 0, 0, "x.doc"},
      {"unknown class with a DIB presentation",
       FoxWrap("Document", "Word.Document.8",
               Embedded("Word.Document.8", "\xD0\xCF\x11\xE0 private", "DIB", dib)),
       Content::kPicture, Source::kPresentation, "Word.Document.8", 5, 3, ""},
      {"metafile presentation with a bitmap",
       FoxWrap("Chart", "MSGraph.Chart.8",
               Embedded("MSGraph.Chart.8", "private", "METAFILEPICT", metafilepict.str())),
       Content::kPicture, Source::kPresentation, "MSGraph.Chart.8", 5, 3, ""},
      {"bitmap presentation",
       FoxWrap("Pic", "Some.Picture", Embedded("Some.Picture", "private", "BITMAP", ddb.str())),
       Content::kPicture, Source::kPresentation, "Some.Picture", 8, 2, ""},
      {"unknown class, nothing cached",
       FoxWrap("Sheet", "Excel.Sheet.8", Embedded("Excel.Sheet.8", "private")), Content::kNone,
       Source::kNone, "Excel.Sheet.8", 0, 0, ""},
      {"bare OLE 1.0 stream", Embedded("PBrush", BitmapFile(dib)), Content::kPicture,
       Source::kNative, "PBrush", 5, 3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OleObject object;
    const Status status = DecodeGeneralField(c.field, &object);
    ASSERT_TRUE(status.ok()) << status.ToString();
    EXPECT_EQ(object.content, c.content);
    EXPECT_EQ(object.source, c.source);
    EXPECT_EQ(object.class_name, c.class_name);
    EXPECT_EQ(object.file_name, c.file_name);
    if (c.content == Content::kPicture) {
      int w = 0, h = 0;
      ASSERT_TRUE(ImageFileSize(object.picture, &w, &h));
      EXPECT_EQ(w, c.width);
      EXPECT_EQ(h, c.height);
    }
  }
  OleObject text;
  // cases[3] is the packaged text, picked by its place in the table, so a case inserted before it
  // shifts this index.
  ASSERT_TRUE(DecodeGeneralField(cases[3].field, &text).ok());
  EXPECT_EQ(text.text, "Born 1901");

  // A metafile that draws shapes and text is kept as a drawing; one that draws
  // nothing shows the placeholder.
  const std::string drawing =
      Wmf().window(0, 0, 100, 100).rectangle(0, 0, 50, 100).text(10, 10, "Ann").pict(2540, 2540);
  OleObject vector;
  ASSERT_TRUE(DecodeGeneralField(FoxWrap("Drawing", "Draw.1",
                                         Embedded("Draw.1", "private", "METAFILEPICT", drawing)),
                                 &vector)
                  .ok());
  EXPECT_EQ(vector.content, Content::kDrawing);
  EXPECT_EQ(vector.source, Source::kPresentation);
  EXPECT_TRUE(vector.has_vector_presentation);
  ASSERT_EQ(vector.drawing.ops.size(), 2u);
  EXPECT_EQ(vector.drawing.ops[1].text, "Ann");
  OleObject blank;
  // The only record moves the current position, which adds no operation to the drawing.
  ASSERT_TRUE(DecodeGeneralField(FoxWrap("Drawing", "Draw.1",
                                         Embedded("Draw.1", "private", "METAFILEPICT",
                                                  Wmf().rec(0x0214, {5, 5}).pict(100, 100))),
                                 &blank)
                  .ok());
  EXPECT_EQ(blank.content, Content::kNone);
}

TEST(DecodeGeneralField, EnhancedMetafileWithABitmap) {
  const std::string dib = Dib24(4, 6, [](int, int) { return 0x123456u; });
  // A 24-bit DIB needs no palette, so its pixels begin right after the 40-byte header.
  const std::string bmi = dib.substr(0, 40), bits = dib.substr(40);
  Bytes emf;
  // EMR_HEADER: type, size 88, bounds, frame, signature " EMF" at 40, then the rest.
  emf.u32(1).u32(88);
  // Type and size take 8 bytes and these zeros 32, which brings the signature to offset 40.
  for (int i = 0; i < 8; ++i) emf.u32(0);
  emf.u32(0x464D4520).u32(0x10000).u32(0).u32(3).u16(0).u16(0);
  while (emf.size() < 88) emf.u32(0);
  // EMR_STRETCHDIBITS: header 80 bytes, then the BITMAPINFO and the bits.
  const uint32_t size = static_cast<uint32_t>(80 + bmi.size() + bits.size());
  // Rows of 4 pixels at 24 bits take 12 bytes, so the record is 80 + 40 + 72 = 192 bytes long.
  emf.u32(81).u32(size);
  // Bounds, positions and source size stay zero. They fill bytes 8 to 47, so the offsets written
  // next must start at byte 48.
  for (int i = 0; i < 4 + 6; ++i) emf.u32(0);
  // Offsets count from the start of the record: the BITMAPINFO at 80 and the pixels at 80 + 40 =
  // 120.
  emf.u32(80)
      .u32(40)
      .u32(120)
      .u32(static_cast<uint32_t>(bits.size()))
      .u32(0)
      .u32(0xCC0020)
      .u32(4)
      .u32(6);
  emf.raw(bmi).raw(bits);
  emf.u32(14).u32(20).u32(0).u32(16).u32(20);
  std::string picture;
  ASSERT_TRUE(BitmapFileFromMetafile(emf.str(), &picture));
  int w = 0, h = 0;
  ASSERT_TRUE(ImageFileSize(picture, &w, &h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 6);
}

// Malformed fields: reported as corrupt (or shown as nothing), never read past their end.
TEST(DecodeGeneralField, MalformedFieldsAreRefused) {
  const std::string dib = Dib24(5, 3, [](int, int) { return 0u; });
  const std::string good = FoxWrap("Bitmap Image", "Paint.Picture", Embedded("PBrush", dib));
  // Overwrites bytes in place, so the length and all later offsets stay as they were. Values with
  // zero bytes need a std::string of explicit length, or they would end at the first zero.
  auto patched = [&](size_t at, const std::string& bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  // Start of the OLE stream: 20 fixed header bytes, then "Bitmap Image" and "Paint.Picture", each
  // with its closing zero, 20 + 13 + 14 = 47.
  const size_t stream = 20 + 13 + 14;
  // corrupt separates a broken field from a readable one whose bitmap cannot be used; the latter
  // returns an ok status and shows nothing.
  struct Case {
    const char* what;
    std::string field;
    bool corrupt;
  };
  // Counted from the stream start, the format id is at 4, the class name length at 8, "PBrush"
  // with its zero at 12, the native size at 27 and the native data at 31. The last two cases reach
  // into the DIB header there, with the width at 4 and the bits per pixel at 14.
  const Case cases[] = {
      {"empty", "", true},
      {"no header, no picture", "hello world", true},
      {"header size past the end", patched(2, std::string("\xFF\x7F", 2)), true},
      {"header size below the fixed part", patched(2, std::string("\x04\x00", 2)), true},
      {"unknown OLE format id", patched(stream + 4, std::string("\x09\0\0\0", 4)), true},
      {"class name longer than the field", patched(stream + 8, std::string("\xFF\xFF\0\0", 4)),
       true},
      {"native size past the end",
       patched(stream + 8 + 4 + 7 + 8, std::string("\xFF\xFF\xFF\x0F", 4)), true},
      {"bitmap width absurd",
       patched(stream + 8 + 4 + 7 + 12 + 4, std::string("\xFF\xFF\xFF\x7F", 4)), false},
      {"bitmap bits per pixel invalid",
       patched(stream + 8 + 4 + 7 + 12 + 14, std::string("\x07\x00", 2)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OleObject object;
    const Status status = DecodeGeneralField(c.field, &object);
    EXPECT_EQ(!status.ok(), c.corrupt) << status.ToString();
    EXPECT_EQ(object.content, Content::kNone);
    EXPECT_TRUE(object.picture.empty());
  }
  // The class name read before a fault is kept for the placeholder.
  OleObject object;
  // cases[6] is the oversized native data. The name expected is the outer header's, not the PBrush
  // of the stream inside.
  EXPECT_FALSE(DecodeGeneralField(cases[6].field, &object).ok());
  EXPECT_EQ(object.class_name, "Paint.Picture");
}

// Every cut of a real object decodes without reading past the cut, and only
// the whole object shows its picture.
TEST(DecodeGeneralField, EveryTruncationIsSafe) {
  const std::string dib = Dib24(9, 7, [](int x, int y) { return static_cast<uint32_t>(x * y); });
  const std::string good =
      FoxWrap("Bitmap Image", "Paint.Picture", Embedded("PBrush", BitmapFile(dib), "DIB", dib));
  // Steps back from the end of the field over the presentation: its fixed parts, "DIB" with its
  // zero, and the bitmap. Cuts before this point must show nothing; later ones are only decoded,
  // with no demand on the content.
  const size_t picture_end = good.size() - 4 - (8 + 4 + 4 + 12 + dib.size());
  for (size_t cut = 0; cut < good.size(); ++cut) {
    OleObject object;
    const std::string prefix = good.substr(0, cut);  // its own allocation: ASan sees overreads
    (void)DecodeGeneralField(prefix, &object);
    if (cut < picture_end) {
      EXPECT_EQ(object.content, Content::kNone) << cut;
    }
  }
}

TEST(BitmapFileFromDib, RefusesShortAndOddHeaders) {
  const std::string dib = Dib24(3, 3, [](int, int) { return 0u; });
  std::string out;
  EXPECT_TRUE(BitmapFileFromDib(dib, &out));
  // A 14-byte file header goes in front of the DIB, so the pixel offset stored at byte 10 is 14 +
  // 40 = 54.
  EXPECT_EQ(out.size(), 14 + dib.size());
  EXPECT_EQ(Le(out, 10, 4), 54u);
  EXPECT_FALSE(BitmapFileFromDib(dib.substr(0, dib.size() - 1), &out));  // bits short by a byte
  // Thirty bytes do not even hold the 40-byte header.
  EXPECT_FALSE(BitmapFileFromDib(dib.substr(0, 30), &out));
  std::string odd = dib;
  odd[0] = 41;  // header size no version has
  EXPECT_FALSE(BitmapFileFromDib(odd, &out));
  std::string palette_too_big = dib;
  // The palette colour count starts at offset 32, lowest byte first, so two ones make 0x0101.
  palette_too_big[32] = '\x01';
  palette_too_big[33] = '\x01';  // 257 colours
  EXPECT_FALSE(BitmapFileFromDib(palette_too_big, &out));
}

}  // namespace
}  // namespace orv::ole
