// Scripts of the runner that once crashed a tovel box, overflowed, asserted inside JUCE or drew
// stale pictures: a sound view of every kind given a new buffer, the tab bar's "more tabs" button,
// tiny tabs, extreme mouse, wheel, size and thickness values, the ends of the opacity's range, a sound
// read after the box was made, an edit in a sound view shown as cells, and a score duration
// dragged back past its note's onset. In the sanitizer's
// tree a fault stops the run with a report; each script prints what it should.
#include <gtest/gtest.h>
#include <png.h>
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

struct Script {
  const char *what;
  const char *lines;
  const char *output;  // without the banner and the modules' lines
};

// Plays a script in a folder holding the example files; its output without the loading lines.
std::string play(const std::string &folder, const std::string &lines, int *status) {
  const std::string script = folder + "/script.patch";
  std::ofstream(script) << lines;
  return runnertest::withoutLoading(runnertest::run(
      std::string(RIXAHOST_PATH) + " --no-modules --module " + TOVEL_MODULE_PATH + " " + script + " 2>&1",
      status));
}

class TovelSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    char folderTemplate[] = "/tmp/rixa-tovelsafe-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    folder = folderTemplate;
    for (const char *file : {"rixa-tones.wav", "rixa-duet.mid"})
      std::filesystem::copy_file(std::string(RIXA_EXAMPLES_DIR) + "/" + file, folder + "/" + file);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string folder;
};

