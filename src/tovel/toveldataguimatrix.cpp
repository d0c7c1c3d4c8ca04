// The cell tables "matrix", "buffer_matrix" and "summary": a track frame by frame (with time and
// label columns, and nested views on frames that are whole matrices), a buffer~ frame by channel,
// and one track's properties in every buffer of its container.
#include <stdarg.h>
#include <stdio.h>

#include "rixarelaxed.h"
#include "toveldataguiprivate.h"

using namespace toveldata;

namespace {

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments from the third on against the format.
void writeText(char **text, const char *format, ...) __attribute__((format(printf, 2, 3)));
void writeText(char **text, const char *format, ...) {
  // Unlike a plain string output, *text must already point to a buffer of at least
  // TOVEL_TEXT_BUFFER_SIZE bytes; without one nothing is written. Longer text is cut, and the
  // result is still terminated.
  if (!text || !*text) return;
  va_list args;
  va_start(args, format);
  vsnprintf(*text, TOVEL_TEXT_BUFFER_SIZE, format, args);
  va_end(args);
}

// ---- "matrix"
enum class Shape { Scalar, ColumnVector, RowVector, Other };

// Decides how a frame is laid out in the table. Only a track with more than one row and more than
// one column, or with a dimension of 0, ends up as Other.
Shape shapeOf(const RixaTrackSt *t) {
  if (t->mxRows == 1 && t->mxCols == 1) return Shape::Scalar;
  if (t->mxRows > 1 && t->mxCols == 1) return Shape::ColumnVector;
  if (t->mxRows == 1 && t->mxCols > 1) return Shape::RowVector;
  return Shape::Other;
}

bool tagged(const RixaTrackSt *t) { return t->timeTags != nullptr; }
bool labelled(const RixaTrackSt *t) { return t->nonNumType == RIXA_NONNUM_LABEL; }
// Value columns: one per element of vector and scalar frames, one for a whole matrix.
int64_t valueColumns(const RixaTrackSt *t) {
  // A 1 by 3 track gives 3 columns, a 4 by 1 track gives 4, and a 4 by 3 track gives 1. The
  // product is taken in 64 bits so that large sizes do not overflow.
  return t->mxRows <= 1 || t->mxCols <= 1 ? int64_t(t->mxRows) * t->mxCols : 1;
}
bool isTimeColumn(const RixaTrackSt *t, int column) { return tagged(t) && column == 0; }
// The label column comes last, after the time column, if there is one, and the values. For a
// tagged and labelled 1 by 3 track, column 0 is the time, 1 to 3 are values and 4 is the label.
bool isLabelColumn(const RixaTrackSt *t, int column) {
  return labelled(t) && column == valueColumns(t) + (tagged(t) ? 1 : 0);
}
// The value column of a table column, or -1.
int64_t valueColumn(const RixaTrackSt *t, int column) {
  // Skips the time column. In a tagged 1 by 3 track, column 1 becomes value 0 and column 3 becomes
  // value 2, while columns 0 and 4 fall outside the range and give -1.
  int64_t f = int64_t(column) - (tagged(t) ? 1 : 0);
  return f >= 0 && f < valueColumns(t) ? f : -1;
}
// The element a value column shows in a frame; one-column tracks keep their values in rows.
float *cell(const RixaTrackSt *t, int32_t frame, int64_t f) {
  if (f < 0) return nullptr;
  return t->mxCols == 1 ? element(t, frame, f, 0) : element(t, frame, 0, f);
}
const char *wholeWord(const RixaTrackSt *t, int32_t frame) {
  return t->mxCols == 1 || frameRows(t, frame) == 1 ? "vector" : "matrix";
}

// Says 1 only when the whole table can be shown as numbers: a label column or whole matrices in
// the cells make it 0.
int tovel_gui_matrix_is_float(void *object, void *) {
  const RixaTrackSt *t = trackOf(object);
  return t->mxRows > 1 && t->mxCols > 1 ? 0 : labelled(t) ? 0 : 1;
}
int tovel_gui_matrix_get_rows(void *object, void *) { return trackOf(object)->size; }
int tovel_gui_matrix_get_cols(void *object, void *) {
  const RixaTrackSt *t = trackOf(object);
  return clampToInt(valueColumns(t) + (tagged(t) ? 1 : 0) + (labelled(t) ? 1 : 0));
}

// The return code tells the caller which output to read. Time and label columns are settled first,
// so what is left is either a value column or outside the table.
int tovel_gui_matrix_get_value(void *object, void *, int row, int column, double *value, int *, char **text) {
  const RixaTrackSt *t = trackOf(object);
  if (!hasFrame(t, row)) return TOVEL_CELL_NONE;
  if (isTimeColumn(t, column)) {
    if (value) *value = timeTag(t, row);
    return TOVEL_CELL_NUMBER;
  }
  if (isLabelColumn(t, column)) {
    t_symbol *label = labelOf(t, row);
    // Here *text is redirected to the symbol's own string, which the caller must not change or
    // free. The whole-matrix case below writes into the caller's buffer instead and returns
    // TOVEL_CELL_TEXT_COPY to tell the two apart.
    if (text) *text = const_cast<char *>(label ? label->s_name : "");
    return TOVEL_CELL_TEXT;
  }
  int64_t f = valueColumn(t, column);
  if (f < 0) return TOVEL_CELL_NONE;
  if (shapeOf(t) != Shape::Other) {
    const float *e = cell(t, row, f);
    // Frames can lack an element that the track's layout has, and such a cell shows nothing.
    if (!e) return TOVEL_CELL_NONE;
    if (value) *value = *e;
    return TOVEL_CELL_NUMBER;
  }
  writeText(text, "[%s %d %d]", wholeWord(t, row), t->mxCols, frameRows(t, row));
  return TOVEL_CELL_TEXT_COPY;
}

// One setter serves the three kinds of column. Every branch that changes nothing returns early, so
// the notice at the end goes out only after a write.
void tovel_gui_matrix_set_float(void *object, void *data, int row, int column, double value) {
  RixaTrackSt *t = trackOf(object);
  RixaContainerSt *c = containerOf(data);
  if (!hasFrame(t, row) || !editable(t, c, "set_float")) return;
  if (isTimeColumn(t, column)) {
    if (!validTime(value)) return;
    rixaTrack_setTimeTag(t, row, value);
  } else if (isLabelColumn(t, column)) {
    char text[64];
    // A number typed into a label cell becomes its text, so 0.25 is stored as "0.25". The format
    // keeps six significant digits, which fits easily in 64 bytes.
    snprintf(text, sizeof text, "%g", value);
    setLabel(t, row, text);
  } else if (float *e = cell(t, row, valueColumn(t, column))) {
    rixaRelaxed_store(e, float(value));  // the audio thread may be reading the track
  } else {
    return;
  }
  announceChanged(t, c, RIXA_TRACK_DATA);
}

void tovel_gui_matrix_set_int(void *object, void *data, int row, int column, int value) {
  tovel_gui_matrix_set_float(object, data, row, column, double(value));
}

// Text is accepted in the label column only; time and value cells ignore it.
void tovel_gui_matrix_set_string(void *object, void *data, int row, int column, const char *text) {
  RixaTrackSt *t = trackOf(object);
  if (!hasFrame(t, row) || !isLabelColumn(t, column) || !editable(t, containerOf(data), "set_string")) return;
  setLabel(t, row, text);
  announceChanged(t, containerOf(data), RIXA_TRACK_DATA);
}

// The inner track borrows the frame's storage; it holds a reference on the outer track, so that
// storage outlives it, and re-finds the frame at each bracket, so it never reaches past the frame.
void tovel_gui_matrix_get_object(void *object, void *, int row, int, void **inner, _zenk_guiInterface **table,
                                 char **title) {
  RixaTrackSt *t = trackOf(object);
  // Cleared first, so that a null inner track tells the caller no nested view was opened,
  // whichever of the later steps gives up.
  if (inner) *inner = nullptr;
  if (!inner || !t->mxData || !hasFrame(t, row)) return;
  // Created without storage of its own; the column count and the names pointer are then taken over
  // from the outer track.
  RixaTrackSt *borrowed = rixaTrack_createEmpty(0, 1, 0, RIXA_NONNUM_NONE, 0, 0);
  if (!borrowed) return;
  borrowed->mxCols = t->mxCols;
  borrowed->mxColNames = t->mxColNames;
  borrowed->sampleRate = 0.0;
  borrowed->samplePeriod = 0.0;
  t_atom outer, frame;
  atom_setobj(&outer, t);
  atom_setlong(&frame, row);
  // The outer track and the frame number are recorded in the inner track's info, under its write
  // lock. Release later gets only the inner track and has to find the outer one from it, so a view
  // that could not record both is abandoned.
  pthread_rwlock_wrlock(&borrowed->infoLock);
  bool kept = rixaTrack_setInfo(borrowed, sym().outerTrack, &outer) &&
              rixaTrack_setInfo(borrowed, sym().outerFrame, &frame);
  pthread_rwlock_unlock(&borrowed->infoLock);
  if (!kept) {
    // The names belong to the outer track, so they are detached before the inner track is deleted.
    borrowed->mxCols = 0;
    borrowed->mxColNames = nullptr;
    rixaTrack_delete(borrowed);
    return;
  }
  // Both references are given back by release_object, so every nested view opened here must be
  // released exactly once.
  rixaTrack_retain(borrowed);
  rixaTrack_retain(t);
  // Has to follow the info entries, which say whose frame to look up.
  resolveBorrowed(borrowed);
  *inner = borrowed;
  if (table) *table = tovel_get_gui_interface(kindSymbol(editorKind_matrix));
  if (tagged(t))
    writeText(title, "[%s %d %d] at time %g (index %d)", wholeWord(t, row), frameRows(t, row), t->mxCols,
              timeTag(t, row), row);
  else
    writeText(title, "[%s %d %d] at index %d", wholeWord(t, row), frameRows(t, row), t->mxCols, row);
}

void tovel_gui_matrix_release_object(void *, void *, void *inner) {
  if (!inner) return;
  RixaTrackSt *borrowed = trackOf(inner);
  // Fetched before anything is released, because the inner track is the only way to reach the
  // outer one. A track with no outer one is reported and left untouched.
  RixaTrackSt *outer = borrowedFrom(borrowed);
  if (!outer) {
    object_error(nullptr,
                 "track data: release_object given a track that is not a nested view's; left as it is");
    return;
  }
  // Nothing of the outer track may be freed with the inner one.
  borrowed->mxData = nullptr;
  borrowed->mxCols = 0;
  borrowed->mxColNames = nullptr;
  borrowed->size = borrowed->capacity = 0;
  // The inner track goes first, while the outer one it refers to is still held.
  rixaTrack_release(borrowed);
  rixaTrack_release(outer);
}

const char *tovel_gui_matrix_get_column_name(void *object, void *, int column) {
  const RixaTrackSt *t = trackOf(object);
  if (isTimeColumn(t, column)) return "[time]";
  if (isLabelColumn(t, column)) return "[label]";
  int64_t f = valueColumn(t, column);
  if (f < 0) return "";
  switch (shapeOf(t)) {
    case Shape::Scalar:
      return columnNameOr(t, 0, "[scalar]");
    case Shape::ColumnVector:
      // The first row is spelled out and later ones carry just their number. A tagged 3 by 1 track
      // is headed "[time]", "row: 0", "1", "2".
      return f == 0 ? "row: 0" : internedf("%d", int(f));
    case Shape::RowVector:
      // The track's own column name wins; the last argument is used where it has none.
      return columnNameOr(t, int(f), f == 0 ? "col: 0" : "%d");
    case Shape::Other:
      break;
  }
  // A star after the sizes marks a track whose number of rows may vary from frame to frame.
  if (t->mxRows > 1 && t->mxCols > 1)
    return internedf("[matrix %d %d%s]", t->mxCols, t->mxRows, t->mxVarRows ? "*" : "");
  return internedf("[vector %d %d]", t->mxCols, t->mxRows);
}

// ---- "buffer_matrix"
int tovel_gui_buffer_matrix_is_float(void *, void *) { return 1; }
int tovel_gui_buffer_matrix_get_rows(void *object, void *data) { return BufferUse(object, data).frames(); }
int tovel_gui_buffer_matrix_get_cols(void *object, void *data) { return BufferUse(object, data).channels(); }

int tovel_gui_buffer_matrix_get_value(void *object, void *data, int row, int column, double *value, int *,
                                      char **) {
  // Kept as a named object so that it lives until the sample has been copied out; the pointer
  // comes from it. A row or column without a sample gives no value.
  BufferUse use(object, data);
  const float *s = use.sample(row, column);
  if (!s) return TOVEL_CELL_NONE;
  if (value) *value = *s;
  return TOVEL_CELL_NUMBER;
}

void tovel_gui_buffer_matrix_set_float(void *object, void *data, int row, int column, double value) {
  BufferEdit use(object, data);
  if (float *s = use.sample(row, column)) {
    rixaRelaxed_store(s, float(value));  // a synthesiser may be playing the sound
    // Reported only after a real write, so an edit outside the buffer does not mark it as changed.
    use.touched();
  }
}

void tovel_gui_buffer_matrix_set_int(void *object, void *data, int row, int column, int value) {
  tovel_gui_buffer_matrix_set_float(object, data, row, column, double(value));
}

void tovel_gui_buffer_matrix_set_string(void *, void *, int, int, const char *) {}
void tovel_gui_buffer_matrix_get_object(void *, void *, int, int, void **, _zenk_guiInterface **, char **) {}
void tovel_gui_buffer_matrix_release_object(void *, void *, void *) {}
const char *tovel_gui_buffer_matrix_get_column_name(void *, void *, int) { return nullptr; }

// ---- "summary": row b shows the view's track as it is in buffer b.
const char *const kSummaryColumns[] = {"buffername",     "maxsize",      "size",
                                       "matrix columns", "matrix rows",  "timetagged",
                                       "samplerate",     "sampleperiod", "sampleoffset"};
enum { kSummaryColumnCount = 9, kRateColumn = 6, kPeriodColumn = 7 };

// Finds the track's index by searching every buffer for it, then takes the track with that index
// from the buffer asked for. If the view shows buffers[1][2], row 0 gives track 2 of buffer 0. The
// result is null without a container, for a row out of range, or when the track is not in the
// container.
RixaTrackSt *trackInBuffer(const RixaTrackSt *t, const RixaContainerSt *c, int row) {
  if (!c || row < 0 || row >= c->numBuffers) return nullptr;
  for (int32_t b = 0; b < c->numBuffers; ++b)
    for (int32_t i = 0; i < c->numTracks; ++i)
      if (c->buffers[b][i] == t) return rixaContainer_getTrackByIndex(c, row, i);
  return nullptr;
}

int tovel_gui_summary_is_float(void *, void *) { return 0; }
// Without a container there are no buffers to list, so the table is empty.
int tovel_gui_summary_get_rows(void *, void *data) { return data ? containerOf(data)->numBuffers : 0; }
int tovel_gui_summary_get_cols(void *, void *) { return kSummaryColumnCount; }

int tovel_gui_summary_get_value(void *object, void *data, int row, int column, double *value, int *intValue,
                                char **text) {
  const RixaTrackSt *t = trackInBuffer(trackOf(object), containerOf(data), row);
  if (!t || column < 0 || column >= kSummaryColumnCount) return TOVEL_CELL_NONE;
  // Both arrays follow the order of kSummaryColumns and must change along with it. The leading 0
  // only fills the place of column 0, so that ints can be indexed by the column itself.
  const int ints[] = {0, t->capacity, t->size, t->mxCols, t->mxRows, t->timeTags ? 1 : 0};
  const double doubles[] = {t->sampleRate, t->samplePeriod, t->sampleOffset};
  if (column == 0) {
    if (text) *text = const_cast<char *>("");
    return TOVEL_CELL_TEXT;
  }
  if (column < kRateColumn) {
    if (intValue) *intValue = ints[column];
    return TOVEL_CELL_INT;
  }
  // Column 6 is entry 0, so column 7 reads entry 1, the sample period.
  if (value) *value = doubles[column - kRateColumn];
  return TOVEL_CELL_NUMBER;
}

// Only the sample rate and period can be edited; the other columns are ignored without a message.
void tovel_gui_summary_set_float(void *object, void *data, int row, int column, double value) {
  RixaTrackSt *shown = trackOf(object);
  RixaContainerSt *c = containerOf(data);
  RixaTrackSt *t = trackInBuffer(shown, c, row);
  if (!t || (column != kRateColumn && column != kPeriodColumn)) return;
  // A rate or period of 0 or below, or not finite, has no sampling step.
  if (!std::isfinite(value) || value <= 0.0) {
    object_error(nullptr, "track data: %s must be above 0, not %g", kSummaryColumns[column], value);
    return;
  }
  if (!editable(shown, c, "set_float")) return;
  // The write goes to the track in the row's buffer, which need not be the track the view shows.
  // That is why both are announced below.
  column == kRateColumn ? rixaTrack_setSampleRate(t, value) : rixaTrack_setSamplePeriod(t, value);
  announceChanged(shown, c, RIXA_TRACK_SAMPLING);
  announceChanged(t, c, RIXA_TRACK_SAMPLING);
}

void tovel_gui_summary_set_int(void *object, void *data, int row, int column, int value) {
  tovel_gui_summary_set_float(object, data, row, column, double(value));
}

void tovel_gui_summary_set_string(void *object, void *data, int row, int column, const char *) {
  RixaContainerSt *c = containerOf(data);
  RixaTrackSt *t = trackInBuffer(trackOf(object), c, row);
  if (!t || column != 0 || !editable(trackOf(object), c, "set_string")) return;
  announceChanged(t, c, RIXA_TRACK_DATA);
}

const char *tovel_gui_summary_get_column_name(void *, void *, int column) {
  return column >= 0 && column < kSummaryColumnCount ? kSummaryColumns[column] : "";
}

const char *tovel_gui_summary_get_default_config(void) { return "bgcolor 227 227 227"; }

}  // namespace

