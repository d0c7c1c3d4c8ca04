// The tab strip: bookkeeping of names, colours and the current tab, the layout of the tab
// buttons with the extras button, and the drawing of every tab.
#include "EditorTabbedButtonBar.h"

#include "EditorTabBarButton.h"
#include "TabAreaBehindFrontButtonComponent.h"
#include "TabbedContainerOwner.h"
#include "ZenkEditorData.h"

namespace {
// Keeps the tabs' names and colours in parallel arrays beside the index of the current tab, with a
// button for each tab among the child components. Changes to the names or the current tab run
// `resized`, which measures the buttons, hides those that do not fit and sets who overlaps whom.
// Since that reorders the children, buttons are found by their tab index, not by child position. A
// new current tab is announced by `setCurrentTabIndex` once state and layout are settled. Painting
// comes from the buttons through `drawTabButton`, which draws shape, fill and label in turn.
bool isSideways(EditorTabbedButtonBar::Orientation o) {
  return o == EditorTabbedButtonBar::TabsAtLeft || o == EditorTabbedButtonBar::TabsAtRight;
}

// The extras menu as the bar draws it: a list of items over a transparent cover of the whole host,
// so that every press while it is open comes here. Never a native window: the editors are drawn
// off-screen, with no display.
class ExtrasMenu : public juce::Component {
 public:
  // Also sizes the text (16 * 0.7 = 11.2) and the column for the tick.
  static constexpr int rowHeight = 16;

  ExtrasMenu(EditorTabbedButtonBar &owner, const juce::PopupMenu &menu) : bar(&owner) {
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
      const auto &item = it.getItem();
      items.add({item.itemID, item.text, item.isTicked});
    }
    setAlwaysOnTop(true);
  }

  // Lays the list out beside the area it opens from (in host coordinates), inside the host.
  void place(juce::Rectangle<int> hostArea, juce::Rectangle<int> from) {
    // The cover must start at the host's (0, 0): the list is kept in host coordinates but painted
    // and hit in the menu's own.
    setBounds(hostArea);
    const juce::Font font = ZenkEditorData::editorFont(float(rowHeight) * 0.7f, false);
    int width = 40;
    for (const Item &i : items) width = juce::jmax(width, font.getStringWidth(i.text) + 2 * rowHeight);
    // Lines up with the button's right edge and leaves one border pixel above and below the rows:
    // 3 items make 50 pixels. Without room below, the list moves above the button.
    juce::Rectangle<int> area(from.getRight() - width, from.getBottom(), width, rowHeight * items.size() + 2);
    if (area.getBottom() > hostArea.getBottom()) area.setY(from.getY() - area.getHeight());
    list = area.constrainedWithin(hostArea);
  }

  void paint(juce::Graphics &g) override {
    g.setColour(juce::Colours::white);
    g.fillRect(list);
    const juce::Font font = ZenkEditorData::editorFont(float(rowHeight) * 0.7f, false);
    g.setFont(font);
    for (int r = 0; r < items.size(); ++r) {
      const juce::Rectangle<int> row = rowArea(r);
      g.setColour(juce::Colours::black);
      if (items[r].ticked) g.fillEllipse(row.withWidth(rowHeight).reduced(5).toFloat());
      g.drawText(items[r].text, row.withTrimmedLeft(rowHeight), juce::Justification::centredLeft, true);
    }
    g.setColour(juce::Colours::grey);
    g.drawRect(list);
  }

  void mouseDown(const juce::MouseEvent &e) override {
    // A press outside the rows leaves 0, which `extrasMenuItemChosen` ignores, so it only closes
    // the menu.
    int id = 0;
    for (int r = 0; r < items.size(); ++r)
      if (rowArea(r).contains(e.getPosition())) id = items[r].id;
    // Hidden, not deleted, as it is still running its own handler; the bar frees it on the next
    // opening or at its own end.
    setVisible(false);
    // Last: the owner may rebuild the bar, and this menu with it, when told of the choice.
    if (bar) bar->extrasMenuItemChosen(id);
  }

