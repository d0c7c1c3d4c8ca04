// The views of a tovel box following its container, its tracks and the audio buffer of its name:
// views inserted and removed with their names, interface switches that keep earlier editors,
// buffer switches, and the box's references on the tracks it shows.
#include <functional>

#include "ZenkGuiInterface.h"
#include "maxrixaglue.h"
#include "tovelfixture.h"

using namespace toveltest;

namespace {

RixaTrackSt *track(tovel_st *x, int index, int buffer = 0) {
  return rixaContainer_getTrackByIndex(tovel_container(x), buffer, index);
}

std::string nameOf(ZenkEditor *v) { return v->getViewName().toStdString(); }

std::vector<std::string> viewNames(tovel_st *x) {
  std::vector<std::string> names;
  EditorContainer &ec = *x->bridge->getEditorContainer();
  for (int i = 0; i < ec.getNumViews(); ++i) names.push_back(nameOf(ec.views[size_t(i)].get()));
  return names;
}

std::string kindOf(ZenkEditor *v) { return static_cast<_zenk_guiInterface *>(v->getInterface())->name; }

void setGui(RixaTrackSt *t, const char *text) {
  t_atom value;
  atom_setsym(&value, gensym(text));
  pthread_rwlock_wrlock(&t->infoLock);
  rixaTrack_setInfo(t, gensym("gui"), &value);
  pthread_rwlock_unlock(&t->infoLock);
}

class TovelViewsTest : public TovelTest {
 protected:
  void TearDown() override {
    TovelTest::TearDown();
    hosttest::advanceClock(1000, true);
    hosttest::runMainQueue();
  }
};

}  // namespace

TEST_F(TovelViewsTest, TrackAddedWhileAnAudioViewExistsLandsAfterIt) {
  t_buffer *b = audio("sound");
  tovel_st *x = box("@name sound");
  ASSERT_EQ(editor(x).getNumViews(), 1);
  EXPECT_EQ(x->audioBuffer, b);
  EXPECT_EQ(nameOf(viewAt(x, 0)), "[audio]");
  send(x, "addtrack 16 1 1");
  ASSERT_EQ(editor(x).getNumViews(), 2);
  EXPECT_EQ(viewAt(x, 1)->object, track(x, 0));
  EXPECT_EQ(viewNames(x), (std::vector<std::string>{"[audio]", "[1]"}));
  EXPECT_EQ(x->trackEntries, 1);
  // The audio view's content changes mark only view 0.
  x->changeKinds[1] = TOVEL_CHANGE_NONE;
  audioBufferCallback(&x->holder.header.b_ob, 1);
  EXPECT_EQ(x->changeKinds[0], TOVEL_CHANGE_OTHER);
  EXPECT_EQ(x->changeKinds[1], TOVEL_CHANGE_NONE);
  // Cleared, the box keeps only the audio view.
  send(x, "clear");
  EXPECT_EQ(viewNames(x), (std::vector<std::string>{"[audio]"}));
}

TEST_F(TovelViewsTest, ViewsFollowTracksAddedRemovedAndRenamed) {
  tovel_st *x = box("@name follow");
  for (int i = 0; i < 3; ++i) send(x, "addtrack 16 1 1");
  EXPECT_EQ(viewNames(x), (std::vector<std::string>{"[1]", "[2]", "[3]"}));
  send(x, "removetrack 1");
  EXPECT_EQ(viewNames(x), (std::vector<std::string>{"[1]", "[2]"})) << "unnamed views renumbered";
  EXPECT_EQ(viewAt(x, 0)->object, track(x, 0));
  EXPECT_EQ(x->trackEntries, 2);
  send(x, "renametrack 2 second");
  EXPECT_EQ(viewNames(x), (std::vector<std::string>{"[1]", "second"}));
  send(x, "addtrack named 16 1 1");
  EXPECT_EQ(viewNames(x), (std::vector<std::string>{"[1]", "second", "named"}));
}

