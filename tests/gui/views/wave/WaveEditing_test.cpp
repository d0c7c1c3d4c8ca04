// Editing in both waveform views: gestures through the views' mapping in both orientations, keys
// with their modifiers, cut, copy and paste on small columns, the pen, the multi-wave pick, the
// edit reports and their brackets.
#include "EditorClipboard.h"
#include "EditorModifiers.h"
#include "wavetest.h"

namespace {

// Records the edit reports, the actions asked for, and how deep the data was locked at a report.
class ReportListener : public RecordingListener {
 public:
  // Runs while the view is still inside its edit call: the text is stored first, then the lock
  // depth is read, and only then does the answer run, so brackets taken by the answer never count
  // in depthAtReport. Without a series neither the depth nor the answer is used.
  void outputChangedValues(int view, int count, EditorAtom *atoms) override {
    reports.push_back(std::to_string(view) + " " + text(count, atoms));
    if (series) {
      depthAtReport = series->depth;
      // The patch answers the report by editing the same data.
      if (answer) answer();
    }
  }
  void doAction(juce::String a) override { actions.push_back(a.toStdString()); }
  std::vector<std::string> reports, actions;
  FakeSeries *series = nullptr;
  // Stays -1 until a report arrives, so a test expecting 0 also proves that a report was made.
  int depthAtReport = -1;
  std::function<void()> answer;
};

// A view over `series` in a container of w by h, one frame per pixel along the domain axis when
// the series has extent + 1 frames; edited values reported.
struct EditFixture {
  // Toolbar, scrollbar and tabs are hidden so that pixels and frames can be matched by simple
  // arithmetic. With bounds of -1 to 1, a view 200 pixels across its value axis changes by 0.01 a
  // pixel. Reporting is switched on last, after the whole setup.
  EditFixture(FakeSeries &series, _zenk_guiInterface &table, int w, int h, bool vertical = false) {
    l.series = &series;
    ec.setSize(w, h);
    ec.setToolbarVisible(false);
    ec.setDomainScrollbarVisible(false);
    ec.setTabsVisible(false);
    if (vertical) ec.setOrientation(EditorContainer::vertical);
    view = ec.createEditor(&series, nullptr, &table);
    ec.appendEditor(view, true);
    view->setStep(1.0f);
    ec.updateContainer(true, false);
    view->setViewBounds(-1.0f, 1.0f);
    ec.outputChangedValuesEnabled = 1;
  }
  // Needs a view that is a WaveViewBase: the cast result is dereferenced without a check, so the
  // fixture only suits the wave and multi-wave tables.
  WaveViewBase &base() { return *dynamic_cast<WaveViewBase *>(view); }
  // Handed out as const; tests that need an exact cursor cast this away and write the fields
  // directly.
  const WaveSelection &sel() { return base().getWaveSelection(); }
  // Returns what the component returns, that is whether the key was consumed, which can be true
  // even when nothing changed. Arrow keys carry no character, so c stays 0 for them.
  bool key(int code, int mods, juce::juce_wchar c = 0) {
    return view->getComponent()->keyPressed(juce::KeyPress(code, juce::ModifierKeys(mods), c));
  }
  ReportListener l;
  EditorContainer ec{&l};
  ZenkEditor *view = nullptr;
};

constexpr int kShift = EditorModifiers::shift, kCtrl = EditorModifiers::control, kAlt = EditorModifiers::alt,
              kCommand = EditorModifiers::command;

// Goes through the same clipboard object that the tests find the views' copy key writing to, so
// the two helpers see exactly what the keys see.
void clip(const juce::String &text) { EditorClipboard::get().copyTextToClipboard(text); }
std::string clipboard() { return EditorClipboard::get().getTextFromClipboard().toStdString(); }

}  // namespace

// With 101 frames at step 1 the domain is (101 - 1) * 1 = 100 long over 100 pixels, so a pixel
// coordinate along the domain axis is also a frame number.
TEST(WaveEditing, GesturesFollowTheDomainAxisInBothOrientations) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    FakeSeries s = makeSeries(101, 1, [](int, int) { return 0.0; });
    EditFixture f(s, fakewave::waveTable().head, vertical ? 80 : 100, vertical ? 100 : 80, vertical);
    ASSERT_EQ(f.ec.domainLength, 100.0f);
    // Points with the domain coordinate d and the other one fixed.
    auto at = [&](int d) { return vertical ? std::pair{40, d} : std::pair{d, 40}; };
    auto [x, y] = at(40);
    f.view->startDragging(x, y, 0, 0, false, false);
    EXPECT_TRUE(f.view->getSelection().isEmpty()) << "a click selects nothing";
    EXPECT_EQ(f.sel().cursor, 40);
    // The rectangle is the press point plus a signed extent. Dragging from 40 by -30 must still
    // give an ordered pair, 10 to 40, and each later call replaces the range instead of adding to
    // it.
    f.view->setSelectionRect(x, y, vertical ? 0 : -30, vertical ? -30 : 0);
    EXPECT_EQ(f.view->getSelection(), juce::Array<int>({10, 40}));
    f.view->setSelectionRect(x, y, vertical ? 0 : 15, vertical ? 15 : 0);
    EXPECT_EQ(f.view->getSelection(), juce::Array<int>({40, 55}));
    // 40 + 500 would be frame 540; the end is held to 100, the last of the 101 frames.
    f.view->setSelectionRect(x, y, vertical ? 0 : 500, vertical ? 500 : 0);
    EXPECT_EQ(f.view->getSelection(), juce::Array<int>({40, 100})) << "the end stops at the last frame";
    f.view->endSelecting();
    EXPECT_FALSE(f.view->isSelecting());
    // Shift-clicks on 10 to 20.
    for (auto [d, want] :
         std::vector<std::pair<int, juce::Array<int>>>{{12, {12, 20}}, {15, {10, 15}}, {25, {10, 25}}}) {
      // The range is set afresh for each click, since the click before has changed it.
      f.view->setSelection({10, 20}, true);
      auto [px, py] = at(d);
      f.view->startDragging(px, py, 0, 0, true, false);
      f.view->endSelecting();
      EXPECT_EQ(f.view->getSelection(), want) << "shift-click at " << d;
    }
  }
}

