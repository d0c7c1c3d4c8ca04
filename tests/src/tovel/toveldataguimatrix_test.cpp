// The cell tables: a track's frames with time and label columns, nested views on whole-matrix
// frames that outlive a change of their track, a buffer~ as cells, and the summary of a track.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "toveldataguitest.h"

using namespace tovelgui;

namespace {

// Reads and writes tracks, buffers and container summaries through one shared cell interface. The
// helpers turn cells into short tagged strings, so that a whole row or header line can be compared
// at once, including the kind of each cell. The tests use them to check how a frame's shape maps
// to columns, then how writes land and are announced. The nested-view tests follow an object from
// get_object, through reads and edits made with the same matrix table, to release_object, which
// ends its use.
class MatrixTest : public TablesTest {
 protected:
  _zenkGuiInterfaceMatrix *matrix = table<_zenkGuiInterfaceMatrix>("matrix");
  _zenkGuiInterfaceMatrix *bufferMatrix = table<_zenkGuiInterfaceMatrix>("buffer_matrix");
  _zenkGuiInterfaceSummary *summary = table<_zenkGuiInterfaceSummary>("summary");

  // A cell as text: "n:<value>", "i:<int>", "t:<text>" or "-".
  std::string cell(_zenkGuiInterfaceMatrix *m, void *object, void *data, int row, int column) {
    char buffer[TOVEL_TEXT_BUFFER_SIZE] = "";
    // get_value takes the address of this pointer, so it can fill the buffer or point text
    // elsewhere; both text kinds are therefore read through text and not through buffer.
    char *text = buffer;
    double value = 0;
    int intValue = 0;
    char out[64];
    switch (m->get_value(object, data, row, column, &value, &intValue, &text)) {
      case TOVEL_CELL_NUMBER:
        snprintf(out, sizeof out, "n:%g", value);
        return out;
      case TOVEL_CELL_INT:
        return "i:" + std::to_string(intValue);
      case TOVEL_CELL_TEXT:
      case TOVEL_CELL_TEXT_COPY:
        return std::string("t:") + text;
      default:
        return "-";
    }
  }

  // Reads one column beyond get_cols on purpose, so an expected row ends in "-" and the upper
  // column bound is checked each time.
  std::vector<std::string> row(_zenkGuiInterfaceMatrix *m, void *object, void *data, int r) {
    std::vector<std::string> out;
    for (int c = 0; c <= m->get_cols(object, data); ++c) out.push_back(cell(m, object, data, r, c));
    return out;
  }

