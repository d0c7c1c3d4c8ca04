// How the score view paints: the staves or piano-roll background and its ruler (clefs and staves,
// or a keyboard), a cached note layer and a cached fill, composed with the foremost frame, the
// overlay of the gesture under way and the container's region selection.
#include <cmath>

#include "EditorContainer.h"
#include "ScoreEditor.h"
#include "ScoreGlyphs.h"
#include "ZenkGuiInterfaceScore.h"

namespace {

// The staff layout: ledger groups, staves and the middle-C line, in drawing order, each with the
// pitches it serves and its first line (lines lie 8 pixels apart; line 19 is middle C).
struct StaffElement {
  // A ledger group is four faint lines, a staff five strong ones, and middleC a single faint line.
  enum Kind { ledger, staff, middleC } kind;
  // `firstLine` is the lowest line of the element; further lines count upward from it. The pitch
  // range includes both ends.
  int lo, hi, firstLine;
  bool bassClef;
};
const StaffElement staffLayout[] = {
    {StaffElement::ledger, 10, 18, 4, false},    {StaffElement::staff, 0, 9, 0, true},
    {StaffElement::ledger, 34, 42, 11, false},   {StaffElement::staff, 19, 33, 7, true},
    {StaffElement::middleC, 58, 62, 19, false},  {StaffElement::staff, 43, 57, 14, true},
    {StaffElement::ledger, 79, 86, 24, false},   {StaffElement::staff, 63, 78, 20, false},
    {StaffElement::ledger, 103, 110, 31, false}, {StaffElement::staff, 87, 102, 27, false},
    {StaffElement::staff, 111, 127, 34, false},
};

}  // namespace

// ---- Lines -----------------------------------------------------------------------------------

void ScoreEditor::rowLine(juce::Graphics &g, int at, int from, int to) {
  // The ends may come in either order, and the far end is left out: from 7 to 35 covers 7 .. 34.
  const int a = juce::jmin(from, to), length = std::abs(to - from);
  if (isVertical())
    g.fillRect(at, a, 1, length);
  else
    g.fillRect(a, at, length, 1);
}

void ScoreEditor::barLine(juce::Graphics &g, int along, int from, int to) {
  // The extra pixel includes both ends, so a bar between staff lines at 208 and 176 is 33 pixels
  // long and covers both lines.
  const int a = juce::jmin(from, to), length = std::abs(to - from) + 1;
  if (isVertical())
    g.fillRect(a, along, length, 1);
  else
    g.fillRect(along, a, 1, length);
}

// ---- Staves ----------------------------------------------------------------------------------

namespace {

// A bound as a whole pitch; bounds that are no number or far off stop where no line can show.
int wholeBound(float v) { return std::isfinite(v) ? int(juce::jlimit(-1000.0f, 1127.0f, v)) : 0; }

// Bounds that were set by hand or reset hide nothing. Fitted bounds 58 .. 78 keep the middle-C
// line and the staff 63 .. 78 but drop the staff 43 .. 57.
bool elementShown(const StaffElement &e, bool fitted, int lo, int hi) {
  return !fitted || (e.lo <= hi && e.hi >= lo);
}

}  // namespace

void ScoreEditor::drawBlackStaff(juce::Graphics &g, int lineIndex, int from, int to, int offs, bool bassClef,
                                 bool withClef) {
  const bool vertical = isVertical();
  // The staff's lowest line, across the time axis.
  const int y0 = 320 - 8 * lineIndex - offs;
  // The mirrored base and the sign of `up` let the code below work from the lowest line toward
  // higher pitches in both orientations.
  const int base = vertical ? getWidth() - y0 : y0;
  const int up = vertical ? 8 : -8;
  g.setColour(foregroundColour);
  for (int k = 0; k < 5; ++k) rowLine(g, base + up * k, from, to);
  // The view's background stops here; the ruler goes on to draw the clef and the bars.
  if (!withClef) return;
  // drawImageAt places a glyph by its top left corner, so the turned images need offsets of their
  // own.
  if (vertical) {
    if (bassClef)
      g.drawImageAt(glyph(ScoreGlyphs::bass), base + 6, from + 5, false);
    else
      g.drawImageAt(glyph(ScoreGlyphs::treble), base - 12, from + 3, false);
  } else {
    if (bassClef)
      g.drawImageAt(glyph(ScoreGlyphs::bass), from + 5, base - 32, false);
    else
      g.drawImageAt(glyph(ScoreGlyphs::treble), from + 4, base - 43, false);
  }
  g.setColour(foregroundColour);
  barLine(g, from, base, base + 4 * up);
  g.setColour(shadeColour);
  // With `from` at 7, as the ruler passes it, this bar falls on 34, in line with the bars of the
  // ledger groups and middle C.
  barLine(g, from + 27, base, base + 4 * up);
}

