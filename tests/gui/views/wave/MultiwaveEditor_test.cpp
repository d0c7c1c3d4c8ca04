// The multi-wave view: lanes, shown waves, bounds over every wave, configuration text, the inner
// editor's life, and the painted lanes.
#include "WaveMapping.h"
#include "wavetest.h"

namespace {

MultiwaveEditor *asMulti(ZenkEditor *v) { return dynamic_cast<MultiwaveEditor *>(v); }

// Logs what the view tells the host about its inner editors.
class InnerListener : public RecordingListener {
 public:
  void setInnerEditorOpen(void *, bool open) override { opens.push_back(open); }
  std::vector<bool> opens;
};

}  // namespace

// The lanes and the foremost wave are kept as asked, each lane once, and checked against the wave
// count wherever they are used: waves that go and come back show again.
TEST(MultiwaveEditor, ShownWavesAreTheAskedIndexesTheDataHasNow) {
  FakeSeries s = makeSeries(10, 4, [](int i, int k) { return i * k; });
  RecordingListener l;
  EditorContainer ec(&l);
  std::unique_ptr<ZenkEditor> v(ec.createEditor(&s, nullptr, &fakewave::multiwaveTable().head));
  MultiwaveEditor *m = asMulti(v.get());
  EXPECT_EQ(v->getVisibleIndexes(), juce::Array<int>({0, 1, 2, 3}));
  v->setVisibleIndexes(false, {3, 1, 3, 9});
  EXPECT_EQ(v->getVisibleIndexes(), juce::Array<int>({3, 1, 9})) << "kept as asked, each once";
  EXPECT_EQ(m->shownWaves(), juce::Array<int>({3, 1}));
  v->setVisibleIndexes(false, {-1});
  EXPECT_EQ(v->getVisibleIndexes(), juce::Array<int>({3, 1, 9})) << "no index that can ever exist";
  // The data loses two waves, then gets six: the stored indexes stay, the shown ones follow.
  const struct {
    int waves;
    juce::Array<int> shown;
  } counts[] = {{2, {1}}, {0, {}}, {10, {3, 1, 9}}};
  v->setViewForemost(3);
  for (const auto &c : counts) {
    SCOPED_TRACE(c.waves);
    s = makeSeries(10, c.waves, [](int i, int k) { return i * k; });
    v->objectChanged(ZenkEditor::other);
    EXPECT_EQ(v->getVisibleIndexes(), juce::Array<int>({3, 1, 9}));
    EXPECT_EQ(m->shownWaves(), c.shown);
    EXPECT_EQ(v->viewForemost, 3) << "the foremost wave is kept";
  }
  v->setViewForemost(12);
  EXPECT_EQ(v->viewForemost, 12) << "kept beyond the waves";
  v->setViewForemost(-1);
  EXPECT_EQ(v->viewForemost, 12) << "a negative index is ignored";
  // Every wave stays every wave.
  v->setVisibleIndexes(true, {});
  s = makeSeries(10, 3, [](int i, int k) { return i * k; });
  v->objectChanged(ZenkEditor::other);
  EXPECT_EQ(m->shownWaves(), juce::Array<int>({0, 1, 2}));
}

TEST(MultiwaveEditor, BoundsCoverEveryWaveAndStayFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char *what;
    std::vector<float> frames;  // two waves interleaved
    float min, max;
  } cases[] = {{"two ranges", {0.0f, -2.0f, 1.0f, 0.5f}, -2.0f, 1.0f},
               {"all zero", {0, 0, 0, 0}, -1.0f, 1.0f},
               {"no frames", {}, -1.0f, 1.0f},
               {"an infinite value", {0.0f, -inf, 0.5f, 0.25f}, -1.0f, 0.5f}};
  RecordingListener l;
  EditorContainer ec(&l);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeSeries s;
    s.waves = 2;
    s.samples = c.frames;
    std::unique_ptr<ZenkEditor> v(ec.createEditor(&s, nullptr, &fakewave::multiwaveTable().head));
    EXPECT_EQ(v->viewMin, c.min);
    EXPECT_EQ(v->viewMax, c.max);
  }
}

