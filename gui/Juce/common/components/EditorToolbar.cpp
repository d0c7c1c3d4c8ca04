// The editor container's toolbar and its tooltip.
#include "EditorToolbar.h"

#include "EditorContainer.h"
#include "EditorInterfaces.h"
#include "RotatedText.h"
#include "ZenkEditor.h"
#include "ZenkEditorData.h"
#include "ZenkEditorListener.h"
#include "ZenkGuiInterface.h"

namespace {

// Draws and runs a strip of tool and view icons whose slots form one number sequence.
// containerChanged compares the container's current editor and its object with the stored ones; on
// a difference updateToEditor refills the interface lists and the static picture is redrawn. paint
// lays that picture down and adds the marks for the current tool, current interface and hovered
// slot afresh. Mouse moves turn a point into hoveredSlot, which the tooltip and mouseDown both
// read, so a press acts on the last hovered slot, not on its own position.
constexpr int kTools = 5;
const char *const kToolNames[kTools] = {"edit", "draw", "scrollzoom", "cursor", "region"};

}  // namespace

// ---- Tooltip ----------------------------------------------------------------------------------

EditorTooltip::EditorTooltip() : font(ZenkEditorData::editorFont(15.0f, false)) {
  // It only names what lies under the mouse: presses go through it to what it covers.
  setInterceptsMouseClicks(false, false);
}

void EditorTooltip::paint(juce::Graphics &g) {
  g.fillAll(backgroundColour);
  g.setColour(textColour);
  g.setFont(font);
  if (vertical) {
    RotatedText::fill(g, font, text, juce::MathConstants<float>::halfPi, 1.0f, 1.0f);
    return;
  }
  // As many lines as the height holds, but at least one: 40 pixels with a font 15 high give 2.
  // Text that is still too wide may be squeezed to 0.7 of its width.
  const int lines = juce::jmax(1, int(float(getHeight()) / font.getHeight()));
  g.drawFittedText(text, 3, 1, getWidth() - 6, getHeight() - 2, juce::Justification::left, lines, 0.7f);
}

// ---- Toolbar ----------------------------------------------------------------------------------

EditorToolbar::EditorToolbar(EditorContainer *container_, bool withTools_)
    : container(container_), withTools(withTools_) {
  // The background colour may be translucent (half opaque by default), so what lies behind the
  // strip has to be painted first.
  setOpaque(false);
  setInterceptsMouseClicks(true, true);
  container->containerListeners.add(this);
  tooltip = std::make_unique<EditorTooltip>();
  // A child of the container, not of the strip, because it is placed beside the strip and a
  // component is clipped to its parent's bounds. Added this way it stays invisible until
  // showTooltip shows it.
  container->addChildComponent(tooltip.get());
  tooltip->setAlwaysOnTop(true);
  updateToEditor(container->getCurrentEditor());
}

// The container must still exist at this point, since its listener list is edited.
EditorToolbar::~EditorToolbar() { container->containerListeners.removeAllInstancesOf(this); }

void EditorToolbar::containerChanged() {
  ZenkEditor *editor = container->getCurrentEditor();
  // The same editor can hold another object, with other possible interfaces, so both are compared.
  if (editor != currentEditor || (editor && editor->object != dataObject)) {
    updateToEditor(editor);
    initBackgroundOffscreen();
  }
  // Repainted even when the editor is unchanged, because paint reads the current tool from the
  // container each time.
  repaint();
}

void EditorToolbar::setToolbarBackgroundColor(juce::Colour colour) {
  backgroundColour = colour;
  initBackgroundOffscreen();
  repaint();
}

// Leaves the cached picture alone: to show the new icons a caller follows with
// initBackgroundOffscreen, as containerChanged does.
void EditorToolbar::updateToEditor(ZenkEditor *editor) {
  currentEditor = editor;
  // Zeroed first, so an editor without a table, or a table without the query, ends with no
  // interfaces instead of the previous editor's.
  interfaceCount = 0;
  if (!editor) {
    dataObject = nullptr;
    currentInterface = {};
    return;
  }
  dataObject = editor->object;
  auto *table = static_cast<_zenk_guiInterface *>(editor->getInterface());
  currentInterface = table && table->name ? juce::String(table->name) : juce::String();
  // The lists keep bare pointers and copy no text, so the strings must stay alive for as long as
  // this editor is shown.
  if (table && table->get_possible_interfaces)
    table->get_possible_interfaces(editor->object, editor->data, &interfaceCount, interfaceNames,
                                   interfaceKinds);
  // A table answers at most eleven; never trust more than the lists hold.
  interfaceCount = juce::jlimit(0, maxInterfaces, interfaceCount);
}