  std::vector<std::string> headers(_zenkGuiInterfaceMatrix *m, void *object, void *data) {
    std::vector<std::string> out;
    for (int c = 0; c < m->get_cols(object, data); ++c) {
      const char *name = m->get_column_name(object, data, c);
      out.push_back(name ? name : "(null)");
    }
    return out;
  }
};

TEST_F(MatrixTest, CellsAndHeadersFollowTheFrameShape) {
  using S = std::vector<std::string>;
  struct Case {
    const char *what;
    int rows, cols;
    bool tagged;
    int nonNum;
    bool varRows;
    std::vector<float> frame;
    int isFloat;
    S headers, row0;
  };
  const Case cases[] = {
      {"sampled labelled row",
       1,
       3,
       false,
       1,
       false,
       {1, 2, 3},
       0,
       {"col: 0", "1", "2", "[label]"},
       {"n:1", "n:2", "n:3", "t:a", "-"}},
      {"tagged row", 1, 2, true, 0, false, {1, 2}, 1, {"[time]", "col: 0", "1"}, {"n:10", "n:1", "n:2", "-"}},
      {"tagged matrix",
       3,
       4,
       true,
       0,
       false,
       std::vector<float>(12, 1),
       0,
       {"[time]", "[matrix 4 3]"},
       {"n:10", "t:[matrix 4 3]", "-"}},
      {"tagged matrix, rows varying",
       3,
       4,
       true,
       0,
       true,
       std::vector<float>(12, 1),
       0,
       {"[time]", "[matrix 4 3*]"},
       {"n:10", "t:[matrix 4 0]", "-"}},
      {"column of 5",
       5,
       1,
       false,
       0,
       false,
       {1, 2, 3, 4, 5},
       1,
       {"row: 0", "1", "2", "3", "4"},
       {"n:1", "n:2", "n:3", "n:4", "n:5", "-"}},
      {"scalar", 1, 1, false, 0, false, {7}, 1, {"[scalar]"}, {"n:7", "-"}},
      {"labels without columns", 1, 0, false, 1, false, {}, 0, {"[label]"}, {"t:a", "-"}},
  };
  // A time tag adds a column in front and labels add one at the end. A sampled row of 3 with
  // labels has 4 columns, and a tagged row of 2 has 3. A frame of 3 rows by 4 columns collapses
  // into one cell, written columns first as "[matrix 4 3]", while a single column of 5 is laid out
  // across five columns.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RixaTrackSt *t = track(4, c.rows, c.cols, c.tagged, {{10, c.frame, "a"}}, c.nonNum, c.varRows, c.what);
    EXPECT_EQ(matrix->is_float(t, container_), c.isFloat);
    EXPECT_EQ(matrix->get_rows(t, container_), 1);
    EXPECT_EQ(headers(matrix, t, container_), c.headers);
    EXPECT_EQ(row(matrix, t, container_, 0), c.row0);
    // The row is as long as that of frame 0 because the columns come from the track's shape, not
    // from the frame asked for.
    EXPECT_EQ(row(matrix, t, container_, 1), S(c.row0.size(), "-")) << "no frame 1";
    EXPECT_EQ(cell(matrix, t, container_, -1, 0), "-");
  }
}

TEST_F(MatrixTest, SetCells) {
  RixaTrackSt *t = track(4, 1, 3, false, {{0, {1, 2, 3}, "a"}}, 1);
  RixaTrackSt *tagged = track(4, 1, 2, true, {{0, {1, 2}}, {10, {3, 4}}, {20, {5, 6}}}, 0, false, "tagged");
  auto &heard = listen(t);
  {
    Edit edit(&matrix->head, t, container_);
    matrix->set_float(t, container_, 0, 0, 2.5);
    // Column 3 follows the three values and is the label, so the integer is stored as the symbol
    // "7".
    matrix->set_int(t, container_, 0, 3, 7);
    // In a tagged track column 0 is the time. Frame 1 sits between 10 and 20, so 50 is cut to 20,
    // which keeps the time tags ascending.
    matrix->set_float(tagged, container_, 1, 0, 50);
    matrix->set_string(tagged, container_, 1, 1, "ignored");
    // Column 4 is past the label and frame 1 is past the end of t, so neither call writes. The NAN
    // that follows must not replace the time already held at 20.
    matrix->set_float(t, container_, 0, 4, 1);
    matrix->set_float(t, container_, 1, 0, 1);
    matrix->set_float(tagged, container_, 1, 0, NAN);
  }
  EXPECT_EQ(frameValues(t, 0), (std::vector<float>{2.5, 2, 3}));
  EXPECT_STREQ(static_cast<t_symbol *>(t->nonNumData[0])->s_name, "7");
  EXPECT_EQ(tagged->timeTags[1], 20) << "a time is held between its neighbours";
  EXPECT_EQ(heard, (std::vector<Heard>{{1, "", true}}));
  {
    Edit edit(&matrix->head, t, container_);
    matrix->set_string(t, container_, 0, 3, "cue one");
  }
  EXPECT_STREQ(static_cast<t_symbol *>(t->nonNumData[0])->s_name, "cue one");
}