 private:
  struct Item {
    int id;
    juce::String text;
    bool ticked;
  };

  juce::Rectangle<int> rowArea(int r) const {
    return {list.getX() + 1, list.getY() + 1 + r * rowHeight, list.getWidth() - 2, rowHeight};
  }

  juce::Component::SafePointer<EditorTabbedButtonBar> bar;
  juce::Array<Item> items;
  juce::Rectangle<int> list;
};
}  // namespace

EditorTabbedButtonBar::EditorTabbedButtonBar(TabbedContainerOwner *owner_, Orientation orientation_)
    : orientation(orientation_), owner(owner_) {
  setInterceptsMouseClicks(false, true);
  behindFrontTab = std::make_unique<TabAreaBehindFrontButtonComponent>(this);
  addAndMakeVisible(behindFrontTab.get());
  setFocusContainerType(FocusContainerType::focusContainer);
}

// The menu goes first, as it sits in the host and calls back here. The tab buttons are held only
// by the child list, so they are deleted by hand; `tabButtons` returns a copy, which stays valid
// while each deletion changes that list.
EditorTabbedButtonBar::~EditorTabbedButtonBar() {
  extrasMenu.reset();
  extrasButton.reset();
  for (auto *b : tabButtons()) delete b;
}

// In child order, which `resized` changes, not in tab order.
juce::Array<EditorTabBarButton *> EditorTabbedButtonBar::tabButtons() const {
  juce::Array<EditorTabBarButton *> buttons;
  for (auto *child : getChildren())
    if (auto *b = dynamic_cast<EditorTabBarButton *>(child)) buttons.add(b);
  return buttons;
}

EditorTabBarButton *EditorTabbedButtonBar::getTabButton(int index) const {
  for (auto *b : tabButtons())
    if (b->getTabIndex() == index) return b;
  return nullptr;
}

// Later tabs are renumbered before the new button exists, so that no two share an index: inserting
// at 1 turns 1 and 2 into 2 and 3. An index out of range appends. The first tab of an empty bar
// becomes current and is announced.
void EditorTabbedButtonBar::addTab(const juce::String &name, juce::Colour colour, int insertIndex) {
  if (insertIndex < 0 || insertIndex > names.size()) insertIndex = names.size();
  for (auto *b : tabButtons())
    if (b->getTabIndex() >= insertIndex) b->setTabIndex(b->getTabIndex() + 1);
  names.insert(insertIndex, name);
  colours.insert(insertIndex, colour);
  EditorTabBarButton *button = createTabButton(name, insertIndex);
  jassert(button != nullptr);  // every tab has its button
  if (button) {
    button->setToggleState(insertIndex == current, juce::dontSendNotification);
    addAndMakeVisible(button, insertIndex);
  }
  // A tab inserted before the current one moves it along, so that the same tab stays current.
  if (current >= insertIndex) ++current;
  resized();
  if (current < 0) setCurrentTabIndex(0, true);
}

void EditorTabbedButtonBar::removeTab(int index) {
  if (index < 0 || index >= names.size()) return;
  const int old = current;
  if (index == current) current = -1;
  names.remove(index);
  colours.remove(index);
  // Before the renumbering below, or the next tab would share this index and could be the one
  // deleted.
  delete getTabButton(index);
  for (auto *b : tabButtons())
    if (b->getTabIndex() > index) b->setTabIndex(b->getTabIndex() - 1);
  resized();
  if (index > old) return;
  // The current tab was removed or moved down by one: the one now at its place (or the last one)
  // becomes current, and the owner hears of it even when the number stayed the same, since the
  // tab behind it did not.
  const int target = names.isEmpty() ? -1 : juce::jlimit(0, names.size() - 1, index < old ? old - 1 : old);
  // -2 differs from every target, the -1 of an emptied bar included, so neither early return in
  // `setCurrentTabIndex` stops the call.
  current = -2;
  setCurrentTabIndex(target, true);
}

