// The editing core of the break-point views: one value column of a break-point table with the
// lane it is drawn in, and the edits both views make on it (drag limits, moves, deletion by runs,
// the clipboard text and the renumbering of a selection after inserts and removes).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "BpfMapping.h"
#include "BpfRenderer.h"
#include "BpfTables.h"

class ViewReport;

/// One column of a "bpf" or "multibpf" table and the mapping of its lane. A plain value that
/// points at the table without owning it. Every call passes the table's object and data first.
struct BpfLane {
  _zenk_guiInterface *head = nullptr;
  void *object = nullptr, *data = nullptr;
  int column = 0;
  int (*getSize)(void *, void *) = nullptr;
  void (*getPoint)(void *, void *, int, int, double *, double *) = nullptr;
  int (*insertPoint)(void *, void *, int, double, double) = nullptr;
  void (*setPoint)(void *, void *, int, int, double, double) = nullptr;
  void (*removePoints)(void *, void *, int, int) = nullptr;
  BpfInsertRunFn insertPoints = nullptr;
  BpfMapping map;

  template <class Table>
  static BpfLane of(Table *t, void *object, void *data, int column, const BpfMapping &map) {
    BpfLane l;
    l.object = object;
    l.data = data;
    l.column = column;
    l.map = map;
    if (!t) return l;
    l.head = &t->head;
    l.getSize = t->get_size;
    l.getPoint = t->get_point;
    l.insertPoint = t->insert_point;
    l.setPoint = t->set_point;
    l.removePoints = t->remove_points;
    l.insertPoints = t->insert_points;
    return l;
  }

  int size() const;
  /// Frame i's time and value; false (both 0) outside the track.
  bool read(int i, double &time, double &value) const;
  /// The points by index, for the hit tests.
  BpfRenderer::Points points() const;
  /// Inserts a frame; its index, or -1 when the track did not take it (full, or a bad time).
  int insert(double time, double value) const;
  /// Inserts a run of frames that all belong after one frame (values as the table's insert_points
  /// takes them, for `column`); its first index and how many went in, -1 and 0 when none did.
  int insertRun(int column, int count, const double *times, const double *values, int &inserted) const;
  /// The number of frames whose time is not later than `time` (where a frame at that time goes).
  int positionOf(double time) const;
  void write(int i, double time, double value) const;
  void remove(int i, int count) const;
  /// Time-axis and value-axis pixels of a point, the value one from the lane's start.
  int timePixel(double time) const { return map.timePixel(time); }
  int laneValuePixel(double value) const { return map.valuePixel(value) - map.laneStart; }
};

/// Holds a table's write bracket (the container's exclusive lock) for its scope.
class BpfEditBracket {
 public:
  explicit BpfEditBracket(const BpfLane &lane);
  ~BpfEditBracket();
  BpfEditBracket(const BpfEditBracket &) = delete;
  BpfEditBracket &operator=(const BpfEditBracket &) = delete;

 private:
  _zenk_guiInterface *head;
  void *object, *data;
};

/// Static edits over a lane and an ascending selection; the caller holds the lock they need.
class BpfEditing {
 public:
  /// The room along the time axis, in pixels, after and before the selected points: up to the
  /// nearest unselected neighbour, or the view's edge for the first and last frame. Both start at
  /// the time-axis extent. Indexes outside the track are skipped.
  static void dragLimits(const BpfLane &lane, const juce::Array<int> &selection, float &after, float &before);
  /// The smallest and largest value pixel of the selected points from the lane's start; the lane
  /// size and 0 without a point.
  static void valuePixelExtremes(const BpfLane &lane, const juce::Array<int> &selection, float &min,
                                 float &max);
  /// A drag offset (time-axis `t`, value-axis `v`, pixels) held to the room of the selection.
  static int limitTime(int t, float before, float after);
  static int limitValue(int v, float minPixel, float maxPixel, int laneSize);

  /// The time one pixel of the time axis stands for, in double; 0 when the mapping has no scale.
  static double timePerPixel(const BpfMapping &map);
  /// Where a move by `dt` and `dv` pixels takes a point (its time and value in place): the time
  /// shifted by dt pixels' worth, the value to the value at its pixel moved by dv; an axis not moved
  /// keeps its coordinate. The drag readout shows it, and `move` writes it.
  static void moved(const BpfMapping &map, int dt, int dv, double &time, double &value);
  /// Moves the selected points by `dt` pixels along the time axis and `dv` along the value axis,
  /// adding index, time and value as read back to `report`. A time shift is exact in double and a
  /// move along one axis keeps the other coordinate bit for bit. Points moving later are written
  /// from the last one down, so that a block passes its own gaps. Under the write bracket.
  static void move(const BpfLane &lane, const juce::Array<int> &selection, int dt, int dv,
                   ViewReport &report);
  /// Removes the listed frames (ascending, unique, inside the track) from the highest down, one table
  /// call per run of consecutive indexes, reporting each index, highest first. Under the bracket.
  static void removeRuns(const BpfLane &lane, const std::vector<int> &ascending, ViewReport *report);

  /// "insertpoints", then each number after a blank, written "%.9g".
  static juce::String clipboardText(const std::vector<double> &numbers);
  /// The numbers after "insertpoints" (a token that is no number reads 0); false for any other text.
  static bool readClipboard(const juce::String &text, std::vector<double> &numbers);

  /// A selection after frames were inserted at the ascending final indexes `inserted`: every entry
  /// moves past the frames inserted before it; the inserted frames are added when `select`.
  static juce::Array<int> afterInserts(const juce::Array<int> &selection, const std::vector<int> &inserted,
                                       bool select);
  /// A selection after the ascending frames `removed` went: they leave it, the rest close up.
  static juce::Array<int> afterRemoves(const juce::Array<int> &selection, const std::vector<int> &removed);
};
