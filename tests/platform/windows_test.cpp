// Patcher windows in the stand-in: made by class name from a dictionary of attributes, a first view
// that follows the window's rectangle, boxes made in them from text, showing and bringing to the
// front, and the notices of a window, its boxes and its view going, whether code frees them or the
// user closes the window.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "example_counter.h"
#include "host/host.h"
#include "host/jbox.h"
#include "host/patcher.h"
#include "host/testing.h"

namespace {

// Builds patcher windows, views and boxes through the host's object calls and checks their state,
// order and notices. The fixture registers a listener class and a plain box class once, then gives
// each test a new listener and an empty record. Tests make windows from settings text, attach the
// listener with hear, act on the objects and compare what listenerNotify recorded. Windows left
// open are closed in TearDown before the listener is freed.
template <class F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// What listeners heard, as "<message> <sender's name>", and the names of the senders.
std::vector<std::string> s_heard;
// Keyed by object address, which may be used again after a free; hear overwrites the entry, so a
// new object does not keep an old name.
std::map<void *, std::string> s_names;

struct Listener {
  t_object ob;
};

// For attr_modified the data argument is the attribute, and its name joins the message: a changed
// rect on the object named "view" gives "attr_modified rect view". A sender without a name is
// logged as "?" and is not added to the map.
t_max_err listenerNotify(Listener *, t_symbol *, t_symbol *msg, void *sender, void *data) {
  std::string what = msg->s_name;
  if (msg == gensym("attr_modified"))
    what += std::string(" ") + attr_getname(static_cast<t_object *>(data))->s_name;
  s_heard.push_back(what + " " + (s_names.count(sender) ? s_names[sender] : "?"));
  return MAX_ERR_NONE;
}

// The t_jbox must come first, as the host treats the object as a box through the same pointer.
struct WinBox {
  t_jbox box;
};

t_class *s_boxClass = nullptr;

// Relies on s_boxClass having been set by SetUpTestSuite. The box's settings arrive as a
// dictionary among the arguments, which jbox_new reads.
void *winBoxNew(t_symbol *, long ac, t_atom *av) {
  auto *x = static_cast<WinBox *>(object_alloc(s_boxClass));
  if (x) jbox_new(&x->box, 0, object_dictionaryarg(ac, av));
  return x;
}

void winBoxFree(WinBox *x) { jbox_free(&x->box); }

class WindowTest : public ::testing::Test {
 protected:
  // Classes are registered by name for the whole process, so this happens once for the suite and
  // not before each test.
  static void SetUpTestSuite() {
    hosttest::setMainThread();
    example_counter_setup();
    t_class *c = class_new("testlistener", nullptr, nullptr, sizeof(Listener), nullptr, 0, 0);
    class_addmethod(c, asMethod(listenerNotify), "notify", A_CANT, 0);
    class_register(CLASS_NOBOX, c);
    s_boxClass = class_new("testwinbox", asMethod(winBoxNew), asMethod(winBoxFree), sizeof(WinBox), nullptr,
                           A_GIMME, 0);
    // The box attributes and methods have to be on the class before it is registered and boxes are
    // made from it.
    jbox_initclass(s_boxClass, 0);
    class_register(CLASS_BOX, s_boxClass);
  }
  void SetUp() override {
    listener_ = static_cast<t_object *>(object_alloc(class_findbyname(CLASS_NOBOX, gensym("testlistener"))));
    s_heard.clear();
    s_names.clear();
    // Drops messages left from earlier work, so a test that looks at the console does not take
    // them for its own.
    hosttest::takeConsole();
  }
  void TearDown() override {
    for (t_object *w : hostpatch::windows()) hostpatch::closeWindow(w);
    object_free(listener_);
    hosttest::takeConsole();
  }
  // A window made as code makes one, from "@name values..." settings.
  static t_object *window(const char *settings) {
    // With a null pointer and a count of 0, atom_setparse allocates the atoms itself, and the
    // caller has to free them. They can go once the dictionary is filled.
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, settings);
    t_dictionary *d = dictionary_new();
    attr_args_dictionary(d, short(ac), av);
    sysmem_freeptr(av);
    t_atom arg;
    atom_setobj(&arg, d);
    // The dictionary travels as the single constructor argument and stays owned by this function,
    // so it is freed only after the window has been made.
    auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &arg));
    object_free(d);
    return p;
  }
  static std::string attr(t_object *x, const char *name) {
    std::string text;
    return hostpatch::attributeText(x, gensym(name), &text) ? text : "<none>";
  }
  static hostpatch::Window state(t_object *w) {
    hostpatch::Window s{};
    EXPECT_TRUE(hostpatch::windowState(w, &s));
    return s;
  }
  // Names the server before attaching to it, so that even its first notice is logged under that
  // name.
  void hear(t_object *server, const char *name) {
    s_names[server] = name;
    object_attach_byptr(listener_, server);
  }
  t_object *listener_ = nullptr;
};

