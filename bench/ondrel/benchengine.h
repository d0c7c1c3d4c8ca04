// Engine with its buffers for the benchmarks: 5 s grains at 44.1 kHz, resampling up to 4.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "ondrel.h"
#include "windows.h"

// Owns the vectors whose raw pointers the constructor hands to the engine state, so that a
// benchmark can make grains or process blocks straight away; a copied instance would still point
// into the first one's memory.
struct BenchEngine {
  static constexpr double kRate = 44100.0;
  static constexpr int kMaxFrames = 220500;
  OndrelSt e;
  std::vector<float> grain, ring, source, hann;
  std::vector<std::vector<float>> outs;
  std::vector<float *> outPtrs;

  BenchEngine(int outputs, int sourceChannels, int vectorSize) {
    grain.assign(static_cast<size_t>(ondrel_grainBufferSize(kMaxFrames, outputs)), 0.0f);
    ring.assign(static_cast<size_t>(ondrel_ringSize(kMaxFrames, 4.0, vectorSize, outputs)), 0.0f);
    ondrel_init(&e, grain.data(), ring.data(), kMaxFrames, outputs, outputs, 4.0, vectorSize, kRate);
    ondrel_setRandomSeed(&e, 1);
    // Six seconds are 264,600 frames, so an unresampled 5 s grain (220,500) read from frame
    // 1000.25 still ends inside the source.
    const int frames = 6 * static_cast<int>(kRate);
    source.resize(static_cast<size_t>(frames) * sourceChannels);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<float>(std::sin(0.001 * i));
    ondrel_setSourceAudioFrames(&e, source.data(), frames, sourceChannels, kRate);
    // As the synthesiser plays a sound that no view is editing.
    ondrel_setSourceSteady(&e, 1);
    // 2^11 + 1 points, in step with the 11 passed to the fill.
    hann.resize(2049);
    wind_fillHann(hann.data(), 11);
    outs.assign(outputs, std::vector<float>(vectorSize));
    // Each output already has its full vectorSize; growing one later could move its samples and
    // leave this pointer stale.
    for (auto &o : outs) outPtrs.push_back(o.data());
  }
  // Fractions are kept: 10 ms gives 441 frames, 5 ms gives 220.5.
  static double frames(double ms) { return ms * kRate / 1000.0; }
};
