// The view base: shared settings and the defaults of the optional operations.
#include "ZenkEditor.h"

#include <atomic>

namespace {
// Shared by all views. The increment comes before the read, so the first view gets 1, and being
// atomic it gives no two stamps the same number.
std::atomic<uint64_t> lastGeneration{0};
}  // namespace

ZenkEditor::ZenkEditor(void *object_, void *data_, ZenkEditorListener *listener_)
    : object(object_), data(data_), generation(++lastGeneration), listener(listener_) {}

// Swaps the object through the view's own replaceObject, then takes a fresh stamp. The view's
// address stays the same, so the changed generation is what tells code that remembered the old one
// that the view now shows something else.
void ZenkEditor::repoint(void *newObject, void *table) {
  replaceObject(newObject, table);
  generation = ++lastGeneration;
}

ZenkEditor::~ZenkEditor() { parentEditor = nullptr; }

// Operations with an empty body here are optional: a view that doesn't support one inherits it,
// and the call has no effect.
void ZenkEditor::replaceInnerEditor(juce::Component *, juce::Component *) {}
void ZenkEditor::layoutChanged(bool) {}
void ZenkEditor::orientationChanged(bool) {}
// Stores the word unchecked and repaints nothing; a view that must react to a new mode has to
// override this.
void ZenkEditor::setColorMode(juce::String mode) { colorMode = mode; }
juce::String ZenkEditor::getColorMode() { return colorMode; }
void ZenkEditor::setForegroundColorGradient(bool) {}
bool ZenkEditor::getForegroundColorGradient() { return false; }
void ZenkEditor::setViewLayout(juce::String layout) { viewLayout = layout; }
juce::String ZenkEditor::getViewLayout() { return viewLayout; }
void ZenkEditor::setOpacity(float value) { opacity = value; }

// A value outside 0 to 1 is ignored rather than clamped, so the previous opacity stays: after 0.5,
// a call with 1.5 still leaves 0.5. NaN fails both comparisons and is ignored as well.
void ZenkEditor::setViewOpacity(float value) {
  if (value >= 0.0f && value <= 1.0f) viewOpacity = value;
}

void ZenkEditor::setViewForemost(int index) { viewForemost = index; }

// viewRange is kept equal to viewMax - viewMin by each of the bounds setters. With bounds 0 and 1,
// setting the minimum to 0.25 makes the range 0.75. The order isn't checked, so a minimum above
// the maximum gives a negative range.
void ZenkEditor::setViewMin(float value) {
  viewMin = value;
  viewRange = viewMax - value;
}

void ZenkEditor::setViewMax(float value) {
  viewMax = value;
  viewRange = value - viewMin;
}

void ZenkEditor::setViewBounds(float min, float max) {
  viewMin = min;
  viewMax = max;
  viewRange = max - min;
}

void ZenkEditor::setViewBoundsToContent() {}
void ZenkEditor::setViewBoundsDefault() {}
void ZenkEditor::setViewAutoBounds(int) {}
int ZenkEditor::getViewAutoBounds() { return autoBounds; }

// Either pointer may be null when the caller wants only one bound.
void ZenkEditor::getViewBounds(float *min, float *max) {
  if (min) *min = viewMin;
  if (max) *max = viewMax;
}

// Keeps depthRange in step as the view bounds do: -1 and 3 give 4.
void ZenkEditor::setDepth(float min, float max) {
  depthMin = min;
  depthMax = max;
  depthRange = max - min;
}

void ZenkEditor::setShape(juce::String) {}
juce::String ZenkEditor::getShape() { return {}; }
// What is stored is the result of lineThicknessWithin, which need not be the number passed in.
void ZenkEditor::setLineThickness(int thickness) { lineThickness = lineThicknessWithin(thickness); }
void ZenkEditor::setStep(float value) { step = value; }
void ZenkEditor::setOffset(float value) { offset = value; }
void ZenkEditor::setDrawMean(bool) {}
bool ZenkEditor::getDrawMean() { return false; }
void ZenkEditor::setDrawNames(bool) {}
bool ZenkEditor::getDrawNames() { return false; }
void ZenkEditor::setVisibleIndexes(bool, juce::Array<int>) {}
juce::Array<int> ZenkEditor::getVisibleIndexes() { return {}; }
void ZenkEditor::setParameterColumnNames(juce::StringArray, juce::Array<int>) {}
juce::Array<int> ZenkEditor::getParameterColumnIndexes() { return {}; }
juce::StringArray ZenkEditor::getParameterColumnNames() { return {}; }
void ZenkEditor::setViewName(juce::String name) { viewName = name; }
juce::String ZenkEditor::getViewName() { return viewName; }
bool ZenkEditor::selectionAsRange() { return false; }
// For the header, grid and scrollbar settings the base drops what is set and answers a constant,
// so a view that supports one must override both setter and getter for the value to read back.
void ZenkEditor::setHeaderVisible(header_visible) {}
ZenkEditor::header_visible ZenkEditor::getHeaderVisible() { return none; }
void ZenkEditor::setHeaderBackgroundColor(juce::Colour) {}
juce::Colour ZenkEditor::getHeaderBackgroundColor() { return juce::Colours::white; }
void ZenkEditor::setHeaderForegroundColor(juce::Colour) {}
juce::Colour ZenkEditor::getHeaderForegroundColor() { return juce::Colours::black; }
void ZenkEditor::setHeaderBorderColor(juce::Colour) {}
juce::Colour ZenkEditor::getHeaderBorderColor() { return juce::Colours::white; }
void ZenkEditor::setGridVisible(bool) {}
bool ZenkEditor::getGridVisible() { return false; }
void ZenkEditor::setGridColor(juce::Colour) {}
juce::Colour ZenkEditor::getGridColor() { return juce::Colours::white; }
void ZenkEditor::setScrollbarsVisible(bool) {}
bool ZenkEditor::getScrollbarsVisible() { return false; }
void ZenkEditor::setFontSize(int size) { fontSize = size; }
int ZenkEditor::getFontSize() { return fontSize; }
void ZenkEditor::setViewValues(int, EditorAtom *) {}
void ZenkEditor::addViewValues(int, EditorAtom *) {}
void ZenkEditor::deleteViewValues(int, EditorAtom *) {}
ZenkEditor *ZenkEditor::getParentEditor() { return parentEditor; }
// A plain pointer without ownership. InnerEditorSlot sets it when it takes an editor in and clears
// it on close.
void ZenkEditor::setParentEditor(ZenkEditor *parent) { parentEditor = parent; }
bool ZenkEditor::clickOnData(int, int) { return false; }
bool ZenkEditor::changePosition(int, int, bool) { return false; }
juce::Component *ZenkEditor::getInnerEditor() { return nullptr; }

// ZenkEditor isn't itself a component; a view class inherits from both, as EmptyView does. The
// cast crosses from one base to the other at run time and gives null for a view that is no
// component.
juce::Component *ZenkEditor::getComponent() { return dynamic_cast<juce::Component *>(this); }

// The reverse cast: null for a null pointer or for a component that is no view.
// InnerEditorSlot::replace and the mouse tools rely on that null to turn away foreign components.
ZenkEditor *ZenkEditor::fromComponent(juce::Component *component) {
  return dynamic_cast<ZenkEditor *>(component);
}

bool ZenkEditor::receivesToolEvents() { return true; }
