// The behaviour every view shares: placeholder, range-ruler background, colours, mapping per
// orientation, changed-property names and the small gesture hooks.
#include "CommonView.h"

#include "EditorContainer.h"
#include "EditorPlaceholder.h"
#include "ZenkGuiInterface.h"
#include "guitest.h"

namespace {

// Each TestView passes this one table to CommonView, so a test can check by address that the view
// still holds it. The naming test relies on the "testkind" text.
_zenk_guiInterface testTable{"testkind", "testkind", nullptr, nullptr, nullptr,
                             nullptr,    nullptr,    nullptr, nullptr};

// The smallest view over the common behaviour; it records what the common part calls back.
class TestView : public juce::Component, public CommonView {
 public:
  // The object is null unless a test passes one. The rounded kind is fixed here, and the mapping
  // test depends on it when 9.5 becomes pixel 10.
  TestView(EditorContainer *c, void *object = nullptr)
      : CommonView(object, nullptr, &testTable, c, nullptr, ViewMapping::Rounding::rounded) {}
  // Kinds are kept as ints in the order they arrive, so a test can check both which notifications
  // came and how many.
  void objectChanged(change_type kind) override { changes.push_back(int(kind)); }
  juce::String getConfigAsString(bool) override { return {}; }
  juce::Array<int> getSelection() override { return {}; }
  void setSelection(juce::Array<int>, bool) override {}
  void addToLocation(int, int, bool) override {}
  void commandAltInteraction(int, int, bool) override {}
  void startDragging(int, int, int, int, bool, bool) override {}
  bool isSelecting() override { return false; }
  bool isMovingSelection() override { return false; }
  void dragSelection(int, int, int, int, bool) override {}
  void endSelecting() override {}
  void endMovingSelection() override {}
  bool isChangingPosition() override { return false; }
  void initOriginalLength() override { ++measures; }
  void exportAsPostScript(juce::Graphics &) override {}
  std::vector<int> changes;
  int measures = 0;
};

// Members are built in declaration order and destroyed in reverse, so the listener outlives the
// container that points to it, and the container outlives the view. Googletest builds a new
// fixture for each test, so container settings changed in one test do not reach the next.
struct CommonViewFixture : ::testing::Test {
  RecordingListener listener;
  EditorContainer container{&listener};
  TestView view{&container};
};

}  // namespace

TEST_F(CommonViewFixture, TakesTheContainersSettingsAndTheTablesName) {
  container.setColorShades(juce::Colours::yellow);
  container.setOpacity(0.5f);
  // The fixture's view was built before the container's colour and opacity were set, so reading
  // them at construction needs a second view.
  TestView v(&container);
  EXPECT_EQ(v.getBackgroundColor(), juce::Colours::yellow);
  EXPECT_EQ(v.getForegroundColor(), juce::Colours::black);
  EXPECT_FLOAT_EQ(v.opacity, 0.5f);
  EXPECT_EQ(v.title, "testkind");
  EXPECT_EQ(v.getViewName(), "testkind");
  EXPECT_EQ(v.getInterface(), &testTable);
  EXPECT_EQ(v.getContainer(), &container);
  EXPECT_EQ(v.getDataOnset(), 0);
}

TEST_F(CommonViewFixture, PlaceholderFollowsVisibilityAndLayout) {
  view.setSize(200, 50);
  view.setViewVisible(true);  // unchanged: no placeholder is made
  EXPECT_EQ(view.placeholder, nullptr);

  view.setViewVisible(false);  // superposed: added but not shown
  ASSERT_NE(view.placeholder, nullptr);
  EXPECT_EQ(view.placeholder->getParentComponent(), &view);
  EXPECT_FALSE(view.placeholder->isVisible());
  // The placeholder is a strip 10 pixels thick along the full 200 pixel width, not the whole 50
  // pixel height.
  EXPECT_EQ(view.placeholder->getBounds(), juce::Rectangle<int>(0, 0, 200, 10));
  view.layoutChanged(false);
  EXPECT_TRUE(view.placeholder->isVisible());
  view.layoutChanged(true);
  EXPECT_FALSE(view.placeholder->isVisible());

  view.setViewVisible(true);
  // Showing the view takes the placeholder out of the component tree but does not destroy it, so
  // the pointer can still be used below.
  EXPECT_EQ(view.placeholder->getParentComponent(), nullptr);
  // A visible view ignores layout changes.
  view.layoutChanged(false);
  EXPECT_FALSE(view.placeholder->isVisible());
}

