// What a press on a waveform view acts on is what the painter drew under it, read from the painted
// picture: the pen's sample at every column over sweeps of box sizes, orientations, zooms and
// domains; the lane of a multi-wave press at every pixel across the lanes; and the selection keys
// at every zoom, each moving by a frame at least and a shrink never outward.
#include <algorithm>
#include <cmath>
#include <string>

#include "EditorModifiers.h"
#include "ViewMapping.h"
#include "WaveRenderer.h"
#include "wavetest.h"

namespace {

struct Box {
  int w, h;
};

// A view of `series` filling a box with no bars, rulers or grids; one millisecond a sample.
struct PickFixture {
  PickFixture(FakeSeries &series, bool multi, Box box, bool vertical) {
    ec.setSize(box.w, box.h);
    ec.setToolbarVisible(false);
    ec.setDomainScrollbarVisible(false);
    ec.setTabsVisible(false);
    ec.setDomainRulerVisible(false);
    ec.setRangeRulerVisible(false);
    if (vertical) ec.setOrientation(EditorContainer::vertical);
    view = ec.createEditor(&series, nullptr,
                           multi ? &fakewave::multiwaveTable().head : &fakewave::waveTable().head);
    ec.appendEditor(view, true);
    view->setStep(1.0f);
    ec.updateContainer(true, false);
    view->setViewBounds(-1.0f, 1.0f);
  }
  WaveViewBase &base() { return *dynamic_cast<WaveViewBase *>(view); }
  juce::Component &component() { return *view->getComponent(); }
  bool vertical() { return ec.isVertical(); }
  // Extents along and across the domain axis.
  int along() { return vertical() ? component().getHeight() : component().getWidth(); }
  int across() { return vertical() ? component().getWidth() : component().getHeight(); }
  RecordingListener l;
  EditorContainer ec{&l};
  ZenkEditor *view = nullptr;
};

// How dark a pixel is over the white background: 0 white, 1 black.
double darkness(const juce::Image &image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight()) return 0.0;
  const juce::Colour c = image.getPixelAt(x, y);
  return double(c.getFloatAlpha()) * (1.0 - double(c.getBrightness()));
}

struct Domain {
  const char *what;
  // The visible start in visible widths, plus milliseconds; the time of sample 0.
  double startWidths, startMs, firstSampleMs;
};

const Domain kDomains[] = {
    {"from 0", 0.0, 0.0, 0.0},
    {"scrolled", 0.37, 12.5, 0.0},
    {"before the data", -0.3, 0.0, 0.0},
    {"an hour in", 0.0, 3.6e6, 3.6e6 - 41.0},
};

// Samples a pixel, from well zoomed in to far out; around 1.5 and 2 the renderers change figures.
const double kZooms[] = {0.1, 0.5, 1.0, 1.5, 1.9588, 2.5, 7.3, 64.0, 4096.0};

}  // namespace

