// The multi-wave view: waves in lanes, their bounds and names, the inner editor, painting and the
// value ruler.
#include "MultiwaveEditor.h"

#include <cmath>

#include "EditorContainer.h"
#include "RotatedText.h"
#include "ViewMapping.h"
#include "WaveGraphicsCanvas.h"
#include "WaveRenderer.h"

namespace {
// get_wave writes a wave's title into a buffer of this size.
constexpr int kNameBufferSize = 1024;
}  // namespace

// Starts with every wave listed and the view fitted to the data. nameFont begins as a copy of the
// base's font, and setFontSize later changes only its height. Without a usable table readWaves
// gives 0, so the list starts empty and fitBounds leaves -1 to 1.
MultiwaveEditor::MultiwaveEditor(void *object_, void *data_, _zenkGuiInterfaceMultiwave *table_,
                                 EditorContainer *container_, ZenkEditorListener *listener_)
    : WaveTableView(object_, data_, table_, container_, listener_), nameFont(font), innerSlot(*this, *this) {
  const int n = readWaves();
  for (int i = 0; i < n; ++i) visibleIndexes.add(i);
  initOriginalLength();
  fitBounds();
}

MultiwaveEditor::~MultiwaveEditor() {
  // Quietly: the container may be going away with this view.
  innerSlot.close();
}

// The cast is unchecked: `table` must really have the multiwave layout, since the view calls
// through its slots after testing only some of them for null.
ZenkEditor *createMultiwaveEditor(void *object, void *data, _zenk_guiInterface *table,
                                  EditorContainer *container, ZenkEditorListener *listener) {
  return new MultiwaveEditor(object, data, reinterpret_cast<_zenkGuiInterfaceMultiwave *>(table), container,
                             listener);
}

// ---- Data ----------------------------------------------------------------------------------------

int MultiwaveEditor::readWaves() {
  // Takes the data lock itself. Code that already holds it, such as fitBounds and summariseWaves,
  // asks the table directly instead, and paintMultiwave and pickWave get their list of waves
  // before they lock.
  if (!guiInterface || !guiInterface->get_waves_num) return 0;
  lockData();
  const int n = guiInterface->get_waves_num(object, data);
  unlockData();
  return juce::jmax(0, n);
}

juce::Array<int> MultiwaveEditor::shownWaves() {
  // The count is read afresh at each call, so a stored list of 0, 3, 7 shows lanes for 0 and 3
  // while the data has four waves, and for all three once it has eight.
  const int n = readWaves();
  juce::Array<int> shown;
  if (allVisible) {
    for (int i = 0; i < n; ++i) shown.add(i);
  } else {
    for (int i : visibleIndexes)
      if (i >= 0 && i < n) shown.add(i);
  }
  return shown;
}

// Sets viewMin, viewMax and viewRange together to cover every wave, hidden ones included. An empty
// track, or a table that can give no extremes, gets -1 to 1.
void MultiwaveEditor::fitBounds() {
  lockData();
  const int s = guiInterface && guiInterface->get_size ? guiInterface->get_size(object, data) : 0;
  const int n = guiInterface && guiInterface->get_waves_num ? guiInterface->get_waves_num(object, data) : 0;
  float mn = -1.0f, mx = 1.0f;
  // Long waves take their extremes from their summaries, built here in the same pass, so that the
  // first paint after reads no sample again; not while a selection is dragged (see summariseWaves).
  std::vector<WaveReduction> extremes;
  // The test for a selection comes before the call, so that no summary is built during a drag. One
  // short wave is enough to make summariseWaves answer false, and then the extremes of all the
  // waves come from the table.
  const bool summarised = s >= 1 && !selecting && summariseWaves(nullptr, &extremes);
  if (s >= 1 && n >= 1 && (summarised || guiInterface->get_min_max_values)) {
    for (int i = 0; i < n; ++i) {
      double lo = 0.0, hi = 0.0;
      if (summarised) {
        lo = extremes[size_t(i)].minimum;
        hi = extremes[size_t(i)].maximum;
      } else {
        guiInterface->get_min_max_values(object, data, i, &lo, &hi);
      }
      // Wave 0 replaces the defaults instead of being compared with them. Data lying between 0.2
      // and 0.5 therefore gets those bounds, not -1 to 1.
      if (i == 0 || float(lo) < mn) mn = float(lo);
      if (i == 0 || float(hi) > mx) mx = float(hi);
    }
    // As for a single wave: data that is not finite gives the default bounds.
    if (!std::isfinite(mn)) mn = -1.0f;
    if (!std::isfinite(mx)) mx = 1.0f;
    // Flat data would leave a range of zero. A wave that stays at 0.5 gets bounds of -0.5 and 1.5,
    // and so a viewRange of 2.
    if (mn == mx) {
      mn -= 1.0f;
      mx += 1.0f;
    }
  }
  unlockData();
  viewMin = mn;
  viewMax = mx;
  // Stored beside the two bounds and used with viewMin to place values on the ruler, so it has to
  // change whenever they do.
  viewRange = mx - mn;
}

