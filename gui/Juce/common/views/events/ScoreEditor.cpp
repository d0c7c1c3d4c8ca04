// The score view: construction, data access through the score table, the staff geometry, the
// mapping of time and pitch to pixels, the pitch bounds and the configuration text.
#include "ScoreEditor.h"

#include <algorithm>
#include <cmath>

#include "EditorContainer.h"
#include "IndexRuns.h"
#include "ScoreGlyphs.h"
#include "ZenkGuiInterfaceScore.h"

// Turns the host's note track into what the view draws and edits, and pixels back into pitch and
// time. Every note read passes through readNote and dataSize, which treat a missing table or slot
// as no data. The track's onset order carries the bisection in firstOnsetFrom, and the visible
// range, adding and moving notes all build on that. The fields viewMin, viewMax and shape feed
// both directions of the pitch mapping, so they have to be set before objectRefresh draws the
// backgrounds from them. The longest duration is cached and measured again after
// contentChangedHere clears it.
ScoreEditor *createScoreEditor(void *object, void *data, _zenkGuiInterfaceScore *table,
                               EditorContainer *container, ZenkEditorListener *listener) {
  return new ScoreEditor(object, data, table, container, listener);
}

// The base class receives just the table's common head, and scoreTable() casts that pointer back
// to the score table. This works as long as `head` sits at the very start of
// _zenkGuiInterfaceScore.
ScoreEditor::ScoreEditor(void *object, void *data, _zenkGuiInterfaceScore *table, EditorContainer *container,
                         ZenkEditorListener *listener)
    : CommonView(object, data, table ? &table->head : nullptr, container, listener,
                 ViewMapping::Rounding::rounded) {
  setViewBounds(0.0f, 127.0f);
  // Virtual calls inside a constructor run this class's version, so shadeColour and
  // selectionColour are set here along with the base shades.
  backgroundShadesChanged();
  foregroundShadesChanged();
  setOpaque(false);
  setInterceptsMouseClicks(true, true);
  setWantsKeyboardFocus(true);
  setMouseClickGrabsKeyboardFocus(true);
  setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
  initOriginalLength();
  // The `true` also passes the tool the mouse events of components nested in this view.
  if (container)
    if (juce::MouseListener *tool = container->getCurrentTool()) addMouseListener(tool, true);
  // Both the upright and the turned glyphs are loaded, because glyph() picks one by the
  // orientation at the time of drawing.
  for (int g = 0; g < 4; ++g)
    for (int turned = 0; turned < 2; ++turned)
      glyphs[g][turned] = ScoreGlyphs::image(ScoreGlyphs::Glyph(g), turned != 0);
}

ScoreEditor::~ScoreEditor() = default;

// ---- Colours ---------------------------------------------------------------------------------

void ScoreEditor::backgroundShadesChanged() {
  CommonView::backgroundShadesChanged();
  // JUCE mixes in black on a bright colour and white on a dark one, so the shade stays visible on
  // either.
  shadeColour = backgroundColour.contrasting(0.15f);
  // Depends on both colours, so it is worked out again when either of them changes.
  selectionColour = juce::Colour::contrasting(backgroundColour, foregroundColour);
}

// shadeColour comes from the background alone and can stay as it is.
void ScoreEditor::foregroundShadesChanged() {
  selectionColour = juce::Colour::contrasting(backgroundColour, foregroundColour);
}

// The colours are drawn into the cached images, so both the note layer and the backgrounds must be
// made again. The foreground setter needs the same, for staff lines and notes.
void ScoreEditor::setBackgroundColor(juce::Colour colour) {
  CommonView::setBackgroundColor(colour);
  objectRefresh(true, true);
}

void ScoreEditor::setForegroundColor(juce::Colour colour) {
  CommonView::setForegroundColor(colour);
  objectRefresh(true, true);
}

// The ruler images are filled with backgroundAtOpacity() when they are made, so a new opacity
// shows there after they are redrawn.
void ScoreEditor::setOpacity(float value) {
  CommonView::setOpacity(value);
  objectRefresh(true, true);
}

// ---- Data access -----------------------------------------------------------------------------

