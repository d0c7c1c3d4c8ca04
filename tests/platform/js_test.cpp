// The js object: scripts found on the search path answer messages, post and send out of outlets,
// run on the main thread only, and extension modules define classes through the extension interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/jsext.h"
#include "host/testing.h"

namespace {

using hosttest::longAtom;
using hosttest::floatAtom;
using hosttest::symAtom;

// What the test extension's natives saw, in order.
std::vector<std::string> events;
// Counts runs of probe_extension over the whole process. SetUp clears events but leaves this
// alone, so a test has to compare it with a value read beforehand.
int extensionCalls = 0;

// Private record of a Probe or OtherProbe instance; the prototypes' have value -1 and -2.
struct ProbeRecord {
  // Instances must stay at 0 or above: the sign is how probe_get and probe_finalize tell an
  // instance from a prototype.
  int32_t value;
};
// Differs from Probe's -1 so that the shared finaliser can stay silent for this one; otherwise
// each ended context would log "final prototype" twice and the exact event lists below would not
// match.
constexpr int32_t kOtherPrototype = -2;

// The cast is unchecked and holds because the natives here attach nothing but ProbeRecords. The
// result is null for an object with no record, so callers test it before use.
ProbeRecord *recordOf(t_jscontext *cx, t_jsobject *self) {
  return static_cast<ProbeRecord *>(jsext_getprivate(cx, self));
}

// Returns 1 when the instance is ready and 0 when construction fails. An integer argument becomes
// the value, so 7 logs "new 7"; a string fails in one of two ways; any other kind gives the value
// 0.
long probe_construct(t_jscontext *cx, t_jscall *call) {
  t_jsvalue a = jsext_arg(call, 0);
  // The type is tested first because v.s is meaningful only for a string. This branch supplies its
  // own error text, which the failCtor case expects back word for word.
  if (a.type == JSEXT_STRING && std::string(a.v.s) == "fail") {
    jsext_error(cx, "Probe: refused '%s'", a.v.s);
    return 0;
  }
  if (a.type == JSEXT_STRING) return 0;  // no message: the interface names the failure itself
  auto *r = new ProbeRecord{a.type == JSEXT_INTEGER ? a.v.i : 0};
  // The record is still owned here until this call succeeds, so a failure deletes it; afterwards
  // probe_finalize deletes it. The event is logged last, so a failed construction leaves no "new"
  // entry.
  if (!jsext_setprivate(cx, jsext_this(call), r)) {
    delete r;
    return 0;
  }
  events.push_back("new " + std::to_string(r->value));
  return 1;
}

// Serves instances and prototypes of both classes, and tells them apart by the value in the record
// alone.
void probe_finalize(t_jscontext *cx, t_jsobject *self) {
  ProbeRecord *r = recordOf(cx, self);
  // Detached before the delete, so the object never points at a freed record. An object without a
  // record, such as one whose constructor failed, then returns without an event.
  jsext_setprivate(cx, self, nullptr);
  if (!r) return;
  if (r->value == kOtherPrototype) {  // only Probe's own prototype is logged
    delete r;
    return;
  }
  // The logged number is the value at the end of the object's life, not the one it was made with:
  // 42 gives "final 42", and -1 gives "final prototype".
  events.push_back(r->value < 0 ? "final prototype" : "final " + std::to_string(r->value));
  delete r;
}

// One getter for both properties: id is the number from the props table, 1 for value and 2 for
// label. It returns 1 with *value filled in, or 0 after setting an error.
long probe_get(t_jscontext *cx, t_jsobject *self, long id, t_jsvalue *value) {
  ProbeRecord *r = recordOf(cx, self);
  // A missing record and a prototype's negative value end in the same error, the text that the
  // onProto and foreign cases expect to be thrown.
  if (!r || r->value < 0) {
    jsext_error(cx, "Probe: not an instance");
    return 0;
  }
  // Static because value->v.s points into it after the return. The next label read overwrites the
  // text, so a caller has to take it before then.
  static std::string label;
  if (id == 1) {
    value->type = JSEXT_INTEGER;
    value->v.i = r->value;
  } else {
    label = "probe-" + std::to_string(r->value);
    value->type = JSEXT_STRING;
    value->v.s = label.c_str();
  }
  return 1;
}

// Returns 1 even when it ignores the value, so assigning a double or a string leaves the old
// number in place and throws nothing.
long probe_set(t_jscontext *cx, t_jsobject *self, long id, t_jsvalue *value) {
  ProbeRecord *r = recordOf(cx, self);
  if (r && value->type == JSEXT_INTEGER) r->value = value->v.i;
  return 1;
}

// Adds a number to the sum; a string is an error, any other kind is skipped.
bool addTo(t_jscontext *cx, const t_jsvalue &v, double &sum) {
  if (v.type == JSEXT_INTEGER) sum += v.v.i;
  else if (v.type == JSEXT_DOUBLE) sum += v.v.d;
  else if (v.type == JSEXT_STRING) {
    // The error is set here, so probe_sum only has to return 0 when addTo answers false.
    jsext_error(cx, "sum: '%s' is not a number", v.v.s);
    return false;
  }
  return true;
}

// Takes either one array or the numbers as separate arguments. Without arguments the second loop
// does not run and the result is 0; the result is a double even when every input is an integer.
long probe_sum(t_jscontext *cx, t_jscall *call) {
  double sum = 0;
  t_jsvalue first = jsext_arg(call, 0);
  // The array form needs the array to be the only argument. An array next to other arguments takes
  // the other branch, where addTo skips it as neither number nor string.
  if (jsext_argc(call) == 1 && first.type == JSEXT_OBJECT && jsext_isarray(cx, first.v.o)) {
    long n = jsext_arraylength(cx, first.v.o);
    for (long i = 0; i < n; ++i) {
      t_jsvalue e;
      // An element that cannot be fetched is passed over, and e is not read in that case; only a
      // string element ends the sum early.
      if (jsext_getelement(cx, first.v.o, i, &e) && !addTo(cx, e, sum)) return 0;
    }
  } else {
    for (long i = 0; i < jsext_argc(call); ++i)
      if (!addTo(cx, jsext_arg(call, i), sum)) return 0;
  }
  t_jsvalue result;
  result.type = JSEXT_DOUBLE;
  result.v.d = sum;
  return jsext_return(call, &result);
}

// Joins the name it was called by with the call data from its table entry, giving "whoami:tagged".
// The cast requires every entry that uses this native to supply a zero-terminated string.
long probe_whoami(t_jscontext *cx, t_jscall *call) {
  std::string who = std::string(jsext_callname(call)) + ":" + static_cast<const char *>(jsext_calldata(call));
  t_jsvalue result;
  result.type = JSEXT_STRING;
  result.v.s = who.c_str();  // copied by the interface before the native returns
  return jsext_return(call, &result);
}

// Letters for the kinds of the arguments: u n b i d s o and x for any other.
long probe_kinds(t_jscontext *cx, t_jscall *call) {
  std::string kinds;
  // The type code is itself the index, so the letters must stand in the numeric order of the JSEXT
  // kinds, with codes from 0 to 7. A new kind needs its letter here.
  for (long i = 0; i < jsext_argc(call); ++i) kinds += "unbidsox"[jsext_arg(call, i).type];
  t_jsvalue result;
  result.type = JSEXT_STRING;
  result.v.s = kinds.c_str();
  return jsext_return(call, &result);
}

// Runs for each new script context, before the script itself, so probe.js can already construct a
// Probe at its top level.
void probe_extension(t_object *self, t_jscontext *cx, t_jsobject *global) {
  ++extensionCalls;
  // This table and the ones below are static so that they outlive the call, and pointers into them
  // stay valid while the context is in use.
  static const t_jsclass cls = {"Probe", JSEXT_CLASS_PRIVATE, probe_construct, 1, probe_finalize};
  // The second column is the id that probe_get branches on, and the entry with a null name ends
  // the table. Both properties are enumerable, which the keys case relies on.
  static const t_jsproperty props[] = {
      {"value", 1, JSEXT_PROP_ENUMERATE | JSEXT_PROP_PERMANENT, probe_get, probe_set},
      {"label", 2, JSEXT_PROP_ENUMERATE | JSEXT_PROP_READONLY | JSEXT_PROP_PERMANENT, probe_get, probe_set},
      {nullptr, 0, 0, nullptr, nullptr}};
  static char tag[] = "tagged";
  static const t_jsfunction methods[] = {
      {"sum", probe_sum, 0, 0, nullptr}, {"whoami", probe_whoami, 2, 0, tag}, {nullptr, nullptr, 0, 0, nullptr}};
  static const t_jsfunction globals[] = {{"probeKinds", probe_kinds, 0, 0, nullptr},
                                         {nullptr, nullptr, 0, 0, nullptr}};
  t_jsobject *proto = jsext_defineclass(cx, global, &cls, props, methods);
  if (!proto) return;
  // Marks the prototype, so that reading value or label on it is refused and its end is logged as
  // "final prototype".
  jsext_setprivate(cx, proto, new ProbeRecord{-1});
  jsext_definefunctions(cx, global, globals);
  // The same natives and record layout under another class: neither class reads the other's data.
  static const t_jsclass other = {"OtherProbe", JSEXT_CLASS_PRIVATE, probe_construct, 1, probe_finalize};
  if (t_jsobject *otherProto = jsext_defineclass(cx, global, &other, props, methods))
    jsext_setprivate(cx, otherProto, new ProbeRecord{kOtherPrototype});
}

// The test's extension module, as a module's entry point would register it.
void registerProbeExtension() {
  // Registration lasts for the whole process while SetUp runs before each test, so later calls
  // must find the class and leave.
  if (class_findbyname(CLASS_NOBOX, gensym("test.jsprobe"))) return;
  t_class *c = class_new("test.jsprobe", nullptr, nullptr, sizeof(t_object), nullptr, 0, 0);
  // The class has no constructor and exists to carry this method. A_CANT marks a method that is
  // called directly with C arguments instead of with a message's atoms.
  class_addmethod(c, (method)probe_extension, "jsextension", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
}

// Taking the output also empties it, so each call returns just what was sent since the last one,
// as "outlet: text", for example "0: got-int 7".
std::vector<std::string> outputTexts() {
  std::vector<std::string> texts;
  for (const auto &m : hosttest::takeOutput()) texts.push_back(std::to_string(m.outlet) + ": " + m.text);
  return texts;
}

// Lines of every kind are taken and those of other kinds are dropped: asking for errors also
// throws away waiting posts, so one batch of console lines cannot be queried twice.
std::vector<std::string> consoleTexts(hosttest::ConsoleKind kind) {
  std::vector<std::string> texts;
  for (const auto &line : hosttest::takeConsole())
    if (line.kind == kind) texts.push_back(line.text);
  return texts;
}

class JsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before any box is made, since scripts run on the main thread only and the test's
    // thread is to count as that one.
    hosttest::setMainThread();
    path_addsearchfolder(RIXA_TEST_DATA_DIR "/js");
    registerProbeExtension();
    // Discards what earlier tests left behind, so a test can compare whole lists and not just
    // search them.
    hosttest::takeConsole();
    hosttest::takeOutput();
    events.clear();
  }
  void TearDown() override {
    // Boxes go first and the queue runs after them, so work deferred by the test or by the frees
    // is used up here and does not reach the next test.
    for (t_object *x : boxes_) object_free(x);
    hosttest::runMainQueue();
  }

