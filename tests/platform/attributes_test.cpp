// Attributes: metadata, storage and accessors, setting from arguments, messages and dictionaries.
#include <gtest/gtest.h>

#include <string>

#include "atom_text.h"
#include "example_counter.h"
#include "host/host.h"
#include "host/testing.h"

namespace {

// Exercises attributes through two classes. newCounter builds example.counter boxes from creation
// text, and meta and objectMeta turn metadata into text, taken from the class or from one object.
// t_acc is a second class without a box, whose accessors and set flags show which path a value
// took. Refusals are checked through the console, which hosttest::takeConsole hands over and
// empties, so a test drains it before the step it wants to check.
t_object *newCounter(const char *args) {
  example_counter_setup();
  long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, args);
  auto *x = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("example.counter"), ac, av));
  sysmem_freeptr(av);
  return x;
}

std::string meta(const char *attr, const char *name) {
  t_class *c = class_findbyname(CLASS_BOX, gensym("example.counter"));
  long ac = 0;
  t_atom *av = nullptr;
  if (class_attr_attr_getvalueof(c, gensym(attr), gensym(name), &ac, &av) != MAX_ERR_NONE) return "<none>";
  std::string s = atomsText(ac, av);
  sysmem_freeptr(av);
  return s;
}

// A holder-like object with accessors and a read-only attribute.
struct t_acc {
  // The header stays the first member, because the host handles a t_acc through a t_object
  // pointer.
  t_object ob;
  // Backs "value". The getter returns twice this number, so a read that bypassed the getter would
  // show.
  t_atom_long stored;
  // Shared storage of "fixed", "later" and "positive": the tests read this one field to see
  // whether a setting has taken effect.
  t_atom_long hidden;
  int setterCalls;
};

t_max_err acc_get(t_acc *x, t_object *attr, long *ac, t_atom **av) {
  // A caller that passes no atoms gets one allocated here and frees it with sysmem_freeptr;
  // otherwise the caller's own atom is filled.
  if (!*ac || !*av) {
    *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    *ac = 1;
  }
  atom_setlong(*av, x->stored * 2);
  return MAX_ERR_NONE;
}

t_max_err acc_set(t_acc *x, t_object *attr, long ac, t_atom *av) {
  // Counted before the argument check, so a setting with an empty list counts too.
  ++x->setterCalls;
  if (ac > 0) x->stored = atom_getlong(av);
  return MAX_ERR_NONE;
}

// A setter that refuses negative values, saying so, as the objects' own setters do.
t_max_err acc_setPositive(t_acc *x, t_object *attr, long ac, t_atom *av) {
  // The count is tested first, so an empty list never reaches atom_getlong.
  if (ac < 1 || atom_getlong(av) < 0) {
    object_error(&x->ob, "invalid value");
    return MAX_ERR_GENERIC;
  }
  x->hidden = atom_getlong(av);
  return MAX_ERR_NONE;
}

t_class *accClass() {
  // Registration happens once per process; later calls find the class by name and must not add the
  // attributes again.
  if (t_class *c = class_findbyname(CLASS_NOBOX, gensym("test.acc"))) return c;
  // There is no constructor, so instances come straight from object_alloc, with no creation
  // arguments to process.
  t_class *c = class_new("test.acc", nullptr, nullptr, sizeof(t_acc), nullptr, 0, 0);
  CLASS_ATTR_LONG(c, "value", 0, t_acc, stored);
  CLASS_ATTR_ACCESSORS(c, "value", acc_get, acc_set);
  // The flag closes the attribute to messages, while object_attr_setvalueof from code still
  // reaches it.
  CLASS_ATTR_LONG(c, "fixed", ATTR_SET_OPAQUE_USER, t_acc, hidden);
  // A setting is queued at low priority, so hidden changes only when the main queue runs.
  CLASS_ATTR_LONG(c, "later", ATTR_SET_DEFER_LOW, t_acc, hidden);
  CLASS_ATTR_LONG(c, "positive", 0, t_acc, hidden);
  // The null getter keeps the standard reading from the field; only the setter is replaced.
  CLASS_ATTR_ACCESSORS(c, "positive", nullptr, acc_setPositive);
  class_register(CLASS_NOBOX, c);
  return c;
}

}  // namespace

