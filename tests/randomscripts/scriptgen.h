// Random patch scripts for the runner: holders showing every kind of track in every view, edited
// by mouse, wheel and keys, by rixa.track, by messages and by SDIF reads, while rixa.concat~ plays
// their tracks (a box of markers, notes and traces among them) with any of its settings changing,
// the buffers they show are renamed, freed and made again, and boxes shrink to a few pixels, with
// audio waiting or running free.
// The same options always make the same script.
#pragma once

#include <cstdint>
#include <string>

namespace scriptgen {

struct Options {
  uint32_t seed = 1;
  int statements = 300;   // random statements after the setup
  std::string examples;   // folder of the example files the scripts read
  bool freeAudio = true;  // audio also starts free running (else only waiting)
};

std::string generate(const Options &options);

}  // namespace scriptgen