  // A js object made as a patch makes it; freed after the test.
  t_object *box(std::vector<t_atom> args) {
    auto *x = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("js"), long(args.size()), args.data()));
    // A failed creation is returned to the test as null but not kept, so TearDown has only real
    // objects to free.
    if (x) boxes_.push_back(x);
    return x;
  }
  t_object *box(const char *file) {
    t_atom a;
    atom_setsym(&a, gensym(file));
    // Naming the vector type selects the overload above, which also records the box for TearDown.
    return box(std::vector<t_atom>{a});
  }
  void send(t_object *x, const char *msg, std::vector<t_atom> args = {}, long inlet = 0) {
    inlet_typedmess(x, inlet, gensym(msg), long(args.size()), args.empty() ? nullptr : args.data());
  }
  // Taken off the list before it is freed, or TearDown would free it a second time.
  void dropBox(t_object *x) {
    boxes_.erase(std::remove(boxes_.begin(), boxes_.end(), x), boxes_.end());
    object_free(x);
  }

  std::vector<t_object *> boxes_;
};

TEST_F(JsTest, ScriptSetsItsInletsAndOutlets) {
  t_object *x = box("basic.js");
  ASSERT_NE(x, nullptr) << "a script on the search path makes a js object";
  EXPECT_EQ(object_getnuminlets(x), 2) << "the script asked for two inlets";
  EXPECT_EQ(object_getnumoutlets(x), 2) << "the script asked for two outlets";
  t_object *y = box("minimal");
  ASSERT_NE(y, nullptr) << "the name without '.js' finds the file too";
  EXPECT_EQ(object_getnumoutlets(y), 1) << "one outlet unless the script says otherwise";
  EXPECT_TRUE(consoleTexts(hosttest::ConsoleKind::Error).empty()) << "both scripts load cleanly";
}

