// Shared by the editor tests: JUCE started headless on the test thread, a view that records what
// the container asks of it, and a listener that records what the container reports.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "EditorContainer.h"
#include "EditorPlaceholder.h"
#include "EditorRangeRuler.h"
#include "EditorTool.h"
#include "ZenkEditor.h"
#include "ZenkEditorListener.h"
#include "ZenkInertEditor.h"

// The test thread is JUCE's message thread for the whole run.
class JuceEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { juce::initialiseJuce_GUI(); }
  void TearDown() override { juce::shutdownJuce_GUI(); }
};
inline ::testing::Environment *const juceEnvironment =
    ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

// A view that fills itself with its background and records the calls the container makes.
class FakeView : public juce::Component, public ZenkInertEditor {
 public:
  explicit FakeView(juce::Colour bg = juce::Colours::green, float length = 100.0f,
                    const juce::String &name = {})
      : ZenkInertEditor(nullptr, nullptr, nullptr), background(bg), originalLength(length) {
    title = name;
  }

  // Views end their paint with the container's domain grid and region.
  void paint(juce::Graphics &g) override {
    g.fillAll(background);
    if (!mapper) return;
    mapper->drawDomainRulerGrid(g, this);
    if (mapper->doRegionSelection(this)) mapper->drawRegionSelection(g, this);
  }

  void *getInterface() override { return nullptr; }
  EditorContainer *getContainer() override { return container; }
  void replaceObject(void *, void *) override {}
  void objectRefresh(bool redraw, bool rebuild) override {
    refreshLog.emplace_back(redraw, rebuild);
    ++refreshes;
    if (redraw) ++redraws;
  }
  void objectChanged(change_type kind) override { record("changed", int(kind)); }
  void setDataOnset(int) override {}
  int getDataOnset() override { return 0; }
  juce::String getConfigAsString(bool) override { return {}; }
  void layoutChanged(bool superposed) override { layouts.push_back(superposed); }
  void orientationChanged(bool vertical) override { orientations.push_back(vertical); }
  void setBackgroundColor(juce::Colour c) override {
    background = c;
    record("bg", c.toDisplayString(false));
  }
  void setForegroundColor(juce::Colour c) override {
    foreground = c;
    record("fg", c.toDisplayString(false));
  }
  juce::Colour getBackgroundColor() override { return background; }
  juce::Colour getForegroundColor() override { return foreground; }
  void setForemost(bool f) override { foremostNow = f; }
  juce::Array<int> getSelection() override { return {}; }
  void setViewVisible(bool v) override {
    shown = v;
    if (!v) getPlaceholder();
    if (placeholder) placeholder->viewVisibilityChanged(!v);
  }
  bool isViewVisible() override { return shown; }
  juce::Component *getPlaceholder() override {
    if (!placeholder) placeholder = std::make_unique<EditorPlaceholder>(this, container);
    return placeholder.get();
  }
  juce::StringArray getChangedProperties() override { return {}; }
  // Identity, or with `mapper` set the container's domain over the view's own extent, as views map.
  int editorGetX(double v) override { return mapper ? toView(v, getWidth()) : int(v); }
  int editorGetY(double v) override { return mapper ? toView(v, getHeight()) : int(v); }
  float editorGetInvX(float p) override { return mapper ? fromView(p, getWidth()) : p; }
  float editorGetInvY(float p) override { return mapper ? fromView(p, getHeight()) : p; }
  int toView(double v, int extent) const {
    double p =
        std::trunc((double(mapper->offset) + v) * (double(extent) / mapper->domainLength) * mapper->zoom);
    return int(juce::jlimit(-1.0e9, 1.0e9, p));
  }
  float fromView(float p, int extent) const {
    return p / (float(extent) / mapper->domainLength) / mapper->zoom - mapper->offset;
  }
  void backgroundColorChanged(juce::Colour) override {}
  float getOriginalLength() override { return originalLength; }
  float getOriginalHMin() override { return originalStart; }
  void postError(juce::String) override {}

