// The waveform views' shared behaviour: colours, images, painting of the overlays, the mapping,
// visibility and the selection state the tools drive.
#include "WaveViewBase.h"

#include <cmath>
#include <cstdio>

#include "EditorContainer.h"
#include "EditorPlaceholder.h"
#include "EditorRangeRuler.h"
#include "WaveRenderer.h"
#include "ZenkEditorData.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterface.h"

// Draws from cached images: paintData fills one with the data, a plain fill makes the background,
// and paint lays the selection, cursor, frame and readout over them live. Most setters only change
// a field and raise needsRedraw or backgroundChanged, so the cost falls on the next paint, often
// requested through objectRefresh. The value ruler is a third image, handed out by pointer and
// rebuilt on its own path. Conversions between pixels and data go through viewMapping, which reads
// the container's current zoom and offset. Container and table may be null, and the code tests for
// that.
WaveViewBase::WaveViewBase(void *object_, void *data_, _zenk_guiInterface *table_,
                           EditorContainer *container_, ZenkEditorListener *listener_)
    : ZenkEditor(object_, data_, listener_),
      table(table_),
      container(container_),
      font(ZenkEditorData::editorFont(10.0f, true)) {
  setOpaque(false);
  setInterceptsMouseClicks(true, true);
  setWantsKeyboardFocus(true);
  setMouseClickGrabsKeyboardFocus(true);
  setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
  backgroundColor = container ? container->getBackgroundColor() : juce::Colours::white;
  brighterBackgroundColor = backgroundColor.brighter(0.2f);
  darkerBackgroundColor = backgroundColor.darker(0.2f);
  highlightColor = highlightFor(backgroundColor);
  // Comes after the background is set, because the contrasting colour is derived from both
  // background and foreground.
  updateContrast();
  opacity = container ? container->getOpacity() : 1.0f;
  // One sample at 44.1 kHz until the box gives the track's rate.
  step = float(1000.0 / 44100.0);
  // The mapping reads viewMin and viewRange, not viewMax, so the three must change together: the
  // range stays viewMax - viewMin, here 1 - (-1) = 2.
  viewMin = -1.0f;
  viewMax = 1.0f;
  viewRange = 2.0f;
  // With false, the tool hears only this view's own mouse events, not those of components nested
  // in it.
  if (container && container->getCurrentTool()) addMouseListener(container->getCurrentTool(), false);
  if (table && table->name) title = table->name;
  viewName = title;
}

// Detaches the placeholder while this view is still a working component; the unique_ptr deletes it
// afterwards with the other members.
WaveViewBase::~WaveViewBase() {
  if (placeholder) removeChildComponent(placeholder.get());
}

// ---- Colours and names -----------------------------------------------------------------------

juce::Colour WaveViewBase::highlightFor(juce::Colour b) {
  // The highlight moves away from the background in whichever direction has room: white is
  // darkened to a grey of 182, black is brightened to about 73. The 0.3 replaces whatever alpha
  // the background had.
  return (b.getBrightness() > 0.6f ? b.darker(0.4f) : b.brighter(0.4f)).withAlpha(0.3f);
}

// Must run after either base colour changes, since nothing else recomputes these three. The
// placeholder is absent until getPlaceholder first makes it.
void WaveViewBase::updateContrast() {
  contrastingColor = juce::Colour::contrasting(backgroundColor, foregroundColor);
  meanFillColor = foregroundColor.contrasting(0.2f);
  meanEdgeColor = foregroundColor.contrasting(0.3f);
  if (placeholder) placeholder->updateColors();
}

void WaveViewBase::setBackgroundColor(juce::Colour colour) {
  backgroundColor = colour;
  backgroundColorChanged(colour);
  updateContrast();
}

void WaveViewBase::setForegroundColor(juce::Colour colour) {
  foregroundColor = colour;
  updateContrast();
}

juce::String WaveViewBase::number(float value) {
  char text[40];
  // Nine significant digits are enough to read the same single-precision value back: 0.1f is
  // written as 0.100000001.
  std::snprintf(text, sizeof text, "%.9g", double(value));
  return text;
}

juce::String WaveViewBase::colourText(juce::Colour c) {
  return juce::String(c.getRed()) + " " + juce::String(c.getGreen()) + " " + juce::String(c.getBlue()) + " " +
         number(c.getFloatAlpha());
}