// Entries are matched by position. The first three functions share one signature, so a swap among
// them would compile without complaint.
_zenkGuiInterfaceMatrix tovel_gui_interface_matrix = {
    TOVEL_TRACK_HEAD("matrix", "matrix", toveldata_emptyConfig),
    tovel_gui_matrix_is_float,
    tovel_gui_matrix_get_rows,
    tovel_gui_matrix_get_cols,
    tovel_gui_matrix_get_value,
    tovel_gui_matrix_set_float,
    tovel_gui_matrix_set_int,
    tovel_gui_matrix_set_string,
    tovel_gui_matrix_get_object,
    tovel_gui_matrix_release_object,
    tovel_gui_matrix_get_column_name,
};

// Uses the same struct as the track matrix, so each slot is filled, with functions that do nothing
// where a buffer has no text cells or nested views.
_zenkGuiInterfaceMatrix tovel_gui_interface_buffer_matrix = {
    TOVEL_BUFFER_HEAD("buffer_matrix", "matrix"),
    tovel_gui_buffer_matrix_is_float,
    tovel_gui_buffer_matrix_get_rows,
    tovel_gui_buffer_matrix_get_cols,
    tovel_gui_buffer_matrix_get_value,
    tovel_gui_buffer_matrix_set_float,
    tovel_gui_buffer_matrix_set_int,
    tovel_gui_buffer_matrix_set_string,
    tovel_gui_buffer_matrix_get_object,
    tovel_gui_buffer_matrix_release_object,
    tovel_gui_buffer_matrix_get_column_name,
};

// The two null entries stand where the matrix table has its functions for nested views, which a
// summary does not offer.
_zenkGuiInterfaceSummary tovel_gui_interface_summary = {
    TOVEL_TRACK_HEAD("summary", "summary", tovel_gui_summary_get_default_config),
    tovel_gui_summary_is_float,
    tovel_gui_summary_get_rows,
    tovel_gui_summary_get_cols,
    tovel_gui_summary_get_value,
    tovel_gui_summary_set_float,
    tovel_gui_summary_set_int,
    tovel_gui_summary_set_string,
    nullptr,
    nullptr,
    tovel_gui_summary_get_column_name,
};
