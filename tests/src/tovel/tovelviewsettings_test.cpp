// A box keeps what the user set and reports it whole: the foremost wave or column through a saved
// configuration, reports of inner editors under their outer view, long selections, settings
// carried across an interface switch and back, and the hidden current view of the superposed layout.
#include <sstream>

#include "BpfEditor.h"
#include "EditorModifiers.h"
#include "MultibpfEditor.h"
#include "MultiwaveEditor.h"
#include "ZenkGuiInterface.h"
#include "tovelfixture.h"

namespace {

using toveltest::TovelTest;

std::string kindOf(ZenkEditor *v) { return static_cast<_zenk_guiInterface *>(v->getInterface())->name; }

std::vector<std::string> wordsOf(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The domain of the views pinned so that pixels map to known times.
void pinDomain(EditorContainer &ec, float length) {
  ec.domainLength = length;
  ec.zoom = 1.0f;
  ec.offset = 0.0f;
}

// A saved setting comes back unchanged: the foremost wave or column set by a message is the one
// the configuration text writes and the one it gives back when the patch is opened again.
TEST_F(TovelTest, TheForemostWaveOrColumnSurvivesSaveAndReopen) {
  struct Case {
    const char *interface;
    const char *track;
  } cases[] = {
      {"multiwave", "addtrack mw 16 4 1"},
      {"multibpf", "addtrack mw 16 4 1 @timetagged yes"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.interface);
    tovel_st *x = box("@name keep");
    send(x, c.track);
    send(x, std::string("view mw interface ") + c.interface);
    ASSERT_EQ(kindOf(viewAt(x, 0)), c.interface);
    send(x, "view mw foremost 2");
    EXPECT_EQ(viewAt(x, 0)->viewForemost, 2);
    for (int reopen = 0; reopen < 3; ++reopen) {
      const juce::String text = viewAt(x, 0)->getConfigAsString(true);
      EXPECT_TRUE(text.contains(", foremost 2,")) << text;
      tovel_set_view_config_from_string(x, 0, gensym(text.toRawUTF8()));
      EXPECT_EQ(viewAt(x, 0)->viewForemost, 2) << "after reopening " << reopen + 1 << " times";
    }
    object_free(ob(x));
    hosttest::runMainQueue();
  }
}

// An inner editor opened on one wave or column reports its selection and edits under the view it
// is nested in, naming the wave or column as the outer view's own reports do.
TEST_F(TovelTest, InnerEditorsReportUnderTheirOuterView) {
  tovel_st *x = box("@name inner @outputvalues 1");
  send(x, "addtrack other 16 1 1");
  send(x, "addtrack mw 16 3 1");
  send(x, "track mw append 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15");
  send(x, "view mw interface multiwave");
  auto *multi = dynamic_cast<MultiwaveEditor *>(viewAt(x, 1));
  ASSERT_NE(multi, nullptr);
  multi->setBounds(0, 0, 300, 90);
  pinDomain(editor(x), 5.0f);
  outputs();
  multi->doubleClick(10, 45, false, false);  // the middle lane: wave 1
  ZenkEditor *inner = ZenkEditor::fromComponent(multi->getInnerEditor());
  ASSERT_NE(inner, nullptr);
  inner->setSelection({1, 3}, true);
  editor(x).listener->outputEditorSelection(inner->getComponent());
  EXPECT_TRUE(dynamic_cast<juce::Component *>(inner)->keyPressed(
      juce::KeyPress('x', EditorModifiers(EditorModifiers::command).toJuce(), 'x')));
  hosttest::runMainQueue();
  EXPECT_EQ(outputs(), (std::vector<std::string>{"view 2 selection 1 3", "view 2 set 1 1 3"}));

  send(x, "addtrack mb 16 3 1 @timetagged yes");
  send(x, "track mb append 0 0 0 0 100 1 1 1 200 2 2 2");
  send(x, "view mb interface multibpf");
  auto *columns = dynamic_cast<MultibpfEditor *>(viewAt(x, 2));
  ASSERT_NE(columns, nullptr);
  columns->setBounds(0, 0, 200, 90);
  pinDomain(editor(x), 200.0f);
  outputs();
  columns->doubleClick(10, 75, false, false);  // the last lane: column 2
  auto *bpf = dynamic_cast<BpfEditor *>(ZenkEditor::fromComponent(columns->getInnerEditor()));
  ASSERT_NE(bpf, nullptr);
  bpf->addToLocation(150, 30, false);
  bpf->endMovingSelection();
  hosttest::runMainQueue();
  const std::vector<std::string> seen = outputs();
  ASSERT_FALSE(seen.empty());
  const std::vector<std::string> words = wordsOf(seen[0]);
  ASSERT_GE(words.size(), 4u) << seen[0];
  EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 4),
            (std::vector<std::string>{"view", "3", "add", "2"}))
      << seen[0];
}

