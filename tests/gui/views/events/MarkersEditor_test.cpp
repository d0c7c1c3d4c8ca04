// The markers view's model: construction through the container, the column model and its
// configuration text, view values, the visible range and the hit test.
#include "MarkersEditor.h"

#include "markerstest.h"

TEST_F(MarkersFixture, TheContainerMakesAMarkersViewWithItsDefaults) {
  track.put(100.0, "a", -1.0f, 50.0f);
  track.put(400.0, "b", -1.0f, 30.0f, 80.0f);
  MarkersEditor &v = make();
  EXPECT_EQ(v.title, "markers");
  EXPECT_EQ(v.getViewName(), "markers");
  EXPECT_EQ(v.getParameterColumnIndexes(), juce::Array<int>({0, 1, 1, 2}));
  EXPECT_EQ(v.getParameterColumnNames(), juce::StringArray({"cue", "label", "duration", "offset"}));
  // The end of the last marker is its time plus the larger of its duration and offset.
  EXPECT_FLOAT_EQ(v.getOriginalLength(), 480.0f);
  EXPECT_FLOAT_EQ(v.getOriginalHMin(), 100.0f);
  EXPECT_FALSE(v.hasRangeRuler());
  EXPECT_FALSE(v.keyStateChanged(true));
  EXPECT_EQ(v.getChangedProperties(), juce::StringArray());
  EXPECT_EQ(track.badReads, 0);
}

TEST_F(MarkersFixture, AnEmptyTrackMeasuresOneAndHitsNothing) {
  MarkersEditor &v = make();
  EXPECT_FLOAT_EQ(v.getOriginalLength(), 1.0f);
  EXPECT_FLOAT_EQ(v.getOriginalHMin(), 0.0f);
  for (int p : {0, 1, 500, 999}) EXPECT_EQ(v.markersGetIndexAt(p), -1);
}

TEST_F(MarkersFixture, ConfigurationTextWithDefaults) {
  MarkersEditor &v = make();
  EXPECT_EQ(v.getConfigAsString(true),
            "interface markers, bgcolor 255 255 255 1, fgcolor 0 0 0 1, paramcols cue label duration offset, "
            "thickness 1, visible 1, fontsize 10");
  EXPECT_TRUE(v.getConfigAsString(false).startsWith("bgcolor 255 255 255 1, fgcolor"));
}

TEST_F(MarkersFixture, ColumnNamesAndNumbersBindTheFourFields) {
  struct Case {
    juce::StringArray names;
    juce::Array<int> indexes;
    juce::Array<int> columns;
    juce::String configured;
  } cases[] = {
      // A cue bound by number is written as its number, so that the binding survives a save.
      {{"-", "label"}, {2, -1}, {2, 1, -1, -1}, "paramcols 2 label - -"},
      {{"offset", "label", "cue", "duration"}, {}, {2, 1, 0, 1}, "paramcols offset label cue duration"},
      {{"nothere"}, {}, {-1, -1, -1, -1}, "paramcols nothere - - -"},
      {{"-", "-", "-"}, {}, {0, 0, 0, -1}, "paramcols 0 0 0 -"},
      {{"cue", "label", "duration", "offset", "extra"},
       {},
       {0, 1, 1, 2},
       "paramcols cue label duration offset"},
      // Names that would not read back whole are quoted.
      {{"my cue", "a,b"}, {}, {-1, 1, -1, -1}, "paramcols \"my cue\" \"a,b\" - -"},
      {{"-", "label", "-", "-"}, {-1, -1, -1, -1}, {-1, 1, -1, -1}, "paramcols - label - -"},
  };
  MarkersEditor &v = make();
  for (const Case &c : cases) {
    v.setParameterColumnNames({"cue", "label", "duration", "offset"}, {});
    v.setParameterColumnNames(c.names, c.indexes);
    EXPECT_EQ(v.getParameterColumnIndexes(), c.columns) << c.names.joinIntoString("/");
    EXPECT_TRUE(v.getConfigAsString(false).contains(c.configured)) << v.getConfigAsString(false);
    EXPECT_TRUE(v.contentDirty);
  }
  // An empty list changes nothing.
  v.setParameterColumnNames({"cue"}, {});
  v.setParameterColumnNames({}, {});
  EXPECT_EQ(v.getParameterColumnIndexes(), juce::Array<int>({0, -1, -1, -1}));
}

