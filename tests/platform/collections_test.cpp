// Dictionaries, linked lists, atom arrays, and the host's text form of atoms.
#include <gtest/gtest.h>

#include <string>

#include "atom_text.h"
#include "host/host.h"
#include "host/testing.h"

// The tests pin down the container rules that callers depend on: how text becomes typed atoms and
// back, which order entries keep, and who frees what. Each one fills a container, reads it back,
// then removes or frees parts of it and checks what is left. Ownership is tested partly by direct
// checks and partly by leaving nothing for the address sanitizer to report, so the frees in the
// tests belong to what they prove.
TEST(Atoms, ParseAndPrintFollowTheHostRules) {
  struct Case {
    const char *in, *types, *out;
  } cases[] = {
      {"1 -2 3.5 x", "LLFS", "1 -2 3.5 x"},
      {"\"two words\" 7", "SL", "\"two words\" 7"},
      {"\"12\"", "S", "\"12\""},           // a quoted number stays a symbol
      {"1e3 .5 -", "FFS", "1000. 0.5 -"},  // a float keeps its point when printed
      {"  spaced\tout  ", "SS", "spaced out"},
      {"99999999999", "L", "99999999999"}, // longs are 64-bit
      {"", "", ""},
  };
  for (const Case &c : cases) {
    // Zero and null ask atom_setparse to allocate the array, which is why it is freed at the end
    // of each round.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atom_setparse(&ac, &av, c.in), MAX_ERR_NONE);
    std::string types;
    for (long i = 0; i < ac; ++i) types += av[i].a_type == A_LONG ? 'L' : av[i].a_type == A_FLOAT ? 'F' : 'S';
    EXPECT_EQ(types, c.types) << "atom types of '" << c.in << "'";
    EXPECT_EQ(atomsText(ac, av), c.out) << "text of '" << c.in << "'";
    sysmem_freeptr(av);
  }
  t_atom two[2];
  // With an array supplied, ac goes in as its capacity and comes out as the number written. It is
  // set to 1 although the array has two places, so respecting the limit can be told from merely
  // fitting.
  long ac = 1;
  t_atom *av = two;
  atom_setparse(&ac, &av, "a b c");
  EXPECT_EQ(ac, 1) << "a caller's array is never overrun";
}

TEST(Dictionary, TypedEntriesOrderAndOwnership) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("n"), 3);
  dictionary_appendfloat(d, gensym("f"), 0.5);
  dictionary_appendsym(d, gensym("s"), gensym("x"));
  dictionary_appendstring(d, gensym("t"), "free text");
  t_atom list[2];
  atom_setlong(list, 1);
  atom_setsym(list + 1, gensym("y"));
  dictionary_appendatoms(d, gensym("l"), 2, list);
  dictionary_appendlong(d, gensym("n"), 4);  // replaces in place
  t_dictionary *child = dictionary_new();
  // From here the dictionary owns the child, and likewise the atom array below; they are not freed
  // here unless they are taken out again.
  dictionary_appenddictionary(d, gensym("child"), reinterpret_cast<t_object *>(child));
  dictionary_appendobject(d, gensym("arr"), reinterpret_cast<t_object *>(atomarray_new(2, list)));

  // Eight appends make seven entries, because the second one for "n" replaced the first.
  EXPECT_EQ(dictionary_getentrycount(d), 7);
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(d, &n, &keys);
  std::string order;
  for (long i = 0; i < n; ++i) order += std::string(keys[i]->s_name) + " ";
  dictionary_freekeys(d, n, keys);
  EXPECT_EQ(order, "n f s t l child arr ") << "insertion order, a replaced key keeps its place";

  t_atom_long l = 0;
  double f = 0;
  t_symbol *s = nullptr;
  const char *str = nullptr;
  EXPECT_EQ(dictionary_getlong(d, gensym("n"), &l), MAX_ERR_NONE);
  EXPECT_EQ(l, 4);
  EXPECT_EQ(dictionary_getfloat(d, gensym("n"), &f), MAX_ERR_NONE) << "a long reads as a float";
  EXPECT_NE(dictionary_getlong(d, gensym("s"), &l), MAX_ERR_NONE) << "a symbol is no number";
  EXPECT_EQ(dictionary_getsym(d, gensym("s"), &s), MAX_ERR_NONE);
  EXPECT_EQ(s, gensym("x"));
  EXPECT_EQ(dictionary_getstring(d, gensym("t"), &str), MAX_ERR_NONE);
  EXPECT_STREQ(str, "free text");
  long ac = 0;
  t_atom *av = nullptr;
  // The atoms stay the dictionary's own and must not be freed here, unlike those from
  // atomarray_copyatoms.
  EXPECT_EQ(dictionary_getatoms(d, gensym("l"), &ac, &av), MAX_ERR_NONE);
  EXPECT_EQ(atomsText(ac, av), "1 y");
  EXPECT_TRUE(dictionary_entryisdictionary(d, gensym("child")));
  EXPECT_FALSE(dictionary_hasentry(d, gensym("missing")));

  t_object *o = nullptr;
  ASSERT_EQ(dictionary_getobject(d, gensym("arr"), &o), MAX_ERR_NONE);
  // Chucking passes ownership back to the caller, so the array has to be freed by hand; deleting
  // an entry, as for "child" below, frees the object with it.
  EXPECT_EQ(dictionary_chuckentry(d, gensym("arr")), MAX_ERR_NONE);
  EXPECT_TRUE(object_isvalid(o)) << "a chucked object is not freed";
  object_free(o);
  EXPECT_EQ(dictionary_deleteentry(d, gensym("child")), MAX_ERR_NONE);
  // The pointer is stale by now and serves only as a value to ask about; it must not be used as a
  // dictionary.
  EXPECT_FALSE(object_isvalid(child)) << "a deleted entry frees the dictionary it owned";
  object_free(d);  // ASan checks that nothing it owned leaks
}

