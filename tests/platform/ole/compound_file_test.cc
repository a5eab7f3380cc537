/*
 * Checks the compound file reader on containers built in memory. The first two tests compare the
 * streams read back with the bytes put in, for a whole file and for damaged ones. The last wraps
 * storages as the native data of embedded objects and checks what DecodeGeneralField picks out of
 * their streams: a picture, a text, a drawing or nothing.
 */
#include "platform/ole/compound_file.h"

#include <gtest/gtest.h>

#include "ole_test_util.h"
#include "platform/ole/ole_object.h"

namespace orv::ole {
namespace {

using namespace orv::ole::testing;

// Byte i is seed + 7 * i, cut to eight bits, so neighbouring bytes differ: seed 'a' (97) gives 97,
// 104, 111.
std::string Filled(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

TEST(ReadCompoundFile, ReadsMiniAndRegularStreams) {
  // Streams under 4096 bytes live in mini sectors of 64 bytes and larger ones in regular sectors,
  // so 150 and 5000 bytes take both paths.
  const std::string small = Filled(150, 'a'), big = Filled(5000, 'b');
  const std::string file =
      CompoundFile({{"\x01Ole10Native", small}, {"CONTENTS", big}, {"Empty", ""}});
  std::vector<CompoundStream> streams;
  ASSERT_TRUE(ReadCompoundFile(file, &streams));
  ASSERT_EQ(streams.size(), 3u);
  EXPECT_EQ(streams[0].name, "\x01Ole10Native");
  EXPECT_EQ(streams[0].data, small);  // three mini sectors
  EXPECT_EQ(streams[1].name, "CONTENTS");
  EXPECT_EQ(streams[1].data, big);  // ten regular sectors
  EXPECT_TRUE(streams[2].data.empty());
}

TEST(ReadCompoundFile, BrokenFilesAreRefusedOrCut) {
  const std::string big = Filled(5000, 'c');
  const std::string good = CompoundFile({{"CONTENTS", big}});
  std::vector<CompoundStream> streams;
  // A FAT entry pointing back at its own sector: the chain loops.
  std::string looped = good;
  // The header fills the first 512 bytes and the FAT follows it here, four little-endian bytes an
  // entry, so entry 3 is at offset 524. The reader must drop the looping stream yet still accept
  // the file.
  looped[512 + 4 * 3] = 3;  // sector 3 (the stream's first) -> 3
  looped[512 + 4 * 3 + 1] = looped[512 + 4 * 3 + 2] = looped[512 + 4 * 3 + 3] = 0;
  ASSERT_TRUE(ReadCompoundFile(looped, &streams));
  EXPECT_TRUE(streams.empty());
  // Every cut of the file: no read past the cut, and never a wrong stream.
  for (size_t cut = 0; cut < good.size(); cut += 97) {
    const std::string prefix = good.substr(0, cut);
    if (ReadCompoundFile(prefix, &streams)) {
      for (const CompoundStream& s : streams) EXPECT_EQ(s.data, big);
    }
  }
  std::string bad_shift = good;
  // Offset 30 holds the sector size as a power of two; 20 would mean sectors of 1 MiB.
  bad_shift[30] = 20;
  EXPECT_FALSE(ReadCompoundFile(bad_shift, &streams));
}

// OLE 2 objects keep a storage in their native data.
TEST(DecodeGeneralField, ShowsWhatAStorageHolds) {
  const std::string dib = Dib24(3, 2, [](int, int) { return 0x00FF00u; });
  auto sized = [](const std::string& data) {
    Bytes b;
    b.u32(static_cast<uint32_t>(data.size())).raw(data);
    return b.str();
  };
  // The clipboard format is the second word and the extent, 2540 x 1270, comes last before the
  // data length.
  auto ole_pres = [](uint32_t format, const std::string& data) {
    Bytes b;
    b.u32(0xFFFFFFFF).u32(format).u32(4).u32(1).u32(0xFFFFFFFF).u32(0).u32(0).u32(2540).u32(1270);
    b.u32(static_cast<uint32_t>(data.size())).raw(data);
    return b.str();
  };
  const std::string drawing = Wmf().window(0, 0, 10, 10).rectangle(0, 0, 5, 5).str();
  struct Case {
    const char* what;
    const char* klass;
    std::string storage;
    Content content;
    Source source;
  };
  const Case cases[] = {
      {"bitmap in the OLE 1 emulation stream", "Paint.Picture",
       CompoundFile({{"\x01Ole10Native", sized(BitmapFile(dib))}}), Content::kPicture,
       Source::kNative},
      {"OLE 2 package", "Package",
       CompoundFile({{"\x01Ole10Native", sized(Package("a.txt", "C:\\a.txt", "Olaf"))}}),
       Content::kText, Source::kNative},
      {"DIB presentation", "Word.Document.8",
       CompoundFile({{"WordDocument", Filled(300, 'w')}, {"\x02OlePres000", ole_pres(8, dib)}}),
       Content::kPicture, Source::kPresentation},
      {"metafile presentation", "Visio.Drawing.11",
       CompoundFile({{"\x02OlePres000", ole_pres(3, drawing)}}), Content::kDrawing,
       Source::kPresentation},
      {"image contents", "MSPhotoEd.3", CompoundFile({{"CONTENTS", BitmapFile(dib)}}),
       Content::kPicture, Source::kNative},
      {"nothing to show", "Excel.Sheet.8", CompoundFile({{"Workbook", Filled(700, 'x')}}),
       Content::kNone, Source::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OleObject object;
    ASSERT_TRUE(
        DecodeGeneralField(FoxWrap("Object", c.klass, Embedded(c.klass, c.storage)), &object).ok());
    EXPECT_EQ(object.class_name, c.klass);
    EXPECT_EQ(object.content, c.content);
    EXPECT_EQ(object.source, c.source);
    // Every picture case is built from the same 3 x 2 DIB, so one size check serves them all.
    if (c.content == Content::kPicture) {
      int w = 0, h = 0;
      ASSERT_TRUE(ImageFileSize(object.picture, &w, &h));
      EXPECT_EQ(w, 3);
      EXPECT_EQ(h, 2);
    }
  }
  // cases[2] is the DIB presentation, picked by its place in the table. The extent comes from the
  // presentation stream's header, not from the bitmap.
  OleObject presentation;
  ASSERT_TRUE(DecodeGeneralField(FoxWrap("Object", "Word.Document.8",
                                         Embedded("Word.Document.8", cases[2].storage)),
                                 &presentation)
                  .ok());
  EXPECT_EQ(presentation.extent_x, 2540);
  EXPECT_EQ(presentation.extent_y, 1270);
}

}  // namespace
}  // namespace orv::ole