TEST(Attributes, MetadataReadsBack) {
  example_counter_setup();
  EXPECT_EQ(meta("step", "label"), "Step");
  EXPECT_EQ(meta("step", "category"), "Counting");
  EXPECT_EQ(meta("label", "label"), "\"Report Label\"") << "a label with blanks is one symbol";
  EXPECT_EQ(meta("direction", "order"), "3");
  EXPECT_EQ(meta("direction", "style"), "enumindex");
  EXPECT_EQ(meta("direction", "enumvals"), "up down");
  EXPECT_EQ(meta("step", "save"), "1");
  EXPECT_EQ(meta("step", "style"), "<none>") << "an attribute has only the metadata given to it";
  t_class *c = class_findbyname(CLASS_BOX, gensym("example.counter"));
  long n = 0;
  t_symbol **names = nullptr;
  ASSERT_EQ(class_attr_getnames(c, &n, &names), MAX_ERR_NONE);
  ASSERT_EQ(n, 4);
  EXPECT_STREQ(names[0]->s_name, "step") << "attributes keep the order they were added in";
  EXPECT_STREQ(names[3]->s_name, "label");
  // Only the array is freed. The names in it are symbols, which belong to the host's symbol table.
  sysmem_freeptr(names);
}

TEST(Attributes, DefaultsArgumentsMessagesAndClipping) {
  // The plain argument comes before the @ pairs, and the quotes keep the two words of the label
  // together as one symbol.
  t_object *x = newCounter("7 @step 3 @label \"my count\"");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_attr_getlong(x, gensym("step")), 3) << "@step from the creation arguments";
  EXPECT_EQ(object_attr_getsym(x, gensym("label")), gensym("my count"));
  EXPECT_EQ(object_attr_getlong(x, gensym("wrap")), 0) << "defaults apply when no argument is given";

  t_atom v;
  atom_setlong(&v, 0);
  EXPECT_EQ(object_method_typed(x, gensym("step"), 1, &v, nullptr), MAX_ERR_NONE)
      << "a message named like an attribute sets it";
  EXPECT_EQ(object_attr_getlong(x, gensym("step")), 1) << "step is clipped to its minimum 1";
  atom_setfloat(&v, 4.8);
  object_attr_setvalueof(x, gensym("step"), 1, &v);
  EXPECT_EQ(object_attr_getlong(x, gensym("step")), 4) << "a float given to a long attribute is truncated";

  // Drained here so that the single line expected below can only come from the refused value.
  hosttest::takeConsole();
  atom_setsym(&v, gensym("many"));
  EXPECT_NE(object_method_typed(x, gensym("wrap"), 1, &v, nullptr), MAX_ERR_NONE);
  EXPECT_EQ(object_attr_getlong(x, gensym("wrap")), 0) << "a bad value leaves the attribute as it was";
  auto lines = hosttest::takeConsole();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "bad value for attribute 'wrap'");

  EXPECT_FALSE(object_attr_getdisabled(x, gensym("wrap")));
  // The state belongs to this object, which is why a second counter is made below to compare with.
  object_attr_setdisabled(x, gensym("wrap"), 1);
  EXPECT_TRUE(object_attr_getdisabled(x, gensym("wrap"))) << "disabled per object";
  t_object *y = newCounter("");
  EXPECT_FALSE(object_attr_getdisabled(y, gensym("wrap"))) << "not for other objects of the class";
  object_free(y);
  object_free(x);
}

