// The tovel box's class and lifecycle: saved view configurations reaching their views, the
// host's small methods, container switches, window resizing, views going away, and a box freed
// with work pending and a worker thread announcing track changes.
#include <atomic>
#include <thread>

#include "EditorTimer.h"
#include "tovelfixture.h"

using namespace toveltest;

namespace {

// Drives whole tovel boxes through messages and direct method calls, then reads the container, the
// views and the box's own fields. Several tests open two boxes on one container by giving them the
// same name, so a change made through one box shows up in the views of the other. The helpers here
// build symbol atoms, find a track through a box's current container, store a track's view
// configuration and read back a view's colour. Queued and timed work moves only when a test runs
// the main queue or advances the clock, which lets the later tests choose when it happens.
t_atom symAtom(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}

// Looks the container up on each call, so after a refer the same index finds a track of the new
// container.
RixaTrackSt *track(tovel_st *x, int index) {
  return rixaContainer_getTrackByIndex(tovel_container(x), 0, index);
}

// The info entry is written with the track's info lock held exclusively. The whole text is stored
// as one symbol under "gui".
void setGui(RixaTrackSt *t, const char *text) {
  t_atom value = symAtom(text);
  pthread_rwlock_wrlock(&t->infoLock);
  rixaTrack_setInfo(t, gensym("gui"), &value);
  pthread_rwlock_unlock(&t->infoLock);
}

// Leaves out the alpha digits, so blue reads "0000FF".
std::string colourOf(ZenkEditor *v) { return v->getBackgroundColor().toDisplayString(false).toStdString(); }

}  // namespace