const Script kScripts[] = {
    {"a sound shown as one wave, switched to the holder's second buffer",
     "new sA buffer~ cA\n"
     "send sA read rixa-tones.wav\n"
     "new A tovel @name cA @numbuffers 2\n"
     "send A view ~ interface wave\n"
     "advance 100\n"
     "send A bufferindex 2\n"
     "advance 100\n"
     "draw A a.png\n",
     "A outlet 0: view ~ interface wave\n"},
    {"a sound shown as cells, its name taken by another buffer~",
     "new sA buffer~ cA\n"
     "new sV buffer~ cV\n"
     "send sV read rixa-tones.wav\n"
     "new A tovel @name cA @numbuffers 2\n"
     "send A view ~ interface matrix\n"
     "advance 100\n"
     "send sV set cA\n"
     "advance 500\n"
     "draw A a.png\n",
     "A outlet 0: view ~ interface matrix\n"},
    {"every view shown as cells, then another buffer~ named as the box",
     "new sA buffer~ cA\n"
     "send sA read rixa-tones.wav\n"
     "new A tovel @name cA\n"
     "send A addtrack t 64 1 1\n"
     "send A view 0 interface matrix\n"
     "advance 100\n"
     "new sB buffer~ cB\n"
     "send sB read rixa-tones.wav\n"
     "send sB set cA\n"
     "advance 500\n"
     "draw A a.png\n",
     "A outlet 0: foremost 1\n"
     "A outlet 0: view ~ interface matrix\n"
     "A outlet 0: view 1 interface matrix\n"},
    {"tabs one pixel deep, and a small box with its toolbar at the left",
     "new V tovel @name cV @patching_rect 0 0 400 300 @toolbar_visible 1 @tabs_visible 1 @tabs_size 1\n"
     "send V read rixa-duet.mid\n"
     "draw V a.png\n"
     "send V tabs size 2\n"
     "draw V b.png\n"
     "new W tovel @name cW @patching_rect 0 0 60 40 @toolbar_visible 1 @tabs_visible 1\n"
     "send W read rixa-duet.mid\n"
     "send W toolbar position left\n"
     "draw W c.png\n",
     ""},
    {"mouse, wheel and sizes far past any screen",
     "new V tovel @name cV @patching_rect 0 0 400 300 @layout juxtaposed\n"
     "send V read rixa-duet.mid\n"
     "mouse V down 8 20\n"
     "mouse V drag 8 -2147483648\n"
     "mouse V drag 1e300 -1e300\n"
     "mouse V up -2147483647 167\n"
     "mouse V move 2147483647 -2147483648\n"
     "mouse V doubleclick -1e12 1e12\n"
     "wheel V 1e10 5 0 1\n"
     "wheel V 20 20 1e300 -1e300\n"
     "resize V 1e10 1e10\n"
     "resize V 300 200\n"
     "draw V a.png\n",
     "V outlet 0: view 1 selection -1\n"},
    {"lines thicker than the box",
     "new A tovel @name cA\n"
     "send A addtrack b 64 1 @timetagged yes\n"
     "send A track b append 0 0 100 1 200 0.5\n"
     "send A addtrack w 64 1\n"
     "send A track w append 0 0.5 1 -0.5\n"
     "send A view 2 interface wave\n"
     "send A addtrack m 64 1 @timetagged yes\n"
     "send A track m append 0 0 50 0\n"
     "send A view 3 interface markers\n"
     "send A view 0 thickness 100\n"
     "draw A a.png\n"
     "send A view 0 thickness 1\n"
     "draw A b.png\n",
     "A outlet 0: foremost 2\n"
     "A outlet 0: foremost 3\n"
     "A outlet 0: view 3 interface markers\n"},
    {"the ends of the opacity's range",
     "new V tovel @name cV @layout superposed\n"
     "send V read rixa-duet.mid\n"
     "send V opacity 0\n"
     "draw V a.png\n"
     "send V opacity 1\n"
     "draw V b.png\n"
     "send V getopacity\n",
     "V outlet 0: opacity 1.\n"},
    {"a sound read at its own rate after the box was made",
     "new s tovel @name s @outputvalues 1 @layout juxtaposed\n"
     "new sbuf buffer~ s\n"
     "send sbuf read rixa-tones.wav\n"
     "send s addtrack marks 64 1 @timetagged yes @extradata label\n"
     "send s track marks append 500 0 n2 1000 0 n3 1500 0 n4\n"
     "send s view marks interface markers\n"
     "resize s 480 240\n"
     "advance 150\n"
     "mouse s down 120 180 command\n"
     "mouse s up 120 180 command\n",
     // The marker lands on the second onset, at about 500 ms.
     "s outlet 0: view 1 interface markers\n"
     "s outlet 0: view 1 add 497.89666748046875\n"},
    {"a score note's duration dragged back past its onset",
     "new A tovel @name cA @layout superposed @outputvalues 1\n"
     "send A read rixa-duet.mid\n"
     "resize A 400 200\n"
     "advance 100\n"
     "mouse A down 300 80 command option\n"
     "mouse A drag 100 80 command option\n"
     "draw A a.png\n"
     "mouse A up 100 80 command option\n",
     // The outline drawn while dragging stops at the shortest note, which the release sets.
     "A outlet 0: view 1 add 11 7189.5224609375 113.\n"
     "A outlet 0: view 1 set duration 11 1.\n"},
    {"a hidden view's strip in a box three pixels wide",
     "new V tovel @name cV @layout juxtaposed\n"
     "send V read rixa-duet.mid\n"
     "send V view 1 visible 0\n"
     "resize V 3 100\n"
     "draw V p.png\n",
     ""},
};

}  // namespace