// 201 frames over 200 pixels make a frame one pixel wide, so shift steps by five frames. Plain
// shift moves the leading end, alt both ends, and ctrl the trailing end inwards. Consumed is
// separate from having an effect: command-right and a bare x are taken but change nothing.
TEST(WaveEditing, KeysByCodeModifiersAndSelection) {
  FakeSeries s = makeSeries(201, 1, [](int, int) { return 0.0; });
  EditFixture f(s, fakewave::waveTable().head, 200, 200);
  struct Case {
    const char *what;
    int code, mods;
    juce::juce_wchar ch;
    int start, end;
    bool consumed;
    int wantStart, wantEnd;
    // The copied text is "insert 0" followed by the samples. Both selection ends are included, so
    // 10 to 12 gives three zeros after the prefix.
    std::string clip;  // the clipboard after, "" unchanged
  } cases[] = {
      {"shift-right extends", juce::KeyPress::rightKey, kShift, 0, 10, 20, true, 10, 25, ""},
      {"alt-shift-right moves", juce::KeyPress::rightKey, kShift | kAlt, 0, 10, 20, true, 15, 25, ""},
      {"ctrl-shift-right shrinks", juce::KeyPress::rightKey, kShift | kCtrl, 0, 10, 20, true, 15, 20, ""},
      {"command-right does nothing", juce::KeyPress::rightKey, kCommand, 0, 10, 20, true, 10, 20, ""},
      {"left on an empty selection", juce::KeyPress::leftKey, 0, 0, 10, 10, true, 10, 10, ""},
      {"up without command does nothing", juce::KeyPress::upKey, 0, 0, 10, 20, true, 10, 20, ""},
      {"ctrl-c is not copy", 'c', kCtrl, 'c', 10, 12, true, 10, 12, ""},
      {"command-c copies", 'c', kCommand, 'c', 10, 12, true, 10, 12, "insert 0 0 0 0"},
      {"command-c with an empty selection", 'c', kCommand, 'c', 10, 10, true, 10, 10, ""},
      {"x without command", 'x', 0, 'x', 10, 12, true, 10, 12, ""},
      {"other keys are not consumed", 'a', kCommand, 'a', 10, 12, false, 10, 12, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The clipboard outlives each case, so a known text is put there first; otherwise a case that
    // must not copy could pass or fail on what an earlier one left.
    clip("untouched");
    f.view->setSelection({c.start, c.end}, true);
    EXPECT_EQ(f.key(c.code, c.mods, c.ch), c.consumed);
    EXPECT_EQ(f.sel().start, c.wantStart);
    EXPECT_EQ(f.sel().end, c.wantEnd);
    EXPECT_EQ(clipboard(), c.clip.empty() ? "untouched" : c.clip);
  }
  // The fixture is shared by all cases, so this one check covers every key in the table.
  EXPECT_TRUE(f.l.reports.empty()) << "selection keys and copy report nothing";
}

// A press lands on the sample drawn under it, at every zoom, in both orientations and in both
// views (the multi-wave view's first lane): the cursor line is drawn at the pressed pixel, or the
// pixel lies in the band the sample covers up to the next one. The pen writes that sample.
TEST(WaveEditing, APressLandsOnTheSampleDrawnUnderItAtEveryZoom) {
  // The domain range from..to is spread over extent pixels. For example 100 frames of 1 ms over
  // 130 pixels give 1.3 pixels a sample, and 999 ms over 300 pixels give 3.3 samples a pixel.
  struct Zoom {
    const char *what;
    int frames;
    float step;  // milliseconds a sample
    int extent;  // pixels along the domain axis
    float from, to;
  } zooms[] = {
      {"one sample a pixel, the zoom 399/398 rounded up", 400, 1.0f, 398, 0.0f, 398.0f},
      {"one sample a pixel, zoom 1", 201, 1.0f, 200, 0.0f, 200.0f},
      {"ten pixels a sample", 40, 10.0f, 398, 0.0f, 398.0f},
      {"1.3 pixels a sample", 100, 1.0f, 130, 0.0f, 100.0f},
      {"0.9 pixels a sample", 300, 1.0f, 270, 0.0f, 300.0f},
      {"3.3 samples a pixel", 1000, 1.0f, 300, 0.0f, 999.0f},
      {"one sample a pixel, scrolled by half a sample", 300, 1.0f, 200, 50.5f, 250.5f},
  };
  for (const Zoom &z : zooms) {
    for (bool multi : {false, true}) {
      for (bool vertical : {false, true}) {
        SCOPED_TRACE(std::string(z.what) + (multi ? ", multiwave" : ", wave") +
                     (vertical ? ", vertical" : ", horizontal"));
        FakeSeries s = makeSeries(z.frames, multi ? 2 : 1, [](int, int) { return 0.5; });
        _zenk_guiInterface &table = multi ? fakewave::multiwaveTable().head : fakewave::waveTable().head;
        EditFixture f(s, table, vertical ? 200 : z.extent, vertical ? z.extent : 200, vertical);
        // This replaces the fixture's step of 1, which changes the length of the data in
        // milliseconds, so the container is updated before the visible range is set.
        f.view->setStep(z.step);
        f.ec.updateContainer(true, false);
        f.ec.setDomainBounds(z.from, z.to);
        int misses = 0;
        // Presses on every pixel of the axis, but stops after three misses so that one wrong
        // mapping does not flood the log for each zoom.
        for (int p = 0; p < z.extent && misses < 3; ++p) {
          // Across the value axis inside the first lane: the upper (or right) quarter of the view.
          const int across = vertical ? 170 : 30;
          f.view->startDragging(vertical ? across : p, vertical ? p : across, 0, 0, false, false);
          f.view->endSelecting();
          const int i = f.sel().cursor;
          // The band of sample i runs from its own pixel up to that of the next sample. At ten
          // pixels a sample, sample 3 starts at 30 and its band ends before 40.
          const int at = f.base().pixelOfSample(i), next = f.base().pixelOfSample(i + 1.0);
          // A press can fall beyond the last frame, as when 300 frames end at 299 and the range
          // runs on to 300; no sample is drawn there to compare with.
          if (i < 0 || i >= z.frames) continue;
          // When several samples share a pixel, next can equal at and the band would be empty, so
          // it is taken to be at least one pixel wide.
          if (p < at || p >= std::max(next, at + 1)) {
            ++misses;
            ADD_FAILURE() << "a press at " << p << " lands on sample " << i << ", drawn at " << at << ".."
                          << next;
          }
        }
      }
    }
  }
}

// The pen at a pixel writes the sample drawn there (the reported script: sample i is drawn at x = i).
TEST(WaveEditing, APenClickWritesTheSampleDrawnUnderIt) {
  for (bool multi : {false, true}) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(std::string(multi ? "multiwave" : "wave") + (vertical ? ", vertical" : ", horizontal"));
      FakeSeries s = makeSeries(400, multi ? 2 : 1, [](int, int) { return 0.5; });
      EditFixture f(s, multi ? fakewave::multiwaveTable().head : fakewave::waveTable().head,
                    vertical ? 200 : 398, vertical ? 398 : 200, vertical);
      f.ec.setDomainBounds(0.0f, 398.0f);
      for (int p : {100, 200, 397}) {
        // The rest of the loop means nothing unless sample p is drawn at pixel p, so this is
        // asserted first.
        ASSERT_EQ(f.base().pixelOfSample(p), p);
        // The pen height must not stand for 0.5, or the write would be invisible. 30 pixels down
        // gives 1 - 30 / 100 = 0.7 in the single view and 1 - 30 / 50 = 0.4 in a 100 pixel lane; x
        // 170 gives the same two values when vertical.
        f.view->addToLocation(vertical ? 170 : p, vertical ? p : 30, false);
        f.view->endDrawing();
        EXPECT_NE(s.at(p, 0), 0.5f) << "the pen at " << p << " writes sample " << p;
        // Each press is a stroke of its own, so the frames leading up to 200 and 397 must not be
        // filled by a ramp from the press before.
        EXPECT_EQ(s.at(p - 1, 0), 0.5f) << "not the sample before it";
      }
    }
  }
}

