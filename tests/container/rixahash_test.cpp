// Tests of the atom-keyed hash table: growth, order, key equality, walks that remove.
#include "rixahash.h"

#include "host/testing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using hosttest::longAtom;
using hosttest::floatAtom;
using hosttest::symAtom;

// The key holds the address of the caller's char pointer, not the text itself, so the pointer
// variable behind ref must outlive every use of the atom.
t_atom Str(const char *const *ref) {
  t_atom a;
  a.a_type = RIXA_HASH_STRING_REF;
  a.a_w.w_obj = (t_object *)ref;
  return a;
}

struct Table {
  RixaHashSt h;
  // gtest's ASSERT macros cannot be used in a constructor, since they return a value-less result
  // from the enclosing function. A failed init is therefore recorded with EXPECT and the test runs
  // on.
  explicit Table(int kind) { EXPECT_EQ(rixaHash_init(&h, kind), 1); }
  ~Table() { rixaHash_deinit(&h); }
  std::vector<t_atom_long> keysInOrder() {
    std::vector<t_atom_long> out;
    // The lambda captures nothing, so it converts to a plain function pointer, and the result
    // vector travels through the user pointer instead. Keys are read as w_long whatever their
    // type, so this suits tables with long keys only.
    rixaHash_apply(&h, [](t_atom *k, t_atom *, void *u) { ((std::vector<t_atom_long> *)u)->push_back(k->a_w.w_long); },
                   &out);
    return out;
  }
};

TEST(RixaHash, InitialSizeByKind) {
  // The cast drops the fraction: 7 buckets give 5.25 and so 5, 101 give 75, and 1031 give 773.
  // Kind 0 starts at the same size as kind 2.
  for (auto [kind, buckets] : std::vector<std::pair<int, uint32_t>>{{1, 7}, {2, 101}, {3, 1031}, {0, 101}}) {
    Table t(kind);
    EXPECT_EQ(t.h.numBuckets, buckets) << "kind " << kind;
    EXPECT_EQ(t.h.growThreshold, (int32_t)(buckets * 0.75)) << "threshold is three quarters";
  }
}

TEST(RixaHash, GrowthThroughPrimesKeepsInsertionOrder) {
  Table t(1);
  std::vector<t_atom_long> expected;
  // At three quarters full, 2053 buckets give way to 4099 at 1539 entries. The next step would
  // come at 3074, so 3000 insertions end on the last prime listed here.
  const uint32_t primes[] = {7, 17, 31, 67, 127, 257, 521, 1031, 2053, 4099};
  size_t step = 0;
  for (t_atom_long i = 0; i < 3000; i++) {
    // 7919 and 100003 share no factor, so the 3000 keys are distinct. They also wrap round, as i =
    // 13 gives 102947 - 100003 = 2944, which makes insertion order differ from numeric order.
    t_atom k = longAtom(i * 7919 % 100003), v = longAtom(i);
    ASSERT_EQ(rixaHash_insert(&t.h, &k, &v), 0) << "new key";
    expected.push_back(k.a_w.w_long);
    if (i == 3) {
      EXPECT_EQ(t.h.numBuckets, 7u) << "4 entries stay below threshold 5";
    }
    if (i == 4) {
      EXPECT_EQ(t.h.numBuckets, 17u) << "the 5th entry grows to 17";
    }
    if (i == 11) {
      EXPECT_EQ(t.h.numBuckets, 31u) << "the 12th entry grows to 31";
    }
    while (step + 1 < std::size(primes) && t.h.numBuckets == primes[step + 1]) step++;
    // The loop above moves step on only when the size equals the next prime. A skipped or unlisted
    // size leaves step behind, and this check then fails.
    ASSERT_EQ(t.h.numBuckets, primes[step]) << "growth follows the prime list";
  }
  EXPECT_EQ(t.keysInOrder(), expected) << "walk order is insertion order after every growth";
  for (t_atom_long i = 0; i < 3000; i++) {
    t_atom k = longAtom(i * 7919 % 100003), v;
    ASSERT_EQ(rixaHash_get(&t.h, &k, &v), 1) << "every key still found after rehashing";
    EXPECT_EQ(v.a_w.w_long, i);
  }
}

TEST(RixaHash, ReplaceKeepsPositionReinsertMovesToEnd) {
  Table t(1);
  for (t_atom_long i = 1; i <= 3; i++) {
    t_atom k = longAtom(i), v = longAtom(i * 10);
    rixaHash_insert(&t.h, &k, &v);
  }
  t_atom k = longAtom(1), v = longAtom(99), out;
  EXPECT_EQ(rixaHash_insert(&t.h, &k, &v), 1) << "existing key reports replacement";
  EXPECT_EQ(t.keysInOrder(), (std::vector<t_atom_long>{1, 2, 3})) << "replacement keeps the position";
  ASSERT_EQ(rixaHash_get(&t.h, &k, &out), 1);
  EXPECT_EQ(out.a_w.w_long, 99);
  EXPECT_EQ(rixaHash_remove(&t.h, &k), 1);
  EXPECT_EQ(rixaHash_remove(&t.h, &k), 0) << "second remove finds nothing";
  rixaHash_insert(&t.h, &k, &v);
  EXPECT_EQ(t.keysInOrder(), (std::vector<t_atom_long>{2, 3, 1})) << "re-insertion goes to the end";
  // The replacement added nothing, and the one successful removal is balanced by the re-insertion.
  EXPECT_EQ(t.h.numEntries, 3);
}

