// The editor window of rixa.track, with both modules loaded into the host as a patch loads them:
// a double click opens a patcher window with a real tovel box pointed at the object's container,
// buffer and track; the window is raised, closed by the user and made again, and goes with the
// object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/jbox.h"
#include "rixatrackfixture.h"

namespace {

using holdertest::send;

class RixaTrackEditorTest : public rixatracktest::RixaTrackTest {
 protected:
  static void SetUpTestSuite() {
    RixaTrackTest::SetUpTestSuite();
    ASSERT_EQ(module_load(TOVEL_MODULE), MAX_ERR_NONE);
  }
  void SetUp() override {
    RixaTrackTest::SetUp();
    // The patcher the rixa.track box sits in, with its window at 10, 30.
    patcher_ = hostpatch::newWindow(10, 30, 800, 600, "patch");
    ASSERT_NE(patcher_, nullptr);
  }
  void TearDown() override {
    for (t_object *x : boxes_)
      if (object_isvalid(x)) object_free(x);
    boxes_.clear();
    for (t_object *w : hostpatch::windows()) hostpatch::closeWindow(w);
    RixaTrackTest::TearDown();
  }
  void doubleClick(t_object *x) {
    ASSERT_TRUE(hostpatch::mouseEvent(x, jpatcher_get_firstview(patcher_), hostpatch::Mouse::DoubleClick, 5,
                                      5, eLeftButton));
  }
  // The editor windows, by their title.
  static std::vector<t_object *> editors() {
    std::vector<t_object *> out;
    for (t_object *w : hostpatch::windows())
      if (state(w).title == "rixa editor") out.push_back(w);
    return out;
  }
  static hostpatch::Window state(t_object *w) {
    hostpatch::Window s{};
    EXPECT_TRUE(hostpatch::windowState(w, &s));
    return s;
  }
  static std::string attr(t_object *x, const char *name) {
    std::string text;
    EXPECT_TRUE(hostpatch::attributeText(x, gensym(name), &text)) << name;
    return text;
  }
  // Errors the rixa.track object posted.
  static std::vector<std::string> trackErrors() {
    std::vector<std::string> out;
    for (const hosttest::ConsoleLine &l : hosttest::takeConsole())
      if (l.kind == hosttest::ConsoleKind::Error && l.source == "rixa.track") out.push_back(l.text);
    return out;
  }
  // One editor window with one tovel box: the box.
  t_object *onlyEditorBox() {
    std::vector<t_object *> windows = editors();
    EXPECT_EQ(windows.size(), 1u);
    if (windows.size() != 1) return nullptr;
    hostpatch::Window s = state(windows[0]);
    EXPECT_EQ(s.boxes.size(), 1u);
    return s.boxes.size() == 1 ? s.boxes[0] : nullptr;
  }

