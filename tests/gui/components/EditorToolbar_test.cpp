// The toolbar: its slots in every arrangement, the interfaces a view's table lists, hover with
// its tooltip and host-repaint flag, clicks that switch tools or interfaces, and its picture.
#include "EditorToolbar.h"

#include "ZenkGuiInterface.h"
#include "guimouse.h"
#include "guitest.h"

namespace {

// Tables whose possible interfaces are those of a break-point track and of the audio view.
void trackInterfaces(void *, void *, int *count, const char **names, const char **kinds) {
  for (const char *name : {"bpf", "multibpf", "matrix"}) {
    names[*count] = name;
    kinds[*count] = name;
    ++*count;
  }
}
void bufferInterfaces(void *, void *, int *count, const char **names, const char **kinds) {
  const char *n[] = {"buffer_wave", "buffer_multiwave", "buffer_matrix"},
             *k[] = {"wave", "multiwave", "matrix"};
  for (int i = 0; i < 3; ++i) {
    names[*count] = n[i];
    kinds[*count] = k[i];
    ++*count;
  }
}
_zenk_guiInterface bpfTable{"bpf", "bpf", trackInterfaces};
_zenk_guiInterface bufferTable{"buffer_wave", "wave", bufferInterfaces};
_zenk_guiInterface strayTable{"traces", "traces", trackInterfaces};  // shown by none of its interfaces

class TableView : public FakeView {
 public:
  explicit TableView(_zenk_guiInterface *t) : table(t) {}
  void *getInterface() override { return table; }
  _zenk_guiInterface *table;
};

// Records interface changes asked of a view's listener.
struct ViewListener : RecordingListener {
  void changeEditorInterface(juce::Component *, void *, void *, juce::String asked,
                             juce::String current) override {
    asks.push_back(asked.toStdString() + " from " + current.toStdString());
  }
  std::vector<std::string> asks;
};

// A 500 x 300 container with one view of `table` (none for null) and its own toolbar along the
// bottom, 500 x 30.
struct BarFixture : ContainerFixture {
  explicit BarFixture(_zenk_guiInterface *table = &bpfTable) : ContainerFixture(500, 300) {
    if (table) {
      view = new TableView(table);
      view->listener = &viewListener;
      ec.createMultiEditor({view});
    }
    bar = ec.toolbar.get();
    bar->containerChanged();
    l.properties.clear();
  }
  void hover(int x, int y) {
    bar->mouseEnter(mouseAt(bar, x, y));
    bar->mouseMove(mouseAt(bar, x, y));
  }
  void click(int x, int y) {
    hover(x, y);
    bar->mouseDown(mouseAt(bar, x, y));
    bar->mouseUp(mouseAt(bar, x, y));
  }
  TableView *view = nullptr;
  ViewListener viewListener;
  EditorToolbar *bar = nullptr;
};

bool sameImage(const juce::Image &a, const juce::Image &b) {
  if (a.getBounds() != b.getBounds()) return false;
  for (int y = 0; y < a.getHeight(); ++y)
    for (int x = 0; x < a.getWidth(); ++x)
      if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) return false;
  return true;
}

}  // namespace

TEST(EditorToolbar, SlotsUnderPointsInEveryArrangement) {
  using EC = EditorContainer;
  struct Case {
    const char *name;
    EC::orientation_type orientation;
    EC::position_type position;
    int w, h;
    std::vector<std::pair<int, int>> alongAndSlot;
  } cases[] = {
      // T = 30: icons 25 apart; the interfaces (3 of them) start at 5T - 14 = 136.
      {"across, left to right",
       EC::horizontal,
       EC::bottom,
       500,
       30,
       {{3, 0}, {27, 0}, {28, 1}, {127, 4}, {130, -1}, {137, 5}, {160, 5}, {161, 6}, {211, 7}, {212, -1}}},
      {"down, top to bottom", EC::horizontal, EC::left, 30, 500, {{3, 0}, {110, 4}, {137, 5}, {212, -1}}},
      {"vertical editor, down", EC::vertical, EC::top, 30, 500, {{28, 1}, {162, 6}}},
      // Right to left: the tools from the right end, the interfaces after them leftward.
      {"vertical editor, right to left",
       EC::vertical,
       EC::left,
       500,
       30,
       {{499, 0}, {380, 4}, {373, 4}, {370, -1}, {360, 5}, {310, 7}, {290, 7}, {289, -1}, {10, -1}}},
  };
  for (auto &c : cases) {
    BarFixture f;
    f.ec.setOrientation(c.orientation);
    f.ec.setToolbarPosition(c.position);
    f.bar->setBounds(0, 0, c.w, c.h);
    ASSERT_EQ(f.bar->getInterfaceCount(), 3);
    for (auto [along, slot] : c.alongAndSlot) {
      const bool alongX = c.w > c.h;
      EXPECT_EQ(f.bar->getImageSelectedIndex(alongX ? along : 10, alongX ? 10 : along), slot)
          << c.name << " " << along;
    }
  }
}

