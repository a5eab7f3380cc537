/*
 * Sends calendar dates to a Julian day number and to eight-character text and back, and checks how
 * a tagged value reports its kind, converts to double and compares. The empty date is the edge
 * case of both conversions: it stands for day 0 and for eight blanks.
 */
#include "platform/table/value.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(DateTest, JulianDayRoundTrips) {
  struct Case {
    Date date;
    int32_t jdn;
  };
  const Case cases[] = {
      {{2000, 1, 1}, 2451545},   {{1582, 10, 15}, 2299161}, {{1970, 1, 1}, 2440588},
      {{9999, 12, 31}, 5373484}, {{1, 1, 1}, 1721426},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.date.julian_day(), c.jdn) << c.date.to_dtos();
    EXPECT_EQ(Date::from_julian_day(c.jdn), c.date) << c.jdn;
  }
  EXPECT_EQ(Date{}.julian_day(), 0);
  EXPECT_TRUE(Date::from_julian_day(0).empty());
}

TEST(DateTest, DtosParsesAndRejects) {
  Date d;
  EXPECT_TRUE(Date::from_dtos("20240229", &d));
  EXPECT_EQ(d, (Date{2024, 2, 29}));
  EXPECT_EQ(d.to_dtos(), "20240229");
  EXPECT_TRUE(Date::from_dtos("        ", &d));
  EXPECT_TRUE(d.empty());
  EXPECT_EQ(d.to_dtos(), "        ");
  // February 29 exists in 2024 but not in 2023; the others fail on seven characters, dashes, year
  // 0 and month 13.
  for (const char* bad : {"20230229", "2024013", "2024-1-1", "00000101", "20241301"}) {
    EXPECT_FALSE(Date::from_dtos(bad, &d)) << bad;
    EXPECT_TRUE(d.empty()) << bad;
  }
}

TEST(ValueTest, KindsAndAccessors) {
  EXPECT_TRUE(Value().is_null());
  EXPECT_EQ(Value::text("a").as_text(), "a");
  EXPECT_EQ(Value::binary("\x01\x02").as_bytes(), "\x01\x02");
  EXPECT_EQ(Value::integer(-5).to_double(), -5.0);
  // Currency counts ten-thousandths, so 12345 is 1.2345. A logical has no numeric reading: even
  // true gives 0.0.
  EXPECT_EQ(Value::currency({12345}).to_double(), 1.2345);
  EXPECT_EQ(Value::logical(true).to_double(), 0.0);
  EXPECT_TRUE(Value::number(1).is_numeric());
  EXPECT_FALSE(Value::text("1").is_numeric());
  EXPECT_NE(Value::text("x"), Value::binary("x"));
  EXPECT_EQ(Value::binary("x").text_or_bytes(), "x");
  EXPECT_STREQ(kind_name(Value::date({}).kind()), "date");
}

}  // namespace
}  // namespace orv