// Works in three passes: collect each wave's samples and check whether they interleave, list the
// summaries that are out of date, then build those. A false result does not mean that nothing was
// built: the long waves among the listed ones are still summarised. The function takes no lock,
// because fitBounds and paintMultiwave already hold it when they get here.
bool MultiwaveEditor::summariseWaves(const juce::Array<int> *shown, std::vector<WaveReduction> *extremes) {
  const int n = guiInterface && guiInterface->get_waves_num ? guiInterface->get_waves_num(object, data) : 0;
  if (n < 1 || !guiInterface->get_ptr) return false;
  juce::Array<int> waves;
  if (shown)
    waves = *shown;
  else
    for (int k = 0; k < n; ++k) waves.add(k);
  struct Series {
    float *values = nullptr;
    int size = 0, stride = 1;
  };
  std::vector<Series> series(static_cast<size_t>(n));
  bool interleaved = true;
  for (int k = 0; k < n; ++k) {
    Series &e = series[size_t(k)];
    guiInterface->get_ptr(object, data, k, &e.values, &e.size, &e.stride);
    if (guiInterface->release_ptr) guiInterface->release_ptr(object, data);
    const Series &first = series.front();
    // Two channels whose samples start at p and p + 1, with the same size and stride, pass this
    // test. All waves are checked, not only the listed ones, because the joint build is given the
    // whole count n. A single null pointer rules it out.
    interleaved = interleaved && e.values && e.values == first.values + k && e.size == first.size &&
                  e.stride == first.stride;
  }
  // The vector only grows, so the summaries of waves that have gone remain and are checked against
  // the data if those waves return. It must grow before the pointers in `stale` are taken from it.
  if (summaries.size() < size_t(n)) summaries.resize(size_t(n));
  // Indexed by wave. A null entry means there is nothing to build for that wave, because it is not
  // listed, too short or already up to date.
  std::vector<WaveSummary *> stale(static_cast<size_t>(n), nullptr);
  bool every = true;
  for (int k : waves) {
    // Stored visible indexes may name waves the data does not have now. They are passed over
    // without making the result false.
    if (k < 0 || k >= n) continue;
    const Series &e = series[size_t(k)];
    // A wave of exactly two blocks counts as short and one sample more makes it long. drawLane
    // applies the same limit; the two must agree, or it would ask here for summaries that are not
    // built.
    if (!e.values || e.size <= 2 * WaveSummary::blockSize) {
      every = false;
      continue;
    }
    auto &summary = summaries[size_t(k)];
    if (!summary) summary = std::make_unique<WaveSummary>();
    if (!summary->isBuiltFor(e.values, e.size, e.stride)) stale[size_t(k)] = summary.get();
  }
  const Series &first = series.front();
  // The stride must have room for all n waves. With three waves at a stride of 2, the third value
  // after a frame's start would already belong to the next frame.
  if (interleaved && n <= first.stride)
    WaveSummary::buildEach(stale.data(), n, first.values, first.size, first.stride);
  else
    for (int k = 0; k < n; ++k)
      if (stale[size_t(k)])
        stale[size_t(k)]->build(series[size_t(k)].values, series[size_t(k)].size, series[size_t(k)].stride);
  // Runs after the builds, since it reads from the summaries. The result has one entry for each
  // wave in the data, so it can be indexed by wave number; waves that were not listed keep default
  // entries.
  if (every && extremes) {
    extremes->assign(size_t(n), {});
    for (int k : waves)
      if (k >= 0 && k < n)
        (*extremes)[size_t(k)] = summaries[size_t(k)]->reduce(0, series[size_t(k)].size, false);
  }
  return every;
}

// isBuiltFor is asked only with a pointer, a size and a stride. Samples changed in place keep all
// three, so the summaries have to be cleared here for the next dense paint to show the new values.
void MultiwaveEditor::dataChanged() {
  // Each summary is rebuilt in its own memory.
  for (auto &summary : summaries)
    if (summary) summary->clear();
}

