// An outer view's inner editor: taken in with its bar, laid out under it, swapped for another
// view of the same object, and closed with the object it showed handed back.
#include "InnerEditorSlot.h"

#include <gtest/gtest.h>

#include "EditorInnerBar.h"
#include "guitest.h"

TEST(InnerEditorSlot, OpenLayOutReplaceAndClose) {
  FakeView outer(juce::Colours::white, 100.0f, "outer");
  int shown = 0;
  auto *first = new FakeView(juce::Colours::red, 10.0f, "first");
  first->object = &shown;
  {
    InnerEditorSlot slot(outer, outer);
    EXPECT_EQ(slot.close(), nullptr) << "nothing open";
    slot.open(first, "[matrix 2 3] at index 4");
    EXPECT_EQ(slot.editor(), first);
    EXPECT_EQ(first->title, "[matrix 2 3] at index 4");
    EXPECT_EQ(first->getParentEditor(), &outer);
    EXPECT_EQ(first->getParentComponent(), &outer);
    ASSERT_NE(slot.bar(), nullptr);
    EXPECT_EQ(outer.getIndexOfChildComponent(slot.bar()), outer.getNumChildComponents() - 1)
        << "the bar on top";
    slot.layout(300, 200);
    EXPECT_EQ(slot.bar()->getBounds(), juce::Rectangle<int>(0, 0, 300, InnerEditorSlot::barHeight));
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(0, 15, 300, 185));
    slot.layout(300, 5);
    EXPECT_EQ(first->getHeight(), 0) << "no negative height";

    // The box swaps the view for another of the same object; the old one goes back to it.
    auto second = std::make_unique<FakeView>(juce::Colours::blue, 10.0f, "second");
    second->object = &shown;
    FakeView stranger;
    EXPECT_FALSE(slot.replace(&stranger, second.get())) << "not the open editor";
    EXPECT_FALSE(slot.replace(first, nullptr));
    ASSERT_TRUE(slot.replace(first, second.get()));
    std::unique_ptr<FakeView> old(first);
    FakeView *now = second.release();
    EXPECT_EQ(slot.editor(), now);
    EXPECT_EQ(now->title, "[matrix 2 3] at index 4") << "the title stays";
    EXPECT_EQ(now->getParentEditor(), &outer);
    EXPECT_EQ(old->getParentComponent(), nullptr);

    EXPECT_EQ(slot.close(), &shown) << "the object to give back";
    EXPECT_EQ(slot.editor(), nullptr);
    EXPECT_EQ(slot.bar(), nullptr);
    EXPECT_EQ(outer.getNumChildComponents(), 0);
    slot.open(new FakeView(), "left open");
  }
  EXPECT_EQ(outer.getNumChildComponents(), 0) << "the slot takes its children with it";
}
