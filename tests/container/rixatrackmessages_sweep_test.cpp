// Sweeps of random atoms through every track message, property and query on small tracks of
// each kind: whatever arrives, the track stays sound.
#include <float.h>
#include <gtest/gtest.h>
#include <limits.h>

#include <cmath>
#include <functional>
#include <random>

#include "rixatrackmessages.h"
#include "rixatrackqueries.h"
#include "tracktestsupport.h"

using namespace tracktest;

namespace {

using Query = std::function<void(RixaTrackSt *, int, int, long, const t_atom *, RixaAtomList *)>;

// Gives the query of that name one common signature. The captured statistic is copied into the
// returned function, so it outlives this call. Names without a line of their own end at the
// standard deviation, so a name added to the sweep needs its line here.
Query queryFor(const std::string &name) {
  auto stat = [](RixaStatisticE which) {
    return [which](RixaTrackSt *t, int row, int col, long, const t_atom *, RixaAtomList *l) {
      rixaTrackQuery_statistic(t, row, col, which, l);
    };
  };
  if (name == "get") return rixaTrackQuery_get;
  if (name == "getmatrix") return rixaTrackQuery_getmatrix;
  // The time and label queries take no row or column, so the wrapper drops both.
  if (name == "gettime")
    return [](RixaTrackSt *t, int, int, long ac, const t_atom *av, RixaAtomList *l) {
      rixaTrackQuery_gettime(t, ac, av, l);
    };
  if (name == "getlabel")
    return [](RixaTrackSt *t, int, int, long ac, const t_atom *av, RixaAtomList *l) {
      rixaTrackQuery_getlabel(t, ac, av, l);
    };
  if (name == "sample") return rixaTrackQuery_getsampled;
  if (name == "getmin") return stat(RIXA_STAT_MIN);
  if (name == "getmax") return stat(RIXA_STAT_MAX);
  if (name == "getmean") return stat(RIXA_STAT_MEAN);
  return stat(RIXA_STAT_STDDEV);
}

// ---- Sweep: every message and property name with random atoms on small tracks of each kind.

t_atom randomTrackAtom(std::mt19937 &rng) {
  // The limits sit on both sides of what an int32_t holds: INT32_MAX + 1 is 2147483648, which
  // turns negative if a body narrows it without a check.
  static const t_atom_long longs[] = {
      0, 1, -1, 2, 3, 7, 100, INT32_MAX, INT32_MIN, (t_atom_long)INT32_MAX + 1, LLONG_MAX, LLONG_MIN};
  // 2147483647.5 and -2147483648.5 lie just beyond the int32_t limits but truncate onto them,
  // while 1e300 and the infinities have no integer value to be cast to. 1e-320 is subnormal: above
  // zero, yet its reciprocal overflows to infinity.
  static const double floats[] = {0.5,     -0.5,     2.5,    1e10,         -1e10,
                                  1e300,   -1e300,   1e-320, 2147483647.5, -2147483648.5,
                                  DBL_MAX, -DBL_MAX, NAN,    INFINITY,     -INFINITY};
  static const char *const words[] = {"x", "", "repeatedtimes", "a", "@name", "yes", "gui", "nan"};
  t_atom a;
  // Out of ten draws, four give a long, three a float, two a symbol and one an atom of no type.
  switch (rng() % 10) {
    case 0:
    case 1:
    case 2:
    case 3:
      atom_setlong(&a, longs[rng() % (sizeof longs / sizeof *longs)]);
      break;
    case 4:
    case 5:
    case 6:
      atom_setfloat(&a, floats[rng() % (sizeof floats / sizeof *floats)]);
      break;
    case 7:
    case 8:
      atom_setsym(&a, gensym(words[rng() % (sizeof words / sizeof *words)]));
      break;
    default:
      a.a_type = A_NOTHING;
      a.a_w.w_long = 0;
  }
  return a;
}

// What a message may have broken in a track; empty when nothing.
std::string trackFaults(const RixaTrackSt *t) {
  std::ostringstream out;
  if (t->size < 0 || t->size > t->capacity) out << "size " << t->size << " of " << t->capacity << "; ";
  // Bounded by the capacity as well, so that a broken size is reported above without this loop
  // reading past the arrays.
  for (int32_t i = 0; i < t->size && i < t->capacity; i++) {
    if (t->mxVarRows && (t->mxVarRows[i] < 0 || t->mxVarRows[i] > t->mxRows)) out << "rows at " << i << "; ";
    if (t->nonNumType == RIXA_NONNUM_LABEL && !t->nonNumData[i]) out << "no label at " << i << "; ";
    // NaN needs its own check, because the order check below is false for a comparison with NaN.
    // Equal neighbouring tags count as in order.
    if (t->timeTags && std::isnan(t->timeTags[i])) out << "NaN tag at " << i << "; ";
    if (t->timeTags && i > 0 && t->timeTags[i] < t->timeTags[i - 1])
      out << "tags out of order at " << i << "; ";
  }
  if (!(std::isfinite(t->sampleRate) && t->sampleRate > 0 && std::isfinite(t->samplePeriod) &&
        t->samplePeriod > 0))
    out << "sampling " << t->sampleRate << " " << t->samplePeriod << "; ";
  if (!std::isfinite(t->sampleOffset)) out << "offset " << t->sampleOffset << "; ";
  return out.str();
}

// Runs the product of shapes and messages, 40 rounds each, every round on a fresh track. Bodies,
// properties and queries are first wrapped into one signature, so that a single loop can drive
// them and look for faults afterwards. Only the state of the track is judged, not whether a
// message took effect.
TEST(TrackSweep, EveryMessageWithRandomAtomsKeepsTheTrackSound) {
  rixaTrackMsg_init();
  using Body = std::function<void(RixaTrackSt *, int, int, long, const t_atom *)>;
  std::vector<std::pair<std::string, Body>> messages;
  for (const char *name :
       {"set", "insert", "append", "remove", "insertpoints", "appendpoints", "removepoints", "setmatrix",
        "settime", "setlabel", "fill", "filltime", "fillmatrix", "filllabel", "clear", "info"}) {
    messages.push_back({name, [name](RixaTrackSt *t, int row, int col, long ac, const t_atom *av) {
                          runBody(t, name, row, col, ac, av);
                        }});
  }
  // Every property name and its "get" form, set or read.
  for (int prop = 0; prop < RIXA_PROP_COUNT; prop++) {
    std::string name = rixaTrackMsg_getPropName(prop)->s_name;
    // Both forms go through the same lookup below; the id that comes back decides whether the
    // atoms set the property or serve as arguments of a read.
    for (const std::string &n : {name, "get" + name}) {
      messages.push_back({n, [n](RixaTrackSt *t, int, int, long ac, const t_atom *av) {
                            int id = rixaTrackMsg_getPropId(gensym(n.c_str()));
                            // Positive ids are set; zero and negative ones go to the reading call,
                            // so a name that isn't found would be tried there too.
                            if (id > 0) {
                              rixaTrackMsg_setProp(t, id, ac, av);
                            } else {
                              t_atom out[RIXA_PROP_MAX_ATOMS];
                              int got = rixaTrackMsg_getProp(t, out, id, ac, av);
                              // A failed ASSERT leaves only this function, not the test, so the
                              // loop still goes on to check the track after it.
                              ASSERT_GE(got, 0);
                              ASSERT_LE(got, RIXA_PROP_MAX_ATOMS) << n;
                            }
                          }});
    }
  }
  for (const char *name :
       {"get", "getmatrix", "gettime", "getlabel", "sample", "getmin", "getmax", "getmean", "getstddev"}) {
    Query q = queryFor(name);
    messages.push_back({name, [q, name](RixaTrackSt *t, int row, int col, long ac, const t_atom *av) {
                          // The first atoms double as the prefix, so that prefixes of every kind go out too.
                          RixaAtomList list;
                          // At most three atoms become the prefix, and the same atoms are then
                          // passed again as arguments. When the start refuses them the query is
                          // skipped, but the length of the list is still checked.
                          if (rixaTrackQuery_start(&list, ac < 3 ? ac : 3, av, name))
                            q(t, row, col, ac, av, &list);
                          ASSERT_LE(list.count(), RIXA_QUERY_MAX_ATOMS);
                        }});
  }
  // Shapes in braces read capacity, rows, columns, labels, time tags, variable rows. The two odd
  // ones are a track with no columns, which holds labels and times only, and one of capacity 0,
  // which always starts empty.
  const Shape shapes[] = {kSampled22,
                          kTimed1,
                          kTimedLabel2,
                          kLabel1,
                          {8, 3, 2, false, true, true},
                          kVar32,
                          {6, 1, 0, true, true, false},
                          {0, 1, 1, true, true, true},
                          {3, 2, 2, false, false, false}};
  // ALL stands twice to be drawn in 2 of 8 cases. The count of entries must stay in step with the
  // "% 8" below.
  const int rowsCols[] = {ALL, ALL, 0, 1, 2, 5, -1, INT32_MIN};
  // The fixed seed makes a failure repeatable with the same standard library. One generator serves
  // the whole sweep, so adding or moving a message or shape changes the atoms drawn after it.
  std::mt19937 rng(2102);
  for (const Shape &shape : shapes) {
    for (const auto &[name, body] : messages) {
      for (int round = 0; round < 40; round++) {
        // Each round starts from a track holding some frames in order, or none.
        std::vector<Frame> frames;
        int n = std::uniform_int_distribution<int>(0, shape.capacity)(rng);
        // Frame 2 gets the time 20, the values 2, -2, 0.5, 2 and two rows in use. i % 3 stays
        // within the three rows of the variable-rows shapes that can hold frames, and gives some
        // frames no rows at all. makeTrack leaves out what the shape has no place for.
        for (int i = 0; i < n; i++) frames.push_back({i * 10.0, {float(i), float(-i), 0.5f, 2}, "l", i % 3});
        RixaTrackSt *t = makeTrack(shape, frames);
        std::vector<t_atom> av(std::uniform_int_distribution<size_t>(0, 40)(rng));
        for (t_atom &a : av) a = randomTrackAtom(rng);
        int row = rowsCols[rng() % 8], col = rowsCols[rng() % 8];
        body(t, row, col, long(av.size()), av.empty() ? nullptr : av.data());
        ASSERT_EQ(trackFaults(t), "") << name << " on shape " << shape.capacity << "/" << shape.rows << "x"
                                      << shape.cols << ", round " << round;
        hosttest::takeConsole();
        rixaTrack_release(t);
      }
    }
  }
}

// Messages in a row on one track: later messages meet what earlier ones left.
TEST(TrackSweep, MessageChainsKeepTheTrackSound) {
  rixaTrackMsg_init();
  // The last six names are properties: runBody knows none of them, so they reach setProp below.
  // Changing sizes and sampling between edits gives the later bodies a track of another state than
  // makeTrack built.
  const char *names[] = {"set",          "insert",       "append",     "remove",     "insertpoints",
                         "appendpoints", "removepoints", "setmatrix",  "settime",    "setlabel",
                         "fill",         "filltime",     "fillmatrix", "filllabel",  "clear",
                         "info",         "size",         "matrixrows", "samplerate", "sampleperiod",
                         "sampleoffset", "silent"};
  const Shape shapes[] = {
      kTimedLabel2, {8, 3, 2, false, true, true}, kSampled22, {0, 1, 1, true, true, true}};
  std::mt19937 rng(77);
  for (const Shape &shape : shapes) {
    for (int chain = 0; chain < 150; chain++) {
      RixaTrackSt *t = makeTrack(shape, tags({0, 10, 20}));
      for (int step = 0; step < 30; step++) {
        const char *name = names[rng() % (sizeof names / sizeof *names)];
        std::vector<t_atom> av(std::uniform_int_distribution<size_t>(0, 12)(rng));
        for (t_atom &a : av) a = randomTrackAtom(rng);
        long ac = long(av.size());
        const t_atom *a = av.empty() ? nullptr : av.data();
        // Two draws in three address ALL; the rest pick 0, 1 or 2, which may lie outside the
        // smaller shapes.
        int row = rng() % 3 ? ALL : int(rng() % 3), col = rng() % 3 ? ALL : int(rng() % 3);
        if (!runBody(t, name, row, col, ac, a))
          rixaTrackMsg_setProp(t, rixaTrackMsg_getPropId(gensym(name)), ac, a);
        // Checked after every step, so that a failure names the message that broke the track and
        // not a later one that met the damage.
        ASSERT_EQ(trackFaults(t), "") << "chain " << chain << ", step " << step << ": " << name;
      }
      hosttest::takeConsole();
      rixaTrack_release(t);
    }
  }
}

}  // namespace