TEST_F(TovelViewsTest, InterfaceSwitchKeepsTheEarlierEditorForTheWayBack) {
  tovel_st *x = box("@name switch");
  send(x, "addtrack t 16 1 1 @timetagged 1");
  ASSERT_EQ(editor(x).getNumViews(), 1);
  ZenkEditor *first = viewAt(x, 0);
  const std::string original = kindOf(first);
  hosttest::takeOutput();
  const auto toInterface = [&](const std::string &asked) {
    ZenkEditor *v = viewAt(x, 0);
    x->bridge->changeEditorInterface(v->getComponent(), v->object, v->data, asked, kindOf(v));
    hosttest::runMainQueue();
  };
  toInterface("matrix");
  ASSERT_EQ(kindOf(viewAt(x, 0)), "matrix");
  EXPECT_NE(viewAt(x, 0), first);
  EXPECT_EQ(nameOf(viewAt(x, 0)), "t");
  bool reported = false;
  for (const std::string &line : outputs()) reported = reported || line == "view 1 interface matrix";
  EXPECT_TRUE(reported) << "the switch reports the view's interface";
  toInterface(original);
  EXPECT_EQ(viewAt(x, 0), first) << "the first editor comes back";
  // A "gui" entry naming another interface switches at once; the same one changes nothing.
  setGui(track(x, 0), "matrix");
  rixaTrack_callListeners(track(x, 0), 4, nullptr);
  t_atom gui;
  atom_setsym(&gui, gensym("gui"));
  rixaTrack_callListeners(track(x, 0), 4, &gui);
  hosttest::runMainQueue();
  EXPECT_EQ(kindOf(viewAt(x, 0)), "matrix");
  ZenkEditor *matrix = viewAt(x, 0);
  rixaTrack_callListeners(track(x, 0), 4, &gui);
  hosttest::runMainQueue();
  EXPECT_EQ(viewAt(x, 0), matrix);
  // An interface the track cannot show is refused.
  toInterface("nonesuch");
  EXPECT_EQ(viewAt(x, 0), matrix);
  bool refused = false;
  for (const auto &line : hosttest::takeConsole())
    refused = refused || line.text == "track doesn't support nonesuch interface";
  EXPECT_TRUE(refused);
}

TEST_F(TovelViewsTest, BufferSwitchPointsTheViewsAtTheOtherBuffersTracks) {
  tovel_st *x = box("@name buffers @numbuffers 2");
  send(x, "addtrack 16 1 1");
  send(x, "addtrack named 16 1 1");
  ZenkEditor *v = viewAt(x, 0);
  send(x, "bufferindex 2");
  ASSERT_EQ(editor(x).getNumViews(), 2);
  EXPECT_EQ(viewAt(x, 0), v) << "the views stay";
  EXPECT_EQ(viewAt(x, 0)->object, track(x, 0, 1));
  EXPECT_EQ(viewAt(x, 1)->object, track(x, 1, 1));
  EXPECT_EQ(viewNames(x), (std::vector<std::string>{"[1]", "named"}));
  EXPECT_EQ(track(x, 0, 0)->refCount, 1) << "the box let go of the first buffer's tracks";
  EXPECT_EQ(track(x, 0, 1)->refCount, 2);
}