// A number out of range or a null entry gives an empty string, so hoveredSlot - kTools can be
// passed unchecked: with nothing hovered, -1 becomes -6 and yields no name.
juce::String EditorToolbar::getInterfaceName(int j) const {
  return j >= 0 && j < interfaceCount && interfaceNames[j] ? juce::String(interfaceNames[j]) : juce::String();
}

juce::String EditorToolbar::getInterfaceKind(int j) const {
  return j >= 0 && j < interfaceCount && interfaceKinds[j] ? juce::String(interfaceKinds[j]) : juce::String();
}

int EditorToolbar::getCurrentInterfaceIndex() const {
  for (int j = 0; j < interfaceCount; ++j)
    if (getInterfaceName(j) == currentInterface) return kTools + j;
  return kTools;
}

juce::Image EditorToolbar::getImageForInterface(const char *name) {
  // An interface shows its view kind's icon; a name no table has gets the matrix icon.
  const EditorInterface *row = editorInterfaceNamed(name ? name : "");
  return container->getInterfaceImage(row ? EditorContainer::interface_name(row->kind)
                                          : EditorContainer::matrix);
}

juce::String EditorToolbar::getTooltip() const {
  if (hoveredSlot >= 0 && hoveredSlot < kTools) return kToolNames[hoveredSlot];
  return getInterfaceKind(hoveredSlot - kTools);
}

// ---- Geometry ---------------------------------------------------------------------------------

EditorToolbar::Arrangement EditorToolbar::arrangement() const {
  // A vertical container is treated as the horizontal one turned a quarter clockwise. A top strip
  // read left to right then reads downward, and a left strip read downward then reads right to
  // left.
  const auto p = container->toolbarPosition;
  const bool acrossPosition = p == EditorContainer::top || p == EditorContainer::bottom;
  if (!container->isVertical()) return acrossPosition ? acrossLeftToRight : downTopToBottom;
  return acrossPosition ? downTopToBottom : acrossRightToLeft;
}

int EditorToolbar::thickness() const { return arrangement() == downTopToBottom ? getWidth() : getHeight(); }

// Icons are T - 6 wide at a pitch of T - 5. With T = 30 the tools start at 3, 28, 53, 78 and 103,
// and the first interface at 136, which leaves room for the separator. The right-to-left layout
// mirrors this from W. getImageSelectedIndex and showTooltip repeat these offsets, so all three
// must change together.
juce::Rectangle<int> EditorToolbar::getSlotBounds(int slot) const {
  const int T = thickness(), W = getWidth(), side = T - 6;
  int along;
  if (arrangement() == acrossRightToLeft)
    along = slot < kTools ? W - T + 3 - slot * (T - 5) : W - 6 * T + 20 - (slot - kTools) * (T - 5);
  else
    along = slot < kTools ? 3 + slot * (T - 5) : 5 * T - 14 + (slot - kTools) * (T - 5);
  return arrangement() == downTopToBottom ? juce::Rectangle<int>(3, along, side, side)
                                          : juce::Rectangle<int>(along, 3, side, side);
}

int EditorToolbar::getImageSelectedIndex(int x, int y) const {
  const int T = thickness(), W = getWidth(), n = interfaceCount;
  // A strip this thin has no pitch to divide by.
  if (T - 5 <= 0) return -1;
  if (arrangement() == acrossRightToLeft) {
    // With W = 400 and T = 30 the tools begin past 272: x = 310 gives 4 + (275 - 310) / 25 = 4 - 1
    // = 3. The division truncates toward zero, and the clamp keeps points at the far right end on
    // slot 0.
    if (x > W - 5 * T + 22) return juce::jmax(0, 4 + (W - 5 * T + 25 - x) / (T - 5));
    const int L = W - (T - 5) * (n + 5) - 11;
    // L lies just before the last interface, so slots count down from n + 4. With three interfaces
    // in that strip L is 189, and x = 200 gives 7 - 11 / 25 = 7.
    if (L < x && x < W - 5 * T + 14) return juce::jmin(n + 4, n + 4 - (x - L) / (T - 5));
    return -1;
  }
  const int p = arrangement() == downTopToBottom ? y : x;
  // Truncation and the clamp give the margin before the first icon to slot 0. With T = 30, p = 127
  // is the last tool pixel and gives 124 / 25 = 4.
  if (p < 5 * T - 22) return juce::jmax(0, (p - 3) / (T - 5));
  // The upper bound is inclusive: with T = 30 and three interfaces p = 211 computes to 5 + 75 / 25
  // = 8, which the minimum brings back to slot 7.
  if (5 * T - 14 < p && p <= 5 * T - 14 + n * (T - 5))
    return juce::jmin(n + 4, 5 + (p - (5 * T - 14)) / (T - 5));
  return -1;
}

