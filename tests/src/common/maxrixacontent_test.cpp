// Saved container content: the atom layout by embed mode, the size limit, restoring with its
// checks, and holders saved with a patch and opened again.
#include "maxrixacontent.h"

#include <gtest/gtest.h>

#include <functional>

#include "holderfixture.h"

namespace {

using holdertest::console;
using holdertest::HolderTest;
using holdertest::send;
using holdertest::TempFolder;

// The content getter's result, its arrays freed at the end as the host frees them.
class Content {
 public:
  // Passing a count of 0 and a null array makes the getter allocate the atoms itself. They then
  // belong to this object until its destructor runs.
  explicit Content(RixaHolderSt *h) { err_ = maxrixa_get_content_attribute(h, nullptr, &ac_, &av_); }
  ~Content() {
    // The nested arrays go first, because the only pointers to them are in the atoms that are
    // freed after this loop.
    for (long i = 0; i < ac_; ++i) freeArray(av_[i]);
    sysmem_freeptr(av_);
  }
  t_max_err error() const { return err_; }
  long size() const { return ac_; }
  t_atom *atoms() const { return av_; }

  // Frees an array depth first. The items are read from the array's own storage, so the children
  // have to be done before the array itself is freed. Atoms that hold no object need nothing.
  static void freeArray(const t_atom &a) {
    if (a.a_type != A_OBJ) return;
    long n = 0;
    t_atom *items = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(a.a_w.w_obj), &n, &items);
    for (long i = 0; i < n; ++i) freeArray(items[i]);
    object_free(a.a_w.w_obj);
  }

 private:
  long ac_ = 0;
  t_atom *av_ = nullptr;
  t_max_err err_;
};

// Returns a copy of the atoms, but arrays nested in them still belong to whoever owns the outer
// one. Anything that is not an atom array gives an empty result, so a size check fails cleanly on
// a wrong type. It also means that an empty list and a plain number look the same here.
std::vector<t_atom> items(const t_atom &a) {
  long n = 0;
  t_atom *av = nullptr;
  if (a.a_type != A_OBJ ||
      atomarray_getatoms(reinterpret_cast<t_atomarray *>(a.a_w.w_obj), &n, &av) != MAX_ERR_NONE)
    return {};
  return std::vector<t_atom>(av, av + n);
}

// Saved content written by hand: a tree of values whose lists become atom arrays.
struct V {
  enum Kind { Long, Float, Sym, List } kind;
  // Holds the value for both Long and Float. A double represents each int exactly, so the cast
  // back in Made::atom loses nothing.
  double number = 0;
  const char *text = nullptr;
  std::vector<V> list;
  // The constructors are implicit so that nested braces build a whole tree. A literal 0 matches
  // int exactly and becomes a number, not a null text. There is no default constructor, so V{}
  // goes to the initializer_list one and is an empty list.
  V(int v) : kind(Long), number(v) {}
  V(double v) : kind(Float), number(v) {}
  V(const char *s) : kind(Sym), text(s) {}
  V(std::initializer_list<V> l) : kind(List), list(l) {}
};

// A list of the given values. Braces around one value of type V would be read as a list by some
// compilers and as a copy of that value by others, so nested lists are made through this.
V listOf(std::initializer_list<V> items) { return V(items); }

// Turns V trees into atoms and owns the arrays made on the way. The atoms handed out only point to
// those arrays, so a Made has to outlive the restore that reads them.
class Made {
 public:
  // Arrays at every depth are registered in arrays_ one by one, so a flat loop frees them all.
  // Walking into them as Content::freeArray does would free the inner ones twice.
  ~Made() {
    for (t_atomarray *a : arrays_) object_free(a);
  }
  t_atom atom(const V &v) {
    t_atom a;
    switch (v.kind) {
      case V::Long:
        atom_setlong(&a, t_atom_long(v.number));
        break;
      case V::Float:
        atom_setfloat(&a, v.number);
        break;
      case V::Sym:
        atom_setsym(&a, gensym(v.text));
        break;
      case V::List: {
        // The items are converted first, and each nested list registers its own array during that.
        // The vector ends with this case, so the array relies on atomarray_new copying the atoms.
        std::vector<t_atom> inner;
        for (const V &item : v.list) inner.push_back(atom(item));
        t_atomarray *array = atomarray_new(long(inner.size()), inner.data());
        arrays_.push_back(array);
        atom_setobj(&a, array);
      }
    }
    return a;
  }
  // The outer list is not wrapped in an array: the result has one atom per track, the same form
  // that the getter gives.
  std::vector<t_atom> atoms(std::initializer_list<V> tracks) {
    std::vector<t_atom> out;
    for (const V &t : tracks) out.push_back(atom(t));
    return out;
  }