int ScoreEditor::dataSize() {
  if (!scoreTable() || !scoreTable()->get_size) return 0;
  // A negative answer counts as an empty track, which keeps loops and bisection within range.
  return juce::jmax(0, scoreTable()->get_size(object, data));
}

// The slot answers 0 for success. On false, `n` must not be used. The upper end of the index is
// not checked here, so callers compare with dataSize().
bool ScoreEditor::readNote(int index, Note &n) {
  if (!scoreTable() || !scoreTable()->get_by_index || index < 0) return false;
  return scoreTable()->get_by_index(object, data, index, &n.onset, &n.pitch, &n.duration) == 0;
}

// A note that cannot be read counts as onset 0, so the bisection places it before any positive
// time.
double ScoreEditor::onsetAt(int index) {
  Note n;
  return readNote(index, n) ? n.onset : 0.0;
}

// With onsets 0, 100, 100, 200 and time 100 the answer is 1 for `after` false and 3 for true; the
// two differ by the notes lying exactly there. A time that is NaN fails both comparisons and gives
// n.
int ScoreEditor::firstOnsetFrom(double time, bool after) {
  // Notes are in onset order: bisection.
  int lo = 0, hi = dataSize();
  // Notes before `lo` fail the test and notes from `hi` on pass it; the gap shrinks on each turn
  // until both meet at the answer.
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const double t = onsetAt(mid);
    if (after ? t > time : t >= time)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Scans the whole track once and keeps the result until contentChangedHere(). Infinite or NaN
// durations are left out, since one of them would spoil the start time rangeBetween computes.
double ScoreEditor::longestDuration() {
  if (!longestKnown) {
    longest = 0.0;
    const int n = dataSize();
    for (int i = 0; i < n; ++i) {
      Note note;
      if (readNote(i, note) && std::isfinite(note.duration)) longest = juce::jmax(longest, note.duration);
    }
    longestKnown = true;
  }
  return longest;
}

// With onsets 0, 100, 200, 300, 400, durations of 50 and times 250 to 310, the first onset in view
// is index 3 and the search from 250 - 50 gives 2, so the range is 2 .. 4. One note lasting 250
// would pull the start back to 0.
ScoreEditor::IndexRange ScoreEditor::rangeBetween(double t0, double t1) {
  IndexRange range;
  const int n = dataSize();
  // The default range has last = -1 and so is empty.
  if (n <= 0) return range;
  if (n == 1) {
    range.last = 0;
    return range;
  }
  // One note before the first onset in view, and every note long enough to reach into it.
  const int firstIn = juce::jmin(firstOnsetFrom(t0, false), n - 1);
  // A note starting before t0 minus the longest duration has ended by t0, so the search need not
  // go further back.
  range.first = juce::jmax(0, juce::jmin(firstIn - 1, firstOnsetFrom(t0 - longestDuration(), false)));
  // Up to one note past the first onset beyond the end.
  const int beyond = firstOnsetFrom(t1, true);
  // `beyond` is n when no onset lies past t1, hence the cap at the last note.
  range.last = beyond < n - 1 ? beyond + 1 : n - 1;
  return range;
}

ScoreEditor::IndexRange ScoreEditor::visibleRange() {
  return rangeBetween(double(pixelToTime(0.0f)), double(pixelToTime(float(domainExtent()))));
}

// An onset that is not finite is refused, because it has no place in the onset order that the
// bisection relies on.
int ScoreEditor::addNote(const NoteRecord &r) {
  if (!scoreTable() || !scoreTable()->add || !std::isfinite(r.onset)) return -1;
  // The size before the call is the yardstick for success: with 5 notes, a good add leaves 6 and
  // reports an index from 0 to 5.
  const int before = dataSize();
  int index = -1;
  const int status = scoreTable()->add(object, data, r.onset, r.pitch, r.duration, &index);
  // A full track takes nothing; only a note that is really there is selected and reported.
  if (status != 0 || dataSize() != before + 1 || index < 0 || index > before) return -1;
  // The new note may be the longest one, so the cached duration is dropped.
  contentChangedHere();
  return index;
}

// Without add_run each record goes through addNote and its checks. Otherwise the lambdas give
// addInRuns the sort key, the current size, the insertion place behind equal onsets, and the onset
// at an index.
std::vector<int> ScoreEditor::addNotes(std::vector<NoteRecord> records) {
  if (!scoreTable() || !scoreTable()->add_run)
    return IndexRuns::addOneByOne(records, [this](const NoteRecord &r) { return addNote(r); });
  // Kept outside the callback so that later runs reuse the memory; the pointers handed to add_run
  // hold until the next run clears the vectors.
  std::vector<double> onsets, pitches, durations;
  return IndexRuns::addInRuns(
      std::move(records), [](const NoteRecord &r) { return r.onset; }, [this] { return dataSize(); },
      [this](double t) { return firstOnsetFrom(t, true); }, [this](int i) { return onsetAt(i); },
      [&](const NoteRecord *begin, const NoteRecord *end, int *n) {
        onsets.clear(), pitches.clear(), durations.clear();
        for (const NoteRecord *r = begin; r != end; ++r) {
          onsets.push_back(r->onset);
          pitches.push_back(r->pitch);
          durations.push_back(r->duration);
        }
        const int first = scoreTable()->add_run(object, data, int(onsets.size()), onsets.data(),
                                                pitches.data(), durations.data(), n);
        contentChangedHere();
        return first;
      });
}

// Runs are taken from the highest index down, so a removal does not shift the indexes still to
// come. For 2, 3, 7 the note at 7 goes first; starting with 2 and 3 would have moved it to 5.
void ScoreEditor::removeNotes(const juce::Array<int> &ascending) {
  if (!scoreTable()) return;
  for (const IndexRun &run : IndexRuns::highestFirst(ascending)) {
    if (scoreTable()->remove_run) {
      scoreTable()->remove_run(object, data, run.first, run.count);
      continue;
    }
    if (!scoreTable()->remove) return;
    // Within a run the same rule applies: the last note goes first.
    for (int i = run.first + run.count - 1; i >= run.first; --i)
      scoreTable()->remove(object, data, nullptr, i);
  }
}

// With onsets 0, 100, 100, 200 a note moved to 100 gets 3 - 1 = 2, the last of the equal ones. The
// floor of 0 covers an onset before the first note.
int ScoreEditor::indexAfterMove(double onset) { return juce::jmax(0, firstOnsetFrom(onset, true) - 1); }

void ScoreEditor::limitSelection() { selectedIndexes.limitTo(dataSize()); }

// ---- Staff geometry --------------------------------------------------------------------------

int ScoreEditor::staffStep(int pitchClass) {
  // Pitch classes 1, 6 and 8 share the step of the natural below and 3 and 10 that of the natural
  // above. This must agree with the sharps and flats chosen in drawScoreAsVector.
  static const int steps[12] = {0, 0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 6};
  return pitchClass >= 0 && pitchClass < 12 ? steps[pitchClass] : 0;
}

namespace {

// Pitches and bounds far outside any picture are held where int arithmetic stays exact.
constexpr double kFarPitch = 1.0e6;

// Limits the value before it is cast to int, since casting a number outside the range of int is
// undefined.
double held(double v) { return std::isfinite(v) ? juce::jlimit(-kFarPitch, kFarPitch, v) : 0.0; }

// The pitch ranges of the shapes: the staff groups of the staves, octaves of the piano roll.
struct PitchRange {
  // Both ends belong to the range.
  int lo, hi;
};
// The same eleven ranges appear in the staff layout used for drawing; if they differed, fitted
// bounds would cut through a staff group.
const PitchRange stavesRanges[] = {{0, 9},   {10, 18}, {19, 33},  {34, 42},   {43, 57},  {58, 62},
                                   {63, 78}, {79, 86}, {87, 102}, {103, 110}, {111, 127}};
// Like the staves table it has eleven entries covering 0 .. 127 without gaps, which fitBounds
// counts on. The last octave is cut short at 127.
const PitchRange pianorollRanges[] = {{0, 11},  {12, 23}, {24, 35},  {36, 47},   {48, 59},  {60, 71},
                                      {72, 83}, {84, 95}, {96, 107}, {108, 119}, {120, 127}};

}  // namespace

int ScoreEditor::staffIndex(double pitch) {
  const double p = held(pitch);
  const int octave = int(p / 12.0);
  // Pitch 63 gives octave 5, class 3 and 35 + 2 = 37. Casts cut toward zero, so a pitch between
  // -12 and 0 has a class of 0 or below, for which staffStep answers 0.
  const int pc = int(p - 12.0 * octave);
  return 7 * octave + staffStep(pc);
}

int ScoreEditor::staffOffset(float max) {
  // Written as a negation so that NaN also ends here with 0.
  if (!(max < 127.0f)) return 0;
  const float m = juce::jmax(max, float(-kFarPitch));
  const int octave = int(m / 12.0f);
  const int pc = int(m - 12.0f * float(octave));
  // Each diatonic step takes 4 pixels. For 78 the shift is 292 - 168 - 12 = 112, and
  // horizontalPitchPixel(78) becomes 308 - 180 - 112 = 16. Other whole bounds from 0 to 126 land
  // on row 16 too.
  return 292 - 28 * octave - 4 * staffStep(pc);
}

// Widens the extremes to whole ranges. Notes from 60 to 72 give 58 .. 78 on the staves and 60 ..
// 83 on the piano roll.
void ScoreEditor::fitBounds(int whichShape, int lo, int hi, float &min, float &max) {
  if (lo > hi) {
    // No note: the whole pitch range (rather than bounds turned upside down).
    min = 0.0f;
    max = 127.0f;
    return;
  }
  const PitchRange *ranges = whichShape == staves ? stavesRanges : pianorollRanges;
  const int count = 11;
  // The ranges ascend without gaps, so the first one whose upper end reaches `p` holds it.
  auto rangeOf = [&](int p) {
    p = juce::jlimit(0, 127, p);
    for (int r = 0; r < count; ++r)
      if (p <= ranges[r].hi) return ranges[r];
    return ranges[count - 1];
  };
  max = hi > 127 ? 127.0f : float(rangeOf(hi).hi);
  min = lo < 0 ? 0.0f : float(rangeOf(lo).lo);
}

// ---- Mapping ---------------------------------------------------------------------------------

int ScoreEditor::pitchExtent() { return isVertical() ? getWidth() : getHeight(); }

// Rows count down from the top as in horizontal orientation. With viewMax at 127, pitch 60 lies at
// 308 - 140 = 168 on the staves; on the piano roll, at 3 pixels a semitone plus a margin of 18, it
// lies at 67 x 3 + 18 = 219.
int ScoreEditor::horizontalPitchPixel(double pitch) {
  if (shape == staves)
    return int(juce::jlimit<juce::int64>(-ViewMapping::maxPixel, ViewMapping::maxPixel,
                                         308 - 4 * juce::int64(staffIndex(pitch)) - staffOffset(viewMax)));
  const double rows = (double(viewMax) - held(pitch)) * 3.0;
  return ViewMapping::toPixel(rows, ViewMapping::Rounding::truncated) + 18;
}

// A vertical view mirrors the row at its width, so higher pitches lie further right.
int ScoreEditor::pitchToPixel(double pitch) {
  const int row = horizontalPitchPixel(pitch);
  return isVertical() ? getWidth() - row : row;
}

double ScoreEditor::pitchOfRow(float row, bool clamp) {
  const double lowest = double(juce::int64(held(viewMin)));
  if (!std::isfinite(row)) return lowest;
  row = juce::jlimit(-float(ViewMapping::maxPixel), float(ViewMapping::maxPixel), row);
  double pitch;
  if (shape == staves) {
    // Inverts the staff mapping: with no offset, row 164 gives u = 147, s = 36, o = 3 and pitch
    // 62, while row 166 gives o = 1 and the black key 61.
    const float u = 311.0f - row - float(staffOffset(viewMax));
    const int s = int(u * 0.25f);
    const int o = int(u - 4.0f * float(s));
    const int r = s % 7;
    // Each natural's line and the row below it give the natural; the two rows below those the
    // black key below it (C and F have none).
    static const int natural[7] = {0, 2, 4, 5, 7, 9, 11};
    static const bool blackBelow[7] = {false, true, true, false, true, true, true};
    int pc = 0;
    // `r` can be zero or negative for rows below the lowest C, so the tables are indexed for
    // positive values alone.
    if (r > 0) pc = blackBelow[r] && o <= 1 ? natural[r] - 1 : natural[r];
    pitch = 12.0 * double(s / 7) + pc;
  } else {
    // Truncation gives each pitch three rows: with viewMax at 127, rows 217 to 219 all yield 60.
    const float p = viewMax - (row - 18.0f) / 3.0f;
    pitch = std::isfinite(p) ? double(juce::int64(juce::jlimit(-1.0e9f, 1.0e9f, p))) : lowest;
  }
  // Without `clamp` a pitch beyond the bounds is returned as computed.
  if (clamp) {
    if (pitch < double(viewMin)) return lowest;
    if (pitch > double(viewMax)) return double(juce::int64(held(viewMax)));
  }
  return pitch;
}

// Undoes the mirroring of pitchToPixel before the row is looked up.
float ScoreEditor::pixelToPitch(float pixel) {
  return float(pitchOfRow(isVertical() ? float(getWidth()) - pixel : pixel, true));
}

int ScoreEditor::editorGetX(double value) {
  if (isVertical()) return pitchToPixel(value);
  if (!container) return ViewMapping::toPixel(value, rounding);
  return ViewMapping::domainToPixel(value, getWidth(), container->offset, container->domainLength,
                                    container->zoom, rounding);
}

int ScoreEditor::editorGetY(double value) {
  if (!isVertical()) return pitchToPixel(value);
  if (!container) return ViewMapping::toPixel(value, rounding);
  return ViewMapping::domainToPixel(value, getHeight(), container->offset, container->domainLength,
                                    container->zoom, rounding);
}

// Without a container there is no offset or zoom to apply, so the pixel itself serves as the time,
// matching editorGetX.
float ScoreEditor::editorGetInvX(float pixel) {
  if (isVertical()) return pixelToPitch(pixel);
  if (!container) return pixel;
  return ViewMapping::pixelToDomain(pixel, getWidth(), container->offset, container->domainLength,
                                    container->zoom);
}

float ScoreEditor::editorGetInvY(float pixel) {
  if (!isVertical()) return pixelToPitch(pixel);
  const float t = container ? ViewMapping::pixelToDomain(pixel, getHeight(), container->offset,
                                                         container->domainLength, container->zoom)
                            : pixel;
  // Time down the y axis is taken in whole milliseconds.
  return std::isfinite(t) ? std::trunc(t) : t;
}

// ---- Bounds and shape ------------------------------------------------------------------------

void ScoreEditor::getViewBounds(float *min, float *max) {
  // The bounds as set: an answer sent back must set what it says, whatever the view's height.
  if (min) *min = viewMin;
  if (max) *max = viewMax;
}

void ScoreEditor::setViewBoundsToContent() {
  // Remembered so that setShape fits again instead of resetting, and so that the staves outside
  // the bounds are left out of the drawing.
  boundsFitted = true;
  int lo = 127, hi = 0, count = 0;
  lockData();
  const int n = dataSize();
  for (int i = 0; i < n; ++i) {
    Note note;
    if (!readNote(i, note) || !std::isfinite(note.pitch)) continue;
    const int p = int(held(note.pitch));
    lo = juce::jmin(lo, p);
    hi = juce::jmax(hi, p);
    ++count;
  }
  unlockData();
  float min = 0.0f, max = 127.0f;
  // With no usable note the pair 1, 0 is upside down on purpose; fitBounds answers it with 0 ..
  // 127.
  fitBounds(shape, count > 0 ? lo : 1, count > 0 ? hi : 0, min, max);
  setViewBounds(min, max);
  objectRefresh(true, true);
}

void ScoreEditor::setViewBoundsDefault() {
  boundsFitted = false;
  setViewBounds(0.0f, 127.0f);
  objectRefresh(true, true);
}

void ScoreEditor::setViewAutoBounds(int on) {
  // Kept so that objectChanged can fit the bounds again after each change of the track.
  autoBounds = on;
  if (on != 0)
    setViewBoundsToContent();
  else
    setViewBoundsDefault();
}

void ScoreEditor::setShape(juce::String name) {
  // An unknown name gives a negative index and leaves the shape alone.
  const int s = editorWordIndex(editorViewKinds[editorKind_score].shapes, name.toStdString());
  if (s >= 0) shape = s;
  // The two shapes group pitches differently, so fitted bounds have to be measured again for the
  // new one.
  if (boundsFitted) {
    setViewBoundsToContent();
    return;
  }
  setViewBounds(0.0f, 127.0f);
  objectRefresh(true, true);
}

juce::String ScoreEditor::getShape() {
  return juce::String(std::string(editorWordAt(editorViewKinds[editorKind_score].shapes, shape)));
}

// ---- Content ---------------------------------------------------------------------------------

void ScoreEditor::initOriginalLength() {
  double duration = 0.0;
  if (scoreTable() && scoreTable()->get_duration) {
    lockData();
    duration = scoreTable()->get_duration(object, data);
    unlockData();
  }
  const float length = float(duration);
  // Tested after the cast to float. Zero, negative, NaN or infinite durations become 1, so the
  // length is always positive.
  originalLength = length > 0.0f && std::isfinite(length) ? length : 1.0f;
  originalHMin = 0.0f;
}

void ScoreEditor::objectChanged(change_type) {
  double duration = 0.0;
  if (scoreTable() && scoreTable()->get_duration) {
    lockData();
    duration = scoreTable()->get_duration(object, data);
    unlockData();
  }
  contentChangedHere();
  // The length grows but does not shrink here: from 4000, a duration of 5000.7 sets 5000, while
  // 3000 changes nothing.
  if (std::isfinite(duration) && std::trunc(duration) > double(originalLength)) {
    originalLength = float(std::trunc(duration));
    // Notes that reach further keep the visible domain and the zoom (the container keeps both).
    if (container) container->updateContainer(false, true);
  }
  contentDirty = true;
  if (autoBounds != 0) setViewBoundsToContent();
}

void ScoreEditor::replaceObject(void *newObject, void *table) {
  // The cached longest duration belongs to the old track and is dropped before the base class
  // takes the new one.
  contentChangedHere();
  CommonView::replaceObject(newObject, table);
}

void ScoreEditor::resized() {
  // The shape backgrounds have the view's size; the rulers follow the container's ruler size.
  stavesImage = juce::Image();
  // Emptied, not redrawn: paint() makes a missing shape image when it next rebuilds the note
  // layer.
  pianorollImage = juce::Image();
  commonResized(contentImage.isNull() ? juce::Rectangle<int>() : contentImage.getBounds());
}

void ScoreEditor::setForemost(bool foremost) {
  foremostFlag = foremost;
  if (!foremost) {
    // Selected notes are coloured inside the cached layer, so clearing the selection calls for new
    // content but no new background.
    selectedIndexes.clear();
    objectRefresh(true, false);
  }
}

// ---- Settings --------------------------------------------------------------------------------

juce::StringArray ScoreEditor::changedViewKeys() {
  // The piano roll is the shape a view starts with, so the staves alone count as a change.
  if (shape == staves) return {"shape"};
  return {};
}

namespace {

// Red, green and blue are written as whole numbers from 0 to 255, alpha as a fraction from 0 to 1.
juce::String colourWords(juce::Colour c) {
  return juce::String(c.getRed()) + " " + juce::String(c.getGreen()) + " " + juce::String(c.getBlue()) + " " +
         MarkersClipboard::formatNumber(double(c.getFloatAlpha()));
}

}  // namespace

// Values come from the live fields, so bounds fitted to the notes are written as their present
// numbers.
juce::String ScoreEditor::getConfigAsString(bool withInterface) {
  juce::String text;
  if (withInterface) text << "interface score, ";
  // Shape and autobounds reset the bounds when applied: the bounds come after them.
  text << "bgcolor " << colourWords(backgroundColour) << ", fgcolor " << colourWords(foregroundColour)
       << ", shape " << getShape() << ", autobounds " << autoBounds << ", bounds "
       << MarkersClipboard::formatNumber(double(viewMin)) << " "
       << MarkersClipboard::formatNumber(double(viewMax)) << ", visible " << (viewVisible ? 1 : 0);
  return text;
}