TEST_F(CommonViewFixture, HiddenViewLaysItsPlaceholderOutAcrossTheDomainAxis) {
  container.orientation = EditorContainer::vertical;
  view.setSize(200, 50);
  view.setViewVisible(false);
  view.setSize(300, 80);
  // TestView does not override resized, so the test calls commonResized itself. The argument is
  // the earlier bounds; empty ones differ from 300 by 80, so this counts as a real resize. The
  // strip then runs down the new height of 80, not the 50 it was hidden at.
  view.commonResized({});
  EXPECT_EQ(view.placeholder->getBounds(), juce::Rectangle<int>(0, 0, 10, 80));
}

TEST_F(CommonViewFixture, ResizeMarksTheImagesStaleOnlyWhenTheSizeChanged) {
  view.setSize(100, 40);
  // Both flags are cleared first, so a true value later can only come from commonResized. It
  // compares the bounds passed in with the current size: 100 by 40 matches, 90 by 40 does not.
  view.contentDirty = view.backgroundDirty = false;
  view.commonResized({0, 0, 100, 40});
  EXPECT_FALSE(view.contentDirty);
  view.commonResized({0, 0, 90, 40});
  EXPECT_TRUE(view.contentDirty);
  EXPECT_TRUE(view.backgroundDirty);
}

TEST_F(CommonViewFixture, RangeRulerImageNeedsAnAreaAndAShownRuler) {
  EXPECT_EQ(view.getRangeRulerImage(), nullptr);  // no area yet
  view.setSize(100, 40);
  EXPECT_EQ(view.getRangeRulerImage(), nullptr);  // the ruler is hidden
  container.rangeRulerVisible = true;
  // The getter makes the image on demand. It is 35 pixels across, with the view's height as its
  // length.
  juce::Image *image = view.getRangeRulerImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), 35);
  EXPECT_EQ(image->getHeight(), 40);
  // A view that lost its area keeps the earlier image.
  view.setSize(0, 40);
  view.createAndDrawRangeRulerBackground();
  EXPECT_EQ(view.getRangeRulerImage(), image);

  view.setSize(100, 40);
  container.orientation = EditorContainer::vertical;
  // The view is told of the new orientation explicitly, and its image must then be 100 by 35: the
  // view's width by the ruler's thickness.
  view.orientationChanged(true);
  ASSERT_NE(view.getRangeRulerImage(), nullptr);
  EXPECT_EQ(view.getRangeRulerImage()->getWidth(), 100);
  EXPECT_EQ(view.getRangeRulerImage()->getHeight(), 35);
}

TEST_F(CommonViewFixture, RangeRulerFillFollowsTheOpacityAndEdgeLinesFaceTheView) {
  container.rangeRulerVisible = true;
  view.setSize(100, 40);
  view.setBackgroundColor(juce::Colour(200, 100, 50));
  view.setOpacity(0.5f);
  view.createAndDrawRangeRulerBackground();
  const juce::Image &image = *view.getRangeRulerImage();
  // The fill's alpha is the lower of the colour's own and the opacity: an opaque colour at 0.5
  // gives 0.5, and 0.3 at 0.5 stays 0.3. The tolerance is needed because 8-bit alpha cannot hold
  // 0.5 exactly; 128 / 255 is about 0.502.
  EXPECT_NEAR(image.getPixelAt(5, 5).getFloatAlpha(), 0.5f, 0.01f);
  // The dark edge line lies along the last column, facing the view (drawn on the pixel border,
  // so it shades the column rather than filling it).
  EXPECT_LT(image.getPixelAt(34, 20).getBrightness(), image.getPixelAt(5, 20).getBrightness());
  EXPECT_GT(image.getPixelAt(34, 20).getFloatAlpha(), 0.5f);

  // A colour already more transparent than the opacity is drawn unchanged.
  view.setBackgroundColor(juce::Colour(200, 100, 50).withAlpha(0.3f));
  view.createAndDrawRangeRulerBackground();
  EXPECT_NEAR(view.getRangeRulerImage()->getPixelAt(5, 5).getFloatAlpha(), 0.3f, 0.01f);
}

TEST_F(CommonViewFixture, ColoursDeriveTheirShadesAndReachThePlaceholder) {
  // Hiding the view creates the placeholder. Without this step the pointer would be null in the
  // checks below.
  view.setViewVisible(false);
  view.setBackgroundColor(juce::Colours::blue);
  EXPECT_EQ(view.darkColour, juce::Colours::blue.darker(0.2f));
  EXPECT_EQ(view.lightColour, juce::Colours::blue.brighter(0.2f));
  EXPECT_EQ(view.placeholder->getBackgroundColour(), juce::Colours::blue);
  view.backgroundColorChanged(juce::Colours::red);
  EXPECT_EQ(view.getBackgroundColor(), juce::Colours::red);
  view.setForegroundColor(juce::Colours::green);
  EXPECT_EQ(view.placeholder->getTextColour(), juce::Colours::green);
}