// Null for an index out of range as well as for a wave that has had no summary made.
const WaveSummary *MultiwaveEditor::getSummary(int wave) const {
  return wave >= 0 && wave < int(summaries.size()) ? summaries[size_t(wave)].get() : nullptr;
}

// This view's own summaries are dropped even when an inner editor takes over the rest of the work,
// because the lanes will be painted from the same data once it closes.
void MultiwaveEditor::objectChanged(change_type kind) {
  needsRedraw = true;
  dataChanged();
  if (inner()) {
    inner()->objectChanged(kind);
    return;
  }
  initOriginalLength();
  // With automatic bounds off, the present bounds stay whatever the new data holds.
  if (autoBounds != 0) fitBounds();
  // Every wave stays every wave; asked indexes and the foremost wave stay as asked, and are checked
  // against the wave count where they are used, so they come back when the waves do.
  if (allVisible) {
    const int n = readWaves();
    // shownWaves does not read this list while allVisible is set. It is refilled for
    // getVisibleIndexes and getConfigAsString, which report it as it stands.
    visibleIndexes.clear();
    for (int i = 0; i < n; ++i) visibleIndexes.add(i);
  }
}

void MultiwaveEditor::objectRefresh(bool redrawData, bool redrawInfo) {
  if (redrawData) needsRedraw = true;
  if (inner()) {
    inner()->objectRefresh(redrawData, redrawInfo);
    return;
  }
  WaveViewBase::objectRefresh(redrawData, redrawInfo);
}

// While an inner editor is open, its length and start stand for this view's own.
float MultiwaveEditor::getOriginalLength() { return inner() ? inner()->getOriginalLength() : originalLength; }
float MultiwaveEditor::getOriginalHMin() { return inner() ? inner()->getOriginalHMin() : originalHMin; }

// ---- Settings ----------------------------------------------------------------------------------

void MultiwaveEditor::layoutChanged(bool superposed) {
  if (inner())
    inner()->layoutChanged(superposed);
  else
    WaveViewBase::layoutChanged(superposed);
}

void MultiwaveEditor::setBackgroundColor(juce::Colour colour) {
  WaveViewBase::setBackgroundColor(colour);
  // The highlight colour is derived from the background and marks zero on the value ruler, so it
  // has to follow each change of background.
  highlightColor = highlightFor(colour);
  if (inner()) inner()->setBackgroundColor(colour);
}

void MultiwaveEditor::setForegroundColor(juce::Colour colour) {
  WaveViewBase::setForegroundColor(colour);
  if (inner()) inner()->setForegroundColor(colour);
}

// Accepts two spellings for each mode, while getColorMode reports only "rainbow" or "fgcolor".
// Another name leaves the mode as it was.
void MultiwaveEditor::setColorMode(juce::String name) {
  if (name == "rainbow" || name == "all_colors") colorModeIndex = 0;
  if (name == "fgcolor" || name == "fore_color") colorModeIndex = 1;
}

juce::String MultiwaveEditor::getColorMode() { return colorModeIndex == 0 ? "rainbow" : "fgcolor"; }

void MultiwaveEditor::setViewLayout(juce::String name) {
  if (name == "juxtaposed") layout = 0;
  if (name == "superposed") layout = 1;
  // The ruler has one section per lane when juxtaposed and a single one when superposed, so its
  // image depends on the layout.
  rebuildRulerImage();
}

juce::String MultiwaveEditor::getViewLayout() { return layout != 0 ? "superposed" : "juxtaposed"; }

// Kept as asked while the data has fewer waves (a sound not read yet has none): it is checked where
// it is used.
void MultiwaveEditor::setViewForemost(int index) {
  if (index >= 0) viewForemost = index;
}

// Turning the mode off keeps the bounds last fitted. Asking again for the mode already set does
// not refit them.
void MultiwaveEditor::setViewAutoBounds(int mode) {
  if (mode == autoBounds) return;
  autoBounds = mode;
  if (mode != 0) fitBounds();
}

// The inner editor shows one of these waves: its time axis follows this view's.
void MultiwaveEditor::setStep(float value) {
  WaveViewBase::setStep(value);
  if (inner()) inner()->setStep(value);
}

void MultiwaveEditor::setOffset(float value) {
  WaveViewBase::setOffset(value);
  if (inner()) inner()->setOffset(value);
}