TEST(Attributes, EnumIndexTakesItsValuesByName) {
  struct Case {
    const char *args;  // creation arguments, then one message
    // A null selector marks a row that tests the creation arguments alone and sends no message.
    const char *selector, *value;
    t_atom_long direction;
    const char *label;
    bool accepted;
  } cases[] = {
      {"@direction down", nullptr, nullptr, 1, "count", true},  // an enum value by name is its index
      {"@direction 1", "direction", "up", 0, "count", true},    // so is a message's
      {"", "direction", "1", 1, "count", true},                 // the index itself still works
      {"", "direction", "sideways", 0, "count", false},         // not one of the values: refused
      {"", "label", "down", 0, "down", true},                   // other attributes keep the symbol
  };
  for (const Case &c : cases) {
    t_object *x = newCounter(c.args);
    ASSERT_NE(x, nullptr);
    // Drops whatever creation printed, so the check at the end of the row sees only the message's
    // own report.
    hosttest::takeConsole();
    if (c.selector) {
      long ac = 0;
      t_atom *av = nullptr;
      atom_setparse(&ac, &av, c.value);
      // Comparing two booleans lets one line cover rows that must be accepted and rows that must
      // be refused.
      EXPECT_EQ(object_method_typed(x, gensym(c.selector), ac, av, nullptr) == MAX_ERR_NONE, c.accepted)
          << c.selector << " " << c.value;
      sysmem_freeptr(av);
    }
    EXPECT_EQ(object_attr_getlong(x, gensym("direction")), c.direction) << c.args << " / " << c.value;
    // Checked in every row: a word meant for direction must leave the label alone, and the last
    // row shows that "down" stays a plain symbol there.
    EXPECT_EQ(object_attr_getsym(x, gensym("label")), gensym(c.label)) << c.args << " / " << c.value;
    EXPECT_EQ(hosttest::takeConsole().empty(), c.accepted) << "only a refused value is reported";
    object_free(x);
  }
}

// What one object says of an attribute of its attribute.
std::string objectMeta(t_object *x, const char *attr, const char *name) {
  // The zero count and null pointer ask the call to allocate the atoms, so they are freed here
  // after being turned into text.
  long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_attr_getvalueof(x, gensym(attr), gensym(name), &ac, &av) != MAX_ERR_NONE) {
    sysmem_freeptr(av);
    return "<none>";
  }
  std::string text = atomsText(ac, av);
  sysmem_freeptr(av);
  return text;
}

TEST(Attributes, AnObjectsOwnEnumerationAndStateOverrideTheClasss) {
  t_object *x = newCounter(""), *y = newCounter("");
  ASSERT_TRUE(x && y);
  EXPECT_EQ(objectMeta(x, "direction", "enumvals"), "up down") << "the class's until the object has its own";
  // The text ends in a blank, which must not become a fourth, empty value.
  ASSERT_EQ(object_attr_addattr_parse(x, "direction", "enumvals", gensym("atom"), 0, "left right sideways "),
            MAX_ERR_NONE);
  EXPECT_EQ(objectMeta(x, "direction", "enumvals"), "left right sideways");
  EXPECT_EQ(objectMeta(y, "direction", "enumvals"), "up down") << "other objects keep the class's";
  EXPECT_EQ(meta("direction", "enumvals"), "up down") << "the class itself is untouched";

  // Values by name follow the object's own enumeration.
  struct Case {
    t_object *object;
    const char *value;
    // The rows run in order and build on each other. x moves to 2 by "sideways" and stays there,
    // since "down" is not in its own list; y moves to 1 by "down" and stays there when "sideways"
    // is refused.
    t_atom_long index;
  } cases[] = {{x, "sideways", 2}, {x, "down", 2}, {y, "down", 1}, {y, "sideways", 1}};
  hosttest::takeConsole();
  for (const Case &c : cases) {
    t_atom v;
    atom_setsym(&v, gensym(c.value));
    object_method_typed(c.object, gensym("direction"), 1, &v, nullptr);
    EXPECT_EQ(object_attr_getlong(c.object, gensym("direction")), c.index) << c.value;
  }
  // The two refused names leave reports that this test does not compare, so they are thrown away.
  hosttest::takeConsole();

  t_atom on;
  atom_setlong(&on, 1);
  EXPECT_EQ(objectMeta(x, "wrap", "disabled"), "0");
  // Disabling goes through the metadata call here and is read back through
  // object_attr_getdisabled, to show that both use the same state.
  EXPECT_EQ(object_attr_attr_setvalueof(x, gensym("wrap"), gensym("disabled"), 1, &on), MAX_ERR_NONE);
  EXPECT_TRUE(object_attr_getdisabled(x, gensym("wrap"))) << "one state, by either call";
  EXPECT_EQ(objectMeta(x, "wrap", "disabled"), "1");
  EXPECT_EQ(objectMeta(y, "wrap", "disabled"), "0");
  EXPECT_NE(object_attr_attr_setvalueof(x, gensym("nosuch"), gensym("enumvals"), 1, &on), MAX_ERR_NONE);
  EXPECT_EQ(objectMeta(x, "wrap", "nosuchmeta"), "<none>");
  object_free(y);
  object_free(x);
}