  // The settings the container hands on, recorded as "name values"; each also reaches the base.
  void setViewValues(int n, EditorAtom *) override { record("values", n); }
  void addViewValues(int n, EditorAtom *) override { record("add", n); }
  void deleteViewValues(int n, EditorAtom *) override { record("delete", n); }
  void setGridColor(juce::Colour c) override { record("grid", c.toDisplayString(false)); }
  void setGridVisible(bool b) override { record("gridVisible", b); }
  void setHeaderBorderColor(juce::Colour c) override { record("headerBorder", c.toDisplayString(false)); }
  void setHeaderForegroundColor(juce::Colour c) override { record("headerFg", c.toDisplayString(false)); }
  void setHeaderBackgroundColor(juce::Colour c) override { record("headerBg", c.toDisplayString(false)); }
  void setHeaderVisible(header_visible h) override { record("header", int(h)); }
  void setDepth(float a, float b) override {
    ZenkEditor::setDepth(a, b);
    record("depth", a, b);
  }
  void setViewAutoBounds(int m) override { record("autoBounds", m); }
  void setDrawNames(bool b) override { record("drawNames", b); }
  void setFontSize(int n) override {
    ZenkEditor::setFontSize(n);
    record("fontSize", n);
  }
  void setDrawMean(bool b) override { record("drawMean", b); }
  void setLineThickness(int n) override {
    ZenkEditor::setLineThickness(n);
    record("lineThickness", n);
  }
  void setShape(juce::String t) override { record("shape", t); }
  void setViewLayout(juce::String t) override {
    ZenkEditor::setViewLayout(t);
    record("layout", t);
  }
  void setViewForemost(int n) override {
    ZenkEditor::setViewForemost(n);
    record("inner", n);
  }
  void setViewOpacity(float v) override {
    ZenkEditor::setViewOpacity(v);
    record("viewOpacity", v);
  }
  void setOpacity(float v) override {
    ZenkEditor::setOpacity(v);
    record("opacity", v);
  }
  void setForegroundColorGradient(bool b) override { record("gradient", b); }
  void setColorMode(juce::String t) override {
    ZenkEditor::setColorMode(t);
    record("colorMode", t);
  }
  void setParameterColumnNames(juce::StringArray names, juce::Array<int> indexes) override {
    record("columns", names.joinIntoString("/"), indexes.size());
  }
  void setSelection(juce::Array<int> s, bool f) override { record("selection", s.size(), f); }
  void setVisibleIndexes(bool all, juce::Array<int> s) override { record("visibleIndexes", all, s.size()); }
  void setScrollbarsVisible(bool b) override { record("scrollbars", b); }
  void setViewMin(float v) override {
    ZenkEditor::setViewMin(v);
    record("min", v);
  }
  void setViewMax(float v) override {
    ZenkEditor::setViewMax(v);
    record("max", v);
  }
  void setViewBounds(float a, float b) override {
    ZenkEditor::setViewBounds(a, b);
    record("bounds", a, b);
  }
  void setViewBoundsToContent() override { record("toContent"); }
  void setViewBoundsDefault() override { record("default"); }
  void setOffset(float v) override {
    ZenkEditor::setOffset(v);
    record("offset", v);
  }
  void setStep(float v) override {
    ZenkEditor::setStep(v);
    record("step", v);
  }
  void setViewName(juce::String t) override {
    ZenkEditor::setViewName(t);
    record("name", t);
  }

  template <typename Value>
  static juce::String text(Value v) {
    if constexpr (std::is_same_v<Value, bool>)
      return v ? "1" : "0";
    else
      return juce::String(v);
  }
  template <typename... Values>
  void record(const char *what, Values... values) {
    juce::String line(what);
    ((line << " " << text(values)), ...);
    calls.push_back(line.toStdString());
  }
  std::string lastCall() const { return calls.empty() ? std::string() : calls.back(); }
  void forget() {
    calls.clear();
    refreshLog.clear();
  }

  juce::Colour background, foreground = juce::Colours::black;
  float originalLength, originalStart = 0.0f;
  EditorContainer *mapper = nullptr;
  bool shown = true, foremostNow = false;
  int refreshes = 0, redraws = 0;
  std::vector<std::string> calls;
  std::vector<std::pair<bool, bool>> refreshLog;
  std::vector<bool> layouts, orientations;
  EditorContainer *container = nullptr;
  std::unique_ptr<EditorPlaceholder> placeholder;
};