void MultiwaveEditor::setVisibleIndexes(bool all, juce::Array<int> indexes) {
  allVisible = all;
  if (all) {
    const int n = readWaves();
    visibleIndexes.clear();
    for (int i = 0; i < n; ++i) visibleIndexes.add(i);
    return;
  }
  // The lanes asked for are kept, each once, even those the data does not have now: they show
  // once it has them (shownWaves checks them at each use).
  juce::Array<int> kept;
  // The order asked for becomes the lane order: a request for 3, -1, 3, 0 is kept as 3, 0.
  for (int i : indexes)
    if (i >= 0 && !kept.contains(i)) kept.add(i);
  // A request with no usable index keeps the previous list, but allVisible is already off, so that
  // list stays fixed when waves are added later.
  if (!kept.isEmpty()) visibleIndexes = kept;
}

void MultiwaveEditor::setFontSize(int size) {
  // Returning early for the same size avoids a needless repaint of all the lanes.
  if (size == fontSize) return;
  fontSize = size;
  nameFont.setHeight(float(size));
  objectRefresh(true, true);
}

juce::String MultiwaveEditor::getConfigAsString(bool withInterface) {
  juce::String list;
  // Written as stored, including indexes the data has no wave for at present, so that the setting
  // survives being saved and read back.
  for (int i = 0; i < visibleIndexes.size(); ++i) list << (i ? " " : "") << visibleIndexes[i];
  juce::String s = withInterface ? "interface multiwave, " : "";
  s << "bgcolor " << colourText(backgroundColor) << ", fgcolor " << colourText(foregroundColor) << ", shape "
    << getShape() << ", bounds " << number(viewMin) << " " << number(viewMax) << ", thickness "
    << lineThickness << ", visible " << (viewVisible ? 1 : 0) << ", layout " << getViewLayout()
    << ", opacity " << number(viewOpacity) << ", foremost " << viewForemost << ", colormode "
    << getColorMode() << ", showcolnames " << (drawNames ? 1 : 0) << ", visibleindices " << list
    << ", showmean " << (drawMean ? 1 : 0) << ", autobounds " << autoBounds << ", fontsize " << fontSize;
  return s;
}

juce::StringArray MultiwaveEditor::getChangedProperties() {
  juce::StringArray own;
  // 1, the foreground colour, is the mode a new view starts with. A change to that initial value
  // has to be made here too.
  if (colorModeIndex != 1) own.add("colormode");
  return changedPropertiesWith(own);
}

// ---- Inner editor ------------------------------------------------------------------------------

juce::Component *MultiwaveEditor::getInnerEditor() { return inner() ? inner()->getComponent() : nullptr; }

void MultiwaveEditor::doubleClick(int x, int y, bool command, bool) {
  // Superposed waves share one area, so the click would not single out a lane.
  if (command || layout == 1) return;
  const juce::Array<int> shown = shownWaves();
  const bool v = container && container->isVertical();
  // Lanes thinner than a pixel cannot be told apart: such a click opens nothing.
  const int k = ViewMapping::laneAt(v ? x : y, shown.size(), v ? getWidth() : getHeight(), v);
  if (k < 0) return;
  // A lane number is a position in the shown list, not a wave number: with waves 2 and 5 shown, a
  // click on lane 1 opens wave 5.
  openEditorForWave(shown[k]);
  objectRefresh(true, true);
}

// Asks the table for the wave's own object and table, has the container make an editor for them,
// then hands that editor to innerSlot. Any check that fails before the old editor is closed leaves
// it open.
void MultiwaveEditor::openEditorForWave(int index) {
  if (!guiInterface || !guiInterface->get_wave || !container) return;
  // readWaves locks by itself, so this test stands before lockData.
  if (index < 0 || index >= readWaves()) return;
  void *waveObject = nullptr;
  _zenk_guiInterface *waveTable = nullptr;
  char name[kNameBufferSize] = "";
  char *namePointer = name;
  lockData();
  guiInterface->get_wave(object, data, index, &waveObject, &waveTable, &namePointer);
  unlockData();
  if (!waveObject || !waveTable) return;
  if (inner()) closeInnerEditor();
  // The wave object is marked as open before its editor is created, so the failure branch below
  // has to take the mark back.
  container->setInnerEditorOpen(waveObject, true);
  ZenkEditor *made = container->createEditor(waveObject, data, waveTable);
  if (!made || !made->getComponent()) {
    // Covers both failures: deleting null does nothing, and an editor that has no component is
    // freed here because innerSlot has not received it.
    delete made;
    container->setInnerEditorOpen(waveObject, false);
    return;
  }
  // Closes the text in case the title filled the whole buffer; innerSlot.open then reads it as a C
  // string.
  name[kNameBufferSize - 1] = 0;
  innerSlot.open(made, name);
  // From here the new editor takes on this view's state: the wave's number as its data onset, then
  // the background made opaque, the bounds, shape, step and offset. Later changes of step and
  // offset are passed on by setStep and setOffset.
  made->setDataOnset(index);
  made->setBackgroundColor(backgroundColor.withAlpha(1.0f));
  made->setViewBounds(viewMin, viewMax);
  made->setShape(getShape());
  made->setStep(step);
  made->setOffset(offset);
  container->updateContainer(true, false);
  resized();
}