TEST(EditorToolbar, InterfacesComeFromTheCurrentViewsTable) {
  struct Case {
    _zenk_guiInterface *table;
    std::vector<std::string> tips;
    std::vector<EditorContainer::interface_name> icons;
    int marked;
  } cases[] = {
      {&bpfTable,
       {"bpf", "multibpf", "matrix"},
       {EditorContainer::bpf, EditorContainer::multibpf, EditorContainer::matrix},
       5},
      {&bufferTable,
       {"wave", "multiwave", "matrix"},
       {EditorContainer::wave, EditorContainer::multiwave, EditorContainer::matrix},
       5},
      {&strayTable,
       {"bpf", "multibpf", "matrix"},
       {EditorContainer::bpf, EditorContainer::multibpf, EditorContainer::matrix},
       5},
      {nullptr, {}, {}, 5},
  };
  for (auto &c : cases) {
    BarFixture f(c.table);
    f.bar->setBounds(0, 270, 500, 30);
    ASSERT_EQ(f.bar->getInterfaceCount(), int(c.tips.size()));
    for (int j = 0; j < int(c.tips.size()); ++j) {
      f.hover(136 + 25 * j + 10, 10);
      EXPECT_EQ(f.bar->getTooltip().toStdString(), c.tips[size_t(j)]);
      EXPECT_TRUE(sameImage(f.bar->getImageForInterface(f.bar->getInterfaceName(j).toRawUTF8()),
                            f.ec.getInterfaceImage(c.icons[size_t(j)])))
          << c.tips[size_t(j)];
    }
    EXPECT_EQ(f.bar->getCurrentInterfaceIndex(), c.marked);
  }
  BarFixture f;
  EXPECT_TRUE(
      sameImage(f.bar->getImageForInterface("summary"), f.ec.getInterfaceImage(EditorContainer::summary)));
  EXPECT_TRUE(
      sameImage(f.bar->getImageForInterface("mystery"), f.ec.getInterfaceImage(EditorContainer::matrix)));
}

TEST(EditorToolbar, HoverNamesTheIconAndAsksARepaintOnlyWhenTheSlotChanges) {
  BarFixture f;
  f.bar->setBounds(0, 270, 500, 30);
  struct Step {
    int x;
    bool repaint, tipShown;
    const char *tip;
  } steps[] = {
      {30, true, true, "draw"}, {40, false, true, "draw"}, {130, true, false, ""},
      {140, true, true, "bpf"}, {300, true, false, ""},
  };
  f.bar->mouseEnter(mouseAt(f.bar, 5, 5));
  for (auto &s : steps) {
    f.bar->mouseMove(mouseAt(f.bar, s.x, 10));
    EXPECT_EQ(f.bar->hostRepaint, s.repaint) << s.x;
    EXPECT_EQ(f.bar->getTooltipComponent()->isVisible(), s.tipShown) << s.x;
    EXPECT_EQ(f.bar->getTooltipComponent()->text, s.tip) << s.x;
  }
  f.bar->mouseMove(mouseAt(f.bar, 30, 10));
  // Below a bottom toolbar the tooltip sits above the strip.
  EXPECT_LE(f.bar->getTooltipComponent()->getBottom(), 270);
  f.bar->mouseExit(mouseAt(f.bar, 30, -5));
  EXPECT_TRUE(f.bar->hostRepaint);
  EXPECT_FALSE(f.bar->getTooltipComponent()->isVisible());
  EXPECT_EQ(f.bar->getHoveredSlot(), -1);
}