// Records every report as text: messages as their atoms joined by blanks.
class RecordingListener : public ZenkEditorListener {
 public:
  static std::string text(int count, EditorAtom *atoms) {
    std::string s;
    for (int i = 0; i < count; ++i) {
      if (i) s += ' ';
      const EditorAtom &a = atoms[i];
      if (a.type == EditorAtom::intType)
        s += std::to_string(a.intValue);
      else if (a.type == EditorAtom::floatType)
        s += juce::String(a.floatValue).toStdString();
      else if (a.type == EditorAtom::stringType)
        s += a.stringValue.toStdString();
      else
        s += "?";
    }
    return s;
  }

  void outputObject(void *) override {}
  void outputProperty(int view, juce::String name) override {
    properties.push_back(std::to_string(view) + " " + name.toStdString());
  }
  void outputEditorSelection(juce::Component *) override {}
  void outputChangedValues(int, int, EditorAtom *) override {}
  void outputAtoms(int count, EditorAtom *atoms) override {
    counts.push_back(count);
    messages.push_back(text(count, atoms));
  }
  void outputViewAtoms(int view, int count, EditorAtom *atoms) override {
    messages.push_back("view " + std::to_string(view) + " " + text(count, atoms));
  }
  void postError(juce::String t) override { errors.push_back(t.toStdString()); }
  void doAction(juce::String) override {}
  void cursorChanged(juce::MouseCursor::StandardCursorType) override {}
  void changeEditorInterface(juce::Component *, void *, void *, juce::String, juce::String) override {}
  void setInnerEditorOpen(void *, bool) override {}

  std::vector<std::string> messages, properties, errors;
  std::vector<int> counts;
};

// A mouse event on `c` at (x, y) in its coordinates, the button having gone down at (downX, downY),
// carrying the editors' modifier word `mods`.
inline juce::MouseEvent mouseEventOn(juce::Component &c, float x, float y, float downX, float downY,
                                     int mods = 0, int clicks = 1) {
  const auto now = juce::Time::getCurrentTime();
  return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, juce::ModifierKeys(mods),
                          0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, {downX, downY}, now, clicks,
                          x != downX || y != downY);
}

// The colour of every pixel of `c` painted alone, in its own coordinates.
inline juce::Image paintedImage(juce::Component &c) {
  juce::Image image(juce::Image::ARGB, juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight()), true);
  juce::Graphics g(image);
  c.paintEntireComponent(g, false);
  return image;
}

// A recording listener and a container of the given size and layout, ready for views.
struct ContainerFixture {
  ContainerFixture(int w, int h, EditorContainer::layout_type layout = EditorContainer::superposed) {
    ec.setSize(w, h);
    ec.setLayout(layout, {});
  }
  RecordingListener l;
  EditorContainer ec{&l};
};

// Adds `n` fake views, each `length` long, to the container, which owns them; returns them in order.
inline std::vector<FakeView *> addViews(EditorContainer &c, int n, float length = 100.0f) {
  juce::Array<ZenkEditor *> made;
  std::vector<FakeView *> views;
  for (int i = 0; i < n; ++i) {
    auto *v = new FakeView(juce::Colour::fromHSV(float(i) / float(n + 1), 0.8f, 0.8f, 1.0f), length,
                           "view" + juce::String(i));
    made.add(v);
    views.push_back(v);
  }
  c.createMultiEditor(made);
  return views;
}

// Writes an event as "kind who x y" with who the view's title, or the component's name.
inline std::string describeEvent(const char *kind, const juce::MouseEvent &e) {
  juce::String who = e.eventComponent ? e.eventComponent->getName() : juce::String("none");
  if (auto *view = ZenkEditor::fromComponent(e.eventComponent)) who = view->title;
  return std::string(kind) + " " + who.toStdString() + " " + std::to_string(e.x) + " " + std::to_string(e.y);
}