 private:
  std::vector<t_atomarray *> arrays_;
};

// Takes the atoms by value because the setter is given a pointer to non-const atoms. The nested
// arrays are not copied and stay with the caller's Made.
void restore(RixaHolderSt *h, std::vector<t_atom> atoms) {
  maxrixa_set_content_attribute(h, nullptr, long(atoms.size()), atoms.data());
}

// A buffer list: capacity, size, rate, offset, then the data items and the info.
V buffer(int capacity, int size, V data, V times, V labels, V info, V rows = 0) {
  // Gives 13 items, with rows at 6, data at 7, times at 8, labels at 11 and info at 12. A caller
  // passes 0 where a buffer has no such list, which is also how the getter writes absent data.
  return V{capacity, size, 1000.0, 0.0, 0, 0, rows, data, times, 0, 0, labels, info};
}

// ---------------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------------

TEST_F(HolderTest, EmbedYesSavesStructureAndEveryBuffersData) {
  RixaHolderSt *h = holder();
  h->embed = 1;
  send(h, "numbuffers 2");
  send(h, "addtrack marks 8 1 @timetagged yes @extradata label @info gui markers");
  // With time tags and labels, a frame takes three atoms here: time, value, label. The nine atoms
  // make three frames, all in the first buffer.
  send(h, "track marks append 10 0.5 a 20 0.25 b 30 1 c");
  Content c(h);
  ASSERT_EQ(c.size(), 1) << "one atom per track";
  // The eight items are name, rows, columns, the flag for variable rows, column names, the time
  // tag flag, the extra data type and the list of buffers.
  std::vector<t_atom> track = items(c.atoms()[0]);
  ASSERT_EQ(track.size(), 8u) << "the track list";
  EXPECT_EQ(atom_getsym(&track[0]), gensym("marks"));
  EXPECT_EQ(atom_getlong(&track[5]), 1) << "time-tagged";
  EXPECT_EQ(atom_getsym(&track[6]), gensym("label"));
  EXPECT_TRUE(items(track[4]).empty()) << "no column is named";
  std::vector<t_atom> buffers = items(track[7]);
  ASSERT_EQ(buffers.size(), 2u) << "one list per buffer";
  std::vector<t_atom> first = items(buffers[0]);
  ASSERT_EQ(first.size(), 13u);
  EXPECT_EQ(atom_getlong(&first[0]), 8) << "capacity";
  EXPECT_EQ(atom_getlong(&first[1]), 3) << "size";
  EXPECT_EQ(first[6].a_type, A_LONG) << "fixed rows save no row counts";
  EXPECT_EQ(items(first[7]).size(), 3u) << "one value per frame";
  std::vector<t_atom> times = items(first[8]);
  ASSERT_EQ(times.size(), 3u);
  EXPECT_DOUBLE_EQ(atom_getfloat(&times[2]), 30.0);
  std::vector<t_atom> labels = items(first[11]);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(atom_getsym(&labels[1]), gensym("b"));
  EXPECT_EQ(items(first[12]).size(), 2u) << "the info as key and value";
  std::vector<t_atom> second = items(buffers[1]);
  ASSERT_EQ(second.size(), 13u);
  EXPECT_EQ(atom_getlong(&second[1]), 0) << "the second buffer's own, empty track";
}

TEST_F(HolderTest, LayoutSavesStructureOnlyAndNoSavesNothing) {
  RixaHolderSt *h = holder();
  send(h, "addtrack v 8 2 @info k 1");
  send(h, "track v append 1 2 3 4");
  h->embed = 2;
  {
    Content c(h);
    ASSERT_EQ(c.size(), 1);
    // Read from the inside out: the first track, its item 7 with the buffers, then the first
    // buffer.
    std::vector<t_atom> list = items(items(items(c.atoms()[0])[7])[0]);
    ASSERT_EQ(list.size(), 13u);
    EXPECT_EQ(atom_getlong(&list[0]), 8) << "capacity kept";
    EXPECT_EQ(atom_getlong(&list[1]), 0) << "no size";
    EXPECT_EQ(list[7].a_type, A_LONG) << "no data";
    EXPECT_EQ(items(list[12]).size(), 2u) << "the info stays";
  }
  h->embed = 0;
  // With embed 0 the getter gives no atoms at all, although the container still has its track and
  // data.
  Content none(h);
  EXPECT_EQ(none.size(), 0);
}

