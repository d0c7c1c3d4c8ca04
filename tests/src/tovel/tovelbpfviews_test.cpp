// The break-point view inside a real editor box: its edits leave the box as "view" messages, and a
// patch that answers one at once with an edit of the same container is served, never blocked.
#include "BpfEditor.h"
#include "EditorModifiers.h"
#include "tovelfixture.h"

namespace {

using toveltest::TovelTest;

// Frame i of the view's column, read through its own table under its read bracket.
std::pair<double, double> pointOf(BpfEditor &view, int index) {
  _zenk_guiInterfaceBpf *t = view.guiInterface;
  double time = 0, value = 0;
  t->head.lock_data(view.object, view.data);
  t->get_point(view.object, view.data, view.dataOnset, index, &time, &value);
  t->head.unlock_data(view.object, view.data);
  return {time, value};
}

TEST_F(TovelTest, ABreakPointReportAnsweredByAnEditOfTheSameContainerIsServed) {
  tovel_st *x = box("@name feedback @outputvalues 1");
  send(x, "addtrack pts 64 1 @timetagged yes");
  send(x, "track pts append 0 0 250 1 500 3");
  outputs();
  auto *view = dynamic_cast<BpfEditor *>(viewAt(x, 0));
  ASSERT_NE(view, nullptr) << "a one-column time-tagged track shows a break-point view";
  view->setBounds(0, 0, 500, 100);
  EditorContainer &ec = editor(x);
  ec.domainLength = 500.0f;
  ec.zoom = 1.0f;
  ec.offset = 0.0f;

  // The patch answers the move's report by setting another point of the same track.
  std::vector<std::string> seen;
  hosttest::setOutputHook([&](const hosttest::OutletMessage &m) {
    seen.push_back(m.text);
    if (m.selector == "view" && seen.size() == 1) send(x, "view pts set 0 50.5 0.75");
  });
  view->setSelection({1}, false);
  EXPECT_TRUE(view->keyPressed(
      juce::KeyPress(juce::KeyPress::rightKey, EditorModifiers(EditorModifiers::command).toJuce(), 0)));
  hosttest::runMainQueue();
  hosttest::setOutputHook(nullptr);

  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "view 1 set 1 251. 1.");
  EXPECT_EQ(pointOf(*view, 1), std::make_pair(251.0, 1.0));
  EXPECT_EQ(pointOf(*view, 0), std::make_pair(50.5, 0.75))
      << "the answer was applied after the move let the lock go";
}

// A full track takes no point from a click: nothing is selected and nothing reported.
TEST_F(TovelTest, AClickOnAFullBreakPointTrackAddsNothing) {
  tovel_st *x = box("@name full @outputvalues 1");
  send(x, "addtrack pts 2 1 @timetagged yes");
  send(x, "track pts append 0 0 500 1");
  outputs();
  auto *view = dynamic_cast<BpfEditor *>(viewAt(x, 0));
  ASSERT_NE(view, nullptr);
  view->setBounds(0, 0, 500, 100);
  std::vector<std::string> seen;
  hosttest::setOutputHook([&](const hosttest::OutletMessage &m) { seen.push_back(m.text); });
  view->addToLocation(250, 50, false);
  hosttest::runMainQueue();
  hosttest::setOutputHook(nullptr);
  EXPECT_TRUE(view->getSelection().isEmpty());
  EXPECT_FALSE(view->isMovingSelection());
  for (const auto &s : seen) EXPECT_EQ(s.find("view"), std::string::npos) << s;
}

}  // namespace
