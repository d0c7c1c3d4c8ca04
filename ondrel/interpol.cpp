// Builds the cubic interpolation table once per process.
#include "interpol.h"

#include <mutex>

// Fills the weights under a once-only guard, so later engine initialisations leave the table
// untouched while grains read it without a lock.
float interpol_table4[kInterpolRows + 1][4];

namespace {
std::once_flag libInitialized;
}

void interpol_init() {
  std::call_once(libInitialized, [] {
    interpol_table4[0][0] = 0.0f;
    interpol_table4[0][1] = 1.0f;
    interpol_table4[0][2] = 0.0f;
    interpol_table4[0][3] = 0.0f;
    for (int i = 1; i < kInterpolRows; ++i) {
      // Row 512 gives f = 0.5 and weights -0.0625, 0.5625, 0.5625, -0.0625, which sum to 1.
      const double f = i * 0.0009765625;
      interpol_table4[i][0] = static_cast<float>(-0.166666667 * f * (1 - f) * (2 - f));
      interpol_table4[i][1] = static_cast<float>(0.5 * (1 - f) * (1 + f) * (2 - f));
      interpol_table4[i][2] = static_cast<float>(0.5 * f * (1 + f) * (2 - f));
      interpol_table4[i][3] = static_cast<float>(-0.166666667 * f * (1 - f) * (1 + f));
    }
    // Not the weights for f = 1, which would be 0, 0, 1, 0.
    for (int c = 0; c < 4; ++c) interpol_table4[kInterpolRows][c] = interpol_table4[0][c];
  });
}
