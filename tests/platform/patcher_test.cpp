// Patches in the stand-in: saving and reopening objects with their arguments, saved attributes
// and connections, the dictionary a box is made from, and files dropped on boxes.
#include "host/patcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "example_counter.h"
#include "host/host.h"
#include "host/testing.h"

namespace {

using hosttest::longAtom;
using hosttest::symAtom;

// Goes through a plain void function type, the usual way to convert between unlike function
// pointers without a compiler warning. F has to be a function pointer, hence the + before the
// lambdas below. The host must call the result with the original signature.
template <class F>
method asMethod(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// A box with one argument, a saved and an unsaved attribute, a saved tree of nested atom arrays,
// one outlet, and a record of what it was made from and what was dropped on it.
struct PatchBox {
  // Has to come first, because the tests cast between PatchBox and t_object pointers.
  t_object header;
  t_atom_long arg;
  t_atom_long level;    // saved
  t_atom_long scratch;  // not saved
  // Held by pointer because object_alloc hands out memory without running C++ constructors; mnew
  // creates both strings and mfree deletes them.
  std::string *tree;    // text of the saved tree, as the setter got it
  std::string *dropped;
  bool hadDictionary;
  long accepts;  // what acceptsdrag answers
  void *outlet;
};

// The arrays the tree getter made last, to see that whoever took them freed them.
std::vector<t_atomarray *> treeArrays;

// Writes each type its own way, so a type lost in the file shows up: the integer 1 is "1", the
// float is "1.000000f", symbols are in single quotes and nested arrays in brackets, by recursion.
// Any type not tested for is printed as an integer.
std::string textOf(long ac, const t_atom *av) {
  std::string out;
  for (long i = 0; i < ac; ++i) {
    if (i) out += ' ';
    const t_atom &a = av[i];
    if (a.a_type == A_OBJ) {
      long n = 0;
      t_atom *items = nullptr;
      // The items still belong to the array, so they are read but not freed.
      atomarray_getatoms(reinterpret_cast<t_atomarray *>(a.a_w.w_obj), &n, &items);
      out += "[" + textOf(n, items) + "]";
    } else if (a.a_type == A_SYM) {
      out += "'" + std::string(a.a_w.w_sym->s_name) + "'";
    } else if (a.a_type == A_FLOAT) {
      out += std::to_string(a.a_w.w_float) + "f";
    } else {
      out += std::to_string(a.a_w.w_long);
    }
  }
  return out;
}

t_class *boxClass() {
  // The static initialiser runs once, so the class is registered on the first call and later calls
  // return the same pointer.
  static t_class *c = [] {
    auto mnew = [](t_symbol *, long ac, t_atom *av) -> void * {
      // A lambda turned into a plain function pointer captures nothing, so the class is looked up
      // by name.
      auto *x = static_cast<PatchBox *>(object_alloc(class_findbyname(CLASS_BOX, gensym("patchtest.box"))));
      // The strings must exist before any attribute is processed, because the tree setter writes
      // through x->tree.
      x->tree = new std::string;
      x->dropped = new std::string;
      x->accepts = 1;
      t_dictionary *d = object_dictionaryarg(ac, av);
      x->hadDictionary = d != nullptr;
      // Saved attributes go in before the typed ones below, so an "@level 3" among the arguments
      // wins over a saved level.
      if (d) attr_dictionary_process(x, d);
      // Only a leading integer counts as the argument: "5 @level 3" sets arg to 5, and a list
      // starting with a symbol leaves arg alone.
      if (ac > 0 && av[0].a_type == A_LONG) x->arg = av[0].a_w.w_long;
      // Adds inlet 1 next to the left inlet 0; the connection test uses it.
      inlet_new(x, nullptr);
      x->outlet = outlet_new(x, nullptr);
      attr_args_process(x, short(ac), av);
      return x;
    };
    auto mfree = [](PatchBox *x) {
      delete x->tree;
      delete x->dropped;
    };
    // The tree getter hands new arrays to the caller, who frees them, as the host does.
    auto getTree = [](PatchBox *x, t_object *, long *ac, t_atom **av) -> t_max_err {
      // No text means no value: a count of zero and nothing allocated. The patch writer then
      // leaves the attribute out.
      if (x->tree->empty()) {
        *ac = 0;
        return MAX_ERR_NONE;
      }
      // Chosen to be hard to write down: a symbol with quotes and a line break, a float that could
      // be mistaken for the integer 1, and a negative integer.
      t_atom leaf[3];
      atom_setsym(&leaf[0], gensym("a \"quoted\" word\nnext"));
      atom_setfloat(&leaf[1], 1.0);
      atom_setlong(&leaf[2], -7);
      t_atom inner;
      atom_setobj(&inner, atomarray_new(3, leaf));
      t_atomarray *outer = atomarray_new(1, &inner);
      // Replaced on each call that has a value, so a test sees the arrays of the latest read only.
      treeArrays = {reinterpret_cast<t_atomarray *>(inner.a_w.w_obj), outer};
      *av = static_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
      atom_setobj(&(*av)[0], outer);
      atom_setfloat(&(*av)[1], 0.1);
      *ac = 2;
      return MAX_ERR_NONE;
    };
    auto setTree = [](PatchBox *x, t_object *, long ac, t_atom *av) -> t_max_err {
      *x->tree = textOf(ac, av);
      return MAX_ERR_NONE;
    };
    // Answers 1 only for a drag that offers a file, and first registers the message to send when
    // the drop happens. Returning 0 registers nothing, so a refused drop calls no method.
    auto accept = [](PatchBox *x, t_object *drag, t_object *) -> long {
      if (!x->accepts || !jdrag_matchdragrole(drag, gensym("file"), 0)) return 0;
      jdrag_object_add(drag, &x->header, gensym("dropped"));
      return 1;
    };
    auto dropped = [](PatchBox *x, t_symbol *s) { *x->dropped = s->s_name; };
    t_class *k = class_new("patchtest.box", asMethod(+mnew), asMethod(+mfree), long(sizeof(PatchBox)), nullptr,
                           A_GIMME, 0);
    class_addattr(k, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, calcoffset(PatchBox, level)));
    CLASS_ATTR_SAVE(k, "level", 0);
    class_addattr(k, attr_offset_new("scratch", gensym("long"), 0, nullptr, nullptr, calcoffset(PatchBox, scratch)));
    // With no field behind it the offset is -1, and all reads and writes go through the two
    // functions.
    class_addattr(k, attr_offset_new("tree", gensym("atom"), 0, asMethod(+getTree), asMethod(+setTree), -1));
    CLASS_ATTR_SAVE(k, "tree", 0);
    class_addmethod(k, asMethod(+accept), "acceptsdrag_unlocked", A_CANT, 0);
    class_addmethod(k, asMethod(+dropped), "dropped", A_SYM, 0);
    class_register(CLASS_BOX, k);
    return k;
  }();
  return c;
}

PatchBox *makeBox(std::vector<t_atom> args) {
  // Makes sure the class is registered before the host looks it up by name.
  boxClass();
  return reinterpret_cast<PatchBox *>(
      hostpatch::newObject(CLASS_BOX, gensym("patchtest.box"), long(args.size()), args.empty() ? nullptr : args.data()));
}

class PatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosttest::setMainThread();
    char pattern[] = "/tmp/rixapatchXXXXXX";
    // mkdtemp replaces the X's in the array itself, so on success pattern holds the name of the
    // new folder.
    folder_ = mkdtemp(pattern) ? pattern : "/tmp";
    file_ = folder_ + "/test.patch";
    hosttest::takeConsole();
  }
  void TearDown() override {
    for (t_object *x : objects_) object_free(x);
    // The file goes before the folder because rmdir removes only an empty one. A test that wrote
    // no file just makes this call fail, and the result is ignored.
    std::remove(file_.c_str());
    rmdir(folder_.c_str());
    hosttest::takeConsole();
  }
  // Hands the box to the fixture, which frees it in TearDown; a test must not free it as well.
  PatchBox *keep(PatchBox *x) {
    objects_.push_back(&x->header);
    return x;
  }
  // The temporary stream closes at the end of the statement, so the whole text is on disk before a
  // test opens it.
  void writeFile(const std::string &text) { std::ofstream(file_) << text; }

  std::string folder_, file_;
  std::vector<t_object *> objects_;
};

