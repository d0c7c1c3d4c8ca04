// The JavaScript class RixaContainer, run end to end: the real module loaded into the host, scripts
// in js objects creating, joining, sizing, calling and dropping named containers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/testing.h"
#include "maxrixa.h"
#include "rixacont.h"

namespace {

using hosttest::floatAtom;
using hosttest::longAtom;
using hosttest::symAtom;

// Casting first to the argument-less function pointer type keeps compilers from warning about a
// cast between unrelated signatures. The pointer has to be turned back into its real type before
// it is called.
template <class F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// What the probe handler was called with: the buffer index, then each atom as l<long>, f<float>
// (9 significant digits) or s<symbol>.
std::vector<std::string> probeCalls;

// The parameters mirror how the container class calls its "merge" handler: object, buffer index
// counted from 0, atom count, atoms. The text is built at once, so nothing refers to the atoms
// after the return. A call on the first buffer with the symbol x and the long 100 gives "b0: sx
// l100".
void probeHandler(rixacont_st *x, long bufferIndex, long count, t_atom *atoms) {
  std::string text = "b" + std::to_string(bufferIndex) + ":";
  for (long i = 0; i < count; ++i) {
    // Any long fits, sign and digits included. snprintf cuts a symbol after 61 characters, since
    // the space, the kind letter and the terminator share the 64 bytes.
    char buf[64];
    if (atoms[i].a_type == A_LONG)
      std::snprintf(buf, sizeof buf, " l%lld", (long long)atoms[i].a_w.w_long);
    else if (atoms[i].a_type == A_FLOAT)
      std::snprintf(buf, sizeof buf, " f%.9g", atoms[i].a_w.w_float);
    else if (atoms[i].a_type == A_SYM)
      std::snprintf(buf, sizeof buf, " s%s", atoms[i].a_w.w_sym->s_name);
    else
      std::snprintf(buf, sizeof buf, " ?");
    text += buf;
  }
  // Each call adds exactly one entry, even one without atoms, so the size of the vector counts
  // calls and an empty vector means the handler did not run.
  probeCalls.push_back(text);
}

// Puts the probe in place of the container class's "merge" handler while it lives.
struct MergeProbe {
  t_class *cls;
  method original;
  // Any live container will do, because the handler is swapped on its class and so for every
  // container of that class. The original has to be looked up before class_addmethod replaces it,
  // or the probe would save itself.
  explicit MergeProbe(rixacont_st *any) {
    cls = object_class(any);
    original = object_getmethod(any, gensym("merge"));
    class_addmethod(cls, asMethod(probeHandler), "merge", A_CANT, 0);
    probeCalls.clear();
  }
  // Works on the saved class alone, so the container given to the constructor may already be gone
  // by now.
  ~MergeProbe() {
    if (original) class_addmethod(cls, original, "merge", A_CANT, 0);
  }
};

// A missing container gives -1, which no expected count equals, so a failed lookup shows up as a
// failed comparison and not as a null access.
int32_t holders(rixacont_st *x) { return x ? x->container.refCount : -1; }

// Owns the js objects of one test and collects what they send out and what the console shows.
// Output is drained by every send(), while console lines pile up until errors() or takeConsole()
// fetches them, so an errors() check covers everything since the last fetch.
class RixaJavascriptTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hosttest::setMainThread();
    ASSERT_EQ(module_load(RIXA_JAVASCRIPT_MODULE), MAX_ERR_NONE) << "the module loads into the host";
    // Lets box() name its script as plain "containers.js". A failed load returns from the ASSERT
    // above before getting here.
    path_addsearchfolder(RIXA_TEST_DATA_DIR "/js");
  }
  // Drops whatever an earlier test or the module's loading left behind, so that the checks see
  // this test's lines alone.
  void SetUp() override {
    hosttest::takeConsole();
    hosttest::takeOutput();
  }
  // The queue runs after the frees, so any work they defer to the main thread is finished before
  // the next test starts.
  void TearDown() override {
    for (t_object *x : boxes_) object_free(x);
    hosttest::runMainQueue();
  }

  // Gives a new js object running containers.js, or null if the host could not make it. The
  // fixture frees it at the end unless dropBox() does so earlier.
  t_object *box() {
    t_atom a = symAtom("containers.js");
    auto *x = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("js"), 1, &a));
    if (x) boxes_.push_back(x);
    return x;
  }
  void dropBox(t_object *x) {
    // The entry has to go, or TearDown would free the object a second time. The argument must come
    // from box(): for an unknown pointer std::find returns end(), which erase() does not accept.
    boxes_.erase(std::find(boxes_.begin(), boxes_.end(), x));
    object_free(x);
  }
  // Sends the message to the script and returns what it sent out.
  std::vector<std::string> send(t_object *x, const char *msg, std::vector<t_atom> args = {}) {
    // The output is read straight after this call, so the script has to answer before the message
    // returns.
    object_method_typed(x, gensym(msg), long(args.size()), args.empty() ? nullptr : args.data(), nullptr);
    std::vector<std::string> out;
    for (const auto &m : hosttest::takeOutput()) out.push_back(m.text);
    return out;
  }
  std::vector<std::string> errors() {
    std::vector<std::string> texts;
    for (const auto &line : hosttest::takeConsole())
      if (line.kind == hosttest::ConsoleKind::Error) texts.push_back(line.text);
    return texts;
  }

  std::vector<t_object *> boxes_;
};

