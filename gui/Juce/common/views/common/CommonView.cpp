// The behaviour every view shares, written once for the event and matrix families.
#include "CommonView.h"

#include <cstdlib>

#include "EditorContainer.h"
#include "EditorPlaceholder.h"
#include "ViewReport.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterface.h"

// Holds the state a view shares with its container and supplies default behaviour for colours,
// visibility, coordinates and cached images. Changes raise contentDirty or backgroundDirty; the
// next drawBackgroundAndContent remakes the background and clears its flag, while the content flag
// is only raised here. Positions along the domain take offset, length and zoom from the container,
// those along the range take viewMin and viewRange from the view, and isVertical decides which
// screen axis gets which. Nearly every method tolerates a missing container or component and falls
// back to a neutral result. Access to the data goes through optional entries of the table,
// bracketed by the lock and edit calls.
CommonView::CommonView(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container_,
                       ZenkEditorListener *listener, ViewMapping::Rounding rounding_)
    : ZenkEditor(object, data, listener), dataInterface(table), container(container_), rounding(rounding_) {
  if (container) {
    backgroundColour = container->getBackgroundColor();
    opacity = container->getOpacity();
  }
  // Computed in place because a virtual call from a constructor would not reach a derived
  // backgroundShadesChanged; a class with further shades has to set them in its own constructor.
  darkColour = backgroundColour.darker(0.2f);
  lightColour = backgroundColour.brighter(0.2f);
  if (table && table->name) title = juce::String::fromUTF8(table->name);
  viewName = title;
}

// Defined here, where EditorPlaceholder is complete: the header only forward-declares it, and the
// unique_ptr needs the full type to delete it.
CommonView::~CommonView() = default;

juce::Component *CommonView::component() { return getComponent(); }

void *CommonView::getInterface() { return dataInterface; }
EditorContainer *CommonView::getContainer() { return container; }

void CommonView::replaceObject(void *newObject, void *table) {
  object = newObject;
  // A null table keeps the current one. Both assignments come before the measuring, so that it can
  // read the new object.
  if (table) dataInterface = static_cast<_zenk_guiInterface *>(table);
  initOriginalLength();
  objectChanged(other);
}

void CommonView::objectRefresh(bool contentChanged, bool appearanceChanged) {
  if (contentChanged) contentDirty = true;
  if (appearanceChanged) {
    backgroundDirty = true;
    // Rebuilt at once because getRangeRulerImage builds only when there is no image and would
    // otherwise keep returning the old one.
    createAndDrawRangeRulerBackground();
  }
  if (container) container->repaint();
}

void CommonView::layoutChanged(bool superposed) {
  if (viewVisible || !placeholder) return;
  placeholder->setVisible(!superposed);
}

void CommonView::orientationChanged(bool) { createAndDrawRangeRulerBackground(); }

void CommonView::backgroundShadesChanged() {
  darkColour = backgroundColour.darker(0.2f);
  lightColour = backgroundColour.brighter(0.2f);
}

void CommonView::setBackgroundColor(juce::Colour colour) {
  backgroundColour = colour;
  backgroundShadesChanged();
  if (placeholder) placeholder->updateColors();
}

void CommonView::setForegroundColor(juce::Colour colour) {
  foregroundColour = colour;
  foregroundShadesChanged();
  if (placeholder) placeholder->updateColors();
}

void CommonView::setOpacity(float value) {
  opacity = value;
  backgroundDirty = true;
}

void CommonView::setViewVisible(bool visible) {
  if (visible == viewVisible) return;
  viewVisible = visible;
  // Hiding creates the placeholder if needed, whereas showing only informs one that exists. The
  // flag passed on is inverted: true means the placeholder now stands in for the view.
  if (!visible) getPlaceholder();
  if (placeholder) placeholder->viewVisibilityChanged(!visible);
}

juce::Component *CommonView::getPlaceholder() {
  if (!placeholder) placeholder = std::make_unique<EditorPlaceholder>(this, container);
  return placeholder.get();
}

juce::StringArray CommonView::getChangedProperties() {
  juce::StringArray keys;
  // The name the view starts with (its interface name) is no change.
  const juce::String interfaceName =
      dataInterface && dataInterface->name ? juce::String::fromUTF8(dataInterface->name) : juce::String();
  if (viewName.isNotEmpty() && viewName != interfaceName) keys.add("name");
  keys.addArray(changedViewKeys());
  // Compared with the container's present background, not with the colour copied at construction.
  const juce::Colour containerBackground = container ? container->getBackgroundColor() : defaultBackground();
  if (backgroundColour != containerBackground) keys.add("bgcolor");
  if (foregroundColour != defaultForeground()) keys.add("fgcolor");
  keys.addArray(alwaysListedKeys());
  return keys;
}

