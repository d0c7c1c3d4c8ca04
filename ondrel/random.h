// Park-Miller minimal standard generator with its state in a caller's record, one per engine.
#pragma once

#include <cstdint>

// State of one generator: always in 1 .. 2^31 - 2 (0 would repeat forever). Owned by one engine and
// touched only by the thread that renders it.
struct RandomSt {
  uint32_t state = 1;
};

// Next value, 0 < r < 2^31 - 1.
int32_t random_int(RandomSt *r);
// 2 * r / (2^31 - 1) - 1 as a float, in [-1, 1].
float random_float(RandomSt *r);
// Sets the state; seeds that are 0 modulo 2^31 - 1 are replaced by a fixed non-zero state.
void random_setSeed(RandomSt *r, uint32_t seed);
// Seeds from the calendar time mixed with a process-wide count, so engines made together differ.
void random_init(RandomSt *r);