// Every column of the box (every row when vertical) takes a pen press near the top of the first
// lane, over data of zeros; the picture painted afterwards must show the written sample at the
// pressed column, at the pressed height. "points", "peaks" and "zeropeaks" draw a sample at each of
// its columns, so the pressed column is dark there; dense "lines" draw each column's bar reaching
// the previous column's extremes, so the sample shows in its own column and the one after, and the
// pressed column must be the first of them.
// The one exception: "lines" at 2 samples a pixel or fewer joins samples by segments; there the
// pressed pixel must lie in the written sample's band up to the next sample (the mapping's).
TEST(WavePicking, APenPressWritesASampleDrawnAtThePressedColumn) {
  const Box boxes[] = {{97, 61}, {333, 177}};
  int config = 0;
  for (const Box &box : boxes)
    for (bool vertical : {false, true})
      for (bool multi : {false, true})
        for (double spp : kZooms)
          for (const Domain &d : kDomains) {
            ++config;
            // The large box sweeps the zooms from 0.5 to 7.3 samples a pixel, scrolled; the small
            // one every zoom and every domain.
            if (box.w > 100 &&
                (d.startWidths == 0.0 || d.startWidths < 0.0 || d.startMs > 1e6 || spp > 8.0 || spp < 0.5))
              continue;
            // The multi-wave view, whose walk is the same, from 0 and an hour in.
            if (multi && (d.startWidths != 0.0)) continue;
            const int shape = config % 4;
            const std::string what = std::to_string(box.w) + "x" + std::to_string(box.h) +
                                     (vertical ? " vertical" : " horizontal") +
                                     (multi ? " multiwave" : " wave") + ", " + std::to_string(spp) +
                                     " samples a pixel, " + d.what + ", " +
                                     WaveRenderer::shapeName(shape).toStdString();
            SCOPED_TRACE(what);
            const int S = vertical ? box.h : box.w;
            const double visible = spp * S;
            const double start = d.startWidths * visible + d.startMs;
            const int frames = int(std::ceil(start - d.firstSampleMs + 1.2 * visible)) + 4;
            FakeSeries s = makeSeries(frames, multi ? 2 : 1, [](int, int) { return 0.0; });
            PickFixture f(s, multi, box, vertical);
            f.view->setOffset(float(d.firstSampleMs));
            f.view->setShape(WaveRenderer::shapeName(shape));
            f.ec.updateContainer(true, false);
            f.ec.setDomainBounds(float(start), float(start + visible));
            ASSERT_EQ(f.along(), S);
            const int E = f.across();
            // The first lane: the top one, or the right one when vertical.
            const auto lane = multi ? ViewMapping::paintedLane(0, 2, E, vertical) : ViewMapping::Lane{0, E};
            const int apex = vertical ? lane.start + lane.size - 4 : lane.start + 3;
            const int firstDrawn = f.base().pixelOfSample(0), lastDrawn = f.base().pixelOfSample(frames) - 1;
            const bool polyline = shape == WaveRenderer::lines && spp <= 2.0;
            const bool bars = shape == WaveRenderer::lines && !polyline;
            // Presses far enough apart that no written sample shows at another's column.
            const int apart = std::max(5, 2 * int(std::ceil(1.0 / spp)) + 3);
            int wrong = 0;
            for (int round = 0; round < apart && wrong < 3; ++round) {
              std::vector<int> pressed;
              for (int p = round; p < S; p += apart) {
                if (p < firstDrawn || p > lastDrawn) continue;
                f.view->addToLocation(vertical ? apex : p, vertical ? p : apex, false);
                f.view->endDrawing();
                pressed.push_back(p);
              }
              if (pressed.empty()) continue;
              const juce::Image image = paintedImage(f.component());
              // The darkness of column q at the pressed height, over the three pixels about it.
              auto dark = [&](int q) {
                double most = 0.0;
                for (int a = apex - 1; a <= apex + 1; ++a)
                  most = std::max(most, vertical ? darkness(image, a, q) : darkness(image, q, a));
                return most;
              };
              for (int p : pressed) {
                std::string fault;
                if (polyline) {
                  int written = -1;
                  for (int i = 0; i < frames; ++i)
                    if (s.at(i, 0) != 0.0f) {
                      const int at = f.base().pixelOfSample(i), next = f.base().pixelOfSample(i + 1.0);
                      if (p >= at && p < std::max(next, at + 1)) written = i;
                    }
                  if (written < 0) fault = "no written sample's band holds the press";
                } else if (bars) {
                  if (dark(p) < 0.9) fault = "the pressed column's bar does not reach the press";
                  if (dark(p - 1) >= 0.9) fault = "the column before the pressed one reaches the press";
                } else if (dark(p) < 0.35) {
                  fault = "the pressed column shows nothing at the press";
                }
                if (!fault.empty() && ++wrong <= 3)
                  ADD_FAILURE() << "press at " << p << ": " << fault << " (darkness " << dark(p - 1) << " "
                                << dark(p) << " " << dark(p + 1) << ")";
              }
              std::fill(s.samples.begin(), s.samples.end(), 0.0f);
              f.view->objectChanged(ZenkEditor::other);
            }
          }
}