TEST(RixaHash, KeyEquality) {
  // The pointers are static because Str keeps their addresses. abc and abc2 are separate
  // variables, so their keys differ in address even if the compiler stores the two literals once.
  static const char *abc = "abc", *abc2 = "abc", *abd = "abd", *empty = "";
  t_atom nothing1, nothing2, obj1, obj2, odd1, odd2;
  nothing1.a_type = nothing2.a_type = A_NOTHING;
  // The payloads differ on purpose: two A_NOTHING keys must be equal by type alone.
  nothing1.a_w.w_long = 1;
  nothing2.a_w.w_long = 2;
  atom_setobj(&obj1, (void *)&abc);
  atom_setobj(&obj2, (void *)&abd);
  // Type and payload are identical here, so the expected inequality can come only from the type
  // being one the table does not compare.
  odd1.a_type = odd2.a_type = A_GIMME;
  odd1.a_w.w_long = odd2.a_w.w_long = 5;
  struct Case {
    const char *what;
    t_atom a, b;
    int equal;
  } cases[] = {
      {"long 3 vs float 3.0", longAtom(3), floatAtom(3.0), 0},
      {"long 3 vs long 3", longAtom(3), longAtom(3), 1},
      {"float 2.0 vs 2.5 share a bucket but differ", floatAtom(2.0), floatAtom(2.5), 0},
      {"NaN never equals NaN", floatAtom(NAN), floatAtom(NAN), 0},
      {"negative floats by value", floatAtom(-1.5), floatAtom(-1.5), 1},
      {"negative floats differ", floatAtom(-1.5), floatAtom(-2.5), 0},
      {"same symbol", symAtom("x"), symAtom("x"), 1},
      {"different symbols", symAtom("x"), symAtom("y"), 0},
      {"strings compare by text", Str(&abc), Str(&abc2), 1},
      {"different strings", Str(&abc), Str(&abd), 0},
      {"empty string", Str(&empty), Str(&empty), 1},
      {"two nothings", nothing1, nothing2, 1},
      {"objects by pointer", obj1, obj1, 1},
      {"different objects", obj1, obj2, 0},
      {"other types never equal", odd1, odd2, 0},
      {"long 64-bit values beyond 32 bits", longAtom(1LL << 33), longAtom(0), 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(rixaHash_keysEqual(&c.a, &c.b), c.equal) << c.what;
  }

  // Index 2 is the row with 2.0 and 2.5, so a row added above it would break this check. Sharing a
  // hash while being unequal shows that lookup must compare keys and not just hashes.
  EXPECT_EQ(rixaHash_keyHash(&cases[2].a), rixaHash_keyHash(&cases[2].b)) << "2.0 and 2.5 truncate alike";
  t_atom neg = floatAtom(-7.0), nan = floatAtom(NAN), huge = floatAtom(1e12);
  EXPECT_EQ(rixaHash_keyHash(&neg), 0u) << "negative floats hash as 0";
  EXPECT_EQ(rixaHash_keyHash(&nan), 0u) << "NaN hashes as 0";
  EXPECT_EQ(rixaHash_keyHash(&huge), 4294967295u) << "floats past 2^32 saturate";
  t_atom e = Str(&empty), s = Str(&abc);
  EXPECT_EQ(rixaHash_keyHash(&e), 0u);
  // For "abc" the steps are 97, then 98 + 2 * 97 = 292, then 99 + 2 * 292 = 683. The empty string
  // above takes no step and stays at 0.
  EXPECT_EQ(rixaHash_keyHash(&s), (uint32_t)('c' + 2 * ('b' + 2 * 'a'))) << "h = c + 2h per character";

  // In a table: NaN keys and unknown types add a new entry on every insert.
  Table t(2);
  t_atom v = longAtom(0);
  EXPECT_EQ(rixaHash_insert(&t.h, &nan, &v), 0);
  EXPECT_EQ(rixaHash_insert(&t.h, &nan, &v), 0) << "NaN is never found again";
  EXPECT_EQ(rixaHash_insert(&t.h, &odd1, &v), 0);
  EXPECT_EQ(rixaHash_insert(&t.h, &odd1, &v), 0);
  t_atom three = longAtom(3), threeF = floatAtom(3.0), sA = Str(&abc), sB = Str(&abc2);
  EXPECT_EQ(rixaHash_insert(&t.h, &three, &v), 0);
  EXPECT_EQ(rixaHash_insert(&t.h, &threeF, &v), 0) << "3 and 3.0 are distinct keys";
  EXPECT_EQ(rixaHash_insert(&t.h, &sA, &v), 0);
  EXPECT_EQ(rixaHash_insert(&t.h, &sB, &v), 1) << "equal text at another address is the same key";
  // Two NaN entries, two A_GIMME entries, 3, 3.0 and one "abc" make seven; sB replaced the value
  // of sA.
  EXPECT_EQ(t.h.numEntries, 7);
}

TEST(RixaHash, ApplyMayRemoveTheEntryItVisits) {
  Table t(1);
  // Forty entries take the table past its first 7 buckets, so the removing walk runs over a table
  // that has already been rehashed.
  for (t_atom_long i = 0; i < 40; i++) {
    t_atom k = longAtom(i), v = longAtom(i);
    rixaHash_insert(&t.h, &k, &v);
  }
  struct Ctx {
    RixaHashSt *h;
    std::vector<t_atom_long> seen;
  } ctx{&t.h, {}};
  rixaHash_apply(&t.h,
                 [](t_atom *k, t_atom *, void *u) {
                   Ctx *c = (Ctx *)u;
                   c->seen.push_back(k->a_w.w_long);
                   // The key is copied before the call, so remove does not work with a key that
                   // lies in the entry it is taking out.
                   t_atom key = *k;
                   rixaHash_remove(c->h, &key);
                 },
                 &ctx);
  EXPECT_EQ(ctx.seen.size(), 40u) << "every entry visited exactly once";
  EXPECT_EQ(t.h.numEntries, 0) << "table empty afterwards";
  EXPECT_TRUE(t.keysInOrder().empty());
}

TEST(RixaHash, CopyMergeClear) {
  Table src(1), dst(2);
  for (t_atom_long i : {5, 6, 7}) {
    t_atom k = longAtom(i), v = longAtom(i);
    rixaHash_insert(&src.h, &k, &v);
  }
  // The values are negated so that the shared key 5 tells old from new: -5 here, 5 in src. Key 9
  // exists only in dst and must be gone after the copy.
  for (t_atom_long i : {9, 5}) {
    t_atom k = longAtom(i), v = longAtom(-i);
    rixaHash_insert(&dst.h, &k, &v);
  }
  EXPECT_EQ(rixaHash_copy(&src.h, &dst.h), 3);
  EXPECT_EQ(dst.keysInOrder(), (std::vector<t_atom_long>{5, 6, 7})) << "copy leaves exactly the source, in order";
  t_atom k = longAtom(5), v;
  rixaHash_get(&dst.h, &k, &v);
  EXPECT_EQ(v.a_w.w_long, 5) << "copied value, not the old one";

  Table merged(1);
  for (t_atom_long i : {7, 1}) {
    t_atom key = longAtom(i), val = longAtom(100);
    rixaHash_insert(&merged.h, &key, &val);
  }
  // The result counts the source entries handled, not the new ones: 7 is already present, so only
  // 5 and 6 are added.
  EXPECT_EQ(rixaHash_insertFromHash(&merged.h, &src.h), 3);
  EXPECT_EQ(merged.keysInOrder(), (std::vector<t_atom_long>{7, 1, 5, 6})) << "merge keeps existing positions";
  t_atom seven = longAtom(7);
  rixaHash_get(&merged.h, &seven, &v);
  EXPECT_EQ(v.a_w.w_long, 7) << "merge replaces values of equal keys";

  // Merging a table into itself changes nothing, also with keys that never compare equal.
  t_atom odd, nan = floatAtom(NAN), one = longAtom(1);
  odd.a_type = A_GIMME;
  odd.a_w.w_long = 3;
  rixaHash_insert(&merged.h, &odd, &one);
  rixaHash_insert(&merged.h, &nan, &one);
  // The A_GIMME and NaN keys never match themselves, so a plain walk-and-insert would append a
  // fresh copy of each, then meet those copies and go on. The result is still the entry count, 4 +
  // 2 = 6.
  EXPECT_EQ(rixaHash_insertFromHash(&merged.h, &merged.h), 6) << "self-merge ends";
  EXPECT_EQ(merged.h.numEntries, 6) << "and adds no entry";

  uint32_t buckets = merged.h.numBuckets;
  rixaHash_clear(&merged.h);
  EXPECT_EQ(merged.h.numEntries, 0);
  EXPECT_EQ(merged.h.numBuckets, buckets) << "clear keeps the bucket array";
  t_atom key = longAtom(42), val = longAtom(1);
  EXPECT_EQ(rixaHash_insert(&merged.h, &key, &val), 0) << "cleared table takes inserts without init";
  // With a null output pointer the call only reports whether the key is present.
  EXPECT_EQ(rixaHash_get(&merged.h, &key, nullptr), 1);
}

}  // namespace