void ScoreEditor::drawStavesBackground(juce::Graphics &g) {
  // With alpha 0 the fill puts down no colour, so the image holds lines alone and whatever is
  // painted beneath shows through.
  g.fillAll(backgroundColour.withAlpha(0.0f));
  // The time grid goes first so that the staff lines lie over it.
  if (container) container->drawDomainRulerGrid(g, this);
  const int offs = staffOffset(viewMax);
  const int lo = wholeBound(viewMin), hi = wholeBound(viewMax);
  const int along = isVertical() ? getHeight() : getWidth();
  auto linePos = [&](int j) {
    const int y = 320 - 8 * j - offs;
    return isVertical() ? getWidth() - y : y;
  };
  for (const StaffElement &e : staffLayout) {
    if (!elementShown(e, boundsFitted, lo, hi)) continue;
    switch (e.kind) {
      case StaffElement::ledger:
        g.setColour(shadeColour);
        for (int k = 0; k < 4; ++k) rowLine(g, linePos(e.firstLine + k), 0, along);
        break;
      case StaffElement::middleC:
        g.setColour(shadeColour);
        rowLine(g, linePos(e.firstLine), 0, along);
        break;
      case StaffElement::staff:
        drawBlackStaff(g, e.firstLine, 0, along, offs, e.bassClef, false);
        break;
    }
  }
}

void ScoreEditor::drawStavesInfoBackground(juce::Graphics &g) {
  // Unlike the view's background, the ruler image carries its own fill.
  g.fillAll(backgroundAtOpacity());
  const int offs = staffOffset(viewMax);
  const int lo = wholeBound(viewMin), hi = wholeBound(viewMax);
  // 35 stands in for the ruler size when there is no container.
  const int ruler = container ? container->rangeRulerSize : 35;
  const int across = isVertical() ? getHeight() : getWidth();
  // The step of one line toward higher pitches, matching `up` in drawBlackStaff.
  const int toward = isVertical() ? 8 : -8;
  auto linePos = [&](int j) {
    const int y = 320 - 8 * j - offs;
    return isVertical() ? getWidth() - y : y;
  };
  for (const StaffElement &e : staffLayout) {
    if (!elementShown(e, boundsFitted, lo, hi)) continue;
    const int first = linePos(e.firstLine);
    switch (e.kind) {
      case StaffElement::ledger: {
        g.setColour(shadeColour);
        // The lines start at 7, where the strong bar closes the group on its outer side.
        for (int k = 0; k < 4; ++k) rowLine(g, linePos(e.firstLine + k), 7, ruler);
        const int last = linePos(e.firstLine + 3);
        g.setColour(foregroundColour);
        barLine(g, 7, first, last);
        g.setColour(shadeColour);
        barLine(g, 34, first, last);
        break;
      }
      case StaffElement::middleC:
        g.setColour(shadeColour);
        // The line may be longer than the image; JUCE clips it at the edge.
        rowLine(g, first, 7, juce::jmax(across, ruler));
        barLine(g, 34, first - toward, first + toward);
        g.setColour(foregroundColour);
        barLine(g, 7, first - toward, first + toward);
        break;
      case StaffElement::staff:
        drawBlackStaff(g, e.firstLine, 7, ruler, offs, e.bassClef, true);
        break;
    }
  }
}

// ---- Piano roll ------------------------------------------------------------------------------