// In a vertical container the tooltip reads downward beside the strip, at the hovered icon, inside
// the container, for every position of the strip, for a tool and an interface icon, and with the
// strip moved by the range ruler.
TEST(EditorToolbar, AVerticalContainersTooltipStandsBesideTheHoveredIcon) {
  using EC = EditorContainer;
  for (EC::position_type position : {EC::top, EC::bottom, EC::left, EC::right})
    for (int slot : {1, 6})
      for (bool ruler : {false, true}) {
        SCOPED_TRACE("position " + std::to_string(int(position)) + ", slot " + std::to_string(slot) +
                     (ruler ? ", under the range ruler" : ""));
        BarFixture f;
        // The range ruler moves a strip at the side down by its depth.
        f.ec.setRangeRulerVisible(ruler);
        f.ec.setOrientation(EC::vertical);
        f.ec.setToolbarPosition(position);
        f.bar->containerChanged();
        const juce::Rectangle<int> strip = f.bar->getBounds();
        ASSERT_FALSE(strip.isEmpty());
        const bool alongY = strip.getHeight() > strip.getWidth();
        // The middle of the hovered icon along the strip.
        std::vector<int> over;
        for (int a = 0; a < (alongY ? strip.getHeight() : strip.getWidth()); ++a)
          if (f.bar->getImageSelectedIndex(alongY ? strip.getWidth() / 2 : a,
                                           alongY ? a : strip.getHeight() / 2) == slot)
            over.push_back(a);
        ASSERT_FALSE(over.empty());
        const int middle = (over.front() + over.back()) / 2;
        f.hover(alongY ? strip.getWidth() / 2 : middle, alongY ? middle : strip.getHeight() / 2);
        ASSERT_EQ(f.bar->getHoveredSlot(), slot);
        EditorTooltip *tip = f.bar->getTooltipComponent();
        ASSERT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->text, slot == 1 ? "draw" : "multibpf");
        EXPECT_TRUE(tip->vertical);
        const juce::Rectangle<int> at = tip->getBounds();
        EXPECT_LT(at.getWidth(), at.getHeight()) << "turned a quarter";
        EXPECT_TRUE(f.ec.getLocalBounds().contains(at))
            << at.toString() << " in " << f.ec.getLocalBounds().toString();
        EXPECT_FALSE(at.intersects(strip)) << at.toString() << " over the strip " << strip.toString();
        // Beside the strip, within a few pixels of it, and across the hovered icon along it.
        const int gap = alongY ? juce::jmax(strip.getX() - at.getRight(), at.getX() - strip.getRight())
                               : juce::jmax(strip.getY() - at.getBottom(), at.getY() - strip.getBottom());
        EXPECT_LE(gap, 4) << at.toString() << " beside " << strip.toString();
        const int centre = (alongY ? strip.getY() : strip.getX()) + middle;
        const int from = alongY ? at.getY() : at.getX(), to = alongY ? at.getBottom() : at.getRight();
        EXPECT_TRUE(from <= centre && centre < to) << at.toString() << " at the icon's middle " << centre;
      }
}

// In a horizontal container the tooltip reads across, beside the strip at the hovered icon, inside
// the container, for every position of the strip (the bottom one as the other three), for a tool
// and an interface icon, and with the strip moved by the range ruler.
TEST(EditorToolbar, AHorizontalContainersTooltipStandsBesideTheHoveredIcon) {
  using EC = EditorContainer;
  for (EC::position_type position : {EC::top, EC::bottom, EC::left, EC::right})
    for (int slot : {1, 6})
      for (bool ruler : {false, true}) {
        SCOPED_TRACE("position " + std::to_string(int(position)) + ", slot " + std::to_string(slot) +
                     (ruler ? ", beside the range ruler" : ""));
        BarFixture f;
        f.ec.setRangeRulerVisible(ruler);
        f.ec.setToolbarPosition(position);
        f.bar->containerChanged();
        const juce::Rectangle<int> strip = f.bar->getBounds();
        ASSERT_FALSE(strip.isEmpty());
        const bool alongY = strip.getHeight() > strip.getWidth();
        std::vector<int> over;
        for (int a = 0; a < (alongY ? strip.getHeight() : strip.getWidth()); ++a)
          if (f.bar->getImageSelectedIndex(alongY ? strip.getWidth() / 2 : a,
                                           alongY ? a : strip.getHeight() / 2) == slot)
            over.push_back(a);
        ASSERT_FALSE(over.empty());
        const int middle = (over.front() + over.back()) / 2;
        f.hover(alongY ? strip.getWidth() / 2 : middle, alongY ? middle : strip.getHeight() / 2);
        ASSERT_EQ(f.bar->getHoveredSlot(), slot);
        EditorTooltip *tip = f.bar->getTooltipComponent();
        ASSERT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->text, slot == 1 ? "draw" : "multibpf");
        EXPECT_FALSE(tip->vertical);
        const juce::Rectangle<int> at = tip->getBounds();
        EXPECT_GT(at.getWidth(), at.getHeight()) << "read across";
        EXPECT_TRUE(f.ec.getLocalBounds().contains(at))
            << at.toString() << " in " << f.ec.getLocalBounds().toString();
        EXPECT_FALSE(at.intersects(strip)) << at.toString() << " over the strip " << strip.toString();
        const int gap = alongY ? juce::jmax(strip.getX() - at.getRight(), at.getX() - strip.getRight())
                               : juce::jmax(strip.getY() - at.getBottom(), at.getY() - strip.getBottom());
        EXPECT_GE(gap, 0) << at.toString() << " beside " << strip.toString();
        EXPECT_LE(gap, 4) << at.toString() << " beside " << strip.toString();
        const int centre = (alongY ? strip.getY() : strip.getX()) + middle;
        const int from = alongY ? at.getY() : at.getX(), to = alongY ? at.getBottom() : at.getRight();
        EXPECT_TRUE(from <= centre && centre < to) << at.toString() << " at the icon's middle " << centre;
      }
}