TEST_F(CommonViewFixture, ChangedPropertiesListOnlyWhatDiffersFromTheDefaults) {
  EXPECT_EQ(view.getChangedProperties(), juce::StringArray());
  view.setViewName("mine");
  view.setBackgroundColor(juce::Colours::blue);
  view.setForegroundColor(juce::Colours::red);
  // StringArray compares in order, so the names must come out in exactly this sequence.
  EXPECT_EQ(view.getChangedProperties(), juce::StringArray({"name", "bgcolor", "fgcolor"}));
}

TEST_F(CommonViewFixture, MappingSwapsAxesWithTheOrientation) {
  container.domainLength = 1000.0f;
  container.zoom = 1.0f;
  container.offset = 0.0f;
  view.setSize(1000, 100);
  view.setViewBounds(0.0f, 2.0f);
  // With 1000 pixels for a domain of 1000, one unit is one pixel. Across the other axis, 1.0 is
  // the middle of 0 to 2, so it lands at 50 of 100 pixels whichever way that axis runs.
  EXPECT_EQ(view.editorGetX(500.0), 500);
  EXPECT_EQ(view.editorGetY(1.0), 50);
  EXPECT_FLOAT_EQ(view.editorGetInvX(250.0f), 250.0f);
  EXPECT_EQ(view.timeToPixel(9.5), 10);  // a half pixel rounds up in this view

  container.orientation = EditorContainer::vertical;
  EXPECT_EQ(view.editorGetY(500.0), 50);  // the domain now runs down the 100 pixels
  EXPECT_EQ(view.editorGetX(1.0), 500);
  EXPECT_FLOAT_EQ(view.editorGetInvY(50.0f), 500.0f);
  EXPECT_EQ(view.timeToPixel(500.0), 50);
  // The domain of 1000 now spans 100 pixels, so a pixel is worth 10 units and 25 pixels give 250.
  EXPECT_FLOAT_EQ(view.pixelToTime(25.0f), 250.0f);
}

TEST_F(CommonViewFixture, HooksAndGestureQueries) {
  view.setSelectingRegion(true);
  EXPECT_TRUE(view.isSelectingRegion());
  view.endSelectingRegion();
  EXPECT_FALSE(view.isSelectingRegion());
  // TestView overrides none of the next four queries, so these are the answers a view gets from
  // the common part.
  EXPECT_FALSE(view.isDrawing());
  EXPECT_FALSE(view.changePosition(1, 2, true));
  EXPECT_EQ(view.getInnerEditor(), nullptr);
  EXPECT_TRUE(view.hasRangeRuler());
  container.setTool(EditorContainer::region);
  EXPECT_EQ(view.getCurrentToolIndex(), int(EditorContainer::region));

  int object = 0;
  view.replaceObject(&object, nullptr);
  EXPECT_EQ(view.object, &object);
  EXPECT_EQ(view.getInterface(), &testTable);  // a null table keeps the old one
  EXPECT_EQ(view.measures, 1);
  // Exactly one entry is expected, so replaceObject must notify once and the calls before it not
  // at all.
  EXPECT_EQ(view.changes, std::vector<int>{int(ZenkEditor::other)});

  view.postError("Error: test");
  // This is an ASSERT because calling back() on an empty list is undefined.
  ASSERT_FALSE(listener.errors.empty());
  EXPECT_EQ(listener.errors.back(), "Error: test");

  view.setOpacity(0.25f);
  EXPECT_TRUE(view.backgroundDirty);
  // setOpacity has just marked the background stale, so the flags are reset to show that
  // objectRefresh sets only the one asked for.
  view.contentDirty = view.backgroundDirty = false;
  view.objectRefresh(true, false);
  EXPECT_TRUE(view.contentDirty);
  EXPECT_FALSE(view.backgroundDirty);
}

// A rubber band dragged backward from its press covers the same pixels as one dragged forward.
TEST_F(CommonViewFixture, RubberBandsRunForwardWhateverTheDragDirection) {
  // The four cases start from each corner of the same rectangle. From (40, 60) by (-30, -40), the
  // left edge is 40 - 30 = 10 and the top 60 - 40 = 20, with size 30 by 40.
  struct Case {
    int x, y, dx, dy;
  } cases[] = {{10, 20, 30, 40}, {40, 60, -30, -40}, {40, 20, -30, 40}, {10, 60, 30, -40}};
  for (const Case &c : cases) {
    view.setSelectionRect(c.x, c.y, c.dx, c.dy);
    EXPECT_EQ(view.selectionBounds, juce::Rectangle<int>(10, 20, 30, 40)) << c.dx << " " << c.dy;
  }
}