TEST_F(HolderTest, MoreThan32768ValuesAreNotSavedInEitherMode) {
  RixaHolderSt *h = holder();
  // 16384 frames of 2 columns are exactly 32768 values, the largest amount that is still saved.
  // The track "one" below adds a single value, which makes 32769.
  send(h, "addtrack big 16384 2");
  send(h, "track big size 16384");
  for (int embed : {1, 2}) {
    h->embed = embed;
    Content at(h);
    EXPECT_EQ(at.size(), 1) << "32768 values are saved, embed " << embed;
  }
  EXPECT_TRUE(console().empty());
  send(h, "addtrack one 1");
  send(h, "track one size 1");
  // Embed 2 writes no values, yet the limit applies to it as well: what counts is the data in the
  // container, not the size of what would be written.
  for (int embed : {1, 2}) {
    h->embed = embed;
    Content over(h);
    EXPECT_EQ(over.size(), 0) << "one value more is not, embed " << embed;
    // Refusing to save is no error for the caller of the getter. The empty result and the console
    // message are the only signs of it.
    EXPECT_EQ(over.error(), MAX_ERR_NONE);
    EXPECT_EQ(console(),
              std::vector<std::string>{"error: cannot save too large amounts of data with patcher (please "
                                       "use message \"writeall\")"});
  }
}

// ---------------------------------------------------------------------------------------------
// Restoring
// ---------------------------------------------------------------------------------------------

TEST_F(HolderTest, RestoringRebuildsBuffersInPlace) {
  RixaHolderSt *h = holder();
  Made m;
  // The track has 1 row and 2 columns, so the six values of the first buffer make three frames and
  // the two values of the second make one. Braces around a single number or word, as in V{"x"} or
  // V{1.0}, give a list of one item.
  restore(h, m.atoms({
                 V{"pts", 1, 2, 0, V{"x"}, 1, "none",
                   listOf({buffer(4, 3, V{1, 2, 3, 4, 5, 6}, V{10.0, 5.0, 20.0}, 0, V{"gui", "bpf", "n", 2}),
                           buffer(4, 1, V{7, 8}, V{1.0}, 0, 0)})},
             }));
  RixaContainerSt *c = container(h);
  ASSERT_EQ(c->numTracks, 1);
  ASSERT_EQ(c->numBuffers, 2) << "the first track gives the number of buffers";
  RixaTrackSt *t = c->buffers[0][0];
  EXPECT_EQ(t->name, gensym("pts"));
  EXPECT_EQ(rixaTrack_getMxColName(t, 0), gensym("x"));
  ASSERT_EQ(t->size, 3);
  // Index 5 is the second column of the third frame: 2 * 2 + 1.
  EXPECT_EQ(t->mxData[5], 6.0f);
  // The saved tags 10, 5, 20 become 10, 10, 20, so time never runs backwards within a track.
  EXPECT_DOUBLE_EQ(t->timeTags[1], 10.0) << "a smaller time tag takes its predecessor's";
  t_atom value;
  EXPECT_TRUE(rixaTrack_getInfo(t, gensym("n"), &value) && atom_getlong(&value) == 2);
  RixaTrackSt *second = c->buffers[1][0];
  ASSERT_EQ(second->size, 1) << "the second buffer's own data";
  EXPECT_EQ(second->mxData[1], 8.0f);
  EXPECT_EQ(second->name, gensym("pts"));
}

TEST_F(HolderTest, RestoringFewerBuffersBringsTheHoldersIndexAlong) {
  RixaHolderSt *h = holder();
  send(h, "numbuffers 3");
  send(h, "bufferindex 3");
  Made m;
  restore(h, m.atoms({V{"one", 1, 1, 0, V{}, 0, "none", listOf({buffer(4, 1, V{5}, 0, 0, 0)})}}));
  ASSERT_EQ(container(h)->numBuffers, 1) << "the saved buffers replace the three";
  // With one buffer left, 0 is the only valid index. One kept from the time of three buffers would
  // reach past the end of the container's buffers.
  EXPECT_EQ(h->bufferIndex, 0) << "the holder's buffer stays one the container has";
}