TEST_F(JsTest, MessagesReachTheirFunctions) {
  t_object *x = box("basic.js");
  ASSERT_NE(x, nullptr);
  struct Case {
    const char *msg;
    std::vector<t_atom> args;
    long inlet;
    std::string expected;
  };
  // The expected text starts with the outlet. The number after got-bang is the inlet the message
  // came in by, and "whatever", which has no function of its own, comes out as "other" with its
  // name kept.
  const std::vector<Case> cases = {
      {"bang", {}, 0, "0: got-bang 0"},
      {"bang", {}, 1, "0: got-bang 1"},
      {"int", {longAtom(7)}, 0, "0: got-int 7"},
      {"float", {floatAtom(2.5)}, 0, "0: got-float 2.5"},
      {"list", {longAtom(1), floatAtom(2.5), symAtom("x")}, 0, "1: list 1 2.5 x"},
      {"greet", {symAtom("world"), longAtom(3)}, 0, "0: hello world 3"},
      {"whatever", {longAtom(4), symAtom("y")}, 0, "1: other whatever 4 y"},
      {"args", {}, 0, "0: basic.js"},
      {"mixed", {}, 0, "0: mixed 1 two 3 1 null"},
      {"empty", {}, 0, "1: bang"},
  };
  // All cases share one box, so each also shows that the messages before it left the script
  // usable.
  for (const Case &c : cases) {
    std::vector<t_atom> args = c.args;
    send(x, c.msg, args, c.inlet);
    EXPECT_EQ(outputTexts(), std::vector<std::string>{c.expected}) << "message '" << c.msg << "' on inlet " << c.inlet;
  }
  EXPECT_TRUE(consoleTexts(hosttest::ConsoleKind::Error).empty()) << "every message found a function";
}

