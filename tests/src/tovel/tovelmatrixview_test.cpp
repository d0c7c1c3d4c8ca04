// The matrix table view inside a real box: a nested view on a frame's matrix borrows the frame,
// finds it again at each bracket, closes cleanly when the frame goes and gives the borrow back when
// the box goes with it open; the toolbar switches the nested view to another interface; a cell
// edited through the display is written and reported.
#include "EditorTextField.h"
#include "MatrixDisplay.h"
#include "MatrixEditor.h"
#include "PixelsEditor.h"
#include "tovelfixture.h"

namespace {

using toveltest::TovelTest;

struct MatrixBox {
  tovel_st *x;
  MatrixEditor *view;
};

struct MatrixViewTest : TovelTest {
  // A box showing a track of three 2-row, 3-column frames as a table.
  MatrixBox matrixBox() {
    tovel_st *x = box("@name nest @outputvalues 1");
    send(x, "addtrack m 8 3 2 @timetagged yes");
    send(x, "track m append 0 1 2 3 4 5 6");
    send(x, "track m append 10 11 12 13 14 15 16");
    send(x, "track m append 20 21 22 23 24 25 26");
    send(x, "view m interface matrix");
    outputs();
    auto *view = dynamic_cast<MatrixEditor *>(viewAt(x, 0));
    if (view) view->setBounds(0, 0, 400, 200);
    return {x, view};
  }
};

// The number in a cell of a view, read through its table under its bracket.
double cellOf(MatrixEditor &v, int row, int column) {
  char buffer[1024] = "";
  char *text = buffer;
  double number = -1;
  int integer = 0;
  MatrixEditor::Read read(v);
  v.matrixTable()->get_value(v.object, v.data, row, column, &number, &integer, &text);
  return number;
}

// Paints the view and everything in it, as the box does.
void paint(juce::Component &c) {
  juce::Image image(juce::Image::ARGB, juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight()), true);
  juce::Graphics g(image);
  c.paintEntireComponent(g, false);
}

// The refresh clock hands the track's changes to the views.
void refresh() {
  hosttest::runMainQueue();
  hosttest::advanceClock(100);
  hosttest::runMainQueue();
}

TEST_F(MatrixViewTest, ANestedViewClosesCleanlyWhenItsFrameGoes) {
  auto [x, view] = matrixBox();
  ASSERT_NE(view, nullptr) << "the interface \"matrix\" makes the matrix table view";
  const juce::MessageManagerLock lock;
  view->openEditorForObject(2, 1);
  auto *inner = dynamic_cast<MatrixEditor *>(view->inner());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->title, "[matrix 2 3] at time 20 (index 2)");
  EXPECT_EQ(inner->readRows(), 2);
  EXPECT_EQ(cellOf(*inner, 1, 2), 26.0);

  // Frames are added: the track's storage moves, the borrow follows it.
  for (int i = 0; i < 5; ++i) send(x, "track m append " + std::to_string(30 + i) + " 9 9 9 9 9 9");
  refresh();
  ASSERT_EQ(view->inner(), inner);
  EXPECT_EQ(cellOf(*inner, 1, 2), 26.0);
  paint(*view);

  // A frame after it goes: it stays. Its own frame goes: it closes and nothing of it is read again.
  send(x, "track m remove 3 5");
  refresh();
  ASSERT_EQ(view->inner(), inner);
  send(x, "track m remove 2");
  refresh();
  EXPECT_EQ(view->getInnerEditor(), nullptr);
  EXPECT_EQ(view->nested.bar(), nullptr);
  paint(*view);
  EXPECT_EQ(view->readRows(), 2);
}

TEST_F(MatrixViewTest, ANestedViewOpenWhenTheBoxGoesGivesItsBorrowBack) {
  auto [x, view] = matrixBox();
  ASSERT_NE(view, nullptr);
  {
    const juce::MessageManagerLock lock;
    view->openEditorForObject(0, 1);
    ASSERT_NE(view->getInnerEditor(), nullptr);
  }
  // The fixture frees the box; the leak check sees any borrowed track left behind.
}

// What the toolbar does on a press of an interface icon while a nested view is current: the box
// hears it later, from its queue.
void pressInterfaceIcon(ZenkEditor &current, const char *asked, const char *shown) {
  current.listener->changeEditorInterface(current.getComponent(), current.object, current.data, asked, shown);
}

