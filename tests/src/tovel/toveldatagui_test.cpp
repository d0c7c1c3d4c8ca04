// The registry of data-access tables, the interface rules for tracks and buffers, and the read and
// edit brackets every view uses.
#include "toveldatagui.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorInterfaces.h"
#include "toveldataguitest.h"

using namespace tovelgui;

namespace {

using RegistryTest = TablesTest;

// Each name is looked up as a symbol and the head it yields is compared field by field. A buffer
// table shares its kind with its track twin (buffer_wave and wave both report wave), so the kind
// alone cannot tell them apart; the function pointers in the head do.
TEST_F(RegistryTest, EveryTableIsFoundByItsNameWithItsKindAndHead) {
  struct Case {
    const char *name, *kind;
    // Set for tables whose head must carry the buffer versions of the interface listing and of the
    // lock. These tables are handed a t_buffer, the others a track, so a head with the wrong
    // functions would treat one object as the other.
    bool buffer;
  };
  const Case cases[] = {{"bpf", "bpf", false},
                        {"multibpf", "multibpf", false},
                        {"wave", "wave", false},
                        {"buffer_wave", "wave", true},
                        {"multiwave", "multiwave", false},
                        {"buffer_multiwave", "multiwave", true},
                        {"matrix", "matrix", false},
                        {"buffer_matrix", "matrix", true},
                        {"summary", "summary", false},
                        {"pixels", "pixels", false},
                        {"buffer_pixels", "pixels", true},
                        {"sonogram", "sonogram", false},
                        {"traces", "traces", false},
                        {"markers", "markers", false},
                        {"score", "score", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    _zenk_guiInterface *head = tovel_get_gui_interface(gensym(c.name));
    // Asserted, not expected, because the lines below dereference the head.
    ASSERT_NE(head, nullptr) << "every interface is registered, buffer_pixels too";
    EXPECT_STREQ(head->name, c.name);
    EXPECT_STREQ(head->editorKind, c.kind);
    EXPECT_EQ(head->reserved, nullptr);
    // Comparing two truth values checks both directions: a buffer table without the buffer
    // function fails, and so does a track table that has it.
    EXPECT_EQ(head->get_possible_interfaces == tovel_buffer_get_possible_interfaces, c.buffer);
    EXPECT_EQ(head->lock_data == tovel_buffer_lock_data, c.buffer);
    ASSERT_NE(head->begin_edit, nullptr) << "every table has the edit bracket";
    EXPECT_STREQ(head->get_default_config(), std::string(c.name) == "summary" ? "bgcolor 227 227 227" : "");
  }
  // The word "spectrogram" is answered by the possibility check for tracks, as a test below shows,
  // but it has no table of its own.
  EXPECT_EQ(tovel_get_gui_interface(gensym("spectrogram")), nullptr) << "only the fifteen names are tables";
  EXPECT_EQ(tovel_get_gui_interface(gensym("fvec")), nullptr);
  // A second install must report success and keep the tables usable, which the bpf lookup after it
  // confirms.
  EXPECT_TRUE(tovel_install_interfaces()) << "installing again changes nothing";
  EXPECT_EQ(tovel_get_gui_interface(gensym("bpf"))->name, std::string("bpf"));
}

// The views' table of interfaces and the registry agree row by row: a row without a table, or a
// table of another kind than its row's, would make a view that cannot be built or the wrong one.
TEST_F(RegistryTest, EveryInterfaceRowHasItsTableOfItsKind) {
  // The walk goes from rows to tables, so a new row needs a registered table of the same name
  // before this passes.
  for (const EditorInterface &row : editorInterfaces) {
    SCOPED_TRACE(row.name);
    _zenk_guiInterface *head = tovel_get_gui_interface(gensym(row.name));
    ASSERT_NE(head, nullptr);
    // The row holds its kind as an index into editorViewKinds while the table holds it as a word;
    // the two are compared as text.
    EXPECT_STREQ(head->editorKind, editorViewKinds[row.kind].word);
    EXPECT_EQ(head->get_possible_interfaces == tovel_buffer_get_possible_interfaces,
              row.family == editorFamilyBuffer);
  }
}

// Lists the possible interfaces of a track as one text.
std::string possible(RixaTrackSt *t) {
  const char *names[256], *kinds[256];
  // The listing appends at this count, so it must start at zero or the unset pointers before it
  // would be read as names.
  int count = 0;
  tovel_get_possible_interfaces(t, nullptr, &count, names, kinds);
  std::string out;
  for (int i = 0; i < count; ++i) {
    // For tracks the name and the kind are the same word; they differ only in the buffer listing.
    EXPECT_STREQ(names[i], kinds[i]);
    // The separator goes before each name but the first, which leaves no trailing space to upset
    // the exact comparison with a case's list.
    out += (i ? " " : "") + std::string(names[i]);
  }
  return out;
}

// No frame is appended to these tracks, so both the list and the default must come from the shape,
// the column names, the label count and the rate alone.
TEST_F(RegistryTest, PossibleAndDefaultInterfacesFollowTheTrackShape) {
  struct Case {
    const char *what;
    int capacity, rows, cols;
    bool tagged;
    int nonNum;
    bool varRows;
    // Names are given from column 0 on; columns beyond this list stay unnamed, as the third one
    // does in the pitch and duration case.
    std::vector<const char *> columns;
    double rate;
    // The order within the list counts, since the first possible interface is the fallback when
    // the preferred one cannot be used.
    const char *list, *byDefault;
  };
  // Neighbouring cases pin the edges of the default. A sampled column of 8 opens as multiwave and
  // one of 9 as sonogram; a tagged row of 3 opens as multibpf and one of 9 as sonogram. Varying
  // rows remove the wave, bpf and sonogram families from the list and leave matrix as the default.
  const Case cases[] = {
      {"tagged scalar",
       4,
       1,
       1,
       true,
       0,
       false,
       {},
       1000,
       "bpf matrix sonogram markers traces summary",
       "bpf"},
      {"sampled scalar", 4, 1, 1, false, 0, false, {}, 1000, "wave matrix sonogram traces summary", "wave"},
      {"sampled scalar at rate 0",
       4,
       1,
       1,
       false,
       0,
       false,
       {},
       0,
       "wave matrix pixels sonogram traces summary",
       "wave"},
      {"sampled column of 9",
       4,
       9,
       1,
       false,
       0,
       false,
       {},
       1000,
       "wave multiwave matrix sonogram traces summary",
       "sonogram"},
      {"sampled column of 8",
       4,
       8,
       1,
       false,
       0,
       false,
       {},
       1000,
       "wave multiwave matrix sonogram traces summary",
       "multiwave"},
      {"sampled two columns",
       4,
       1,
       2,
       false,
       0,
       false,
       {},
       1000,
       "wave multiwave matrix sonogram traces summary",
       "matrix"},
      {"tagged row with pitch and duration",
       4,
       1,
       3,
       true,
       0,
       false,
       {"pitch", "duration"},
       1000,
       "bpf multibpf matrix sonogram markers score traces summary",
       "score"},
      {"tagged labelled row",
       4,
       1,
       3,
       true,
       1,
       false,
       {},
       1000,
       "bpf multibpf matrix sonogram markers traces summary",
       "markers"},
      {"tagged row of 9",
       4,
       1,
       9,
       true,
       0,
       false,
       {},
       1000,
       "bpf multibpf matrix sonogram markers traces summary",
       "sonogram"},
      {"tagged row of 3",
       4,
       1,
       3,
       true,
       0,
       false,
       {},
       1000,
       "bpf multibpf matrix sonogram markers traces summary",
       "multibpf"},
      {"tagged matrix",
       4,
       2,
       3,
       true,
       0,
       false,
       {},
       1000,
       "bpf multibpf matrix sonogram markers traces summary",
       "matrix"},
      {"tagged without columns", 4, 1, 0, true, 0, false, {}, 1000, "matrix markers summary", "matrix"},
      {"nothing at all", 0, 1, 0, false, 0, false, {}, 1000, "summary", "summary"},
      {"labels only", 4, 1, 0, false, 1, false, {}, 1000, "matrix summary", "matrix"},
      // The preferred "score" needs a duration column: the first possible interface stands in.
      {"tagged column with pitch only",
       4,
       3,
       1,
       true,
       0,
       false,
       {"pitch"},
       1000,
       "bpf multibpf matrix sonogram markers traces summary",
       "bpf"},
      {"tagged rows varying", 4, 3, 1, true, 0, true, {}, 1000, "matrix markers traces summary", "matrix"},
      {"sampled rows varying", 4, 12, 1, false, 0, true, {}, 1000, "matrix traces summary", "matrix"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RixaTrackSt *t = rixaTrack_createEmpty(c.capacity, c.rows, c.cols, c.nonNum, c.tagged, c.varRows);
    ASSERT_NE(t, nullptr);
    for (size_t i = 0; i < c.columns.size(); ++i) rixaTrack_setMxColName(t, int32_t(i), gensym(c.columns[i]));
    // The rate has to be set before the queries because it changes the list: at 0 a sampled scalar
    // gains pixels.
    t->sampleRate = c.rate;
    EXPECT_EQ(possible(t), c.list);
    t_symbol *chosen = tovel_get_default_interface_for_track(t);
    EXPECT_STREQ(chosen->s_name, c.byDefault);
    EXPECT_TRUE(tovel_is_interface_possible_for_track(t, chosen)) << "the default is always possible";
    // The two words must get the same answer on every shape, possible or not.
    EXPECT_EQ(tovel_is_interface_possible_for_track(t, gensym("spectrogram")),
              tovel_is_interface_possible_for_track(t, gensym("sonogram")));
    EXPECT_FALSE(tovel_is_interface_possible_for_track(t, gensym("buffer_wave")));
    rixaTrack_delete(t);
  }
}

// A tagged scalar has six possible interfaces, so a count that starts at 1 ends at 7, with the
// caller's own entry still at index 0 and summary at index 6.
TEST_F(RegistryTest, PossibleInterfacesAppendToWhatTheCallerHas) {
  RixaTrackSt *t = track(4, 1, 1, true, {{0, {1}}});
  const char *names[256] = {"mine"}, *kinds[256] = {"mine"};
  int count = 1;
  tovel_get_possible_interfaces(t, container_, &count, names, kinds);
  EXPECT_EQ(count, 7);
  EXPECT_STREQ(names[0], "mine");
  EXPECT_STREQ(names[1], "bpf");
  EXPECT_STREQ(names[6], "summary");
}

TEST_F(RegistryTest, BufferInterfaces) {
  const char *names[8] = {}, *kinds[8] = {};
  // The starting 5 tells overwriting from appending: appending three entries would give 8, which
  // the arrays could just hold.
  int count = 5;
  tovel_buffer_get_possible_interfaces(nullptr, nullptr, &count, names, kinds);
  EXPECT_EQ(count, 3) << "written from the start, never appended";
  EXPECT_STREQ(names[0], "buffer_wave");
  EXPECT_STREQ(kinds[0], "wave");
  EXPECT_STREQ(names[2], "buffer_matrix");
  EXPECT_STREQ(kinds[2], "matrix");

  // Each pair is the name asked for and the buffer name it maps to. A plain track name is
  // translated, a buffer name maps to itself, and null marks a refusal; buffer_pixels is refused
  // here although its table is registered.
  const std::pair<const char *, const char *> cases[] = {{"wave", "buffer_wave"},
                                                         {"multiwave", "buffer_multiwave"},
                                                         {"matrix", "buffer_matrix"},
                                                         {"buffer_wave", "buffer_wave"},
                                                         {"buffer_matrix", "buffer_matrix"},
                                                         {"pixels", nullptr},
                                                         {"buffer_pixels", nullptr},
                                                         {"bpf", nullptr},
                                                         {"nonsense", nullptr}};
  for (const auto &[asked, mapped] : cases) {
    SCOPED_TRACE(asked);
    // The marker symbol shows that the output is written on success and left alone on refusal.
    t_symbol *untouched = gensym("untouched"), *out = untouched;
    EXPECT_EQ(tovel_is_interface_possible_for_buffer(gensym(asked), &out), mapped ? 1 : 0);
    EXPECT_STREQ(out->s_name, mapped ? mapped : "untouched");
  }
}

using BracketTest = TablesTest;

TEST_F(BracketTest, WritersAnnounceAfterTheExclusiveLockIsReleased) {
  RixaTrackSt *t = track(8, 1, 1, true, {{0, {1}}, {10, {2}}});
  auto &heard = listen(t);
  auto *bpf = table<_zenk_guiInterfaceBpf>("bpf");
  {
    Edit edit(&bpf->head, t, container_);
    // The try version returns at once, where a blocking lock would hang this thread on its own
    // exclusive lock.
    EXPECT_NE(pthread_rwlock_tryrdlock(&container_->lock), 0) << "the edit holds the lock exclusively";
    // The two moves below are changes of one kind and share a single notice with an empty word;
    // the insertion is another kind and adds its own "add". Three writes thus give two notices.
    bpf->set_point(t, container_, 0, 0, 0, 5);
    bpf->set_point(t, container_, 0, 1, 10, 6);
    bpf->insert_point(t, container_, 0, 5, 7);
    EXPECT_TRUE(heard.empty()) << "nothing is announced while the lock is held";
  }
  EXPECT_EQ(heard, (std::vector<Heard>{{1, "", true}, {1, "add", true}}))
      << "one announcement per kind of change, made with the lock free";
  // This bracket stays open to the end of the test, so the check after it runs while the shared
  // lock is held.
  Read read(&bpf->head, t, container_);
  EXPECT_EQ(pthread_rwlock_trywrlock(&container_->lock), EBUSY) << "reading holds the lock shared";
}

// Tries the same write with no bracket, inside a read, and inside an edit that was refused. The
// value 1 must survive all three, and each refusal leaves one console line, in call order.
TEST_F(BracketTest, WritersOutsideAnEditBracketChangeNothing) {
  RixaTrackSt *t = track(8, 1, 1, true, {{0, {1}}});
  auto &heard = listen(t);
  auto *bpf = table<_zenk_guiInterfaceBpf>("bpf");
  bpf->set_point(t, container_, 0, 0, 0, 5);
  {
    Read read(&bpf->head, t, container_);
    bpf->set_point(t, container_, 0, 0, 0, 6);
    // Beginning here would mean waiting for the exclusive lock while this thread holds the shared
    // one, a wait that could not end, so the edit is refused instead.
    Edit inner(&bpf->head, t, container_);
    // The Edit object exists, but its bracket never began, so this write is refused too. Ending
    // the refused edit adds no console line, as the exact list below shows.
    bpf->set_point(t, container_, 0, 0, 0, 7);
  }
  EXPECT_EQ(t->mxData[0], 1.0f);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(console(),
            (std::vector<std::string>{
                "error: track data: set_point outside an edit bracket of track 't'; not changed",
                "error: track data: set_point outside an edit bracket of track 't'; not changed",
                "error: track data: an edit cannot begin inside a read bracket of its container; not edited",
                "error: track data: set_point outside an edit bracket of track 't'; not changed"}));
}

TEST_F(BracketTest, BracketsNestOnOneThread) {
  RixaTrackSt *t = track(8, 1, 1, true, {{0, {1}}});
  auto &heard = listen(t);
  auto *bpf = table<_zenk_guiInterfaceBpf>("bpf");
  {
    Edit outer(&bpf->head, t, container_);
    {
      // A read inside an edit is allowed, unlike the reverse order, because the thread already
      // holds the stronger lock.
      Read read(&bpf->head, t, container_);
      Edit inner(&bpf->head, t, container_);
      bpf->set_point(t, container_, 0, 0, 0, 5);
    }
    EXPECT_TRUE(heard.empty()) << "inner brackets leave the announcing to the outer one";
    EXPECT_NE(pthread_rwlock_tryrdlock(&container_->lock), 0) << "and the lock to it";
  }
  EXPECT_EQ(t->mxData[0], 5.0f);
  EXPECT_EQ(heard.size(), 1u);
  {
    Read a(&bpf->head, t, container_);
    Read b(&bpf->head, t, container_);
  }
  // Success here means the test now holds the lock exclusively, hence the unlock on the next line.
  EXPECT_EQ(pthread_rwlock_trywrlock(&container_->lock), 0) << "nested reads release the lock once done";
  pthread_rwlock_unlock(&container_->lock);
  // An end without a begin must not reach the lock, since unlocking a pthread lock one does not
  // hold is undefined; it is reported and dropped.
  bpf->head.unlock_data(t, container_);
  EXPECT_EQ(console(), (std::vector<std::string>{
                           "error: track data: read bracket ended that was never begun; left as it is"}));
}

TEST_F(BracketTest, ATrackWithoutContainerIsEditedWithoutALock) {
  RixaTrackSt *t = rixaTrack_createEmpty(4, 1, 1, 0, 1, 0);
  // No container holds this track, so the test takes its own reference and gives it back at the
  // end.
  rixaTrack_retain(t);
  rixaTrack_append(t, 1, 1, 1);
  auto *bpf = table<_zenk_guiInterfaceBpf>("bpf");
  {
    Edit edit(&bpf->head, t, nullptr);
    // The bracket is still required with a null container; only the locking falls away. The single
    // frame has no neighbour to limit its time, so 3 is stored as given.
    bpf->set_point(t, nullptr, 0, 0, 3, 9);
  }
  EXPECT_EQ(t->mxData[0], 9.0f);
  EXPECT_EQ(t->timeTags[0], 3.0);
  rixaTrack_release(t);
}

}  // namespace