// Every pixel across the lanes of juxtaposed multi-wave views whose lane count does not divide
// their extent, in both orientations: a press picks the wave whose lane the painter drew at that
// pixel, read by colour from a picture of full-lane figures in each wave's hue; a pixel no lane
// drew may pick any shown wave. The pen then writes the value the lane draws at that pixel.
TEST(WavePicking, APressPicksTheLaneDrawnUnderIt) {
  struct Layout {
    Box box;
    int waves;
  } layouts[] = {{{120, 95}, 4}, {{97, 61}, 3}, {{333, 177}, 5}, {{61, 97}, 7}, {{150, 100}, 7}};
  for (const Layout &layout : layouts)
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(std::to_string(layout.box.w) + "x" + std::to_string(layout.box.h) + ", " +
                   std::to_string(layout.waves) + " lanes" + (vertical ? ", vertical" : ", horizontal"));
      const int S = vertical ? layout.box.h : layout.box.w;
      // Four samples a pixel swinging between the bounds: each lane's peaks fill it.
      const int frames = 4 * S + 8;
      FakeSeries s = makeSeries(frames, layout.waves, [](int i, int) { return i % 2 ? 1.0 : -1.0; });
      PickFixture f(s, true, layout.box, vertical);
      f.view->setShape("peaks");
      f.view->setColorMode("rainbow");
      f.view->setViewOpacity(1.0f);
      f.ec.setDomainBounds(0.0f, float(4 * S));
      const int E = f.across(), n = layout.waves;
      const juce::Image image = paintedImage(f.component());
      const int column = S / 2;
      // Over white, as a box shows a see-through view.
      auto pixel = [&](int a) {
        return juce::Colours::white.overlaidWith(vertical ? image.getPixelAt(a, column)
                                                          : image.getPixelAt(column, a));
      };
      std::vector<juce::Colour> hue;
      for (int k = 0; k < n; ++k) {
        const auto lane = ViewMapping::paintedLane(k, n, E, vertical);
        hue.push_back(pixel(lane.start + lane.size / 2));
      }
      auto distance = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
               std::abs(a.getBlue() - b.getBlue());
      };
      int wrong = 0;
      for (int a = 0; a < E && wrong < 3; ++a) {
        const juce::Colour c = pixel(a);
        int drawn = -1;
        if (distance(c, juce::Colours::white) > 40) {
          drawn = 0;
          for (int k = 1; k < n; ++k)
            if (distance(c, hue[size_t(k)]) < distance(c, hue[size_t(drawn)])) drawn = k;
        }
        const int x = vertical ? a : column, y = vertical ? column : a;
        // Another wave first, so that a press that picks nothing shows.
        f.view->setViewForemost((std::max(drawn, 0) + 1) % n);
        f.view->startDragging(x, y, 0, 0, false, false);
        f.view->endSelecting();
        const int picked = f.view->viewForemost;
        if (drawn >= 0 ? picked != drawn : picked < 0 || picked >= n) {
          ++wrong;
          ADD_FAILURE() << "a press at " << a << " across picks wave " << picked << ", lane " << drawn
                        << " is drawn there (" << c.toDisplayString(true) << ")";
          continue;
        }
        if (drawn < 0) continue;
        // The pen writes the value drawn at the pressed pixel inside the picked lane.
        // The samples about the pressed one are not numbers until the pen writes one of them.
        const int frame = int(f.base().sampleAtPixel(double(column)));
        for (int i = std::max(0, frame - 8); i < std::min(frames, frame + 8); ++i)
          s.at(i, drawn) = std::nanf("");
        f.view->addToLocation(x, y, false);
        f.view->endDrawing();
        WaveMapping m = f.base().viewMapping();
        const auto lane = ViewMapping::paintedLane(drawn, n, E, vertical);
        m.laneStart = lane.start;
        m.laneSize = lane.size;
        int written = -1;
        for (int i = std::max(0, frame - 8); i < std::min(frames, frame + 8); ++i)
          if (!std::isnan(s.at(i, drawn))) written = i;
        if (written < 0 ||
            m.valuePixel(double(s.at(written, drawn))) != std::clamp(a, lane.start, lane.start + lane.size)) {
          ++wrong;
          ADD_FAILURE() << "the pen at " << a << " across writes "
                        << (written < 0 ? std::string("nothing") : std::to_string(s.at(written, drawn)))
                        << ", drawn at " << (written < 0 ? -1 : m.valuePixel(double(s.at(written, drawn))));
        }
        for (int i = std::max(0, frame - 8); i < std::min(frames, frame + 8); ++i)
          s.at(i, drawn) = i % 2 ? 1.0f : -1.0f;
        f.view->objectChanged(ZenkEditor::other);
      }
    }
}