TEST_F(JsTest, ArgumentsOfTheBoxReachTheScript) {
  // The name is given without ".js" and must come back that way; the args case above gets
  // "basic.js" from a box made with the full name.
  t_object *x = box({symAtom("basic"), longAtom(5), symAtom("foo")});
  ASSERT_NE(x, nullptr);
  send(x, "args");
  EXPECT_EQ(outputTexts(), std::vector<std::string>{"0: basic 5 foo"}) << "jsarguments: the name as given, then the arguments";
}

TEST_F(JsTest, PostJoinsArgumentsAndEndsLinesAtNewlines) {
  t_object *x = box("basic.js");
  ASSERT_NE(x, nullptr);
  // Drops whatever loading the script printed, so that only the lines of "talk" are compared.
  hosttest::takeConsole();
  send(x, "talk");
  // Blanks separate the arguments of one post but not two posts, hence "2.5partial" without a gap.
  std::vector<std::string> expected = {"a 1 2.5partial line", "next", "tail"};
  EXPECT_EQ(consoleTexts(hosttest::ConsoleKind::Post), expected)
      << "text without a newline waits for the next post; the rest goes out when the message ends";
}

TEST_F(JsTest, ScriptErrorsAreReportedAndTheBoxKeepsWorking) {
  t_object *x = box("basic.js");
  ASSERT_NE(x, nullptr);
  send(x, "fail");
  auto errors = consoleTexts(hosttest::ConsoleKind::Error);
  ASSERT_EQ(errors.size(), 1u) << "a throwing function gives one console error";
  // Searched for, not compared whole, because the rest of the text is the engine's wording. The 15
  // is a line of basic.js, so moving lines in that script breaks this check.
  EXPECT_NE(errors[0].find("basic.js: line 15: TypeError"), std::string::npos) << errors[0];
  send(x, "bad");
  errors = consoleTexts(hosttest::ConsoleKind::Error);
  ASSERT_EQ(errors.size(), 1u) << "an outlet the box does not have is an error";
  EXPECT_EQ(errors[0], "basic.js: no outlet 5");
  send(x, "int", {longAtom(1)});
  EXPECT_EQ(outputTexts(), std::vector<std::string>{"0: got-int 1"}) << "the context survives its errors";
}

