// Base services of the SDIF library: signatures, data types, byte order, per-thread state, streams.
#include <pthread.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "SdifPrivate.h"
#include "sdif/sdif.h"

// Holds the services the rest of the library stands on: converting signatures, swapping byte
// order, growing signature arrays, copying strings and opening streams. SdifInitMachineType sets
// the two process-wide variables and has to run before anything relies on them. Other state is per
// thread: GetSdifGlobals creates it on first use, and FreeGlobals runs when the thread ends,
// passing its list node blocks to a retired pool from which the next new thread takes them.
int gSdifMachineType = 0;
// While this is still 0, SdifSignatureCmpNoVersion finds any two signatures equal, since both are
// masked to 0.
SdifUInt4 gSdifSignatureVersionMask = 0;

namespace {

pthread_key_t tGlobalsKey;
pthread_once_t tGlobalsOnce = PTHREAD_ONCE_INIT;

// Node blocks of threads that ended. Lists made on a thread may outlive it, and nodes migrate
// between threads through the trash, so a dead thread's blocks are kept here and handed to the
// next thread that starts, instead of being freed under live list nodes. Guarded by gRetiredLock.
pthread_mutex_t gRetiredLock = PTHREAD_MUTEX_INITIALIZER;
// Chained through the Next of node 0 in each block, the block retired last coming first.
SdifListNP gRetiredBlocks = nullptr;
SdifListNP gRetiredTrash = nullptr;
unsigned int gRetiredNbBlocks = 0;

// The key's destructor is FreeGlobals, which pthreads calls at thread exit for a non-null value.
void createKey() { pthread_key_create(&tGlobalsKey, FreeGlobals); }

void adoptRetiredBlocks(SdifListNStockP stock) {
  pthread_mutex_lock(&gRetiredLock);
  // The first thread to arrive takes the whole pool; one that finds it empty keeps its fresh
  // stock. The fields are overwritten, not merged, so the stock must not own blocks yet.
  if (gRetiredBlocks) {
    stock->StockList = gRetiredBlocks;
    stock->NbStock = gRetiredNbBlocks;
    stock->NbNodesUsedInCurrStock = stock->SizeOfOneStock;  // every free node is in the trash
    stock->Trash = gRetiredTrash;
    gRetiredBlocks = nullptr;
    gRetiredTrash = nullptr;
    gRetiredNbBlocks = 0;
  }
  pthread_mutex_unlock(&gRetiredLock);
}

}  // namespace

// ---- signatures ----

char *SdifSignatureToString(SdifSignature signature) {
  SdifGlobals *g = GetSdifGlobals();
  // Used when the thread's state cannot be allocated. It is a single buffer, so each call then
  // overwrites the previous text.
  static thread_local char fallback[5];
  // The text lives in a ring of buffers and stays valid until _SdifNbSigStrings further calls on
  // this thread, or until the thread ends. Copy it to keep it longer.
  char *text = g ? g->sigstr[g->sigi] : fallback;
  // The highest byte comes first on every machine: 0x31465130 gives "1FQ0".
  text[0] = (char)((signature >> 24) & 0xFF);
  text[1] = (char)((signature >> 16) & 0xFF);
  text[2] = (char)((signature >> 8) & 0xFF);
  text[3] = (char)(signature & 0xFF);
  text[4] = 0;
  if (g) g->sigi = (g->sigi + 1) % _SdifNbSigStrings;
  return text;
}

SdifSignature SdifStringToSignature(const char *text) {
  unsigned char bytes[4] = {0, 0, 0, 0};
  // Stops at the terminator, so a short text is padded with zero bytes: "AB" gives 0x41420000. A
  // null text gives 0, and characters after the fourth are ignored.
  for (int i = 0; text && i < 4 && text[i]; i++) bytes[i] = (unsigned char)text[i];
  return _SdifStringToSignature(bytes);
}

SdifSignature _SdifStringToSignature(const unsigned char *bytes) {
  // Each byte is widened before shifting; as a plain int, a first byte of 0x80 or more would be
  // shifted into the sign bit.
  return ((SdifSignature)bytes[0] << 24) | ((SdifSignature)bytes[1] << 16) | ((SdifSignature)bytes[2] << 8) |
         (SdifSignature)bytes[3];
}

int SdifSignatureCmpNoVersion(SdifSignature a, SdifSignature b) {
  // The mask set by SdifInitMachineType drops the last character, so "ABC1" and "ABC2" compare
  // equal.
  return (a & gSdifSignatureVersionMask) == (b & gSdifSignatureVersionMask) ? 1 : 0;
}

