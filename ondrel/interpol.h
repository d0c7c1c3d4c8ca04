// The 4-point cubic Lagrange coefficient table the grains are resampled through.
#pragma once

// Row i holds the weights of the taps at -1, 0, 1, 2 for the fraction i/1024; row 1024 repeats row 0
// and is never addressed. Built once per process by interpol_init, read-only afterwards.
constexpr int kInterpolRows = 1024;
extern float interpol_table4[kInterpolRows + 1][4];

// Builds the table once; safe to call from several threads, never from the audio thread's first use.
void interpol_init();
