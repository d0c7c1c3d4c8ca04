// The break-point renderers shared by the single and the multi-column view: the shapes "bpf",
// "lines", "steps" and "peaks" of one lane's points, the reduction of crowded pixel columns, the
// texts of non-finite values and the overlays of a selection being moved.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

#include "BpfMapping.h"

/// Draws into a Graphics it does not own, reading one lane's points through `Points`; keeps no state
/// beyond one call. The caller holds the table's read lock for the renderer's whole life. Times are
/// taken as ascending (the tracks keep them so), which the visible range relies on.
class BpfRenderer {
 public:
  /// One lane's points: by index through a table's get_point, or from a list the view collected.
  struct Points {
    using GetPoint = void (*)(void *object, void *data, int column, int index, double *time, double *value);
    GetPoint getPoint = nullptr;
    void *object = nullptr, *data = nullptr;
    int column = 0, count = 0;
    /// Used instead of getPoint when not null; not owned.
    const std::vector<std::pair<double, double>> *list = nullptr;

    int size() const { return count; }
    void get(int i, double &time, double &value) const {
      time = value = 0.0;
      if (list) {
        time = (*list)[size_t(i)].first;
        value = (*list)[size_t(i)].second;
      } else if (getPoint) {
        getPoint(object, data, column, i, &time, &value);
      }
    }
  };

  /// How the lane is drawn. `multi` selects the rules of the multi-column view where the two differ:
  /// a vertical steps view of the single view writes the text of every visited non-finite point,
  /// and the single view highlights selected peaks inside a crowded pixel column.
  struct Style {
    float pointSize = 5.0f;
    int thickness = 1;
    juce::Colour curve = juce::Colours::black, contrasting = juce::Colours::white;
    juce::Font font;
    bool multi = false;
  };

  /// The first and last index drawn: one point either side of the visible times, found by binary
  /// search. Empty (first > last) without points.
  struct Range {
    int first = 0, last = -1;
  };

  /// `selection` holds ascending point indexes; every reference must outlive the renderer.
  BpfRenderer(juce::Graphics &g, const BpfMapping &mapping, const Points &points,
              const juce::Array<int> &selection, const Style &style);

  /// The visible index range of the points over the mapping's domain extent.
  static Range visibleRange(const Points &points, const BpfMapping &mapping);
  /// Whether the markers are left out: fewer than pointSize - 1 pixels per drawn point.
  static bool isTooDense(const Range &range, const BpfMapping &mapping, float pointSize);

  /// "bpf" (with markers) and "lines" (without): segments joining the points.
  void drawCurve(bool drawPoints);
  /// "steps": a bar from each point to the next along the domain, between its value and zero.
  void drawSteps();
  /// "peaks": a line from each point's value to zero.
  void drawPeaks();

  /// The overlays of a moved selection, in the context's current colour: the selected points
  /// displaced by (dx, dy) screen pixels, the value-axis part only when `valueMoves`. Selection
  /// entries outside the points are skipped.
  void drawMovedCurve(bool drawPoints, int dx, int dy, bool valueMoves);
  void drawMovedSteps(int dx, int dy, bool valueMoves);
  void drawMovedPeaks(int dx, int dy, bool valueMoves);

  /// "NaN", "inf" or "-inf" for a non-finite value, its left end near (x, y); turned to read
  /// downward when vertical.
  static void drawNanOrInfText(juce::Graphics &g, const juce::Font &font, float value, int x, int y,
                               bool vertical);

 private:
  bool isSelected(int index) const;
  static bool finite(double value);
  /// The shift of a moved selection along the domain (dd) and the value axis (dv), in pixels.
  struct Shift {
    int dd, dv;
  };
  Shift shiftOf(int dx, int dy, bool valueMoves) const;
  /// Calls fn(index, time, value) for each selection entry that names a point.
  template <class Fn>
  void forEachSelectedPoint(Fn fn) const;
  /// A point of the screen from a domain pixel and a value pixel.
  juce::Point<float> at(int domain, int value) const;
  void line(int d0, int v0, int d1, int v1, float width);
  /// A one-pixel line along the value axis at domain pixel d, between two value pixels.
  void valueLine(int d, int v0, int v1);
  void fillRect(int x, int y, int w, int h);
  void highlight(int x, int y, int w, int h);
  void nanText(double value, int domain, int shift);
  void marker(int domain, int valuePx, bool selected);
  void segment(bool drawPoints, bool tooDense, bool selected, double t0, double v0, double t1, double v1);
  void lastPoint(bool drawPoints, bool tooDense, int index);
  void step(bool selected, double t, double v, double tn);
  void lastStep(int index);
  void peak(bool selected, double t, double v);
  /// The highlight of a selected peak at domain pixel a, value pixel p and zero line z.
  void peakHighlight(int a, int p, int z, bool positive);
  /// The line of a crowded pixel column of steps or peaks: from the value side of the run to zero,
  /// or between its extremes when they straddle zero. No finite value: the middle of the lane.
  void runToZero(int d, bool any, float lo, float hi);

  juce::Graphics &g;
  BpfMapping map;
  const Points &points;
  const juce::Array<int> &selection;
  Style style;
};

/// The points of `column` through a "bpf" or "multibpf" table, read under the caller's lock: by
/// index when the table says so, else walked once through its list access into `store` (at most
/// get_size points). A table with neither gives no points.
template <typename Table>
BpfRenderer::Points bpfPointsOf(const Table *table, void *object, void *data, int column,
                                std::vector<std::pair<double, double>> &store) {
  BpfRenderer::Points p;
  if (!table || !table->get_size) return p;
  const int n = table->get_size(object, data);
  if (n < 1) return p;
  if (table->is_vector && table->is_vector(object, data) && table->get_point) {
    p.getPoint = table->get_point;
    p.object = object;
    p.data = data;
    p.column = column;
    p.count = n;
    return p;
  }
  store.clear();
  if (!table->get_first_point || !table->get_next_point) return p;
  double t = 0.0, v = 0.0;
  for (void *h = table->get_first_point(object, data, column, &t, &v); h && int(store.size()) < n;
       h = table->get_next_point(object, data, column, h, &t, &v))
    store.emplace_back(t, v);
  p.list = &store;
  p.count = int(store.size());
  return p;
}
