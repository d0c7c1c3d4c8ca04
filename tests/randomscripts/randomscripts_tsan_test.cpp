// Random scripts under the ThreadSanitizer runner with audio running free beside the statements:
// views, rixa.track and messages edit the tracks and buffers that the audio thread reads.
#include "batch.h"

TEST(RandomScriptsTsan, AudioFree) {
  scriptgen::Options o;
  o.statements = 200;
  randombatch::play(201, 6, o, "");
}