TEST_F(PatcherTest, SavedObjectsComeBackWithArgumentsAttributesAndConnections) {
  PatchBox *a = keep(makeBox({longAtom(5), symAtom("@level"), longAtom(3)}));
  PatchBox *b = keep(makeBox({}));
  ASSERT_TRUE(a && b);
  // Set to something other than 0, so the 0 in the reopened box shows that the value was left out.
  // The tree text set next only switches the getter on; what is saved is the getter's fixed
  // arrays.
  a->scratch = 9;
  *a->tree = "set";
  ASSERT_EQ(object_connect(&a->header, 0, &b->header, 1), MAX_ERR_NONE);
  std::string why;
  ASSERT_TRUE(hostpatch::savePatch(file_, {{"a", &a->header}, {"b", &b->header}}, &why)) << why;

  std::vector<hostpatch::NamedObject> made;
  ASSERT_TRUE(hostpatch::openPatch(file_, {}, &made, &why)) << why;
  ASSERT_EQ(made.size(), 2u);
  // Reopened objects belong to the caller, so they join the list that TearDown frees.
  for (auto &m : made) objects_.push_back(m.object);
  EXPECT_EQ(made[0].name, "a");
  auto *a2 = reinterpret_cast<PatchBox *>(made[0].object);
  auto *b2 = reinterpret_cast<PatchBox *>(made[1].object);
  EXPECT_EQ(a2->arg, 5) << "the arguments before the attributes";
  EXPECT_EQ(a2->level, 3) << "a saved attribute";
  EXPECT_EQ(a2->scratch, 0) << "an attribute that is not saved";
  EXPECT_TRUE(a2->hadDictionary) << "the box was made from its saved dictionary";
  EXPECT_EQ(*a2->tree, "[['a \"quoted\" word\nnext' 1.000000f -7]] 0.100000f")
      << "nested arrays, quoted symbols and float/long types survive the file";
  EXPECT_TRUE(b2->tree->empty()) << "an attribute with no value is not saved";

  // The connection came back: a message out of a2 reaches b2's second inlet.
  hosttest::takeOutput();
  // "level 8" sets that attribute on whatever receives it, which makes the cable visible as b2's
  // level. Nothing is captured, because captured output comes from unconnected outlets.
  outlet_anything(a2->outlet, gensym("level"), 1, std::vector<t_atom>{longAtom(8)}.data());
  EXPECT_EQ(b2->level, 8) << "a2's outlet feeds b2";
  EXPECT_TRUE(hosttest::takeOutput().empty());
}