// Every selection key moves or extends by one sample at least; at one sample a pixel by k pixels'
// worth of samples (shift: five), in both views and orientations.
TEST(WaveEditing, SelectionKeysMoveBySamplesWhereASampleIsAPixelOrWider) {
  // The step is a number of pixels, one or with shift five, turned into samples, with a minimum of
  // one. At 2 pixels a sample, five pixels are 2.5 samples and the end moves by 2, to 22; at 10
  // pixels a sample they are half a sample, and the end still moves by 1.
  struct Case {
    const char *what;
    int frames;
    float step;
    int code, mods;
    int wantStart, wantEnd;  // from 10..20
  } cases[] = {
      {"1 px: shift-right", 400, 1.0f, juce::KeyPress::rightKey, kShift, 10, 25},
      {"1 px: right", 400, 1.0f, juce::KeyPress::rightKey, 0, 10, 21},
      {"1 px: alt-right", 400, 1.0f, juce::KeyPress::rightKey, kAlt, 11, 21},
      {"1 px: ctrl-right", 400, 1.0f, juce::KeyPress::rightKey, kCtrl, 11, 20},
      {"1 px: left", 400, 1.0f, juce::KeyPress::leftKey, 0, 9, 20},
      {"1 px: shift-left", 400, 1.0f, juce::KeyPress::leftKey, kShift, 5, 20},
      {"1 px: alt-left", 400, 1.0f, juce::KeyPress::leftKey, kAlt, 9, 19},
      {"1 px: ctrl-left", 400, 1.0f, juce::KeyPress::leftKey, kCtrl, 10, 19},
      {"10 px: right", 40, 10.0f, juce::KeyPress::rightKey, 0, 10, 21},
      {"10 px: shift-right", 40, 10.0f, juce::KeyPress::rightKey, kShift, 10, 21},
      {"10 px: alt-right", 40, 10.0f, juce::KeyPress::rightKey, kAlt, 11, 21},
      {"10 px: ctrl-right", 40, 10.0f, juce::KeyPress::rightKey, kCtrl, 11, 20},
      {"10 px: left", 40, 10.0f, juce::KeyPress::leftKey, 0, 9, 20},
      {"10 px: alt-left", 40, 10.0f, juce::KeyPress::leftKey, kAlt, 9, 19},
      {"10 px: ctrl-left", 40, 10.0f, juce::KeyPress::leftKey, kCtrl, 10, 19},
      {"2 px: shift-right", 199, 2.0f, juce::KeyPress::rightKey, kShift, 10, 22},
      {"2 px: right", 199, 2.0f, juce::KeyPress::rightKey, 0, 10, 21},
  };
  for (const Case &c : cases) {
    for (bool multi : {false, true}) {
      for (bool vertical : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (multi ? ", multiwave" : ", wave") +
                     (vertical ? ", vertical" : ", horizontal"));
        FakeSeries s = makeSeries(c.frames, multi ? 2 : 1, [](int, int) { return 0.0; });
        EditFixture f(s, multi ? fakewave::multiwaveTable().head : fakewave::waveTable().head,
                      vertical ? 200 : 398, vertical ? 398 : 200, vertical);
        f.view->setStep(c.step);
        f.ec.updateContainer(true, false);
        // One millisecond a pixel, which makes the step in milliseconds equal to the width of a
        // sample in pixels.
        f.ec.setDomainBounds(0.0f, 398.0f);
        f.view->setSelection({10, 20}, true);
        // Along the domain axis: up and down when vertical.
        int code = c.code;
        // The table holds only left and right, so anything that is not right can be mapped to up.
        // Down is the forward direction, as the domain runs downwards in a vertical container.
        if (vertical)
          code = code == juce::KeyPress::rightKey ? juce::KeyPress::downKey : juce::KeyPress::upKey;
        // The multi-wave view's shrinking key is ctrl without alt, as the single view's.
        EXPECT_TRUE(f.key(code, c.mods));
        EXPECT_EQ(f.view->getSelection(), juce::Array<int>({c.wantStart, c.wantEnd}));
      }
    }
  }
}