TEST_F(TovelSafety, ScriptsRunCleanAndPrintWhatTheyShould) {
  for (const Script &s : kScripts) {
    SCOPED_TRACE(s.what);
    int status = -1;
    EXPECT_EQ(play(folder, s.lines, &status), s.output);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// The tab bar's "more tabs" button opens the list of the hidden tabs inside the box (there is no
// display for a native menu); a press on an item makes its tab current, a press elsewhere closes it.
TEST_F(TovelSafety, MoreTabsOpensAListInsideTheBox) {
  int status = -1;
  const std::string output = play(folder,
                                  "new V tovel @name cV @patching_rect 0 0 400 300 @toolbar_visible 1 "
                                  "@tabs_visible 1\n"
                                  "send V read rixa-duet.mid\n"
                                  "resize V 200 120\n"
                                  "draw V closed.png\n"
                                  "mouse V down 191 14\n"
                                  "mouse V up 191 14\n"
                                  "draw V open.png\n"
                                  "mouse V down 5 100\n"
                                  "mouse V up 5 100\n"
                                  "draw V dismissed.png\n"
                                  "mouse V down 191 14\n"
                                  "mouse V up 191 14\n"
                                  "mouse V down 150 25\n"
                                  "mouse V up 150 25\n"
                                  "send V getforemost\n",
                                  &status);
  // The first line is the choice's report, the second the answer to "getforemost".
  EXPECT_EQ(output, "V outlet 0: foremost 5\nV outlet 0: foremost 5\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const Picture closed = readPng(folder + "/closed.png"), open = readPng(folder + "/open.png"),
                dismissed = readPng(folder + "/dismissed.png");
  ASSERT_EQ(closed.width, 200u);
  EXPECT_NE(open.rgba, closed.rgba) << "the list is drawn";
  EXPECT_EQ(dismissed.rgba, closed.rgba) << "a press beside the list closes it";
}

// An edit typed into a cell of the sound view shown as a matrix is drawn at once, as it is after a
// resize.
TEST_F(TovelSafety, SoundCellEditIsDrawnAtOnce) {
  int status = -1;
  const std::string output = play(folder,
                                  "new sbuf buffer~ s\n"
                                  "send sbuf read rixa-tones.wav\n"
                                  "new s tovel @name s @outputvalues 1\n"
                                  "send s view ~ interface matrix\n"
                                  "resize s 320 200\n"
                                  "advance 150\n"
                                  "draw s before.png\n"
                                  "mouse s down 100 60\n"
                                  "mouse s up 100 60\n"
                                  "mouse s down 100 60\n"
                                  "mouse s up 100 60\n"
                                  "key s 57\n"
                                  "key s return\n"
                                  "advance 150\n"
                                  "draw s edited.png\n"
                                  "resize s 321 200\n"
                                  "resize s 320 200\n"
                                  "advance 150\n"
                                  "draw s resized.png\n",
                                  &status);
  EXPECT_EQ(output,
            "s outlet 0: view ~ interface matrix\n"
            "s outlet 0: view ~ selection 0 0\n"
            "s outlet 0: view ~ selection 0 0\n"
            "s outlet 0: view ~ set 0 0 9.\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const Picture before = readPng(folder + "/before.png"), edited = readPng(folder + "/edited.png"),
                resized = readPng(folder + "/resized.png");
  ASSERT_EQ(edited.width, 320u);
  EXPECT_NE(edited.rgba, before.rgba);
  EXPECT_EQ(edited.rgba, resized.rgba) << "the edit is drawn without a resize";
}

// Every part of the box paints at sizes down to none: each kind of view, shown or hidden, in both
// layouts, with the toolbar, the tabs and the sound's view, at 0 to 3 pixels each way.
TEST_F(TovelSafety, EveryPaintHoldsAtAFewPixels) {
  std::string lines =
      "new sbuf buffer~ cT\n"
      "send sbuf read rixa-tones.wav\n"
      "new T tovel @name cT @toolbar_visible 1 @tabs_visible 1\n"
      "send T read rixa-duet.mid\n"
      "send T addtrack traces @maxsize 8 @matrixrows 2 @matrixcols 3 @timetagged yes\n"
      "send T track traces append 0 1 0 5 2 1 5 100 2 0 5 3 1 5\n";
  const char *views[] = {"bpf",    "multibpf", "wave",   "multiwave", "markers", "score",
                         "matrix", "summary",  "traces", "pixels",    "sonogram"};
  const char *sounds[] = {"buffer_wave", "buffer_multiwave", "buffer_matrix", "buffer_pixels"};
  int k = 0;
  for (const char *layout : {"juxtaposed", "superposed"})
    for (const char *view : views) {
      lines += std::string("send T layout ") + layout + "\nsend T view 1 interface " + view +
               "\nsend T view ~ interface " + sounds[k++ % 4] + "\nsend T view 2 visible " +
               std::to_string(k % 2) + "\nsend T view 3 visible 0\n";
      // The runner's smallest box is 1 x 1.
      for (int w = 1; w <= 3; ++w)
        for (int h = 1; h <= 3; ++h) {
          const std::string size = std::to_string(w) + " " + std::to_string(h);
          lines += "resize T " + size + "\ndraw T p.png\nresize T " + std::to_string(w) +
                   " 90\ndraw T p.png\n" + "resize T 90 " + std::to_string(h) + "\ndraw T p.png\n";
        }
    }
  int status = -1;
  const std::string output = play(folder, lines, &status);
  EXPECT_EQ(output.find("JUCE Assertion"), std::string::npos) << output.substr(0, 4000);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << output.substr(0, 4000);
}
