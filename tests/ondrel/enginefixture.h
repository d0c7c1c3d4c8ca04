// Test engine with exactly sized buffers (so AddressSanitizer sees any stray access) and recorded output.
#pragma once

#include <cstdint>
#include <vector>

#include "ondrel.h"

struct TestEngine {
  OndrelSt e;
  std::vector<float> grain;
  std::vector<float> ring;
  std::vector<float> source;
  std::vector<std::vector<float>> recorded;  // one growing recording per output
  int outputs;
  int vectorSize;

  TestEngine(int maxFrames, int grainChannels, int outputCount, double maxResampling, int vs,
             double sampleRate = 44100.0)
      : outputs(outputCount), vectorSize(vs) {
    grain.assign(static_cast<size_t>(ondrel_grainBufferSize(maxFrames, grainChannels)), 0.0f);
    ring.assign(static_cast<size_t>(ondrel_ringSize(maxFrames, maxResampling, vs, outputCount)), 0.0f);
    ondrel_init(&e, grain.data(), ring.data(), maxFrames, grainChannels, outputCount, maxResampling, vs,
                sampleRate);
    ondrel_setRandomSeed(&e, 12345);
    recorded.resize(outputCount);
  }

  // Installs an interleaved source of `frames` frames from f(frame, channel).
  template <class F>
  void setSource(int frames, int channels, F f) {
    source.assign(static_cast<size_t>(frames) * channels, 0.0f);
    for (int k = 0; k < frames; ++k)
      for (int c = 0; c < channels; ++c) source[static_cast<size_t>(k) * channels + c] = f(k, c);
    ondrel_setSourceAudioFrames(&e, source.data(), frames, channels, 44100.0);
  }

  // Renders one block through processWithCallback and appends it to the recordings.
  int render(int n, OndrelCallback callback = nullptr, void *user = nullptr) {
    std::vector<std::vector<float>> block(outputs, std::vector<float>(n, -7.0f));
    std::vector<float *> outs;
    for (auto &b : block) outs.push_back(b.data());
    const int result = ondrel_processWithCallback(&e, outs.data(), n, callback, user);
    for (int o = 0; o < outputs; ++o) recorded[o].insert(recorded[o].end(), block[o].begin(), block[o].end());
    return result;
  }

  // Renders until the recording holds at least `total` samples per output.
  void renderTo(size_t total, OndrelCallback callback = nullptr, void *user = nullptr) {
    while (recorded[0].size() < total) render(vectorSize, callback, user);
  }
};