// The timer exists only after the first arrow key. The test calls its callback by hand, so nothing
// depends on real time or on a running message loop.
TEST(WaveEditing, TheArrowReadoutEndsWithItsTimer) {
  FakeSeries s = makeSeries(201, 1, [](int, int) { return 0.0; });
  EditFixture f(s, fakewave::waveTable().head, 200, 100);
  f.view->setSelection({10, 20}, true);
  EXPECT_EQ(f.base().getArrowKeysTimer(), nullptr);
  f.key(juce::KeyPress::rightKey, 0);
  ASSERT_NE(f.base().getArrowKeysTimer(), nullptr);
  EXPECT_TRUE(f.base().isArrowKeysActive());
  EXPECT_TRUE(f.base().getArrowKeysTimer()->isTimerRunning());
  f.base().getArrowKeysTimer()->timerCallback();
  EXPECT_FALSE(f.base().isArrowKeysActive());
  EXPECT_FALSE(f.base().getArrowKeysTimer()->isTimerRunning()) << "it fires once";
  // The end of the readout asks the host for exactly one refresh; neither the key nor the
  // selection asks for another action.
  EXPECT_EQ(f.l.actions, std::vector<std::string>{"refresh"});
}

TEST(WaveEditing, ValueKeysAddOnePixelsWorthAlongTheValueAxis) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    FakeSeries s = makeSeries(201, 1, [](int, int) { return 0.5; });
    EditFixture f(s, fakewave::waveTable().head, 200, 200, vertical);
    f.view->setSelection({3, 5}, true);
    // Toward larger values: up when horizontal, right when vertical.
    EXPECT_TRUE(f.key(vertical ? juce::KeyPress::rightKey : juce::KeyPress::upKey, kCommand));
    EXPECT_NEAR(s.at(3, 0), 0.51f, 1e-6);
    EXPECT_NEAR(s.at(5, 0), 0.51f, 1e-6);
    EXPECT_EQ(s.at(6, 0), 0.5f);
    f.key(vertical ? juce::KeyPress::leftKey : juce::KeyPress::downKey, kCommand | kShift);
    EXPECT_NEAR(s.at(4, 0), 0.46f, 1e-6);
    // A single-wave report reads view number, "set", first frame, last frame; one is sent for each
    // key.
    EXPECT_EQ(f.l.reports, (std::vector<std::string>{"0 set 3 5", "0 set 3 5"}));
    EXPECT_EQ(s.unbracketedWrites, 0);
    // Outside the data nothing is written.
    f.view->setSelection({150, 400}, true);
    f.key(vertical ? juce::KeyPress::rightKey : juce::KeyPress::upKey, kCommand);
    EXPECT_EQ(s.writes["increment"], 2);
  }
}

