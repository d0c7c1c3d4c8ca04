// Name-value tables of a file: entries by name, tables by number, the current table.
#include <cstdlib>
#include <cstring>
#include <memory_resource>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SdifPrivate.h"
#include "sdif/SdifFGet.h"
#include "sdif/sdif.h"

namespace {

// The bytes of an entry followed by copies of its two texts (with their ends).
// An entry's two texts with their lengths (terminators counted), measured once.
struct EntryTexts {
  const char *name;
  const char *value;
  size_t nameBytes;
  size_t valueBytes;
  EntryTexts(const char *n, const char *v)
      : name(n ? n : ""), value(v ? v : ""), nameBytes(strlen(name) + 1), valueBytes(strlen(value) + 1) {}
  size_t entryBytes() const { return sizeof(SdifNameValue) + nameBytes + valueBytes; }
};

// An entry made at `at` (entryBytes() of room), its texts copied right after it.
SdifNameValueP placeEntry(void *at, const EntryTexts &texts) {
  SdifNameValueP entry = static_cast<SdifNameValueP>(at);
  entry->Name = reinterpret_cast<char *>(entry + 1);
  entry->Value = entry->Name + texts.nameBytes;
  memcpy(entry->Name, texts.name, texts.nameBytes);
  memcpy(entry->Value, texts.value, texts.valueBytes);
  return entry;
}

}  // namespace

// The entry and its two texts share one block, freed as one.
SdifNameValueP SdifCreateNameValue(const char *name, const char *value) {
  const EntryTexts texts(name, value);
  void *block = malloc(texts.entryBytes());
  if (!block) {
    _SdifError(eAllocFail, "NameValue allocation");
    return nullptr;
  }
  return placeEntry(block, texts);
}

void SdifKillNameValue(void *record) {
  if (!record) {
    _SdifError(eFreeNull, "NameValue free");
    return;
  }
  free(record);
}

const char *SdifNameValueGetName(SdifNameValueP entry) { return entry->Name; }
const char *SdifNameValueGetValue(SdifNameValueP entry) { return entry->Value; }

// ---- tables ----

// A table's entries with their texts, and the index's nodes, come from one arena freed with the
// table: a table may hold thousands of entries, each a few bytes, and is freed whole.
struct SdifNameIndexS {
  std::pmr::monotonic_buffer_resource arena;
  std::pmr::unordered_map<std::string_view, SdifNameValueP> byName{&arena};  // views of the entries' names
  // Entries put as new names and not yet in byName: a writer that makes thousands of names it knows
  // to be new never pays for the index unless somebody looks a name up.
  std::vector<SdifNameValueP> unindexed;
  size_t entries() const { return byName.size() + unindexed.size(); }
  void indexAll() {
    for (SdifNameValueP entry : unindexed) byName.emplace(entry->Name, entry);
    unindexed.clear();
  }
};

namespace {

// An entry, its texts and its node of the written-order hash table in one block of the table's
// arena; throws std::bad_alloc when it cannot be had.
SdifNameValueP createInArena(SdifNameIndexS *index, const EntryTexts &texts, SdifHashNP *node) {
  static_assert(alignof(SdifHashN) >= alignof(SdifNameValue), "the entry follows the node");
  void *block = index->arena.allocate(sizeof(SdifHashN) + texts.entryBytes(), alignof(SdifHashN));
  *node = static_cast<SdifHashNP>(block);
  return placeEntry(*node + 1, texts);
}

}  // namespace