using Lines = std::vector<std::string>;

TEST_F(RixaJavascriptTest, EveryContextGetsTheClass) {
  for (int i = 0; i < 2; ++i) {
    t_object *x = box();
    ASSERT_NE(x, nullptr);
    int enabled = 0;
    // Taking the console empties it, so the second round counts the second object's announcement
    // alone.
    for (const auto &line : hosttest::takeConsole()) {
      EXPECT_NE(line.kind, hosttest::ConsoleKind::Error) << line.text;
      if (line.text == "Rixa JavaScript support enabled") ++enabled;
    }
    EXPECT_EQ(enabled, 1) << "one announcement per JavaScript context";
    // The numbers in a "sizes" line are the buffer count, the track count and the current buffer
    // index, which scripts count from 1.
    EXPECT_EQ(send(x, "make", {symAtom("a")}), Lines{"sizes a 1 0 1"})
        << "a new container: one buffer, no tracks";
  }
}

TEST_F(RixaJavascriptTest, SameNameMeansSameContainer) {
  t_object *x = box(), *y = box();
  send(x, "make", {symAtom("a"), symAtom("js-shared")});
  send(x, "make", {symAtom("b"), symAtom("js-shared")});
  send(y, "make", {symAtom("c"), symAtom("js-shared")});
  rixacont_st *shared = maxrixaContainer_getByName(gensym("js-shared"));
  ASSERT_NE(shared, nullptr) << "the name is bound for every holder to find";
  EXPECT_EQ(holders(shared), 3) << "two instances in one script and one in another share one container";
  send(x, "call", {symAtom("a"), symAtom("addTrack"), symAtom("t1")});
  // The track went in through a in the first script; c in the second script reads the same
  // container, so its track count goes from 0 to 1.
  EXPECT_EQ(send(y, "sizes", {symAtom("c")}), Lines{"sizes c 1 1 1"})
      << "a track added by one script is seen by the other";

  // A container that another holder made is joined, not replaced.
  rixacont_st *hosted = maxrixaContainer_create(gensym("js-hosted"));
  ASSERT_NE(hosted, nullptr);
  // Creating the container adds no count of its own: this retain makes 1, and the script joining
  // below makes the expected 2.
  maxrixaContainer_retain(hosted);
  send(x, "make", {symAtom("d"), symAtom("js-hosted")});
  EXPECT_EQ(maxrixaContainer_getByName(gensym("js-hosted")), hosted);
  EXPECT_EQ(holders(hosted), 2) << "the script holds one more count on the holder's container";
  send(x, "drop", {symAtom("d")});
  EXPECT_EQ(holders(hosted), 1) << "and gives it back when its object is collected";
  // Gives back the test's own count, the last one left after the drop, so hosted must not be used
  // from here on.
  maxrixaContainer_release(hosted);
}

TEST_F(RixaJavascriptTest, UnnamedContainersAreNewEachTime) {
  t_object *x = box();
  send(x, "make", {symAtom("a")});
  send(x, "make", {symAtom("b"), longAtom(3)});  // a number is no name
  // Only a gets a track. Were b the same container, its track count below would be 1 and not 0.
  send(x, "call", {symAtom("a"), symAtom("addTrack"), symAtom("t1")});
  EXPECT_EQ(send(x, "sizes", {symAtom("b")}), Lines{"sizes b 1 0 1"})
      << "the second unnamed container is another one";
  EXPECT_EQ(maxrixaContainer_getByName(gensym("3")), nullptr) << "nothing was bound under the number";
}