void ScoreEditor::drawPianorollBackground(juce::Graphics &g) {
  g.fillAll(backgroundColour.withAlpha(0.0f));
  if (container) container->drawDomainRulerGrid(g, this);
  const int lo = wholeBound(viewMin), hi = wholeBound(viewMax);
  const int along = isVertical() ? getHeight() : getWidth();
  // Pixels grow toward low pitches across a horizontal view, toward high ones across a vertical one.
  const int down = isVertical() ? -1 : 1;
  // Beyond a few octaves past the picture no line can show: the walks stop there.
  const int first = lo, last = hi;
  g.setColour(shadeColour);
  // Lines fall on every third semitone, counted from the C at or below the lower bound: 63, 66,
  // 69, 72 for a bound of 60. The ones that land on a C are painted over by the octave lines
  // below, so the faint lines have to come first.
  for (int p = (first / 12) * 12 + 3; p <= last; p += 3) rowLine(g, pitchToPixel(p), 0, along);
  g.setColour(foregroundColour);
  // The edge lines frame the keys: for bounds 60 .. 71 in a horizontal view the keys fill rows 16
  // .. 51, and the lines lie at 52 here and at 15 for the upper bound.
  rowLine(g, pitchToPixel(lo) + down, 0, along);
  // Starts one octave above the lower bound's, because the edge line already marks the bottom.
  for (int k = first / 12 + 1; k <= last / 12; ++k) rowLine(g, pitchToPixel(12 * k), 0, along);
  rowLine(g, pitchToPixel(hi) - 3 * down, 0, along);
}

void ScoreEditor::drawPianorollInfoBackground(juce::Graphics &g) {
  g.fillAll(backgroundAtOpacity());
  const int lo = wholeBound(viewMin), hi = wholeBound(viewMax);
  const int down = isVertical() ? -1 : 1;
  const bool vertical = isVertical();
  // Each key takes the three rows that pitchOfRow maps back to its pitch, so a position on the
  // keyboard and one in the view agree.
  for (int i = hi; i >= lo; --i) {
    const int at = pitchToPixel(i);
    // Negative pitches leave a negative remainder, match no black key and are drawn as white ones.
    const int pc = i % 12;
    const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
    g.setColour(black ? foregroundColour : backgroundColour);
    const int length = black ? 16 : 24;
    if (vertical)
      g.fillRect(at, 11, 3, length);
    else
      g.fillRect(11, at - 2, length, 3);
  }
  const int top = pitchToPixel(hi) - 3 * down, bottom = pitchToPixel(lo) + down;
  g.setColour(foregroundColour);
  // rowLine leaves out its far end, so the line runs from 11 to 34 and meets the bars drawn at 10
  // and 34.
  rowLine(g, top, 11, 35);
  rowLine(g, bottom, 11, 35);
  barLine(g, 34, top, bottom + down);
  barLine(g, 10, top, bottom + down);
}

// ---- Cached images ---------------------------------------------------------------------------

void ScoreEditor::makeShapeImage(int whichShape) {
  juce::Image &image = shapeImage(whichShape);
  // Emptied first, so a view without an area ends up with a null image, which the callers test
  // for.
  image = juce::Image();
  if (getWidth() <= 0 || getHeight() <= 0) return;
  image = juce::Image(juce::Image::ARGB, getWidth(), getHeight(), true);
  juce::Graphics g(image);
  // The view's own shape is put back at the end; otherwise rendering the other picture would
  // switch the view over to it.
  const int kept = shape;
  // The drawing maps pitches with the shape it draws.
  shape = whichShape;
  if (whichShape == staves)
    drawStavesBackground(g);
  else
    drawPianorollBackground(g);
  shape = kept;
}

// The ruler lies across the time axis: a horizontal view 400 high with a ruler of 35 gets an image
// of 35 x 400, a vertical one 600 wide gets 600 x 35.
void ScoreEditor::makeRulerImage(int whichShape) {
  juce::Image &image = rulerImage(whichShape);
  image = juce::Image();
  // At least 1, so a ruler size of 0 still gives a valid image size.
  const int ruler = juce::jmax(1, container ? container->rangeRulerSize : 35);
  const int w = isVertical() ? getWidth() : ruler, h = isVertical() ? ruler : getHeight();
  if (w <= 0 || h <= 0) return;
  image = juce::Image(juce::Image::ARGB, w, h, true);
  juce::Graphics g(image);
  const int kept = shape;
  shape = whichShape;
  if (whichShape == staves)
    drawStavesInfoBackground(g);
  else
    drawPianorollInfoBackground(g);
  shape = kept;
}