void WaveViewBase::setShape(juce::String name) {
  const int s = WaveRenderer::shapeFromName(name);
  // An unknown name yields a negative index and leaves the present shape alone.
  if (s >= 0) shape = s;
}

juce::String WaveViewBase::getShape() { return WaveRenderer::shapeName(shape); }

// ---- Settings ----------------------------------------------------------------------------------

void WaveViewBase::setOpacity(float value) {
  opacity = value;
  // The opacity is baked into the background image by cappedBackground, so that image has to be
  // filled again.
  backgroundChanged = true;
}

void WaveViewBase::setForemost(bool flag) {
  foremost = flag;
  // Gaining the foremost place touches only the flag. Losing it also drops the selected range,
  // while the cursor stays where it was.
  if (flag) return;
  selection.start = selection.end = -1;
  objectRefresh(true, false);
}

void WaveViewBase::setLineThickness(int thickness) {
  if (thickness == lineThickness) return;
  lineThickness = lineThicknessWithin(thickness);
  objectRefresh(true, false);
}

void WaveViewBase::setStep(float value) {
  step = value;
  initOriginalLength();
}

void WaveViewBase::setOffset(float value) {
  offset = value;
  initOriginalLength();
}

// The extent is the time of the last sample: 5 samples with step 2 and offset 10 give 4 x 2 + 10 =
// 18. With offset 0, a single sample gives 0 and an empty table a negative length for a positive
// step; both fall back to 1, as do infinities and NaN.
void WaveViewBase::initOriginalLength() {
  const int n = readSize();
  // Single precision, as the domain is kept; a step or offset that gives no extent gives 1.
  const float length = float(n - 1) * step + offset;
  originalLength = std::isfinite(length) && length > 0.0f ? length : 1.0f;
  originalHMin = 0.0f;
}

void WaveViewBase::postError(juce::String text) {
  if (container) container->postError(text);
}

int WaveViewBase::getCurrentToolIndex() { return container ? int(container->currentToolName) : 0; }

// ---- Data access -------------------------------------------------------------------------------

void WaveViewBase::lockData() {
  // A table may lack this function, and the call then does nothing. Calls must be paired with
  // unlockData, so code between the two must not return early.
  if (table && table->lock_data) table->lock_data(object, data);
}

void WaveViewBase::unlockData() {
  if (table && table->unlock_data) table->unlock_data(object, data);
}

// ---- Refresh, layout and visibility ------------------------------------------------------------

bool WaveViewBase::isJuxtaposed() const {
  return container && container->layout == EditorContainer::juxtaposed;
}

bool WaveViewBase::rulerShown() const { return container && container->rangeRulerVisible; }

void WaveViewBase::rebuildRulerImage() {
  if (getWidth() <= 0 || getHeight() <= 0 || !rulerShown()) return;
  // An image needs at least one pixel each way. The ruler runs along the value axis: for a 400 x
  // 100 view and ruler size 30 it is 30 x 100 in a horizontal container and 400 x 30 in a vertical
  // one.
  const int r = juce::jmax(1, container->rangeRulerSize);
  const bool v = container->isVertical();
  rangeRulerImage = juce::Image(juce::Image::ARGB, v ? getWidth() : r, v ? r : getHeight(), true);
  juce::Graphics g(rangeRulerImage);
  drawInfoBackground(g);
}

void WaveViewBase::keepRulerToSize() {
  if (!rangeRulerImage.isValid() || !container) return;
  const bool v = container->isVertical();
  // Only the extent along the value axis is compared, because the other one comes from the
  // container's ruler size, not from this view.
  if ((v ? rangeRulerImage.getWidth() : rangeRulerImage.getHeight()) == (v ? getWidth() : getHeight()))
    return;
  // Dropped before the rebuild, which returns early for an empty view or a hidden ruler; otherwise
  // the image of the old size would live on.
  rangeRulerImage = juce::Image();
  rebuildRulerImage();
  if (container->rangeRuler) container->rangeRuler->repaint();
}

// Rendering of the data is only flagged here and happens in paint, but the ruler image is rebuilt
// at once. With both flags false this is a plain repaint, as the drag steps use it.
void WaveViewBase::objectRefresh(bool redrawData, bool redrawInfo) {
  if (redrawData) needsRedraw = true;
  if (redrawInfo) {
    backgroundChanged = true;
    rebuildRulerImage();
  }
  if (container) container->repaint();
}

void WaveViewBase::orientationChanged(bool) { rebuildRulerImage(); }