void MultiwaveEditor::closeInnerEditor() {
  // The slot hands back the wave object it was showing, which is what the container needs to clear
  // its mark. With null there is no mark to clear, but the layout and repaint below still run.
  if (void *waveObject = innerSlot.close())
    if (container) container->setInnerEditorOpen(waveObject, false);
  if (container) container->updateContainer(true, false);
  resized();
  objectRefresh(true, true);
}

void MultiwaveEditor::replaceInnerEditor(juce::Component *oldEditor, juce::Component *newEditor) {
  // The old editor goes back to the caller, who keeps it for a later switch.
  if (!innerSlot.replace(oldEditor, newEditor)) return;
  if (container) container->updateContainer(true, true);
  resized();
}

void MultiwaveEditor::resized() {
  if (getWidth() <= 0 && getHeight() <= 0) return;
  innerSlot.layout(getWidth(), getHeight());
  WaveViewBase::resized();
}

// ---- Painting ----------------------------------------------------------------------------------

bool MultiwaveEditor::showsBackground() { return WaveViewBase::showsBackground() && !inner(); }

void MultiwaveEditor::paintMultiwave(juce::Graphics &g) {
  g.fillAll(isJuxtaposed() ? backgroundColor : backgroundColor.withAlpha(0.0f));
  // With an inner editor open the background is all that is painted, and the waves are not read.
  if (inner()) return;
  if (container) container->drawDomainRulerGrid(g, this);
  const juce::Array<int> shown = shownWaves();
  const int n = shown.size();
  const bool v = container && container->isVertical();
  const int extent = v ? getWidth() : getHeight();
  // One lock covers all the lanes, so they are drawn from the same state of the data. drawLane and
  // the summary builds it starts rely on it.
  lockData();
  for (int k = 0; k < n; ++k) {
    // Superposed waves each get the whole extent as their lane, so they share one value scale and
    // later ones are drawn over earlier ones.
    const auto lane = layout == 0 ? ViewMapping::paintedLane(k, n, extent, v) : ViewMapping::Lane{0, extent};
    drawLane(g, shown[k], k, lane.start, lane.size, n);
  }
  unlockData();
}