void ScoreEditor::renderShapeImages() {
  // Without an area the old images stay as they are; paint() and getRangeRulerImage() make missing
  // ones later.
  if (getWidth() <= 0 || getHeight() <= 0) return;
  makeShapeImage(staves);
  makeRulerImage(staves);
  makeShapeImage(pianoroll);
  makeRulerImage(pianoroll);
}

// The note layer is merely marked and paint() draws it, so no note is read here. The backgrounds
// are drawn at once from the bounds, shape and colours, which callers must therefore set
// beforehand.
void ScoreEditor::objectRefresh(bool contentChanged, bool backgroundChanged) {
  if (contentChanged) contentDirty = true;
  if (backgroundChanged) {
    backgroundDirty = true;
    renderShapeImages();
  }
  if (container) container->repaint();
}

// Width and height of the rulers swap with the orientation, so both are made anew.
void ScoreEditor::orientationChanged(bool) {
  makeRulerImage(staves);
  makeRulerImage(pianoroll);
}

juce::Image *ScoreEditor::getRangeRulerImage() {
  juce::Image &image = rulerImage(shape);
  // Made at the sizes of now: the container may paint its ruler before the view's own paint
  // after a resize or a change of the ruler's size.
  const int ruler = juce::jmax(1, container ? container->rangeRulerSize : 35);
  const int w = isVertical() ? getWidth() : ruler, h = isVertical() ? ruler : getHeight();
  // Size is the one thing compared; changes of colour, bounds or opacity reach the ruler through
  // objectRefresh.
  if (image.isNull() || image.getWidth() != w || image.getHeight() != h) makeRulerImage(shape);
  // The pointer refers to a member image that a later call may redraw or empty, so it should be
  // fetched for each use.
  return image.isNull() ? nullptr : &image;
}

// ---- Paint -----------------------------------------------------------------------------------

void ScoreEditor::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  if (w <= 0 || h <= 0) return;
  // The note layer keeps its last state while a rubber band or a move is under way.
  const bool gesture = rubberBandActive || moveActive;
  // A missing layer is made even during a gesture. Otherwise contentDirty stays set while the
  // gesture lasts, and the first paint after it catches up.
  if (contentImage.isNull() || (contentDirty && !gesture)) {
    contentImage = juce::Image(juce::Image::ARGB, w, h, true);
    if (shapeImage(shape).isNull()) {
      makeShapeImage(shape);
      makeRulerImage(shape);
    }
    juce::Graphics cg(contentImage);
    // The shape's lines are copied in before the notes, so the layer holds both and the bars lie
    // on top.
    if (shapeImage(shape).isValid()) cg.drawImageAt(shapeImage(shape), 0, 0);
    // The bracket encloses nothing but the reading of notes, which keeps the time the track is
    // locked short.
    lockData();
    drawScoreAsVector(cg);
    unlockData();
    contentDirty = false;
  }
  drawBackgroundAndContent(g, backgroundImage, contentImage);
  drawForemostFrame(g);
  g.setColour(selectionColour);
  if (rubberBandActive) {
    // setOpacity changes the colour chosen just before, so it has to follow setColour.
    g.setOpacity(0.3f);
    g.fillRect(selectionBounds);
  } else if (moveActive) {
    g.setColour(shadeColour);
    // The preview reads the notes again, so it needs a bracket of its own; the one above is
    // closed, and often was not opened in this paint.
    lockData();
    if (durationDrag)
      scoreDrawSelectedDurationChange(g);
    else
      scoreDrawSelection(g);
    unlockData();
  }
  if (container && container->doRegionSelection(this)) container->drawRegionSelection(g, this);
}

// Notes are drawn straight into `g` and not through the cached layer, so they stay rectangles; the
// shape's lines go in as an image. The foremost frame and gesture overlays are left out.
void ScoreEditor::exportAsPostScript(juce::Graphics &g) {
  if (shapeImage(shape).isNull() && getWidth() > 0 && getHeight() > 0) {
    makeShapeImage(shape);
    makeRulerImage(shape);
  }
  if (shapeImage(shape).isValid()) g.drawImageAt(shapeImage(shape), 0, 0);
  lockData();
  drawScoreAsVector(g);
  unlockData();
}

// ---- Notes -----------------------------------------------------------------------------------