TEST_F(MarkersFixture, ThicknessAndFontSize) {
  MarkersEditor &v = make();
  v.contentDirty = false;
  v.setLineThickness(1);  // unchanged: no refresh
  EXPECT_FALSE(v.contentDirty);
  v.setLineThickness(0);
  EXPECT_EQ(v.lineThickness, 1);
  v.setLineThickness(3);
  EXPECT_EQ(v.lineThickness, 3);
  EXPECT_TRUE(v.contentDirty);
  v.backgroundDirty = false;
  v.setFontSize(10);
  EXPECT_FALSE(v.backgroundDirty);
  v.setFontSize(14);
  EXPECT_FLOAT_EQ(v.markersFont.getHeight(), 14.0f);
  EXPECT_TRUE(v.backgroundDirty);
  EXPECT_TRUE(v.getConfigAsString(false).endsWith("thickness 3, visible 1, fontsize 14"));
}

namespace {
EditorAtom S(const char *s) { return EditorAtom::fromString(s); }
EditorAtom I(int i) { return EditorAtom::fromInt(i); }
EditorAtom F(double f) { return EditorAtom::fromFloat(f); }
}  // namespace

TEST_F(MarkersFixture, SetViewValuesTakesWellTypedPairsOnly) {
  for (double t : {0.0, 100.0, 200.0, 300.0}) track.put(t, "m");
  MarkersEditor &v = make();
  std::vector<EditorAtom> cue{S("cue"), I(2), F(1.5), I(3)};  // the unpaired last atom is ignored
  v.setViewValues(int(cue.size()), cue.data());
  EXPECT_FLOAT_EQ(float(track.value(2, 0, 0)), 1.5f);
  std::vector<EditorAtom> wrong{S("cue"), I(2), I(1)};  // an int value: the pair is skipped
  v.setViewValues(int(wrong.size()), wrong.data());
  EXPECT_FLOAT_EQ(float(track.value(2, 0, 0)), 1.5f);
  std::vector<EditorAtom> labels{S("label"), I(1), S("verse two"), F(0), S("x"), I(99), S("beyond")};
  v.setViewValues(int(labels.size()), labels.data());
  EXPECT_EQ(track.markers[1].label, "verse two");
  std::vector<EditorAtom> duration{S("duration"), I(0), F(0.1), S("offset")};
  v.setViewValues(int(duration.size()), duration.data());
  EXPECT_FLOAT_EQ(float(track.value(0, 1, 0)), 0.1f);
  std::vector<EditorAtom> unknown{S("pitch"), I(0), F(60.0)};
  v.setViewValues(int(unknown.size()), unknown.data());
  EXPECT_EQ(track.badWrites, 0);
  EXPECT_TRUE(listener.reports.empty()) << "view values are not reported";
}

TEST_F(MarkersFixture, MovePairsActOnTheTrackAsTheEarlierPairsLeftIt) {
  for (double t : {0.0, 100.0, 200.0}) track.put(t);
  MarkersEditor &v = make();
  v.setSelection({0}, false);
  // Marker 0 goes to 500 (now last), then the marker now at index 1 (was 200) goes to 20.
  std::vector<EditorAtom> moves{I(0), F(500.0), I(1), F(20.0), I(7), F(1.0), F(3.0)};
  v.setViewValues(int(moves.size()), moves.data());
  EXPECT_EQ(track.times(), (std::vector<double>{20.0, 100.0, 500.0}));
  EXPECT_EQ(selection(), std::vector<int>{2}) << "the selection follows its marker";
}