TEST_F(RixaJavascriptTest, CollectionReleasesTheContainer) {
  t_object *x = box();
  send(x, "make", {symAtom("a"), symAtom("js-collected")});
  send(x, "make", {symAtom("b"), symAtom("js-collected")});
  // Looking a container up takes no count, or this would be more than the two script objects. The
  // name is looked up afresh before each check, because a kept pointer would dangle after the last
  // release.
  ASSERT_EQ(holders(maxrixaContainer_getByName(gensym("js-collected"))), 2);
  send(x, "drop", {symAtom("a")});
  EXPECT_EQ(holders(maxrixaContainer_getByName(gensym("js-collected"))), 1) << "one holder left";
  send(x, "drop", {symAtom("b")});
  EXPECT_EQ(maxrixaContainer_getByName(gensym("js-collected")), nullptr)
      << "the last release frees and unbinds it";

  send(x, "make", {symAtom("c"), symAtom("js-box-end")});
  ASSERT_NE(maxrixaContainer_getByName(gensym("js-box-end")), nullptr);
  // Object c is still held by the script here, unlike a and b, which were dropped one by one
  // first.
  dropBox(x);
  EXPECT_EQ(maxrixaContainer_getByName(gensym("js-box-end")), nullptr)
      << "freeing the js object ends its objects";
}