// A selection longer than one message goes out whole, as several "selection" messages.
TEST_F(TovelTest, LongSelectionsAreSplitNeverCut) {
  tovel_st *x = box("@name long");
  send(x, "addtrack pts 2000 1 @timetagged yes");
  const int n = 1184;
  for (int from = 0; from < n; from += 100) {
    std::string message = "track pts append";
    for (int i = from; i < std::min(n, from + 100); ++i)
      message += " " + std::to_string(i * 10) + " " + std::to_string(i % 7);
    send(x, message);
  }
  ZenkEditor *view = viewAt(x, 0);
  juce::Array<int> all;
  for (int i = 0; i < n; ++i) all.add(i);
  view->setSelection(all, false);
  ASSERT_EQ(view->getSelection().size(), n);
  outputs();
  editor(x).listener->outputEditorSelection(view->getComponent());
  hosttest::runMainQueue();
  std::vector<int> reported;
  const std::vector<std::string> seen = outputs();
  for (const std::string &line : seen) {
    const std::vector<std::string> words = wordsOf(line);
    ASSERT_GE(words.size(), 4u) << line;
    EXPECT_EQ(words[0], "view");
    EXPECT_EQ(words[1], "1");
    EXPECT_EQ(words[2], "selection");
    EXPECT_LE(words.size() - 1, size_t(EditorAtom::maxAtoms)) << "within the outlet's limit";
    for (size_t w = 3; w < words.size(); ++w) reported.push_back(std::stoi(words[w]));
  }
  EXPECT_EQ(seen.size(), 2u) << "1022 and 162 indexes";
  ASSERT_EQ(reported.size(), size_t(n));
  for (int i = 0; i < n; ++i) ASSERT_EQ(reported[size_t(i)], i);
}

// A switch to another interface and back keeps what only the first interface gave a meaning to:
// the traces' value range does not become the sonogram's shown bins.
TEST_F(TovelTest, ARoundTripThroughAnotherInterfaceKeepsTheBinBounds) {
  tovel_st *x = box("@name trip");
  send(x, "addtrack s 8 12 1");
  send(x, "track s append 1 2 3 1 2 3 1 2 3 1 2 3");
  send(x, "view s interface sonogram");
  ASSERT_EQ(kindOf(viewAt(x, 0)), "sonogram");
  send(x, "view s bounds 0 12");
  send(x, "view s fgcolor 255 0 0");
  send(x, "view s interface traces");
  ASSERT_EQ(kindOf(viewAt(x, 0)), "traces");
  EXPECT_EQ(viewAt(x, 0)->getForegroundColor(), juce::Colour(255, 0, 0)) << "a colour means the same";
  send(x, "view s interface sonogram");
  ASSERT_EQ(kindOf(viewAt(x, 0)), "sonogram");
  EXPECT_EQ(viewAt(x, 0)->viewMin, 0.0f);
  EXPECT_EQ(viewAt(x, 0)->viewMax, 12.0f);
  EXPECT_EQ(viewAt(x, 0)->getForegroundColor(), juce::Colour(255, 0, 0));
}

// Hiding the current view of the superposed layout waits until it stops being current; what is
// drawn then, and what "getview" answers, do not depend on the order of the messages.
TEST_F(TovelTest, HidingTheCurrentViewTakesEffectWhenItStopsBeingCurrent) {
  // Each added track's view became the current one: view 1 is made current first.
  const std::vector<std::vector<std::string>> orders = {
      {"foremost 1", "view 1 visible 0", "view 2 visible 0", "foremost 3"},
      {"foremost 1", "foremost 3", "view 1 visible 0", "view 2 visible 0"},
      {"foremost 1", "view 1 visible 0", "foremost 3", "view 2 visible 0"},
  };
  for (const auto &order : orders) {
    SCOPED_TRACE(order[1] + ", " + order[2]);
    tovel_st *x = box("@name hide");
    for (const char *t : {"a", "b", "c"}) send(x, std::string("addtrack ") + t + " 16 1 1");
    ASSERT_EQ(editor(x).getNumViews(), 3);
    for (const std::string &m : order) send(x, m);
    outputs();
    for (int v = 0; v < 3; ++v) {
      SCOPED_TRACE(v);
      const bool shown = v == 2;
      EXPECT_EQ(viewAt(x, v)->isViewVisible(), shown);
      EXPECT_EQ(viewAt(x, v)->getComponent()->isVisible(), shown);
      send(x, "getview " + std::to_string(v + 1) + " visible");
      EXPECT_EQ(outputs(), std::vector<std::string>{"view " + std::to_string(v + 1) + " visible " +
                                                    (shown ? "1" : "0")});
    }
    object_free(ob(x));
    hosttest::runMainQueue();
  }
  // While it is current it stays drawn, and says so.
  tovel_st *x = box("@name current");
  for (const char *t : {"a", "b"}) send(x, std::string("addtrack ") + t + " 16 1 1");
  send(x, "foremost 1");
  send(x, "view 1 visible 0");
  outputs();
  send(x, "getview 1 visible");
  EXPECT_EQ(outputs(), std::vector<std::string>{"view 1 visible 1"});
  EXPECT_TRUE(viewAt(x, 0)->getComponent()->isVisible());
  send(x, "view 1 visible 1");
  send(x, "foremost 2");
  EXPECT_TRUE(viewAt(x, 0)->isViewVisible()) << "shown again before it stopped being current";
}

}  // namespace