// ---- data types ----

SdifUInt4 SdifSizeofDataType(SdifUInt4 type) { return type & 0xFF; }

// Worth asking before trusting a size: SdifSizeofDataType just reads the low byte and gives a
// number for unknown codes too.
int SdifDataTypeKnown(SdifUInt4 type) {
  switch (type) {
    case Float4:
    case Float8:
    case Int1:
    case Int2:
    case Int4:
    case UInt1:
    case UInt2:
    case UInt4:
    case Char:
      return 1;
    default:
      return 0;
  }
}

size_t SdifPaddingCalculate(size_t size) {
  size_t rest = size % _SdifBufferPadding;
  // The rest of 0 is split off because the subtraction would otherwise add a whole unit. With a
  // padding of 8, size 13 leaves 5 and needs 3 more bytes, while size 16 needs none.
  return rest == 0 ? 0 : _SdifBufferPadding - rest;
}

// The stream is ignored: the padding follows from the size alone, not from the file position.
size_t SdifFPaddingCalculate(FILE *, size_t size) { return SdifPaddingCalculate(size); }

// The tolerance is absolute, not relative to the values. NaN equals nothing here, and neither do
// two infinities of the same sign, whose difference is NaN.
int SdifFloat8Equ(SdifFloat8 a, SdifFloat8 b) { return std::fabs(a - b) < _SdifFloatEps ? 1 : 0; }

// ---- byte order ----

int SdifGetMachineType(void) {
  // The two bytes of this value are 0 and 1; whichever lies first in memory tells the byte order.
  const uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1 ? 2 : 1;  // 2: little-endian, the file's order reversed
}

int SdifInitMachineType(void) {
  // Both globals are written without a lock, so call this before other threads use the library.
  gSdifMachineType = SdifGetMachineType();
  gSdifSignatureVersionMask = 0xFFFFFF00u;
  return gSdifMachineType;
}

namespace {
// Whole words loaded, reversed and stored, a form the compiler turns into vector shuffles.
template <size_t N>
struct Word;
// The general Word has no definition, so a swap of any width other than 2, 4 or 8 fails to
// compile.
template <>
struct Word<2> {
  using Type = uint16_t;
  static Type reversed(Type v) { return __builtin_bswap16(v); }
};
template <>
struct Word<4> {
  using Type = uint32_t;
  static Type reversed(Type v) { return __builtin_bswap32(v); }
};
template <>
struct Word<8> {
  using Type = uint64_t;
  static Type reversed(Type v) { return __builtin_bswap64(v); }
};

// Here count is in words, not bytes. Source and destination may be the same address, because each
// word is read whole before it is written, but a destination that starts partway into the source
// would overwrite words not yet read.
template <size_t N>
void swapCopy(const void *source, void *destination, size_t count) {
  using W = Word<N>;
  const unsigned char *s = static_cast<const unsigned char *>(source);
  unsigned char *d = static_cast<unsigned char *>(destination);
  for (size_t i = 0; i < count; i++) {
    typename W::Type v;
    // Going through memcpy lets the data lie at any alignment, as values inside a file buffer may.
    std::memcpy(&v, s + i * N, N);
    v = W::reversed(v);
    std::memcpy(d + i * N, &v, N);
  }
}
#ifdef __SSE2__
// Takes over both the copying and the in-place 4-byte swap, so SdifSwap4CopyInline has to cope
// with equal source and destination. It must be declared before the first use of swapCopy<4>.
template <>
void swapCopy<4>(const void *source, void *destination, size_t count) {
  SdifSwap4CopyInline(source, destination, count);
}
#endif

template <size_t N>
void swapInPlace(void *values, size_t count) {
  swapCopy<N>(values, values, count);
}
}  // namespace

void SdifSwap2(void *values, size_t count) { swapInPlace<2>(values, count); }
void SdifSwap4(void *values, size_t count) { swapInPlace<4>(values, count); }
void SdifSwap8(void *values, size_t count) { swapInPlace<8>(values, count); }
void SdifSwap2Copy(const void *source, void *destination, size_t count) {
  swapCopy<2>(source, destination, count);
}
void SdifSwap4Copy(const void *source, void *destination, size_t count) {
  swapCopy<4>(source, destination, count);
}
void SdifSwap8Copy(const void *source, void *destination, size_t count) {
  swapCopy<8>(source, destination, count);
}

// ---- per-thread state ----

void SdifCreateThreadKeys(void) { pthread_once(&tGlobalsOnce, createKey); }

