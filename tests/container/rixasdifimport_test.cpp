// Tests of the plain SDIF import's second reading: a file whose frames are more than an import
// keeps while counting is filled by reading it again, and gives the tracks the one pass gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/testing.h"
#include "rixacontainer.h"
#include "rixasdif.h"
#include "rixasdifprivate.h"

namespace {

using hosttest::floatAtom;
using hosttest::longAtom;
using hosttest::symAtom;

void setInfo(RixaTrackSt *t, const char *key, t_atom a) { rixaTrack_setInfo(t, gensym(key), &a); }

// A time-tagged track of `frames` frames whose values all differ, added to buffer 0.
RixaTrackSt *addTrack(RixaContainerSt *c, const char *name, int32_t rows, int32_t cols, int nonNum, int var,
                      const char *frame, const char *matrix, long stream, int32_t frames) {
  RixaTrackSt *t = rixaTrack_createEmpty(64, rows, cols, nonNum, 1, var);
  EXPECT_EQ(rixaTrack_append(t, frames, 1, 1), frames);
  for (int32_t f = 0; f < frames; f++) {
    t->timeTags[f] = f * 10.0 + stream;
    for (int32_t r = 0; r < rows && t->mxData; r++)
      for (int32_t k = 0; k < cols; k++)
        rixaTrack_setMatrixElement(t, f, r, k, (float)(stream * 1000 + f * 10 + r + k / 4.0));
    if (var) t->mxVarRows[f] = 1 + f % rows;
    if (nonNum == RIXA_NONNUM_LABEL) t->nonNumData[f] = gensym(("label " + std::to_string(f)).c_str());
  }
  if (frame) setInfo(t, "SDIF.FrameSignature", symAtom(frame));
  if (matrix) setInfo(t, "SDIF.MatrixSignature", symAtom(matrix));
  if (stream >= 0) setInfo(t, "SDIF.StreamId", longAtom(stream));
  rixaContainer_addTrack(c, 0, t, gensym(name));
  return t;
}

// Two interleaved streams of their own types with named columns (one of varying rows), a label
// stream, a stream of frames without matrices and a name-value table.
std::string writeTwoStreamFile() {
  RixaContainerSt *c = rixaContainer_new();
  RixaTrackSt *a = addTrack(c, "a", 3, 2, 0, 1, "XAAA", nullptr, 1, 40);
  rixaTrack_setMxColName(a, 0, gensym("freq"));
  rixaTrack_setMxColName(a, 1, gensym("amp"));
  RixaTrackSt *b = addTrack(c, "b", 1, 3, 0, 0, "XBBB", nullptr, 2, 50);
  rixaTrack_setMxColName(b, 2, gensym("third"));
  addTrack(c, "lab", 1, 0, RIXA_NONNUM_LABEL, 0, "1MRK", "1LAB", 3, 12);
  addTrack(c, "times", 1, 0, 0, 0, "XTTT", nullptr, 4, 7);
  RixaTrackSt *nvt = rixaTrack_createEmpty(0, 0, 0, 0, 0, 0);
  setInfo(nvt, "SDIF.FrameSignature", symAtom("1NVT"));
  setInfo(nvt, "TableName", symAtom("hdr"));
  setInfo(nvt, "gain", floatAtom(0.5));
  rixaContainer_addTrack(c, 0, nvt, gensym("nvt"));
  std::string path = ::testing::TempDir() + "rixasdifimport_" + std::to_string(getpid()) + ".sdif";
  EXPECT_EQ(rixaContainer_exportSDIF(c, 0, path.c_str()), 4 + 1);
  rixaContainer_delete(c);
  return path;
}

// Everything a track holds as text, frame by frame, to compare two imports.
std::string describe(RixaTrackSt *t) {
  std::string s = std::string(t->name ? t->name->s_name : "<unnamed>") + " " + std::to_string(t->mxRows) +
                  "x" + std::to_string(t->mxCols) + " capacity " + std::to_string(t->capacity) + " kind " +
                  std::to_string(t->nonNumType) + (t->mxVarRows ? " var" : "") + " columns";
  for (int32_t k = 0; k < t->mxCols; k++) {
    t_symbol *name = rixaTrack_getMxColName(t, k);
    s += std::string(" ") + (name ? name->s_name : "-");
  }
  s += " info";
  rixaHash_apply(
      &t->info,
      [](t_atom *k, t_atom *v, void *user) {
        auto *out = static_cast<std::string *>(user);
        *out += std::string(" ") + atom_getsym(k)->s_name + "=";
        if (atom_gettype(v) == A_SYM)
          *out += atom_getsym(v)->s_name;
        else
          *out += std::to_string(atom_getfloat(v));
      },
      &s);
  for (int32_t f = 0; f < t->size; f++) {
    s += "\n  " + std::to_string(t->timeTags ? t->timeTags[f] : -1.0);
    if (t->mxVarRows) s += " rows " + std::to_string(t->mxVarRows[f]);
    if (t->nonNumType == RIXA_NONNUM_LABEL)
      s += std::string(" '") + ((t_symbol *)t->nonNumData[f])->s_name + "'";
    for (int32_t r = 0; r < t->mxRows && t->mxData; r++)
      for (int32_t k = 0; k < t->mxCols; k++)
        s += " " + std::to_string(rixaTrack_getMatrixElement(t, f, r, k));
  }
  return s;
}

std::vector<std::string> importAll(const std::string &path) {
  RixaContainerSt *c = rixaContainer_new();
  std::vector<std::string> tracks;
  int made = rixaContainer_importSDIF(c, 0, "p", path.c_str(), "", nullptr);
  for (int32_t i = 0; i < c->numTracks; i++)
    tracks.push_back(describe(rixaContainer_getTrackByIndex(c, 0, i)));
  EXPECT_EQ(made, (int)tracks.size());
  rixaContainer_delete(c);
  return tracks;
}

// Bounds that stop keeping frames at the first frame, within the first stream's frames and once
// the arrays of a steady stream have grown: each time the second reading fills every track as the
// one pass would.
TEST(RixaSdifImport, SecondReadingFillsTheTracksAsTheOnePassDoes) {
  std::string path = writeTwoStreamFile();
  std::vector<std::string> onePass = importAll(path);
  ASSERT_EQ(onePass.size(), 5u) << "four matrix and frame keys and one table";
  EXPECT_EQ(hosttest::takeConsole().size(), 0u);
  for (double bound : {0.0, 200.0, 2000.0}) {
    SCOPED_TRACE("bound " + std::to_string(bound));
    double previous = rixasdif::setImportKeptBound(bound);
    std::vector<std::string> twoReadings = importAll(path);
    rixasdif::setImportKeptBound(previous);
    EXPECT_EQ(twoReadings, onePass);
    EXPECT_EQ(hosttest::takeConsole().size(), 0u) << "the second reading is silent";
  }
  std::remove(path.c_str());
}

}  // namespace