// The column never changes length. Cutting 3 to 5 of eight frames moves 7 and 8 down to 3 and 4
// and fills the last three with zeros; inserting two values at 2 pushes the tail off the end. Cuts
// that change data report the clamped range, while none of the pastes reports.
TEST(WaveEditing, CutCopyAndPasteOnAColumn) {
  struct Case {
    const char *what;
    std::vector<float> data;
    // A cursor of 0 or more stands for a click with no selection, which makes a paste insert. With
    // -1 the start and end are used and a paste overwrites that range, or does nothing when these
    // are -1 too.
    int start, end, cursor;
    const char *clip;  // pasted when not null, else cut
    std::vector<float> want;
    int wantStart, wantEnd, wantCursor;
    std::string report;
  } cases[] = {
      {"cut 3..5",
       {1, 2, 3, 4, 5, 6, 7, 8},
       3,
       5,
       -1,
       nullptr,
       {1, 2, 3, 7, 8, 0, 0, 0},
       -1,
       -1,
       3,
       "0 set 3 5"},
      {"cut of a host selection past both ends",
       {1, 2, 3, 4},
       -3,
       9,
       -1,
       nullptr,
       {0, 0, 0, 0},
       -1,
       -1,
       0,
       "0 set 0 3"},
      {"cut of a host selection outside the data",
       {1, 2, 3, 4},
       6,
       9,
       -1,
       nullptr,
       {1, 2, 3, 4},
       6,
       9,
       -1,
       ""},
      {"insert at the cursor", {1, 2, 3, 4, 5}, -1, -1, 2, "insert 0 9 9", {1, 2, 9, 9, 3}, 2, 3, -1, ""},
      {"insert cut short by the end", {1, 2, 3}, -1, -1, 2, "insert 0 7 8 9", {1, 2, 7}, 2, 2, -1, ""},
      {"another prefix is ignored", {1, 2, 3, 4, 5}, -1, -1, 2, "insert 1 2", {1, 2, 3, 4, 5}, -1, -1, 2, ""},
      {"overwrite writes what fits", {1, 2, 3, 4}, 0, 1, -1, "insert 0 7 8 9", {7, 8, 3, 4}, 0, 1, -1, ""},
      {"overwrite with too few values", {1, 2, 3, 4}, 0, 3, -1, "insert 0 7", {7, 2, 3, 4}, 0, 3, -1, ""},
      {"overwrite of a reversed host selection",
       {1, 2, 3, 4},
       3,
       1,
       -1,
       "insert 0 7 8 9",
       {1, 7, 8, 9},
       3,
       1,
       -1,
       ""},
      {"a click past the end inserts nothing", {1, 2, 3}, -1, -1, 7, "insert 0 5", {1, 2, 3}, -1, -1, 7, ""},
      {"no cursor, no selection", {1, 2, 3}, -1, -1, -1, "insert 0 5", {1, 2, 3}, -1, -1, -1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeSeries s;
    s.samples = c.data;
    // Asks for storage no larger than the data, so that an access past the last frame is not
    // hidden by spare capacity.
    s.samples.shrink_to_fit();
    EditFixture f(s, fakewave::waveTable().head, 200, 100);
    if (c.cursor >= 0) {
      // A click places the cursor, wherever it falls.
      f.view->setSelection({-1, -1}, true);
      // Written directly because the table needs exact indexes, including 7 in a column of three
      // frames. Start and end must be -1 as well, or the paste would overwrite a selection instead
      // of inserting.
      const_cast<WaveSelection &>(f.sel()).cursor = c.cursor;
      const_cast<WaveSelection &>(f.sel()).start = const_cast<WaveSelection &>(f.sel()).end = -1;
    } else {
      f.view->setSelection({c.start, c.end}, true);
    }
    if (c.clip) {
      clip(c.clip);
      EXPECT_TRUE(f.key('v', kCommand, 'v'));
    } else {
      EXPECT_TRUE(f.key('x', kCommand, 'x'));
    }
    // Comparing the whole vector also checks its length, so a paste that made the column grow
    // would fail here.
    EXPECT_EQ(s.samples, c.want);
    EXPECT_EQ(f.sel().start, c.wantStart);
    EXPECT_EQ(f.sel().end, c.wantEnd);
    EXPECT_EQ(f.sel().cursor, c.wantCursor);
    // An empty report text means that no report at all is expected, not a report with empty text.
    EXPECT_EQ(f.l.reports,
              c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report});
    EXPECT_EQ(s.unbracketedWrites, 0) << "every write in a bracket";
    // Sums the calls over all writer kinds. The limit of two is the same for every row, so a
    // writer call for each sample would break it as soon as three samples change.
    int calls = 0;
    for (auto &[name, count] : s.writes) calls += count;
    EXPECT_LE(calls, 2) << "one writer call for many samples";
    EXPECT_EQ(s.depth, 0);
  }
}

