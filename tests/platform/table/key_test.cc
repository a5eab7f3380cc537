/*
 * Checks the bytes that index keys are encoded to. Keys are compared as plain byte strings, so the
 * tests ask both that encoded keys sort as their values do and that chosen values give exact
 * bytes. Doubles and integers are checked first, then EncodeKey, which picks the encoding from a
 * KeyFormat, and last EncodeSeekKey, which may give a shorter key for a search.
 */
#include "platform/table/key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace orv::table {
namespace {

// The loop variable is unsigned so that bytes from 80 up print as two digits and aren't
// sign-extended.
std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X", c);
    out += b;
  }
  return out;
}

TEST(KeyTest, DoubleKeysSortAsTheNumbersAndDecodeBack) {
  const std::vector<double> sorted = {-std::numeric_limits<double>::infinity(),
                                      -1e300,
                                      -2.5,
                                      -1.0,
                                      -1e-300,
                                      0.0,
                                      1e-300,
                                      0.5,
                                      1.0,
                                      2.0,
                                      2450000.0,
                                      1e300,
                                      std::numeric_limits<double>::infinity()};
  for (size_t i = 0; i < sorted.size(); ++i) {
    const std::string k = EncodeDoubleKey(sorted[i]);
    ASSERT_EQ(k.size(), 8u);
    EXPECT_EQ(DecodeDoubleKey(k), sorted[i]);
    // Comparing neighbours is enough to prove the whole list sorted. std::string compares bytes as
    // unsigned, which is the order meant here.
    if (i > 0) {
      EXPECT_LT(EncodeDoubleKey(sorted[i - 1]), k) << sorted[i - 1] << " vs " << sorted[i];
    }
  }
  // Both zeros must share one key, or a search for one would miss the other.
  EXPECT_EQ(EncodeDoubleKey(-0.0), EncodeDoubleKey(0.0));
  EXPECT_EQ(Hex(EncodeDoubleKey(0.0)), "8000000000000000");
  // A positive number has its sign bit flipped: 3FF0... becomes BFF0....
  EXPECT_EQ(Hex(EncodeDoubleKey(1.0)), "BFF0000000000000");
  // A negative number has all its bits inverted: BFF0... becomes 400F.... Larger magnitudes then
  // sort lower.
  EXPECT_EQ(Hex(EncodeDoubleKey(-1.0)), "400FFFFFFFFFFFFF");
}

TEST(KeyTest, IntegerKeysAreBigEndianWithTheSignBitFlipped) {
  EXPECT_EQ(Hex(EncodeIntegerKey(1)), "80000001");  // as in the Northwind tags
  EXPECT_EQ(Hex(EncodeIntegerKey(0)), "80000000");
  // FFFFFFFF with the top bit flipped is 7FFFFFFF, just below the key of 0.
  EXPECT_EQ(Hex(EncodeIntegerKey(-1)), "7FFFFFFF");
  EXPECT_EQ(Hex(EncodeIntegerKey(std::numeric_limits<int32_t>::min())), "00000000");
  std::vector<int32_t> v = {-70000, -256, -1, 0, 1, 255, 256, 65536, 2147483647};
  for (size_t i = 1; i < v.size(); ++i)
    EXPECT_LT(EncodeIntegerKey(v[i - 1]), EncodeIntegerKey(v[i]));
}

TEST(KeyTest, EncodeKeyByFormat) {
  // The format gives type, total length and a flag for a leading marker byte, 80 for a value and
  // 00 for null, so nulls sort first. The marker counts in the length: "ab" in 4 bytes leaves room
  // for one blank.
  struct Case {
    Value value;
    KeyFormat format;
    std::string hex;
  };
  const Case cases[] = {
      {Value::text("ab"), {KeyType::kCharacter, 4, false}, "61622020"},
      {Value::text("abcdef"), {KeyType::kCharacter, 4, false}, "61626364"},
      {Value::text("ab"), {KeyType::kCharacter, 4, true}, "806162 20"},
      {Value(), {KeyType::kCharacter, 4, true}, "00202020"},
      {Value::integer(2), {KeyType::kInteger, 5, true}, "8080000002"},
      {Value(), {KeyType::kInteger, 5, true}, "0000000000"},
      {Value::number(2.0), {KeyType::kInteger, 4, false}, "80000002"},
      {Value::integer(1), {KeyType::kNumeric, 8, false}, "BFF0000000000000"},
      {Value::date(Date{2000, 1, 1}), {KeyType::kDate, 8, false}, ""},
      {Value::date(Date{}), {KeyType::kDate, 8, false}, "8000000000000000"},
      {Value::logical(true), {KeyType::kLogical, 1, false}, "54"},
      {Value::logical(false), {KeyType::kLogical, 1, false}, "46"},
  };
  for (const Case& c : cases) {
    std::string key;
    ASSERT_TRUE(EncodeKey(c.value, c.format, &key).ok());
    std::string want = c.hex;
    want.erase(std::remove(want.begin(), want.end(), ' '), want.end());
    // Where no hex is given, the expected key is the double key of the date's Julian day.
    if (want.empty()) want = Hex(EncodeDoubleKey(Date{2000, 1, 1}.julian_day()));
    EXPECT_EQ(Hex(key), want);
    EXPECT_EQ(key.size(), static_cast<size_t>(c.format.length));
  }
  std::string key;
  // A value whose type doesn't fit the key type is refused, not converted.
  EXPECT_EQ(EncodeKey(Value::text("x"), {KeyType::kNumeric, 8, false}, &key).code(),
            Code::kInvalidArgument);
  EXPECT_EQ(EncodeKey(Value::logical(true), {KeyType::kCharacter, 3, false}, &key).code(),
            Code::kInvalidArgument);
}

TEST(KeyTest, SeekKeysArePrefixesOnlyForInexactCharacterSeeks) {
  std::string k;
  ASSERT_TRUE(EncodeSeekKey(Value::text("ab"), {KeyType::kCharacter, 6, false}, false, &k).ok());
  // An inexact search keeps the key unpadded so that it can match longer keys starting with "ab".
  // The exact one below is blank-filled to the full 6 bytes.
  EXPECT_EQ(k, "ab");
  ASSERT_TRUE(EncodeSeekKey(Value::text("ab"), {KeyType::kCharacter, 6, false}, true, &k).ok());
  EXPECT_EQ(k, "ab    ");
  ASSERT_TRUE(
      EncodeSeekKey(Value::text("abcdefgh"), {KeyType::kCharacter, 6, false}, false, &k).ok());
  EXPECT_EQ(k, "abcdef");
  ASSERT_TRUE(EncodeSeekKey(Value::text("ab"), {KeyType::kCharacter, 6, true}, false, &k).ok());
  // The literal is split because a hex escape takes all the hex digits that follow, and "a" and
  // "b" are hex digits.
  EXPECT_EQ(k,
            "\x80"
            "ab");
  // A number has no useful prefix, so even an inexact search gets all 4 bytes.
  ASSERT_TRUE(EncodeSeekKey(Value::integer(7), {KeyType::kInteger, 4, false}, false, &k).ok());
  EXPECT_EQ(Hex(k), "80000007");
}

}  // namespace
}  // namespace orv::table
