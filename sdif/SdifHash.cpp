// Chained hash tables with a fixed bucket count and text or 32-bit integer keys.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "SdifPrivate.h"
#include "sdif/sdif.h"

SdifHashTableP SdifCreateHashTable(unsigned int bucketCount, SdifHashIndexTypeET keyKind, KillerFT killer) {
  if (bucketCount == 0) bucketCount = 1;
  SdifHashTableP table = static_cast<SdifHashTableP>(malloc(sizeof(SdifHashTable)));
  if (!table) {
    _SdifError(eAllocFail, "HashTable allocation");
    return nullptr;
  }
  table->Table = static_cast<SdifHashNP *>(calloc(bucketCount, sizeof(SdifHashNP)));
  if (!table->Table) {
    free(table);
    _SdifError(eAllocFail, "HashTable allocation");
    return nullptr;
  }
  table->HashSize = bucketCount;
  table->IndexType = keyKind;
  table->Killer = killer;
  table->NbOfData = 0;
  table->LastFold = nullptr;
  return table;
}

namespace {

// x % bucketCount for any 32-bit x by two multiplications with a reciprocal fixed per key (Lemire's
// fastmod), in place of a division per byte; bucketCount 1 gives a reciprocal of 0, and 0 as it must.
inline uint64_t reciprocalOf(unsigned int bucketCount) { return UINT64_MAX / bucketCount + 1; }

inline uint32_t foldByte(uint32_t h, char byte, uint64_t reciprocal, unsigned int bucketCount) {
  int32_t c = (int8_t)byte;  // bytes 128..255 count as negative
  const uint32_t x = h * 256u + (uint32_t)c;
  return (uint32_t)(((unsigned __int128)(reciprocal * x) * bucketCount) >> 64);
}

}  // namespace

unsigned int SdifHashChar(const char *text, unsigned int length, unsigned int bucketCount) {
  const uint64_t reciprocal = reciprocalOf(bucketCount);
  uint32_t h = 0;
  for (unsigned int i = 0; i < length; i++) h = foldByte(h, text[i], reciprocal, bucketCount);
  return h;
}

// The bucket is a fold over the key's bytes, each step a chain of multiplications: keys put one
// after another mostly share a long start ("Rixa.Track.MxColName.1", ".2", ...), so a put takes up
// the fold where its key parts from the last one put. Puts change the table and so are never
// concurrent with anything else on it; searches fold from the start and change nothing.
struct SdifHashFoldS {
  static constexpr unsigned int kBytes = 64;
  uint64_t Reciprocal;
  unsigned int Length;  // bytes of Key and State that hold the last key's start
  char Key[kBytes];
  uint32_t State[kBytes];  // the fold after Key[0..i]
};

namespace {

unsigned int bucketForPut(SdifHashTableP table, const char *text, unsigned int length) {
  SdifHashFoldS *fold = table->LastFold;
  if (!fold) {
    fold = static_cast<SdifHashFoldS *>(malloc(sizeof(SdifHashFoldS)));
    if (!fold) return SdifHashChar(text, length, table->HashSize);
    fold->Reciprocal = reciprocalOf(table->HashSize);
    fold->Length = 0;
    table->LastFold = fold;
  }
  const unsigned int common = length < fold->Length ? length : fold->Length;
  unsigned int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time; the lowest differing byte is the first that differs.
    for (; i + 8 <= common; i += 8) {
      uint64_t a, b;
      std::memcpy(&a, fold->Key + i, 8);
      std::memcpy(&b, text + i, 8);
      if (a != b) {
        i += (unsigned int)__builtin_ctzll(a ^ b) / 8;
        break;
      }
    }
  }
  while (i < common && fold->Key[i] == text[i]) i++;
  uint32_t h = i ? fold->State[i - 1] : 0;
  for (; i < length; i++) {
    h = foldByte(h, text[i], fold->Reciprocal, table->HashSize);
    if (i < SdifHashFoldS::kBytes) {
      fold->Key[i] = text[i];
      fold->State[i] = h;
    }
  }
  fold->Length = length < SdifHashFoldS::kBytes ? length : SdifHashFoldS::kBytes;
  return h;
}