SdifGlobals *GetSdifGlobals(void) {
  // The key must exist before it is read; pthread_once makes this cheap and free of races on every
  // later call.
  SdifCreateThreadKeys();
  SdifGlobals *g = static_cast<SdifGlobals *>(pthread_getspecific(tGlobalsKey));
  if (g) return g;
  g = static_cast<SdifGlobals *>(calloc(1, sizeof(SdifGlobals)));
  if (!g) return nullptr;
  // Has to come before the adoption, which reads SizeOfOneStock and replaces the empty lists set
  // up here.
  SdifInitListNStock(&g->nodestock, _SdifListNodeStockSize);
  adoptRetiredBlocks(&g->nodestock);
  pthread_setspecific(tGlobalsKey, g);
  return g;
}

void FreeGlobals(void *record) {
  SdifGlobals *g = static_cast<SdifGlobals *>(record);
  if (!g) return;
  SdifListNStockP stock = &g->nodestock;
  if (stock->StockList) {
    // The unused rest of the newest block joins the trash, so every block is handed on full.
    SdifListNP block = stock->StockList;
    // With 100 nodes to a block and 40 used, nodes 40 to 99 go to the trash. The adopting thread
    // can then mark its current block as used up and draw on the trash alone. No lock is needed
    // yet, as the stock is still this thread's own.
    for (unsigned int i = stock->NbNodesUsedInCurrStock; i < stock->SizeOfOneStock; i++)
      SdifPutNodeInTrash(stock, &block[i]);
    pthread_mutex_lock(&gRetiredLock);
    SdifListNP oldest = stock->StockList;
    while (oldest->Next) oldest = oldest->Next;  // node 0 of a block links to the previous block
    // Splices the pool behind this thread's oldest block: blocks A, B ahead of retired C, D become
    // A, B, C, D.
    oldest->Next = gRetiredBlocks;
    gRetiredBlocks = stock->StockList;
    gRetiredNbBlocks += stock->NbStock;
    // An empty trash has no last node to link from; the pool's own trash then stays as it is.
    if (stock->Trash) {
      SdifListNP last = stock->Trash;
      while (last->Next) last = last->Next;
      last->Next = gRetiredTrash;
      gRetiredTrash = stock->Trash;
    }
    pthread_mutex_unlock(&gRetiredLock);
  }
  // Frees the record but none of the node blocks, which other lists may still point into. Texts
  // from SdifSignatureToString on this thread die with it.
  free(g);
}

// ---- signature tables ----

SdifSignatureTabP SdifCreateSignatureTab(SdifUInt4 capacity) {
  SdifSignatureTabP table = static_cast<SdifSignatureTabP>(malloc(sizeof(SdifSignatureTab)));
  if (!table) {
    _SdifError(eAllocFail, "NewSignTab");
    return nullptr;
  }
  // Room for at least one entry, since calloc may return null for zero elements; NbSignatureMax
  // still records the capacity asked for.
  table->Tab = static_cast<SdifSignature *>(calloc(capacity ? capacity : 1, sizeof(SdifSignature)));
  if (!table->Tab) {
    free(table);
    _SdifError(eAllocFail, "NewSignTab->Tab");
    return nullptr;
  }
  table->NbSignatureMax = capacity;
  table->NbSignature = 0;
  return table;
}

void SdifKillSignatureTab(SdifSignatureTabP table) {
  if (!table) return;
  free(table->Tab);
  free(table);
}

// Grows but never shrinks. On failure the table keeps its old array and contents, because
// realloc's result is held apart until it is known to be valid.
SdifSignatureTabP SdifReAllocSignatureTab(SdifSignatureTabP table, SdifUInt4 capacity) {
  if (!table) return nullptr;
  if (table->NbSignatureMax < capacity) {
    SdifSignature *grown =
        static_cast<SdifSignature *>(realloc(table->Tab, (size_t)capacity * sizeof(SdifSignature)));
    if (!grown) {
      _SdifError(eAllocFail, "SignTab->Tab RE-allocation");
      return nullptr;
    }
    // realloc leaves the added part undefined, so it is cleared to match what calloc gave the
    // first entries.
    std::memset(grown + table->NbSignatureMax, 0,
                (size_t)(capacity - table->NbSignatureMax) * sizeof(SdifSignature));
    table->Tab = grown;
    table->NbSignatureMax = capacity;
  }
  return table;
}

SdifSignatureTabP SdifReInitSignatureTab(SdifSignatureTabP table, SdifUInt4 n) {
  if (!SdifReAllocSignatureTab(table, n)) return nullptr;
  // Clears just the first n entries; older ones beyond them may remain, but NbSignature 0 hides
  // them from the lookups.
  std::memset(table->Tab, 0, (size_t)n * sizeof(SdifSignature));
  table->NbSignature = 0;
  return table;
}