// The 9s on either side show that the range is exactly frames 1 to 3, both included. Copying must
// not call any writer.
TEST(WaveEditing, CopyWritesTheSelectedSamples) {
  FakeSeries s;
  s.samples = {9, 0.5f, -0.25f, 1, 9};
  EditFixture f(s, fakewave::waveTable().head, 200, 100);
  f.view->setSelection({1, 3}, true);
  f.key('c', kCommand, 'c');
  EXPECT_EQ(clipboard(), "insert 0 0.5 -0.25 1");
  EXPECT_TRUE(s.writes.empty());
}

// Pixel 50 from the top, or 150 from the left when vertical, is 0.5 in a 200 pixel view. The drag
// covers three frames and falls by 1 in all, so frames 10 to 13 get 0.5, 0.167, -0.167 and -0.5.
TEST(WaveEditing, APenStrokeRampsBetweenItsPointsInBothOrientations) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    FakeSeries s = makeSeries(201, 1, [](int, int) { return 0.0; });
    EditFixture f(s, fakewave::waveTable().head, 200, 200, vertical);
    // From frame 10 at value 0.5 to frame 13 at value -0.5 (pixel 50 and 150 across).
    auto point = [&](int d, int across) { return vertical ? std::pair{across, d} : std::pair{d, across}; };
    auto [x0, y0] = point(10, vertical ? 150 : 50);
    auto [x1, y1] = point(13, vertical ? 50 : 150);
    f.view->addToLocation(x0, y0, false);
    EXPECT_TRUE(f.view->isDrawing());
    EXPECT_NEAR(s.at(10, 0), 0.5f, 1e-6);
    // The drag is given as the press point and the distance moved from it, not as a second point.
    f.view->dragWithCommand(x0, y0, x1 - x0, y1 - y0);
    for (int i = 10; i <= 13; ++i) EXPECT_NEAR(s.at(i, 0), 0.5f - (i - 10) / 3.0f, 1e-5) << "frame " << i;
    EXPECT_EQ(s.at(14, 0), 0.0f);
    f.view->endDrawing();
    // The press reports its one frame, and the drag reports the whole ramp including the frame
    // where it started.
    EXPECT_EQ(f.l.reports, (std::vector<std::string>{"0 set 10 10", "0 set 10 13"}));
    // Past either end and above the bounds: held to the data and to the bounds.
    f.view->addToLocation(vertical ? -40 : 190, vertical ? 190 : -40, false);
    f.view->dragWithCommand(vertical ? -40 : 190, vertical ? 190 : -40, vertical ? 0 : 500,
                            vertical ? 500 : 0);
    // 190 + 500 is far past the data, so the last frame, 200, takes the value. Pixel -40 lies
    // above the view when horizontal and so gives the upper bound, but left of it when vertical,
    // which gives the lower one.
    EXPECT_EQ(s.at(200, 0), vertical ? -1.0f : 1.0f);
    EXPECT_EQ(s.unbracketedWrites, 0);
  }
}

// Each kind of edit must close its write bracket before it reports, because the listener runs the
// answer inside the report call. The answer writes frame 0, which none of the three edits touches,
// so its value is still there at the end.
TEST(WaveEditing, AReportAnsweredByAnEditOfTheSameDataDoesNotHang) {
  FakeSeries s = makeSeries(101, 1, [](int, int) { return 0.0; });
  EditFixture f(s, fakewave::waveTable().head, 100, 100);
  _zenkGuiInterfaceWave &t = fakewave::waveTable();
  // An answer that takes the data's write bracket: it would wait forever for a held lock.
  f.l.answer = [&] {
    t.head.begin_edit(&s, nullptr);
    t.set(&s, nullptr, 0, 0, 0.25);
    t.head.end_edit(&s, nullptr);
  };
  f.view->setSelection({2, 4}, true);
  f.key('x', kCommand, 'x');
  EXPECT_EQ(f.l.depthAtReport, 0) << "nothing is locked while reporting";
  f.view->addToLocation(50, 50, false);
  EXPECT_EQ(f.l.depthAtReport, 0);
  // The cut cleared the selection, so it has to be set again before the value key can act on it.
  f.view->setSelection({2, 4}, true);
  f.key(juce::KeyPress::upKey, kCommand);
  EXPECT_EQ(f.l.depthAtReport, 0);
  EXPECT_EQ(f.l.reports.size(), 3u);
  EXPECT_EQ(s.at(0, 0), 0.25f);
}