TEST_F(HolderTest, RestoringIntoAContainerWithTracksIsRefused) {
  RixaHolderSt *h = holder();
  send(h, "addtrack kept");
  send(h, "track kept append 1");
  Made m;
  // The track already has a frame, so both modes are refused. The mode only changes the wording of
  // the warning.
  for (int embed : {1, 2}) {
    h->embed = embed;
    restore(h, m.atoms({V{"new", 1, 1, 0, V{}, 0, "none", listOf({buffer(4, 0, 0, 0, 0, 0)})}}));
    EXPECT_EQ(console(), std::vector<std::string>{
                             std::string("warning: discarded embedded ") +
                             (embed == 1 ? "configuration and data" : "configuration") +
                             " during load or paste (consider disabling \"Save Content With Patcher\")"});
    EXPECT_EQ(container(h)->numTracks, 1) << "the container keeps what it has";
  }
}

// Tracks without a frame (a layout that a holder embedding its configuration alone restored) give
// way to saved data; the configuration alone gives way to nothing.
TEST_F(HolderTest, SavedDataTakesThePlaceOfALayoutWithoutFrames) {
  for (int embed : {1, 2}) {
    SCOPED_TRACE(embed);
    RixaHolderSt *h = holder();
    send(h, "addtrack layout");
    Made m;
    h->embed = embed;
    restore(h, m.atoms({V{"new", 1, 1, 0, V{}, 0, "none", listOf({buffer(4, 0, 0, 0, 0, 0)})}}));
    ASSERT_EQ(container(h)->numTracks, 1);
    // With embed 1 the saved track wins although its own buffer has no frame either: what decides
    // is that the existing track is empty. With embed 2 the existing layout stays, and the one
    // warning is checked below.
    EXPECT_EQ(container(h)->buffers[0][0]->name, gensym(embed == 1 ? "new" : "layout"));
    EXPECT_EQ(console().size(), embed == 1 ? 0u : 1u);
  }
}

TEST_F(HolderTest, TheOlderLayoutIsStillRead) {
  RixaHolderSt *h = holder();
  Made m;
  // The older form is one flat list for each track. Six track items without column names come
  // first, and the 14 items of a single buffer follow directly, starting with the capacity 4.
  // There is no list of buffers, and the column names sit between the labels and the info.
  restore(
      h,
      m.atoms({V{
          "old",         1,           2, 0, 1,           "label",       4,          2, 1000.0, 0.0, 0, 0, 0,
          V{1, 2, 3, 4}, V{1.0, 2.0}, 0, 0, V{"a", "b"}, V{"c0", "c1"}, V{"k", "v"}}}));
  ASSERT_EQ(container(h)->numTracks, 1);
  RixaTrackSt *t = container(h)->buffers[0][0];
  EXPECT_EQ(t->size, 2);
  EXPECT_EQ(t->nonNumData[1], gensym("b"));
  EXPECT_EQ(rixaTrack_getMxColName(t, 1), gensym("c1")) << "names at item 12 of the buffer";
  t_symbol *v = nullptr;
  EXPECT_TRUE(rixaTrack_getInfoSymbol(t, gensym("k"), &v) && v == gensym("v")) << "info at item 13";
}

// One case of the table below: the content to restore, the exact console output it must give, and
// how many tracks the container has afterwards.
struct Malformed {
  const char *what;
  // A function and not a finished list, because the arrays have to belong to the Made of the round
  // that restores them.
  std::function<std::vector<t_atom>(Made &)> content;
  std::vector<std::string> console;
  int tracks;  // restored
};