TEST(Attributes, AccessorsReadOnlyAndDeferredSetting) {
  auto *x = static_cast<t_acc *>(object_alloc(accClass()));
  // The setter stores 21 and the getter doubles it, so the 42 read below proves that both
  // accessors ran.
  object_attr_setlong(x, gensym("value"), 21);
  EXPECT_EQ(x->setterCalls, 1) << "the custom setter runs instead of storage";
  EXPECT_EQ(object_attr_getlong(x, gensym("value")), 42) << "the custom getter answers";

  hosttest::takeConsole();
  t_atom v;
  atom_setlong(&v, 9);
  EXPECT_NE(object_method_typed(x, gensym("fixed"), 1, &v, nullptr), MAX_ERR_NONE);
  EXPECT_EQ(x->hidden, 0) << "an attribute closed to messages is not set by one";
  EXPECT_EQ(object_attr_setvalueof(x, gensym("fixed"), 1, &v), MAX_ERR_NONE) << "code may still set it";
  EXPECT_EQ(x->hidden, 9);
  // One line for two settings: the refused message reports itself, and the accepted setting from
  // code prints nothing.
  ASSERT_EQ(hosttest::takeConsole().size(), 1u);

  // The object's own setter refuses a value and says so: the message was taken all the same, as
  // a method that refuses its arguments takes it; code setting it hears the refusal.
  atom_setlong(&v, -4);
  EXPECT_EQ(object_method_typed(x, gensym("positive"), 1, &v, nullptr), MAX_ERR_NONE);
  EXPECT_EQ(x->hidden, 9);
  EXPECT_NE(object_attr_setvalueof(x, gensym("positive"), 1, &v), MAX_ERR_NONE);
  // Two attempts give two lines, both from the setter's own object_error; the host adds none of
  // its own on either path.
  ASSERT_EQ(hosttest::takeConsole().size(), 2u);

  atom_setlong(&v, 5);
  // The call returns before the value is stored, so hidden still holds the 9 set through "fixed".
  object_attr_setvalueof(x, gensym("later"), 1, &v);
  EXPECT_EQ(x->hidden, 9) << "a low-priority setting waits for the main queue";
  hosttest::runMainQueue();
  EXPECT_EQ(x->hidden, 5);
  object_free(x);
}

TEST(Attributes, DictionaryRestoresSavedAttributes) {
  t_object *x = newCounter("");
  t_dictionary *d = dictionary_new();
  t_dictionary *saved = dictionary_new();
  dictionary_appendlong(saved, gensym("wrap"), 12);
  dictionary_appendsym(saved, gensym("label"), gensym("restored"));
  // No attribute has this name. The entry must be passed over without failing the whole restore.
  dictionary_appendlong(saved, gensym("unknown"), 1);
  dictionary_appendlong(d, gensym("step"), 2);
  dictionary_appenddictionary(d, gensym("saved_object_attributes"), reinterpret_cast<t_object *>(saved));
  ASSERT_EQ(attr_dictionary_process(x, d), MAX_ERR_NONE);
  EXPECT_EQ(object_attr_getlong(x, gensym("step")), 2) << "top-level entries that name attributes apply";
  EXPECT_EQ(object_attr_getlong(x, gensym("wrap")), 12) << "so do the saved object attributes";
  EXPECT_EQ(object_attr_getsym(x, gensym("label")), gensym("restored"));
  object_free(d);  // frees the saved dictionary with it (ASan checks)
  object_free(x);
}