void ScoreEditor::drawScoreAsVector(juce::Graphics &g) {
  // rangeBetween already adds a note on each side and long notes from before, so a bar that is
  // partly in view is not missed.
  const IndexRange range = visibleRange();
  const int n = dataSize();
  const bool vertical = isVertical();
  for (int i = range.first; i <= range.last && i < n; ++i) {
    Note note;
    if (!readNote(i, note)) continue;
    g.setColour(selectedIndexes.contains(i) ? selectionColour : foregroundColour);
    // The end is mapped as a time of its own, because the mapping includes the container's offset
    // and a bare duration would be shifted by it.
    const int t1 = timeToPixel(note.onset), t2 = timeToPixel(note.onset + note.duration);
    const int at = pitchToPixel(note.pitch);
    // A note shorter than a pixel still shows: a bar is at least one pixel long.
    const int length = juce::jmax(1, t2 - t1);
    // Bars are three pixels thick, centred on the pitch row.
    if (vertical)
      g.fillRect(at - 1, t1, 3, length);
    else
      g.fillRect(t1, at - 1, length, 3);
    // Accidentals belong to the staves alone, where two pitches can share a line. Negative pitches
    // are skipped because their remainder is no pitch class.
    if (shape != staves || !std::isfinite(note.pitch) || note.pitch < 0.0) continue;
    // Capped before the cast so that a huge pitch cannot overflow int.
    const int pc = int(juce::jmin(note.pitch, 1.0e6)) % 12;
    // Has to match staffStep: 63 sits on the step of 64 and so takes a flat, while 61 sits on that
    // of 60 and takes a sharp.
    const bool sharp = pc == 1 || pc == 6 || pc == 8, flat = pc == 3 || pc == 10;
    if (!sharp && !flat) continue;
    // The sign starts 8 pixels before the onset; sharp and flat have different offsets to bring
    // each glyph onto its line.
    if (vertical)
      g.drawImageAt(glyph(sharp ? ScoreGlyphs::sharp : ScoreGlyphs::flat), at - (sharp ? 6 : 3), t1 - 8,
                    false);
    else
      g.drawImageAt(glyph(sharp ? ScoreGlyphs::sharp : ScoreGlyphs::flat), t1 - 8, at - (sharp ? 6 : 9),
                    false);
  }
}

// The notes still hold their old values during a drag, so the preview adds the drag distance to
// their present pixels. The caller holds the read bracket and sets the colour.
void ScoreEditor::drawPreview(juce::Graphics &g, bool durations) {
  const bool vertical = isVertical();
  const int n = dataSize();
  for (int k : selectedIndexes.indexes()) {
    Note note;
    // The track may have shrunk since the selection was made, so each index is checked against the
    // present size.
    if (k >= n || !readNote(k, note)) continue;
    const int t1 = timeToPixel(note.onset), t2 = timeToPixel(note.onset + note.duration);
    const int at = pitchToPixel(note.pitch);
    if (durations) {
      // A drag back past the onset leaves the shortest note the release sets, not a negative size.
      const int shortest = juce::jmax(t1, timeToPixel(note.onset + 1.0));
      // For a note from pixel 100 to 120, a drag of 15 gives a length of 35. A drag of -50 would
      // end at 70, before the onset, so the end is held at the pixel of onset + 1 and the length
      // is at least 1.
      const int length = juce::jmax(1, juce::jmax(shortest, t2 + (vertical ? dragDeltaY : dragDeltaX)) - t1);
      if (vertical)
        g.drawRect(at - 2, t1, 5, length, 2);
      else
        g.drawRect(t1, at - 2, length, 5, 2);
    } else {
      // A move shifts the frame along both axes and keeps the length. The frame is five pixels
      // across with a border of two, so one row in the middle stays open.
      const int length = juce::jmax(1, t2 - t1);
      if (vertical)
        g.drawRect(at + dragDeltaX - 2, t1 + dragDeltaY, 5, length, 2);
      else
        g.drawRect(t1 + dragDeltaX, at + dragDeltaY - 2, length, 5, 2);
    }
  }
}

void ScoreEditor::scoreDrawSelection(juce::Graphics &g) { drawPreview(g, false); }

void ScoreEditor::scoreDrawSelectedDurationChange(juce::Graphics &g) { drawPreview(g, true); }