// ---- Several waves ---------------------------------------------------------------------------

TEST(MultiwaveEditing, APressPicksTheWaveOfItsLane) {
  struct Case {
    const char *what;
    bool vertical, superposed;
    int x, y;
    int want;  // the foremost wave after the press; -1 unchanged (it starts at 2)
  } cases[] = {
      {"juxtaposed, middle lane", false, false, 40, 150, 1},
      {"juxtaposed, top lane", false, false, 40, 10, 0},
      {"juxtaposed, past the last whole lane", false, false, 40, 299, 2},
      {"vertical, right lane is the first", true, false, 250, 40, 0},
      {"vertical, left lane", true, false, 10, 40, 2},
      {"superposed, near 0.5", false, true, 40, 75, 0},
      {"superposed, near -0.5", false, true, 40, 225, 1},
      {"superposed, between", false, true, 40, 150, -1},
      {"superposed, left of the data", false, true, -10, 75, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeSeries s = makeSeries(301, 3, [](int, int k) { return k == 0 ? 0.5 : k == 1 ? -0.5 : 0.9; });
    EditFixture f(s, fakewave::multiwaveTable().head, 300, 300, c.vertical);
    if (c.superposed) f.view->setViewLayout("superposed");
    f.view->viewForemost = 2;
    f.view->startDragging(c.x, c.y, 0, 0, false, false);
    EXPECT_EQ(f.view->viewForemost, c.want < 0 ? 2 : c.want);
    // The cursor is not held to the data. In the last case the press at x -10 must leave a cursor
    // that maps back to pixel -10, even though no wave is picked there.
    EXPECT_EQ(f.base().pixelOfSample(f.sel().cursor), c.vertical ? c.y : c.x)
        << "the selection starts at the sample drawn at the press";
  }
}

TEST(MultiwaveEditing, ClipboardWorksOnWholeFrames) {
  // Each value shows where it came from: the tens give the wave and the rest the frame, so frame 4
  // is 14 in wave 0 and 24 in wave 1.
  auto value = [](int i, int k) { return (k + 1) * 10 + i; };
  {
    SCOPED_TRACE("copy frames 4 and 5 of two waves");
    FakeSeries s = makeSeries(20, 2, value);
    EditFixture f(s, fakewave::multiwaveTable().head, 200, 100);
    f.view->setSelection({4, 5}, true);
    f.key('c', kCommand, 'c');
    EXPECT_EQ(clipboard(), "insert 0 14 24 15 25");
  }
  // Two waves take two numbers a frame. Six numbers fill frames 10 to 12, and with seven the last
  // one is dropped because it does not make a whole frame, so both texts must give the same
  // result.
  for (const char *text : {"insert 0 1 2 3 4 5 6", "insert 0 1 2 3 4 5 6 7"}) {
    SCOPED_TRACE(text);
    FakeSeries s = makeSeries(20, 2, value);
    EditFixture f(s, fakewave::multiwaveTable().head, 200, 100);
    const_cast<WaveSelection &>(f.sel()).cursor = 10;
    clip(text);
    f.key('v', kCommand, 'v');
    EXPECT_EQ(f.view->getSelection(), juce::Array<int>({10, 12}));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(s.at(10 + i, 0), float(2 * i + 1));
      EXPECT_EQ(s.at(10 + i, 1), float(2 * i + 2));
    }
    // The old frame 10, whose wave 0 value was 20, now stands after the three new frames; the tail
    // is moved by one call for both waves.
    EXPECT_EQ(s.at(13, 0), 20.0f) << "the frames after moved on";
    EXPECT_EQ(s.writes["shift_data"], 1);
  }
  {
    SCOPED_TRACE("cut frames 2 to 3 of three waves");
    FakeSeries s = makeSeries(6, 3, value);
    EditFixture f(s, fakewave::multiwaveTable().head, 200, 100);
    // The foremost wave only names the wave in the report. The cut itself takes frames out of all
    // three waves, so that they stay aligned.
    f.view->viewForemost = 1;
    f.view->setSelection({2, 3}, true);
    f.key('x', kCommand, 'x');
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(s.at(2, k), float(value(4, k)));
      EXPECT_EQ(s.at(4, k), 0.0f);
      EXPECT_EQ(s.at(5, k), 0.0f);
    }
    // A multi-wave report has the wave after "set": view 0, wave 1, frames 2 to 3.
    EXPECT_EQ(f.l.reports, std::vector<std::string>{"0 set 1 2 3"});
  }
}