TEST_F(MatrixTest, NestedViewOfAWholeMatrixFrame) {
  std::vector<Frame> frames;
  for (int f = 0; f < 6; ++f) {
    std::vector<float> v;
    // Each value encodes its place as frame * 100 + cell, so 511 below is frame 5, cell 2 * 4 + 3
    // = 11.
    for (int i = 0; i < 12; ++i) v.push_back(float(f * 100 + i));
    frames.push_back({double(f * 10), v});
  }
  RixaTrackSt *t = track(6, 3, 4, true, frames);
  char buffer[TOVEL_TEXT_BUFFER_SIZE] = "";
  char *title = buffer;
  void *object = nullptr;
  _zenk_guiInterface *inner = nullptr;
  {
    Read read(&matrix->head, t, container_);
    // Column 0 holds the time, so the matrix cell of frame 5 is column 1. The call hands back the
    // view, the interface to use it with, and a title written to the buffer.
    matrix->get_object(t, container_, 5, 1, &object, &inner, &title);
  }
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(inner, &matrix->head);
  EXPECT_STREQ(buffer, "[matrix 3 4] at time 50 (index 5)");
  auto *frame = static_cast<RixaTrackSt *>(object);
  {
    Read read(inner, frame, container_);
    EXPECT_EQ(matrix->get_rows(frame, container_), 3);
    EXPECT_EQ(matrix->get_cols(frame, container_), 4);
    EXPECT_EQ(cell(matrix, frame, container_, 2, 3), "n:511");
  }
  {
    Edit edit(inner, frame, container_);
    matrix->set_float(frame, container_, 1, 2, -1);
  }
  EXPECT_EQ(t->mxData[5 * 12 + 1 * 4 + 2], -1) << "the nested view edits its frame in place";

  // The track is replaced in its container (as a resize does) and its last frames removed: the
  // nested view keeps the old storage alive and shows only what is left of its frame.
  rixaTrack_retain(t);
  // The container is locked exclusively while its track is swapped and the old one shortened, so
  // no reader meets a half-made change.
  rixaContainer_lockExclusive(container_);
  RixaTrackSt *resized = rixaTrack_cloneModified(t, 2, 3, 4, 0, 1, 0);
  ASSERT_NE(resized, nullptr);
  rixaContainer_replaceTrackSilently(container_, 0, 0, resized, 0);
  // The reference taken by the retain above keeps t usable here after the container has swapped it
  // out; the release below gives that reference back.
  rixaTrack_remove(t, 3, 3);
  rixaContainer_unlock(container_);
  rixaTrack_release(t);
  {
    Read read(inner, frame, container_);
    EXPECT_EQ(matrix->get_rows(frame, container_), 0) << "frame 5 is gone";
    EXPECT_EQ(cell(matrix, frame, container_, 0, 0), "-");
  }
  // The view belongs to the caller until this call, even when its frame has gone.
  matrix->release_object(t, container_, object);
}

TEST_F(MatrixTest, ReleasingANestedViewFreesNothingOfItsTrack) {
  RixaTrackSt *t = track(4, 2, 2, false, {{0, {1, 2, 3, 4}}});
  name(t, 0, "x");
  void *object = nullptr;
  // The interface and title outputs may be null when only the object is wanted. This track has no
  // time tags, so its matrix cell is column 0.
  matrix->get_object(t, container_, 0, 0, &object, nullptr, nullptr);
  ASSERT_NE(object, nullptr);
  EXPECT_STREQ(matrix->get_column_name(object, container_, 0), "x") << "it shares the column names";
  matrix->release_object(t, container_, object);
  EXPECT_EQ(t->mxData[3], 4);
  EXPECT_STREQ(rixaTrack_getMxColName(t, 0)->s_name, "x");
  // object still holds the released pointer at this point, so the null checked next shows that
  // get_object clears its output when the frame does not exist.
  matrix->get_object(t, container_, 1, 0, &object, nullptr, nullptr);
  EXPECT_EQ(object, nullptr) << "no frame 1";
  // Passing the track itself must be refused with a console line, since it was not handed out by
  // get_object.
  matrix->release_object(t, container_, t);
  EXPECT_EQ(
      console(),
      (std::vector<std::string>{
          "error: track data: release_object given a track that is not a nested view's; left as it is"}));
}