void WaveViewBase::layoutChanged(bool superposed) {
  // A hidden view's placeholder shows only while views lie side by side.
  if (!viewVisible && placeholder) placeholder->setVisible(!superposed);
}

void WaveViewBase::resized() {
  if (getWidth() <= 0 && getHeight() <= 0) return;
  // The old images are only marked stale; paint replaces them at the new size. An image that is
  // not valid yet needs no mark, since paint builds it anyway.
  if (waveImage.isValid() && (waveImage.getWidth() != getWidth() || waveImage.getHeight() != getHeight())) {
    needsRedraw = true;
    backgroundChanged = true;
  }
  keepRulerToSize();
  if (!viewVisible && placeholder) placeholder->viewVisibilityChanged(true);
}

void WaveViewBase::setViewVisible(bool visible) {
  if (visible == viewVisible) return;
  viewVisible = visible;
  // Called for its side effect: it creates the placeholder on first use, so the next line has an
  // object to call.
  getPlaceholder();
  placeholder->viewVisibilityChanged(!visible);
}

juce::Component *WaveViewBase::getPlaceholder() {
  if (!placeholder) placeholder = std::make_unique<EditorPlaceholder>(this, container);
  return placeholder.get();
}

// ---- Mapping -----------------------------------------------------------------------------------

WaveMapping WaveViewBase::viewMapping() {
  // Made afresh on each call, so it follows the container's zoom and scroll. Code that converts
  // several values should keep one copy. A 400 x 100 view has a domain extent of 400 and a lane of
  // 100 when horizontal, and the reverse when vertical.
  WaveMapping m;
  m.vertical = container && container->isVertical();
  m.domainExtent = m.vertical ? getHeight() : getWidth();
  if (container) {
    m.domainLength = container->domainLength;
    m.domainZoom = container->zoom;
    m.domainOffset = container->offset;
  }
  m.step = double(step);
  m.offset = double(offset);
  m.viewMin = viewMin;
  m.viewRange = viewRange;
  m.laneStart = 0;
  m.laneSize = m.vertical ? getWidth() : getHeight();
  return m;
}

int WaveViewBase::pixelOfSample(double index) { return viewMapping().samplePixel(index); }

double WaveViewBase::sampleAtPixel(double pixel) { return viewMapping().indexAt(pixel); }

int WaveViewBase::editorGetX(double value) {
  // The meaning of the argument depends on orientation: x carries time in a horizontal view and
  // the sample value in a vertical one. The other three conversions follow the same rule.
  const WaveMapping m = viewMapping();
  return m.vertical ? m.valuePixel(value) : m.timePixel(value);
}

int WaveViewBase::editorGetY(double value) {
  const WaveMapping m = viewMapping();
  return m.vertical ? m.timePixel(value) : m.valuePixel(value);
}

float WaveViewBase::editorGetInvX(float pixel) {
  const WaveMapping m = viewMapping();
  return float(m.vertical ? m.valueAt(pixel) : m.timeAt(pixel));
}

float WaveViewBase::editorGetInvY(float pixel) {
  const WaveMapping m = viewMapping();
  return float(m.vertical ? m.timeAt(pixel) : m.valueAt(pixel));
}

// ---- Selection ---------------------------------------------------------------------------------

juce::Array<int> WaveViewBase::getSelection() {
  // Both returned indexes are inclusive.
  if (selection.isEmpty()) return {};
  return {selection.start, selection.end};
}

// Stored as given: the edits clip it to the data when they use it.
void WaveViewBase::setSelection(juce::Array<int> indexes, bool asRange) {
  // A range takes the first two entries as its bounds. Otherwise the first and last entries bound
  // it, so {3, 5, 9} selects 3 to 9 and {7} selects one sample. An empty list changes nothing.
  if (asRange && indexes.size() >= 2) {
    selection.start = indexes[0];
    selection.end = indexes[1];
  } else if (indexes.size() >= 1) {
    selection.start = indexes.getFirst();
    selection.end = indexes.getLast();
  } else {
    return;
  }
  if (container) container->repaint();
}

// ---- Painting ----------------------------------------------------------------------------------

juce::Colour WaveViewBase::cappedBackground() const {
  const float drawn = drawnOpacity(opacity);
  // The alpha is only ever lowered: with a drawn opacity of 0.5, an alpha of 1.0 becomes 0.5 and
  // one of 0.3 stays.
  return backgroundColor.getFloatAlpha() > drawn ? backgroundColor.withAlpha(drawn) : backgroundColor;
}