bool CommonView::isVertical() { return container && container->isVertical(); }

bool CommonView::isJuxtaposed() { return container && container->layout == EditorContainer::juxtaposed; }

int CommonView::domainExtent() {
  juce::Component *c = component();
  if (!c) return 0;
  return isVertical() ? c->getHeight() : c->getWidth();
}

int CommonView::editorGetX(double value) {
  juce::Component *c = component();
  const int w = c ? c->getWidth() : 0;
  // In a vertical layout x carries the range, so the container's offset and zoom play no part.
  if (isVertical()) return ViewMapping::rangeToPixel(value, w, viewMin, viewRange, rounding);
  if (!container) return ViewMapping::toPixel(value, rounding);
  return ViewMapping::domainToPixel(value, w, container->offset, container->domainLength, container->zoom,
                                    rounding);
}

int CommonView::editorGetY(double value) {
  juce::Component *c = component();
  const int h = c ? c->getHeight() : 0;
  if (!isVertical()) return ViewMapping::rangeToPixel(value, h, viewMin, viewRange, rounding);
  if (!container) return ViewMapping::toPixel(value, rounding);
  return ViewMapping::domainToPixel(value, h, container->offset, container->domainLength, container->zoom,
                                    rounding);
}

float CommonView::editorGetInvX(float pixel) {
  juce::Component *c = component();
  const int w = c ? c->getWidth() : 0;
  if (isVertical()) return float(ViewMapping::pixelToRange(pixel, w, viewMin, viewRange));
  if (!container) return pixel;
  return float(
      ViewMapping::pixelToDomain(pixel, w, container->offset, container->domainLength, container->zoom));
}

float CommonView::editorGetInvY(float pixel) {
  juce::Component *c = component();
  const int h = c ? c->getHeight() : 0;
  if (!isVertical()) return float(ViewMapping::pixelToRange(pixel, h, viewMin, viewRange));
  if (!container) return pixel;
  return float(
      ViewMapping::pixelToDomain(pixel, h, container->offset, container->domainLength, container->zoom));
}

int CommonView::timeToPixel(double time) { return isVertical() ? editorGetY(time) : editorGetX(time); }

float CommonView::pixelToTime(float pixel) {
  return isVertical() ? editorGetInvY(pixel) : editorGetInvX(pixel);
}

// Converts a length, not a position, which is why the offset is not passed here but is in
// domainAtPixel.
double CommonView::timeOfPixels(int pixels) {
  if (!container) return double(pixels);
  return ViewMapping::pixelsToDomainLength(double(pixels), domainExtent(), container->domainLength,
                                           container->zoom);
}

// Stays in double throughout, unlike pixelToTime: a float cannot tell 16777217 from 16777216, so
// neighbouring frames that far along would fall together.
double CommonView::domainAtPixel(double pixel) {
  if (!container) return pixel;
  return ViewMapping::pixelToDomain(pixel, domainExtent(), container->offset, container->domainLength,
                                    container->zoom);
}

int CommonView::getCurrentToolIndex() { return container ? int(container->currentToolName) : 0; }

void CommonView::postError(juce::String text) {
  // The listener is used only without a container, so one error is not posted by both routes; with
  // neither, the text is dropped.
  if (container)
    container->postError(text);
  else if (listener)
    listener->postError(text);
}

juce::Image *CommonView::getRangeRulerImage() {
  if (!rangeRulerImage) createAndDrawRangeRulerBackground();
  return rangeRulerImage.get();
}

void CommonView::setSelectionRect(int x, int y, int dx, int dy) {
  // A drag from x = 50 with dx = -20 gives a left edge of 30 and a width of 20.
  selectionBounds =
      juce::Rectangle<int>(dx < 0 ? x + dx : x, dy < 0 ? y + dy : y, std::abs(dx), std::abs(dy));
}

// Nothing records that the lock is held, so the caller must reach unlockData on every path. Both
// calls read the object and table afresh; a replaceObject between them would send the unlock to
// the new object.
void CommonView::lockData() {
  if (dataInterface && dataInterface->lock_data) dataInterface->lock_data(object, data);
}
void CommonView::unlockData() {
  if (dataInterface && dataInterface->unlock_data) dataInterface->unlock_data(object, data);
}
void CommonView::beginEdit() {
  if (dataInterface && dataInterface->begin_edit) dataInterface->begin_edit(object, data);
}
void CommonView::endEdit() {
  if (dataInterface && dataInterface->end_edit) dataInterface->end_edit(object, data);
}

