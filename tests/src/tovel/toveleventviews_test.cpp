// The markers view inside a real editor box: its edits leave the box as "view" messages, and a
// patch that answers one at once with an edit of the same container is served, never blocked.
#include <fstream>

#include "MarkersEditor.h"
#include "ZenkGuiInterfaceMarkers.h"
#include "tovelfixture.h"

namespace {

using toveltest::TovelTest;

// The label of a marker, read through the view's own table under its read bracket.
std::string labelOf(MarkersEditor &view, int index) {
  _zenkGuiInterfaceMarkers *t = view.markersTable();
  double time = 0, cue = 0, duration = 0, offset = 0;
  const char *label = "";
  t->head.lock_data(view.object, view.data);
  t->get_by_index(view.object, view.data, index, &time, &cue, &label, &duration, &offset, -1, 1, -1, -1);
  std::string text = label ? label : "";
  t->head.unlock_data(view.object, view.data);
  return text;
}

TEST_F(TovelTest, AMarkersReportAnsweredByAnEditOfTheSameContainerIsServed) {
  const std::string path = ::testing::TempDir() + "/sections.txt";
  {
    std::ofstream f(path);
    f << "0 0.8 intro\n2000 1.0 theme\n4000 0.6 answer\n6000 0.9 coda\n";
  }
  tovel_st *x = box("@name feedback @outputvalues 1");
  send(x, "read " + path + " @name sections @timetagged yes");
  send(x, "view sections interface markers");
  outputs();
  auto *markers = dynamic_cast<MarkersEditor *>(viewAt(x, 0));
  ASSERT_NE(markers, nullptr) << "the interface \"markers\" makes the markers view";
  markers->setBounds(0, 0, 600, 100);
  EditorContainer &ec = editor(x);
  ec.domainLength = 6000.0f;
  ec.zoom = 1.0f;
  ec.offset = 0.0f;

  // The patch answers the move's report by renaming another marker of the same container.
  std::vector<std::string> seen;
  hosttest::setOutputHook([&](const hosttest::OutletMessage &m) {
    seen.push_back(m.text);
    if (m.selector == "view" && seen.size() == 1) send(x, "view sections set label 0 answered");
  });
  markers->startDragging(201, 50, 0, 0, false, false);  // marker 1 at 2000 ms, 10 ms a pixel
  ASSERT_TRUE(markers->isMovingSelection());
  markers->dragSelection(201, 50, 20, 0, false);
  markers->endMovingSelection();
  hosttest::runMainQueue();
  hosttest::setOutputHook(nullptr);

  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "view 1 set 1 2200.");
  EXPECT_EQ(labelOf(*markers, 0), "answered") << "the answer was applied after the move let the lock go";
  EXPECT_EQ(labelOf(*markers, 1), "theme");
}

}  // namespace