TEST_F(RixaJavascriptTest, BufferIndexAndNumberOfBuffers) {
  t_object *x = box();
  send(x, "make", {symAtom("a"), symAtom("js-buffers")});
  EXPECT_EQ(send(x, "setProp", {symAtom("a"), symAtom("numBuffers"), longAtom(2)}), Lines{"sizes a 2 0 1"});
  struct Case {
    const char *what;
    std::vector<t_atom> args;
    std::string expected;
  };
  // The cases share one container and run in order, so each expectation builds on the state the
  // previous case left. The "ignored" cases expect index 1 because "index 1" set it just before.
  const std::vector<Case> cases = {
      {"index 2", {symAtom("bufferIndex"), longAtom(2)}, "sizes a 2 0 2"},
      {"index 0 is the first", {symAtom("bufferIndex"), longAtom(0)}, "sizes a 2 0 1"},
      {"index 5 is the last", {symAtom("bufferIndex"), longAtom(5)}, "sizes a 2 0 2"},
      {"index 1", {symAtom("bufferIndex"), longAtom(1)}, "sizes a 2 0 1"},
      {"index 1.5 ignored", {symAtom("bufferIndex"), floatAtom(1.5)}, "sizes a 2 0 1"},
      {"index as a string ignored", {symAtom("bufferIndex"), symAtom("2")}, "sizes a 2 0 1"},
      {"index below 0 is the first", {symAtom("bufferIndex"), longAtom(-4)}, "sizes a 2 0 1"},
      {"2.5 buffers ignored", {symAtom("numBuffers"), floatAtom(2.5)}, "sizes a 2 0 1"},
      {"3 buffers", {symAtom("numBuffers"), longAtom(3)}, "sizes a 3 0 1"},
  };
  for (const Case &c : cases) {
    std::vector<t_atom> args{symAtom("a")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(send(x, "setProp", args), Lines{c.expected}) << c.what;
  }
  EXPECT_EQ(send(x, "setBool", {symAtom("a"), symAtom("numBuffers"), longAtom(1)}), Lines{"sizes a 1 0 1"})
      << "true asks for 1";
  send(x, "setProp", {symAtom("a"), symAtom("numBuffers"), longAtom(-3)});
  rixacont_st *c = maxrixaContainer_getByName(gensym("js-buffers"));
  ASSERT_NE(c, nullptr);
  EXPECT_LE(c->container.numBuffers, 1) << "a negative number asks for the fewest buffers";
  // The buffer count is read from the container because the check above allows more than one
  // outcome for -3. The track count has to stay 0 although 4 was written.
  EXPECT_EQ(send(x, "setTracks", {symAtom("a"), longAtom(4)}),
            Lines{"sizes a " + std::to_string(c->container.numBuffers) + " 0 1"})
      << "numTracks cannot be written";

  // The buffer index reaches the handlers.
  send(x, "setProp", {symAtom("a"), symAtom("numBuffers"), longAtom(3)});
  // Has to follow the growth to three buffers: an index past the end is pulled back to the last
  // buffer, as 5 became 2 above.
  send(x, "setProp", {symAtom("a"), symAtom("bufferIndex"), longAtom(3)});
  MergeProbe probe(c);
  send(x, "call", {symAtom("a"), symAtom("merge")});
  EXPECT_EQ(probeCalls, Lines{"b2:"}) << "buffer 3 in the script is index 2 for the handler";
  EXPECT_TRUE(errors().empty());
}

TEST_F(RixaJavascriptTest, ArgumentsBecomeAtoms) {
  t_object *x = box();
  send(x, "make", {symAtom("a"), symAtom("js-atoms")});
  MergeProbe probe(maxrixaContainer_getByName(gensym("js-atoms")));
  struct Case {
    const char *fn;
    std::vector<t_atom> args;
    Lines expected;
  };
  // The 0.1 comes back as 0.100000001 because it passes through single precision and is printed
  // with nine digits.
  const std::vector<Case> cases = {
      {"call", {symAtom("x"), longAtom(100)}, {"b0: sx l100"}},
      {"callArray", {symAtom("x"), longAtom(100)}, {"b0: sx l100"}},  // one array argument gives its elements
      {"callArrayPlus", {symAtom("x"), longAtom(100)}, {"b0: l100"}},  // an array among others is skipped
      {"call", {floatAtom(2.5)}, {"b0: f2.5"}},
      {"callSpecial", {}, {"b0:", "b0:", "b0: l1 f0.100000001 ss"}},  // null, an object; then mixed kinds
  };
  for (const Case &c : cases) {
    // The probe empties the list only when it is constructed, so each case has to start it afresh.
    probeCalls.clear();
    std::vector<t_atom> args{symAtom("a"), symAtom("merge")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    send(x, c.fn, args);
    EXPECT_EQ(probeCalls, c.expected) << c.fn << " with " << c.args.size() << " atoms";
  }

  probeCalls.clear();
  send(x, "callLong", {symAtom("a"), symAtom("merge"), longAtom(300)});
  ASSERT_EQ(probeCalls.size(), 2u) << "300 arguments, then an array of 300";
  for (const std::string &call : probeCalls) {
    // The arguments count up from 0, so the last of 300 is 299.
    EXPECT_EQ(call.substr(call.size() - 5), " l299") << "no atom is dropped past the first 256";
    // The probe writes one space before each atom and none elsewhere, so counting spaces counts
    // atoms.
    EXPECT_EQ(std::count(call.begin(), call.end(), ' '), 300);
  }
  EXPECT_EQ(send(x, "call", {symAtom("a"), symAtom("merge")}), Lines{"called merge undefined"})
      << "methods return undefined";
}

// With one track t1, the answer is yes for no argument, for the number 1 and for the name "t1".
// Track numbers thus start at 1, and 1.5, true and null match nothing.
TEST_F(RixaJavascriptTest, HasTrackLooksInTheFirstBuffer) {
  t_object *x = box();
  send(x, "make", {symAtom("a"), symAtom("js-has")});
  EXPECT_EQ(send(x, "hasKinds", {symAtom("a")}), Lines{"has 0 0 0 0 0 0 0 0 0"})
      << "an empty container has no track";
  send(x, "call", {symAtom("a"), symAtom("addTrack"), symAtom("t1")});
  ASSERT_TRUE(errors().empty());
  // (), (0), (1), (2), (1.5), (true), ("t1"), ("zz"), (null)
  EXPECT_EQ(send(x, "hasKinds", {symAtom("a")}), Lines{"has 1 0 1 0 0 0 1 0 0"});
}

TEST_F(RixaJavascriptTest, ContainerMessagesReachTheHandlers) {
  t_object *x = box();
  send(x, "make", {symAtom("a"), symAtom("js-messages")});
  EXPECT_EQ(send(x, "call", {symAtom("a"), symAtom("addTrack"), symAtom("t1")}),
            Lines{"called addTrack undefined"});
  send(x, "call", {symAtom("a"), symAtom("addTrack"), symAtom("t2")});
  send(x, "call", {symAtom("a"), symAtom("renameTrack"), longAtom(2), symAtom("t3")});
  send(x, "call", {symAtom("a"), symAtom("removeTrack"), symAtom("t1")});
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(send(x, "sizes", {symAtom("a")}), Lines{"sizes a 1 1 1"}) << "two added, one removed";
  // The remaining track is the second one, renamed t3. Removing t1 moves it to number 1, so the
  // third answer is 1 and the fourth, for number 2, is 0.
  EXPECT_EQ(send(x, "hasKinds", {symAtom("a")}), Lines{"has 1 0 1 0 0 0 0 0 0"}) << "t1 is gone";

  send(x, "call", {symAtom("a"), symAtom("read"), symAtom("frames.txt")});
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(send(x, "sizes", {symAtom("a")}), Lines{"sizes a 1 2 1"}) << "the text file became a track";

  // Empties the console first, so that only lines from print can satisfy the check.
  hosttest::takeConsole();
  send(x, "call", {symAtom("a"), symAtom("print")});
  EXPECT_FALSE(hosttest::takeConsole().empty()) << "print lists the tracks on the console";

  EXPECT_EQ(send(x, "call", {symAtom("a"), symAtom("removeTrack"), longAtom(99)}),
            Lines{"called removeTrack undefined"})
      << "a failing handler still returns to the script";
  // The failure goes to the console and not to the script as an exception. The console was emptied
  // by the print check, so the one line belongs to this call.
  EXPECT_EQ(errors().size(), 1u) << "the handler reports its own error";
}

// The count is followed from 2 to 1 when a is finalised during a call, stays 1 when a is
// collected, and reaches 0 when b is finalised by hand.
TEST_F(RixaJavascriptTest, FinalisingByHandReleasesOnce) {
  t_object *x = box();
  send(x, "make", {symAtom("a"), symAtom("js-fin")});
  send(x, "make", {symAtom("b"), symAtom("js-fin")});
  rixacont_st *c = maxrixaContainer_getByName(gensym("js-fin"));
  ASSERT_EQ(holders(c), 2);
  {
    // The inner block puts the real "merge" handler back before the count checks go on.
    MergeProbe probe(c);
    EXPECT_EQ(send(x, "finDuringCall", {symAtom("a")}),
              Lines{"threw \"RixaContainer: 'merge' needs a RixaContainer object\""})
        << "an element getter finalised the object: the call must not reach its freed record";
    EXPECT_TRUE(probeCalls.empty()) << "the handler was not called for a finalised object";
  }
  EXPECT_EQ(holders(c), 1) << "the hand-made finalisation gave its count back";
  send(x, "drop", {symAtom("a")});
  EXPECT_EQ(holders(c), 1) << "collecting the finalised object gives nothing back a second time";

  EXPECT_EQ(send(x, "finByHand", {symAtom("b")}),
            Lines{"threw \"RixaContainer: 'numTracks' needs a RixaContainer object\""});
  // Looked up by name, because c points to a freed container once b has given back the last count.
  EXPECT_EQ(maxrixaContainer_getByName(gensym("js-fin")), nullptr)
      << "two finalisations released the last count once";
  send(x, "drop", {symAtom("b")});
  EXPECT_TRUE(errors().empty());
}

TEST_F(RixaJavascriptTest, HugeSparseArrayIsRefused) {
  t_object *x = box();
  send(x, "make", {symAtom("a"), symAtom("js-sparse")});
  MergeProbe probe(maxrixaContainer_getByName(gensym("js-sparse")));
  EXPECT_EQ(send(x, "sparse", {symAtom("a")}),
            Lines{"threw \"RixaContainer: too many arguments for 'merge'\""})
      << "an array claiming four billion elements is refused, not walked";
  // The exception alone would not show that the refusal comes before the handler runs; the empty
  // list does.
  EXPECT_TRUE(probeCalls.empty());
}

TEST_F(RixaJavascriptTest, UncaughtErrorsNameTheScriptsLine) {
  t_object *x = box();
  errors();
  // A method and a property getter that throw from the native side: the line is the script's.
  const struct {
    const char *key, *error;
  } cases[] = {
      {"prototype", "containers.js: line 71: Error: RixaContainer: 'print' needs a RixaContainer object"},
      {"inherited", "containers.js: line 72: Error: RixaContainer: 'numTracks' needs a RixaContainer object"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.key);
    send(x, "uncaught", {symAtom(c.key)});
    // Compares the whole list, so each uncaught exception has to produce exactly one console
    // error.
    EXPECT_EQ(errors(), Lines{c.error});
  }
}

TEST_F(RixaJavascriptTest, MisuseThrowsAndNothingBreaks) {
  t_object *x = box();
  Lines out = send(x, "misuse");
  // Stops here on a wrong count, since the loop below would pass without checking anything if no
  // line came out.
  ASSERT_EQ(out.size(), 6u) << "every attempt came back";
  for (const std::string &line : out)
    EXPECT_NE(line.find("needs a RixaContainer object"), std::string::npos)
        << "calls without a container throw: " << line;
  EXPECT_EQ(send(x, "noNew", {symAtom("a"), symAtom("js-nonew")}), Lines{"sizes a 1 0 1"})
      << "a plain call constructs too";
  EXPECT_EQ(send(x, "funnyCall"), Lines{"funny undefined undefined 1"});
  EXPECT_EQ(send(x, "keys", {symAtom("a")}), Lines{"keys bufferIndex,numBuffers,numTracks"})
      << "the three properties are enumerated, the methods are not";
  // Nothing has fetched the console since SetUp, so this covers every step of the test, the
  // creation of the js object included.
  EXPECT_TRUE(errors().empty()) << "scripts caught every error";
}

}  // namespace