// A tool that records the events the container hands it and can ask for a redraw.
class RecordingTool : public EditorTool {
 public:
  juce::String getName() const override { return "recording"; }
  void mouseDown(const juce::MouseEvent &e) override { note("down", e); }
  void mouseUp(const juce::MouseEvent &e) override { note("up", e); }
  void mouseDrag(const juce::MouseEvent &e) override { note("drag", e); }
  void mouseMove(const juce::MouseEvent &e) override { note("move", e); }
  void mouseEnter(const juce::MouseEvent &e) override { note("enter", e); }
  void mouseExit(const juce::MouseEvent &e) override { note("exit", e); }
  void mouseDoubleClick(const juce::MouseEvent &e) override { note("doubleclick", e); }
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &) override {
    note("wheel", e);
  }
  void note(const char *kind, const juce::MouseEvent &e) {
    events.push_back(describeEvent(kind, e));
    changed = asksRedraw;
  }
  std::vector<std::string> events;
  bool asksRedraw = false;
};

// A plain component that records the events and keys it gets, named for the record.
class RecordingComponent : public juce::Component {
 public:
  explicit RecordingComponent(const juce::String &name = "thing") : juce::Component(name) {}
  void mouseDown(const juce::MouseEvent &e) override { events.push_back(describeEvent("down", e)); }
  void mouseUp(const juce::MouseEvent &e) override { events.push_back(describeEvent("up", e)); }
  void mouseDrag(const juce::MouseEvent &e) override { events.push_back(describeEvent("drag", e)); }
  void mouseMove(const juce::MouseEvent &e) override { events.push_back(describeEvent("move", e)); }
  void mouseEnter(const juce::MouseEvent &e) override { events.push_back(describeEvent("enter", e)); }
  void mouseExit(const juce::MouseEvent &e) override { events.push_back(describeEvent("exit", e)); }
  void mouseDoubleClick(const juce::MouseEvent &e) override {
    events.push_back(describeEvent("doubleclick", e));
  }
  void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &d) override {
    events.push_back(describeEvent("wheel", e) + " " + juce::String(d.deltaY).toStdString());
  }
  bool keyPressed(const juce::KeyPress &key) override {
    keys.push_back(key.getKeyCode());
    return true;
  }
  std::vector<std::string> events;
  std::vector<int> keys;
};

// A button that records the modifier words of its clicks.
class RecordingButton : public juce::Button {
 public:
  RecordingButton() : juce::Button("button") {}
  void paintButton(juce::Graphics &, bool, bool) override {}
  void clicked(const juce::ModifierKeys &mods) override { clicks.push_back(mods.getRawFlags()); }
  std::vector<int> clicks;
};

// Replaces the container's edit tool, which must be current, by a recording one; returns it.
inline RecordingTool *recordEditTool(EditorContainer &c) {
  auto *tool = new RecordingTool;
  c.currentTool = tool;
  c.editTool.reset(tool);
  return tool;
}

// How many pixels of `view`'s slot in the container's range ruler, painted now, differ from the
// view's own ruler image (or, where the image does not reach, from the ruler's fill): 0 when the
// ruler shows the scale the view has at its present size, a few soft letter edges aside (a scale of
// another size differs over whole rows). The ruler's edge line and, in a vertical
// container, the separator it draws over the first two columns of a slot are left out.
inline int rangeRulerMismatches(EditorContainer &ec, ZenkEditor &view) {
  juce::Component *ruler = ec.rangeRuler.get();
  juce::Component *c = view.getComponent();
  juce::Image *scale = view.getRangeRulerImage();
  if (!ruler || !c || !scale) return -1;
  const juce::Image shown = paintedImage(*ruler);
  const bool vertical = ec.isVertical();
  const int along = vertical ? c->getWidth() : c->getHeight(), across = ec.rangeRulerSize - 1;
  const int at = vertical ? c->getX() : c->getY();
  int mismatches = 0;
  for (int a = vertical ? 2 : 0; a < along; ++a)
    for (int d = 0; d < across; ++d) {
      const int x = vertical ? a : d, y = vertical ? d : a;
      const juce::Colour want = x < scale->getWidth() && y < scale->getHeight()
                                    ? ec.getBackgroundColor().overlaidWith(scale->getPixelAt(x, y))
                                    : ec.getBackgroundColor();
      const juce::Colour got = shown.getPixelAt(vertical ? at + a : d, vertical ? d : at + a);
      // Blending rounds differently at the soft edges of letters.
      if (std::abs(int(got.getRed()) - int(want.getRed())) > 24 ||
          std::abs(int(got.getGreen()) - int(want.getGreen())) > 24 ||
          std::abs(int(got.getBlue()) - int(want.getBlue())) > 24)
        ++mismatches;
    }
  return mismatches;
}

