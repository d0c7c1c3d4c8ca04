// Stream id tables of a file (the 1IDS description of its streams) and time-position lists.
#include "sdif/sdif.h"

#include "SdifPrivate.h"

#include <cstdlib>

// Keeps the descriptions of a file's streams in a hash table keyed by stream number, and times
// with their positions in a list. Each table or list is a small wrapper around a generic
// container, created with the kill function of its entries. A put builds an entry first, then
// hands it to the container; when the container does not take it, the entry is freed here and null
// is returned. Stream entries hold their own copies of both texts.
SdifStreamIDP SdifCreateStreamID(SdifUInt4 number, const char* source, const char* treeWay) {
  SdifStreamIDP entry = static_cast<SdifStreamIDP>(malloc(sizeof(SdifStreamID)));
  if (!entry) {
    _SdifError(eAllocFail, "StreamID allocation");
    return nullptr;
  }
  entry->NumID = number;
  entry->Source = SdifDupStr(source);
  entry->TreeWay = SdifDupStr(treeWay);
  // Both copies are checked together: free does nothing on null, so whichever copy succeeded is
  // released whatever the other did.
  if (!entry->Source || !entry->TreeWay) {
    free(entry->Source);
    free(entry->TreeWay);
    free(entry);
    return nullptr;
  }
  return entry;
}

// Takes an untyped pointer because the hash table calls it as its kill function. A null record is
// reported and otherwise ignored.
void SdifKillStreamID(void* record) {
  SdifStreamIDP entry = static_cast<SdifStreamIDP>(record);
  if (!entry) {
    _SdifError(eFreeNull, "StreamID free");
    return;
  }
  free(entry->Source);
  free(entry->TreeWay);
  free(entry);
}

SdifStreamIDTableP SdifCreateStreamIDTable(SdifUInt4 hashSize) {
  SdifStreamIDTableP table = static_cast<SdifStreamIDTableP>(malloc(sizeof(SdifStreamIDTable)));
  if (!table) {
    _SdifError(eAllocFail, "StreamIDTable allocation");
    return nullptr;
  }
  table->SIDHT = SdifCreateHashTable(hashSize, eHashInt4, SdifKillStreamID);
  if (!table->SIDHT) {
    free(table);
    return nullptr;
  }
  return table;
}

void SdifKillStreamIDTable(SdifStreamIDTableP table) {
  if (!table) {
    _SdifError(eFreeNull, "StreamIDTable free");
    return;
  }
  // The entries go with the hash table, so pointers obtained from a get or put end here too.
  SdifKillHashTable(table->SIDHT);
  free(table);
}

// An existing entry of that number is kept and returned; the new one is not stored.
SdifStreamIDP SdifStreamIDTablePutSID(SdifStreamIDTableP table, SdifUInt4 number, const char* source,
                                      const char* treeWay) {
  SdifStreamIDP existing = SdifStreamIDTableGetSID(table, number);
  if (existing) return existing;
  SdifStreamIDP entry = SdifCreateStreamID(number, source, treeWay);
  if (!entry) return nullptr;
  // Whether the put worked is read from the entry count: with 3 entries before, 4 after means
  // stored and 3 means not. This holds only because the lookup above has ruled out an entry of the
  // same number.
  unsigned int before = table->SIDHT->NbOfData;
  SdifHashTablePutInt4(table->SIDHT, number, entry);
  if (table->SIDHT->NbOfData == before) {
    SdifKillStreamID(entry);
    return nullptr;
  }
  return entry;
}

SdifStreamIDP SdifStreamIDTableGetSID(SdifStreamIDTableP table, SdifUInt4 number) {
  return static_cast<SdifStreamIDP>(SdifHashTableSearchInt4(table->SIDHT, number));
}

SdifUInt4 SdifStreamIDTableGetNbData(SdifStreamIDTableP table) { return SdifHashTableGetNbData(table->SIDHT); }
SdifUInt4 SdifStreamIDEntryGetSID(SdifStreamIDP entry) { return entry->NumID; }
// The text belongs to the entry; callers must not free it or use it after the entry is killed.
const char* SdifStreamIDEntryGetSource(SdifStreamIDP entry) { return entry->Source; }
const char* SdifStreamIDEntryGetTreeWay(SdifStreamIDP entry) { return entry->TreeWay; }

// ---- time positions ----

SdifTimePositionP SdifCreateTimePosition(SdifFloat8 time, SdifInt4 position) {
  SdifTimePositionP entry = static_cast<SdifTimePositionP>(malloc(sizeof(SdifTimePosition)));
  if (!entry) {
    _SdifError(eAllocFail, "Create TimePosition");
    return nullptr;
  }
  entry->Time = time;
  entry->Pos = position;
  return entry;
}

void SdifKillTimePosition(void* entry) {
  if (!entry) {
    _SdifError(eFreeNull, "Kill TimePosition");
    return;
  }
  free(entry);
}

SdifTimePositionLP SdifCreateTimePositionL(void) {
  SdifTimePositionLP list = static_cast<SdifTimePositionLP>(malloc(sizeof(SdifTimePositionL)));
  if (!list) {
    _SdifError(eAllocFail, "TimePositionL allocation");
    return nullptr;
  }
  list->TimePosList = SdifCreateList(SdifKillTimePosition);
  if (!list->TimePosList) {
    free(list);
    return nullptr;
  }
  return list;
}

void SdifKillTimePositionL(SdifTimePositionLP list) {
  if (!list) {
    _SdifError(eFreeNull, "TimePositionL free");
    return;
  }
  SdifKillList(list->TimePosList);
  free(list);
}

// Success returns the list itself, not the new entry; null means that nothing was added.
SdifTimePositionLP SdifTimePositionLPutTail(SdifTimePositionLP list, SdifFloat8 time, SdifInt4 position) {
  SdifTimePositionP entry = SdifCreateTimePosition(time, position);
  if (!entry) return nullptr;
  // Until the list has accepted the entry it is still owned here, hence the kill on failure.
  if (!SdifListPutTail(list->TimePosList, entry)) {
    SdifKillTimePosition(entry);
    return nullptr;
  }
  return list;
}

SdifTimePositionP SdifTimePositionLGetTail(SdifTimePositionLP list) {
  return static_cast<SdifTimePositionP>(SdifListGetTail(list->TimePosList));
}