void EditorTabbedButtonBar::moveTab(int from, int to) {
  if (from < 0 || from >= names.size()) return;
  to = juce::jlimit(0, names.size() - 1, to);
  names.move(from, to);
  if (from < colours.size()) colours.move(from, juce::jmin(to, colours.size() - 1));
  resized();
}

void EditorTabbedButtonBar::clearTabs() {
  names.clear();
  colours.clear();
  current = -1;
  // The extras button and the component behind the front tab have owners of their own; both must
  // leave the child list before `deleteAllChildren`, or they would be deleted twice.
  extrasButton.reset();
  removeChildComponent(behindFrontTab.get());
  deleteAllChildren();
  addChildComponent(behindFrontTab.get());
  behindFrontTab->setVisible(true);
  // Forced, so that the owner hears that no tab is current.
  current = -2;
  setCurrentTabIndex(-1, true);
}

void EditorTabbedButtonBar::setTabName(int index, const juce::String &name) {
  if (index < 0 || index >= names.size() || names[index] == name) return;
  names.set(index, name);
  if (auto *b = getTabButton(index)) b->setButtonText(name);
  resized();
}

// An index out of range means no tab, hence the second comparison: with -1 current, asking for 7
// of 3 tabs becomes -1 and ends there. The flag governs only the change message;
// `currentTabChanged` is called either way, and last, since its receiver may change the tabs.
void EditorTabbedButtonBar::setCurrentTabIndex(int index, bool sendChangeMessage) {
  if (index == current) return;
  if (index < 0 || index >= names.size()) index = -1;
  if (index == current) return;
  current = index;
  for (auto *b : tabButtons()) b->setToggleState(b->getTabIndex() == index, juce::dontSendNotification);
  resized();
  if (sendChangeMessage) this->sendChangeMessage();
  currentTabChanged(index, index >= 0 ? names[index] : juce::String());
}

void EditorTabbedButtonBar::setTabBackgroundColour(int index, juce::Colour colour) {
  if (index < 0 || index >= colours.size() || colours[index] == colour) return;
  colours.set(index, colour);
  repaint();
}

juce::Colour EditorTabbedButtonBar::getTabBackgroundColour(int index) const {
  return index >= 0 && index < colours.size() ? colours[index] : juce::Colours::transparentBlack;
}

void EditorTabbedButtonBar::setOrientation(Orientation o) {
  orientation = o;
  // JUCE calls `resized` by itself only when a size changes, which a new orientation need not
  // cause.
  for (auto *child : getChildren()) child->resized();
  resized();
}

void EditorTabbedButtonBar::lookAndFeelChanged() {
  // Made by the old look and feel; `resized` makes a new one if it is still needed.
  extrasButton.reset();
  resized();
}

// The length of a tab's slanted end: 7 at depth 20, and 1 at depths below 3.
int EditorTabbedButtonBar::getTabButtonOverlap(int depth) { return 1 + depth / 3; }