TEST_F(HolderTest, MalformedContentIsReportedAndLeavesTheRest) {
  // A sound track with a single frame. Placed beside a broken one, it shows whether the restore
  // went on or stopped.
  auto good = [](const char *name) {
    return V{name, 1, 1, 0, V{}, 0, "none", listOf({buffer(4, 1, V{1}, 0, 0, 0)})};
  };
  const std::vector<Malformed> cases = {
      {"a track list of four atoms",
       [&](Made &m) {
         // Four atoms end before the time tag flag at item 5, which is the first item reported as
         // missing. Only one of the two good tracks is restored: an error in the track's own items
         // ends the restore, so "c" is not reached.
         return m.atoms({good("a"), V{"b", 1, 1, 0}, good("c")});
       },
       {"error: invalid flag whether track has time-tags restoring track 2 during load or paste"},
       1},
      {"rows that are not a number",
       [&](Made &m) {
         return m.atoms({V{"a", "x", 1, 0, V{}, 0, "none", V{}}});
       },
       {"error: invalid number of matrix rows restoring track 1 during load or paste"},
       0},
      {"an unknown extra-data type",
       [&](Made &m) {
         return m.atoms({V{"a", 1, 1, 0, V{}, 0, "pointer", V{}}});
       },
       {"error: invalid extra data type name restoring track 1 during load or paste"},
       0},
      {"buffers that are no list",
       [&](Made &m) {
         return m.atoms({V{"a", 1, 1, 0, V{}, 0, "none", 7}, good("b")});
       },
       {"error: invalid buffer data restoring track 1 during load or paste"},
       1},
      {"a capacity that is a word",
       [&](Made &m) {
         // The capacity is checked first, so the shortness of this buffer list is not reported.
         // The next case gives the same error for a lone track and leaves none, so the one track
         // counted here is "b": an error inside a buffer drops its own track, and the restore goes
         // on.
         return m.atoms({V{"a", 1, 1, 0, V{}, 0, "none", listOf({V{"big", 1, 1000.0}})}, good("b")});
       },
       {"error: invalid maximum size restoring track 1 of buffer 1 during load or paste"},
       1},
      {"a capacity beyond what a patch may ask",
       [&](Made &m) {
         // 4096 rows, columns and frames ask for 2^36 values, far above the 2^26 for one track
         // that a later test has accepted.
         return m.atoms({V{"a", 4096, 4096, 0, V{}, 0, "none", listOf({buffer(4096, 0, 0, 0, 0, 0)})}});
       },
       {"error: invalid maximum size restoring track 1 of buffer 1 during load or paste"},
       0},
      {"a sample rate of zero",
       [&](Made &m) {
         // Written out item by item because buffer() always sets the rate to 1000.
         return m.atoms(
             {V{"a", 1, 1, 0, V{}, 0, "none", listOf({V{4, 0, 0.0, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, 0}})}});
       },
       {"error: invalid sample rate restoring track 1 of buffer 1 during load or paste"},
       0},
      {"data that is no list",
       [&](Made &m) {
         return m.atoms({V{"a", 1, 1, 0, V{}, 0, "none", listOf({buffer(4, 2, 5, 0, 0, 0)})}});
       },
       {"error: invalid matrix data restoring track 1 of buffer 1 during load or paste"},
       0},
      {"an info key that is a number",
       [&](Made &m) {
         return m.atoms({V{"a", 1, 1, 0, V{}, 0, "none", listOf({buffer(4, 0, 0, 0, 0, V{3, "x"})})}});
       },
       {"error: invalid track info name restoring track 1 of buffer 1 during load or paste"},
       0},
      {"a missing info item",
       [&](Made &m) {
         // The list ends after the sample rate. For a buffer of size 0 the absent items in between
         // pass, and only the info at item 12 is reported.
         return m.atoms({V{"a", 1, 1, 0, V{}, 0, "none", listOf({V{4, 0, 1000.0}})}});
       },
       {"error: invalid track info table restoring track 1 of buffer 1 during load or paste"},
       0},
      {"an empty track list",
       [&](Made &m) {
         // The empty list still counts as a track position, hence "track 2" in the message, and
         // the good track before it stays.
         return m.atoms({good("a"), V{}});
       },
       {"error: invalid data restoring track 2 during load or paste"},
       1},
      {"atoms that are no list count but are skipped",
       [&](Made &m) {
         std::vector<t_atom> a = m.atoms({good("x"), V{"b", 1, 1, 0}});
         // The word goes between the two track lists. It gives no message of its own but takes
         // number 2, so the broken list after it is reported as track 3.
         t_atom word;
         atom_setsym(&word, gensym("word"));
         a.insert(a.begin() + 1, word);
         return a;
       },
       {"error: invalid flag whether track has time-tags restoring track 3 during load or paste"},
       1},
      {"a size beyond the capacity is cut",
       [&](Made &m) {
         // The capacity of 2 wins over both the size of 1000 and the three values, without a
         // message. The loop below checks that the size stays within the capacity.
         return m.atoms({V{"a", 1, 1, 0, V{}, 0, "none", listOf({buffer(2, 1000, V{1, 2, 3}, 0, 0, 0)})}});
       },
       {},
       1},
  };
  for (const Malformed &k : cases) {
    SCOPED_TRACE(k.what);
    // Each case gets a new holder and releases it at the end, so no tracks from an earlier case
    // can make the restore refuse the content.
    RixaHolderSt *h = holder();
    int replaced = 0;
    rixaContainer_lockExclusive(container(h));
    rixaContainer_addListener(container(h), &replaced,
                              [](void *user, RixaContainerSt *, int32_t code, int32_t, t_atom *) {
                                // Other codes may reach the listener too; only the announcement of
                                // replaced content is counted.
                                if (code == RIXA_CONTAINER_REPLACED) ++*static_cast<int *>(user);
                              });
    rixaContainer_unlock(container(h));
    Made m;
    restore(h, k.content(m));
    EXPECT_EQ(console(), k.console);
    EXPECT_EQ(container(h)->numTracks, k.tracks) << "the tracks that were sound";
    // This also holds for the cases that end with no track at all.
    EXPECT_EQ(replaced, 1) << "the listeners hear of the new content once, also after a stop part way";
    if (container(h)->numTracks > 0) {
      EXPECT_LE(container(h)->buffers[0][0]->size, container(h)->buffers[0][0]->capacity);
    }
    rixaContainer_lockExclusive(container(h));
    // The listener is found again by the address of the counter. It has to go before the round
    // ends, because the counter is a local variable that later notices would still write to.
    rixaContainer_removeListener(container(h), &replaced);
    rixaContainer_unlock(container(h));
    release(h);
  }
}