SdifNameValueTableP SdifCreateNameValueTable(SdifUInt4 streamId, SdifUInt4 hashSize, SdifUInt4 number) {
  SdifNameValueTableP table = static_cast<SdifNameValueTableP>(malloc(sizeof(SdifNameValueTable)));
  if (!table) {
    _SdifError(eAllocFail, "NameValueTable allocation");
    return nullptr;
  }
  // The entries belong to the index's arena: the hash table only points at them.
  table->NVHT = SdifCreateHashTable(hashSize, eHashChar, nullptr);
  if (!table->NVHT) {
    free(table);
    return nullptr;
  }
  table->NameIndex = new (std::nothrow) SdifNameIndexS;
  if (!table->NameIndex) {
    SdifKillHashTable(table->NVHT);
    free(table);
    _SdifError(eAllocFail, "NameValueTable allocation");
    return nullptr;
  }
  table->NumTable = number;
  table->StreamID = streamId;
  return table;
}

void SdifKillNameValueTable(void *record) {
  SdifNameValueTableP table = static_cast<SdifNameValueTableP>(record);
  if (!table) {
    _SdifError(eFreeNull, "NameValueTable free");
    return;
  }
  // Every lent node is the arena's; when the hash table holds nothing else (as always, unless a
  // caller put into it directly) its chains are dropped whole rather than walked node by node.
  if (SdifHashTableGetNbData(table->NVHT) == table->NameIndex->entries())
    SdifHashTableForgetAll(table->NVHT);
  else
    SdifHashTableUnlinkLent(table->NVHT);
  SdifKillHashTable(table->NVHT);
  delete table->NameIndex;
  free(table);
}

SdifNameValueP SdifNameValueTableGetNV(SdifNameValueTableP table, const char *name) {
  try {
    table->NameIndex->indexAll();
  } catch (const std::bad_alloc &) {
    _SdifError(eAllocFail, "NameValue index");
    return nullptr;
  }
  const auto found = table->NameIndex->byName.find(name);
  return found == table->NameIndex->byName.end() ? nullptr : found->second;
}

// The first value of a name wins: a repeated name stores nothing and gives the kept entry.
SdifNameValueP SdifNameValueTablePutNV(SdifNameValueTableP table, const char *name, const char *value) {
  const EntryTexts texts(name, value);
  SdifNameValueP entry;
  SdifHashNP node;
  try {
    // The entry is made first so that one look-up both checks and inserts its name; a repeated
    // name (rare) leaves its few bytes unused in the arena.
    table->NameIndex->indexAll();
    entry = createInArena(table->NameIndex, texts, &node);
    const auto placed = table->NameIndex->byName.emplace(entry->Name, entry);
    if (!placed.second) return placed.first->second;
  } catch (const std::bad_alloc &) {
    _SdifError(eAllocFail, "NameValue allocation");
    return nullptr;
  }
  SdifHashTableLinkLentChar(table->NVHT, node, entry->Name, (unsigned int)texts.nameBytes, entry);
  return entry;
}

SdifNameValueP SdifNameValueTablePutNewNV(SdifNameValueTableP table, const char *name, const char *value) {
  const EntryTexts texts(name, value);
  SdifNameValueP entry;
  SdifHashNP node;
  try {
    entry = createInArena(table->NameIndex, texts, &node);
    table->NameIndex->unindexed.push_back(entry);
  } catch (const std::bad_alloc &) {
    _SdifError(eAllocFail, "NameValue allocation");
    return nullptr;
  }
  SdifHashTableLinkLentChar(table->NVHT, node, entry->Name, (unsigned int)texts.nameBytes, entry);
  return entry;
}

SdifUInt4 SdifNameValueTableGetNumTable(SdifNameValueTableP table) { return table->NumTable; }
SdifUInt4 SdifNameValueTableGetStreamID(SdifNameValueTableP table) { return table->StreamID; }
SdifHashTableP SdifNameValueTableGetHashTable(SdifNameValueTableP table) { return table->NVHT; }

// ---- lists of tables ----

SdifNameValuesLP SdifCreateNameValuesL(SdifUInt4 hashSize) {
  SdifNameValuesLP list = static_cast<SdifNameValuesLP>(malloc(sizeof(SdifNameValuesL)));
  if (!list) {
    _SdifError(eAllocFail, "NameValues List allocation");
    return nullptr;
  }
  list->NVTList = SdifCreateList(SdifKillNameValueTable);
  if (!list->NVTList) {
    free(list);
    return nullptr;
  }
  list->CurrNVT = nullptr;
  list->HashSize = hashSize;
  return list;
}

