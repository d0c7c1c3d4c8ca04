// Singly linked lists whose nodes come from a per-thread stock of node blocks.
#include "sdif/sdif.h"

#include "SdifPrivate.h"

#include <cstdlib>

// ---- node stock ----

SdifListNStockP SdifListNodeStock(void) {
  // The stock belongs to the calling thread. Null means that its globals were not available, so
  // callers test the result.
  SdifGlobals* g = GetSdifGlobals();
  return g ? &g->nodestock : nullptr;
}

// Slot 0 of each block links to the previous block and is never handed out, so a size below 2 is
// raised to 2: one link and one usable node. Nothing is freed here, so a stock that still owns
// blocks must be emptied first.
void SdifInitListNStock(SdifListNStockP stock, unsigned int nodesPerBlock) {
  stock->StockList = nullptr;
  stock->SizeOfOneStock = nodesPerBlock < 2 ? 2 : nodesPerBlock;
  stock->NbStock = 0;
  stock->NbNodesUsedInCurrStock = 0;
  stock->Trash = nullptr;
}

void SdifInitListNodeStock(unsigned int nodesPerBlock) {
  SdifListNStockP stock = SdifListNodeStock();
  if (stock) SdifInitListNStock(stock, nodesPerBlock);
}

// On failure the stock is left untouched, which is how SdifGetNewNodeFromStock notices that no
// block was added.
void SdifNewStock(SdifListNStockP stock) {
  SdifListNP block = static_cast<SdifListNP>(calloc(stock->SizeOfOneStock, sizeof(SdifListNode)));
  if (!block) {
    _SdifError(eAllocFail, "ListNode block allocation");
    return;
  }
  block[0].Next = stock->StockList;
  stock->StockList = block;
  stock->NbStock++;
  stock->NbNodesUsedInCurrStock = 1;
}

SdifListNP SdifGetNewNodeFromTrash(SdifListNStockP stock) {
  SdifListNP node = stock->Trash;
  if (node) stock->Trash = node->Next;
  return node;
}

// Next is reused for the trash chain, so a caller walking a list must read the successor before
// this call.
SdifListNP SdifPutNodeInTrash(SdifListNStockP stock, SdifListNP node) {
  node->Next = stock->Trash;
  node->Data = nullptr;
  stock->Trash = node;
  return node;
}

// With blocks of 4, slots 1, 2 and 3 are handed out; the count is then 4, so the next request adds
// a block and takes its slot 1.
SdifListNP SdifGetNewNodeFromStock(SdifListNStockP stock) {
  if (!stock->StockList || stock->NbNodesUsedInCurrStock >= stock->SizeOfOneStock) {
    SdifListNP before = stock->StockList;
    SdifNewStock(stock);
    if (stock->StockList == before) return nullptr;
  }
  return &stock->StockList[stock->NbNodesUsedInCurrStock++];
}

SdifListNP SdifGetNewNode(SdifListNStockP stock) {
  return stock->Trash ? SdifGetNewNodeFromTrash(stock) : SdifGetNewNodeFromStock(stock);
}

SdifListNP SdifCreateListNode(SdifListNP next, void* data) {
  SdifListNStockP stock = SdifListNodeStock();
  SdifListNP node = stock ? SdifGetNewNode(stock) : nullptr;
  if (!node) return nullptr;
  // Both fields are set because a node from the trash still carries its trash link.
  node->Next = next;
  node->Data = data;
  return node;
}

// Returns the successor, read before the node is recycled, so that SdifMakeEmptyList can loop on
// the result.
SdifListNP SdifKillListNode(SdifListNP node, KillerFT killer) {
  SdifListNP next = node->Next;
  if (killer && node->Data) killer(node->Data);
  SdifListNStockP stock = SdifListNodeStock();
  if (stock) SdifPutNodeInTrash(stock, node);
  return next;
}

SdifListNP SdifKillListNStock(SdifListNP block) {
  SdifListNP previous = block[0].Next;
  free(block);
  return previous;
}

// Frees whole blocks, including nodes still linked into lists, so no list built from this stock
// may be used afterwards. SizeOfOneStock survives, so the stock can grow again.
void SdifListNStockMakeEmpty(SdifListNStockP stock) {
  SdifListNP block = stock->StockList;
  while (block) block = SdifKillListNStock(block);
  stock->StockList = nullptr;
  stock->NbStock = 0;
  stock->NbNodesUsedInCurrStock = 0;
  stock->Trash = nullptr;
}

void SdifDrainListNodeStock(void) {
  SdifListNStockP stock = SdifListNodeStock();
  if (stock) SdifListNStockMakeEmpty(stock);
}

// ---- lists ----

SdifListP SdifCreateList(KillerFT killer) {
  SdifListP list = static_cast<SdifListP>(malloc(sizeof(SdifList)));
  if (!list) {
    _SdifError(eAllocFail, "List allocation");
    return nullptr;
  }
  list->Head = list->Tail = list->Curr = nullptr;
  // With a null killer, removing an element recycles its node and leaves the data alone.
  list->Killer = killer;
  list->NbData = 0;
  return list;
}

