// The strip of tabs of the superposed layout: one tab per view, labelled with the view's title,
// the current one in front; an extras button lists the tabs that do not fit.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EditorTabBarButton;
class TabAreaBehindFrontButtonComponent;
class TabbedContainerOwner;

/// Owns its tab buttons, its extras button and the shadow component behind the front tab (all
/// children); never the owner. Tab i stands for view i. The drawing of a tab is done here, by the
/// virtual operations below, with the owner's view colours and visibility. Main thread only.
class EditorTabbedButtonBar : public juce::Component,
                              public juce::ChangeBroadcaster,
                              public juce::Button::Listener {
 public:
  /// Where the bar lies beside the tab contents.
  enum Orientation { TabsAtTop = 0, TabsAtBottom = 1, TabsAtLeft = 2, TabsAtRight = 3 };

  /// The space the look leaves around a tab on its three free sides.
  static constexpr int spaceAroundTab = 4;

  EditorTabbedButtonBar(TabbedContainerOwner *owner, Orientation orientation);
  ~EditorTabbedButtonBar() override;

  /// Inserts a tab at `insertIndex` (negative or past the end appends). An empty name makes an
  /// unlabelled tab: views get their titles after they are added, and tab i must stay view i.
  /// The first tab of an empty bar becomes current.
  void addTab(const juce::String &name, juce::Colour colour, int insertIndex);
  /// Nothing for an index outside the tabs.
  void removeTab(int index);
  /// Moves a tab's name and colour; the buttons keep their indexes.
  void moveTab(int from, int to);
  void clearTabs();
  void setTabName(int index, const juce::String &name);
  /// An index outside the tabs means no current tab (-1). Tells `currentTabChanged` of every change.
  void setCurrentTabIndex(int index, bool sendChangeMessage);

  int getNumTabs() const { return names.size(); }
  juce::StringArray getTabNames() const { return names; }
  int getCurrentTabIndex() const { return current; }
  juce::String getCurrentTabName() const { return names[current]; }
  /// The button of tab `index`, or null.
  EditorTabBarButton *getTabButton(int index) const;
  void setTabBackgroundColour(int index, juce::Colour colour);
  /// Transparent black for an index outside the tabs.
  juce::Colour getTabBackgroundColour(int index) const;
  void setOrientation(Orientation orientation);
  Orientation getOrientation() const { return orientation; }
  TabbedContainerOwner *getOwner() const { return owner; }
  /// The extras button while the tabs do not fit, else null.
  juce::Button *getExtrasButton() const { return extrasButton.get(); }
  /// The extras menu: one item per hidden tab, id = tab index + 1, the current one ticked.
  juce::PopupMenu getExtrasMenu() const;
  /// What choosing item `id` of the extras menu does (0: the menu was dismissed).
  void extrasMenuItemChosen(int id);
  /// The extras menu while it is open, else null. It is drawn by the bar itself inside the owner's
  /// menu host, over all of it: a press on an item chooses it, a press anywhere else closes it.
  juce::Component *getOpenExtrasMenu() const;

  void lookAndFeelChanged() override;
  void resized() override;

  /// How far neighbouring tabs overlap at this depth.
  virtual int getTabButtonOverlap(int depth);
  /// The outline of a tab over its active area (w, h).
  virtual void createTabButtonShape(juce::Path &p, int w, int h, int tabIndex, const juce::String &text,
                                    juce::Button &button, Orientation orientation, bool isMouseOver,
                                    bool isMouseDown, bool isFrontTab);
  /// Draws one tab over its active area (w, h), the graphics origin at the area's corner.
  virtual void drawTabButton(juce::Graphics &g, int w, int h, juce::Colour colour, int tabIndex,
                             const juce::String &text, juce::Button &button, Orientation orientation,
                             bool isMouseOver, bool isMouseDown, bool isFrontTab);
  virtual void fillTabButtonShape(juce::Graphics &g, const juce::Path &p, juce::Colour colour, int tabIndex,
                                  const juce::String &text, juce::Button &button, Orientation orientation,
                                  bool isMouseOver, bool isMouseDown, bool isFrontTab);
  /// The label in the view's foreground colour; a hidden view's label is dimmed and struck through.
  virtual void drawTabButtonText(juce::Graphics &g, int x, int y, int w, int h, juce::Colour colour,
                                 int tabIndex, const juce::String &text, juce::Button &button,
                                 Orientation orientation, bool isMouseOver, bool isMouseDown,
                                 bool isFrontTab);
  /// The current tab changed; nothing here.
  virtual void currentTabChanged(int index, const juce::String &name);
  /// A popup-menu click on a tab; nothing here.
  virtual void popupMenuClickOnTab(int index, const juce::String &name);
  /// Only the extras button is listened to: it opens the extras menu.
  void buttonClicked(juce::Button *button) override;
  /// A new button for a tab; the bar owns it.
  virtual EditorTabBarButton *createTabButton(const juce::String &name, int index);

 private:
  /// Every tab button, in child order.
  juce::Array<EditorTabBarButton *> tabButtons() const;

  Orientation orientation;
  juce::StringArray names;
  juce::Array<juce::Colour> colours;
  int current = -1;
  std::unique_ptr<TabAreaBehindFrontButtonComponent> behindFrontTab;
  std::unique_ptr<juce::Button> extrasButton;
  /// The open (or last closed) extras menu; a child of the menu host, not of the bar.
  std::unique_ptr<juce::Component> extrasMenu;
  TabbedContainerOwner *owner;
};