// Here `wave` is the number in the data, `lane` the position among the shown waves and `waves` how
// many are shown. The order is shading, zero line, samples, then name, so that the name stays
// readable on top. Must run inside the data lock.
void MultiwaveEditor::drawLane(juce::Graphics &g, int wave, int lane, int laneStart, int laneSize,
                               int waves) {
  const bool v = container && container->isVertical();
  WaveGraphicsCanvas canvas(g, v);
  WaveRenderer::Request r;
  r.map = viewMapping();
  r.map.laneStart = laneStart;
  r.map.laneSize = laneSize;
  const int S = r.map.domainExtent;

  juce::Colour colour = foregroundColor;
  // Spreads the hues by wave number. With four waves all shown, waves 0 to 3 get hues 1.0, 0.75,
  // 0.5 and 0.25.
  if (colorModeIndex == 0)
    colour = juce::Colour(1.0f - float(wave) * float(1.0 / double(juce::jmax(1, waves))), 1.0f, 1.0f, 0.9f);
  // The foremost wave is set apart by keeping its full colour; its place in the painting order
  // does not change.
  if (wave != viewForemost) colour = colour.withAlpha(viewOpacity);

  float *values = nullptr;
  int size = 0, stride = 1;
  if (guiInterface->get_ptr) guiInterface->get_ptr(object, data, wave, &values, &size, &stride);
  juce::Colour laneColour = backgroundColor;
  if (layout == 0 && lane % 2 == 1) {
    laneColour = (laneColour.getBrightness() > 0.6f ? laneColour.darker(0.1f) : laneColour.brighter(0.1f))
                     .withAlpha(0.3f);
    canvas.setColour(laneColour);
    canvas.rect(0, laneStart, S, laneSize);
  }
  // Derived from the lane's colour and not the view's, so the zero line stands out on shaded and
  // plain lanes alike.
  canvas.setColour((laneColour.getBrightness() > 0.6f ? laneColour.darker(0.4f) : laneColour.brighter(0.4f))
                       .withAlpha(0.3f));
  const int z = r.map.valuePixel(0.0);
  canvas.line(0, z, S, z, 1);

  r.values = values;
  // With no samples the size is forced to 0, so the renderer has nothing to read while the lane,
  // its zero line and its name still appear.
  r.size = values ? size : 0;
  r.stride = stride;
  r.shape = shape;
  r.lineThickness = lineThickness;
  r.drawMean = drawMean;
  r.widePoints = true;
  r.colour = colour;
  r.meanFill = colour.contrasting(0.2f);
  r.meanEdge = colour.contrasting(0.3f);
  const WaveRenderer::Range range = WaveRenderer::rangeOf(r);
  // A summary helps only where one pixel spans more samples than a block holds. At closer zoom the
  // samples are read directly.
  if (range.samplesPerPixel > double(WaveSummary::blockSize) && r.size > 2 * WaveSummary::blockSize) {
    // The first lane to need its summary builds those of every shown wave, in one read of the
    // frames when the waves are a sound's channels.
    const WaveSummary *built = getSummary(wave);
    if (!built || !built->isBuiltFor(values, r.size, stride))
      summariseWaves(allVisible ? nullptr : &visibleIndexes);
    // Covers the cases where the joint pass built nothing for this wave. The vector must be
    // resized before the reference below is taken, since growing it would leave that reference
    // dangling.
    if (summaries.size() <= size_t(wave)) summaries.resize(size_t(wave) + 1);
    auto &summary = summaries[size_t(wave)];
    if (!summary) summary = std::make_unique<WaveSummary>();
    // Ensures that the summary given to the renderer matches exactly these samples, size and
    // stride.
    if (!summary->isBuiltFor(values, r.size, stride)) summary->build(values, r.size, stride);
    r.summary = summary.get();
  }
  WaveRenderer::render(canvas, r);

  if (drawNames && layout == 0 && guiInterface->get_wave_name) {
    const char *text = guiInterface->get_wave_name(object, data, wave);
    const juce::String name = text ? juce::String(text) : juce::String();
    juce::Font f = nameFont;
    // Only the local copy shrinks: a 12-point-high font in a lane of 8 pixels is drawn at 8, and
    // nameFont keeps its size for taller lanes. The floor of 1 avoids a font of no height.
    if (f.getHeight() > float(laneSize)) f.setHeight(laneSize > 0 ? float(laneSize) : 1.0f);
    g.setFont(f);
    // The name lies over the drawing, so its colour depends on what is beneath: one contrasting
    // with both wave and lane for the peak shapes, the mean's edge colour for dense lines with a
    // mean, otherwise the wave's own colour.
    if (shape == WaveRenderer::peaks || shape == WaveRenderer::zeropeaks)
      g.setColour(juce::Colour::contrasting(colour, laneColour));
    else if (shape == WaveRenderer::lines && drawMean && range.samplesPerPixel > 10.0)
      g.setColour(r.meanEdge);
    else
      g.setColour(colour);
    if (v) {
      RotatedText::fill(g, f, name, juce::MathConstants<float>::halfPi, float(laneStart + 2), 2.0f);
    } else {
      const int w = int(f.getStringWidthFloat(name)), h = int(f.getHeight());
      g.drawText(name, 2, laneStart + laneSize - h, w, h, juce::Justification(33), true);
    }
  }
  // Pairs with the get_ptr at the top, which is why nothing in between returns early.
  if (guiInterface->release_ptr) guiInterface->release_ptr(object, data);
}