TEST(MultiwaveEditor, ConfigurationTextAndChangedProperties) {
  FakeSeries s = makeSeries(5, 2, [](int, int) { return 0.0; });
  RecordingListener l;
  EditorContainer ec(&l);
  std::unique_ptr<ZenkEditor> v(ec.createEditor(&s, nullptr, &fakewave::multiwaveTable().head));
  EXPECT_EQ(
      v->getConfigAsString(true),
      "interface multiwave, bgcolor 255 255 255 1, fgcolor 0 0 0 1, shape lines, bounds -1 1, thickness 1, "
      "visible 1, layout juxtaposed, opacity 1, foremost 0, colormode fgcolor, showcolnames 0, "
      "visibleindices 0 1, showmean 1, autobounds 0, fontsize 10");
  EXPECT_EQ(v->getChangedProperties().joinIntoString(","), "name,step,bounds");
  v->setColorMode("all_colors");
  EXPECT_EQ(v->getColorMode(), "rainbow");
  v->setViewLayout("superposed");
  v->setViewLayout("sideways");
  v->setViewOpacity(0.3f);
  v->setViewForemost(1);
  v->setDrawNames(true);
  v->setFontSize(12);
  EXPECT_EQ(
      v->getConfigAsString(false),
      "bgcolor 255 255 255 1, fgcolor 0 0 0 1, shape lines, bounds -1 1, thickness 1, visible 1, layout "
      "superposed, opacity 0.300000012, foremost 1, colormode rainbow, showcolnames 1, visibleindices 0 1, "
      "showmean 1, autobounds 0, fontsize 12");
  EXPECT_EQ(v->getChangedProperties().joinIntoString(","), "name,colormode,step,bounds");
}

TEST(MultiwaveEditor, DoubleClickOpensTheInnerEditorOnTheLaneUnderIt) {
  FakeSeries s = makeSeries(1000, 3, [](int i, int k) { return std::sin(0.01 * i * (k + 1)); });
  struct Case {
    bool vertical;
    juce::Array<int> shown;
    int x, y;
    int wave;
  } cases[] = {{false, {}, 50, 250, 2}, {false, {2, 0, 1}, 50, 250, 1}, {true, {}, 250, 50, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.vertical ? "vertical" : "horizontal");
    WaveFixture f(s, fakewave::multiwaveTable().head, 300, 300);
    if (c.vertical) f.ec.setOrientation(EditorContainer::vertical);
    f.ec.updateContainer(true, false);
    ASSERT_EQ(f.component().getHeight(), 300);
    if (!c.shown.isEmpty()) f.view->setVisibleIndexes(false, c.shown);
    f.view->doubleClick(c.x, c.y, false, false);
    ZenkEditor *inner = ZenkEditor::fromComponent(f.view->getInnerEditor());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getDataOnset(), c.wave);
    EXPECT_EQ(inner->title, "wave " + juce::String(c.wave));
  }
}

TEST(MultiwaveEditor, InnerEditorLifeOpenReopenCloseAndDestroy) {
  FakeSeries s = makeSeries(2000, 2, [](int i, int k) { return std::sin(0.01 * i) * (k + 1); });
  InnerListener l;
  EditorContainer ec(&l);
  ec.setSize(300, 200);
  ec.setLayout(EditorContainer::juxtaposed, {});
  ZenkEditor *v = ec.createEditor(&s, nullptr, &fakewave::multiwaveTable().head);
  ec.appendEditor(v, true);
  v->setStep(2.0f);
  v->setOffset(100.0f);
  ec.updateContainer(true, false);
  const float outerLength = v->getOriginalLength();
  EXPECT_FLOAT_EQ(outerLength, 1999.0f * 2.0f + 100.0f);

  v->doubleClick(10, 10, true, false);
  EXPECT_EQ(v->getInnerEditor(), nullptr) << "command held: nothing";
  asMulti(v)->openEditorForWave(1);
  ZenkEditor *inner = ZenkEditor::fromComponent(v->getInnerEditor());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->step, 2.0f) << "the inner editor takes the outer view's time axis";
  EXPECT_EQ(inner->offset, 100.0f);
  EXPECT_FLOAT_EQ(v->getOriginalLength(), outerLength) << "the inner editor's, the same extent";
  EXPECT_EQ(inner->getParentEditor(), v);
  paintedImage(*v->getComponent());

  // Reopening closes the old one first.
  asMulti(v)->openEditorForWave(0);
  EXPECT_EQ(l.opens, std::vector<bool>({true, false, true}));
  ZenkEditor *second = ZenkEditor::fromComponent(v->getInnerEditor());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getDataOnset(), 0);
  EXPECT_EQ(second->getComponent()->getBounds(),
            juce::Rectangle<int>(0, 15, v->getComponent()->getWidth(), v->getComponent()->getHeight() - 15));
  // The bar's close box closes it through a host press over the container.
  juce::Component *bar = nullptr;
  for (auto *child : v->getComponent()->getChildren())
    if (child != second->getComponent() && child->isVisible()) bar = child;
  ASSERT_NE(bar, nullptr);
  const auto at = ec.getLocalPoint(bar, juce::Point<int>(bar->getWidth() - 6, 7));
  ec.setMouseDown(at.x, at.y, {});
  ec.setMouseUp(at.x, at.y, {});
  EXPECT_EQ(v->getInnerEditor(), nullptr);
  EXPECT_EQ(l.opens, std::vector<bool>({true, false, true, false}));
  paintedImage(*v->getComponent());

  // A buffer table gives no wave object: no inner editor.
  s.givesWaves = false;
  asMulti(v)->openEditorForWave(0);
  EXPECT_EQ(v->getInnerEditor(), nullptr);
  s.givesWaves = true;
  // Destroyed with its inner editor open.
  asMulti(v)->openEditorForWave(1);
  ec.clearEditors();
  EXPECT_EQ(s.depth, 0);
}