// The press both picks the wave and writes it. y 125 is 25 pixels into a lane of 100, so the value
// is 1 - 2 * 25 / 100 = 0.5, and only wave 1 changes.
TEST(MultiwaveEditing, ThePenWritesTheForemostWaveInsideItsLane) {
  FakeSeries s = makeSeries(201, 2, [](int, int) { return 0.0; });
  EditFixture f(s, fakewave::multiwaveTable().head, 200, 200);
  // Lane 1 spans 100..199; its middle (150) is 0 and 125 is 0.5.
  f.view->addToLocation(20, 125, false);
  EXPECT_EQ(f.view->viewForemost, 1);
  EXPECT_NEAR(s.at(20, 1), 0.5f, 1e-6);
  EXPECT_EQ(s.at(20, 0), 0.0f);
  EXPECT_EQ(f.l.reports, std::vector<std::string>{"0 set 1 20 20"});
  // A foremost wave that names no wave is not written.
  f.view->viewForemost = 7;
  f.view->dragWithCommand(30, 125, 0, 0);
  // Lanes narrower than a pixel: nothing.
  FakeSeries many = makeSeries(50, 300, [](int, int) { return 0.0; });
  EditFixture g(many, fakewave::multiwaveTable().head, 200, 200);
  g.view->addToLocation(20, 100, false);
  EXPECT_TRUE(many.writes.empty());
  // Still the single call of the first press: the drag with foremost wave 7 has written nothing.
  EXPECT_EQ(s.writes["interpolate"], 1);
}

TEST(MultiwaveEditing, KeysAcrossTheDomainChangeTheForemostWave) {
  FakeSeries s = makeSeries(201, 4, [](int, int) { return 0.0; });
  EditFixture f(s, fakewave::multiwaveTable().head, 200, 200);
  struct Case {
    // The foremost wave stops at both ends instead of wrapping: down from 3 stays 3 and up from 0
    // stays 0. The key is consumed all the same.
    int from, code, want;
  } cases[] = {{3, juce::KeyPress::downKey, 3},
               {0, juce::KeyPress::upKey, 0},
               {1, juce::KeyPress::downKey, 2},
               {2, juce::KeyPress::upKey, 1}};
  for (const Case &c : cases) {
    f.view->viewForemost = c.from;
    EXPECT_TRUE(f.key(c.code, 0));
    EXPECT_EQ(f.view->viewForemost, c.want) << "from " << c.from;
  }
  // At one pixel a frame the selection keys still move one frame; command-up writes the foremost wave.
  f.view->viewForemost = 2;
  f.view->setSelection({10, 20}, true);
  f.key(juce::KeyPress::rightKey, 0);
  EXPECT_EQ(f.view->getSelection(), juce::Array<int>({10, 21}));
  f.key(juce::KeyPress::upKey, kCommand);
  // The step is 2 / 200 = 0.01, a pixel of the whole view's height and not of the 50 pixel lane,
  // which would give 0.04.
  EXPECT_NEAR(s.at(15, 2), 0.01f, 1e-6);
  EXPECT_EQ(s.at(15, 1), 0.0f);
  EXPECT_EQ(f.l.reports, std::vector<std::string>{"0 set 2 10 21"});
}

// Values grow to the right inside each 100 pixel lane: 25 pixels in gives -1 + 2 * 25 / 100 =
// -0.5, and x 175, 75 pixels into the right lane, gives 0.5.
TEST(MultiwaveEditing, VerticalLanesCountFromTheRightForThePen) {
  FakeSeries s = makeSeries(201, 2, [](int, int) { return 0.0; });
  EditFixture f(s, fakewave::multiwaveTable().head, 200, 200, true);
  // The left lane (0..99) shows wave 1; 25 pixels into it is -0.5.
  f.view->addToLocation(25, 20, false);
  EXPECT_EQ(f.view->viewForemost, 1);
  EXPECT_NEAR(s.at(20, 1), -0.5f, 1e-6);
  EXPECT_EQ(s.at(20, 0), 0.0f);
  // The right lane shows wave 0.
  f.view->addToLocation(175, 30, false);
  EXPECT_EQ(f.view->viewForemost, 0);
  EXPECT_NEAR(s.at(30, 0), 0.5f, 1e-6);
}

// Samples are stored frame by frame, so frame 2 of two waves begins at index 4. The selection has
// room for 2 * 2 = 4 numbers; the fifth is dropped, and frame 4 at indexes 8 and 9 stays zero.
TEST(MultiwaveEditing, PastingOverASelectionFillsWholeFramesInWaveOrder) {
  FakeSeries s = makeSeries(10, 2, [](int, int) { return 0.0; });
  EditFixture f(s, fakewave::multiwaveTable().head, 200, 100);
  f.view->setSelection({2, 3}, true);
  clip("insert 0 1 2 3 4 5");
  f.key('v', kCommand, 'v');
  EXPECT_EQ(std::vector<float>(s.samples.begin() + 4, s.samples.begin() + 10),
            (std::vector<float>{1, 2, 3, 4, 0, 0}));
  EXPECT_EQ(f.view->getSelection(), juce::Array<int>({2, 3})) << "the selection stays";
  EXPECT_LE(s.writes["set"], 1);
  EXPECT_EQ(s.unbracketedWrites, 0);
}
