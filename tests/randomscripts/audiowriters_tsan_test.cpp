// Scripts under the ThreadSanitizer runner with audio running free while rixa.concat~ plays a track
// that the main thread writes in place: marker and score edits in their views, a traces drag, SDIF
// reads into the played track by the holder and by rixa.track, rows of a frame that grow again,
// and the synthesiser's own settings. Every write the audio thread can see must be well defined,
// so the sanitizer reports nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "batch.h"
#include "runnertest.h"

namespace {

// The lines, repeated n times.
std::string times(int n, const std::string &lines) {
  std::string s;
  for (int i = 0; i < n; ++i) s += lines;
  return s;
}

// `n` marker frames of two columns (duration, offset), 100 ms apart.
std::string markerFrames(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += " " + std::to_string(100 + 100 * i) + " 80 " + std::to_string(10 + i % 7);
  return s;
}

// A box with its sound, and the synthesiser on one of its tracks, started free running.
const std::string kBox =
    "new b buffer~ tones\n"
    "send b read rixa-tones.wav\n"
    "new tones tovel @name tones @patching_rect 0 0 400 300\n";
const std::string kMarkers = kBox +
                             "send tones addtrack notes 64 2 @timetagged yes\n"
                             "send tones track notes append" +
                             markerFrames(5) + "\n";
const std::string kFree = "dsp start 44100 16 free\n";

struct Script {
  const char *what;
  std::string lines;
};

std::string drags(int n, const std::string &box, int x, int y, int dy, const std::string &mods) {
  const std::string at = " " + std::to_string(x) + " ";
  return times(n, "mouse " + box + " down" + at + std::to_string(y) + mods + "\nmouse " + box + " drag" + at +
                      std::to_string(y - dy) + mods + "\nmouse " + box + " drag" + at + std::to_string(y) +
                      mods + "\nmouse " + box + " up" + at + std::to_string(y) + mods + "\n");
}

const Script kScripts[] = {
    {"a marker's duration dragged in its view",
     kMarkers +
         "send tones view notes interface markers\n"
         "send tones view notes paramcols 0 - 1 -\n"
         "new synth rixa.concat~ 1 tones notes @period 0.5 @durationcol 1 @offsetcol 0\n"
         "send synth markerindex 2\n" +
         kFree + drags(40, "tones", 150, 200, 40, " command option")},
    {"a score note's pitch and duration changed by keys",
     kBox +
         "send tones read rixa-duet.musicxml @name score\n"
         "send tones layout superposed\n"
         "new synth rixa.concat~ 1 tones score-Flute @period 0.5 @durationcol duration\n" +
         kFree +
         "mouse tones down 120 120\n"
         "mouse tones up 120 120\n" +
         times(25, "key tones up command\nkey tones down command\nkey tones up\nkey tones down\n")},
    {"a trace dragged up and back",
     kBox +
         "send tones addtrack tr 64 @matrixrows 3 @matrixcols 3 @timetagged yes\n"
         "send tones track tr append 0 1 0 20 2 0.5 20 3 1 20 1000 1 0 20 2 0.5 20 3 1 20\n"
         "send tones view tr interface traces\n"
         "send tones view tr paramcols 0 1 2\n"
         "new synth rixa.concat~ 1 tones tr @durationcol 0 @offsetcol 0 @period 0.5\n" +
         kFree + "mouse tones down 200 150\nmouse tones up 200 150\nkey tones a command\n" +
         drags(40, "tones", 200, 150, 30, "")},
    {"SDIF reads into the played track by the holder and by rixa.track",
     kBox +
         "send tones addtrack notes 64 2 @timetagged yes\n"
         "send tones track notes append" +
         markerFrames(60) +
         "\n"
         "send tones track notes write f.sdif\n"
         "new rt rixa.track tones notes\n"
         "new synth rixa.concat~ 1 tones notes @period 0.5 @durationcol 1 @offsetcol 0\n"
         "send synth markerindex 30\n" +
         kFree + times(60, "send tones track notes read f.sdif\nsend rt read f.sdif\n")},
    {"a frame's rows dropped and written again",
     kMarkers + "new tr rixa.track tones notes\n" +
         "new synth rixa.concat~ 1 tones notes @period 0.5 @durationcol 1\n"
         "send synth markerindex 2\n" +
         kFree + times(150, "send tr matrixrows 2 0\nsend tr set 2 300 80 12\n")},
    {"the synthesiser's marker change switched while it plays",
     kMarkers + "new synth rixa.concat~ 1 tones notes @period 0.5 @durationcol 1\n" + kFree +
         times(150, "send synth markerchange 1\nsend synth markerchange 0\n")},
};

}  // namespace

TEST(AudioWritersTsan, ScriptsRunWithoutAReport) {
  char folderTemplate[] = "/tmp/rixa-audiowriters-XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  const std::string folder = folderTemplate;
  bool kept = false;
  for (const Script &s : kScripts) {
    SCOPED_TRACE(s.what);
    const std::string script = folder + "/script.patch";
    std::ofstream(script) << "path " << RIXA_EXAMPLES_DIR << "\n" << s.lines << "dsp stop\nclose\n";
    int status = -1;
    const std::string output =
        runnertest::run("timeout -k 10 240 " + std::string(RIXAHOST_PATH) + " " + script + " 2>&1", &status);
    const std::string fault = randombatch::faultIn(output, status);
    if (!fault.empty()) {
      kept = true;
      std::rename(script.c_str(), (folder + "/" + std::to_string(&s - kScripts) + ".patch").c_str());
    }
    EXPECT_EQ(fault, "") << "script kept in " << folder;
  }
  if (!kept) std::system(("rm -rf " + folder).c_str());
}