// The saved size is only a claim. The frames kept are those that some saved list accounts for, so
// a small patch cannot ask for millions of them.
TEST_F(HolderTest, SavedContentDescribesNoMoreFramesThanItHasValuesFor) {
  struct Case {
    const char *what;
    V track;
    // The number of frames expected after restoring, not the size written in the content.
    int size;
  };
  // The list that describes the most frames decides. Three values at two per frame give 2 frames,
  // the last one partly filled. One value beside three labels gives 3, and row counts of 0, 0 and
  // 2 also give 3, with both values in the last frame. Only a track with no columns, tags or
  // labels has nothing to compare with, so its size of 6 stands.
  const std::vector<Case> cases = {
      {"a size of millions with three values",
       V{"a", 1, 1, 0, V{}, 0, "none", listOf({buffer(4000000, 4000000, V{1, 2, 3}, 0, 0, 0)})}, 3},
      {"values that fill part of the last frame",
       V{"a", 1, 2, 0, V{}, 0, "none", listOf({buffer(100, 100, V{1, 2, 3}, 0, 0, 0)})}, 2},
      {"no data at all", V{"a", 1, 1, 0, V{}, 0, "none", listOf({buffer(1000, 1000, V{}, 0, 0, 0)})}, 0},
      {"time tags describe frames of a track without columns",
       V{"a", 1, 0, 0, V{}, 1, "none", listOf({buffer(1000, 1000, 0, V{1.0, 2.0}, 0, 0)})}, 2},
      {"labels describe more frames than the values",
       V{"a", 1, 1, 0, V{}, 0, "label", listOf({buffer(1000, 1000, V{1}, 0, V{"x", "y", "z"}, 0)})}, 3},
      {"row counts of zero describe frames that hold no values",
       V{"a", 2, 1, 1, V{}, 0, "none", listOf({buffer(50, 50, V{7, 8}, 0, 0, 0, V{0, 0, 2})})}, 3},
      {"a track that keeps nothing per frame keeps its size",
       V{"a", 1, 0, 0, V{}, 0, "none", listOf({buffer(10, 6, 0, 0, 0, 0)})}, 6},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    RixaHolderSt *h = holder();
    Made m;
    restore(h, m.atoms({k.track}));
    // Cutting the size is silent: it is not treated as malformed content.
    EXPECT_EQ(console(), std::vector<std::string>{});
    ASSERT_EQ(container(h)->numTracks, 1);
    EXPECT_EQ(container(h)->buffers[0][0]->size, k.size);
    release(h);
  }
}