// What the value ruler of a one-lane view shows in a vertical container (`scale` its image, R deep):
// the value axis runs across it as across the view; every major step of the ruler's grid has a
// tick from the edge facing the view a fifth of the ruler in, and a label read downward above the
// tick where it keeps clear of the ends; the minimum's text stands at the left end and the
// maximum's at the right. "" when all of that holds, else the first thing missing.
inline std::string verticalScaleFault(ZenkEditor &view, const juce::Image &scale, int R) {
  auto inked = [&](int x, int y) {
    const juce::Colour c = scale.getPixelAt(x, y);
    return c.getAlpha() > 0 && c.getBrightness() < 0.75f;
  };
  auto inkedIn = [&](int x0, int x1, int y0, int y1) {
    for (int x = juce::jmax(0, x0); x <= juce::jmin(scale.getWidth() - 1, x1); ++x)
      for (int y = juce::jmax(0, y0); y <= juce::jmin(scale.getHeight() - 1, y1); ++y)
        if (inked(x, y)) return true;
    return false;
  };
  float lo = 0.0f, hi = 0.0f;
  view.getViewBounds(&lo, &hi);
  const int W = scale.getWidth(), T = juce::jmax(3, R / 5), fh = 10;
  if (scale.getHeight() != R) return "the scale is " + std::to_string(scale.getHeight()) + " deep";
  if (view.editorGetX(double(lo)) > view.editorGetX(double(hi))) return "the values run right to left";
  if (!inkedIn(0, fh, 0, R - T - 1)) return "no minimum text at the left end";
  if (!inkedIn(W - fh, W - 1, 0, R - T - 1)) return "no maximum text at the right end";
  const float s = float(EditorContainer::findBestTimeStep(double(hi) - double(lo)));
  for (double v = double(lo) + s; v < double(hi); v += double(s)) {
    const int x = view.editorGetX(v);
    if (!inked(x, R - T + 1) || !inked(x, R - 1)) return "no major tick at " + std::to_string(v);
    if (x - fh / 2 > fh && x + fh / 2 < W - fh && !inkedIn(x - fh / 2, x + fh / 2 + 2, 0, R - T - 1))
      return "no label above " + std::to_string(v);
    // Between two majors only the minor ticks reach in, two pixels.
    const int between = view.editorGetX(v + double(s) / 2.0 + double(s) / 20.0);
    if (between < W - 2 && inked(between, R - T + 1))
      return "a long tick between majors at " + std::to_string(v);
  }
  return "";
}

// What the value ruler of a multi-lane view shows in a vertical container: for each of `lanes`
// lanes, counted from the right as the view places them, the minimum's text at the lane's left end
// and the maximum's at its right end, above the ticks at its two ends. "" when that holds.
inline std::string verticalLaneScaleFault(const juce::Image &scale, int lanes, int R) {
  auto inkedIn = [&](int x0, int x1, int y0, int y1) {
    for (int x = juce::jmax(0, x0); x <= juce::jmin(scale.getWidth() - 1, x1); ++x)
      for (int y = juce::jmax(0, y0); y <= juce::jmin(scale.getHeight() - 1, y1); ++y) {
        const juce::Colour c = scale.getPixelAt(x, y);
        if (c.getAlpha() > 0 && c.getBrightness() < 0.75f) return true;
      }
    return false;
  };
  const int W = scale.getWidth(), T = juce::jmax(3, R / 5), size = W / lanes;
  if (scale.getHeight() != R) return "the scale is " + std::to_string(scale.getHeight()) + " deep";
  for (int k = 0; k < lanes; ++k) {
    const int start = W - (k + 1) * size, end = start + size;
    const std::string lane = "lane " + std::to_string(k);
    if (!inkedIn(start + 1, start + 9, 0, R - T - 1)) return lane + ": no minimum text at its left end";
    if (!inkedIn(end - 10, end - 2, 0, R - T - 1)) return lane + ": no maximum text at its right end";
    if (inkedIn(start + size / 2 - 3, start + size / 2 + 3, 0, R - T - 1))
      return lane + ": text in its middle";
  }
  return "";
}