void SdifKillNameValuesL(SdifNameValuesLP list) {
  if (!list) {
    _SdifError(eFreeNull, "NameValues List free");
    return;
  }
  SdifKillList(list->NVTList);
  free(list);
}

SdifNameValuesLP SdifNameValuesLNewTable(SdifNameValuesLP list, SdifUInt4 streamId) {
  SdifNameValueTableP table =
      SdifCreateNameValueTable(streamId, list->HashSize, SdifListGetNbData(list->NVTList) + 1);
  if (!table) return nullptr;
  if (!SdifListPutTail(list->NVTList, table)) {
    SdifKillNameValueTable(table);
    return nullptr;
  }
  list->CurrNVT = table;
  return list;
}

SdifNameValueTableP SdifNameValuesLSetCurrNVT(SdifNameValuesLP list, SdifUInt4 number) {
  SdifListP tables = list->NVTList;
  if (number > SdifListGetNbData(tables)) {
    _SdifError(eArrayPosition, "SdifNameValuesLSetCurrNVT: name table size exeeded");
    list->CurrNVT = nullptr;
    return nullptr;
  }
  SdifListNP start = tables->Head;
  if (tables->Curr && static_cast<SdifNameValueTableP>(tables->Curr->Data)->NumTable <= number)
    start = tables->Curr;
  for (SdifListNP node = start; node; node = node->Next) {
    SdifNameValueTableP table = static_cast<SdifNameValueTableP>(node->Data);
    if (table->NumTable == number) {
      tables->Curr = node;
      list->CurrNVT = table;
      break;
    }
  }
  return list->CurrNVT;
}

SdifNameValuesLP SdifNameValuesLKillCurrNVT(SdifNameValuesLP list) {
  SdifListP tables = list->NVTList;
  if (tables->Curr && tables->Curr->Data == list->CurrNVT) list->CurrNVT = nullptr;
  SdifKillListCurr(tables);
  return list;
}

int SdifNameValuesLIsNotEmpty(SdifNameValuesLP list) {
  for (SdifListNP node = list->NVTList->Head; node; node = node->Next)
    if (SdifHashTableGetNbData(static_cast<SdifNameValueTableP>(node->Data)->NVHT) > 0) return 1;
  return 0;
}

SdifListP SdifNameValueTableList(SdifNameValuesLP list) { return list->NVTList; }

SdifNameValueP SdifNameValuesLGet(SdifNameValuesLP list, const char *name) {
  for (SdifListNP node = list->NVTList->Head; node; node = node->Next) {
    SdifNameValueP entry = SdifNameValueTableGetNV(static_cast<SdifNameValueTableP>(node->Data), name);
    if (entry) return entry;
  }
  return nullptr;
}

SdifNameValueP SdifNameValuesLGetCurrNVT(SdifNameValuesLP list, const char *name) {
  return list->CurrNVT ? SdifNameValueTableGetNV(list->CurrNVT, name) : nullptr;
}

SdifNameValueP SdifNameValuesLPutCurrNVT(SdifNameValuesLP list, const char *name, const char *value) {
  return list->CurrNVT ? SdifNameValueTablePutNV(list->CurrNVT, name, value) : nullptr;
}

SdifNameValueP SdifNameValuesLPutCurrNVTTranslate(SdifNameValuesLP list, const char *name,
                                                  const char *value) {
  char *n = SdifDupStr(name);
  char *v = SdifDupStr(value);
  SdifNameValueP entry = nullptr;
  if (n && v) entry = SdifNameValuesLPutCurrNVT(list, SdifStringToNV(n), SdifStringToNV(v));
  free(n);
  free(v);
  return entry;
}
