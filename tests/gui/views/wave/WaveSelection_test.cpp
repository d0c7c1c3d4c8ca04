// The waveform selection and clipboard text as tables: presses, drags, arrow keys, clipping of a
// selection the host set, and the sample text written and read.
#include "WaveSelection.h"

#include <gtest/gtest.h>

#include "WaveClipText.h"

namespace {

// Frame numbers as a WaveSelection holds them. Equal start and end mean an empty selection, the
// largest valid end is n - 1, and a cursor of -1 means no cursor, as after a drag.
struct Range {
  int start, end, cursor;
};

// The checks are non-fatal, so one failure still reports the other two fields. Failures are
// located in this helper, so the caller's SCOPED_TRACE is what tells which case broke.
void expectRange(const WaveSelection &s, Range r) {
  EXPECT_EQ(s.start, r.start);
  EXPECT_EQ(s.end, r.end);
  EXPECT_EQ(s.cursor, r.cursor);
}

}  // namespace

// The steps of a case run on one selection, so a drag depends on the press before it. Press 40,
// drag to 10, drag to 55 gives 10..40 and then 40..55: the pressed frame stays fixed while the
// other end crosses it. With shift, the end farther from the press stays fixed: in 10..20 a press
// at 12 is 2 from the start and 8 from the end, so 20 stays.
TEST(WaveSelection, PressesAndDrags) {
  constexpr int n = 100;
  // Each step: press (with shift or not) or drag to a frame; the range after it.
  struct Step {
    char kind;  // 'p' press, 's' shift press, 'd' drag
    // A fraction of a frame is dropped, 40.7 giving 40. The drag to -3e9 lies below the range of a
    // 32-bit int, so converting it before limiting it would be undefined.
    double at;
    Range after;
  };
  struct Case {
    const char *what;
    Range before;
    std::vector<Step> steps;
  } cases[] = {
      {"a plain click leaves the cursor and an empty selection", {-1, -1, -1}, {{'p', 40.7, {40, 40, 40}}}},
      {"drag back then past the press",
       {-1, -1, -1},
       {{'p', 40, {40, 40, 40}}, {'d', 10, {10, 40, -1}}, {'d', 55, {40, 55, -1}}}},
      {"shift-click nearer the start moves it", {10, 20, -1}, {{'s', 12, {12, 20, -1}}}},
      {"shift-click at equal distance moves the end", {10, 20, -1}, {{'s', 15, {10, 15, -1}}}},
      {"shift-click beyond the end", {10, 20, -1}, {{'s', 25, {10, 25, -1}}}},
      {"shift-drag of the start past the end turns it round",
       {10, 20, -1},
       {{'s', 12, {12, 20, -1}}, {'d', 30, {20, 30, -1}}, {'d', 5, {5, 20, -1}}}},
      {"shift-click with an empty selection starts one, no cursor", {30, 30, 30}, {{'s', 50, {50, 50, -1}}}},
      {"drags past either end stop at the data",
       {-1, -1, -1},
       {{'p', 50, {50, 50, 50}}, {'d', 1e6, {50, 99, -1}}, {'d', -3e9, {0, 50, -1}}}},
      {"a press past the end drags within the data",
       {-1, -1, -1},
       {{'p', 150, {150, 150, 150}}, {'d', 90, {90, 99, -1}}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WaveSelection s;
    // Setting the fields directly stands for a selection that no press made. A shift press must
    // then work from start and end alone.
    s.start = c.before.start;
    s.end = c.before.end;
    s.cursor = c.before.cursor;
    for (const Step &st : c.steps) {
      if (st.kind == 'd')
        s.drag(st.at, n);
      else
        s.press(st.at, n, st.kind == 's');
      expectRange(s, st.after);
    }
  }
}

TEST(WaveSelection, ArrowKeys) {
  // `perFrame` pixels per frame; pixel(i) = i x perFrame, frame(p) = p / perFrame.
  struct Case {
    const char *what;
    int start, end, n, perFrame;
    bool forward, alt, ctrl;
    // Step size, equal to the frames moved at one pixel per frame. At three pixels a frame, one
    // pixel on from frame 20 is 61 / 3 = 20.33, yet the end must reach 21, or the key would seem
    // dead.
    int k;
    int wantStart, wantEnd;
  } cases[] = {
      {"shift-right extends by five", 10, 20, 100, 1, true, false, false, 5, 10, 25},
      {"alt-shift-right moves", 10, 20, 100, 1, true, true, false, 5, 15, 25},
      {"ctrl-shift-right shrinks from the start", 10, 20, 100, 1, true, false, true, 5, 15, 20},
      {"alt-right at the end keeps the length", 90, 98, 100, 1, true, true, false, 5, 91, 99},
      {"left extends back", 10, 20, 100, 1, false, false, false, 1, 9, 20},
      {"alt-left stops at 0 keeping the length", 2, 6, 100, 1, false, true, false, 5, 0, 4},
      {"ctrl-left shrinks from the end", 10, 20, 100, 1, false, false, true, 5, 10, 15},
      {"at three pixels a frame a key still moves one frame", 10, 20, 100, 3, true, false, false, 1, 10, 21},
      {"back at three pixels a frame", 10, 20, 100, 3, false, false, false, 1, 9, 20},
      {"ctrl never empties the range", 10, 11, 100, 3, true, false, true, 1, 10, 11},
      {"extend forward stops at the last frame", 10, 98, 100, 1, true, false, false, 5, 10, 99},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WaveSelection s;
    s.start = c.start;
    s.end = c.end;
    const int per = c.perFrame;
    EXPECT_TRUE(s.arrow(
        c.forward, c.alt, c.ctrl, c.k, c.n, [per](double i) { return int(i * per); },
        [per](double p) { return p / per; }));
    EXPECT_EQ(s.start, c.wantStart);
    EXPECT_EQ(s.end, c.wantEnd);
  }
  // Equal ends leave nothing to move, so the key is reported as not handled.
  WaveSelection empty;
  empty.start = empty.end = 5;
  EXPECT_FALSE(empty.arrow(
      true, false, false, 1, 100, [](double i) { return int(i); }, [](double p) { return p; }))
      << "an empty selection does not move";
  EXPECT_EQ(empty.end, 5);
}

TEST(WaveSelection, AHostSelectionIsClippedToTheDataForEdits) {
  struct Case {
    // The ends may come reversed, as 7..2 giving 2..7, or so far apart that end - start overflows
    // an int, as in the last row.
    int start, end, n;
    bool any;
    int from, to;
  } cases[] = {
      {-5, 3, 10, true, 0, 3},   {8, 20, 10, true, 8, 9},   {7, 2, 10, true, 2, 7},
      {20, 30, 10, false, 0, 0}, {-1, -1, 10, false, 0, 0}, {4, 4, 10, false, 0, 0},
      {-9, -3, 10, false, 0, 0}, {0, 5, 0, false, 0, 0},    {-2147483647, 2147483647, 3, true, 0, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end));
    WaveSelection s;
    s.start = c.start;
    s.end = c.end;
    // No row expects -7, so an output left unwritten shows up. The outputs are compared just where
    // something is selected.
    int from = -7, to = -7;
    ASSERT_EQ(s.clipped(c.n, &from, &to), c.any);
    if (c.any) {
      EXPECT_EQ(from, c.from);
      EXPECT_EQ(to, c.to);
    }
  }
}

TEST(WaveClipText, WrittenFrameByFrameAndReadWithItsPrefixOnly) {
  const float one[] = {0.5f, -0.25f, 1.0f, 0.1f};
  // After the samples come the frames to write, the waves per frame and the values from one frame
  // to the next.
  EXPECT_EQ(WaveClipText::write(one, 3, 1, 1), "insert 0 0.5 -0.25 1");
  EXPECT_EQ(WaveClipText::write(one, 1, 1, 1), "insert 0 0.5");
  EXPECT_EQ(WaveClipText::write(one + 3, 1, 1, 1), "insert 0 0.100000001") << "%.9g of the float";
  // Two waves in frames of three values: wave 0 and 1 of each frame.
  const float frames[] = {1, 2, 9, 3, 4, 9};
  // The step of three skips the 9 that closes each frame.
  EXPECT_EQ(WaveClipText::write(frames, 2, 2, 3), "insert 0 1 2 3 4");

  struct Case {
    const char *text;
    bool accepted;
    // Two blanks in a row enclose an empty token that reads as 0, so "1  x 2" gives 1, 0, 0, 2,
    // while a single trailing blank adds nothing.
    std::vector<double> values;
  } cases[] = {{"insert 0 9 9", true, {9, 9}},
               {"insert 1 2", false, {}},
               {"Insert 0 1", false, {}},
               {"insert 0", true, {}},
               {"insert 0 ", true, {}},
               {"insert 0 1  x 2", true, {1, 0, 0, 2}},
               {"insert 0 -0.25 1e3 ", true, {-0.25, 1000}},
               // A token ends at a blank only: other white space belongs to it and reads as the
               // number's leading space; a lone tab is an empty number, not the one after it.
               {"insert 0 \t5 7\n", true, {5, 7}},
               {"insert 0 \t 3", true, {0, 3}},
               {"insert 0 1e 2e-1 +4 - .5", true, {1, 0.2, 4, 0, 0.5}},
               // The character after the prefix is dropped whatever its width.
               {"insert 0\xc3\xa9"
                "1 2",
                true,
                {1, 2}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<double> values;
    // Decoding as UTF-8 makes the two bytes C3 A9 one character, so dropping one character after
    // the prefix leaves "1 2".
    EXPECT_EQ(WaveClipText::parse(juce::String(juce::CharPointer_UTF8(c.text)), values), c.accepted);
    EXPECT_EQ(values, c.values);
  }
}