juce::Colour CommonView::backgroundAtOpacity() const {
  const float drawn = drawnOpacity(opacity);
  // Opacity only lowers alpha: with a drawn opacity of 0.5, an opaque colour drops to 0.5 while
  // one at 0.3 stays at 0.3.
  return backgroundColour.getFloatAlpha() > drawn ? backgroundColour.withAlpha(drawn) : backgroundColour;
}

void CommonView::drawBackgroundAndContent(juce::Graphics &g, juce::Image &background,
                                          const juce::Image &content) {
  juce::Component *c = component();
  if (!c) return;
  const int w = c->getWidth(), h = c->getHeight();
  if (background.isNull() || backgroundDirty || background.getWidth() != w || background.getHeight() != h) {
    // The size is kept to at least one pixel for a view without area. A fresh, cleared image also
    // keeps a translucent fill from building up over the previous one.
    background = juce::Image(juce::Image::ARGB, juce::jmax(1, w), juce::jmax(1, h), true);
    juce::Graphics bg(background);
    bg.fillAll(backgroundAtOpacity());
    backgroundDirty = false;
  }
  // When superposed, only the foremost view paints its background; the others would cover the
  // views beneath them.
  if (isJuxtaposed() || foremostFlag) g.drawImageAt(background, 0, 0);
  if (content.isValid()) g.drawImageAt(content, 0, 0);
}

void CommonView::drawForemostFrame(juce::Graphics &g) {
  juce::Component *c = component();
  if (!c || !foremostFlag || !isJuxtaposed()) return;
  g.setColour(backgroundColour.contrasting(0.2f));
  // Drawn inside the bounds, over the outer two pixels, so it has to follow the content to stay
  // visible.
  g.drawRect(c->getLocalBounds(), 2);
}

void CommonView::createAndDrawRangeRulerBackground() {
  juce::Component *c = component();
  if (!c || c->getWidth() <= 0 || c->getHeight() <= 0) return;
  if (!container || !container->rangeRulerVisible) return;
  const bool vertical = isVertical();
  const int ruler = juce::jmax(1, container->rangeRulerSize);
  // The strip spans the view across the ruler: for a 400 by 100 view and a ruler of 30, it is 30
  // by 100 when horizontal and 400 by 30 when vertical.
  const int w = vertical ? c->getWidth() : ruler;
  const int h = vertical ? ruler : c->getHeight();
  auto image = std::make_unique<juce::Image>(juce::Image::ARGB, w, h, true);
  {
    // The inner block ends this drawing context before the image is handed over.
    juce::Graphics g(*image);
    g.fillAll(backgroundAtOpacity());
    const float fw = float(w), fh = float(h);
    g.setColour(darkColour);
    if (vertical)
      g.drawLine(0.0f, fh - 1.0f, fw, fh - 1.0f);
    else
      g.drawLine(fw - 1.0f, 0.0f, fw - 1.0f, fh);
    g.setColour(lightColour);
    if (vertical)
      g.drawLine(0.0f, fh, fw, fh);
    else
      g.drawLine(fw, 0.0f, fw, fh);
  }
  // Frees the previous image, so a pointer obtained earlier from getRangeRulerImage must not be
  // kept across a rebuild.
  rangeRulerImage = std::move(image);
}

void CommonView::commonResized(juce::Rectangle<int> cachedSize) {
  juce::Component *c = component();
  if (!c || c->getWidth() <= 0 || c->getHeight() <= 0) return;
  // An empty cached size means there is no earlier size to compare with, so the flags stay as they
  // are.
  if (!cachedSize.isEmpty() &&
      (cachedSize.getWidth() != c->getWidth() || cachedSize.getHeight() != c->getHeight())) {
    contentDirty = true;
    backgroundDirty = true;
  }
  if (!viewVisible && placeholder) {
    const bool vertical = isVertical();
    // A hidden view's placeholder is a strip 10 pixels thick running the full length of the domain
    // axis.
    placeholder->setBounds(0, 0, vertical ? 10 : c->getWidth(), vertical ? c->getHeight() : 10);
  }
}

int CommonView::viewIndex() { return container ? container->getReportIndexOfView(this) : -1; }

bool CommonView::reportsEdits() {
  return container && container->outputChangedValuesEnabled != 0 && listener;
}

void CommonView::sendReport(const ViewReport &report, bool evenWhenEmpty) {
  // reportsEdits also establishes that the listener is not null before it is passed on.
  if (reportsEdits()) report.send(listener, viewIndex(), evenWhenEmpty);
}