TEST_F(MatrixTest, BufferCells) {
  t_buffer *b = buffer(3, 2);
  EXPECT_EQ(bufferMatrix->get_rows(b, nullptr), 3);
  EXPECT_EQ(bufferMatrix->get_cols(b, nullptr), 2);
  EXPECT_EQ(headers(bufferMatrix, b, nullptr), (std::vector<std::string>{"(null)", "(null)"}));
  EXPECT_EQ(row(bufferMatrix, b, nullptr, 1), (std::vector<std::string>{"n:2", "n:3", "-"}));
  // Moves the clock on first, so that the modification time can equal gettime() only if the write
  // stamps it.
  hosttest::advanceClock(10);
  // Samples are interleaved: row 2, channel 1 of two channels is sample 2 * 2 + 1 = 5. Row 3 in
  // the next call is past the end.
  bufferMatrix->set_int(b, nullptr, 2, 1, 9);
  bufferMatrix->set_float(b, nullptr, 3, 0, 9);
  EXPECT_EQ(b->b_samples[5], 9);
  EXPECT_EQ(b->b_modtime, gettime());
  EXPECT_EQ(cell(bufferMatrix, buffer(0, 2, false), nullptr, 0, 0), "-");
}

TEST_F(MatrixTest, SummaryOfATrackInEveryBuffer) {
  RixaTrackSt *t = track(4, 1, 2, true, {{0, {1, 2}}});
  rixaContainer_lockExclusive(container_);
  rixaContainer_setNumBuffers(container_, 3);
  rixaContainer_unlock(container_);
  // Buffer 1 holds its own copy of the track slot, and the summary shows it as row 1: rows here
  // stand for buffers, not frames.
  RixaTrackSt *second = rixaContainer_getTrackByIndex(container_, 1, 0);
  auto &heardShown = listen(t);
  auto &heardRow = listen(second);
  EXPECT_EQ(summary->get_rows(t, container_), 3);
  EXPECT_EQ(summary->get_cols(t, container_), 9);
  EXPECT_EQ(row(summary, t, container_, 0),
            (std::vector<std::string>{"t:", "i:4", "i:1", "i:2", "i:1", "i:1", "n:1000", "n:1", "n:0", "-"}));
  EXPECT_EQ(headers(summary, t, container_),
            (std::vector<std::string>{"buffername", "maxsize", "size", "matrix columns", "matrix rows",
                                      "timetagged", "samplerate", "sampleperiod", "sampleoffset"}));
  {
    Edit edit(&summary->head, t, container_);
    // Column 6 is the sample rate, and the period follows from it as 1000 / 100 = 10 ms. Both the
    // shown track and the row's track are told of the change.
    summary->set_float(t, container_, 1, 6, 100);
  }
  EXPECT_EQ(second->sampleRate, 100);
  EXPECT_EQ(second->samplePeriod, 10);
  EXPECT_EQ(t->sampleRate, 1000) << "only the row's track changes";
  EXPECT_EQ(heardShown, (std::vector<Heard>{{3, "", true}}));
  EXPECT_EQ(heardRow, (std::vector<Heard>{{3, "", true}}));
  {
    Edit edit(&summary->head, t, container_);
    for (double bad : {0.0, -5.0, double(NAN), double(INFINITY)})
      summary->set_float(t, container_, 1, 7, bad);
    summary->set_string(t, container_, 1, 0, "typed");
    summary->set_float(t, container_, 3, 6, 10);
  }
  EXPECT_EQ(second->samplePeriod, 10) << "no period of 0, below 0 or infinite";
  // heardRow is a reference that keeps collecting, so 2 is one announcement from the first bracket
  // and one from this one.
  EXPECT_EQ(heardRow.size(), 2u) << "typing into the name column only announces";
  EXPECT_EQ(cell(summary, t, container_, 3, 1), "-") << "no buffer 3";
  EXPECT_EQ(console().size(), 4u);
  // This track was not put in the container, so no row can be found for it, and the test deletes
  // it itself.
  RixaTrackSt *stranger = rixaTrack_createEmpty(1, 1, 1, 0, 0, 0);
  EXPECT_EQ(cell(summary, stranger, container_, 0, 1), "-") << "a track of no buffer";
  rixaTrack_delete(stranger);
}

}  // namespace
