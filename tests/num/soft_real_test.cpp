// The software extended real equals the x87 hardware to the bit: random operands of
// every kind for each operation (the long run is `make real-soak`), and a table of
// the values where formats go wrong, taken in every pair.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "num/decimal.h"
#include "num/real_fields.h"
#include "num/real_ops.h"
#include "support/real_check.h"

namespace swarm {
namespace {

using realcheck::Op;

class RandomOperands : public ::testing::TestWithParam<Op> {};

TEST_P(RandomOperands, MatchTheHardware) {
  // glibc's own decimal conversions build big numbers for the far exponents: fewer of them.
  const uint64_t count = GetParam() == Op::Format || GetParam() == Op::Parse ? 50000 : 200000;
  const realcheck::Result r = realcheck::Check(GetParam(), count, 20261216);
  EXPECT_EQ(r.Checked, count);
  EXPECT_EQ(r.Mismatches, 0u) << r.First;
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, RandomOperands,
                         ::testing::Values(Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Sqrt, Op::Compare, Op::FromInt,
                                           Op::ToInt, Op::FromDouble, Op::ToDouble, Op::ToFloat, Op::Floor,
                                           Op::Format, Op::Parse),
                         [](const auto& info) {
                           std::string n = realcheck::Name(info.param);
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

// Zeros of both signs, the smallest and largest denormals and normals, the largest
// finite value, values one unit either side of powers of two, halfway values,
// infinities and NaNs of both signs, quiet and signalling, with different payloads.
std::vector<long double> EdgeValues() {
  const long double tiny = std::numeric_limits<long double>::denorm_min();
  const long double minNormal = std::numeric_limits<long double>::min();
  const long double max = std::numeric_limits<long double>::max();
  const long double eps = std::numeric_limits<long double>::epsilon();
  std::vector<long double> v = {0.0L,
                                1.0L,
                                1.5L,
                                3.0L,
                                1.0L + eps,
                                1.0L - eps / 2,
                                2.0L - eps,
                                0.1L,
                                1.0L / 3,
                                0x1p63L,
                                0x1p64L,
                                0x1p63L - 0.5L,
                                tiny,
                                2 * tiny,
                                3 * tiny,
                                minNormal,
                                minNormal - tiny,
                                minNormal + tiny,
                                minNormal / 2,
                                max,
                                max / 2,
                                std::sqrt(max),
                                std::sqrt(minNormal),
                                std::numeric_limits<long double>::infinity(),
                                std::numeric_limits<long double>::quiet_NaN(),
                                std::numeric_limits<long double>::signaling_NaN(),
                                HardRealOf({false, 0x7FFF, 0xC000000000000001ull}),
                                HardRealOf({false, 0x7FFF, 0x8000000000000123ull}),
                                HardRealOf({false, 0x7FFF, 0xFFFFFFFFFFFFFFFFull})};
  const size_t n = v.size();
  for (size_t k = 0; k < n; ++k) v.push_back(-v[k]);
  return v;
}

TEST(SoftReal, EveryPairOfEdgeValuesMatchesTheHardware) {
  const std::vector<long double> values = EdgeValues();
  for (const long double a : values) {
    for (const long double b : values) {
      const SoftReal sa = a, sb = b;
      SCOPED_TRACE(realcheck::Describe(FieldsOf(a)) + " " + realcheck::Describe(FieldsOf(b)));
      EXPECT_EQ((sa + sb).Fields(), FieldsOf(a + b)) << "add";
      EXPECT_EQ((sa - sb).Fields(), FieldsOf(a - b)) << "sub";
      EXPECT_EQ((sa * sb).Fields(), FieldsOf(a * b)) << "mul";
      EXPECT_EQ((sa / sb).Fields(), FieldsOf(a / b)) << "div";
      EXPECT_EQ(sa < sb, a < b);
      EXPECT_EQ(sa == sb, a == b);
      EXPECT_EQ(sa >= sb, a >= b);
    }
    const SoftReal sa = a;
    EXPECT_EQ(Sqrt(sa).Fields(), FieldsOf(std::sqrt(a))) << realcheck::Describe(FieldsOf(a));
    EXPECT_EQ(Floor(sa).Fields(), FieldsOf(std::floor(a))) << realcheck::Describe(FieldsOf(a));
    EXPECT_EQ(Ceil(sa).Fields(), FieldsOf(std::ceil(a))) << realcheck::Describe(FieldsOf(a));
    const double d = static_cast<double>(a), sd = static_cast<double>(sa);
    EXPECT_EQ(std::memcmp(&d, &sd, sizeof d), 0) << realcheck::Describe(FieldsOf(a));
    const float f = static_cast<float>(a), sf = static_cast<float>(sa);
    EXPECT_EQ(std::memcmp(&f, &sf, sizeof f), 0) << realcheck::Describe(FieldsOf(a));
  }
}

TEST(SoftReal, DoubleAndFloatEdgesConvertExactly) {
  for (const double d : {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072009e-308, 1.7976931348623157e308,
                         std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::signaling_NaN(), -std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(SoftReal(d).Fields(), FieldsOf(static_cast<long double>(d))) << d;
  }
  for (const float f : {1e-45f, 1.1754942e-38f, 3.4028235e38f, std::numeric_limits<float>::signaling_NaN()}) {
    EXPECT_EQ(SoftReal(f).Fields(), FieldsOf(static_cast<long double>(f))) << f;
  }
  // Just below and above halfway to the double's overflow and denormal limits.
  for (const long double v : {0x1.fffffffffffffbfep1023L, 0x1.fffffffffffffcp1023L, 0x1p-1075L, 0x1.0000000000000002p-1075L,
                              0x1.8p-1074L, 0x1p-1076L}) {
    const double h = static_cast<double>(v), s = static_cast<double>(SoftReal(v));
    EXPECT_EQ(std::memcmp(&h, &s, sizeof h), 0) << static_cast<double>(v);
  }
}

// Integers above 2^64 halfway between two extended reals round to the even one.
TEST(Decimal, HalfwayIntegersRoundToEven) {
  const unsigned __int128 base = static_cast<unsigned __int128>(1) << 64;
  for (const unsigned __int128 v : {base + 1, base + 3, base + 5, (base << 1) + 2, (base << 1) + 6, (base << 3) + 8}) {
    std::string text;
    for (unsigned __int128 t = v; t; t /= 10) text.insert(text.begin(), static_cast<char>('0' + static_cast<int>(t % 10)));
    RealFields got;
    ASSERT_EQ(ParseDecimal(text, &got), text.size());
    EXPECT_EQ(got, FieldsOf(std::strtold(text.c_str(), nullptr))) << text;
  }
}

// Values on a halfway point of their last printed digit, and their neighbours one
// unit either side, which a quick conversion cannot tell from the halfway point.
TEST(Decimal, FormatsHalfwayPointsAndTheirNeighbours) {
  struct Case {
    long double Value;
    int Precision;
  };
  for (const Case c : {Case{2.5L, 1}, {0.125L, 2}, {1.5L, 1}, {9.5L, 1}, {99.5L, 2}, {1048576.5L, 7}, {0x1p64L + 1024, 17},
                       {3.0517578125e-5L, 10}, {0x1p-20L, 6}, {123456789012345678.5L, 18}, {0x1p70L, 20}, {0x1.8p-16000L, 3}}) {
    for (const long double v : {std::nextafterl(c.Value, 0.0L), c.Value, std::nextafterl(c.Value, INFINITY)}) {
      for (const int precision : {c.Precision, c.Precision + 1, 21}) {
        char want[64], got[kDecimalCapacity];
        std::snprintf(want, sizeof want, "%.*Lg", precision, -v);
        const int len = FormatDecimal(FieldsOf(-v), precision, got);
        EXPECT_EQ(std::string(got, static_cast<size_t>(len)), want) << precision;
      }
    }
  }
}

TEST(Decimal, FormatsAndReadsTheSpecialForms) {
  struct Case {
    const char* Text;
    int Precision;
  };
  for (const Case c : {Case{"2.5", 1}, {"0.125", 2}, {"1e21", 21}, {"1e-5", 21}, {"0.0001", 21}, {"123456", 6},
                       {"1234567", 6}, {"9.9999995", 7}, {"-0", 21}, {"inf", 21}, {"-nan", 21}, {"3.6451995318824746025e-4951", 21},
                       {"1.18973149535723176502e4932", 21}, {"0.1", 21}}) {
    const long double v = std::strtold(c.Text, nullptr);
    char want[64], got[kDecimalCapacity];
    std::snprintf(want, sizeof want, "%.*Lg", c.Precision, v);
    const int len = FormatDecimal(FieldsOf(v), c.Precision, got);
    EXPECT_EQ(std::string(got, static_cast<size_t>(len)), want) << c.Text;
    RealFields back;
    EXPECT_EQ(ParseDecimal(c.Text, &back), std::strlen(c.Text));
    EXPECT_EQ(back, FieldsOf(v)) << c.Text;
  }
  // What is not a number uses nothing; a number stops where it ends.
  RealFields f;
  for (const char* bad : {"", "-", ".", "e5", "+", "x1", "-.e1"}) EXPECT_EQ(ParseDecimal(bad, &f), 0u) << bad;
  EXPECT_EQ(ParseDecimal("1e", &f), 1u);
  EXPECT_EQ(ParseDecimal("2.5x", &f), 3u);
  EXPECT_EQ(ParseDecimal("infinityx", &f), 8u);
  EXPECT_EQ(ParseDecimal("nan(12ab)", &f), 9u);
  EXPECT_EQ(ParseDecimal("1e999999999999999999", &f), 20u);
  EXPECT_TRUE(soft::IsInf(f));
}

TEST(SoftReal, LongDoubleConstantsKeepTheirValue) {
  // In constant expressions the conversion works by arithmetic; at run time from the bytes.
  constexpr SoftReal kPi = 0xc.90fdaa22168c235p-2L;
  static_assert(kPi.Fields() == RealFields{false, 0x4000, 0xC90FDAA22168C235ull});
  constexpr SoftReal kTenth = 0.1L;
  volatile long double tenth = 0.1L;
  EXPECT_EQ(kTenth.Fields(), FieldsOf(tenth));
  EXPECT_EQ(SoftReal(tenth).Fields(), FieldsOf(0.1L));
  EXPECT_EQ(static_cast<long double>(SoftReal(tenth)), 0.1L);
}

}  // namespace
}  // namespace swarm