// The selection keys along the domain axis at every zoom, both orientations and both views, on
// selections of a few sizes at the start, inside and at the end of the data: each key moves by a
// frame at least (unless held by the data's edge, or a shrink by the two frames left), a move
// keeps the size, a shrink never moves an end outward, and the selection stays on the data.
TEST(WavePicking, SelectionKeysMoveByAFrameAtLeastAndShrinkInward) {
  constexpr int kShift = EditorModifiers::shift, kCtrl = EditorModifiers::control,
                kAlt = EditorModifiers::alt;
  int wrong = 0;
  for (int S : {97, 333})
    for (bool vertical : {false, true})
      for (bool multi : {false, true})
        for (double spp : kZooms)
          for (bool atEnd : {false, true}) {
            const std::string what = std::to_string(S) + " px" + (vertical ? " vertical" : " horizontal") +
                                     (multi ? " multiwave" : " wave") + ", " + std::to_string(spp) +
                                     " samples a pixel" + (atEnd ? ", at the data's end" : "");
            const double visible = spp * S;
            const int frames = int(std::ceil(1.3 * visible)) + 8;
            FakeSeries s = makeSeries(frames, multi ? 2 : 1, [](int, int) { return 0.0; });
            PickFixture f(s, multi, vertical ? Box{61, S} : Box{S, 61}, vertical);
            const double start = atEnd ? frames - 0.8 * visible : 0.0;
            f.ec.setDomainBounds(float(start), float(start + visible));
            const int firstShown = std::max(0, int(start)), lastShown = frames - 1;
            std::vector<int> starts = {firstShown, firstShown + (lastShown - firstShown) / 3};
            for (int size : {2, 3, 5, 17}) {
              starts.push_back(lastShown - size + 1);
              for (int from : starts) {
                const int a = std::clamp(from, 0, frames - size), b = a + size - 1;
                for (int code : {juce::KeyPress::leftKey, juce::KeyPress::rightKey})
                  for (int mods : {0, kShift, kAlt, kAlt | kShift, kCtrl, kCtrl | kShift}) {
                    f.view->setSelection({a, b}, true);
                    int key = code;
                    if (vertical)
                      key =
                          code == juce::KeyPress::rightKey ? juce::KeyPress::downKey : juce::KeyPress::upKey;
                    f.component().keyPressed(juce::KeyPress(key, juce::ModifierKeys(mods), 0));
                    const int a2 = f.base().getWaveSelection().start, b2 = f.base().getWaveSelection().end;
                    const bool forward = code == juce::KeyPress::rightKey;
                    std::string fault;
                    if (a2 < 0 || b2 > frames - 1 || a2 >= b2)
                      fault = "off the data or empty";
                    else if (mods & kAlt) {
                      const int d = forward ? b2 - b : a - a2;
                      if (b2 - a2 != b - a)
                        fault = "a move changes the size";
                      else if (d < (forward ? (b < frames - 1) : (a > 0)))
                        fault = "a move by no frame";
                      else if (d < 0)
                        fault = "a move the wrong way";
                    } else if (mods & kCtrl) {
                      if (forward ? b2 != b || a2 < a : a2 != a || b2 > b)
                        fault = "a shrink moves outward";
                      else if (forward ? a2 == a : b2 == b) {
                        if (b - a > 1) fault = "a shrink by no frame";
                      }
                    } else {
                      if (forward ? a2 != a || b2 < b : b2 != b || a2 > a)
                        fault = "an extension moves inward";
                      else if (forward ? b2 == b && b < frames - 1 : a2 == a && a > 0)
                        fault = "an extension by no frame";
                    }
                    if (!fault.empty() && ++wrong <= 8)
                      ADD_FAILURE() << what << ": " << a << ".." << b << " of " << frames << ", "
                                    << (forward ? "forward" : "back") << " with modifiers " << mods
                                    << " gives " << a2 << ".." << b2 << ": " << fault;
                  }
              }
            }
          }
  EXPECT_EQ(wrong, 0);
}