TEST(EditorToolbar, ClicksSwitchToolsOrAskForAnotherInterface) {
  BarFixture f;
  f.bar->setBounds(0, 270, 500, 30);
  f.click(30 + 25, 10);  // scrollzoom
  EXPECT_EQ(f.ec.currentToolName, EditorContainer::scrollzoom);
  f.click(30 + 25, 10);  // again: set and reported again
  EXPECT_EQ(f.l.properties, (std::vector<std::string>{"-1 tool", "-1 tool"}));
  f.click(140, 10);  // the interface shown: nothing
  f.click(165, 10);
  EXPECT_EQ(f.viewListener.asks, std::vector<std::string>{"multibpf from bpf"});
  f.click(130, 10);  // the gap
  f.click(300, 10);  // beyond the last icon
  EXPECT_EQ(f.viewListener.asks.size(), 1u);
  EXPECT_EQ(f.l.properties.size(), 2u);
}

TEST(EditorToolbar, MarksTheToolAndInterfaceOverItsCachedPicture) {
  BarFixture f;
  f.bar->setBounds(0, 0, 500, 30);
  f.bar->setToolbarBackgroundColor(juce::Colours::darkblue);
  f.ec.setTool(EditorContainer::draw);
  juce::Image img = paintedImage(*f.bar);
  // The strip: its colour inside a grey frame; the tool mark a white outline round slot 1.
  EXPECT_TRUE(pixelNear(img, 499, 15, juce::Colours::grey, 2));
  EXPECT_TRUE(pixelNear(img, 300, 15, juce::Colours::darkblue, 2));
  EXPECT_TRUE(pixelNear(img, 28 + 12, 3, juce::Colours::white, 40))
      << img.getPixelAt(40, 3).toDisplayString(true);
  EXPECT_FALSE(pixelNear(img, 3 + 12, 3, juce::Colours::white, 40));   // the edit slot is not marked
  EXPECT_TRUE(pixelNear(img, 136 + 12, 3, juce::Colours::white, 40));  // the current interface is
  // The separator between tools and interfaces.
  EXPECT_TRUE(pixelNear(img, 130, 15, juce::Colours::grey, 2));
  BarFixture none(nullptr);
  none.bar->setBounds(0, 0, 500, 30);
  none.hover(140, 10);
  juce::Image bare = paintedImage(*none.bar);
  EXPECT_FALSE(pixelNear(bare, 136 + 12, 3, juce::Colours::white, 40));  // no interface, no hover mark
  EXPECT_EQ(none.bar->getInterfaceCount(), 0);
}

TEST(EditorTooltip, PaintsItsTextOnItsColourAndLetsPressesThrough) {
  struct Case {
    bool vertical;
    int w, h;
  } cases[] = {{false, 60, 20}, {true, 20, 60}};
  for (auto &c : cases) {
    EditorTooltip tip;
    tip.text = "region";
    tip.vertical = c.vertical;
    tip.setSize(c.w, c.h);
    juce::Image img = paintedImage(tip);
    EXPECT_TRUE(pixelNear(img, c.w - 1, c.h - 1, juce::Colours::black, 2));
    int white = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) white += img.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT(white, 20) << c.vertical;  // the text shows
    EXPECT_FALSE(tip.hitTest(5, 5));
  }
}

TEST(EditorToolbar, HostInputReachesTheContainersOwnToolbar) {
  BarFixture f;
  f.ec.resized();
  ASSERT_EQ(f.bar->getBounds(), juce::Rectangle<int>(0, 270, 500, 30));
  const juce::ModifierKeys none;
  EXPECT_TRUE(f.ec.setMouseMove(30, 280, none));   // onto the draw icon: repaint
  EXPECT_FALSE(f.ec.setMouseMove(35, 280, none));  // the same icon
  EXPECT_TRUE(f.bar->getTooltipComponent()->isVisible());
  f.ec.setMouseDown(35, 280, none);
  f.ec.setMouseUp(35, 280, none);
  EXPECT_EQ(f.ec.currentToolName, EditorContainer::draw);
  EXPECT_EQ(f.l.properties, std::vector<std::string>{"-1 tool"});
  EXPECT_TRUE(f.ec.setMouseMove(250, 100, none));  // off the toolbar onto the view: its icon unmarked
  EXPECT_FALSE(f.bar->getTooltipComponent()->isVisible());
}