SdifSignatureTabP SdifAddToSignatureTab(SdifSignatureTabP table, SdifSignature signature) {
  if (!table) return nullptr;
  // Grows in steps of 16 when full: a table with 4 of 4 entries used goes to 20.
  // SdifPutInSignatureTab refuses instead, for callers that need a fixed size.
  if (table->NbSignature >= table->NbSignatureMax &&
      !SdifReAllocSignatureTab(table, table->NbSignatureMax + 16))
    return nullptr;
  table->Tab[table->NbSignature++] = signature;
  return table;
}

SdifSignatureTabP SdifPutInSignatureTab(SdifSignatureTabP table, SdifSignature signature) {
  if (!table) return nullptr;
  // A frame may hold more matrices than it announced; never write past the array.
  if (table->NbSignature >= table->NbSignatureMax) {
    _SdifError(eArrayPosition, "SignTab->Tab full");
    return nullptr;
  }
  table->Tab[table->NbSignature++] = signature;
  return table;
}

SdifSignature SdifIsInSignatureTab(SdifSignatureTabP table, SdifSignature signature) {
  // A search for signature 0 returns 0 whether found or not; SdifFindInSignatureTab tells the two
  // apart.
  return SdifFindInSignatureTab(table, signature) >= 0 ? signature : 0;
}

int SdifFindInSignatureTab(SdifSignatureTabP table, SdifSignature signature) {
  if (!table) return -1;
  for (unsigned int i = 0; i < table->NbSignature; i++)
    if (table->Tab[i] == signature) return (int)i;
  return -1;
}

SdifSignature SdifGetFromSignatureTab(const SdifSignatureTabP table, int index) {
  // 0 stands for "no such entry", and a stored signature of 0 looks the same.
  if (!table || index < 0 || (unsigned int)index >= table->NbSignature) return 0;
  return table->Tab[index];
}

// ---- strings ----

size_t SdifStrLen(const char *text) { return strlen(text); }
int SdifStrCmp(const char *a, const char *b) { return strcmp(a, b); }
int SdifStrEq(const char *a, const char *b) { return strcmp(a, b) == 0 ? 1 : 0; }
int SdifStrNCmp(const char *a, const char *b, size_t n) { return strncmp(a, b, n); }
// Keeps strncpy's rules: a source of n or more characters leaves the destination unterminated.
// SdifCreateStrNCpy always terminates.
char *SdifStrNCpy(char *destination, const char *source, size_t n) { return strncpy(destination, source, n); }

char *SdifCreateStrNCpy(const char *source, size_t size) {
  // The size includes the terminator, so "abcdef" with size 4 becomes "abc". Size 0 still gives
  // one zero byte, an empty string that can be freed normally.
  char *text = static_cast<char *>(calloc(size ? size : 1, 1));
  if (!text) {
    _SdifError(eAllocFail, source ? source : "");
    return nullptr;
  }
  if (source && size) {
    strncpy(text, source, size);
    text[size - 1] = 0;  // always terminated, whatever the caller passed
  }
  return text;
}

void SdifKillStr(char *text) {
  if (!text) {
    _SdifError(eFreeNull, "String free");
    return;
  }
  free(text);
}

char *SdifDupStr(const char *text) {
  if (!text) text = "";
  // The caller owns the copy, which comes from calloc and so can go to SdifKillStr or free.
  return SdifCreateStrNCpy(text, strlen(text) + 1);
}

// ---- streams ----

FILE *SdiffBinOpen(const char *name, int kind) {
  switch (kind) {
    case eWriteFile:
      return name ? fopen(name, "wb") : nullptr;
    case eReadFile:
      return name ? fopen(name, "rb") : nullptr;
    case eReadWriteFile:
      // This mode needs an existing file and keeps its content, whereas "wb" creates or truncates.
      return name ? fopen(name, "r+b") : nullptr;
    // The kinds 4 to 6 select the standard streams and ignore the name.
    case 4:
      return stdin;
    case 5:
      return stdout;
    case 6:
      return stderr;
    default:
      return nullptr;
  }
}

// Closes the standard streams too if given one; a null stream yields EOF, as a failed fclose does.
int SdiffBinClose(FILE *stream) { return stream ? fclose(stream) : EOF; }

// Nothing to do, as POSIX streams make no difference between text and binary.
void SdifSetStdIOBinary(void) {}