TEST_F(TovelViewsTest, ReferencesBalanceAcrossRebuildsPendingInsertsAndFree) {
  tovel_st *keeper = box("@name counted");
  for (int i = 0; i < 2; ++i) send(keeper, "addtrack 16 1 1");
  tovel_st *x = box("@name counted");
  RixaTrackSt *t = track(x, 0);
  EXPECT_EQ(t->refCount, 3) << "container and two boxes";
  // A rebuild in place, a rebuild with another interface, and an added track whose view a
  // rebuild already shows when its own work runs.
  const struct {
    const char *what;
    std::function<void()> change;
    int views;
  } cases[] = {
      {"content replaced", [&] { rixaContainer_callListeners(tovel_container(x), 0, -1, nullptr); }, 2},
      {"kind changed",
       [&] {
         setGui(track(x, 1), "matrix");
         rixaContainer_callListeners(tovel_container(x), 5, 1, nullptr);
       },
       2},
      {"added, then rebuilt before the insert ran",
       [&] {
         {
           MaxrixaContainerLock lock(tovel_container(x), true);
           rixaContainer_addTrack(tovel_container(x), 0, rixaTrack_create(), nullptr);
         }
         tovel_reinit_editors(x);
       },
       3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    hosttest::runMainQueue();
    EXPECT_EQ(editor(x).getNumViews(), c.views);
    for (int i = 0; i < tovel_container(x)->numTracks; ++i)
      EXPECT_EQ(track(x, i)->refCount, 3) << "track " << i;
  }
  EXPECT_EQ(kindOf(viewAt(x, 1)), "matrix");
  object_free(ob(x));
  hosttest::runMainQueue();
  EXPECT_EQ(t->refCount, 2) << "freed, the box holds nothing";
}

// The inspector's list of views follows the audio view away when its buffer is freed, also when
// it was the only view.
TEST_F(TovelViewsTest, FreedAudioBufferLeavesTheInspectorsViewList) {
  for (bool withTrack : {false, true}) {
    SCOPED_TRACE(withTrack ? "with a track view" : "the audio view alone");
    t_buffer *b = audio(withTrack ? "gone2" : "gone1");
    tovel_st *x = box(withTrack ? "@name gone2" : "@name gone1");
    if (withTrack) send(x, "addtrack 16 1 1");
    ASSERT_EQ(nameOf(viewAt(x, 0)), "[audio]");
    object_free(&b->b_obj);
    hosttest::runMainQueue();
    tovel_look_for_audio_buffer(x);
    hosttest::runMainQueue();
    EXPECT_EQ(x->audioBuffer, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_attr_getvalueof(ob(x), gensym("view_track"), gensym("enumvals"), &ac, &av);
    for (long i = 0; i < ac; ++i)
      if (av[i].a_type == A_SYM) EXPECT_STRNE(av[i].a_w.w_sym->s_name, "[audio]");
    sysmem_freeptr(av);
  }
}

// A track replaced in the shown buffer (the same name added again with the same kind): its view
// shows the new track and follows its changes; the other views, and their tracks, are untouched.
TEST_F(TovelViewsTest, ReplacedTrackIsShownInItsOwnViewOnly) {
  for (bool withAudio : {false, true}) {
    SCOPED_TRACE(withAudio ? "with an audio view" : "tracks only");
    const std::string name = withAudio ? "replaced~" : "replaced";
    if (withAudio) audio(name.c_str());
    tovel_st *x = box("@name " + name);
    send(x, "addtrack a 16 1 @timetagged yes");
    send(x, "addtrack b 16 1 @timetagged yes");
    send(x, "track a append 0 0 500 1");
    send(x, "track b append 0 0 500 2");
    send(x, "autoviewbounds 1");
    hosttest::takeConsole();  // the module's greeting
    const int first = withAudio ? 1 : 0;
    ASSERT_EQ(editor(x).getNumViews(), first + 2);
    ZenkEditor *otherView = viewAt(x, first + 1);
    RixaTrackSt *old = track(x, 0), *other = track(x, 1);
    float otherMin = 0, otherMax = 0;
    otherView->getViewBounds(&otherMin, &otherMax);

    send(x, "addtrack a 16 1 @timetagged yes");
    RixaTrackSt *made = track(x, 0);
    ASSERT_NE(made, old) << "a new track in the same place";
    EXPECT_EQ(made->size, 0);
    EXPECT_EQ(viewAt(x, first)->object, made);
    EXPECT_EQ(nameOf(viewAt(x, first)), "a");
    EXPECT_EQ(x->trackEntries, 2) << "the old track's listener and reference went with it";

    send(x, "track a append 0 -30 500 40");
    float lo = 0, hi = 0;
    viewAt(x, first)->getViewBounds(&lo, &hi);
    EXPECT_LE(lo, -30.0f) << "the view follows the new track's changes";
    EXPECT_GE(hi, 40.0f);

    EXPECT_EQ(viewAt(x, first + 1), otherView);
    EXPECT_EQ(otherView->object, other);
    float min = 0, max = 0;
    otherView->getViewBounds(&min, &max);
    EXPECT_EQ(min, otherMin);
    EXPECT_EQ(max, otherMax);
    if (withAudio) {
      EXPECT_EQ(nameOf(viewAt(x, 0)), "[audio]");
    }
    for (const auto &line : hosttest::takeConsole()) ADD_FAILURE() << line.text;
  }
}

// One patch event names a buffer~ after the box and removes a track, before the main queue runs:
// the sound's view comes in first, and the removal still takes the removed track's view (and the
// box's hold on that track), not the view that now stands at the track's old place.
TEST_F(TovelViewsTest, TrackRemovedAsASoundTakesTheBoxsNameLosesItsOwnView) {
  for (int removed = 0; removed < 2; ++removed) {
    SCOPED_TRACE("removed track " + std::to_string(removed));
    t_buffer *b = audio(("elsewhere" + std::to_string(removed)).c_str());
    const std::string name = "renamed" + std::to_string(removed);
    tovel_st *x = box("@name " + name);
    send(x, "addtrack first 16 1 1");
    send(x, "addtrack second 16 1 1");
    ASSERT_EQ(viewNames(x), (std::vector<std::string>{"first", "second"}));
    RixaTrackSt *gone = track(x, removed), *kept = track(x, 1 - removed);
    rixaTrack_retain(gone);
    t_atom boxName = hosttest::symAtom(name.c_str());
    object_method_typed(&b->b_obj, gensym("set"), 1, &boxName, nullptr);
    {
      MaxrixaContainerLock lock(tovel_container(x), true);
      rixaContainer_removeTrack(tovel_container(x), removed);
    }
    hosttest::runMainQueue();
    ASSERT_EQ(editor(x).getNumViews(), 2);
    EXPECT_EQ(x->audioBuffer, b);
    EXPECT_EQ(nameOf(viewAt(x, 0)), "[audio]");
    EXPECT_EQ(viewAt(x, 1)->object, kept);
    EXPECT_EQ(x->trackEntries, 1);
    EXPECT_EQ(gone->refCount, 1) << "neither the container nor the box holds the removed track";
    rixaTrack_release(gone);
  }
}