TEST_F(HolderTest, ContentAskingForTooMuchStorageRestoresNothing) {
  // Each track alone is within bounds (2^26 values); together they pass the 1 GiB of one restore.
  auto big = [](const char *name) {
    // 2^26 values of 4 bytes each are 256 MB for one track.
    return V{name, 1, 1, 0, V{}, 0, "none", listOf({buffer(1 << 26, 0, 0, 0, 0, 0)})};
  };
  RixaHolderSt *h = holder();
  int replaced = 0;
  rixaContainer_lockExclusive(container(h));
  // Unlike the listener in the test of malformed content, this one counts every code, so it would
  // notice any announced change.
  rixaContainer_addListener(
      container(h), &replaced,
      [](void *user, RixaContainerSt *, int32_t, int32_t, t_atom *) { ++*static_cast<int *>(user); });
  rixaContainer_unlock(container(h));
  Made m;
  // Five tracks of 256 MB make the 1280 MB in the message. Four would come to exactly 1024 MB. The
  // sum is taken before anything is built, which is why not even the first track is restored.
  restore(h, m.atoms({big("a"), big("b"), big("c"), big("d"), big("e")}));
  EXPECT_EQ(console(),
            std::vector<std::string>{"error: cannot restore saved content asking for 1280 MB of track "
                                     "storage (at most 1024 MB) during load or paste"});
  EXPECT_EQ(container(h)->numTracks, 0) << "the container is left as it was";
  EXPECT_EQ(replaced, 0) << "nothing changed, so nothing is announced";
  rixaContainer_lockExclusive(container(h));
  rixaContainer_removeListener(container(h), &replaced);
  rixaContainer_unlock(container(h));
}

TEST_F(HolderTest, OnlyPlainInfoValuesAreRestored) {
  RixaHolderSt *h = holder();
  Made m;
  t_atomarray *inner = atomarray_new(0, nullptr);
  // Three pairs of key and value. The empty atom at index 3 is the value for "o" and is filled
  // with an object on the next line.
  std::vector<t_atom> info = {m.atom("l"), m.atom(3), m.atom("o"), {}, m.atom("s"), m.atom("word")};
  atom_setobj(&info[3], inner);
  t_atomarray *infoArray = atomarray_new(long(info.size()), info.data());
  t_atom bufferAtoms[13];
  // Each of the 13 items starts as the number 0, so only capacity, rate and info need setting. The
  // size stays 0, as the test needs no frames.
  for (t_atom &a : bufferAtoms) atom_setlong(&a, 0);
  atom_setlong(&bufferAtoms[0], 2);
  atom_setfloat(&bufferAtoms[2], 1000.0);
  atom_setobj(&bufferAtoms[12], infoArray);
  t_atomarray *bufferArray = atomarray_new(13, bufferAtoms);
  t_atom buffersAtom;
  atom_setobj(&buffersAtom, bufferArray);
  t_atomarray *buffers = atomarray_new(1, &buffersAtom);
  // The eight items of a track list. The empty last one receives the list of buffers below.
  std::vector<t_atom> track = {m.atom("t"), m.atom(1), m.atom(1),      m.atom(0),
                               m.atom(V{}), m.atom(0), m.atom("none"), {}};
  atom_setobj(&track[7], buffers);
  t_atomarray *trackArray = atomarray_new(long(track.size()), track.data());
  t_atom content;
  atom_setobj(&content, trackArray);
  maxrixa_set_content_attribute(h, nullptr, 1, &content);
  ASSERT_EQ(container(h)->numTracks, 1);
  RixaTrackSt *t = container(h)->buffers[0][0];
  t_atom v;
  EXPECT_TRUE(rixaTrack_getInfo(t, gensym("l"), &v));
  // The pair after the object is read as well, so leaving out one value does not end the info or
  // shift the pairs behind it.
  EXPECT_TRUE(rixaTrack_getInfo(t, gensym("s"), &v));
  EXPECT_FALSE(rixaTrack_getInfo(t, gensym("o"), &v)) << "an object pointer from a patch means nothing";
  // These arrays were made without the Made, so the test frees them itself. Each is named here
  // because freeing an outer array does not free the ones it points to.
  for (t_atomarray *a : {trackArray, buffers, bufferArray, infoArray, inner}) object_free(a);
}

