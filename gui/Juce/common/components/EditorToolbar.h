// The editor container's toolbar: the five tool icons and, after a separator, one icon per view
// kind that could show the current view's data; and the tooltip that names the icon under the
// mouse.
#pragma once

#include <memory>

#include "EditorContainer.h"
#include "EditorContainerListener.h"
#include "ZenkComponent.h"

class ZenkEditor;

/// A small label; the toolbar places it beside the strip and the matrix view uses it too. Its
/// owner deletes it.
class EditorTooltip : public juce::Component {
 public:
  EditorTooltip();
  void paint(juce::Graphics &g) override;

  juce::String text;
  juce::Colour backgroundColour = juce::Colours::black;
  juce::Colour textColour = juce::Colours::white;
  juce::Font font;
  /// Drawn a quarter turn clockwise, for a vertical editor.
  bool vertical = false;
};

/// Slots number the icons along the strip: 0 to 4 the tools (their `tool_name`), 5 + j interface
/// j. The strip's static picture is cached in an image, redrawn only when the current editor, its
/// data, the background or the size changes. Owns its tooltip (a child of the container) and its
/// image; the current editor is not owned. Registered with its container's listeners for the
/// container's life. Main thread only.
class EditorToolbar : public ZenkComponent, public EditorContainerListener {
 public:
  /// Interface slots the lists can hold.
  static constexpr int maxInterfaces = 256;

  EditorToolbar(EditorContainer *container, bool withTools);
  ~EditorToolbar() override;

  /// Follows the container's current editor; repaints.
  void containerChanged() override;
  void setToolbarBackgroundColor(juce::Colour colour);
  juce::Colour getToolbarBackgroundColor() const { return backgroundColour; }
  /// Shows the interfaces possible for `editor` (null: none).
  void updateToEditor(ZenkEditor *editor);
  /// The slot of the current editor's interface; the first interface slot when it is not listed.
  int getCurrentInterfaceIndex() const;
  /// The icon of an interface name, by the first view-kind word it contains.
  juce::Image getImageForInterface(const char *name);
  /// The slot under a point of the strip, or -1.
  int getImageSelectedIndex(int x, int y) const;
  /// The name of the hovered slot: the tool's, the interface's kind, or "".
  juce::String getTooltip() const;
  void showTooltip();
  void initBackgroundOffscreen();
  void paintToolbar(juce::Graphics &g);

  void paint(juce::Graphics &g) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

  ZenkEditor *getCurrentEditor() const { return currentEditor; }
  juce::String getCurrentInterface() const { return currentInterface; }
  int getInterfaceCount() const { return interfaceCount; }
  juce::String getInterfaceName(int j) const;
  juce::String getInterfaceKind(int j) const;
  int getHoveredSlot() const { return hoveredSlot; }
  EditorTooltip *getTooltipComponent() const { return tooltip.get(); }
  /// The square of a slot's icon in the strip.
  juce::Rectangle<int> getSlotBounds(int slot) const;

 private:
  enum Arrangement { acrossLeftToRight, downTopToBottom, acrossRightToLeft };
  Arrangement arrangement() const;
  // The strip's thickness: the side across its icons.
  int thickness() const;
  void drawMark(juce::Graphics &g, int slot, bool filled);
  // The mouse is over `slot` (-1: none): moves the mark and the tooltip there.
  void hoverSlot(int slot);

  EditorContainer *container;  // not owned
  juce::Colour backgroundColour = juce::Colours::lightgrey.withAlpha(0.5f);
  ZenkEditor *currentEditor = nullptr;  // not owned
  void *dataObject = nullptr;
  juce::String currentInterface;
  int interfaceCount = 0;
  const char *interfaceNames[maxInterfaces] = {};
  const char *interfaceKinds[maxInterfaces] = {};
  bool hoverActive = false;
  int hoveredSlot = -1;
  std::unique_ptr<juce::Image> backgroundImage;
  std::unique_ptr<EditorTooltip> tooltip;
  bool withTools;
};

/// A toolbar for `container` (the container passes true); the caller owns it.
EditorToolbar *createEditorToolbar(EditorContainer *container, bool withTools);
