/*
 * Checks that index nodes and tag headers survive encoding and decoding, and that damaged ones are
 * refused with an error. A leaf laid out as FoxPro writes it serves twice: it must decode to known
 * entries and encode back to the same bytes, and patched copies of it supply the damaged nodes.
 * Nodes built in memory go through Fits, EncodeNode and DecodeNode, where key length and fill byte
 * are passed separately and must be the same on both sides. Tag headers get a similar round trip,
 * followed by values outside their limits.
 */
#include "platform/table/cdx_format.h"

#include <gtest/gtest.h>

#include <cstring>

namespace orv::table::cdx {
namespace {

// The tag directory leaf of a FoxPro-written file (Northwind categories):
// two tag names, offsets 0xC00 and 0x600, the second key sharing 8 bytes.
std::string FoxProDirectoryLeaf() {
  // Entries grow from the front of the node and key text from its end. CATEGORYID fills the last
  // 10 bytes; the second key shares CATEGORY with it, so just its NM is stored, directly before.
  std::string b(kNodeSize, '\0');
  const unsigned char head[] = {0x03, 0x00, 0x02, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                0xff, 0xff, 0xd6, 0x01, 0xff, 0xff, 0x00, 0x00, 0x0f, 0x0f,
                                0x10, 0x04, 0x04, 0x03, 0x00, 0x0c, 0x00, 0x00, 0x06, 0x08};
  std::memcpy(b.data(), head, sizeof head);
  std::memcpy(b.data() + kNodeSize - 12, "NMCATEGORYID", 12);
  return b;
}

TEST(CdxFormatTest, DecodesAndReencodesAFoxProLeafByteForByte) {
  const std::string bytes = FoxProDirectoryLeaf();
  Node node;
  ASSERT_TRUE(DecodeNode(bytes.data(), 10, ' ', "dir", &node).ok());
  ASSERT_EQ(node.entries.size(), 2u);
  EXPECT_TRUE(node.leaf());
  EXPECT_TRUE(node.root());
  EXPECT_EQ(node.entries[0].key, "CATEGORYID");
  EXPECT_EQ(node.entries[0].recno, 0xC00u);
  EXPECT_EQ(node.entries[1].key, "CATEGORYNM");
  EXPECT_EQ(node.entries[1].recno, 0x600u);
  // The buffer starts zeroed like the sample, so the comparison of the whole node also covers the
  // gap between the entries and the key text.
  std::string again(kNodeSize, '\0');
  ASSERT_TRUE(EncodeNode(node, 10, ' ', again.data()));
  EXPECT_EQ(again, bytes);
}

TEST(CdxFormatTest, LeafRoundTripWithSharedPrefixesTrailingFillAndWideRecordNumbers) {
  struct Case {
    int key_length;
    char fill;
    // Full-width keys in ascending order, each with its record number. Keys holding zero bytes
    // need the explicit length 4, or the string would end at the first zero.
    std::vector<std::pair<std::string, uint32_t>> keys;
  };
  // Two entries share the key "AB    " and differ just in record number. 70000 does not fit in 16
  // bits, and 16777215 is the largest value of 24 bits. The last two cases are a single key of 240
  // bytes and a leaf without entries.
  const Case cases[] = {
      {6,
       ' ',
       {{"      ", 1},
        {"A     ", 7},
        {"AB    ", 3},
        {"AB    ", 9},
        {"ABC  D", 2},
        {"B     ", 70000}}},
      {4,
       '\0',
       {{std::string("\x80\0\0\1", 4), 1},
        {std::string("\x80\0\0\2", 4), 2},
        {std::string("\x80\0\1\0", 4), 16777215}}},
      {240, ' ', {{std::string(240, 'x'), 1}}},
      {12, ' ', {}},
  };
  for (const Case& c : cases) {
    Node node;
    node.attributes = kAttrLeaf;
    // One real sibling offset and one kNoNode, so both kinds of link are checked after the round
    // trip.
    node.left = 0x400;
    node.right = kNoNode;
    // The child offset is 0 because a leaf entry leads to a record, not to another node.
    for (const auto& [k, r] : c.keys) node.entries.push_back({k, r, 0});
    ASSERT_TRUE(Fits(node, c.key_length, c.fill));
    std::string bytes(kNodeSize, '\0');
    ASSERT_TRUE(EncodeNode(node, c.key_length, c.fill, bytes.data()));
    Node back;
    ASSERT_TRUE(DecodeNode(bytes.data(), c.key_length, c.fill, "n", &back).ok());
    EXPECT_EQ(back.left, 0x400u);
    EXPECT_EQ(back.right, kNoNode);
    ASSERT_EQ(back.entries.size(), node.entries.size());
    for (size_t i = 0; i < node.entries.size(); ++i) {
      EXPECT_EQ(back.entries[i].key, node.entries[i].key) << i;
      EXPECT_EQ(back.entries[i].recno, node.entries[i].recno) << i;
    }
  }
}

TEST(CdxFormatTest, InteriorRoundTripAndCapacity) {
  // The two keys are 240 times 'a' and 240 times 'b', with record numbers 1 and 2 and child
  // offsets 0x800 and 0xC00. Unlike a leaf entry, an interior entry must bring back its child
  // offset as well.
  Node node;
  for (uint32_t i = 0; i < 2; ++i)
    node.entries.push_back({std::string(240, static_cast<char>('a' + i)), i + 1, 0x400 * (i + 2)});
  std::string bytes(kNodeSize, '\0');
  ASSERT_TRUE(EncodeNode(node, 240, ' ', bytes.data()));  // two 240-byte keys fit
  Node back;
  ASSERT_TRUE(DecodeNode(bytes.data(), 240, ' ', "i", &back).ok());
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[1].child, 0xC00u);
  EXPECT_EQ(back.entries[1].recno, 2u);
  // A third 240-byte key needs 720 bytes for key text alone. Fits and EncodeNode must agree that
  // this is too much.
  node.entries.push_back(node.entries[0]);
  EXPECT_FALSE(Fits(node, 240, ' '));
  EXPECT_FALSE(EncodeNode(node, 240, ' ', bytes.data()));
}

TEST(CdxFormatTest, CorruptNodesAreErrorsNotCrashes) {
  struct Case {
    const char* what;
    // A plain function pointer is enough since the patches capture nothing; they work on the
    // string they are given.
    void (*patch)(std::string&);
    int key_length;
  };
  const Case cases[] = {
      {"too many leaf entries", [](std::string& b) { PutU16(b.data() + 2, 500); }, 10},
      {"too many interior entries",
       [](std::string& b) {
         // Clearing the attributes makes the node an interior one, so the count of 100 is judged
         // by the interior layout: 100 keys of 10 bytes are already 1000 bytes.
         PutU16(b.data(), 0);
         PutU16(b.data() + 2, 100);
       },
       10},
      {"zero bytes per entry", [](std::string& b) { b[23] = 0; }, 10},
      {"bit widths beyond the entry", [](std::string& b) { b[20] = 30; }, 10},
      {"duplicate count beyond the key",
       [](std::string& b) {
         b[26] = static_cast<char>(0xFF);
         b[29] = 0x0F;
       },
       10},
      {"key length that does not fit a node", [](std::string&) {}, 600},
      {"keys overlapping the entries",
       [](std::string& b) {
         // 160 entries of 3 bytes take 480 bytes after the 24-byte head and end at 504. That
         // leaves 8 bytes of the 512-byte node, fewer than one 10-byte key whose zeroed entry
         // claims no shared or trailing bytes.
         PutU16(b.data() + 2, 160);
         b[23] = 3;
         std::memset(b.data() + 24, 0, 480);
       },
       10},
  };
  for (const Case& c : cases) {
    std::string b = FoxProDirectoryLeaf();
    c.patch(b);
    Node node;
    // The name passed in must come back in the error text, so that a message tells which node is
    // damaged.
    const Status s = DecodeNode(b.data(), c.key_length, ' ', "node 0x400", &node);
    EXPECT_EQ(s.code(), Code::kCorrupt) << c.what;
    EXPECT_NE(s.text().find("node 0x400"), std::string::npos) << s.text();
  }
}

TEST(CdxFormatTest, TagHeaderRoundTripAndLimits) {
  TagHeader h;
  h.root = 0x1200;
  h.key_length = 240;
  h.options = kOptCompact | kOptCompound | kOptFor | kOptUnique;
  h.descending = true;
  h.expression = "UPPER(tclass)+UPPER(tname)";
  h.for_expression = ".NOT.DELETED()";
  std::string bytes(kTagHeaderSize, '\0');
  ASSERT_TRUE(h.EncodeTo(bytes.data()));
  // Pool offsets and lengths as FoxPro lays them out (FXUResults TCLNAME).
  EXPECT_EQ(GetU16(bytes.data() + 504), 27);
  // Lengths count a closing zero byte: the key expression has 26 characters and takes 27, the FOR
  // expression has 14 and takes 15. The key expression comes first at offset 0, so the FOR
  // expression starts at 27.
  EXPECT_EQ(GetU16(bytes.data() + 506), 15);
  EXPECT_EQ(GetU16(bytes.data() + 508), 0);
  EXPECT_EQ(GetU16(bytes.data() + 510), 27);
  TagHeader back;
  ASSERT_TRUE(TagHeader::DecodeFrom(bytes.data(), bytes.size(), "t", &back).ok());
  EXPECT_EQ(back.root, 0x1200u);
  EXPECT_EQ(back.key_length, 240);
  EXPECT_TRUE(back.descending);
  EXPECT_EQ(back.expression, h.expression);
  EXPECT_EQ(back.for_expression, h.for_expression);

  // An expression too long for the pool makes EncodeTo return false; it is not cut short.
  h.expression = std::string(600, 'x');
  EXPECT_FALSE(h.EncodeTo(bytes.data()));

  std::string bad = bytes;
  // One more than the key length of 240 that was accepted above.
  PutU16(bad.data() + 12, 241);
  EXPECT_EQ(TagHeader::DecodeFrom(bad.data(), bad.size(), "t", &back).code(), Code::kCorrupt);
  bad = bytes;
  PutU16(bad.data() + 508, 500);  // key expression runs past the pool
  PutU16(bad.data() + 510, 40);
  EXPECT_EQ(TagHeader::DecodeFrom(bad.data(), bad.size(), "t", &back).code(), Code::kCorrupt);
  // The bytes are valid here, but the stated size of 100 is shorter than a tag header.
  EXPECT_EQ(TagHeader::DecodeFrom(bytes.data(), 100, "t", &back).code(), Code::kCorrupt);
}

}  // namespace
}  // namespace orv::table::cdx
