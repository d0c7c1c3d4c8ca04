// The cubic interpolation table and the half-Hann window table.
#include "interpol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "windows.h"

TEST(Interpol, RowsAreCubicLagrangeWeights) {
  interpol_init();
  interpol_init();  // a second call changes nothing
  // The columns are the taps at -1, 0, 1 and 2, so column 1 is the sample at or just before the
  // read point.
  EXPECT_EQ(interpol_table4[0][1], 1.0f) << "row 0 copies the centre tap";
  EXPECT_EQ(interpol_table4[0][0] + interpol_table4[0][2] + interpol_table4[0][3], 0.0f) << "row 0 has one tap";
  // Row 1024 would stand for a fraction of 1, yet its weight is on the tap at 0, not on the one at
  // 1.
  EXPECT_EQ(interpol_table4[1024][1], 1.0f) << "the spare row repeats row 0";
  for (int row = 0; row < 1024; ++row) {
    const float *c = interpol_table4[row];
    const double f = row / 1024.0;
    EXPECT_NEAR(c[0] + c[1] + c[2] + c[3], 1.0, 1e-6) << "row " << row << " keeps a constant";
    // Lagrange weights reproduce any cubic through the taps at -1, 0, 1, 2.
    auto p = [](double x) { return 0.3 * x * x * x - x * x + 2 * x - 0.5; };
    // Four points fix a cubic. Row 512 has weights -1/16, 9/16, 9/16, -1/16, which give 0.2875,
    // equal to p(0.5).
    const double y = c[0] * p(-1) + c[1] * p(0) + c[2] * p(1) + c[3] * p(2);
    EXPECT_NEAR(y, p(f), 1e-5) << "row " << row << " reproduces a cubic";
  }
}

TEST(Windows, HalfHannRisesFromZeroToOne) {
  std::vector<float> t(2049);
  // The size is given as a power of two, and both ends are stored: 11 means 2^11 + 1 = 2049
  // values.
  ASSERT_EQ(wind_fillHann(t.data(), 11), 1);
  EXPECT_EQ(t[0], 0.0f) << "starts at 0";
  EXPECT_FLOAT_EQ(t[2048], 1.0f) << "ends at 1";
  EXPECT_NEAR(t[1024], 0.5f, 1e-6) << "half way at the middle";
  for (int i = 1; i <= 2048; ++i) ASSERT_GE(t[i], t[i - 1]) << "rises monotonically at " << i;
  EXPECT_EQ(wind_fillHann(t.data(), 0), 0) << "no table of one value";
  EXPECT_EQ(wind_fillHann(nullptr, 11), 0) << "no table without memory";
}
