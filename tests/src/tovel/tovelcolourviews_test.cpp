// The pixels and sonogram views inside a real editor box, over the box's own tables: "sonogram"
// makes the sonogram view of a read spectrum track, and a pixels view of a true-matrix track shows
// one row a frame and writes its value drag inside the table's edit bracket.
#include <fstream>

#include "PixelsEditor.h"
#include "SonogramEditor.h"
#include "tovelfixture.h"

namespace {

using toveltest::TovelTest;

std::vector<std::string> consoleLines() {
  std::vector<std::string> lines;
  for (const auto &l : hosttest::takeConsole()) lines.push_back(l.text);
  return lines;
}

juce::Image paintView(juce::Component &view) {
  juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
  juce::Graphics g(image);
  g.fillAll(juce::Colours::white);
  view.paint(g);
  return image;
}

TEST_F(TovelTest, SonogramOfASampledSpectrumTrack) {
  const std::string path = ::testing::TempDir() + "/spectrum.txt";
  {
    std::ofstream f(path);
    f << "0 0 0 60\n0 0 60 0\n0 60 0 0\n60 0 0 0\n";
  }
  tovel_st *x = box("@name spectrum");
  consoleLines();  // the module's greeting
  send(x, "read " + path + " @name tones @samplerate 100");
  send(x, "view tones interface sonogram");
  auto *sono = dynamic_cast<SonogramEditor *>(viewAt(x, 0));
  ASSERT_NE(sono, nullptr) << "the interface \"sonogram\" makes the sonogram view";
  EXPECT_EQ(sono->getOriginalLength(), 40.0f) << "4 frames of 10 ms";
  send(x, "view tones autobounds 1");
  EXPECT_EQ(sono->depthMax, 60.0f);
  sono->setColorMode("fgcolor");
  sono->setBounds(0, 0, 40, 40);
  EditorContainer &ec = editor(x);
  ec.domainLength = 40.0f;
  ec.zoom = 1.0f;
  ec.offset = 0.0f;
  const juce::Image image = paintView(*sono);
  // Frame i holds 60 in bin 3 - i: a falling diagonal of black cells of 10 x 10, bin 0 at the bottom.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(image.getPixelAt(i * 10 + 5, i * 10 + 5).getRed(), 0) << "frame " << i;
    EXPECT_EQ(image.getPixelAt(i * 10 + 5, (3 - i) * 10 + 5).getRed(), i == 3 - i ? 0 : 255) << "frame " << i;
  }
  EXPECT_EQ(consoleLines(), std::vector<std::string>{});
}

TEST_F(TovelTest, PixelsOfATrueMatrixTrackAndItsValueDrag) {
  tovel_st *x = box("@name cells");
  consoleLines();  // the module's greeting
  send(x, "addtrack grid 8 @matrixrows 2 @matrixcols 2");
  send(x, "track grid append 0 0 0 0 0.5 0 0 0 1 0 0 0");
  RixaContainerSt *c = tovel_container(x);
  RixaTrackSt *t = rixaContainer_getTrackByName(c, 0, gensym("grid"));
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->size, 3);
  // Only a matrix cell's own track (rate 0) can be shown as pixels.
  t->sampleRate = 0.0;
  send(x, "view grid interface pixels");
  auto *pixels = dynamic_cast<PixelsEditor *>(viewAt(x, 0));
  ASSERT_NE(pixels, nullptr) << "the interface \"pixels\" makes the pixels view";
  pixels->setColorMode("fgcolor");
  pixels->setBounds(0, 0, 10, 30);
  EditorContainer &ec = editor(x);
  ec.domainLength = 1.0f;
  ec.zoom = 1.0f;
  ec.offset = 0.0f;
  const juce::Image image = paintView(*pixels);
  // Row j is frame j's first value: 0, 0.5 and 1 down the view.
  EXPECT_EQ(image.getPixelAt(5, 5).getRed(), 255);
  EXPECT_EQ(image.getPixelAt(5, 15).getRed(), 127);
  EXPECT_EQ(image.getPixelAt(5, 25).getRed(), 0);

  pixels->startDragging(5, 15, 0, 0, false, false);
  pixels->dragSelection(5, 15, 0, -20, false);  // up 20 pixels: +0.2
  pixels->endMovingSelection();
  hosttest::runMainQueue();
  EXPECT_FLOAT_EQ(t->mxData[4], 0.7f) << "frame 1's first value";
  EXPECT_EQ(consoleLines(), std::vector<std::string>{}) << "the write ran inside the edit bracket";
}

}  // namespace
