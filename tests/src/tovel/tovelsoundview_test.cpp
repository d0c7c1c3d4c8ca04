// The audio view of boxes over one buffer~, played by the runner: lanes asked for before the sound
// is read, every audio-view setting saved and reopened whichever of box and buffer~ the patch makes
// first, and an edit made in one box drawn in every box that shows the sound.
#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runnerpng.h"
#include "runnertest.h"

namespace {

using runnertest::Picture;
using runnertest::readPng;

class TovelSoundView : public ::testing::Test {
 protected:
  void SetUp() override {
    char folderTemplate[] = "/tmp/rixa-tovelsound-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    folder = folderTemplate;
    std::filesystem::copy_file(std::string(RIXA_EXAMPLES_DIR) + "/rixa-tones.wav",
                               folder + "/rixa-tones.wav");
    // Two channels, each from -1 to 1 (the bounds a view fits to it are the default ones), one
    // rising, one falling.
    const int frames = 4410;
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f) {
      const float ramp = -1.0f + 2.0f * float(f) / float(frames - 1);
      samples.push_back(ramp);
      samples.push_back(-ramp);
    }
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *file = sf_open((folder + "/stereo.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Plays the lines; the output without the loading lines. The run must end well.
  std::string play(const std::string &lines) {
    const std::string script = folder + "/script.patch";
    std::ofstream(script) << lines;
    int status = -1;
    const std::string output = runnertest::withoutLoading(
        runnertest::run(std::string(RIXAHOST_PATH) + " --strict --no-modules --module " + TOVEL_MODULE_PATH +
                            " " + script + " 2>&1",
                        &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    return output;
  }

  Picture picture(const std::string &file) { return readPng(folder + "/" + file); }

  std::string folder;
};

// The line of the output that begins with the prefix, without it; empty when there is none.
std::string lineAfter(const std::string &output, const std::string &prefix) {
  for (size_t start = 0; start < output.size();) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    if (output.compare(start, prefix.size(), prefix) == 0)
      return output.substr(start + prefix.size(), end - start - prefix.size());
    start = end + 1;
  }
  return "";
}

const char kBox[] = " tovel @name fm @toolbar_visible 0 @tabs_visible 0";

// Lanes asked for while the buffer~ is still empty show once it holds the channels, as in a box
// that asked for them after the read; "getview" answers them before and after.
TEST_F(TovelSoundView, LanesAskedBeforeTheSoundIsReadShowOnceItIs) {
  for (const char *lanes : {"0 1", "1", "1 0"}) {
    SCOPED_TRACE(lanes);
    const std::string output = play(std::string("new fm buffer~ fm 2\n") + "new c" + kBox +
                                    "\n"
                                    "resize c 400 200\n"
                                    "advance 150\n"
                                    "draw c empty.png\n"
                                    "send c view ~ visibleindices " +
                                    lanes +
                                    "\n"
                                    "send c getview ~ visibleindices\n"
                                    "send fm read stereo.wav\n"
                                    "advance 150\n"
                                    "send c getview ~ visibleindices\n"
                                    "draw c lanes.png\n"
                                    "new d" +
                                    kBox +
                                    "\n"
                                    "resize d 400 200\n"
                                    "advance 150\n"
                                    "send d view ~ visibleindices " +
                                    lanes +
                                    "\n"
                                    "advance 150\n"
                                    "draw d twin.png\n");
    const std::string answer = std::string("c outlet 0: view ~ visibleindices ") + lanes + "\n";
    EXPECT_EQ(output, answer + answer);
    const Picture empty = picture("empty.png"), shown = picture("lanes.png"), twin = picture("twin.png");
    ASSERT_EQ(shown.width, 400u);
    EXPECT_NE(shown.rgba, empty.rgba) << "the lanes are drawn";
    EXPECT_EQ(shown.rgba, twin.rgba) << "as a box that asked for them after the read draws them";
  }
}

// Every setting of the audio view comes back after saving, closing, reopening and reading the
// sound, whichever of box and buffer~ the patch makes first (the runner makes them in the order
// of their names), as it is in the patch that was saved.
TEST_F(TovelSoundView, EveryAudioViewSettingSurvivesSaveAndReopenInEitherOrder) {
  const struct {
    const char *setting;
    const char *item;  // what the configuration text holds afterwards
  } cases[] = {
      {"visibleindices 1", ", visibleindices 1,"},   {"visibleindices 1 0", ", visibleindices 1 0,"},
      {"layout superposed", ", layout superposed,"}, {"foremost 1", ", foremost 1,"},
      {"fgcolor 255 0 0", "fgcolor 255 0 0 1,"},     {"bgcolor 0 0 255", "bgcolor 0 0 255 1,"},
      {"bounds -0.5 0.25", ", bounds -0.5 0.25,"},   {"interface wave", "interface wave,"},
      {"interface matrix", "interface matrix,"},
  };
  // "ab" is made before the box "c", "zb" after it.
  for (const char *buffer : {"ab", "zb"}) {
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(buffer) + ": " + c.setting);
      const std::string make = std::string("new ") + buffer + " buffer~ fm 2\nnew c" + kBox +
                               " @embed layout\n"
                               "advance 150\n"
                               "send c view ~ " +
                               c.setting + "\nadvance 150\n";
      const std::string readAndGet = std::string("send ") + buffer +
                                     " read stereo.wav\n"
                                     "advance 150\n"
                                     "get c audiobuffergui_config\n";
      const std::string kept =
          lineAfter(play(make + "save reopen.patch\nclose\nopen reopen.patch\n" + readAndGet),
                    "c audiobuffergui_config: ");
      const std::string asSet = lineAfter(play(make + readAndGet), "c audiobuffergui_config: ");
      EXPECT_NE(asSet.find(c.item), std::string::npos) << asSet;
      EXPECT_EQ(kept, asSet);
    }
  }
}

// Two boxes show one buffer~; an edit made in box h is drawn in box g at once, as g draws it after
// a resize: a cell typed in the sound shown as cells, a stroke of the pen in the sound shown as
// waves.
TEST_F(TovelSoundView, AnEditInOneBoxIsDrawnInEveryBoxShowingTheSound) {
  const struct {
    const char *what;
    const char *interface;
    const char *gestures;
  } cases[] = {
      {"a cell", "matrix",
       "mouse h down 100 60\nmouse h up 100 60\nmouse h down 100 60\nmouse h up 100 60\nkey h 57\nkey h "
       "return\n"},
      {"a pen stroke", "multiwave",
       "mouse h down 40 20 command\nmouse h drag 120 20 command\nmouse h drag 280 20 command\nmouse h up 280 "
       "20 "
       "command\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    play(std::string("new sbuf buffer~ s\n"
                     "send sbuf read rixa-tones.wav\n"
                     "new g tovel @name s @toolbar_visible 0 @tabs_visible 0\n"
                     "new h tovel @name s @toolbar_visible 0 @tabs_visible 0\n"
                     "send g view ~ interface ") +
         c.interface + "\nsend h view ~ interface " + c.interface +
         "\n"
         "resize g 320 200\n"
         "resize h 320 200\n"
         "advance 150\n"
         "draw g before.png\n" +
         c.gestures +
         "advance 150\n"
         "draw g edited.png\n"
         "resize g 321 200\n"
         "resize g 320 200\n"
         "advance 150\n"
         "draw g resized.png\n");
    const Picture before = picture("before.png"), edited = picture("edited.png"),
                  resized = picture("resized.png");
    ASSERT_EQ(edited.width, 320u);
    EXPECT_NE(resized.rgba, before.rgba) << "the edit changed the sound";
    EXPECT_EQ(edited.rgba, resized.rgba) << "the other box draws the edit without a resize";
  }
}

}  // namespace