TEST_F(JsTest, MissingFunctionFileAndBadCodeAreErrors) {
  t_object *x = box("minimal.js");
  ASSERT_NE(x, nullptr);
  send(x, "int", {longAtom(3)});
  EXPECT_EQ(consoleTexts(hosttest::ConsoleKind::Error), std::vector<std::string>{"minimal.js: no function 'msg_int'"})
      << "an int with no msg_int, msg_float, list or anything function";
  // The error check above emptied the console, so each step of this test sees its own error alone.
  EXPECT_TRUE(outputTexts().empty());

  t_object *missing = box("no-such-script.js");
  ASSERT_NE(missing, nullptr) << "the box exists without its script, as in a patch";
  EXPECT_EQ(consoleTexts(hosttest::ConsoleKind::Error),
            std::vector<std::string>{"cannot find file 'no-such-script.js'"});
  send(missing, "bang");
  EXPECT_EQ(consoleTexts(hosttest::ConsoleKind::Error), std::vector<std::string>{"no script loaded: 'bang' ignored"});

  t_object *broken = box("syntax.js");
  ASSERT_NE(broken, nullptr);
  auto errors = consoleTexts(hosttest::ConsoleKind::Error);
  ASSERT_EQ(errors.size(), 1u) << "a script that does not compile is reported once";
  EXPECT_NE(errors[0].find("syntax.js: line 2: SyntaxError"), std::string::npos) << errors[0];
}

TEST_F(JsTest, MessagesFromOtherThreadsRunOnTheMainThread) {
  t_object *x = box("basic.js");
  ASSERT_NE(x, nullptr);
  // The atom lives on the sending thread's stack and is gone after the join, so the 11 arriving
  // later also shows that a deferred message keeps its own copy of its arguments.
  std::thread other([x] {
    t_atom a = longAtom(11);
    inlet_typedmess(x, 0, gensym("int"), 1, &a);
  });
  // Joining first means the message has certainly been sent, so the empty output shows deferral
  // and not a thread that has yet to start.
  other.join();
  EXPECT_TRUE(outputTexts().empty()) << "the script does not run on the sending thread";
  hosttest::runMainQueue();
  EXPECT_EQ(outputTexts(), std::vector<std::string>{"0: got-int 11"}) << "the deferred message ran on the main thread";
}

