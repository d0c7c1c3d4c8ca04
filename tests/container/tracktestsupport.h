// Test support for the track messages and queries: atoms from text, tracks built directly from a
// shape and frames, their description as text, and change-code recording.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/testing.h"
#include "rixatrack.h"
#include "rixatrackmessages.h"

namespace tracktest {

// ---- Atoms from text: integers become longs, other numbers floats, the rest symbols.
inline std::vector<t_atom> atoms(const std::string &text) {
  std::vector<t_atom> out;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    t_atom a;
    char *end = nullptr;
    long long l = strtoll(word.c_str(), &end, 10);
    if (end && *end == '\0') {
      atom_setlong(&a, l);
    } else {
      double d = strtod(word.c_str(), &end);
      if (end && *end == '\0' && word != "nan" && word != "inf")
        atom_setfloat(&a, d);
      else
        atom_setsym(&a, gensym(word.c_str()));
    }
    out.push_back(a);
  }
  return out;
}

inline std::string atomText(const t_atom &a) {
  char buf[64];
  switch (a.a_type) {
    case A_LONG:
      snprintf(buf, sizeof buf, "%lld", (long long)a.a_w.w_long);
      return buf;
    case A_FLOAT:
      snprintf(buf, sizeof buf, "%g", a.a_w.w_float);
      return buf;
    case A_SYM:
      return a.a_w.w_sym->s_name;
    default:
      return "?";
  }
}

// ---- Tracks: a shape and frames, built directly so that the bodies under test build nothing.
struct Shape {
  int capacity, rows, cols;
  bool labels, timeTagged, varRows;
};

struct Frame {
  double time;
  std::vector<float> values;
  const char *label = nullptr;
  int rows = -1;  // row count on variable-rows tracks (-1: all)
};

inline RixaTrackSt *makeTrack(const Shape &s, const std::vector<Frame> &frames = {}) {
  RixaTrackSt *t = rixaTrack_createEmpty(s.capacity, s.rows, s.cols, s.labels ? RIXA_NONNUM_LABEL : 0,
                                         s.timeTagged, s.varRows);
  rixaTrack_retain(t);
  for (const Frame &f : frames) {
    int i = t->size;
    rixaTrack_append(t, 1, 1, 1);
    if (t->timeTags) t->timeTags[i] = f.time;
    float *data = rixaTrack_getFrameData(t, i);
    for (size_t k = 0; data && k < f.values.size() && k < size_t(t->mxRows * t->mxCols); k++)
      data[k] = f.values[k];
    if (t->nonNumData && f.label) t->nonNumData[i] = gensym(f.label);
    if (t->mxVarRows) t->mxVarRows[i] = f.rows < 0 ? t->mxRows : f.rows;
  }
  return t;
}

// Frames as "[@time ]values[ r=rows][ 'label']" joined by "; ", only the rows in use.
inline std::string describe(const RixaTrackSt *t) {
  std::string out;
  char buf[64];
  for (int i = 0; i < t->size; i++) {
    if (i) out += "; ";
    if (t->timeTags) {
      snprintf(buf, sizeof buf, "@%g ", t->timeTags[i]);
      out += buf;
    }
    int rows = t->mxVarRows ? t->mxVarRows[i] : t->mxRows;
    const float *data = rixaTrack_getFrameData(t, i);
    for (int k = 0; data && k < rows * t->mxCols; k++) {
      snprintf(buf, sizeof buf, k ? ",%g" : "%g", data[k]);
      out += buf;
    }
    if (t->mxVarRows) {
      snprintf(buf, sizeof buf, " r=%d", rows);
      out += buf;
    }
    if (t->nonNumType == RIXA_NONNUM_LABEL) {
      out += " '";
      out += t->nonNumData[i] ? static_cast<t_symbol *>(t->nonNumData[i])->s_name : "";
      out += "'";
    }
  }
  return out;
}

inline std::string samplingOf(const RixaTrackSt *t) {
  char buf[128];
  snprintf(buf, sizeof buf, "%.17g %.17g %.17g", t->sampleRate, t->samplePeriod, t->sampleOffset);
  return buf;
}

// Records every announced change code.
inline void recordCode(void *user, RixaTrackSt *, int32_t code, t_atom *) {
  static_cast<std::vector<int> *>(user)->push_back(code);
}