// A text key's copy lives in the entry's own block (see SdifHashTablePutNewChar).
// A node lent by its owner (its key is not the copy that follows it) is the owner's to free, so that
// emptying the table never frees memory another record holds.
bool isLent(SdifHashTableP table, SdifHashNP entry) {
  return table->IndexType == eHashChar && entry->Index.Char != reinterpret_cast<char *>(entry + 1);
}

void killEntry(SdifHashTableP table, SdifHashNP entry) {
  if (table->Killer && entry->Data) table->Killer(entry->Data);
  if (!isLent(table, entry)) free(entry);
}

}  // namespace

SdifHashTableP SdifHashTablePutChar(SdifHashTableP table, const char *text, unsigned int length, void *data) {
  unsigned int bucket = bucketForPut(table, text, length);
  for (SdifHashNP e = table->Table[bucket]; e; e = e->Next)
    if (e->Data && e->KeyLength == length && memcmp(e->Index.Char, text, length) == 0) return table;
  return SdifHashTablePutNewChar(table, text, length, data);
}

SdifHashTableP SdifHashTablePutNewChar(SdifHashTableP table, const char *text, unsigned int length,
                                       void *data) {
  unsigned int bucket = bucketForPut(table, text, length);
  // One block for the entry and its key: tables of many entries are filled and freed often.
  SdifHashNP entry = static_cast<SdifHashNP>(malloc(sizeof(SdifHashN) + (length ? length : 1)));
  if (!entry) {
    _SdifError(eAllocFail, "HashTable entry allocation");
    return table;
  }
  entry->Index.Char = reinterpret_cast<char *>(entry + 1);
  memcpy(entry->Index.Char, text, length);
  entry->KeyLength = length;
  entry->Data = data;
  entry->Next = table->Table[bucket];
  table->Table[bucket] = entry;
  table->NbOfData++;
  return table;
}

// A lent node's key is not the copy after the node that SdifHashTablePutNewChar makes.
void SdifHashTableLinkLentChar(SdifHashTableP table, SdifHashNP node, const char *text, unsigned int length,
                               void *data) {
  unsigned int bucket = bucketForPut(table, text, length);
  node->Index.Char = const_cast<char *>(text);
  node->KeyLength = length;
  node->Data = data;
  node->Next = table->Table[bucket];
  table->Table[bucket] = node;
  table->NbOfData++;
}

void SdifHashTableForgetAll(SdifHashTableP table) {
  std::memset(table->Table, 0, table->HashSize * sizeof(SdifHashNP));
  table->NbOfData = 0;
}

void SdifHashTableUnlinkLent(SdifHashTableP table) {
  for (unsigned int b = 0; b < table->HashSize; b++)
    for (SdifHashNP *link = &table->Table[b]; *link;)
      if (isLent(table, *link)) {
        *link = (*link)->Next;
        table->NbOfData--;
      } else {
        link = &(*link)->Next;
      }
}

SdifHashTableP SdifHashTablePutInt4(SdifHashTableP table, SdifUInt4 key, void *data) {
  unsigned int bucket = key % table->HashSize;
  SdifHashNP *link = &table->Table[bucket];
  while (*link && (*link)->Index.Int4 <= key) {
    if ((*link)->Index.Int4 == key && (*link)->Data) return table;
    link = &(*link)->Next;
  }
  SdifHashNP entry = static_cast<SdifHashNP>(malloc(sizeof(SdifHashN)));
  if (!entry) {
    _SdifError(eAllocFail, "HashTable entry allocation");
    return table;
  }
  entry->Index.Int4 = key;
  entry->KeyLength = sizeof key;
  entry->Data = data;
  entry->Next = *link;
  *link = entry;
  table->NbOfData++;
  return table;
}

SdifHashTableP SdifHashTablePut(SdifHashTableP table, const void *keyAddress, unsigned int length,
                                void *data) {
  switch (table->IndexType) {
    case eHashChar:
      return SdifHashTablePutChar(table, static_cast<const char *>(keyAddress), length, data);
    case eHashInt4: {
      SdifUInt4 key;
      memcpy(&key, keyAddress, sizeof key);
      return SdifHashTablePutInt4(table, key, data);
    }
    default:
      return nullptr;
  }
}