TEST(MultiwaveEditor, PaintedLanesShowEachWaveInItsOwnLane) {
  // Wave 0 a constant 0.8, wave 1 a constant -0.8: each lane carries its own level.
  FakeSeries s = makeSeries(5000, 2, [](int, int k) { return k == 0 ? 0.8 : -0.8; });
  WaveFixture f(s, fakewave::multiwaveTable().head, 200, 200);
  f.view->setViewBounds(-1.0f, 1.0f);
  f.view->setShape("peaks");
  f.ec.updateContainer(true, false);
  ASSERT_EQ(f.component().getHeight(), 200);
  const juce::Image image = paintedImage(f.component());
  // Lane 0 (0..99): peaks from 0.8 (y 10) to the lane's bottom. Lane 1 (100..199): from -0.8
  // (y 190) down to the bottom only.
  EXPECT_TRUE(inked(image, 100, 20));
  EXPECT_TRUE(inked(image, 100, 90));
  EXPECT_FALSE(inked(image, 100, 5));
  EXPECT_FALSE(inked(image, 100, 150));
  EXPECT_TRUE(inked(image, 100, 195));
  // Superposed: no strips, both waves over the whole view.
  f.view->setViewLayout("superposed");
  f.view->objectRefresh(true, true);
  const juce::Image over = paintedImage(f.component());
  EXPECT_TRUE(inked(over, 100, 50));
  EXPECT_TRUE(inked(over, 100, 185));
}

TEST(MultiwaveEditor, RainbowGivesEachWaveItsHueAndDimsAllButTheForemost) {
  // Four constant waves at 0.5, juxtaposed: lane k shows hue 1 - k / 4, the foremost wave at full
  // strength and the others at the view opacity.
  FakeSeries s = makeSeries(4000, 4, [](int, int) { return 0.5; });
  WaveFixture f(s, fakewave::multiwaveTable().head, 200, 400);
  f.view->setViewBounds(-1.0f, 1.0f);
  f.view->setShape("peaks");
  f.view->setColorMode("rainbow");
  f.view->setViewForemost(1);
  f.view->setViewOpacity(0.5f);
  f.ec.updateContainer(true, false);
  ASSERT_EQ(f.component().getHeight(), 400);
  const juce::Image image = paintedImage(f.component());
  const float hues[] = {0.0f, 0.75f, 0.5f, 0.25f};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Inside the peak of lane k, between the wave's level and the lane's bottom.
    const juce::Colour c = image.getPixelAt(100, k * 100 + 60);
    EXPECT_NEAR(c.getHue(), hues[k], 0.02f);
    EXPECT_EQ(c.getSaturation() > 0.6f, k == 1) << "only the foremost wave is drawn at full strength";
  }
}

// In a vertical container the ruler stands above the lanes: each lane's bounds at its two ends.
TEST(MultiwaveEditor, AVerticalRulerHasTheBoundsOfEachLaneAtItsEnds) {
  for (int waves : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(waves) + " waves");
    FakeSeries s = makeSeries(100, waves, [](int i, int k) { return std::sin(0.1 * i + k); });
    WaveFixture f(s, fakewave::multiwaveTable().head, 300, 300);
    f.ec.setOrientation(EditorContainer::vertical);
    f.ec.setRangeRulerVisible(true);
    f.ec.updateContainer(true, false);
    f.view->setViewBounds(-0.3f, 0.7f);
    f.view->objectRefresh(false, true);
    juce::Image *scale = f.view->getRangeRulerImage();
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->getWidth(), f.component().getWidth());
    EXPECT_EQ(verticalLaneScaleFault(*scale, waves, f.ec.rangeRulerSize), "");
    EXPECT_LT(rangeRulerMismatches(f.ec, *f.view), 60) << "the range ruler shows it over the view";
  }
}