// Gives the tabs their best lengths if they fit, shrinks them to no less than 0.7 if that is
// enough, and otherwise shows the extras button and hides the tabs that do not fit. Then it places
// them in tab order and settles which lies in front.
void EditorTabbedButtonBar::resized() {
  const bool sideways = isSideways(orientation);
  const int depth = sideways ? getWidth() : getHeight();
  const int length = sideways ? getHeight() : getWidth();
  const int overlap = getTabButtonOverlap(depth) + 2 * spaceAroundTab;
  const auto buttons = tabButtons();
  // Best lengths by tab index, so that the layout follows tab order whatever the child order.
  juce::Array<EditorTabBarButton *> byIndex;
  byIndex.insertMultiple(0, nullptr, names.size());
  for (auto *b : buttons) {
    b->setOverlap(overlap / 2);
    if (b->getTabIndex() >= 0 && b->getTabIndex() < names.size()) byIndex.set(b->getTabIndex(), b);
  }
  juce::Array<int> best;
  // Starts at one overlap, as the first tab loses none: three tabs of 60 with an overlap of 10
  // make 10 + 3 * 50 = 160. In a bar of 120 the scale is 0.75, giving tabs of 45 at 0, 35 and 70
  // that end at 115. In a bar of 100 even 0.7 is too long (112).
  int total = overlap;
  for (auto *b : byIndex) {
    best.add(b ? b->getBestTabLength(depth) : 0);
    total += best.getLast() - overlap;
  }
  int visibleTabs = names.size();
  double scale = 1.0;
  if (total > length) scale = juce::jmax(0.7, double(length) / double(total));
  // Compared unscaled, so that tabs shrunk to fit exactly are not taken for too long by rounding.
  if (total > length && double(total) * 0.7 > double(length)) {
    if (!extrasButton) {
      juce::Button *made = nullptr;
      // The look and feel need not offer tab bar methods, or may return null; a plain button then
      // serves.
      if (auto *lf = dynamic_cast<juce::TabbedButtonBar::LookAndFeelMethods *>(&getLookAndFeel()))
        made = lf->createTabBarExtrasButton();
      if (!made) made = new juce::TextButton(">>");
      extrasButton.reset(made);
      addAndMakeVisible(made);
      made->addListener(this);
      made->setAlwaysOnTop(true);
      made->setTriggeredOnMouseDown(true);
    }
    const int side = juce::jmin(proportionOfWidth(0.7f), proportionOfHeight(0.7f));
    extrasButton->setSize(side, side);
    int buttonPosition;
    if (!sideways) {
      buttonPosition = getWidth() - side / 2 - 1;
      extrasButton->setCentrePosition(buttonPosition, getHeight() / 2);
    } else {
      buttonPosition = getHeight() - side / 2 - 1;
      extrasButton->setCentrePosition(getWidth() / 2, buttonPosition);
    }
    int running = 0;
    // Counts the tabs that fit before the button's centre at scale 0.7, the first one in any case.
    // With 60 each, overlap 10 and the centre at 92, two reach 110 (77 scaled) and a third 160
    // (112 scaled), so two stay.
    for (int i = 0; i < best.size(); ++i) {
      const int newLength = running + best[i];
      if (i > 0 && double(newLength) * 0.7 > double(buttonPosition)) {
        // Gives back the overlap taken off after the last tab kept: 100 becomes 110, and the scale
        // 92 / 110, about 0.84.
        running += overlap;
        break;
      }
      visibleTabs = i + 1;
      running = newLength - overlap;
    }
    scale = running > 0 ? juce::jmax(0.7, double(buttonPosition) / double(running)) : 0.7;
  } else {
    extrasButton.reset();
  }
  if (names.isEmpty()) {
    behindFrontTab->setBounds(getLocalBounds());
    return;
  }
  int pos = 0;
  EditorTabBarButton *frontTab = nullptr;
  for (int i = 0; i < byIndex.size(); ++i) {
    // Truncated, not rounded: a tab never grows past its scaled best length.
    const int tabLength = int(scale * double(best[i]));
    if (auto *b = byIndex[i]) {
      if (i < visibleTabs) {
        if (sideways)
          b->setBounds(0, pos, getWidth(), tabLength);
        else
          b->setBounds(pos, 0, tabLength, getHeight());
        // Sent back in tab order, each tab ends up under the one before it; the current one is
        // raised after the loop.
        b->toBack();
        b->setVisible(true);
        if (i == current) frontTab = b;
      } else {
        b->setVisible(false);
      }
    }
    pos += tabLength - overlap;
  }
  behindFrontTab->setBounds(getLocalBounds());
  // Null when the current tab is among the hidden ones or there is none. Otherwise the tab is
  // raised without taking the focus, and `behindFrontTab` goes between it and the others.
  if (frontTab) {
    frontTab->toFront(false);
    behindFrontTab->toBehind(frontTab);
  }
}

juce::PopupMenu EditorTabbedButtonBar::getExtrasMenu() const {
  juce::PopupMenu menu;
  for (int i = 0; i < names.size(); ++i) {
    auto *b = getTabButton(i);
    // Ids are the index plus 1, as 0 stands for no choice.
    if (b && !b->isVisible()) menu.addItem(i + 1, names[i], true, i == current);
  }
  return menu;
}