struct Listening {
  RixaTrackSt *track;
  std::vector<int> codes;
  // Holds its own reference, so that the test may release the track first.
  explicit Listening(RixaTrackSt *t) : track(t) {
    rixaTrack_retain(t);
    pthread_rwlock_wrlock(&t->listenersLock);
    rixaTrack_addListener(t, &codes, recordCode);
    pthread_rwlock_unlock(&t->listenersLock);
  }
  ~Listening() {
    pthread_rwlock_wrlock(&track->listenersLock);
    rixaTrack_removeListener(track, &codes);
    pthread_rwlock_unlock(&track->listenersLock);
    rixaTrack_release(track);
  }
};

inline std::vector<std::string> consoleTexts() {
  std::vector<std::string> out;
  for (auto &line : hosttest::takeConsole()) out.push_back(line.text);
  return out;
}

// Runs the message body of that name on the track; false when the name is no body.
inline bool runBody(RixaTrackSt *t, const std::string &msg, int row, int col, long ac, const t_atom *a) {
  if (msg == "set")
    rixaTrackMsg_set(t, row, col, ac, a);
  else if (msg == "insert")
    rixaTrackMsg_insert(t, row, col, ac, a);
  else if (msg == "append")
    rixaTrackMsg_append(t, row, col, ac, a);
  else if (msg == "remove")
    rixaTrackMsg_remove(t, ac, a);
  else if (msg == "insertpoints")
    rixaTrackMsg_insertpoints(t, row, col, ac, a);
  else if (msg == "appendpoints")
    rixaTrackMsg_appendpoints(t, row, col, ac, a);
  else if (msg == "removepoints")
    rixaTrackMsg_removepoints(t, ac, a);
  else if (msg == "setmatrix")
    rixaTrackMsg_setmatrix(t, row, col, ac, a);
  else if (msg == "settime")
    rixaTrackMsg_settime(t, ac, a);
  else if (msg == "setlabel")
    rixaTrackMsg_setlabel(t, ac, a);
  else if (msg == "fill")
    rixaTrackMsg_fill(t, row, col, ac, a);
  else if (msg == "filltime")
    rixaTrackMsg_filltime(t, ac, a);
  else if (msg == "fillmatrix")
    rixaTrackMsg_fillmatrix(t, row, col, ac, a);
  else if (msg == "filllabel")
    rixaTrackMsg_filllabel(t, ac, a);
  else if (msg == "clear")
    rixaTrackMsg_clear(t);
  else if (msg == "info")
    rixaTrackMsg_setInfo(t, ac, a);
  else
    return false;
  return true;
}

// Sends a message the way the "track" dispatcher and the track access object do: bodies by
// name, then settable properties.
inline void runMessage(RixaTrackSt *t, const std::string &msg, const std::string &args, int row, int col) {
  std::vector<t_atom> av = atoms(args);
  long ac = long(av.size());
  t_atom *a = av.data();
  if (!runBody(t, msg, row, col, ac, a)) {
    // -1 is a settable property refusing the value, which changes nothing.
    ASSERT_NE(rixaTrackMsg_setProp(t, rixaTrackMsg_getPropId(gensym(msg.c_str())), ac, a), 0)
        << msg << " must be a settable property";
  }
}

constexpr int ALL = RIXA_ALL;

// Shapes used by the tables.
inline const Shape kSampled22{8, 2, 2, false, false, false};
inline const Shape kSampled1{8, 1, 1, false, false, false};
inline const Shape kTimed1{8, 1, 1, false, true, false};
inline const Shape kTimedLabel1{8, 1, 1, true, true, false};
inline const Shape kTimedLabel2{8, 1, 2, true, true, false};
inline const Shape kLabel1{8, 1, 1, true, false, false};
inline const Shape kVar32{8, 3, 2, false, false, true};
inline const Shape kFixed32{8, 3, 2, false, false, false};
inline const Shape kFull1{2, 1, 1, false, false, false};

inline std::vector<Frame> sampled22Frames() {
  std::vector<Frame> f;
  for (int i = 0; i < 5; i++)
    f.push_back({0, {float(i * 10), float(i * 10 + 1), float(i * 10 + 2), float(i * 10 + 3)}});
  return f;
}

inline std::vector<Frame> tags(std::initializer_list<double> times) {
  std::vector<Frame> f;
  for (double t : times) f.push_back({t, {float(t / 10)}});
  return f;
}

}  // namespace tracktest