TEST_F(WindowTest, WindowFromSettingsWithAFirstViewThatFollowsItsRectangle) {
  t_object *w =
      window("@defrect 40 60 400 300 @title \"rixa editor\" @locked 1 @toolbarvisible 0 @unknown 3");
  ASSERT_NE(w, nullptr);
  hostpatch::Window s = state(w);
  EXPECT_EQ(s.title, "rixa editor");
  // The four numbers are left, top, width and height.
  EXPECT_EQ(std::vector<double>(s.rect, s.rect + 4), (std::vector<double>{40, 60, 400, 300}));
  EXPECT_FALSE(s.visible) << "a new window is hidden";
  EXPECT_EQ(attr(w, "rect"), "40. 60. 400. 300.");
  EXPECT_EQ(attr(w, "locked"), "1");
  EXPECT_EQ(attr(w, "toolbarvisible"), "0");
  t_object *view = jpatcher_get_firstview(w);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(patcherview_get_patcher(view), w);
  EXPECT_TRUE(patcherview_get_locked(view));
  EXPECT_EQ(attr(view, "rect"), "40. 60. 400. 300.");

  // The window's rectangle is its view's: setting either changes both, and the view's clients hear it.
  hear(view, "view");
  t_atom r[4];
  // Fills in 10, 20, 30, 40, a rectangle that differs from the first one in each number.
  for (int i = 0; i < 4; ++i) atom_setlong(&r[i], 10 * (i + 1));
  object_attr_setvalueof(w, gensym("rect"), 4, r);
  EXPECT_EQ(attr(view, "rect"), "10. 20. 30. 40.");
  // The listener is attached to the view alone, so a change made on the window must come through
  // as exactly one notice from the view.
  EXPECT_EQ(s_heard, std::vector<std::string>{"attr_modified rect view"});
  // Only the size changes: 10 and 20 stay, while 30 by 40 becomes 500 by 200, and the window has
  // to report the same.
  hostpatch::setViewSize(view, 500, 200);
  EXPECT_EQ(attr(w, "rect"), "10. 20. 500. 200.");

  t_object *alone = hostpatch::newPatcherView(10, 10);
  EXPECT_EQ(patcherview_get_patcher(alone), nullptr) << "a view of no window";
  object_free(alone);
  EXPECT_EQ(jpatcher_get_firstview(listener_), nullptr) << "not a patcher";
}

TEST_F(WindowTest, ShowingBringsToTheFrontAndHidingKeepsTheOrder) {
  t_object *a = window("@title a"), *b = window("@title b");
  EXPECT_EQ(hostpatch::windows(), (std::vector<t_object *>{a, b}));
  object_method_typed(a, gensym("vis"), 0, nullptr, nullptr);
  object_method_typed(b, gensym("vis"), 0, nullptr, nullptr);
  // A larger front value means nearer to the front. Showing a, then b, puts b ahead; showing a
  // again, though it is already visible, must raise it past b.
  EXPECT_GT(state(b).front, state(a).front);
  object_method_typed(a, gensym("vis"), 0, nullptr, nullptr);
  EXPECT_GT(state(a).front, state(b).front) << "shown again: in front";
  object_method_typed(a, gensym("invis"), 0, nullptr, nullptr);
  EXPECT_FALSE(state(a).visible);
  EXPECT_TRUE(state(b).visible);
}