TEST_F(MarkersFixture, AddAndDeleteViewValues) {
  for (double t : {0.0, 100.0, 200.0, 300.0, 400.0}) track.put(t);
  MarkersEditor &v = make();
  std::vector<EditorAtom> add{F(150.0), I(3), S("x"), F(50.0)};
  v.addViewValues(int(add.size()), add.data());
  EXPECT_EQ(track.times(), (std::vector<double>{0, 50, 100, 150, 200, 300, 400}));
  EXPECT_EQ(track.value(1, 0, 0), -1.0) << "a new marker has cue -1";
  // Each listed marker goes once, whatever the order and repeats; bad atoms are skipped.
  std::vector<EditorAtom> del{I(3), I(1), I(3), I(-1), F(2.0), I(70)};
  track.removeCalls = track.removeRunCalls = 0;
  v.deleteViewValues(int(del.size()), del.data());
  EXPECT_EQ(track.times(), (std::vector<double>{0, 100, 200, 300, 400}));
  EXPECT_EQ(track.removeRunCalls, 2) << "one call per run of neighbouring markers";
  EXPECT_EQ(track.removeCalls, 0);
  // Neighbours go in one run.
  std::vector<EditorAtom> pair{I(2), I(1)};
  v.deleteViewValues(int(pair.size()), pair.data());
  EXPECT_EQ(track.times(), (std::vector<double>{0, 300, 400}));
  EXPECT_EQ(track.removeRunCalls, 3);
  EXPECT_EQ(track.badWrites, 0);
}

TEST_F(MarkersFixture, HitTestAroundOneMarker) {
  track.put(500.0);
  MarkersEditor &v = make();
  // Measured one pixel to the left of the press: the marker answers from 2 before to 3 after.
  for (int p = 490; p <= 510; ++p)
    EXPECT_EQ(v.markersGetIndexAt(p), p >= 498 && p <= 503 ? 0 : -1) << "pixel " << p;
}

TEST_F(MarkersFixture, HitTestReachesOverDurationsAndNegativeOffsets) {
  track.put(100.0, "", -1.0f, 50.0f);         // duration 50: hit up to 150 + 3 (measured at 153)
  track.put(400.0, "", -1.0f, 0.0f, -40.0f);  // negative offset: hit from 360 to 400
  MarkersEditor &v = make();
  struct Case {
    int pixel, index;
  } cases[] = {{98, 0},   {120, 0}, {153, 0}, {154, -1}, {200, -1},
               {340, -1}, {365, 1}, {390, 1}, {403, 1},  {404, -1}};
  for (const Case &c : cases) EXPECT_EQ(v.markersGetIndexAt(c.pixel), c.index) << "pixel " << c.pixel;
}

// A long marker that starts well before the window still reaches into it, though other markers lie
// between it and the window's left edge; a long negative offset from beyond the right edge too.
TEST_F(MarkersFixture, HitTestReachesIntoTheWindowFromMarkersOutsideIt) {
  track.put(100.0, "", -1.0f, 800.0f);  // 100 .. 900
  track.put(300.0);
  track.put(400.0);
  track.put(1600.0);
  track.put(1700.0);
  track.put(2000.0, "", -1.0f, 0.0f, -1200.0f);  // 800 .. 2000
  track.put(2100.0);
  MarkersEditor &v = make();
  mapDomain(1000.0f, 1.0f, -500.0f);  // the view shows 500 .. 1500 ms
  struct Case {
    int pixel, index;
  } cases[] = {{100, 0}, {300, 0}, {399, 0}, {450, 5}, {900, 5}};
  for (const Case &c : cases) EXPECT_EQ(v.markersGetIndexAt(c.pixel), c.index) << "pixel " << c.pixel;
}

TEST_F(MarkersFixture, HitTestFollowsTheZoomAndTheOrientation) {
  for (double t : {100.0, 200.0}) track.put(t);
  MarkersEditor &v = make(1000, 500);
  mapDomain(1000.0f, 2.0f);  // two pixels a ms
  EXPECT_EQ(v.markersGetIndexAt(400), 1);
  EXPECT_EQ(v.markersGetIndexAt(300), -1);
  container.orientation = EditorContainer::vertical;
  mapDomain(1000.0f, 1.0f);  // 500 pixels down for 1000 ms
  EXPECT_EQ(v.markersGetIndexAt(51), 0);
  EXPECT_EQ(v.markersGetIndexAt(100), 1);
  EXPECT_EQ(v.markersGetIndexAt(75), -1);
}

TEST_F(MarkersFixture, MarkersAtHalfPixelsRoundUp) {
  MarkersEditor &v = make(1000, 100);
  mapDomain(2000.0f);  // half a pixel a ms
  EXPECT_EQ(v.editorGetX(19.0), 10);
  EXPECT_EQ(v.editorGetY(0.5), 50) << "the range axis across";
}