TEST_F(PatcherTest, TheHostAppliesSavedAttributesOfABoxThatDoesNotTakeItsDictionary) {
  example_counter_setup();
  std::vector<t_atom> args = {longAtom(5), symAtom("@step"), longAtom(2)};
  t_object *counter = hostpatch::newObject(CLASS_BOX, gensym("example.counter"), long(args.size()), args.data());
  ASSERT_NE(counter, nullptr);
  objects_.push_back(counter);
  std::string why;
  ASSERT_TRUE(hostpatch::savePatch(file_, {{"c", counter}}, &why)) << why;
  std::vector<hostpatch::NamedObject> made;
  ASSERT_TRUE(hostpatch::openPatch(file_, {}, &made, &why)) << why;
  ASSERT_EQ(made.size(), 1u);
  objects_.push_back(made[0].object);
  EXPECT_EQ(object_attr_getlong(made[0].object, gensym("step")), 2) << "the saved step was applied by the host";
}

TEST_F(PatcherTest, TakenNamesAreNotMadeAgain) {
  PatchBox *a = keep(makeBox({}));
  PatchBox *b = keep(makeBox({}));
  std::string why;
  ASSERT_TRUE(hostpatch::savePatch(file_, {{"a", &a->header}, {"b", &b->header}}, &why));
  std::vector<hostpatch::NamedObject> made;
  // The set names the objects that already exist. The call reports failure for "a" yet goes on to
  // make "b", so a false result does not mean that made is empty.
  EXPECT_FALSE(hostpatch::openPatch(file_, {"a"}, &made, &why));
  EXPECT_NE(why.find("object name 'a' is taken"), std::string::npos) << why;
  ASSERT_EQ(made.size(), 1u) << "the other object is made all the same";
  objects_.push_back(made[0].object);
  EXPECT_EQ(made[0].name, "b");
}

TEST_F(PatcherTest, BadPatchFilesAreRefusedWithTheLine) {
  struct Case {
    const char *text;
    const char *why;
  };
  // The fragments are searched for inside the full message. Lines count from 1 with the header as
  // the first, so a fault just below the header is reported as ":2:".
  for (const Case &k : {Case{"hello\n", ":1: not a patch file"},
                        Case{"rixapatch 1\nobject \"a\" \"box\"\n", ":2: bad line"},
                        Case{"rixapatch 1\nobject \"a\" \"box\" \"patchtest.box\" \"open\n", ":2: bad line"},
                        Case{"rixapatch 1\nattr \"nobody\" \"level\" 1\n", ":2: bad line"},
                        Case{"rixapatch 1\nobject \"a\" \"box\" \"patchtest.box\" [ 1 ]\n", "cannot be an array"},
                        Case{"rixapatch 1\nobject \"a\" \"box\" \"nosuchclass\"\n", "cannot create 'a'"}}) {
    writeFile(k.text);
    std::vector<hostpatch::NamedObject> made;
    std::string why;
    EXPECT_FALSE(hostpatch::openPatch(file_, {}, &made, &why)) << k.text;
    EXPECT_NE(why.find(k.why), std::string::npos) << why;
    // None of these files gets as far as making an object, so there is nothing to free.
    EXPECT_TRUE(made.empty());
  }
  std::vector<hostpatch::NamedObject> made;
  std::string why;
  EXPECT_FALSE(hostpatch::openPatch(folder_ + "/missing.patch", {}, &made, &why));
  EXPECT_NE(why.find("cannot open patch file"), std::string::npos);
}