TEST_F(MatrixViewTest, TheToolbarSwitchesANestedViewToPixelsAndBack) {
  auto [x, view] = matrixBox();
  ASSERT_NE(view, nullptr);
  {
    const juce::MessageManagerLock lock;
    view->openEditorForObject(1, 1);
  }
  ZenkEditor *first = view->inner();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(editor(x).getCurrentEditor(), first) << "the toolbar shows the nested view's interfaces";
  hosttest::takeConsole();
  pressInterfaceIcon(*first, "pixels", "matrix");
  hosttest::runMainQueue();
  auto *pixels = dynamic_cast<PixelsEditor *>(view->inner());
  ASSERT_NE(pixels, nullptr) << "the nested view is now a pixels view of the same frame";
  EXPECT_EQ(pixels->title, "[matrix 2 3] at time 10 (index 1)");
  EXPECT_EQ(pixels->getParentEditor(), view);
  EXPECT_NE(view->nested.bar(), nullptr);
  EXPECT_EQ(editor(x).getCurrentEditor(), pixels);
  EXPECT_EQ(pixels->depthMin, 11.0f);
  EXPECT_EQ(pixels->depthMax, 16.0f);
  paint(*view);
  EXPECT_EQ(outputs(), std::vector<std::string>{}) << "a nested view has no view number to report";
  EXPECT_TRUE(hosttest::takeConsole().empty());

  // Back to a table: a new one, over the same borrow.
  pressInterfaceIcon(*pixels, "matrix", "pixels");
  hosttest::runMainQueue();
  auto *table = dynamic_cast<MatrixEditor *>(view->inner());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(cellOf(*table, 1, 2), 16.0);

  // A press heard after its nested view closed changes nothing.
  pressInterfaceIcon(*table, "pixels", "matrix");
  {
    const juce::MessageManagerLock lock;
    view->closeInnerEditor();
  }
  hosttest::runMainQueue();
  EXPECT_EQ(view->inner(), nullptr);
  paint(*view);

  // A nested pixels view closes, as a nested table does, when its frame goes.
  {
    const juce::MessageManagerLock lock;
    view->openEditorForObject(2, 1);
  }
  ASSERT_NE(view->inner(), nullptr);
  pressInterfaceIcon(*view->inner(), "pixels", "matrix");
  hosttest::runMainQueue();
  ASSERT_NE(dynamic_cast<PixelsEditor *>(view->inner()), nullptr);
  send(x, "track m remove 2");
  refresh();
  EXPECT_EQ(view->inner(), nullptr);
  EXPECT_EQ(view->nested.bar(), nullptr);
  paint(*view);
}

TEST_F(MatrixViewTest, ACellEditedThroughTheDisplayIsReportedAndTheAnswerServed) {
  tovel_st *x = box("@name cells @outputvalues 1");
  send(x, "addtrack v 8 2 1 @timetagged yes");
  send(x, "track v append 0 1.5 2.5 100 -3 4.25");
  send(x, "view v interface matrix");
  outputs();
  auto *view = dynamic_cast<MatrixEditor *>(viewAt(x, 0));
  ASSERT_NE(view, nullptr);
  view->setBounds(0, 0, 400, 200);
  // The patch answers the report by appending to the same track: served, never blocked.
  std::vector<std::string> seen;
  hosttest::setOutputHook([&](const hosttest::OutletMessage &m) {
    seen.push_back(m.text);
    if (m.selector == "view" && seen.size() == 1) send(x, "track v append 200 8 9");
  });
  {
    const juce::MessageManagerLock lock;
    view->setSelection({1, 1, 1}, true);
    MatrixEditor::MatrixDisplay &d = *view->display;
    d.keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(d.editing);
    EXPECT_EQ(d.textField->getText(), "-3");
    d.textField->setText("7.5", false);
    d.textChanged = true;
    d.finishCellEditing();
  }
  hosttest::runMainQueue();
  hosttest::setOutputHook(nullptr);
  EXPECT_EQ(seen, std::vector<std::string>{"view 1 set 1 1 7.5"});
  EXPECT_EQ(cellOf(*view, 1, 1), 7.5);
  EXPECT_EQ(cellOf(*view, 2, 2), 9.0) << "the answer was applied after the edit let the lock go";
}

}  // namespace
