// The atom-keyed hash table: chained buckets plus an insertion-order list that every walk follows.
#pragma once

#include <stdint.h>

#include "host/host.h"

// Key type for strings held by reference: the atom's object word points at a word that holds a
// pointer to a NUL-terminated string. The table compares such keys by text.
enum { RIXA_HASH_STRING_REF = 99 };

// One entry, allocated on its own; owned by its table.
typedef struct RixaHashEntrySt {
  t_atom key;
  t_atom value;
  struct RixaHashEntrySt *nextInBucket;
  struct RixaHashEntrySt *nextInOrder;
  struct RixaHashEntrySt *prevInOrder;
} RixaHashEntrySt;

// Owns its bucket array and entries (atoms own no memory). first/last are embedded sentinels of
// the order list, so a table must not be moved or copied bytewise once initialised.
// Invariants: numBuckets is a prime of the growth list; growThreshold == (int)(numBuckets * 0.75);
// every entry is on exactly one bucket chain and on the order list. Not locked: the record that
// embeds the table says which lock guards it.
typedef struct RixaHashSt {
  uint32_t numBuckets;
  int32_t numEntries;
  int32_t growThreshold;
  RixaHashEntrySt **buckets;
  RixaHashEntrySt first;  // only nextInOrder is used
  RixaHashEntrySt last;   // only prevInOrder is used
} RixaHashSt;

// Walk callback: key and value of one entry; may remove the entry it is given.
typedef void (*RixaHashApplyFn)(t_atom *key, t_atom *value, void *user);

// Kind 1: 7 buckets, kind 3: 1031, any other: 101. Returns 1, or 0 when the bucket array cannot
// be allocated (the table is then empty with no buckets and must not be used).
int rixaHash_init(RixaHashSt *table, int kind);
// Returns 1 when an equal key was present (value replaced in place), 0 for a new entry,
// -1 when the new entry cannot be allocated (table unchanged).
int rixaHash_insert(RixaHashSt *table, const t_atom *key, const t_atom *value);
// 1 and the value copied to *value (when not null) when present, else 0.
int rixaHash_get(const RixaHashSt *table, const t_atom *key, t_atom *value);
// 1 when the key was present and its entry is freed, else 0.
int rixaHash_remove(RixaHashSt *table, const t_atom *key);
// Calls fn for every entry, oldest first.
void rixaHash_apply(RixaHashSt *table, RixaHashApplyFn fn, void *user);
// Frees every entry; bucket count and threshold stay.
void rixaHash_clear(RixaHashSt *table);
// Clears dst, then inserts every entry of src in order. Returns the entries copied, -1 when memory
// runs out (dst then holds a prefix of src).
int rixaHash_copy(const RixaHashSt *src, RixaHashSt *dst);
// Inserts every entry of src in order into dst. Returns the entries inserted, -1 on failure.
int rixaHash_insertFromHash(RixaHashSt *dst, const RixaHashSt *src);
// Clears the table and frees its bucket array.
void rixaHash_deinit(RixaHashSt *table);

// Bucket-independent key hash (before the modulo) and key equality, exposed for tests and for
// code that builds its own keyed tables.
uint32_t rixaHash_keyHash(const t_atom *key);
int rixaHash_keysEqual(const t_atom *a, const t_atom *b);
