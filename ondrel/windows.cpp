// Rising half-Hann table used as attack and (read backwards) release window.
#include "windows.h"

#include <cmath>

int wind_fillHann(float *table, int bits) {
  if (!table || bits < 1 || bits > 24) return 0;
  const int size = 1 << bits;
  const double step = 3.141592653589793 / size;
  table[0] = 0.0f;
  for (int i = 1; i <= size; ++i) table[i] = static_cast<float>(0.5 - 0.5 * std::cos(i * step));
  return 1;
}
