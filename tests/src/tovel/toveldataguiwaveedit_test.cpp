// The waveform views editing a real sampled track through the "wave" table: the writers pass the
// table's edit checks, the track's listeners hear of each edit with the container unlocked, and an
// edit report answered by an edit of the same container completes.
#include <functional>

#include "EditorClipboard.h"
#include "EditorContainer.h"
#include "EditorModifiers.h"
#include "WaveEditor.h"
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

// Counts the edit reports and answers each as a patch might, by editing the same data.
class AnsweringListener : public ZenkEditorListener {
 public:
  void outputObject(void *) override {}
  void outputProperty(int, juce::String) override {}
  void outputEditorSelection(juce::Component *) override {}
  void outputChangedValues(int, int count, EditorAtom *) override {
    counts.push_back(count);
    if (answer) answer();
  }
  void outputAtoms(int, EditorAtom *) override {}
  void outputViewAtoms(int, int, EditorAtom *) override {}
  void postError(juce::String) override {}
  void doAction(juce::String) override {}
  void cursorChanged(juce::MouseCursor::StandardCursorType) override {}
  void changeEditorInterface(juce::Component *, void *, void *, juce::String, juce::String) override {}
  void setInnerEditorOpen(void *, bool) override {}
  std::vector<int> counts;
  std::function<void()> answer;
};

class WaveEditTest : public TablesTest {
 protected:
  _zenkGuiInterfaceWave *wave = table<_zenkGuiInterfaceWave>("wave");
  static std::vector<float> values(const RixaTrackSt *t) { return {t->mxData, t->mxData + t->size}; }
};

TEST_F(WaveEditTest, KeysAndClipboardEditTheTrackInsideItsEditBracket) {
  std::vector<Frame> frames;
  for (int i = 1; i <= 8; ++i) frames.push_back({0, {float(i)}});
  RixaTrackSt *t = track(8, 1, 1, false, frames);
  ASSERT_NE(t, nullptr);
  std::vector<Heard> &heard = listen(t);
  AnsweringListener l;
  // Each report is answered by an edit of the container: it must not wait for a lock the view holds.
  l.answer = [&] {
    Edit e(&wave->head, t, container_);
    wave->set(t, container_, 0, 7, 42.0);
  };
  {
    EditorContainer ec(&l);
    ec.setSize(200, 100);
    ec.setToolbarVisible(false);
    ec.setDomainScrollbarVisible(false);
    ec.setTabsVisible(false);
    ZenkEditor *v = ec.createEditor(t, container_, &wave->head);
    ASSERT_NE(v, nullptr);
    ec.appendEditor(v, true);
    ec.updateContainer(true, false);
    v->setViewBounds(-1.0f, 1.0f);
    ec.outputChangedValuesEnabled = 1;
    auto key = [&](int code, juce::juce_wchar c) {
      return v->getComponent()->keyPressed(
          juce::KeyPress(code, juce::ModifierKeys(EditorModifiers::command), c));
    };

    v->setSelection({3, 5}, true);
    EXPECT_TRUE(key('x', 'x'));
    EXPECT_EQ(values(t), (std::vector<float>{1, 2, 3, 7, 8, 0, 0, 42}));
    EXPECT_EQ(EditorClipboard::get().getTextFromClipboard(), "insert 0 4 5 6");

    // The cut left the cursor at 3.
    EditorClipboard::get().copyTextToClipboard("insert 0 9 9");
    EXPECT_TRUE(key('v', 'v'));
    EXPECT_EQ(values(t), (std::vector<float>{1, 2, 3, 9, 9, 7, 8, 0}));
    EXPECT_EQ(v->getSelection(), juce::Array<int>({3, 4}));

    EXPECT_TRUE(key(juce::KeyPress::upKey, 0));
    EXPECT_NEAR(t->mxData[3], 9.02f, 1e-5);
    EXPECT_EQ(t->mxData[7], 42.0f);
  }
  EXPECT_EQ(l.counts, (std::vector<int>{3, 3}));
  ASSERT_FALSE(heard.empty());
  for (const Heard &h : heard) EXPECT_TRUE(h.lockFree) << h;
}

}  // namespace
