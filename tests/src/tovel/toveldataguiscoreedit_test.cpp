// The score view editing a real note track through the "score" table: the writers pass the
// table's edit checks, the track's listeners hear of each edit with the container unlocked, and an
// edit report answered by an edit of the same container completes.
#include <functional>

#include "EditorClipboard.h"
#include "EditorContainer.h"
#include "EditorModifiers.h"
#include "ScoreEditor.h"
#include "ZenkEditorListener.h"
#include "toveldataguitest.h"

using namespace tovelgui;

namespace {

// The test thread is JUCE's message thread for the whole run.
class JuceEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { juce::initialiseJuce_GUI(); }
  void TearDown() override { juce::shutdownJuce_GUI(); }
};
::testing::Environment *const juceEnvironment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

// Records the edit reports and answers each as a patch might, by editing the same data.
class AnsweringListener : public ZenkEditorListener {
 public:
  void outputObject(void *) override {}
  void outputProperty(int, juce::String) override {}
  void outputEditorSelection(juce::Component *) override {}
  void outputChangedValues(int, int count, EditorAtom *atoms) override {
    std::string s;
    for (int i = 0; i < count; ++i) {
      if (i) s += ' ';
      const EditorAtom &a = atoms[i];
      s += a.type == EditorAtom::intType     ? std::to_string(a.intValue)
           : a.type == EditorAtom::floatType ? juce::String(a.floatValue).toStdString()
                                             : a.stringValue.toStdString();
    }
    reports.push_back(s);
    if (answer) answer();
  }
  void outputAtoms(int, EditorAtom *) override {}
  void outputViewAtoms(int, int, EditorAtom *) override {}
  void postError(juce::String) override {}
  void doAction(juce::String) override {}
  void cursorChanged(juce::MouseCursor::StandardCursorType) override {}
  void changeEditorInterface(juce::Component *, void *, void *, juce::String, juce::String) override {}
  void setInnerEditorOpen(void *, bool) override {}
  std::vector<std::string> reports;
  std::function<void()> answer;
};

class ScoreEditTest : public TablesTest {
 protected:
  _zenkGuiInterfaceScore *score = table<_zenkGuiInterfaceScore>("score");
  std::vector<std::vector<double>> notes(RixaTrackSt *t) {
    std::vector<std::vector<double>> out;
    const int n = score->get_size(t, container_);
    for (int i = 0; i < n; ++i) {
      double onset, pitch, duration;
      score->get_by_index(t, container_, i, &onset, &pitch, &duration);
      out.push_back({onset, pitch, duration});
    }
    return out;
  }
};

TEST_F(ScoreEditTest, KeysMovesAndAdditionsEditTheTrackInsideItsEditBracket) {
  RixaTrackSt *t = track(16, 1, 3, true, {{0, {60, 100, 7}}, {500, {62, 200, 8}}});
  ASSERT_NE(t, nullptr);
  name(t, 0, "pitch");
  name(t, 1, "duration");
  name(t, 2, "velocity");
  std::vector<Heard> &heard = listen(t);
  AnsweringListener l;
  // Each report is answered by an edit of the container: it must not wait for a lock the view holds.
  l.answer = [&] {
    Edit e(&score->head, t, container_);
    score->set_duration(t, container_, nullptr, score->get_size(t, container_) - 1, 300);
  };
  EditorClipboard::install(nullptr);
  {
    EditorContainer ec(&l);
    ec.setSize(700, 400);
    ec.setToolbarVisible(false);
    ec.setDomainScrollbarVisible(false);
    ec.setTabsVisible(false);
    ZenkEditor *v = ec.createEditor(t, container_, &score->head);
    ASSERT_NE(dynamic_cast<ScoreEditor *>(v), nullptr);
    ec.appendEditor(v, true);
    ec.updateContainer(true, false);
    ec.outputChangedValuesEnabled = 1;
    auto key = [&](int code, int mods, juce::juce_wchar c = 0) {
      return v->getComponent()->keyPressed(juce::KeyPress(code, EditorModifiers(mods).toJuce(), c));
    };
    const int command = EditorModifiers::command;

    v->setSelection({0}, false);
    EXPECT_TRUE(key(juce::KeyPress::upKey, command));                              // pitch 60 -> 61
    EXPECT_TRUE(key(juce::KeyPress::rightKey, command | EditorModifiers::shift));  // 5 pixels later
    EXPECT_EQ(notes(t)[0][1], 61.0);
    EXPECT_GT(notes(t)[0][0], 0.0);
    EXPECT_EQ(notes(t)[1][2], 300.0) << "the answer to the report went through";

    EditorClipboard::get().copyTextToClipboard("insertpoints 1000 64 50");
    EXPECT_TRUE(key('v', command, 'v'));
    ASSERT_EQ(notes(t).size(), 3u);
    EXPECT_EQ(notes(t)[2], (std::vector<double>{1000, 64, 50}));

    v->setSelection({1}, false);
    EXPECT_TRUE(key(juce::KeyPress::deleteKey, 0));
    ASSERT_EQ(notes(t).size(), 2u);
    EXPECT_EQ(notes(t)[1][0], 1000.0);
    EXPECT_EQ(notes(t)[1][2], 300.0) << "the answer to the delete went through";
  }
  ASSERT_EQ(l.reports.size(), 3u);
  EXPECT_EQ(l.reports[0], "set pitch 0 61");
  EXPECT_EQ(l.reports[1].rfind("set 0 ", 0), 0u);
  EXPECT_EQ(l.reports[2], "delete 1");
  ASSERT_FALSE(heard.empty());
  for (const Heard &h : heard) EXPECT_TRUE(h.lockFree) << h;
}

}  // namespace
