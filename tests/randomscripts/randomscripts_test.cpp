// Random scripts over every view of every kind of track under the AddressSanitizer runner, with
// audio waiting for the statements and running free beside them.
#include "batch.h"

TEST(RandomScripts, AudioWaiting) {
  scriptgen::Options o;
  o.statements = 250;
  o.freeAudio = false;
  randombatch::play(1, 8, o, "--waiting");
}

TEST(RandomScripts, AudioFree) {
  scriptgen::Options o;
  o.statements = 250;
  randombatch::play(101, 8, o, "");
}