TEST_F(PatcherTest, FloatsSavedAsInfiniteOrNotANumberReadBack) {
  writeFile("rixapatch 1\nobject \"a\" \"box\" \"patchtest.box\"\nattr \"a\" \"tree\" inf -inf nan 2.5\n");
  std::vector<hostpatch::NamedObject> made;
  std::string why;
  ASSERT_TRUE(hostpatch::openPatch(file_, {}, &made, &why))
      << "the writer's own text for such floats: " << why;
  ASSERT_EQ(made.size(), 1u);
  objects_.push_back(made[0].object);
  // The doubled f is right: std::to_string gives "inf" and textOf adds its own "f" to mark a
  // float.
  EXPECT_EQ(*reinterpret_cast<PatchBox *>(made[0].object)->tree, "inff -inff nanf 2.500000f");
}

TEST_F(PatcherTest, ABoxMadeByHandHasNoDictionaryUnlessGivenOne) {
  PatchBox *byHand = keep(makeBox({}));
  EXPECT_FALSE(byHand->hadDictionary);
  t_dictionary *d = dictionary_new();
  t_atom arg;
  atom_setobj(&arg, d);
  // The very same pointer comes back, not a copy, so the test still owns the dictionary and frees
  // it below.
  EXPECT_EQ(object_dictionaryarg(1, &arg), d) << "a trailing dictionary atom is the box's dictionary";
  EXPECT_EQ(object_dictionaryarg(0, nullptr), nullptr);
  object_free(d);
}

TEST_F(PatcherTest, DroppedFilesGoToTheMessageTheBoxRegistered) {
  PatchBox *x = keep(makeBox({}));
  EXPECT_TRUE(hostpatch::dropFile(&x->header, "/tmp/some file.txt"));
  EXPECT_EQ(*x->dropped, "/tmp/some file.txt") << "the path arrives as one symbol";
  x->accepts = 0;
  // Emptied so that the check after the refusal would notice a "dropped" call.
  x->dropped->clear();
  EXPECT_FALSE(hostpatch::dropFile(&x->header, "/tmp/other.txt")) << "a box may refuse";
  EXPECT_TRUE(x->dropped->empty());
  // A dictionary is a valid object without an acceptsdrag method, so the drop has to be refused
  // and not sent to it.
  t_dictionary *notABox = dictionary_new();
  EXPECT_FALSE(hostpatch::dropFile(reinterpret_cast<t_object *>(notABox), "/tmp/x")) << "no drag method";
  object_free(notABox);
  EXPECT_EQ(jdrag_matchdragrole(nullptr, gensym("file"), 0), 0) << "outside a drag nothing matches";
}

}  // namespace

TEST_F(PatcherTest, AttributeTextShowsNestedArraysAndFreesThem) {
  PatchBox *x = keep(makeBox({}));
  *x->tree = "set";
  std::string text;
  ASSERT_TRUE(hostpatch::attributeText(&x->header, gensym("tree"), &text));
  // This is the host's format and not textOf's: double quotes with the inner ones escaped, the
  // line break kept as it is, and 1.0 shortened to "1.".
  EXPECT_EQ(text, "[ [ \"a \\\"quoted\\\" word\nnext\" 1. -7 ] ] 0.1")
      << "arrays in brackets, atoms as the console shows them";
  // The inner and the outer array are both listed, so a reader that frees only the outer one would
  // be caught.
  ASSERT_EQ(treeArrays.size(), 2u);
  for (t_atomarray *a : treeArrays)
    EXPECT_FALSE(object_isvalid(a)) << "the arrays the getter handed over are freed";
  EXPECT_TRUE(hostpatch::attributeText(&x->header, gensym("level"), &text));
  EXPECT_EQ(text, "0");
  EXPECT_FALSE(hostpatch::attributeText(&x->header, gensym("nothing"), &text)) << "no such attribute";
}