TEST_F(WindowTest, BoxesFromTextTakeTheirAttributesAndKnowTheirPatcher) {
  t_object *w = window("@rect 0 0 300 200");
  struct Case {
    const char *text;
    const char *className;  // null: no box
    const char *attribute, *value;
  } cases[] = {
      {"@maxclass testwinbox @patching_rect 0 0 300 200", "testwinbox", "patching_rect", "0. 0. 300. 200."},
      {"@maxclass example.counter @step 3", "example.counter", "step", "3"},  // applied after construction
      {"@patching_rect 0 0 10 10", nullptr, nullptr, nullptr},
      {"@maxclass no.such.class", nullptr, nullptr, nullptr},
  };
  // Collects the boxes in the order they were made, to compare with the window's own list; the two
  // failing cases must leave no entry there.
  std::vector<t_object *> made;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Passing the text through "%s" keeps it from being read as a format string.
    t_object *box = newobject_sprintf(w, "%s", c.text);
    if (!c.className) {
      EXPECT_EQ(box, nullptr);
      EXPECT_FALSE(hosttest::takeConsole().empty()) << "why is on the console";
      continue;
    }
    ASSERT_NE(box, nullptr);
    made.push_back(box);
    EXPECT_EQ(object_classname(box), gensym(c.className));
    EXPECT_EQ(attr(box, c.attribute), c.value);
    t_object *owner = nullptr;
    // The box keeps its patcher under the name "#P"; an object made outside a window, like the
    // listener below, has no such entry.
    EXPECT_EQ(object_obex_lookup(box, gensym("#P"), &owner), MAX_ERR_NONE);
    EXPECT_EQ(owner, w);
  }
  EXPECT_EQ(state(w).boxes, made);
  EXPECT_EQ(newobject_sprintf(listener_, "@maxclass testwinbox"), nullptr) << "not a patcher";
  t_object *none = nullptr;
  EXPECT_NE(object_obex_lookup(listener_, gensym("#P"), &none), MAX_ERR_NONE);
}

TEST_F(WindowTest, ClosingFreesTheWindowThenItsBoxesThenItsView) {
  struct Case {
    const char *what;
    bool byUser;
    // Both ways of closing expect the same order, so listeners hear of the window first, while its
    // boxes and view have not yet announced their own end.
    std::vector<std::string> heard;
  } cases[] = {
      {"closed by the user", true, {"free window", "free first box", "free second box", "free view"}},
      {"freed by code", false, {"free window", "free first box", "free second box", "free view"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    s_heard.clear();
    t_object *w = window("@rect 0 0 100 100");
    t_object *first = newobject_sprintf(w, "@maxclass testwinbox"),
             *second = newobject_sprintf(w, "@maxclass testwinbox"), *view = jpatcher_get_firstview(w);
    hear(w, "window");
    hear(first, "first box");
    hear(second, "second box");
    hear(view, "view");
    if (c.byUser)
      EXPECT_TRUE(hostpatch::closeWindow(w));
    else
      object_free(w);
    EXPECT_EQ(s_heard, c.heard);
    // The pointers are dangling by now and serve only as addresses to look up; nothing may read
    // through them.
    for (t_object *o : {w, first, second, view}) EXPECT_FALSE(object_isvalid(o));
    EXPECT_TRUE(hostpatch::windows().empty());
    EXPECT_FALSE(hostpatch::closeWindow(w)) << "gone already";
  }
}

TEST_F(WindowTest, ABoxOrViewFreedOnItsOwnLeavesTheWindow) {
  t_object *w = window("");
  t_object *box = newobject_sprintf(w, "@maxclass testwinbox"),
           *kept = newobject_sprintf(w, "@maxclass testwinbox");
  // Freeing a box must take it out of the window's list, or closing the window later would free it
  // a second time.
  object_free(box);
  EXPECT_EQ(state(w).boxes, std::vector<t_object *>{kept});
  object_free(jpatcher_get_firstview(w));
  EXPECT_EQ(jpatcher_get_firstview(w), nullptr);
  t_atom r[4];
  for (t_atom &a : r) atom_setlong(&a, 7);
  // With the view gone, the window has to store the rectangle itself instead of passing it on.
  object_attr_setvalueof(w, gensym("rect"), 4, r);
  EXPECT_EQ(attr(w, "rect"), "7. 7. 7. 7.") << "a window without a view keeps its rectangle";
  // The box that was not freed by hand still belongs to the window and goes with it.
  object_free(w);
  EXPECT_FALSE(object_isvalid(kept));
}

}  // namespace
