// The per-engine Park-Miller generator: known sequence, independence of records, no stuck seed.
#include "random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

// Pins the integer draws to known arithmetic and checks how the records behave. A caller owns each
// RandomSt and seeds it before the first draw, either by random_setSeed or from the clock by
// random_init; random_int and random_float then advance that record alone. The sequence tests use
// fixed seeds so a failure repeats, while the clock test compares raw states and makes no draw.
TEST(Random, MatchesTheMinimalStandardSequence) {
  RandomSt r;
  random_setSeed(&r, 1);
  int32_t v = 0;
  for (int i = 0; i < 10000; ++i) v = random_int(&r);
  EXPECT_EQ(v, 1043618065) << "the published check value after 10000 draws from state 1";
}

TEST(Random, HalvesMatchWideArithmetic) {
  RandomSt r;
  for (uint32_t seed : {1u, 2u, 16807u, 0x7FFFFFFEu, 0x12345678u, 0x7FFF0000u, 0xFFFFu}) {
    random_setSeed(&r, seed);
    // The reference multiplies in 64 bits, where a state below 2^31 times 16807 cannot overflow.
    // Seed 2, for example, gives 33614 on the first draw.
    uint64_t ref = seed % 0x7FFFFFFFu;
    for (int i = 0; i < 1000; ++i) {
      ref = ref * 16807u % 0x7FFFFFFFu;
      ASSERT_EQ(static_cast<uint64_t>(random_int(&r)), ref) << "seed " << seed << " draw " << i;
    }
  }
}

TEST(Random, RecordsAreIndependentAndZeroSeedIsNotStuck) {
  RandomSt a, b;
  random_setSeed(&a, 99);
  random_setSeed(&b, 99);
  for (int i = 0; i < 5; ++i) random_int(&a);  // draws on one record must not move the other
  RandomSt c;
  random_setSeed(&c, 99);
  EXPECT_EQ(random_int(&b), random_int(&c)) << "b still starts where a fresh record with its seed starts";

  // These seeds are zero, one and two times 0x7FFFFFFF, so each reduces to 0, and multiplying 0
  // modulo that number would give 0 for ever.
  for (uint32_t seed : {0u, 0x7FFFFFFFu, 0xFFFFFFFEu}) {
    RandomSt z;
    random_setSeed(&z, seed);
    const int32_t first = random_int(&z), second = random_int(&z);
    EXPECT_GT(first, 0) << "seed " << seed << " must not leave the generator at zero";
    EXPECT_NE(first, second) << "seed " << seed << " must not repeat one value";
  }
}

TEST(Random, FloatsCoverMinusOneToOne) {
  RandomSt r;
  random_setSeed(&r, 7);
  float lo = 1, hi = -1;
  for (int i = 0; i < 100000; ++i) {
    const float f = random_float(&r);
    ASSERT_GE(f, -1.0f) << "draw " << i;
    ASSERT_LE(f, 1.0f) << "draw " << i;
    lo = std::min(lo, f);
    hi = std::max(hi, f);
  }
  EXPECT_LT(lo, -0.999f) << "the range reaches close to -1";
  EXPECT_GT(hi, 0.999f) << "the range reaches close to 1";
}

TEST(Random, ClockSeedsDifferBetweenRecords) {
  RandomSt a, b;
  random_init(&a);
  random_init(&b);
  EXPECT_NE(a.state, b.state) << "two engines made in the same second must not share a sequence";
  EXPECT_GT(a.state, 0u) << "a clock seed is never the stuck state";
}