void *SdifHashTableSearchChar(SdifHashTableP table, const char *text, unsigned int length) {
  unsigned int bucket = SdifHashChar(text, length, table->HashSize);
  for (SdifHashNP e = table->Table[bucket]; e; e = e->Next)
    if (e->KeyLength == length && memcmp(e->Index.Char, text, length) == 0) return e->Data;
  return nullptr;
}

void *SdifHashTableSearchInt4(SdifHashTableP table, SdifUInt4 key) {
  for (SdifHashNP e = table->Table[key % table->HashSize]; e; e = e->Next)
    if (e->Index.Int4 == key) return e->Data;
  return nullptr;
}

void *SdifHashTableSearch(SdifHashTableP table, const void *keyAddress, unsigned int length) {
  switch (table->IndexType) {
    case eHashChar:
      return SdifHashTableSearchChar(table, static_cast<const char *>(keyAddress), length);
    case eHashInt4: {
      SdifUInt4 key;
      memcpy(&key, keyAddress, sizeof key);
      return SdifHashTableSearchInt4(table, key);
    }
    default:
      return nullptr;
  }
}

unsigned int SdifHashTableGetNbData(SdifHashTableP table) { return table->NbOfData; }

void *SdifHashTableGetData(SdifHashTableP table, unsigned int bucket) {
  if (bucket >= table->HashSize || !table->Table[bucket]) return nullptr;
  return table->Table[bucket]->Data;
}

void SdifMakeEmptyHashTable(SdifHashTableP table) {
  if (!table) {
    _SdifError(eFreeNull, "HashTable free");
    return;
  }
  for (unsigned int b = 0; b < table->HashSize; b++) {
    SdifHashNP e = table->Table[b];
    while (e) {
      SdifHashNP next = e->Next;
      killEntry(table, e);
      e = next;
    }
    table->Table[b] = nullptr;
  }
  table->NbOfData = 0;
}

void SdifKillHashTable(SdifHashTableP table) {
  if (!table) {
    _SdifError(eFreeNull, "HashTable free");
    return;
  }
  SdifMakeEmptyHashTable(table);
  free(table->LastFold);
  free(table->Table);
  free(table);
}

// ---- iterators ----

SdifHashTableIteratorP SdifCreateHashTableIterator(SdifHashTableP table) {
  SdifHashTableIteratorP it = static_cast<SdifHashTableIteratorP>(calloc(1, sizeof(SdifHashTableIterator)));
  if (!it) {
    _SdifError(eAllocFail, "HashTableIterator allocation");
    return nullptr;
  }
  SdifHashTableIteratorInitLoop(it, table);
  return it;
}

void SdifKillHashTableIterator(SdifHashTableIteratorP iterator) { free(iterator); }

int SdifHashTableIteratorInitLoop(SdifHashTableIteratorP iterator, SdifHashTableP table) {
  iterator->HTable = table;
  iterator->BinIndex = 0;
  iterator->Entry = nullptr;
  if (!table) return 0;
  while (iterator->BinIndex < table->HashSize && !table->Table[iterator->BinIndex]) iterator->BinIndex++;
  if (iterator->BinIndex < table->HashSize) iterator->Entry = table->Table[iterator->BinIndex];
  return iterator->Entry != nullptr;
}

int SdifHashTableIteratorIsNext(SdifHashTableIteratorP iterator) { return iterator->Entry != nullptr; }

void *SdifHashTableIteratorGetNext(SdifHashTableIteratorP iterator) {
  SdifHashNP entry = iterator->Entry;
  if (!entry) return nullptr;
  iterator->Entry = entry->Next;
  if (!iterator->Entry) {
    SdifHashTableP table = iterator->HTable;
    for (iterator->BinIndex++; iterator->BinIndex < table->HashSize; iterator->BinIndex++)
      if (table->Table[iterator->BinIndex]) {
        iterator->Entry = table->Table[iterator->BinIndex];
        break;
      }
  }
  return entry->Data;
}
