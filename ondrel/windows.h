// Window tables for the grains' attack and release, filled into caller-owned memory.
#pragma once

// Fills the rising half of a Hann window: 2^bits + 1 values, t[0] = 0 up to t[2^bits] = 1.
// The same table read backwards serves as the release. bits must lie in 1..24; returns 0 otherwise.
int wind_fillHann(float *table, int bits);