bool WaveViewBase::showsBackground() { return isJuxtaposed() || foremost; }

juce::Image *WaveViewBase::getRangeRulerImage() {
  if (!rangeRulerImage.isValid()) rebuildRulerImage();
  // Null means there was nothing to draw: the view has no size or the ruler is hidden. The pointer
  // refers to the member, whose image each rebuild replaces.
  return rangeRulerImage.isValid() ? &rangeRulerImage : nullptr;
}

void WaveViewBase::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  if (w <= 0 || h <= 0) return;
  // The data's image waits while a selection is dragged: only the overlays change then.
  if (!waveImage.isValid() || (needsRedraw && !selecting)) {
    // Starts out transparent, so the background drawn beneath shows through wherever paintData
    // leaves pixels untouched.
    waveImage = juce::Image(juce::Image::ARGB, w, h, true);
    {
      juce::Graphics ig(waveImage);
      paintData(ig);
    }
    ++waveImageBuilds;
    rebuildRulerImage();
    // Cleared only after a render, so a request raised during a selection drag survives until the
    // first paint after endSelecting.
    needsRedraw = false;
  }
  if (!backgroundImage.isValid() || backgroundChanged) {
    backgroundImage = juce::Image(juce::Image::ARGB, w, h, true);
    juce::Graphics bg(backgroundImage);
    bg.fillAll(cappedBackground());
    backgroundChanged = false;
  }
  if (showsBackground()) g.drawImageAt(backgroundImage, 0, 0);
  g.drawImageAt(waveImage, 0, 0);

  const bool v = container && container->isVertical();
  if (!selection.isEmpty()) {
    g.setColour(contrastingColor);
    // Must follow setColour, which would reset the opacity.
    g.setOpacity(0.3f);
    // The end index is inclusive, so the band runs to the start of the next sample. At 10 pixels a
    // sample, with sample 0 at pixel 0, selecting 2 to 4 fills pixels 20 to 50.
    const int a = pixelOfSample(selection.start), b = pixelOfSample(double(selection.end) + 1.0);
    if (v)
      g.fillRect(0, a, w, b - a);
    else
      g.fillRect(a, 0, b - a, h);
  } else if (selection.cursor >= 0) {
    g.setColour(contrastingColor);
    const int q = pixelOfSample(selection.cursor);
    if (v)
      g.drawHorizontalLine(q, 0.0f, float(w));
    else
      g.drawVerticalLine(q, 0.0f, float(h));
  }
  if (foremost && isJuxtaposed()) {
    g.setColour(backgroundColor.contrasting(0.2f));
    g.drawRect(0, 0, w, h, 2);
  }
  g.setFont(font);
  if (!v) {
    // Readouts appear in horizontal views only. The selection bounds win over the pen position,
    // and that over the pointer position; with none active the text stays empty and is not drawn.
    char text[80] = "";
    if (selecting || arrowKeysActive)
      std::snprintf(text, sizeof text, "%d - %d", selection.start, selection.end);
    else if (isDrawing())
      std::snprintf(text, sizeof text, "%.7g - %.7g", double(editorGetInvX(float(lastDrawX))),
                    double(editorGetInvY(float(lastDrawY))));
    else if (changingPosition)
      std::snprintf(text, sizeof text, "%.7g - %.7g", double(editorGetInvX(float(positionX))),
                    double(editorGetInvY(float(positionY))));
    if (text[0]) g.drawText(text, 2, 2, w - 4, 10, juce::Justification(33), true);
  }
  // Drawn last so that the region lies over everything else.
  if (container && container->doRegionSelection(this)) container->drawRegionSelection(g, this);
}

// The order in which names are added is the saving order. "bounds" is listed unconditionally, and
// the background only when there is a container to compare with.
juce::StringArray WaveViewBase::changedPropertiesWith(const juce::StringArray &afterShape) {
  juce::StringArray names;
  if (viewName.isNotEmpty()) names.add("name");
  if (shape != 0) names.add("shape");
  names.addArray(afterShape);
  if (container && backgroundColor != container->getBackgroundColor()) names.add("bgcolor");
  if (foregroundColor != defaultForeground()) names.add("fgcolor");
  if (step != 1.0f) names.add("step");
  if (offset != 0.0f) names.add("offset");
  names.add("bounds");
  return names;
}