// ---------------------------------------------------------------------------------------------
// Saved with a patch and opened again
// ---------------------------------------------------------------------------------------------

TEST_F(HolderTest, EmbedModesSurviveSavingAndReopeningThePatch) {
  TempFolder folder;
  std::string patch = folder.file("saved.patch");
  struct Case {
    int embed;
    int size;    // frames after reopening
    int tracks;  // tracks after reopening
  };
  // Embed 0 brings back no track, 1 the track with its three frames, and 2 the track without
  // frames.
  for (const Case &k : {Case{0, 0, 0}, Case{1, 3, 1}, Case{2, 0, 1}}) {
    SCOPED_TRACE("embed " + std::to_string(k.embed));
    RixaHolderSt *h = holder("@name kept");
    object_attr_setlong(h, gensym("embed"), k.embed);
    send(h, "numbuffers 2");
    send(h, "addtrack m 8 2 @timetagged yes");
    // Each frame is a time and two values: 1 with 2 3, 2 with 4 5, 3 with 6 7. The last value, at
    // index 5, is the 7 looked for after reopening.
    send(h, "track m append 1 2 3 2 4 5 3 6 7");
    std::string why;
    ASSERT_TRUE(hostpatch::savePatch(patch, {{"h", &h->header.b_ob}}, &why)) << why;
    // The holder has to go before the patch is opened again. Otherwise the reopened one would join
    // the container still bound to "kept", and the test would look at the old content.
    release(h);
    EXPECT_EQ(maxrixaContainer_getByName(gensym("kept")), nullptr) << "the patch was closed";

    std::vector<hostpatch::NamedObject> made;
    ASSERT_TRUE(hostpatch::openPatch(patch, {}, &made, &why)) << why;
    ASSERT_EQ(made.size(), 1u);
    auto *again = reinterpret_cast<RixaHolderSt *>(made[0].object);
    // This holder comes from the patch and not from holder(), so it is added to the fixture's list
    // by hand.
    made_.push_back(again);
    EXPECT_EQ(again->embed, k.embed);
    EXPECT_EQ(container(again)->name, gensym("kept"));
    // Expected for embed 0 too, where no content is saved, so the number of buffers does not
    // depend on the saved content.
    EXPECT_EQ(container(again)->numBuffers, 2);
    ASSERT_EQ(container(again)->numTracks, k.tracks);
    if (k.tracks) {
      RixaTrackSt *t = container(again)->buffers[0][0];
      EXPECT_EQ(t->size, k.size);
      // The capacity and the time tags belong to the structure, so they return with embed 2 as
      // well, where no frame does.
      EXPECT_EQ(t->capacity, 8);
      EXPECT_TRUE(t->timeTags != nullptr);
      if (k.size) {
        EXPECT_EQ(t->mxData[5], 7.0f);
      }
    }
    EXPECT_TRUE(console().empty());
    release(again);
  }
}

TEST_F(HolderTest, ReopeningBesideTheSameNameDiscardsTheSavedContent) {
  TempFolder folder;
  std::string patch = folder.file("join.patch");
  RixaHolderSt *h = holder("@name joined");
  h->embed = 1;
  send(h, "addtrack a 4");
  // One frame is enough to make the container refuse saved content; an empty track would have
  // given way to it.
  send(h, "track a append 1");
  std::string why;
  ASSERT_TRUE(hostpatch::savePatch(patch, {{"h", &h->header.b_ob}}, &why)) << why;
  // The first holder is still open here, unlike in the test above, so the name "joined" is taken
  // when the patch opens.
  std::vector<hostpatch::NamedObject> made;
  ASSERT_TRUE(hostpatch::openPatch(patch, {}, &made, &why)) << why;
  ASSERT_EQ(made.size(), 1u);
  made_.push_back(reinterpret_cast<RixaHolderSt *>(made[0].object));
  EXPECT_EQ(made_.back()->containerObject, h->containerObject) << "the reopened holder joins the open one";
  EXPECT_EQ(container(h)->numTracks, 1) << "nothing is added twice";
  EXPECT_EQ(console(),
            std::vector<std::string>{"warning: discarded embedded configuration and data during load or "
                                     "paste (consider disabling \"Save Content With Patcher\")"});
}

}  // namespace
