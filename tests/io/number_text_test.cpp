/*
 * Checks how numbers become text and back. FormatReal writes a Real into a caller's buffer of
 * kNumberTextCapacity in six-digit general notation and returns its length. ParseReal, ParseInt
 * and ParseIntIn accept only a whole token and leave their target unchanged when they refuse it.
 * Formatting, then parsing, then formatting again must give the same text for every finite and
 * infinite value, and NaN keeps its sign.
 */
#include "io/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace swarm {
namespace {

constexpr Real kInf = std::numeric_limits<Real>::infinity();
constexpr Real kNaN = std::numeric_limits<Real>::quiet_NaN();

// The buffer's size comes from kNumberTextCapacity, the size these tests use even for the largest
// Real. FormatReal's return value is the number of characters it wrote.
std::string Real6(Real v) {
  char buf[kNumberTextCapacity];
  return std::string(buf, FormatReal(v, buf));
}

// The form switches to an exponent once six significant digits no longer fit: 0.0001 stays plain
// while 0.00001 becomes 1e-05, and 1234567 becomes 1.23457e+06.
TEST(NumberText, RealsInGeneralNotationWithSixDigits) {
  const struct {
    Real value;
    const char* text;
  } cases[] = {
      {0.000012345L, "1.2345e-05"},
      {123.4567891L, "123.457"},
      {100.0L, "100"},
      {-0.642L, "-0.642"},
      {0.0001L, "0.0001"},
      {0.00001L, "1e-05"},
      {999999.0L, "999999"},
      {1234567.0L, "1.23457e+06"},
      {-0.0L, "-0"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNaN, "nan"},
      {-kNaN, "-nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(Real6(c.value), c.text) << c.text;
}

// Six digits lose precision, so the round trip is checked on the text and not on the value:
// 123.457 must read back to something that writes 123.457 again.
TEST(NumberText, EveryWrittenRealReadsBack) {
  const Real values[] = {123.457L,
                         -1.2345e-05L,
                         std::numeric_limits<Real>::max(),
                         std::numeric_limits<Real>::min(),
                         std::numeric_limits<Real>::denorm_min(),
                         -3.0e-4940L,
                         kInf,
                         -kInf};
  for (const Real v : values) {
    const std::string text = Real6(v);
    // Starts at 7 so that a parse reporting success without storing a value would still be caught.
    Real back = 7;
    ASSERT_TRUE(ParseReal(text, &back)) << text;
    EXPECT_EQ(Real6(back), text);
  }
  // NaN never equals itself, so it is checked by isnan and by its sign bit.
  for (const Real nan : {kNaN, -kNaN}) {
    Real back = 7;
    ASSERT_TRUE(ParseReal(Real6(nan), &back));
    EXPECT_TRUE(std::isnan(back));
    EXPECT_EQ(std::signbit(back), std::signbit(nan));
  }
}

TEST(NumberText, MalformedTokensLeaveTheTargetAlone) {
  // Each token must be consumed whole: 1.2.3, 1,5 and 12abc are refused rather than read up to the
  // first bad character. Exponents too large for a Real are refused as well.
  for (const char* token :
       {"", "abc", "1.2.3", "0x10", "1e", "--1", "+-1", "1e99999", "-1e99999", "1,5", "12abc"}) {
    Real r = 7;
    EXPECT_FALSE(ParseReal(token, &r)) << token;
    EXPECT_EQ(r, 7) << token;
  }
  // For int32_t, 2147483648 and -2147483649 are one past either end and are refused, as are reals
  // and a trailing space.
  for (const char* token : {"", "3.0", "1e3", "2147483648", "-2147483649", "x", "+", "7 "}) {
    int32_t i = 7;
    EXPECT_FALSE(ParseInt(token, &i)) << token;
    EXPECT_EQ(i, 7) << token;
  }
}

TEST(NumberText, AcceptsWhatAStreamWouldRead) {
  const struct {
    const char* token;
    Real value;
  } reals[] = {{"+5", 5}, {".5", 0.5L}, {"5.", 5}, {"1E3", 1000}, {"-0.642", -0.642L}, {"1e-99999", 0}};
  for (const auto& c : reals) {
    Real r = 7;
    ASSERT_TRUE(ParseReal(c.token, &r)) << c.token;
    EXPECT_EQ(r, c.value) << c.token;
  }
  int32_t i = 0;
  ASSERT_TRUE(ParseInt("-2147483648", &i));
  EXPECT_EQ(i, std::numeric_limits<int32_t>::min());
  ASSERT_TRUE(ParseInt("+700", &i));
  EXPECT_EQ(i, 700);
}

// Whole numbers within a range: never wrapped, never cut at the first bad character.
TEST(NumberText, IntegersInARangeAreRefusedNotWrapped) {
  struct Case {
    const char* token;
    int64_t lo, hi;
    bool ok;
    int64_t value;
  };
  constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
  const Case cases[] = {
      {"0", 0, 10, true, 0},
      {"10", 0, 10, true, 10},
      {"+7", 0, 10, true, 7},
      {"-1", -1, 10, true, -1},
      {"11", 0, 10, false, 0},
      {"-1", 0, 10, false, 0},
      {"4294967796", 3, 700, false, 0},  // 500 after a 32-bit wrap
      {"1099511627776", 3, 700, false, 0},
      {"9223372036854775807", kMin64, kMax64, true, kMax64},
      {"-9223372036854775808", kMin64, kMax64, true, kMin64},
      {"9223372036854775808", kMin64, kMax64, false, 0},
      {"99999999999999999999", kMin64, kMax64, false, 0},
      {"", 0, 10, false, 0},
      {"+", 0, 10, false, 0},
      {"+-1", -10, 10, false, 0},
      {" 5", 0, 10, false, 0},
      {"5 ", 0, 10, false, 0},
      {"5x", 0, 10, false, 0},
      {"0x10", 0, 100, false, 0},
      {"1e3", 0, 10000, false, 0},
      {"1.0", 0, 10, false, 0},
  };
  for (const Case& c : cases) {
    // -42 lies outside the expected values of every case, so any write to v on refusal shows up.
    int64_t v = -42;
    EXPECT_EQ(ParseIntIn(c.token, c.lo, c.hi, &v), c.ok) << "\"" << c.token << "\"";
    EXPECT_EQ(v, c.ok ? c.value : -42) << "\"" << c.token << "\"";
  }
  // RangeText writes a range as lo..hi with nothing between.
  EXPECT_EQ(RangeText(-1, 2147483647), "-1..2147483647");
}

}  // namespace
}  // namespace swarm