TEST_F(JsTest, ExtensionsAreCalledOncePerContext) {
  int before = extensionCalls;
  t_object *x = box("probe.js");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(extensionCalls, before + 1) << "one jsextension call for the new context";
  EXPECT_EQ(events, std::vector<std::string>{"new 99"}) << "the class existed when the script ran";
  events.clear();
  send(x, "compile");
  EXPECT_EQ(extensionCalls, before + 2) << "a recompiled script gets a new context";
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events.back(), "new 99") << "the new context runs the script after the old one ended";
  // The two finalisers may run in either order, so they are sorted before the comparison; "new 99"
  // is checked apart because its place at the end matters.
  std::vector<std::string> finals(events.begin(), events.begin() + 2);
  std::sort(finals.begin(), finals.end());
  EXPECT_EQ(finals, std::vector<std::string>({"final 99", "final prototype"}))
      << "the old context finalises its instance and its prototype";
  events.clear();
  // Freed here and not in TearDown, so that the finalisers' events can still be checked.
  dropBox(x);
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events, std::vector<std::string>({"final 99", "final prototype"})) << "freeing the box ends its context";
}

TEST_F(JsTest, ExtensionClassesBehaveAsScriptsExpect) {
  t_object *x = box("probe.js");
  ASSERT_NE(x, nullptr);
  // Each name is a message answered by one output of probe.js, and a script error arrives as
  // "threw" with its text.
  const std::vector<std::pair<const char *, std::string>> cases = {
      {"make", "0: made 7 probe-7"},
      {"plain", "0: plain 3 1"},
      {"setValue", "0: set 5"},  // doubles and strings are the setter's to ignore
      {"readonly", "0: label probe-1"},
      {"strictReadonly", "0: threw TypeError"},
      {"failCtor", "0: threw \"Probe: refused 'fail'\""},
      {"silentCtor", "0: threw \"'Probe' failed\""},
      {"onProto", "0: threw \"Probe: not an instance\""},
      {"sums", "0: sums 6 3.5 0"},
      {"sumBad", "0: threw \"sum: 'a' is not a number\""},
      {"kinds", "0: kinds unbidsoodix"},
      {"whoami", "0: whoami:tagged whoami 2"},
      {"keys", "0: keys value,label"},
      {"permanent", "0: deleted 0 number"},
      {"hidden", "0: own 0"},
      {"foreign", "0: threw \"Probe: not an instance\" 4"},  // nor does Probe's finaliser free it
      {"coroutine", "0: coroutines undefined"},  // the engine would lose finalisers in them
  };
  // Booleans go out as 1 and 0; messages with blanks are quoted symbols.
  for (const auto &c : cases) {
    send(x, c.first);
    EXPECT_EQ(outputTexts(), std::vector<std::string>{c.second}) << "function " << c.first;
  }
  EXPECT_TRUE(consoleTexts(hosttest::ConsoleKind::Error).empty()) << "thrown errors were caught by the script";
}

TEST_F(JsTest, CollectedInstancesAreFinalised) {
  t_object *x = box("probe.js");
  ASSERT_NE(x, nullptr);
  // Loading the script already logged "new 99"; clearing it leaves the events of "collect" alone.
  events.clear();
  send(x, "collect");
  EXPECT_EQ(events, (std::vector<std::string>{"new 42", "final 42"})) << "the dropped instance was finalised";
  EXPECT_EQ(outputTexts(), std::vector<std::string>{"0: collected"});
}

}  // namespace
