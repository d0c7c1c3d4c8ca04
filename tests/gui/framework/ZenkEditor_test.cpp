// The shared editor types and the view base: defaults and stored settings.
#include "ZenkEditor.h"

#include "CursorTool.h"
#include "DrawTool.h"
#include "EditTool.h"
#include "EditorAtom.h"
#include "RegionTool.h"
#include "ScrollZoomTool.h"
#include "guitest.h"

// Builds atoms, tools and views with no container behind them and checks what they start with and
// what the setters keep. FakeView hands opacity, bounds and depth on to ZenkEditor before
// recording the call, so the values read back are the base's own.
TEST(EditorAtom, NewAtomIsUnsetAndEmpty) {
  EditorAtom a;
  EXPECT_EQ(a.type, EditorAtom::unsetType);
  EXPECT_EQ(a.floatValue, 0.0);
  EXPECT_EQ(a.intValue, 0);
  EXPECT_TRUE(a.stringValue.isEmpty());
  EXPECT_EQ(a.objectValue, nullptr);
}

TEST(EditorTool, EachToolAnswersItsNameAndStartsUnchanged) {
  struct Case {
    EditorTool *(*make)(EditorContainer *);
    const char *name;
  } cases[] = {{createEditTool, "edit"},
               {createDrawTool, "draw"},
               {createScrollZoomTool, "scrollzoom"},
               {createRegionTool, "region"},
               {createCursorTool, "cursor"}};
  for (auto &c : cases) {
    // The factories get a null container here, so building a tool must not reach into it.
    std::unique_ptr<EditorTool> tool(c.make(nullptr));
    EXPECT_EQ(tool->getName(), c.name);
    EXPECT_FALSE(tool->changed) << c.name;
  }
}

TEST(ZenkEditor, NewViewHasNoParentAndNoHeaders) {
  FakeView v;
  EXPECT_EQ(v.getParentEditor(), nullptr);
  EXPECT_EQ(v.getHeaderVisible(), ZenkEditor::none);
  EXPECT_EQ(v.getFontSize(), 10);
  EXPECT_EQ(ZenkEditor::fromComponent(&v), &v);
  EXPECT_EQ(v.getComponent(), &v);
}

TEST(ZenkEditor, ViewOpacityOutsideTheUnitRangeIsIgnored) {
  struct Case {
    float given, kept;
  } cases[] = {{0.5f, 0.5f}, {1.5f, 0.5f}, {-0.1f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
  // One view serves the whole table, so the rows depend on their order: 1.5 and -0.1 leave the 0.5
  // of the first row, while 0 and 1 themselves are accepted.
  FakeView v;
  for (auto &c : cases) {
    v.setViewOpacity(c.given);
    EXPECT_EQ(v.viewOpacity, c.kept) << c.given;
  }
}

TEST(ZenkEditor, BoundsAreStoredAsGivenWithTheirRange) {
  FakeView v;
  v.setViewBounds(3.0f, 1.0f);
  float lo = 0, hi = 0;
  v.getViewBounds(&lo, &hi);
  EXPECT_EQ(lo, 3.0f);
  EXPECT_EQ(hi, 1.0f);
  // The range is maximum minus minimum even when they are reversed: 1 - 3 = -2.
  EXPECT_EQ(v.viewRange, -2.0f);
  v.setViewMin(-4.0f);
  v.setViewMax(6.0f);
  EXPECT_EQ(v.viewRange, 10.0f);
  v.setDepth(2.0f, 7.0f);
  EXPECT_EQ(v.depthRange, 5.0f);
}