// ---- Drawing ----------------------------------------------------------------------------------

void EditorToolbar::initBackgroundOffscreen() {
  // Without a size there is nothing to draw into; paint tries again once the strip has one.
  if (getWidth() <= 0 || getHeight() <= 0) return;
  backgroundImage = std::make_unique<juce::Image>(juce::Image::ARGB, getWidth(), getHeight(), true);
  juce::Graphics g(*backgroundImage);
  paintToolbar(g);
}

void EditorToolbar::paintToolbar(juce::Graphics &g) {
  g.fillAll(backgroundColour);
  g.setColour(juce::Colours::grey);
  g.drawRect(getLocalBounds(), 1);
  auto drawIcon = [&](const juce::Image &icon, int slot) {
    // A missing picture leaves its slot empty but does not shift the others.
    if (!icon.isValid()) return;
    const auto r = getSlotBounds(slot);
    g.drawImageWithin(icon, r.getX(), r.getY(), r.getWidth(), r.getHeight(),
                      juce::RectanglePlacement::centred);
  };
  for (int i = 0; i < kTools; ++i) drawIcon(container->getToolImage(EditorContainer::tool_name(i)), i);
  const int T = thickness(), W = getWidth();
  g.setColour(juce::Colours::grey);
  // The separator is two one-pixel lines with a one-pixel gap, at 130 and 132 when T is 30 and the
  // icons run forward.
  for (int k : {0, 2}) {
    switch (arrangement()) {
      case acrossLeftToRight:
        g.fillRect(5 * T - 20 + k, 6, 1, T - 12);
        break;
      case downTopToBottom:
        g.fillRect(6, 5 * T - 20 + k, T - 12, 1);
        break;
      case acrossRightToLeft:
        g.fillRect(W - 5 * T + 18 + k, 6, 1, T - 12);
        break;
    }
  }
  for (int j = 0; j < interfaceCount; ++j) drawIcon(getImageForInterface(interfaceNames[j]), kTools + j);
}

// The filled form marks what is current; the outline alone marks what is hovered, so both can show
// on one slot.
void EditorToolbar::drawMark(juce::Graphics &g, int slot, bool filled) {
  const auto r = getSlotBounds(slot).toFloat();
  if (filled) {
    g.setColour(juce::Colours::white.withAlpha(0.4f));
    g.fillRoundedRectangle(r, 5.0f);
  }
  g.setColour(juce::Colours::white);
  g.drawRoundedRectangle(r, 5.0f, 2.0f);
}

void EditorToolbar::paint(juce::Graphics &g) {
  // A resize is noticed here by comparing sizes, so the cached picture never appears at the wrong
  // scale.
  if (!backgroundImage || backgroundImage->getWidth() != getWidth() ||
      backgroundImage->getHeight() != getHeight())
    initBackgroundOffscreen();
  // Images are drawn at the context's opacity, which a parent's painting may have left lowered.
  g.setOpacity(1.0f);
  if (backgroundImage) g.drawImageAt(*backgroundImage, 0, 0);
  // With no tool (none) there is no tool icon to mark.
  const int tool = int(container->currentToolName);
  if (tool >= 0 && tool < kTools) drawMark(g, tool, true);
  if (!currentEditor) return;
  // A view whose table lists no interfaces has no icon to mark.
  if (interfaceCount > 0) drawMark(g, getCurrentInterfaceIndex(), true);
  // The list can have shrunk since the last mouse move, so a hovered slot past its last entry gets
  // no mark.
  if (hoveredSlot >= 0 && hoveredSlot <= interfaceCount + 4) drawMark(g, hoveredSlot, false);
}

// ---- Input ------------------------------------------------------------------------------------

void EditorToolbar::mouseEnter(const juce::MouseEvent &) {
  // Cleared at the start of each enter and move, so that afterwards it tells whether this event
  // moved the mark. Entering hovers nothing yet; the first move does.
  hostRepaint = false;
  hoverActive = true;
}

void EditorToolbar::mouseMove(const juce::MouseEvent &e) {
  hostRepaint = false;
  if (hoverActive) hoverSlot(getImageSelectedIndex(e.x, e.y));
}

void EditorToolbar::mouseExit(const juce::MouseEvent &e) {
  // An exit whose position is still within the strip keeps the mark and the tooltip.
  if (contains(e.getPosition())) return;
  hoverActive = false;
  hoverSlot(-1);
}