void MultiwaveEditor::drawInfoBackground(juce::Graphics &g) {
  const int n = readSize();
  // The fill comes before the checks, so an empty track still gets a plain ruler.
  g.fillAll(cappedBackground());
  if (n <= 0 || !container) return;
  const bool v = container->isVertical();
  const int extent = v ? getWidth() : getHeight();
  const int count = layout == 1 ? 1 : shownWaves().size();
  if (count < 1) return;
  const float lane = float(extent) / float(count);
  juce::Font f = nameFont;
  // Each section holds two texts, the maximum and the minimum, so the font may take at most half
  // of it. A lane of 15 pixels limits a 12-pixel font to 7.
  if (f.getHeight() > lane * 0.5f) f.setHeight(float(juce::jmax(1, int(lane * 0.5f))));
  // Set after the shrinking, because drawSingleViewInfoBackground takes its font back from the
  // graphics context when the view is vertical.
  g.setFont(f);
  const int fh = int(f.getHeight());
  const juce::String minText = EditorContainer::formatDecimalString(number(viewMin), 3);
  const juce::String maxText = EditorContainer::formatDecimalString(number(viewMax), 3);
  const int minWidth = int(f.getStringWidthFloat(minText)) + 2,
            maxWidth = int(f.getStringWidthFloat(maxText)) + 2;
  if (layout == 1) {
    drawSingleViewInfoBackground(g, 0, 0, extent, minText, minWidth, maxText, maxWidth, fh);
    return;
  }
  // Sections are laid from the far end towards 0: with an extent of 300 and three lanes they start
  // at 200, 100 and 0. They all carry the same texts, since the waves share one pair of bounds.
  for (int i = 0; i < count; ++i)
    drawSingleViewInfoBackground(g, i, int(float(extent) - float(i + 1) * lane), int(lane), minText, minWidth,
                                 maxText, maxWidth, fh);
}

// Relies on drawInfoBackground for a container that is not null and for text widths measured in
// the font now set.
void MultiwaveEditor::drawSingleViewInfoBackground(juce::Graphics &g, int lane, int laneStart, int laneSize,
                                                   const juce::String &minText, int minWidth,
                                                   const juce::String &maxText, int maxWidth, int fh) {
  const juce::Rectangle<int> clip = g.getClipBounds();
  // Texts are aligned to the edge of the clip area. The jmax calls below keep their start at 0 or
  // more when the ruler is narrower than the text.
  const int RW = clip.getRight(), RH = clip.getBottom();
  const int end = laneStart + laneSize;
  const bool v = container->isVertical();
  if (layout == 0 && lane % 2 == 0) {
    g.setColour((backgroundColor.getBrightness() > 0.6f ? backgroundColor.darker(0.1f)
                                                        : backgroundColor.brighter(0.1f))
                    .withAlpha(0.3f));
    if (v)
      g.fillRect(laneStart, 0, laneSize, getHeight());
    else
      g.fillRect(0, laneStart, getWidth(), laneSize);
  }
  g.setColour(foregroundColor);
  if (!v) {
    // Pixels grow downwards, so the maximum goes at the section's start and the minimum at its
    // end. In the vertical view the two change places.
    g.drawText(maxText, juce::jmax(0, RW - maxWidth), laneStart + 1, maxWidth, fh, juce::Justification(33),
               true);
    g.drawText(minText, juce::jmax(0, RW - minWidth), end - fh, minWidth, fh, juce::Justification(33), true);
    // Section 0 ends at the ruler's own edge and needs no divider. With three sections of 100
    // pixels, sections 1 and 2 draw theirs at 200 and 100.
    if (lane > 0) {
      g.setColour(backgroundColor.brighter(0.4f));
      g.drawLine(0.0f, float(end - 1), float(RW), float(end - 1));
      g.setColour(backgroundColor.darker(0.4f));
      g.drawLine(0.0f, float(end), float(RW), float(end));
    }
  } else {
    const juce::Font f = g.getCurrentFont();
    RotatedText::fill(g, f, minText, juce::MathConstants<float>::halfPi, float(laneStart + 1),
                      float(juce::jmax(0, RH - minWidth - 1)));
    RotatedText::fill(g, f, maxText, juce::MathConstants<float>::halfPi, float(end - fh),
                      float(juce::jmax(0, RH - maxWidth - 1)));
    g.setColour(backgroundColor.darker(0.4f));
    g.drawLine(float(end - 1), 0.0f, float(end - 1), float(RH));
    g.setColour(backgroundColor.brighter(0.4f));
    g.drawLine(float(end), 0.0f, float(end), float(RH));
  }
  // Zero is marked only when it lies strictly between the bounds. For bounds of 0 to 1 the mark
  // would fall on the section's edge, so it is left out.
  if (viewMin < 0.0f && viewMax > 0.0f) {
    g.setColour(highlightColor);
    WaveMapping m;
    m.vertical = v;
    m.viewMin = viewMin;
    m.viewRange = viewRange;
    m.laneStart = laneStart;
    m.laneSize = laneSize;
    const float at = float(m.valuePixel(0.0));
    if (v)
      g.drawLine(at, 0.0f, at, float(RH));
    else
      g.drawLine(0.0f, at, float(RW), at);
  }
}

// ---- Editing: the table and the foremost wave ----------------------------------------------------