  t_object *patcher_ = nullptr;
};

TEST_F(RixaTrackEditorTest, DoubleClickOpensOneWindowPointedAtTheTrackAndRaisesItAgain) {
  RixaHolderSt *h = holder("@name x @numbuffers 2");
  send(h, "addtrack a 8 1");
  send(h, "addtrack b 8 1");
  t_object *x = trackBox("x b @bufferindex 2");
  doubleClick(x);
  EXPECT_TRUE(editors().empty()) << "the window is made later, on the main queue";
  hosttest::runMainQueue();
  t_object *box = onlyEditorBox();
  ASSERT_NE(box, nullptr);
  t_object *window = editors()[0];
  hostpatch::Window first = state(window);
  EXPECT_EQ(first.title, "rixa editor");
  EXPECT_TRUE(first.visible);
  // Below and right of the patcher's window, at the default size.
  EXPECT_EQ(std::vector<double>(first.rect, first.rect + 4), (std::vector<double>{50, 90, 400, 300}));
  EXPECT_EQ(object_classname(box), gensym("tovel"));
  EXPECT_EQ(attr(box, "name"), "x");
  EXPECT_EQ(attr(box, "bufferindex"), "2");
  EXPECT_EQ(attr(box, "windresize"), "1");
  EXPECT_EQ(attr(box, "patching_rect"), "0. 0. 400. 300.");
  EXPECT_EQ(attr(window, "locked"), "1");
  EXPECT_EQ(attr(window, "toolbarvisible"), "0");
  // The box takes every message the window sends it, so nothing reaches the console.
  for (const hosttest::ConsoleLine &l : hosttest::takeConsole()) ADD_FAILURE() << l.source << ": " << l.text;

  // Another window comes to the front; the second double click raises the editor again.
  t_object *other = hostpatch::newWindow(0, 0, 100, 100, "other");
  object_method_typed(other, gensym("vis"), 0, nullptr, nullptr);
  doubleClick(x);
  hosttest::runMainQueue();
  EXPECT_EQ(onlyEditorBox(), box) << "one window, the same box";
  EXPECT_GT(state(window).front, state(other).front);
  EXPECT_EQ(trackErrors(), std::vector<std::string>{});

  // Two double clicks before the queue runs still make one window.
  t_object *y = trackBox("x a");
  doubleClick(y);
  doubleClick(y);
  hosttest::runMainQueue();
  EXPECT_EQ(editors().size(), 2u);
}

TEST_F(RixaTrackEditorTest, WithoutAContainerNameTheBoxHoldsAnUnnamedContainer) {
  t_object *x = trackBox("");
  doubleClick(x);
  hosttest::runMainQueue();
  t_object *box = onlyEditorBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(attr(box, "numbuffers"), "1");
  EXPECT_EQ(trackErrors(), std::vector<std::string>{});
}

TEST_F(RixaTrackEditorTest, FreeingTheObjectClosesItsWindowAndLeavesTheContainer) {
  RixaHolderSt *h = holder("@name x");
  send(h, "addtrack a 8 1");
  t_object *reader = trackBox("x a");
  t_object *x = trackBox("x a");
  doubleClick(x);
  hosttest::runMainQueue();
  t_object *box = onlyEditorBox(), *window = editors()[0];
  ASSERT_NE(box, nullptr);
  object_free(x);
  EXPECT_TRUE(editors().empty());
  EXPECT_FALSE(object_isvalid(box));
  EXPECT_FALSE(object_isvalid(window));
  // The container and its track stay for the other holder and client.
  EXPECT_EQ(container(h)->numTracks, 1);
  hosttest::takeOutput();
  send(reader, "getsize");
  EXPECT_EQ(holdertest::output(), std::vector<std::string>{"size 0"});
  EXPECT_EQ(trackErrors(), std::vector<std::string>{});
}

// Frees the rixa.track object given as the task's atom.
void freeObject(t_object *, t_symbol *, short ac, t_atom *av) {
  if (ac > 0) object_free(atom_getobj(av));
}

TEST_F(RixaTrackEditorTest, DeferredCreateOrShowAfterTheObjectIsFreedDoesNothing) {
  holder("@name x");
  struct Case {
    const char *what;
    bool freeBeforeCreate;  // else between the creation and the showing of the window
  };
  for (const Case &c : {Case{"create", true}, Case{"show", false}}) {
    SCOPED_TRACE(c.what);
    t_object *x = trackBox("x");
    doubleClick(x);
    if (c.freeBeforeCreate) {
      object_free(x);
    } else {
      // Queued behind the creation, ahead of the showing that the creation queues.
      t_atom a;
      atom_setobj(&a, x);
      defer_low(patcher_, reinterpret_cast<method>(freeObject), nullptr, 1, &a);
    }
    hosttest::runMainQueue();
    EXPECT_TRUE(editors().empty());
    EXPECT_EQ(trackErrors(), std::vector<std::string>{});
  }
}

TEST_F(RixaTrackEditorTest, AWindowTheUserClosedIsMadeAgainWhereItWas) {
  holder("@name x");
  t_object *x = trackBox("x");
  struct Case {
    const char *what;
    std::string gone;          // "window", or what goes of it while its patcher stays: "view", "box"
    std::vector<double> rect;  // where the user moved the window first
  };
  const std::vector<Case> cases = {{"window closed", "window", {200, 100, 500, 350}},
                                   {"view gone", "view", {210, 110, 300, 250}},
                                   {"box freed", "box", {220, 120, 400, 300}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    doubleClick(x);
    hosttest::runMainQueue();
    t_object *box = onlyEditorBox();
    ASSERT_NE(box, nullptr);
    t_object *window = editors()[0];
    t_atom rect[4];
    for (size_t i = 0; i < 4; ++i) atom_setfloat(&rect[i], c.rect[i]);
    object_attr_setvalueof(window, gensym("rect"), 4, rect);
    if (c.gone == "view")
      object_free(jpatcher_get_firstview(window));
    else if (c.gone == "box")
      object_free(box);
    else
      ASSERT_TRUE(hostpatch::closeWindow(window));
    EXPECT_EQ(trackErrors(), std::vector<std::string>{});
    doubleClick(x);
    hosttest::runMainQueue();
    EXPECT_FALSE(object_isvalid(window)) << "the old window does not stay behind";
    ASSERT_NE(onlyEditorBox(), nullptr);
    hostpatch::Window again = state(editors()[0]);
    EXPECT_TRUE(again.visible);
    EXPECT_EQ(std::vector<double>(again.rect, again.rect + 4), c.rect);
    EXPECT_EQ(trackErrors(), std::vector<std::string>{});
    ASSERT_TRUE(hostpatch::closeWindow(editors()[0]));
  }
}

}  // namespace