TEST(MultiwaveEditor, RulerHasABandedSectionPerLaneFromTheBottom) {
  FakeSeries s = makeSeries(100, 3, [](int i, int k) { return std::sin(0.1 * i + k); });
  WaveFixture f(s, fakewave::multiwaveTable().head, 300, 300);
  f.ec.setRangeRulerVisible(true);
  f.ec.updateContainer(true, false);
  f.view->setViewBounds(-1.0f, 1.0f);
  f.view->objectRefresh(false, true);
  juce::Image *ruler = f.view->getRangeRulerImage();
  ASSERT_NE(ruler, nullptr);
  const int h = f.component().getHeight();
  ASSERT_EQ(ruler->getHeight(), h);
  const int lane = h / 3;
  // Sections 0 and 2 carry the band; section 0 is the bottom one.
  const juce::Colour bottom = ruler->getPixelAt(2, h - lane + lane / 4),
                     middle = ruler->getPixelAt(2, lane + lane / 4), top = ruler->getPixelAt(2, lane / 4);
  EXPECT_EQ(bottom, top);
  EXPECT_NE(bottom, middle);
  // Bounds -1 and 1: each section's zero mark at its middle.
  EXPECT_NE(ruler->getPixelAt(2, lane + lane / 2), middle);
  // No frames: the background only.
  FakeSeries empty;
  empty.waves = 3;
  WaveFixture g(empty, fakewave::multiwaveTable().head, 300, 300);
  g.ec.setRangeRulerVisible(true);
  g.ec.updateContainer(true, false);
  juce::Image *blank = g.view->getRangeRulerImage();
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->getPixelAt(2, 250), blank->getPixelAt(2, 150));
}

// A new view of a long sound takes its bounds from the summaries it builds in the same pass (one
// build a wave, read together when the waves are the channels of one series), fits the same
// bounds as the table's own extremes give, paints without summarising again, and gives the
// summaries' memory back when it closes. Rows: 1 to 4 waves (1, 2 and 4 read together, 3 one by
// one), of a wave and a multi-wave view, over a tone, a tone with a NaN first sample, with an
// infinity, and with NaN and infinities scattered.
TEST(MultiwaveEditor, ANewViewOfALongSoundFitsItsBoundsFromItsSummaries) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  const int frames = int(50 * WaveSummary::blockSize + 7);
  const char *kinds[] = {"tone", "NaN first", "an infinity", "NaN and infinities"};
  const size_t held = WaveSummary::bytesHeld();
  for (int waves = 1; waves <= 4; ++waves)
    for (bool multi : {false, true})
      for (const char *kind : kinds) {
        SCOPED_TRACE(std::to_string(waves) + (multi ? " multiwave, " : " wave, ") + kind);
        const std::string k = kind;
        FakeSeries s = makeSeries(frames, waves, [&](int i, int w) {
          if (k == "NaN first" && i == 0) return double(nan);
          if (k == "an infinity" && i == 3000 && w == waves - 1) return double(-inf);
          if (k == "NaN and infinities" && i % 997 == 5)
            return double(i % 3 == 0 ? nan : i % 3 == 1 ? inf : -inf);
          return (0.5 + 0.1 * w) * std::sin(0.01 * i);
        });
        _zenk_guiInterface &table = multi ? fakewave::multiwaveTable().head : fakewave::waveTable().head;
        // The same view over a table that hands out no samples: its bounds are the table's extremes.
        _zenkGuiInterfaceMultiwave multiOnly = fakewave::multiwaveTable();
        _zenkGuiInterfaceWave waveOnly = fakewave::waveTable();
        multiOnly.get_ptr = nullptr;
        waveOnly.get_ptr = nullptr;
        RecordingListener l;
        EditorContainer ec(&l);
        std::unique_ptr<ZenkEditor> expected(
            ec.createEditor(&s, nullptr, multi ? &multiOnly.head : &waveOnly.head));
        {
          WaveFixture f(s, table, 400, 100);
          ASSERT_NE(f.view, nullptr);
          EXPECT_EQ(f.view->viewMin, expected->viewMin);
          EXPECT_EQ(f.view->viewMax, expected->viewMax);
          auto builds = [&] {
            std::vector<int64_t> b;
            if (multi) {
              for (int w = 0; w < waves; ++w)
                b.push_back(asMulti(f.view)->getSummary(w) ? asMulti(f.view)->getSummary(w)->builds() : -1);
            } else {
              b.push_back(dynamic_cast<WaveEditor *>(f.view)->getSummary().builds());
            }
            return b;
          };
          const std::vector<int64_t> once(multi ? size_t(waves) : 1u, 1);
          EXPECT_EQ(builds(), once) << "each wave summarised once, with the bounds";
          paintedImage(f.component());
          EXPECT_EQ(builds(), once) << "the first paint reads the summaries";
          EXPECT_GT(WaveSummary::bytesHeld(), held);
          EXPECT_LE((WaveSummary::bytesHeld() - held) * 64, s.samples.size() * sizeof(float));
        }
        EXPECT_EQ(WaveSummary::bytesHeld(), held) << "a closed view gives its summaries back";
      }
}
