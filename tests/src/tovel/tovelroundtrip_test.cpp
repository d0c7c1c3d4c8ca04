// A box opened from its patch answers and draws as it did, and a box keeps what it was told while
// it runs: the inspector on the front view, hidden views, score and traces bounds, the summary,
// lanes still to come, the audio view's settings, the juxtaposed layout, aligned bounds, the look of
// the bars, a layout beside saved data, and the track after "modifytrack" and "clear".
#include "tovelroundtrip.h"

namespace {

using namespace roundtrip;

// ---- the ways a saved or live box drifted from what it was told, each as the user met it

void sendTo(t_object *o, const std::string &message) {
  std::vector<t_atom> atoms = toveltest::parse(message);
  object_method_typed(o, atoms[0].a_w.w_sym, long(atoms.size() - 1), atoms.size() > 1 ? &atoms[1] : nullptr,
                      nullptr);
  hosttest::runMainQueue();
}

std::string answer(tovel_st *x, const std::string &question) {
  hosttest::takeOutput();
  sendTo(&x->holder.header.b_ob, question);
  std::string out;
  for (const auto &m : hosttest::takeOutput()) out += (out.empty() ? "" : "\n") + m.text;
  return out;
}

std::string attributeOf(tovel_st *x, const char *name, const char *meta = nullptr) {
  long ac = 0;
  t_atom *av = nullptr;
  t_max_err err =
      meta ? object_attr_attr_getvalueof(&x->holder.header.b_ob, gensym(name), gensym(meta), &ac, &av)
           : object_attr_getvalueof(&x->holder.header.b_ob, gensym(name), &ac, &av);
  std::string text = err == MAX_ERR_NONE && av ? atomsText(std::vector<t_atom>(av, av + ac)) : "";
  if (av) sysmem_freeptr(av);
  return text;
}

// The inspector shows and changes the front view, however it came to the front.
TEST_F(TovelRoundTrip, TheInspectorFollowsTheFrontView) {
  tovel_st *x = make("front", "yes");
  send(x, "addtrack b 64 1 @timetagged yes");
  send(x, "track b append 0 0.2 500 0.8");
  send(x, "addtrack mw 100 1 3 @samplerate 100");
  send(x, "track mw append 0.1 0.2 0.3 0.3 0.2 0.1");
  settle();
  // Every way the front view changes: a message, an interface switch, a track added or removed.
  for (const char *change :
       {"foremost 1", "foremost 2", "view 2 interface matrix", "foremost 1",
        "addtrack m3 64 1 @timetagged yes", "foremost 3", "removetrack m3", "foremost 2"}) {
    SCOPED_TRACE(change);
    send(x, change);
    settle();
    const int front = editor(x).getForemost();
    const std::string number = std::to_string(front + 1);
    auto *table = static_cast<_zenk_guiInterface *>(viewAt(x, front)->getInterface());
    EXPECT_EQ(attributeOf(x, "view_track"), number);
    EXPECT_EQ(attributeOf(x, "view_interface"), table->editorKind);
    // The choices offered are the front view's.
    const char *names[32] = {}, *kinds[32] = {};
    int count = 0;
    table->get_possible_interfaces(viewAt(x, front)->object, viewAt(x, front)->data, &count, names, kinds);
    std::string offered;
    for (int i = 0; i < count; ++i) offered += (i ? " " : "") + std::string(names[i]);
    EXPECT_EQ(attributeOf(x, "view_interface", "enumvals"), offered);
    // A colour set in the inspector goes to the front view only.
    const std::string others = answer(x, std::string("getview ") + (front == 0 ? "2" : "1") + " fgcolor");
    t_atom red[4] = {hosttest::floatAtom(1), hosttest::floatAtom(0), hosttest::floatAtom(0),
                     hosttest::floatAtom(1)};
    object_attr_setvalueof(ob(x), gensym("view_fgcolor"), 4, red);
    EXPECT_EQ(answer(x, "getview " + number + " fgcolor"), "view " + number + " fgcolor 255 0 0 1.");
    EXPECT_EQ(answer(x, std::string("getview ") + (front == 0 ? "2" : "1") + " fgcolor"), others);
    send(x, "view " + number + " fgcolor 0 0 0");
  }
}

// A hidden view stays hidden and in the back, when its interface is switched live and when the
// patch is opened again; so does a hidden audio view.
TEST_F(TovelRoundTrip, AHiddenViewStaysHiddenAndBehind) {
  for (const char *embed : {"yes", "layout"}) {
    SCOPED_TRACE(embed);
    tovel_st *x = make(std::string("hidden") + embed, embed);
    for (const char *t : {"a", "b", "m"}) {
      send(x, std::string("addtrack ") + t + " 64 1 @timetagged yes");
      send(x, std::string("track ") + t + " append 0 0.2 500 0.8");
    }
    send(x, "view 3 visible 0");
    send(x, "foremost 1");
    send(x, "view 3 interface matrix");
    settle();
    EXPECT_EQ(answer(x, "getview 3 visible"), "view 3 visible 0") << "a live switch keeps it hidden";
    EXPECT_EQ(editor(x).getForemost(), 0) << "and behind";
    tovel_st *again = reinterpret_cast<tovel_st *>(reopen({ob(x)})[0]);
    if (std::string(embed) == "layout")
      for (const char *t : {"a", "b", "m"}) send(again, std::string("track ") + t + " append 0 0.2 500 0.8");
    settle();
    EXPECT_EQ(answer(again, "getview 3 visible"), "view 3 visible 0");
    EXPECT_EQ(answer(again, "getview 3 interface"), "view 3 interface matrix");
    EXPECT_EQ(editor(again).getForemost(), 0);
  }
  for (bool soundFirst : {true, false}) {
    SCOPED_TRACE(soundFirst ? "buffer~ first" : "box first");
    const std::string name = soundFirst ? "hid1" : "hid2";
    t_object *sound = soundFirst ? makeSound(name) : nullptr;
    tovel_st *x = make(name, "yes");
    if (!soundFirst) sound = makeSound(name);
    fillSound(sound);
    send(x, "addtrack a 64 1 @timetagged yes");
    send(x, "track a append 0 0.2 500 0.8");
    send(x, "view ~ visible 0");
    send(x, "foremost 1");
    settle();
    std::vector<t_object *> made =
        reopen(soundFirst ? std::vector<t_object *>{sound, ob(x)} : std::vector<t_object *>{ob(x), sound});
    auto *again = reinterpret_cast<tovel_st *>(made[soundFirst ? 1 : 0]);
    fillSound(made[soundFirst ? 0 : 1]);
    settle();
    EXPECT_EQ(answer(again, "getview ~ visible"), "view ~ visible 0");
    EXPECT_EQ(editor(again).getForemost(), 1);
  }
}

// Score bounds are kept and answered as set; the answer sent back draws the same.
TEST_F(TovelRoundTrip, ScoreBoundsAreKeptAndAnsweredAsSet) {
  for (const char *shape : {"pianoroll", "staves"}) {
    SCOPED_TRACE(shape);
    tovel_st *x = make(std::string("score") + shape, "yes");
    send(x, "addtrack n 64 2 @timetagged yes @matrixcolnames pitch duration");
    send(x, "track n append 0 60 100 200 62 100");
    send(x, std::string("view 1 shape ") + shape);
    send(x, "view 1 bounds 50 80");
    const Shown set = shown(x);
    EXPECT_EQ(answer(x, "getview 1 bounds"), "view 1 bounds 50. 80.");
    tovel_st *again = reinterpret_cast<tovel_st *>(reopen({ob(x)})[0]);
    EXPECT_EQ(answer(again, "getview 1 bounds"), "view 1 bounds 50. 80.");
    expectSame(set, shown(again), "reopened");
  }
}

// A summary view reopens as a summary, with the colours it was given.
TEST_F(TovelRoundTrip, ASummaryViewReopensAsASummary) {
  tovel_st *x = make("summary", "yes");
  send(x, "addtrack a 64 1 @timetagged yes");
  send(x, "track a append 0 0.2 500 0.8");
  send(x, "view 1 interface summary");
  hosttest::takeConsole();
  send(x, "view 1 bgcolor 255 0 0");
  send(x, "view 1 fgcolor 0 0 255");
  EXPECT_TRUE(hosttest::takeConsole().empty());
  EXPECT_EQ(answer(x, "getview 1 bgcolor"), "view 1 bgcolor 255 0 0 1.");
  const Shown set = shown(x);
  tovel_st *again = reinterpret_cast<tovel_st *>(reopen({ob(x)})[0]);
  EXPECT_EQ(answer(again, "getview 1 interface"), "view 1 interface summary");
  expectSame(set, shown(again), "reopened");
}

// A multi break-point view keeps its font size, and lanes and a foremost lane named before the
// track has them, as the multi-wave view does; they show once the lanes come.
TEST_F(TovelRoundTrip, AMultiBreakPointViewKeepsWhatItWasToldBeforeItsLanesCome) {
  for (const char *interface : {"multibpf", "multiwave"}) {
    SCOPED_TRACE(interface);
    const bool tagged = std::string(interface) == "multibpf";
    tovel_st *x = make(std::string("lanes") + interface, "yes");
    send(x, std::string("addtrack m 64 2") + (tagged ? " @timetagged yes" : " 1 @samplerate 100"));
    send(x, tagged ? "track m append 0 0.1 0.2 500 0.5 0.6" : "track m append 0.1 0.2 0.5 0.6");
    send(x, std::string("view 1 interface ") + interface);
    send(x, "view 1 fontsize 17");
    send(x, "view 1 visibleindices 1 3");
    send(x, "view 1 foremost 3");
    EXPECT_EQ(answer(x, "getview 1 visibleindices"), "view 1 visibleindices 1 3");
    EXPECT_EQ(answer(x, "getview 1 foremost"), "view 1 foremost 3");
    tovel_st *again = reinterpret_cast<tovel_st *>(reopen({ob(x)})[0]);
    EXPECT_EQ(answer(again, "getview 1 fontsize"), "view 1 fontsize 17");
    EXPECT_EQ(answer(again, "getview 1 visibleindices"), "view 1 visibleindices 1 3");
    EXPECT_EQ(answer(again, "getview 1 foremost"), "view 1 foremost 3");
    // The lanes come: the view still answers what it was told, and shows lanes 1 and 3.
    send(again, std::string("modifytrack m 64 4") + (tagged ? "" : " 1"));
    settle();
    EXPECT_EQ(answer(again, "getview 1 visibleindices"), "view 1 visibleindices 1 3");
    EXPECT_EQ(answer(again, "getview 1 foremost"), "view 1 foremost 3");
  }
}

// Settings made with "view ~" outlive the buffer~: freed before the first save, renamed away and
// back, and the views rebuilt.
TEST_F(TovelRoundTrip, AudioViewSettingsOutliveTheBuffer) {
  const char *settings[] = {"view ~ visibleindices 1", "view ~ fgcolor 255 0 0", "view ~ bounds -0.5 0.25"};
  const struct {
    const char *what;
    std::function<t_object *(TovelRoundTrip &, tovel_st *, t_object *)> meddle;
  } cases[] = {
      {"freed before the save",
       [](TovelRoundTrip &, tovel_st *, t_object *sound) {
         object_free(sound);
         hosttest::runMainQueue();
         return nullptr;
       }},
      {"renamed away and back",
       [](TovelRoundTrip &, tovel_st *, t_object *sound) {
         sendTo(sound, "set elsewhere");
         settle();
         sendTo(sound, "set aud");
         settle();
         return sound;
       }},
      {"views rebuilt",
       [](TovelRoundTrip &, tovel_st *x, t_object *sound) {
         sendTo(&x->holder.header.b_ob, "clear");
         sendTo(&x->holder.header.b_ob, "addtrack a 64 1 @timetagged yes");
         settle();
         return sound;
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    t_object *sound = makeSound("aud");
    tovel_st *x = make("aud", "layout");
    fillSound(sound);
    settle();
    std::map<std::string, std::string> asked;
    for (const char *s : settings) {
      send(x, s);
      const std::string word = wordsOf(s)[2];
      asked[word] = answer(x, "getview ~ " + word);
    }
    t_object *left = c.meddle(*this, x, sound);
    std::vector<t_object *> objects = {ob(x)};
    if (left) objects.push_back(left);
    std::vector<t_object *> made = reopen(objects);
    auto *again = reinterpret_cast<tovel_st *>(made[0]);
    t_object *next = made.size() > 1 ? made[1] : makeSound("aud");
    fillSound(next);
    settle();
    for (const auto &[word, said] : asked) EXPECT_EQ(answer(again, "getview ~ " + word), said) << word;
  }
}

// The juxtaposed layout keeps its domain and the shares it was given.
TEST_F(TovelRoundTrip, TheJuxtaposedLayoutKeepsItsDomainAndShares) {
  for (const char *embed : {"yes", "layout"}) {
    SCOPED_TRACE(embed);
    tovel_st *x = make(std::string("jux") + embed, embed);
    for (const char *t : {"a", "b", "d"}) {
      send(x, std::string("addtrack ") + t + " 64 1 @timetagged yes");
      send(x, std::string("track ") + t + " append 0 0.2 1000 0.8");
    }
    send(x, "layout juxtaposed 0.6 0.2 0.2");
    // A box that keeps its layout alone has no domain to show until the data comes.
    const bool data = std::string(embed) == "yes";
    if (data) send(x, "domain bounds 100 900");
    const Shown set = shown(x);
    const std::string domain = answer(x, "getdomain");
    if (data) EXPECT_NE(domain.find("domain bounds 100."), std::string::npos) << domain;
    tovel_st *again = reinterpret_cast<tovel_st *>(reopen({ob(x)})[0]);
    if (std::string(embed) == "layout")
      for (const char *t : {"a", "b", "d"}) send(again, std::string("track ") + t + " append 0 0.2 1000 0.8");
    EXPECT_EQ(asKept(answer(again, "getdomain")), asKept(domain));
    expectSame(set, shown(again), "reopened");
  }
}

// Aligned view bounds are the same live and after a reopen, and take no matrix table's columns.
TEST_F(TovelRoundTrip, AlignedViewBoundsAreTheSameLiveAndReopened) {
  tovel_st *x = make("align", "yes");
  send(x, "alignviewbounds 1");
  send(x, "addtrack a 64 1 @timetagged yes");
  send(x, "track a append 0 0 500 3");
  send(x, "addtrack b 64 1 @timetagged yes");
  send(x, "track b append 0 -5 500 20");
  send(x, "addtrack m 64 2 @timetagged yes");
  send(x, "track m append 0 -100 100 500 300 900");
  send(x, "view 3 interface matrix");
  const Shown set = shown(x);
  const std::string first = answer(x, "getview 1 bounds"), second = answer(x, "getview 2 bounds");
  EXPECT_EQ(first.substr(first.find("bounds")), second.substr(second.find("bounds")));
  float lo = 0, hi = 0;
  viewAt(x, 0)->getViewBounds(&lo, &hi);
  EXPECT_GE(lo, -5.0f) << "no column of the matrix table is taken in";
  EXPECT_LE(hi, 20.0f);
  tovel_st *again = reinterpret_cast<tovel_st *>(reopen({ob(x)})[0]);
  EXPECT_EQ(answer(again, "getview 1 bounds"), first);
  EXPECT_EQ(answer(again, "getview 2 bounds"), second);
  expectSame(set, shown(again), "reopened");
}

// What the box answers of its bars, region and cursor is what it draws: a new box given its own
// answers, and the box reopened, draw the same.
TEST_F(TovelRoundTrip, AttributesAnswerWhatTheBoxDraws) {
  for (const char *layout : {"superposed", "juxtaposed"}) {
    SCOPED_TRACE(layout);
    auto build = [&](const char *name) {
      tovel_st *x = make(std::string(name) + layout, "yes");
      send(x, "addtrack a 64 1 @timetagged yes");
      send(x, "track a append 0 0.2 500 0.8");
      send(x, "addtrack b 64 1 @timetagged yes");
      send(x, "track b append 0 0.7 500 0.1");
      send(x, std::string("layout ") + layout);
      send(x, "region 100 300");
      send(x, "cursor 200");
      return x;
    };
    tovel_st *x = build("drawn");
    const Shown first = shown(x);
    tovel_st *twin = build("drawntwin");
    for (const char *name : {"toolbar_bgcolor", "split_color", "region_color", "cursor_visible"}) {
      std::vector<t_atom> atoms;
      for (const std::string &w : wordsOf(first.answers.at(name))) atoms.push_back(atomOf(w));
      object_attr_setvalueof(ob(twin), gensym(name), long(atoms.size()), atoms.data());
    }
    EXPECT_TRUE(shown(twin).picture == first.picture) << "its answers change nothing";
    tovel_st *again = reinterpret_cast<tovel_st *>(reopen({ob(x)})[0]);
    expectSame(first, shown(again), "reopened");
  }
}

// A traces view draws the bounds it is given, keeps them over a layout reopen and draws the data
// that comes afterwards.
TEST_F(TovelRoundTrip, TracesBoundsAreDrawnAndKept) {
  const char *partials = "track t append 0 1 0.5 0.2 1 2 0.8 0.5 1 500 1 0.6 0.3 1 2 0.9 0.6 1";
  tovel_st *x = make("traces", "layout");
  send(x, "addtrack t 64 4 2 @timetagged yes @matrixcolnames Index value color thickness");
  send(x, partials);
  send(x, "view 1 interface traces");
  const Shown own = shown(x);
  send(x, "view 1 bounds -10 10");
  const Shown set = shown(x);
  EXPECT_FALSE(own.picture == set.picture) << "the bounds are drawn";
  EXPECT_EQ(answer(x, "getview 1 bounds"), "view 1 bounds -10. 10.");
  tovel_st *again = reinterpret_cast<tovel_st *>(reopen({ob(x)})[0]);
  send(again, partials);
  expectSame(set, shown(again), "reopened");
  // Without bounds of its own, the view follows the data that comes.
  send(again, "view 1 bounds content");
  expectSame(own, shown(again), "given back to the data");
}

// A box that keeps only the layout never makes another box's saved data be dropped.
TEST_F(TovelRoundTrip, ALayoutNeverWinsOverSavedData) {
  for (bool layoutFirst : {true, false}) {
    SCOPED_TRACE(layoutFirst ? "layout box first" : "data box first");
    const std::string name = layoutFirst ? "both1" : "both2";
    tovel_st *a = make(name, layoutFirst ? "layout" : "yes");
    tovel_st *b = make(name, layoutFirst ? "yes" : "layout");
    send(b, "addtrack t 64 1 @timetagged yes");
    send(b, "track t append 0 1 500 3");
    hosttest::takeConsole();
    std::vector<t_object *> made = reopen({ob(a), ob(b)});
    RixaContainerSt *c = tovel_container(reinterpret_cast<tovel_st *>(made[0]));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->numTracks, 1);
    EXPECT_EQ(rixaContainer_getTrackByIndex(c, 0, 0)->size, 2);
    for (const auto &line : hosttest::takeConsole())
      EXPECT_EQ(line.text.find("discarded embedded configuration and data"), std::string::npos) << line.text;
  }
}

// The box shows what the track holds after "modifytrack", and a view that cannot show the new
// track gives way to one that can; after "clear" and a reopen the domain scroll bar is drawn anew.
TEST_F(TovelRoundTrip, TheBoxShowsWhatTheTrackHolds) {
  tovel_st *x = make("modify", "yes");
  send(x, "addtrack b 64 1 2 @samplerate 100");
  send(x, "track b append 0.1 0.2 0.3 0.4");
  shown(x);
  send(x, "modifytrack b 8 1 3");
  const Shown modified = shown(x);
  send(x, "forceredraw");
  EXPECT_TRUE(shown(x).picture == modified.picture) << "nothing is left to redraw";
  send(x, "modifytrack b 8 1 3 @timetagged yes");
  settle();
  EXPECT_NE(answer(x, "getview 1 interface"), "view 1 interface multiwave");
  const Shown tagged = shown(x);
  send(x, "forceredraw");
  EXPECT_TRUE(shown(x).picture == tagged.picture);

  for (const char *interface : {"sonogram", "traces"}) {
    SCOPED_TRACE(interface);
    tovel_st *y = make(std::string("scroll") + interface, "yes");
    send(y, "addtrack s 64 1 12 @samplerate 100");
    send(y, "track s append 0 1 2 3 4 5 6 7 8 9 10 11 11 10 9 8 7 6 5 4 3 2 1 0");
    send(y, std::string("view 1 interface ") + interface);
    send(y, "domain bounds 0 5");
    tovel_st *again = reinterpret_cast<tovel_st *>(reopen({ob(y)})[0]);
    const Shown reopened = shown(again);
    send(again, "forceredraw");
    EXPECT_TRUE(shown(again).picture == reopened.picture) << "reopened";
    send(again, "clear");
    const Shown cleared = shown(again);
    send(again, "forceredraw");
    EXPECT_TRUE(shown(again).picture == cleared.picture) << "cleared";
  }
}

}  // namespace
