// The factories of the views this build provides. A kind without a view of its own would get an
// empty one: a view that holds its data, its settings and its name, shows its kind's word on its
// background and edits nothing, so that the container lays out, names and tabs it like any other.
#include "EditorViewFactories.h"

#include <memory>

#include "BpfEditor.h"
#include "EditorContainer.h"
#include "EditorPlaceholder.h"
#include "MarkersEditor.h"
#include "MatrixEditor.h"
#include "MultibpfEditor.h"
#include "MultiwaveEditor.h"
#include "PixelsEditor.h"
#include "ScoreEditor.h"
#include "SonogramEditor.h"
#include "TracesEditor.h"
#include "WaveEditor.h"
#include "ZenkEditor.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterface.h"
#include "ZenkGuiInterfaceColour.h"
#include "ZenkGuiInterfaceMarkers.h"
#include "ZenkGuiInterfaceScore.h"
#include "ZenkGuiInterfaceTraces.h"
#include "ZenkInertEditor.h"

namespace {

// Made by no user path today: standard() gives every kind of EditorContainer::interface_name its
// own view, only tests set other factories, and an interface name no rule takes makes no view at
// all (createEditor answers null). It stays the view of a kind added before its own view exists.
class EmptyView : public juce::Component, public ZenkInertEditor {
 public:
  EmptyView(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
            ZenkEditorListener *listener)
      : ZenkInertEditor(object, data, listener), table(table), container(container) {}

  void paint(juce::Graphics &g) override {
    g.fillAll(background);
    g.setColour(foreground.withMultipliedAlpha(0.5f));
    g.setFont(juce::Font(float(fontSize)));
    g.drawText(kindWord(), getLocalBounds().reduced(2), juce::Justification::centred, false);
  }

  void *getInterface() override { return table; }
  EditorContainer *getContainer() override { return container; }
  void replaceObject(void *newObject, void *newTable) override {
    object = newObject;
    if (newTable) table = static_cast<_zenk_guiInterface *>(newTable);
    repaint();
  }
  void objectRefresh(bool, bool) override { repaint(); }
  void objectChanged(change_type) override { repaint(); }
  void setDataOnset(int onset) override { dataOnset = onset; }
  int getDataOnset() override { return dataOnset; }
  juce::String getConfigAsString(bool withInterface) override {
    auto rgb = [](juce::Colour c) {
      return juce::String(c.getRed()) + " " + juce::String(c.getGreen()) + " " + juce::String(c.getBlue());
    };
    juce::String text = "bgcolor " + rgb(background) + ", fgcolor " + rgb(foreground);
    return withInterface ? "interface " + kindWord() + ", " + text : text;
  }
  void setBackgroundColor(juce::Colour c) override {
    background = c;
    coloursChanged();
  }
  void setForegroundColor(juce::Colour c) override {
    foreground = c;
    coloursChanged();
  }
  juce::Colour getBackgroundColor() override { return background; }
  juce::Colour getForegroundColor() override { return foreground; }
  void setForemost(bool) override {}
  juce::Array<int> getSelection() override { return {}; }
  void setSelection(juce::Array<int>, bool) override {}
  void setViewVisible(bool v) override {
    visible = v;
    if (!v) getPlaceholder();
    if (placeholder) placeholder->viewVisibilityChanged(!v);
  }
  bool isViewVisible() override { return visible; }
  juce::Component *getPlaceholder() override {
    if (!placeholder) placeholder = std::make_unique<EditorPlaceholder>(this, container);
    return placeholder.get();
  }
  juce::StringArray getChangedProperties() override { return {}; }
  int editorGetX(double v) override { return int(v); }
  int editorGetY(double v) override { return int(v); }
  float editorGetInvX(float p) override { return p; }
  float editorGetInvY(float p) override { return p; }
  void backgroundColorChanged(juce::Colour c) override { setBackgroundColor(c); }
  float getOriginalLength() override { return 0.0f; }
  float getOriginalHMin() override { return 0.0f; }
  void postError(juce::String text) override {
    if (listener) listener->postError(text);
  }

 private:
  void coloursChanged() {
    if (placeholder) placeholder->updateColors();
    repaint();
  }
  juce::String kindWord() const {
    return table && table->editorKind ? juce::String(table->editorKind) : juce::String();
  }

  _zenk_guiInterface *table;
  EditorContainer *container;
  juce::Colour background = juce::Colours::white, foreground = juce::Colours::black;
  int dataOnset = 0;
  bool visible = true;
  std::unique_ptr<EditorPlaceholder> placeholder;
};

ZenkEditor *makeEmptyView(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
                          ZenkEditorListener *listener) {
  return new EmptyView(object, data, table, container, listener);
}

// A view factory of the container's type over a create function that takes its kind's own table
// type: every table begins with the common head.
template <typename Create>
struct TableOf;
template <typename View, typename Table>
struct TableOf<View *(*)(void *, void *, Table *, EditorContainer *, ZenkEditorListener *)> {
  using type = Table;
};

template <auto create>
ZenkEditor *madeBy(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
                   ZenkEditorListener *listener) {
  using Table = typename TableOf<decltype(create)>::type;
  return create(object, data, reinterpret_cast<Table *>(table), container, listener);
}

}  // namespace

EditorViewFactories EditorViewFactories::standard() {
  EditorViewFactories f;
  f.byKind.fill(&makeEmptyView);
#define EDITOR_VIEW_FACTORY(word, factory, ...) f.byKind[size_t(editorKind_##word)] = &madeBy<&factory>;
  EDITOR_VIEW_KINDS(EDITOR_VIEW_FACTORY)
#undef EDITOR_VIEW_FACTORY
  return f;
}
