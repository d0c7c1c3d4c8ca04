// The element selection of the track messages and queries (a row and a column, each an index or
// RIXA_ALL): where the selected values of a frame lie. Internal to the container library.
#pragma once

#include <stdint.h>

#include "rixatrack.h"
#include "rixatrackmessages.h"

namespace rixaselection {

// Where the selected values of one frame lie: count values from first, step apart.
struct Sel {
  int32_t count;
  int32_t first;
  int32_t step;
};

// The selection over a frame of rows rows (the full mxRows for writing and statistics; a frame's
// own row count for whole-frame and column reads). A negative index selects nothing, so that an
// unresolved column name never lands on another column.
inline Sel selectionFor(const RixaTrackSt *t, int row, int col, int32_t rows) {
  if (!t->mxData || t->mxCols < 1 || row < 0 || col < 0) return {0, 0, 0};
  int32_t R = t->mxRows, C = t->mxCols;
  int32_t r = row == RIXA_ALL ? 0 : (row < R - 1 ? row : R - 1);
  int32_t c = col == RIXA_ALL ? 0 : (col < C - 1 ? col : C - 1);
  if (row == RIXA_ALL && col == RIXA_ALL) return {rows * C, 0, 1};
  if (row == RIXA_ALL) return {rows, c, C};
  if (col == RIXA_ALL) return {C, C * r, 1};
  return {1, C * r + c, 0};
}

inline Sel writeSelection(const RixaTrackSt *t, int row, int col) {
  return selectionFor(t, row, col, t->mxRows);
}

inline int32_t frameRows(const RixaTrackSt *t, int32_t frame) {
  return t->mxVarRows ? t->mxVarRows[frame] : t->mxRows;
}

// Reading: whole frames and columns follow the frame's row count, a row or an element does not.
inline Sel readSelection(const RixaTrackSt *t, int row, int col, int32_t frame) {
  return selectionFor(t, row, col, frameRows(t, frame));
}

// A negative row or column (a column name that did not resolve) makes the whole message do
// nothing: taking its atoms as times or labels instead would edit the wrong thing.
inline bool badSelection(int row, int col) { return row < 0 || col < 0; }

inline bool hasLabels(const RixaTrackSt *t) { return t->nonNumType == RIXA_NONNUM_LABEL && t->nonNumData; }

}  // namespace rixaselection