void EditorTabbedButtonBar::extrasMenuItemChosen(int id) {
  if (id > 0) setCurrentTabIndex(id - 1, true);
}

juce::Component *EditorTabbedButtonBar::getOpenExtrasMenu() const {
  // A choice only hides the menu, so one that still exists may be closed.
  return extrasMenu && extrasMenu->isVisible() ? extrasMenu.get() : nullptr;
}

void EditorTabbedButtonBar::buttonClicked(juce::Button *button) {
  if (button == nullptr || button != extrasButton.get()) return;
  juce::Component *host = owner ? owner->getMenuHost() : nullptr;
  if (!host) host = getTopLevelComponent();
  extrasMenu.reset();
  // A bar without a parent is its own top level and opens no menu: as its child the menu would
  // fall to `deleteAllChildren` in `clearTabs` while still held here.
  if (!host || host == this) return;
  auto menu = std::make_unique<ExtrasMenu>(*this, getExtrasMenu());
  menu->place(host->getLocalBounds(), host->getLocalArea(button, button->getLocalBounds()));
  host->addAndMakeVisible(menu.get());
  extrasMenu = std::move(menu);
}

EditorTabBarButton *EditorTabbedButtonBar::createTabButton(const juce::String &name, int index) {
  return new EditorTabBarButton(name, this, index);
}

void EditorTabbedButtonBar::currentTabChanged(int, const juce::String &) {}

void EditorTabbedButtonBar::popupMenuClickOnTab(int, const juce::String &) {}

// A trapezoid with its narrow side away from the content. A top tab of 60 by 20 rises from (0, 20)
// to (7, 0), runs to (53, 0) and falls to (60, 20). The base lies 4 pixels further out, beyond the
// button's edge, so its rounded corners and stroke are clipped off. Drawing and the buttons'
// `hitTest` share it.
void EditorTabbedButtonBar::createTabButtonShape(juce::Path &p, int w, int h, int, const juce::String &,
                                                 juce::Button &, Orientation o, bool, bool, bool) {
  const float fw = float(w), fh = float(h);
  const float depth = isSideways(o) ? fw : fh;
  const float indent = float(getTabButtonOverlap(int(depth)));
  const float over = 4.0f;
  juce::Path outline;
  switch (o) {
    case TabsAtLeft:
      outline.startNewSubPath(fw, 0.0f);
      outline.lineTo(0.0f, indent);
      outline.lineTo(0.0f, fh - indent);
      outline.lineTo(fw, fh);
      outline.lineTo(fw + over, fh + over);
      outline.lineTo(fw + over, -over);
      break;
    case TabsAtRight:
      outline.startNewSubPath(0.0f, 0.0f);
      outline.lineTo(fw, indent);
      outline.lineTo(fw, fh - indent);
      outline.lineTo(0.0f, fh);
      outline.lineTo(-over, fh + over);
      outline.lineTo(-over, -over);
      break;
    case TabsAtBottom:
      outline.startNewSubPath(0.0f, 0.0f);
      outline.lineTo(indent, fh);
      outline.lineTo(fw - indent, fh);
      outline.lineTo(fw, 0.0f);
      outline.lineTo(fw + over, -over);
      outline.lineTo(-over, -over);
      break;
    case TabsAtTop:
    default:
      outline.startNewSubPath(0.0f, fh);
      outline.lineTo(indent, 0.0f);
      outline.lineTo(fw - indent, 0.0f);
      outline.lineTo(fw, fh);
      outline.lineTo(fw + over, fh + over);
      outline.lineTo(-over, fh + over);
      break;
  }
  outline.closeSubPath();
  p = outline.createPathWithRoundedCorners(3.0f);
}

