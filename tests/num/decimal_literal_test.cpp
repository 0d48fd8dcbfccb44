// The core's decimal constants (0.002_r) are the x87 rounding of their decimal
// value, the same the compiler gives a long double literal on x86, ties and all.
#include <gtest/gtest.h>

#include "num/real.h"
#include "num/real_fields.h"

namespace swarm {
namespace {

#if defined(__x86_64__) || defined(__i386__)
struct LiteralCase {
  const char* Text;
  Real Ours;
  long double Compilers;
};

TEST(DecimalLiteral, RoundsAsTheX87CompilerDoes) {
  const LiteralCase cases[] = {
      // Constants of the rules and the world.
      {"0.002", 0.002_r, 0.002L},
      {"0.005", 0.005_r, 0.005L},
      {"0.004387889425186485", 0.004387889425186485_r, 0.004387889425186485L},
      {"0.0012843565373747752", 0.0012843565373747752_r, 0.0012843565373747752L},
      {"3.226836276e-7", 3.226836276e-7_r, 3.226836276e-7L},
      {"0.1357142857142857", 0.1357142857142857_r, 0.1357142857142857L},
      {"3.0e38", 3.0e38_r, 3.0e38L},
      {"9223372036854775808.0", 9223372036854775808.0_r, 9223372036854775808.0L},
      {"1'000.25", 1'000.25_r, 1000.25L},
      {"42 (an integer)", 42_r, 42.0L},
      {"0.0", 0.0_r, 0.0L},
      {".5", .5_r, .5L},
      {"1e-30", 1e-30_r, 1e-30L},
      {"123456789012345678901234567890.5", 123456789012345678901234567890.5_r, 123456789012345678901234567890.5L},
      // 2^64 + 1 and 2^64 + 3 lie halfway between two Reals: to the even one.
      {"2^64 + 1", 18446744073709551617.0_r, 18446744073709551617.0L},
      {"2^64 + 3", 18446744073709551619.0_r, 18446744073709551619.0L},
      // Just above the tie: up. Rounded first to binary128 it would become the tie
      // and then go down to even.
      {"2^64 + 1 + 1e-17", 18446744073709551617.00000000000000001_r, 18446744073709551617.00000000000000001L},
  };
  for (const LiteralCase& c : cases) EXPECT_EQ(FieldsOf(c.Ours), FieldsOf(c.Compilers)) << c.Text;
  // The tie case is the one that tells a single rounding from a double one.
  EXPECT_EQ(18446744073709551617.00000000000000001_r, 18446744073709551618.0_r);
}
#endif

}  // namespace
}  // namespace swarm