namespace {
void add(void *item, void *sum) { *static_cast<long *>(sum) += *static_cast<long *>(item); }
// A nonzero result ends the search at that item.
long isThree(void *item, void *) { return *static_cast<long *>(item) == 3; }
}  // namespace

TEST(Linklist, IndexesFlagsAndIteration) {
  t_linklist *ll = linklist_new();
  // With this flag the list frees its items as plain memory, so they have to come from
  // sysmem_newptr and not from new or the stack.
  linklist_flags(ll, OBJ_FLAG_MEMORY);
  for (long v : {1L, 2L, 4L}) {
    auto *p = static_cast<long *>(sysmem_newptr(sizeof(long)));
    *p = v;
    linklist_append(ll, p);
  }
  auto *three = static_cast<long *>(sysmem_newptr(sizeof(long)));
  *three = 3;
  // The list holds 1 2 4, so inserting at index 2 moves the 4 up and gives 1 2 3 4, whose sum is
  // checked as 10 below.
  EXPECT_EQ(linklist_insertindex(ll, three, 2), 2);
  EXPECT_EQ(linklist_getsize(ll), 4);
  EXPECT_EQ(linklist_objptr2index(ll, three), 2);
  void *found = nullptr;
  EXPECT_EQ(linklist_findfirst(ll, &found, isThree, nullptr), 2);
  EXPECT_EQ(found, three);
  long sum = 0;
  linklist_funall(ll, (method)add, &sum);
  EXPECT_EQ(sum, 10);
  void *chucked = linklist_chuckindex(ll, 0);
  EXPECT_EQ(*static_cast<long *>(chucked), 1) << "chuck hands the item back unfreed";
  sysmem_freeptr(chucked);
  EXPECT_EQ(linklist_deleteindex(ll, 0), 0);  // frees the 2 by the memory flag
  // After the 1 was chucked and the 2 deleted, 3 and 4 have moved down, so the 3 now sits at index
  // 0.
  EXPECT_EQ(linklist_getindex(ll, 0), three);
  EXPECT_EQ(linklist_getindex(ll, 5), nullptr);
  object_free(ll);  // frees what is left (ASan checks)
}

TEST(Atomarray, CopiesAndGrows) {
  t_atom a[2];
  atom_setlong(a, 1);
  atom_setfloat(a + 1, 2.5);
  t_atomarray *x = atomarray_new(2, a);
  atom_setlong(a, 99);  // the array keeps its own copy
  atomarray_appendatom(x, a + 1);
  EXPECT_EQ(atomarray_getsize(x), 3);
  long ac = 0;
  t_atom *av = nullptr;
  // Makes a copy that the caller owns and has to free, here with sysmem_freeptr.
  atomarray_copyatoms(x, &ac, &av);
  EXPECT_EQ(atomsText(ac, av), "1 2.5 2.5");
  sysmem_freeptr(av);
  t_atomarray *y = atomarray_duplicate(x);
  atomarray_clear(x);
  EXPECT_EQ(atomarray_getsize(y), 3) << "a duplicate is independent";
  t_atom one;
  // The cleared array has no index 0, so the call reports an error and the atom must not be read.
  EXPECT_NE(atomarray_getindex(x, 0, &one), MAX_ERR_NONE);
  object_free(x);
  object_free(y);
}