TEST_F(TovelTest, SavedViewConfigurationsOrTheTracksOwnReachTheirViews) {
  // This box stays open through all the cases and holds the container that each case's box joins
  // by name.
  tovel_st *source = box("@name configured");
  send(source, "addtrack a 16 1 1");
  send(source, "addtrack b 16 1 1");
  send(source, "addtrack c 16 1 1");
  setGui(track(source, 0), "bgcolor 0 0 255");
  setGui(track(source, 2), "wave");  // an interface name, not a configuration text
  // Saved texts go to views by position and win over the track's own: view 0 turns red although
  // its track says blue. A non-symbol still uses up its place and is counted, so view 0 gets
  // neither a saved colour nor the track's blue, and the second text still reaches view 1. Track 2
  // holds an interface name, so it has no colour to give.
  const struct {
    const char *what;
    std::vector<t_atom> saved;
    std::vector<std::string> colours;
    int savedCount;
  } cases[] = {
      {"no saved texts: each track's own", {}, {"0000FF", "FFFFFF", "FFFFFF"}, 0},
      {"saved texts, first to first",
       {symAtom("bgcolor 255 0 0"), symAtom("bgcolor 0 255 0, fgcolor 1 2 3")},
       {"FF0000", "00FF00", "FFFFFF"},
       2},
      {"a saved text that is no symbol",
       {hosttest::longAtom(5), symAtom("bgcolor 1 1 1")},
       {"FFFFFF", "010101", "FFFFFF"},
       2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Entry> saved = {{"name", {symAtom("configured")}}};
    // The entry is left out entirely when there are no saved texts, which is the case where the
    // tracks' own configurations apply.
    if (!c.saved.empty()) saved.push_back({"viewconfig", c.saved});
    tovel_st *x = box("", saved);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(editor(x).getNumViews(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(colourOf(viewAt(x, i)), c.colours[size_t(i)]) << "view " << i;
    EXPECT_EQ(x->savedViewConfigCount, c.savedCount);
    EXPECT_EQ(x->interfaceNames[2], gensym("wave"));
  }
}

TEST_F(TovelTest, StdargsTurnOldBoxArgumentsIntoEntries) {
  tovel_st *x = box();
  // The method is fetched by name and cast, so the compiler can't check the signature. It receives
  // the dictionary to fill, not the box.
  auto stdargs = reinterpret_cast<void (*)(t_dictionary *, t_symbol *, long, t_atom *)>(
      object_getmethod(ob(x), gensym("stdargs")));
  ASSERT_NE(stdargs, nullptr);
  const struct {
    const char *args;
    const char *rect;  // "" when none
    // The first four arguments make the rectangle only if all are numbers, and the fifth is the
    // persistence, cut to a whole number (2.9 gives 2). The two are judged separately: "10 x 300
    // 150 1" yields no rectangle but still a persistence of 1.
    long persistence;  // -1 when none
  } cases[] = {
      {"10 20 300 150 2", "10 20 300 150", 2},
      {"10 20 300 150", "10 20 300 150", -1},
      {"10. 20 300 150 2.9", "10. 20 300 150", 2},
      {"10 20 300", "", -1},
      {"10 x 300 150 1", "", 1},
      {"10 20 300 150 y", "10 20 300 150", -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args);
    t_dictionary *d = dictionary_new();
    std::vector<t_atom> a = parse(c.args);
    stdargs(d, gensym("tovel"), long(a.size()), a.data());
    long ac = 0;
    t_atom *av = nullptr;
    bool hasRect = dictionary_getatoms(d, gensym("patching_rect"), &ac, &av) == MAX_ERR_NONE;
    EXPECT_EQ(hasRect, c.rect[0] != '\0');
    if (hasRect) {
      std::vector<t_atom> want = parse(c.rect);
      ASSERT_EQ(ac, long(want.size()));
      // Compared as floats, so "10." and "10" count alike whichever atom type was stored.
      for (long i = 0; i < ac; ++i) EXPECT_EQ(atom_getfloat(&av[i]), atom_getfloat(&want[size_t(i)]));
    }
    // Stays at -1 when the key is absent, which is how the cases spell "none".
    t_atom_long p = -1;
    dictionary_getlong(d, gensym("persistence"), &p);
    EXPECT_EQ(p, c.persistence);
    object_free(d);
  }
  // There must be no crash with a null dictionary and no arguments; returning is the whole check.
  stdargs(nullptr, gensym("tovel"), 0, nullptr);
}

TEST_F(TovelTest, AssistNamesTheInletAndTheOutlet) {
  tovel_st *x = box();
  auto assist = reinterpret_cast<void (*)(t_object *, void *, long, long, char *)>(
      object_getmethod(ob(x), gensym("assist")));
  ASSERT_NE(assist, nullptr);
  const struct {
    long kind, index;
    const char *text;
  } cases[] = {
      {1, 0, "messages to the container, tracks, and views"},
      {2, 0, "prefixed message and user interaction output values"},
      {1, 1, "untouched"},
      {2, 1, "untouched"},
      {3, 0, "untouched"},
  };
  for (const auto &c : cases) {
    // Prefilled so that a kind or index the method does not know can be seen to leave the text as
    // it was.
    char text[512] = "untouched";
    assist(ob(x), nullptr, c.kind, c.index, text);
    EXPECT_STREQ(text, c.text) << c.kind << " " << c.index;
  }
}

TEST_F(TovelTest, ReferSwitchesContainersAndRebuildsTheViews) {
  tovel_st *other = box("@name elsewhere");
  send(other, "addtrack a 16 1 1");
  send(other, "addtrack b 16 1 1");
  tovel_st *x = box("@name here");
  send(x, "addtrack mine 16 1 1");
  ASSERT_EQ(editor(x).getNumViews(), 1);
  send(x, "refer elsewhere");
  EXPECT_EQ(tovel_container(x), tovel_container(other));
  EXPECT_EQ(editor(x).getNumViews(), 2);
  EXPECT_EQ(viewAt(x, 1)->object, track(other, 1));
  send(x, "refer nosuchname");
  EXPECT_EQ(tovel_container(x), tovel_container(other)) << "an unknown name keeps the container";
  EXPECT_EQ(editor(x).getNumViews(), 2) << "and its views are rebuilt";
  // Without a name the box leaves the shared container for a fresh one, hence no name and no
  // views.
  send(x, "refer");
  EXPECT_NE(tovel_container(x), tovel_container(other));
  EXPECT_EQ(tovel_container(x)->name, nullptr);
  EXPECT_EQ(editor(x).getNumViews(), 0) << "a new unnamed, empty container";
  // Empties the recorded output so that the next check sees only what getforemost sends.
  outputs();
  send(x, "getforemost");
  EXPECT_TRUE(outputs().empty()) << "no view to name in front";
  // The box listens to its new container only: a track added there gets a view.
  send(other, "addtrack c 16 1 1");
  EXPECT_EQ(editor(x).getNumViews(), 0);
  // Naming the box after an existing container joins it. It then has a, b and c to show, and hears
  // the removal that follows.
  send(x, "name elsewhere");
  EXPECT_EQ(editor(x).getNumViews(), 3);
  send(other, "removetrack c");
  EXPECT_EQ(editor(x).getNumViews(), 2);
}

TEST_F(TovelTest, TrackViewsAreNamedAfterTheirTracks) {
  tovel_st *x = box("@name named");
  send(x, "addtrack first 16 1 1");
  send(x, "addtrack second 16 1 1");
  ASSERT_EQ(editor(x).getNumViews(), 2);
  EXPECT_EQ(viewAt(x, 0)->getViewName(), "first");
  EXPECT_EQ(viewAt(x, 1)->getViewName(), "second");
}

// The attribute and the message switch it alike.
TEST_F(TovelTest, WindowResizingKeepsTheBoxsMarginsDownToTenPixels) {
  for (const std::string switchWord : {"windresize", "resizewithwindow"}) {
    SCOPED_TRACE(switchWord);
    tovel_st *x = box("@patching_rect 10 20 100 50");
    t_object *v = view(400, 300);
    // The box is painted in the view before the switch, so there is a window size to measure from.
    // A margin is the window's size less the box's far edge: 400 - (10 + 100) = 290 across and 300
    // - (20 + 50) = 230 down.
    hostpatch::paintBox(ob(x), v);
    send(x, switchWord + " 1");
    EXPECT_EQ(x->margins[0], 290);
    EXPECT_EQ(x->margins[1], 230);
    // The presentation rectangle keeps its own margins: it is still the default 0 0 256 128.
    EXPECT_EQ(x->margins[2], 144);
    const struct {
      long w, h;
      double boxW, boxH, presentationW;
    } cases[] = {{500, 400, 200, 150, 356}, {400, 300, 100, 50, 256}, {300, 251, 10, 10, 156}};
    // The box's size is the window's less its origin and margin: 500 - 10 - 290 = 200. At 300 by
    // 251 that would leave 0 by 1, so both sides stop at 10. The presentation width has no such
    // trouble there: 300 - 144 = 156.
    for (const auto &c : cases) {
      SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
      hostpatch::setViewSize(v, c.w, c.h);
      EXPECT_EQ(x->holder.header.b_patching_rect.width, c.boxW);
      EXPECT_EQ(x->holder.header.b_patching_rect.height, c.boxH);
      EXPECT_EQ(x->holder.header.b_presentation_rect.width, c.presentationW);
    }
    send(x, switchWord + " 0");
    hostpatch::setViewSize(v, 800, 600);
    EXPECT_EQ(x->holder.header.b_patching_rect.width, 10) << "off: the box stays";
    EXPECT_EQ(x->margins[0], 0);
  }
}

TEST_F(TovelTest, BoxShownInTwoViewsKeepsPaintingInTheOneLeft) {
  tovel_st *x = box();
  // The test frees v1 itself, halfway through.
  t_object *v1 = hostpatch::newPatcherView(400, 300), *v2 = view(400, 300);
  hostpatch::paintBox(ob(x), v1);
  hostpatch::paintBox(ob(x), v2);
  // Painting again in a view already known must not add it a second time, so the list still has
  // two entries.
  hostpatch::paintBox(ob(x), v2);
  EXPECT_EQ(linklist_getsize(x->views), 2);
  object_free(v1);
  EXPECT_EQ(linklist_getsize(x->views), 1);
  EXPECT_EQ(linklist_getindex(x->views, 0), v2);
  // With v1 gone, the cursor change must reach the view that remains.
  x->bridge->cursorChanged(juce::MouseCursor::CrosshairCursor);
  EXPECT_EQ(hostpatch::viewCursor(v2, ob(x)), JMOUSE_CURSOR_CROSSHAIR);
  EXPECT_TRUE(hostpatch::paintBox(ob(x), v2));
}

TEST_F(TovelTest, BoxFreedWithPendingWorkAndAWorkerAnnouncingChanges) {
  // Keeps the shared container and its three tracks alive while each round creates and frees
  // another box on it.
  tovel_st *keeper = box("@name busy");
  for (const char *name : {"a", "b", "c"}) send(keeper, std::string("addtrack ") + name + " 64 1 1");
  for (int round = 0; round < 20; ++round) {
    tovel_st *x = box("@name busy");
    ASSERT_EQ(editor(x).getNumViews(), 3);
    RixaTrackSt *t = track(x, 1);
    // The worker uses the track while the box is being freed, so the test holds its own reference
    // until the thread has been joined.
    rixaTrack_retain(t);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
      t_atom subject = symAtom("append");
      while (!stop) {
        rixaTrack_callListeners(t, 2, &subject);
        rixaTrack_changed(t, 1);
        std::this_thread::yield();
      }
    });
    // Work queued for the box: its tasks, a rebuild and a refresh on the clock.
    qelem_set(x->repaintTask);
    qelem_set(x->inputRepaintTask);
    std::vector<t_atom> added = parse("d 8 1 1"), removed = parse("d");
    // Adding and removing d makes the box under test hear two container changes, yet leaves three
    // tracks for the next round's count.
    object_method_typed(ob(keeper), gensym("addtrack"), long(added.size()), added.data(), nullptr);
    object_method_typed(ob(keeper), gensym("removetrack"), long(removed.size()), removed.data(), nullptr);
    hosttest::advanceClock(120, false);
    // The box is freed while the worker is still announcing; stopping the thread first would
    // remove the overlap this test is about.
    object_free(ob(x));
    stop = true;
    worker.join();
    rixaTrack_release(t);
    // Runs whatever is still queued or due after the box has gone, so a leftover callback would
    // fire within this round.
    hosttest::runMainQueue();
    hosttest::advanceClock(240, true);
  }
  EXPECT_EQ(editor(keeper).getNumViews(), 3);
}

// The editors' timers run on the host's scheduler once the module is loaded: a held arrow or a
// scroll repeat steps with scheduler time, the same way every run.
TEST_F(TovelTest, EditorTimersFollowTheSchedulersClock) {
  // Counts its ticks and can stop or restart itself from inside the callback. The limits are
  // compared for equality, so -1 never matches.
  struct Counting : EditorTimer {
    void timerCallback() override {
      ++ticks;
      if (ticks == stopAfter) stopTimer();
      if (ticks == restartAfter) startTimer(30);
    }
    int ticks = 0, stopAfter = -1, restartAfter = -1;
  };
  Counting t;
  t.startTimer(100);
  hosttest::advanceClock(99, true);
  EXPECT_EQ(t.ticks, 0);
  // The clock now stands at 350 after the start, short of a fourth tick at 400.
  hosttest::advanceClock(251, true);
  EXPECT_EQ(t.ticks, 3) << "at 100, 200 and 300 of scheduler time";
  t.stopTimer();
  hosttest::advanceClock(1000, true);
  EXPECT_EQ(t.ticks, 3) << "no tick after a stop";
  EXPECT_FALSE(t.isTimerRunning());
  // A callback that restarts with another period or stops for good.
  t.restartAfter = 4;
  t.stopAfter = 6;
  t.startTimer(100);
  hosttest::advanceClock(100 + 30 + 30 + 500, true);
  EXPECT_EQ(t.ticks, 6);
  {
    Counting gone;
    gone.startTimer(10);
  }
  hosttest::advanceClock(50, true);  // a timer freed while set leaves nothing behind
  EXPECT_EQ(hosttest::pendingClocks(), 0);
}
