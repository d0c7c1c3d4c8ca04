// Random scripts under the ThreadSanitizer runner with audio running free beside the statements:
// views (markers, notes and traces by mouse and keys included), rixa.track, messages and SDIF reads
// edit the tracks and buffers that the audio thread reads, and the synthesisers' settings change
// while they play.
#include "batch.h"

TEST(RandomScriptsTsan, AudioFree) {
  scriptgen::Options o;
  o.statements = 200;
  randombatch::play(201, 6, o, "");
}
