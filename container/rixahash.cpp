// The atom-keyed hash table: bucket chains for lookup, an order list for walks, copies and merges.
#include "rixahash.h"

#include <cmath>
#include <cstring>

namespace {

const uint32_t primesSuite[] = {7,      17,      31,      67,      127,      257,      521,     1031,
                                2053,   4099,    8191,    16411,   32771,    65537,    131071,  262147,
                                524287, 1048583, 2097169, 4194319, 8388617,  16777259, 33554467};
const int numPrimes = sizeof(primesSuite) / sizeof(primesSuite[0]);

// Null at either level reads as "", so hashing and comparing follow no null pointer, and such a
// key equals one for an empty string.
const char *stringOf(const t_atom *a) {
  const char *const *ref = (const char *const *)a->a_w.w_obj;
  return (ref && *ref) ? *ref : "";
}

RixaHashEntrySt **allocBuckets(uint32_t n) {
  return (RixaHashEntrySt **)sysmem_newptrclear((long)n * (long)sizeof(RixaHashEntrySt *));
}

RixaHashEntrySt *find(const RixaHashSt *table, const t_atom *key) {
  // This also keeps the modulo below from dividing by zero, as numBuckets is 0 when there is no
  // bucket array.
  if (!table->buckets) return nullptr;
  RixaHashEntrySt *e = table->buckets[rixaHash_keyHash(key) % table->numBuckets];
  for (; e; e = e->nextInBucket)
    if (rixaHash_keysEqual(&e->key, key)) return e;
  return nullptr;
}

// Relinks the existing entries into a larger bucket array; the order list is untouched, so walks
// keep their order.
void grow(RixaHashSt *table) {
  uint32_t count = 33554467;
  int32_t threshold = 25165850;
  // From 101 buckets this stops at 127, and 127 * 0.75 = 95.25 gives a threshold of 95.
  for (int i = 0; i < numPrimes; i++)
    if (primesSuite[i] > table->numBuckets) {
      count = primesSuite[i];
      threshold = (int32_t)(count * 0.75);
      break;
    }
  if (count == table->numBuckets) {  // at the last prime: rehashing into the same size gains nothing
    table->growThreshold = threshold;
    return;
  }
  RixaHashEntrySt **nb = allocBuckets(count);
  if (!nb) return;  // keep the old chains: slower, still correct
  for (uint32_t b = 0; b < table->numBuckets; b++) {
    RixaHashEntrySt *e = table->buckets[b];
    while (e) {
      RixaHashEntrySt *next = e->nextInBucket;
      uint32_t h = rixaHash_keyHash(&e->key) % count;
      e->nextInBucket = nb[h];
      nb[h] = e;
      e = next;
    }
  }
  sysmem_freeptr(table->buckets);
  table->buckets = nb;
  table->numBuckets = count;
  table->growThreshold = threshold;
}

// The entry must be in this table, as the chain walk has no end check. Walking by pointer to link
// lets a bucket's first entry go like any other; the sentinels do the same for the order list.
void unlinkEntry(RixaHashSt *table, RixaHashEntrySt *e) {
  RixaHashEntrySt **p = &table->buckets[rixaHash_keyHash(&e->key) % table->numBuckets];
  while (*p != e) p = &(*p)->nextInBucket;
  *p = e->nextInBucket;
  e->prevInOrder->nextInOrder = e->nextInOrder;
  e->nextInOrder->prevInOrder = e->prevInOrder;
  table->numEntries--;
  sysmem_freeptr(e);
}

}  // namespace

// Keys that compare equal must hash equal, or find() would search the wrong chain. Unequal keys
// may share a hash, as rixaHash_keysEqual tells them apart: floats 2.5 and 2.9 both give 2.
uint32_t rixaHash_keyHash(const t_atom *key) {
  switch (key->a_type) {
  case A_LONG: return (uint32_t)key->a_w.w_long;
  case A_FLOAT: {
    double v = key->a_w.w_float;
    if (!(v > 0)) return 0;  // negative and NaN
    // Converting a double beyond the range of uint32_t is undefined, so all larger values share
    // the top hash.
    if (v >= 4294967296.0) return 4294967295u;
    return (uint32_t)v;
  }
  case A_SYM: return (uint32_t)((uintptr_t)key->a_w.w_sym >> 3);
  case A_OBJ: return (uint32_t)((uintptr_t)key->a_w.w_obj >> 3);
  case RIXA_HASH_STRING_REF: {
    uint32_t h = 0;
    // The text is hashed, not the pointer, so it must not change while its key is in a table. "ab"
    // gives 97, then 98 + 2 * 97 = 292.
    for (const char *s = stringOf(key); *s; s++) h = (uint32_t)(int32_t)(signed char)*s + 2u * h;
    return h;
  }
  default: return 0;
  }
}

