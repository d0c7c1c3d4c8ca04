// The break-point editing core shared by the single and the multi-column view.
#include "BpfEditing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

#include "IndexRuns.h"
#include "ViewReport.h"

// ---- Lane ---------------------------------------------------------------------------------------

int BpfLane::size() const { return getSize ? juce::jmax(0, getSize(object, data)) : 0; }

// The outputs are zeroed first, so callers that ignore the result read 0 and 0 for an index
// outside the lane.
bool BpfLane::read(int i, double &time, double &value) const {
  time = value = 0.0;
  if (!getPoint || i < 0 || i >= size()) return false;
  getPoint(object, data, column, i, &time, &value);
  return true;
}

BpfRenderer::Points BpfLane::points() const {
  BpfRenderer::Points p;
  if (!getPoint) return p;
  p.getPoint = getPoint;
  p.object = object;
  p.data = data;
  p.column = column;
  // The count is taken once, so the result holds only until the track changes length.
  p.count = size();
  return p;
}

int BpfLane::insert(double time, double value) const {
  if (!insertPoint) return -1;
  const int before = size();
  const int i = insertPoint(object, data, column, time, value);
  // A full track answers where the frame would have gone: only a grown track took it.
  if (i < 0 || size() != before + 1 || i >= before + 1) return -1;
  return i;
}

int BpfLane::insertRun(int runColumn, int count, const double *times, const double *values,
                       int &inserted) const {
  inserted = 0;
  if (!insertPoints || count < 1) return -1;
  const int before = size();
  int n = 0;
  const int i = insertPoints(object, data, runColumn, count, times, values, &n);
  // Only what the track grew by went in.
  if (i < 0 || n < 1 || n > count || size() != before + n || i + n > before + n) return -1;
  inserted = n;
  return i;
}