void EditorTabbedButtonBar::fillTabButtonShape(juce::Graphics &g, const juce::Path &p, juce::Colour colour,
                                               int, const juce::String &, juce::Button &button, Orientation,
                                               bool, bool, bool isFrontTab) {
  g.setColour(isFrontTab ? colour : colour.withMultipliedAlpha(0.9f));
  g.fillPath(p);
  g.setColour(juce::Colours::black.withAlpha(button.isEnabled() ? 0.5f : 0.25f));
  g.strokePath(p, juce::PathStrokeType(isFrontTab ? 1.0f : 0.5f));
}

void EditorTabbedButtonBar::drawTabButton(juce::Graphics &g, int w, int h, juce::Colour colour, int tabIndex,
                                          const juce::String &text, juce::Button &button, Orientation o,
                                          bool isMouseOver, bool isMouseDown, bool isFrontTab) {
  const int depth = isSideways(o) ? w : h;
  juce::Path shape;
  createTabButtonShape(shape, w, h, tabIndex, text, button, o, isMouseOver, isMouseDown, isFrontTab);
  fillTabButtonShape(g, shape, colour, tabIndex, text, button, o, isMouseOver, isMouseDown, isFrontTab);
  // Keeps the label off the slanted ends: at 60 by 20 it gets 46 pixels from 7 on.
  const int indent = getTabButtonOverlap(depth);
  if (isSideways(o))
    drawTabButtonText(g, 0, indent, w, h - 2 * indent, colour, tabIndex, text, button, o, isMouseOver,
                      isMouseDown, isFrontTab);
  else
    drawTabButtonText(g, indent, 0, w - 2 * indent, h, colour, tabIndex, text, button, o, isMouseOver,
                      isMouseDown, isFrontTab);
}

// Lays the label out horizontally in a box of length by depth and turns that with a transform. On
// the left it reads upwards: with w = 20, h = 46 and y = 7 it starts at y = 53 and ends at 7. On
// the right it reads downwards.
void EditorTabbedButtonBar::drawTabButtonText(juce::Graphics &g, int x, int y, int w, int h, juce::Colour,
                                              int tabIndex, const juce::String &text, juce::Button &button,
                                              Orientation o, bool isMouseOver, bool isMouseDown, bool) {
  const bool sideways = isSideways(o);
  const int length = sideways ? h : w;
  const int depth = sideways ? w : h;
  juce::Font font = ZenkEditorData::editorFont(float(depth) * 0.6f, false);
  font.setUnderline(button.hasKeyboardFocus(false));
  juce::GlyphArrangement glyphs;
  glyphs.addFittedText(font, text.trim(), 0.0f, 0.0f, float(length), float(depth),
                       juce::Justification::centred, juce::jmax(1, depth / 12), 0.7f);
  juce::AffineTransform t;
  if (o == TabsAtLeft)
    t = juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi)
            .translated(float(x), float(y + h));
  else if (o == TabsAtRight)
    t = juce::AffineTransform::rotation(juce::MathConstants<float>::halfPi)
            .translated(float(x + w), float(y));
  else
    t = juce::AffineTransform::translation(float(x), float(y));
  const bool shown = owner == nullptr || owner->isViewVisible(tabIndex);
  juce::Colour c = owner ? owner->getViewForegroundColor(tabIndex) : juce::Colours::black;
  // A hidden view's label moves towards the middle of the brightness range, so that it still reads.
  if (!shown) c = c.getBrightness() >= 0.8f ? c.darker(0.6f) : c.brighter(0.6f);
  g.setColour(c);
  // After `setColour`, which would reset the opacity; the strike below is drawn with it too.
  if (!button.isEnabled())
    g.setOpacity(0.3f);
  else if (!(isMouseOver || isMouseDown))
    g.setOpacity(0.8f);
  glyphs.draw(g, t);
  if (shown) return;
  // The strike follows the label's direction.
  if (sideways)
    g.drawLine(float(x) + float(w) / 2.0f, float(y + 1), float(x) + float(w) / 2.0f, float(y + h - 1));
  else
    g.drawLine(float(x + 1), float(y) + float(h) / 2.0f, float(x + w - 1), float(y) + float(h) / 2.0f);
}