void EditorToolbar::hoverSlot(int slot) {
  // The host is asked to repaint when the mark moves to another slot.
  if (slot != hoveredSlot) hostRepaint = true;
  // Stored before showTooltip, which takes its text and place from this field.
  hoveredSlot = slot;
  showTooltip();
  repaint();
}

void EditorToolbar::mouseDown(const juce::MouseEvent &) {
  if (hoveredSlot < 0) return;
  if (hoveredSlot < kTools) {
    // Reported even when the tool was already current: the host answers with the tool's name.
    container->setTool(EditorContainer::tool_name(hoveredSlot));
    if (container->listener) container->listener->outputProperty(-1, "tool");
    return;
  }
  const juce::String asked = getInterfaceName(hoveredSlot - kTools);
  // Nothing is asked for between the icons, for an unnamed entry, or for the interface already
  // shown.
  if (!currentEditor || asked.isEmpty() || asked == currentInterface) return;
  // Only the request goes out. currentInterface keeps its old value until updateToEditor reads the
  // editor's table again.
  if (ZenkEditorListener *l = currentEditor->listener)
    l->changeEditorInterface(currentEditor->getComponent(), currentEditor->object, currentEditor->data, asked,
                             currentInterface);
}

void EditorToolbar::mouseUp(const juce::MouseEvent &) {}

void EditorToolbar::showTooltip() {
  if (hoveredSlot < 0) {
    tooltip->text = {};
    tooltip->setVisible(false);
    return;
  }
  tooltip->text = getTooltip();
  juce::AttributedString s;
  s.append(tooltip->text, tooltip->font);
  juce::TextLayout layout;
  // The huge width keeps the text on one line, so the layout's size is the plain size of the
  // label.
  layout.createLayout(s, 1.0e6f);
  const int tw = int(layout.getWidth()), th = int(layout.getHeight());
  const bool verticalEditor = container->isVertical();
  tooltip->vertical = verticalEditor;

  const int x0 = getX(), y0 = getY(), W = getWidth(), H = getHeight(), g = hoveredSlot;
  const bool tool = g < kTools;
  const int T = thickness();
  // Slot g lies (T - 5) g pixels in, plus 3, or 11 for an interface (past the separator).
  const int k = tool ? 3 : 11;
  const int start = (T - 5) * g + k;
  int x = 0, y = 0;
  const auto p = container->toolbarPosition;
  // Positions along the strip count from its own origin, which other bars (the range ruler, the
  // index chooser) may move away from the container's edge: the tooltip stays at its icon.
  if (!verticalEditor) {
    switch (p) {
      case EditorContainer::top:
        // Centres the text on the icon, whose side is H - 6. With H = 30, tw = 64 and slot 1,
        // start is 28 and x is x0 + 28 - 20 = x0 + 8, so both centres fall at x0 + 40.
        x = x0 + start - (tw - (H - 6)) / 2;
        y = y0 + H + 2;
        break;
      case EditorContainer::bottom:
        x = x0 + start - (tw - (H - 6)) / 2;
        y = y0 - th - 2;
        break;
      case EditorContainer::left:
        x = x0 + W + 1;
        y = y0 + start;
        break;
      default:
        x = x0 - tw - 4;  // ends at the strip, as it is tw + 4 wide
        y = y0 + start;
        break;
    }
    tooltip->setBounds(x, y, tw + 4, th + 2);
  } else {
    switch (p) {
      case EditorContainer::top:
        // In a vertical container the top strip's label goes to its left and the bottom strip's to
        // its right, the sides that face the views after the quarter turn.
        x = x0 - th - 2;
        y = y0 + start - (tw - (W - 6)) / 2;
        break;
      case EditorContainer::bottom:
        x = x0 + W + 2;
        y = y0 + start - (tw - (W - 6)) / 2;
        break;
      case EditorContainer::left:
        // Slots count from the right end here, so the offset is taken from W; the last term
        // centres the text height on the icon.
        x = x0 + W - (H - 5) * (g + 1) - k + (H - 6 - th) / 2;
        y = y0 + H + 1;
        break;
      default:
        x = x0 + W - (H - 5) * (g + 1) - k + (H - 6 - th) / 2;
        y = y0 - tw - 4;  // ends at the strip, as it is tw + 4 high
        break;
    }
    // The rotated label swaps its sides: text height across, text width down.
    tooltip->setBounds(x, y, th + 2, tw + 4);
  }
  tooltip->setVisible(true);
  tooltip->repaint();
}

EditorToolbar *createEditorToolbar(EditorContainer *container, bool withTools) {
  return new EditorToolbar(container, withTools);
}
