// Scripts under the ThreadSanitizer runner with audio running free while rixa.concat~ plays a track
// that the main thread writes in place: marker and score edits in their views, a traces drag, SDIF
// reads into the played track by the holder and by rixa.track, rows of a frame that grow again,
// and the synthesiser's own settings. Every write the audio thread can see must be well defined,
// so the sanitizer reports nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
  // A rixa.track query of the values the edits change, sent before and after them: the two
  // answers must differ, or the script never reached the writes it is here for. Empty: none.
  std::string probe = "";
};

// One press, a drag by (dx, dy) in two steps, and the release there.
std::string drag(const std::string &box, int x, int y, int dx, int dy, const std::string &mods = "") {
  auto at = [&](const char *kind, int px, int py) {
    return "mouse " + box + " " + kind + " " + std::to_string(px) + " " + std::to_string(py) + mods + "\n";
  };
  return at("down", x, y) + at("drag", x + dx / 2, y + dy / 2) + at("drag", x + dx, y + dy) +
         at("up", x + dx, y + dy);
}

// The track the synthesiser plays: the word after the container on its "new synth" line.
std::string trackOf(const std::string &lines) {
  std::istringstream in(lines.substr(lines.find("new synth rixa.concat~")));
  std::string word;
  for (int i = 0; i < 6; ++i) in >> word;
  return word;
}

// The probe: a rixa.track on the edited track, and its answer to a query.
std::string probe(const std::string &track, const std::string &query) {
  return "new probe rixa.track tones " + track + "\nsend probe " + query + "\n";
}

const Script kScripts[] = {
    // Marker 2 sits at 61 px: command-option drags along the time axis change the column the
    // synthesiser reads as durations.
    {"a marker's duration dragged in its view",
     kMarkers +
         "send tones view notes interface markers\n"
         "send tones view notes paramcols 0 - 1 -\n"
         "new synth rixa.concat~ 1 tones notes @period 0.5 @durationcol 1 @offsetcol 0\n"
         "send synth markerindex 2\n" +
         kFree +
         times(40, drag("tones", 61, 150, 20, 0, " command option") +
                       drag("tones", 61, 150, -20, 0, " command option")) +
         drag("tones", 61, 150, 20, 0, " command option"),
     "get 2"},
    // The note at 58, 183 is the flute's fourth (index 3); command-option right and left lengthen
    // and shorten it.
    {"a score note's duration changed by keys",
     kBox +
         "send tones read rixa-duet.musicxml @name score\n"
         "send tones layout superposed\n"
         "send tones foremost score-Flute\n"
         "new synth rixa.concat~ 1 tones score-Flute @period 0.5 @durationcol duration\n"
         "send synth markerindex 3\n" +
         kFree +
         "mouse tones down 58 183\n"
         "mouse tones up 58 183\n" +
         times(25, "key tones right command option\nkey tones left command option\n") +
         "key tones right command option\n",
     "get 3"},
    // The middle trace is drawn at 217 px; each drag moves every trace of both frames.
    {"a trace dragged up and back",
     kBox +
         "send tones addtrack tr 64 @matrixrows 3 @matrixcols 3 @timetagged yes\n"
         "send tones track tr append 0 0.2 0 2 0.5 0.5 2 0.8 1 2 1000 0.2 0 2 0.5 0.5 2 0.8 1 2\n"
         "send tones view tr interface traces\n"
         "send tones view tr paramcols 0 1 2\n"
         "send tones view tr bounds 0 1\n"
         "new synth rixa.concat~ 1 tones tr @durationcol 0 @offsetcol 0 @period 0.5\n" +
         kFree + times(40, drag("tones", 100, 217, 0, -20) + drag("tones", 100, 197, 0, 20)) +
         drag("tones", 100, 217, 0, -20),
     "get 0"},
    // The file holds the markers as written; marker 30 is changed before the reads bring it back.
    {"SDIF reads into the played track by the holder and by rixa.track",
     kBox +
         "send tones addtrack notes 64 2 @timetagged yes\n"
         "send tones track notes append" +
         markerFrames(60) +
         "\n"
         "send tones track notes info SDIF.FrameSignature XTRK\n"
         "send tones track notes write f.sdif\n"
         "new rt rixa.track tones notes\n"
         "send rt set 30 3100 999 999\n"
         "new synth rixa.concat~ 1 tones notes @period 0.5 @durationcol 1 @offsetcol 0\n"
         "send synth markerindex 30\n" +
         kFree + times(60, "send tones track notes read f.sdif\nsend rt read f.sdif\n"),
     "get 30"},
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
    // The probe asks once the track is made, before audio starts, and again after the edits.
    std::string lines = s.lines;
    const std::string track = s.probe.empty() ? "" : trackOf(lines);
    if (!s.probe.empty()) {
      lines.insert(lines.find(kFree), probe(track, s.probe));
      lines += "send probe " + s.probe + "\n";
    }
    std::ofstream(script) << "path " << RIXA_EXAMPLES_DIR << "\n" << lines << "dsp stop\nclose\n";
    int status = -1;
    const std::string output =
        runnertest::run("timeout -k 10 240 " + std::string(RIXAHOST_PATH) + " " + script + " 2>&1", &status);
    const std::string fault = randombatch::faultIn(output, status);
    if (!fault.empty()) {
      kept = true;
      std::rename(script.c_str(), (folder + "/" + std::to_string(&s - kScripts) + ".patch").c_str());
    }
    EXPECT_EQ(fault, "") << "script kept in " << folder;
    if (!s.probe.empty()) {
      std::vector<std::string> answers;
      std::istringstream in(output);
      for (std::string line; std::getline(in, line);)
        if (line.rfind("probe outlet 0:", 0) == 0) answers.push_back(line);
      ASSERT_EQ(answers.size(), 2u) << output.substr(0, 2000);
      EXPECT_NE(answers[0], answers[1]) << "the edits reached the track";
    }
  }
  if (!kept) std::system(("rm -rf " + folder).c_str());
}