int rixaHash_keysEqual(const t_atom *a, const t_atom *b) {
  // Long 1 and float 1.0 stay separate keys, though both hash to 1.
  if (a->a_type != b->a_type) return 0;
  switch (a->a_type) {
  case A_NOTHING: return 1;
  case A_LONG: return a->a_w.w_long == b->a_w.w_long;
  case A_FLOAT: return a->a_w.w_float == b->a_w.w_float;
  case A_SYM: return a->a_w.w_sym == b->a_w.w_sym;
  case A_OBJ: return a->a_w.w_obj == b->a_w.w_obj;
  case RIXA_HASH_STRING_REF: return std::strcmp(stringOf(a), stringOf(b)) == 0;
  default: return 0;
  }
}

int rixaHash_init(RixaHashSt *table, int kind) {
  uint32_t n = kind == 1 ? 7 : kind == 3 ? 1031 : 101;
  table->numEntries = 0;
  table->first.nextInOrder = &table->last;
  table->first.prevInOrder = nullptr;
  table->last.prevInOrder = &table->first;
  table->last.nextInOrder = nullptr;
  table->buckets = allocBuckets(n);
  table->numBuckets = table->buckets ? n : 0;
  table->growThreshold = (int32_t)(table->numBuckets * 0.75);
  return table->buckets ? 1 : 0;
}

int rixaHash_insert(RixaHashSt *table, const t_atom *key, const t_atom *value) {
  if (!table->buckets) return -1;
  if (RixaHashEntrySt *e = find(table, key)) {
    // Only the value changes: the entry keeps its stored key and its place in the order.
    e->value = *value;
    return 1;
  }
  RixaHashEntrySt *e = (RixaHashEntrySt *)sysmem_newptr(sizeof(RixaHashEntrySt));
  if (!e) return -1;
  e->key = *key;
  e->value = *value;
  e->nextInBucket = nullptr;
  RixaHashEntrySt **p = &table->buckets[rixaHash_keyHash(key) % table->numBuckets];
  while (*p) p = &(*p)->nextInBucket;
  *p = e;
  e->prevInOrder = table->last.prevInOrder;
  e->nextInOrder = &table->last;
  e->prevInOrder->nextInOrder = e;
  table->last.prevInOrder = e;
  // Checked once the entry is linked, so grow() rehashes it with the rest. With 7 buckets the
  // threshold is 5, so the fifth entry moves the table to 17.
  if (++table->numEntries >= table->growThreshold) grow(table);
  return 0;
}

int rixaHash_get(const RixaHashSt *table, const t_atom *key, t_atom *value) {
  const RixaHashEntrySt *e = find(table, key);
  if (!e) return 0;
  if (value) *value = e->value;
  return 1;
}

int rixaHash_remove(RixaHashSt *table, const t_atom *key) {
  RixaHashEntrySt *e = find(table, key);
  if (!e) return 0;
  unlinkEntry(table, e);
  return 1;
}

void rixaHash_apply(RixaHashSt *table, RixaHashApplyFn fn, void *user) {
  RixaHashEntrySt *e = table->first.nextInOrder;
  while (e != &table->last) {
    // Read before the call, as fn may free e; the callback must leave the following entry in
    // place.
    RixaHashEntrySt *next = e->nextInOrder;
    fn(&e->key, &e->value, user);
    e = next;
  }
}

void rixaHash_clear(RixaHashSt *table) {
  RixaHashEntrySt *e = table->first.nextInOrder;
  while (e != &table->last) {
    RixaHashEntrySt *next = e->nextInOrder;
    sysmem_freeptr(e);
    e = next;
  }
  // The entries were freed without unlinking, so the bucket heads would still point at them.
  if (table->buckets) std::memset(table->buckets, 0, sizeof(RixaHashEntrySt *) * table->numBuckets);
  table->first.nextInOrder = &table->last;
  table->last.prevInOrder = &table->first;
  table->numEntries = 0;
}

int rixaHash_insertFromHash(RixaHashSt *dst, const RixaHashSt *src) {
  // Into itself every key is already there, except keys that never compare equal, which would
  // be appended behind the walk for ever.
  if (dst == src) return src->numEntries;
  int n = 0;
  for (const RixaHashEntrySt *e = src->first.nextInOrder; e != &src->last; e = e->nextInOrder) {
    if (rixaHash_insert(dst, &e->key, &e->value) < 0) return -1;
    n++;
  }
  // Counts the entries walked, so keys dst already held, whose values were replaced, are included.
  return n;
}

int rixaHash_copy(const RixaHashSt *src, RixaHashSt *dst) {
  // Without this, clearing dst would empty the source.
  if (src == dst) return src->numEntries;
  rixaHash_clear(dst);
  return rixaHash_insertFromHash(dst, src);
}

void rixaHash_deinit(RixaHashSt *table) {
  rixaHash_clear(table);
  sysmem_freeptr(table->buckets);
  // With null buckets, find() and rixaHash_insert return early instead of touching freed memory.
  table->buckets = nullptr;
  table->numBuckets = 0;
  table->growThreshold = 0;
}