// Binary search for the first point later than `time`, which needs ascending times. For times 1,
// 2, 2, 5 and a `time` of 2 the answer is 3, behind the points with an equal time.
int BpfLane::positionOf(double time) const {
  int lo = 0, hi = size();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    double t, v;
    read(mid, t, v);
    if (t <= time)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

void BpfLane::write(int i, double time, double value) const {
  if (setPoint && i >= 0 && i < size()) setPoint(object, data, column, i, time, value);
}

void BpfLane::remove(int i, int count) const {
  // The callback gets no column, unlike those that insert and write.
  if (removePoints && i >= 0 && count > 0) removePoints(object, data, i, count);
}

// Tied to a scope: the edit begins here and ends in the destructor, so early returns end it too.
// Each callback is optional and tested on its own.
BpfEditBracket::BpfEditBracket(const BpfLane &lane) : head(lane.head), object(lane.object), data(lane.data) {
  if (head && head->begin_edit) head->begin_edit(object, data);
}

BpfEditBracket::~BpfEditBracket() {
  if (head && head->end_edit) head->end_edit(object, data);
}

// ---- Drag limits --------------------------------------------------------------------------------

void BpfEditing::dragLimits(const BpfLane &lane, const juce::Array<int> &selection, float &after,
                            float &before) {
  // The results are how many pixels the selection can move later and earlier as a block. The
  // tightest gap to an unselected neighbour or to the lane's edge wins, while a selected neighbour
  // moves along and sets no limit. For points at 10, 30 and 60 in an extent of 100 with the middle
  // one selected, `before` is 20 and `after` 30.
  const int n = lane.size();
  const float extent = float(lane.map.domainExtent());
  after = before = extent;
  // The binary search needs the selection in ascending order.
  auto selected = [&](int i) { return std::binary_search(selection.begin(), selection.end(), i); };
  auto pixelOf = [&](int i) {
    double t, v;
    lane.read(i, t, v);
    return float(lane.timePixel(t));
  };
  for (int i : selection) {
    if (i < 0 || i >= n) continue;
    const float p = pixelOf(i);
    if (i == 0)
      before = juce::jmin(before, p);
    else if (!selected(i - 1))
      before = juce::jmin(before, p - pixelOf(i - 1));
    if (i == n - 1)
      after = juce::jmin(after, extent - p);
    else if (!selected(i + 1))
      after = juce::jmin(after, pixelOf(i + 1) - p);
  }
}

void BpfEditing::valuePixelExtremes(const BpfLane &lane, const juce::Array<int> &selection, float &min,
                                    float &max) {
  // Starting from opposite ends lets the first point inside the lane set both values; with no
  // valid index, min stays at the lane size and max at 0.
  min = float(lane.map.laneSize);
  max = 0.0f;
  const int n = lane.size();
  for (int i : selection) {
    if (i < 0 || i >= n) continue;
    double t, v;
    lane.read(i, t, v);
    const float p = float(lane.laneValuePixel(v));
    min = juce::jmin(min, p);
    max = juce::jmax(max, p);
  }
}

int BpfEditing::limitTime(int t, float before, float after) {
  if (t < 0 && float(t) + before < 0.0f) return int(-before);
  if (t > 0 && after - float(t) < 0.0f) return int(after);
  return t;
}

// Keeps the outermost selected points inside the lane: with a lane of 100 and the highest pixel at
// 95, a step of 12 becomes 5.
int BpfEditing::limitValue(int v, float minPixel, float maxPixel, int laneSize) {
  if (v < 0 && float(v) + minPixel < 0.0f) return int(-minPixel);
  if (v > 0 && float(v) + maxPixel > float(laneSize)) return int(float(laneSize) - maxPixel);
  return v;
}

// ---- Moves --------------------------------------------------------------------------------------

double BpfEditing::timePerPixel(const BpfMapping &map) {
  // The scale is in pixels per unit of time: 500 pixels for a length of 1000 at zoom 4 make 2, so
  // one pixel is worth 0.5.
  const double scale = double(float(map.domainExtent()) / map.domainLength) * double(map.zoom);
  // Written as a negated comparison so that NaN is caught as well; the 0 returned makes a drag
  // leave times unchanged.
  if (!(scale > 0.0) || !std::isfinite(scale)) return 0.0;
  return 1.0 / scale;
}

// Time shifts by a linear step, while the value goes to its pixel, moves and is mapped back. A
// zero step skips its axis, so that coordinate keeps its exact number.
void BpfEditing::moved(const BpfMapping &map, int dt, int dv, double &time, double &value) {
  if (dt != 0) time += double(dt) * timePerPixel(map);
  if (dv != 0) value = map.valueAt(float(map.valuePixel(value) + dv));
}

void BpfEditing::move(const BpfLane &lane, const juce::Array<int> &selection, int dt, int dv,
                      ViewReport &report) {
  if (dt == 0 && dv == 0) return;
  const int n = lane.size();
  // Serves only to choose the order below; moved() works out the new times itself.
  const double shift = double(dt) * timePerPixel(lane.map);
  auto moveOne = [&](int i) {
    if (i < 0 || i >= n) return;
    double t, v;
    lane.read(i, t, v);
    double newTime = t, newValue = v;
    moved(lane.map, dt, dv, newTime, newValue);
    lane.write(i, newTime, newValue);
    // Read back so that the report carries what the track stored, which can differ from what was
    // written.
    lane.read(i, t, v);
    report.add({EditorAtom::fromInt(i), EditorAtom::fromFloat(t), EditorAtom::fromFloat(v)});
  };
  // A later time is clamped by the next frame's current time: the last point goes first.
  if (shift > 0.0)
    for (int k = selection.size() - 1; k >= 0; --k) moveOne(selection[k]);
  else
    for (int i : selection) moveOne(i);
}

void BpfEditing::removeRuns(const BpfLane &lane, const std::vector<int> &ascending, ViewReport *report) {
  // Taking the highest run first keeps the indexes of the lower ones valid. The report descends in
  // the same way: a run at 7 followed by a run of 2 and 3 is listed as 7, 3, 2.
  for (const IndexRun &run : IndexRuns::highestFirst(ascending)) {
    lane.remove(run.first, run.count);
    if (report)
      for (int j = run.first + run.count - 1; j >= run.first; --j) report->add({EditorAtom::fromInt(j)});
  }
}

// ---- Clipboard ----------------------------------------------------------------------------------

juce::String BpfEditing::clipboardText(const std::vector<double> &numbers) {
  juce::String text("insertpoints");
  text.preallocateBytes(numbers.size() * 12 + 16);
  char buffer[40];
  for (double x : numbers) {
    // The numbers 1 and 0.5 give "insertpoints 1 0.5"; a double keeps nine significant digits and
    // is rounded beyond them.
    std::snprintf(buffer, sizeof buffer, " %.9g", x);
    text << buffer;
  }
  return text;
}

// `numbers` is emptied even when the text is refused; the keyword alone is accepted and gives no
// numbers.
bool BpfEditing::readClipboard(const juce::String &text, std::vector<double> &numbers) {
  numbers.clear();
  if (!text.startsWith("insertpoints")) return false;
  const std::string utf8 = text.toStdString();
  // 12 is the length of the keyword.
  const char *p = utf8.c_str() + 12, *end = utf8.c_str() + utf8.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (p < end) {
    while (p < end && blank(*p)) ++p;
    if (p >= end) break;
    const char *token = p;
    while (p < end && !blank(*p)) ++p;
    // The number the token begins with; a token that begins with none reads 0.
    double value = 0.0;
    // std::from_chars takes a minus sign but no plus, so a plus is stepped over, and it ignores
    // the locale, so the decimal separator is always a point. "1.5x" reads 1.5; a number out of
    // range reads 0.
    if (std::from_chars(token + (*token == '+' ? 1 : 0), p, value).ec != std::errc()) value = 0.0;
    numbers.push_back(value);
  }
  return true;
}

// ---- Renumbering --------------------------------------------------------------------------------

juce::Array<int> BpfEditing::afterInserts(const juce::Array<int> &selection, const std::vector<int> &inserted,
                                          bool select) {
  return IndexRuns::afterInserts(selection, inserted, select);
}

// Walks both lists once, so both must ascend, and `removed` must hold no duplicates, as k counts
// the removed indexes below e. Selection 1, 4, 6 with 2 and 4 removed gives 1 and 4: 1 stays, 4 is
// gone and 6 drops by two.
juce::Array<int> BpfEditing::afterRemoves(const juce::Array<int> &selection,
                                          const std::vector<int> &removed) {
  juce::Array<int> out;
  out.ensureStorageAllocated(selection.size());
  size_t k = 0;
  for (int e : selection) {
    while (k < removed.size() && removed[k] < e) ++k;
    if (k < removed.size() && removed[k] == e) continue;
    out.add(e - int(k));
  }
  return out;
}