SdifListP SdifMakeEmptyList(SdifListP list) {
  if (!list) {
    _SdifError(eFreeNull, "KillList");
    return nullptr;
  }
  SdifListNP node = list->Head;
  while (node) node = SdifKillListNode(node, list->Killer);
  list->Head = list->Tail = list->Curr = nullptr;
  list->NbData = 0;
  return list;
}

// The result is null on both paths, so a caller can clear its variable with list =
// SdifKillList(list).
SdifListP SdifKillList(SdifListP list) {
  if (!SdifMakeEmptyList(list)) return nullptr;
  free(list);
  return nullptr;
}

SdifListP SdifKillListHead(SdifListP list) {
  if (!list || !list->Head) {
    _SdifError(eFreeNull, "KillListHead");
    return list;
  }
  SdifListNP head = list->Head;
  // A cursor on the dying node goes back to before the first element: in A, B, C with the cursor
  // on A, the next SdifListGetNext returns B.
  if (list->Curr == head) list->Curr = nullptr;
  if (list->Tail == head) list->Tail = nullptr;
  list->Head = SdifKillListNode(head, list->Killer);
  list->NbData--;
  return list;
}

// The cursor moves to the successor. In A, B, C with the cursor on A, removal leaves it on B, to
// be read with SdifListGetCurr; SdifListGetNext would go on to C.
SdifListP SdifKillListCurr(SdifListP list) {
  if (!list || !list->Curr) {
    _SdifError(eFreeNull, "KillListCurr");
    return list;
  }
  SdifListNP curr = list->Curr;
  SdifListNP previous = nullptr;
  if (list->Head != curr) {
    // Links run one way, so the predecessor has to be searched for from the head.
    previous = list->Head;
    while (previous && previous->Next != curr) previous = previous->Next;
    if (!previous) return list;  // cursor not in this list: nothing to remove
  }
  SdifListNP next = curr->Next;
  if (previous)
    previous->Next = next;
  else
    list->Head = next;
  if (list->Tail == curr) list->Tail = previous;
  SdifKillListNode(curr, list->Killer);
  list->NbData--;
  list->Curr = next;
  return list;
}

// Returns null, with the list unchanged, when no node can be had.
SdifListP SdifListPutTail(SdifListP list, void* data) {
  SdifListNP node = SdifCreateListNode(nullptr, data);
  if (!node) return nullptr;
  if (list->Tail)
    list->Tail->Next = node;
  else
    list->Head = node;
  list->Tail = node;
  list->NbData++;
  return list;
}

SdifListP SdifListPutHead(SdifListP list, void* data) {
  SdifListNP node = SdifCreateListNode(list->Head, data);
  if (!node) return nullptr;
  list->Head = node;
  if (!list->Tail) list->Tail = node;
  list->NbData++;
  return list;
}

// Copies the data pointers, not what they point to, so at most one of the two lists should have a
// killer that frees them. A failure midway keeps the elements already added.
SdifListP SdifListConcat(SdifListP list, SdifListP other) {
  // Bounded by the count taken first, so concatenating a list to itself ends.
  unsigned int n = other->NbData;
  SdifListInitLoop(other);
  for (unsigned int i = 0; i < n && SdifListIsNext(other); i++)
    if (!SdifListPutTail(list, SdifListGetNext(other))) return nullptr;
  return list;
}

// A null cursor stands before the first element. A walk calls this once, then SdifListGetNext as
// long as SdifListIsNext holds.
int SdifListInitLoop(SdifListP list) {
  list->Curr = nullptr;
  return list->Head != nullptr;
}

int SdifListIsNext(SdifListP list) { return list->Head != nullptr && list->Curr != list->Tail; }

// Null can be an element's own data as well as the end of the list, so the end must be tested with
// SdifListIsNext.
void* SdifListGetNext(SdifListP list) {
  if (!list->Curr) {
    list->Curr = list->Head;
  } else if (list->Curr == list->Tail || !list->Curr->Next) {
    _SdifError(eArrayPosition, "ListGetNext error, current node is the tail");
    return nullptr;
  } else {
    list->Curr = list->Curr->Next;
  }
  return list->Curr ? list->Curr->Data : nullptr;
}

void* SdifListGetCurr(SdifListP list) { return list->Curr ? list->Curr->Data : nullptr; }

// Moves the cursor to the head as well, which disturbs a walk in progress; SdifListGetTail leaves
// the cursor alone.
void* SdifListGetHead(SdifListP list) {
  list->Curr = list->Head;
  return list->Head ? list->Head->Data : nullptr;
}

void* SdifListGetTail(SdifListP list) { return list->Tail ? list->Tail->Data : nullptr; }

int SdifListIsEmpty(SdifListP list) { return list->Head == nullptr; }

unsigned int SdifListGetNbData(SdifListP list) { return list->NbData; }