int MultiwaveEditor::tableWaves() {
  // Unlike readWaves, this takes no lock, so it can be called where the lock is already held.
  return guiInterface && guiInterface->get_waves_num
             ? juce::jmax(0, guiInterface->get_waves_num(object, data))
             : 0;
}

int MultiwaveEditor::editedColumn() {
  // viewForemost may name a wave the data does not have at present. The answer is then -1 while
  // the stored choice stays untouched.
  return viewForemost >= 0 && viewForemost < tableWaves() ? viewForemost : -1;
}

void MultiwaveEditor::tableShift(int from, int count) {
  if (guiInterface && guiInterface->shift_data) guiInterface->shift_data(object, data, from, count);
}

void MultiwaveEditor::tableDelete(int from, int to) {
  if (guiInterface && guiInterface->delete_interval) guiInterface->delete_interval(object, data, from, to);
}

void MultiwaveEditor::pickWave(int x, int y) {
  const juce::Array<int> shown = shownWaves();
  const int nw = shown.size();
  if (nw < 1) return;
  const bool v = vertical();
  if (layout == 0) {
    const int lane = ViewMapping::laneAt(v ? x : y, nw, v ? getWidth() : getHeight(), v);
    // A press that misses the lanes leaves the foremost wave as it was.
    if (lane >= 0) viewForemost = shown[lane];
    return;
  }
  const WaveMapping m = viewMapping();
  const double i = m.sampleAt(v ? y : x);
  const int across = v ? x : y;
  int picked = -1;
  lockData();
  const int n = tableSize();
  // Rejects positions before the first sample or past the last before they are used as an index.
  // Each wave's own size is checked again in the loop.
  if (i >= 0.0 && i < double(n)) {
    for (int w : shown) {
      float *values = nullptr;
      int size = 0, stride = 1;
      tableGetPtr(w, &values, &size, &stride);
      if (!values || i >= double(size)) continue;
      // The position is cut down to a whole sample: 12.7 with a stride of 2 reads element 24.
      // Multiplying as size_t keeps long tracks from overflowing an int.
      const float value = values[size_t(i) * size_t(stride)];
      if (!std::isfinite(value)) continue;
      const int p = m.valuePixel(value);
      // A press at pixel 100 accepts a wave drawn from 96 to 104. The loop stops at the first
      // match, so lane order decides between waves that lie close together.
      if (p >= across - 4 && p <= across + 4) {
        picked = w;
        break;
      }
    }
  }
  unlockData();
  if (picked >= 0) viewForemost = picked;
}

// False means there is nowhere to draw, and in the juxtaposed case both outputs are then left
// unwritten, so callers must test the result first.
bool MultiwaveEditor::penLane(int *start, int *size) {
  const bool v = vertical();
  const int extent = v ? getWidth() : getHeight();
  if (layout != 0) {
    *start = 0;
    *size = extent;
    return extent >= 1;
  }
  const juce::Array<int> shown = shownWaves();
  const int nw = shown.size(), pos = shown.indexOf(viewForemost);
  // The foremost wave may be hidden or absent from the data. The test for no waves also protects
  // the division that follows.
  if (nw < 1 || pos < 0) return false;
  // Integer division gives 0 when there are more lanes than pixels, as with 5 lanes over 3 pixels.
  if (extent / nw < 1) return false;
  // The lane as it is painted, so that the value written is the one drawn at the pen's pixel.
  const auto lane = ViewMapping::paintedLane(pos, nw, extent, v);
  *size = lane.size;
  *start = lane.start;
  return true;
}

void MultiwaveEditor::stepForemost(bool next) {
  const int m = readWaves();
  if (m < 1) return;
  if (allVisible) {
    // The stored choice may exceed the data: with 9 stored and four waves, stepping starts from 3,
    // so next stays at 3 and previous gives 2. Both ends stop without wrapping round.
    const int current = juce::jlimit(0, m - 1, viewForemost);
    viewForemost = next ? juce::jmin(current + 1, m - 1) : juce::jmax(current - 1, 0);
  } else {
    const juce::Array<int> shown = shownWaves();
    if (shown.isEmpty()) return;
    // Steps follow lane order, not wave numbers: with 5, 2, 7 shown, next from 2 is 7. If the
    // foremost wave is not shown, either direction goes to the first lane.
    const int pos = shown.indexOf(viewForemost);
    if (pos < 0)
      viewForemost = shown.getFirst();
    else
      viewForemost = shown[next ? juce::jmin(pos + 1, shown.size() - 1) : juce::jmax(pos - 1, 0)];
  }
  objectRefresh(true, false);
}
