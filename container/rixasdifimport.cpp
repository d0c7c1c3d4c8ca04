// Plain SDIF import: any SDIF file read into time-tagged tracks, one per stream, frame signature
// and matrix signature, plus one info-only track per name-value table; or into one given track.
//
// Into a container, one pass over the file (SdifReadFile) counts the headers in a query tree,
// learns which matrices the selection keeps and keeps each frame's time and values; tracks are
// made from the counts and filled from what was kept, as a second reading would fill them. A file
// whose frames would take more than an import's tracks may is filled by a second reading instead,
// which may see a different file (the file may change between them): the fill never goes beyond a
// track's capacity, rows or columns. Into one track, a single reading fills it. Nothing reaches the
// container or the track before the reading is done; damage part-way keeps what was read before it.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "rixarelaxed.h"
#include "rixasdif.h"
#include "rixasdifprivate.h"

using namespace rixasdif;

namespace {

constexpr int kQueryCapacity = 1024;

// A track's key as numbers: stream id, frame signature and matrix signature (0 for the key of
// matrix-less frames). Looked up per frame and matrix, so never formatted as text there.
struct Ids {
  uint32_t stream, frame, matrix;
  bool operator==(const Ids &o) const { return stream == o.stream && frame == o.frame && matrix == o.matrix; }
};
struct IdsHash {
  size_t operator()(const Ids &k) const {
    uint64_t h = ((uint64_t)k.stream << 32 | k.frame) * 0x9E3779B97F4A7C15ULL;
    return (size_t)(h ^ (h >> 29) ^ ((uint64_t)k.matrix * 0xC2B2AE3D27D4EB4FULL));
  }
};

// The last few answers of a look-up, kept whole and compared in turn: a file's streams interleave,
// and each stream asks again at its next frame. The oldest answer makes room for a new one.
template <class Key, class Value>
struct RecentAnswers {
  static constexpr int kSize = 8;
  Key keys[kSize]{};
  Value values[kSize]{};
  int used = 0, next = 0;

  Value *find(const Key &key) {
    for (int i = 0; i < used; i++)
      if (keys[i] == key) return &values[i];
    return nullptr;
  }
  Value *put(const Key &key, const Value &value) {
    int i = next;
    next = (next + 1) % kSize;
    if (used < kSize) used++;
    keys[i] = key;
    values[i] = value;
    return &values[i];
  }
};

// Memory from sysmem_newptr that grows as items are appended and is never cleared (each item is
// written as it comes), so that a full one can become a track's storage as it is.
template <class T>
struct Growing {
  T *data = nullptr;
  size_t size = 0, capacity = 0;
  Growing() = default;
  Growing(const Growing &) = delete;
  Growing &operator=(const Growing &) = delete;
  ~Growing() { sysmem_freeptr(data); }
  // Room for `total` items in all (fewer, never below `size`, gives memory back); false when the
  // memory cannot be had.
  bool reserve(size_t total) {
    if (total < size) return false;
    if (total == capacity) return true;
    if (total > (size_t)LONG_MAX / sizeof(T)) return false;
    void *p = sysmem_resizeptr(data, (long)(std::max<size_t>(total, 1) * sizeof(T)));
    if (!p) return false;
    data = static_cast<T *>(p);
    capacity = total;
    return true;
  }
  // Hands the memory over.
  T *take() {
    T *p = data;
    data = nullptr;
    size = capacity = 0;
    return p;
  }
};

// One plain import. Owns every track it made until they are handed over, and its tables and
// query tree; lives on the stack of one import on the main thread.
struct SdifImport : ImportBase {
  RixaContainerSt *container = nullptr;
  int32_t bufferIndex = 0;
  const char *prefix = nullptr;
  const char *selection = "";
  const RixaHashSt *info = nullptr;
  SdifQueryTree *tree = nullptr;
  RixaTrackSt *target = nullptr;
  std::unordered_map<Ids, RixaTrackSt *, IdsHash> trackTable;  // (stream, frame, matrix or 0) -> track
  RixaHashSt matrixTable;                                      // counting: key symbol -> matrix kind
  bool tablesReady = false;
  std::vector<std::pair<std::string, RixaTrackSt *>> tracks;     // in the order made, by own key
  std::vector<std::pair<std::string, RixaTrackSt *>> nvtTracks;  // name and track
  std::set<const RixaTrackSt *> named;                           // tracks whose columns got names
  std::vector<float> scratch;
  StorageBudget budget;
  int64_t framesKept = 0;     // frames stored in tracks
  int64_t framesDropped = 0;  // frames for the one target track beyond its capacity
  // The filling's tracks looked up per matrix through the last few keys (the table is complete
  // before it), with whether their columns were named.
  struct RecentTrack {
    RixaTrackSt *track = nullptr;
    bool named = false;
  };
  RecentAnswers<Ids, RecentTrack> recentTracks;

  // The frames read for each key (stream, frame, matrix or 0), kept as the file gives them until
  // the counts have made the tracks; replayed into them in file order, or made a track as they are.
  struct StagedFrame {
    uint64_t serial;  // place among the records, from 1 in file order; 0 for frames kept packed
    uint32_t rows, cols;
    int64_t values;  // its first value in `values`; -1 when they could not be converted
  };
  struct Staged {
    // While packed, every frame so far holds rows x cols Float4 values (frame i's at i * rows *
    // cols) and no frame without matrices of its frame key came before: no per-frame records (nor
    // sizes kept in the arrays: `count` says), and the times are a track's time tags already.
    // Else one record per frame in `frames`; the times of the frames kept packed before stay as
    // they were, a prefix of the track they go to.
    bool packed = true;
    uint32_t rows = 0, cols = 0;
    uint64_t header[2] = {};               // the matrix header of its frames, as the library holds it
    size_t frameBytes = 0;                 // of its values
    size_t count = 0;                      // frames kept
    size_t packedCount = 0;                // frames kept packed, once no longer packed
    Growing<double> ms;                    // per frame: its time in ms
    Growing<float> values;                 // the frames' values, in file order
    std::vector<StagedFrame> frames;       // per frame once not packed
    std::vector<t_symbol *> labels;        // per frame of a label matrix: its text
    std::vector<std::string> columnNames;  // of the matrix type, as the first frame found them
    RixaTrackSt *madeInto = nullptr;       // the track made around its memory
  };
  std::unordered_map<Ids, Staged, IdsHash> staged;
  uint64_t serial = 0;
  // What the kept frames take; past the bound of an import's tracks (or when memory runs out)
  // they are no longer kept and the tracks are filled by a second reading instead.
  double stagedBytes = 0;
  bool stagingFull = false;

  // Per-frame look-ups answered by the frame key read last: each frame key (stream, frame
  // signature) has its query tree entry (entries never move while counting), its matrix keys'
  // entries and kept frames, and the frame key that followed it last time, as streams interleave.
  // Each key counts in its slot, in integers; the counts go to the tree's entries once read.
  struct MatrixSlot {
    SdifSignature signature;
    int entry;
    Staged *staged = nullptr;  // once its first matrix is kept
    uint64_t count = 0;
    uint32_t rowsMin = UINT32_MAX, colsMin = UINT32_MAX;  // of every matrix
    uint32_t rowsMax = 0, colsMax = 0;                    // of those that carry values
    bool carried = false;
  };
  struct FrameSlot {
    uint64_t key = 0;  // stream << 32 | frame signature
    int entry = 0;
    uint64_t count = 0;
    uint32_t matricesMin = UINT32_MAX, matricesMax = 0;
    FrameSlot *next = nullptr;
    std::vector<MatrixSlot> matrices;  // in the order first counted
    size_t matrixCount = 0;            // matrices.size(), one compare away
    std::vector<Staged *> staged;      // its matrix keys' kept frames
    Staged *bare = nullptr;            // its kept frames without matrices
  };
  std::unordered_map<uint64_t, FrameSlot> frameSlots;
  FrameSlot *currentFrame = nullptr;
  MatrixSlot *currentMatrix = nullptr;  // read just now, until the next matrix is
  long long readAhead = 0;              // bytes the file's position is past the frame read just now
  // The matrix just read, counted when its frame is not kept packed (its key's packed frames
  // count as so many matrices of their shape) at the next frame or matrix or the end.
  struct Pending {
    MatrixSlot *slot = nullptr;
    uint32_t rows = 0, cols = 0;
  } pending;
};

std::string key3(unsigned long long stream, SdifSignature frame, SdifSignature matrix) {
  char buf[128];
  if (matrix)
    std::snprintf(buf, sizeof buf, "%llu-%s-%s", stream, sigText(frame).c_str(), sigText(matrix).c_str());
  else
    std::snprintf(buf, sizeof buf, "%llu-%s", stream, sigText(frame).c_str());
  return buf;
}

std::string key2(unsigned long long stream, SdifSignature frame) { return key3(stream, frame, 0); }

t_atom symAtom(const std::string &text) {
  t_atom a;
  atom_setsym(&a, gensym(text.c_str()));
  return a;
}

RixaTrackSt *trackUnder(SdifImport *ctx, Ids key) {
  auto it = ctx->trackTable.find(key);
  return it == ctx->trackTable.end() ? nullptr : it->second;
}

// A later track put under the same key takes it over.
bool putTrack(SdifImport *ctx, Ids key, RixaTrackSt *track) {
  ctx->trackTable[key] = track;
  return true;
}

void failImport(SdifImport *ctx, const char *reason) {
  ctx->state = IMPORT_FAILED;
  postImportError(ctx, reason);
}

void freeMade(SdifImport *ctx) {
  for (auto &p : ctx->tracks)
    if (p.second) rixaTrack_delete(p.second);
  for (auto &p : ctx->nvtTracks)
    if (p.second && p.second != ctx->target) rixaTrack_delete(p.second);
  ctx->tracks.clear();
  ctx->nvtTracks.clear();
}

SdifFrameTypeP findFrameType(SdifFileP file, SdifSignature signature) {
  SdifFrameTypeP t = gSdifPredefinedTypes
                         ? SdifGetFrameType(SdifFGetFrameTypesTable(gSdifPredefinedTypes), signature)
                         : nullptr;
  return t ? t : SdifGetFrameType(SdifFGetFrameTypesTable(file), signature);
}

SdifMatrixTypeP findMatrixType(SdifFileP file, SdifSignature signature) {
  SdifMatrixTypeP t = SdifGetMatrixType(SdifFGetMatrixTypesTable(file), signature);
  if (!t && gSdifPredefinedTypes)
    t = SdifGetMatrixType(SdifFGetMatrixTypesTable(gSdifPredefinedTypes), signature);
  return t;
}

// ---- Every reading

bool nvtTracksWanted(const SdifImport *ctx) {
  return !ctx->selection[0] || std::strcmp(ctx->selection, "1NVT") == 0;
}

int openFileCallback(SdifFileP file, void *user) {
  SdifImport *ctx = static_cast<SdifImport *>(user);
  bool filling = ctx->state == IMPORT_FILLING;
  ctx->state = IMPORT_OPEN;
  ctx->open = file;
  if (SdifFAddUserData(file, ctx) != 0) {
    failImport(ctx, "cannot attach the import");
    return 0;
  }
  if (ctx->selection[0]) {
    SdifReplaceSelection(ctx->selection, file->Selection);
    SdifSelectGetIntMask(file->Selection->stream, &file->Selection->streamidmask);
  }
  if (!filling) return 1;
  ctx->state = IMPORT_FILLING;
  SdifNameValuesLP nvl = SdifFNameValueList(file);
  if (!nvl || !SdifNameValuesLIsNotEmpty(nvl) || !nvtTracksWanted(ctx)) return 1;
  SdifListP tables = SdifNameValueTableList(nvl);
  int n = 0;
  for (SdifListNP node = tables->Head; node; node = node->Next) {
    SdifNameValueTableP table = static_cast<SdifNameValueTableP>(node->Data);
    RixaTrackSt *track = ctx->target ? ctx->target : rixaTrack_createEmpty(0, 0, 0, 0, 0, 0);
    if (!track) {
      failImport(ctx, "out of memory");
      return 0;
    }
    std::string name;
    if (ctx->prefix && ctx->prefix[0]) {
      SdifNameValueP tableName = SdifNameValueTableGetNV(table, "TableName");
      char buf[1024];
      if (tableName && tableName->Value)
        std::snprintf(buf, sizeof buf, "%s-NVT-%s", ctx->prefix, tableName->Value);
      else if (n > 0 || node->Next)
        std::snprintf(buf, sizeof buf, "%s-NVT-%d", ctx->prefix, n + 1);
      else
        std::snprintf(buf, sizeof buf, "%s-NVT", ctx->prefix);
      name = buf;
    }
    ctx->nvtTracks.emplace_back(name, track);
    if (!setInfoSymbol(track, "SDIF.FrameSignature", "1NVT") ||
        !setInfoSymbol(track, "SDIF.MatrixSignature", "1NVT") || !copyNvtIntoTrackInfo(table, track)) {
      failImport(ctx, "out of memory");
      return 0;
    }
    n++;
  }
  return 1;
}

// ---- Counting pass

using FrameSlot = SdifImport::FrameSlot;
using Staged = SdifImport::Staged;
using MatrixSlot = SdifImport::MatrixSlot;

// The slot of the frame just read when it is not the one that followed the last frame's key last
// time: found or made. A query tree entry's index never changes once given (a full tree gives
// every new key its last entry), so each key asks the tree once. Out of the per-frame path, as
// are the other uncommon steps below.
[[gnu::noinline]] FrameSlot *findFrameSlot(SdifImport *ctx, const SdifFrameHeader *h) {
  uint64_t key = (uint64_t)h->NumID << 32 | h->Signature;
  FrameSlot *last = ctx->currentFrame;
  FrameSlot *slot;
  if (last && last->key == key) {
    slot = last;
  } else {
    auto found = ctx->frameSlots.try_emplace(key);
    slot = &found.first->second;
    if (found.second) {
      slot->key = key;
      slot->entry = GetSigIndex(ctx->tree, h->Signature, -1, (long long)h->NumID);
    }
  }
  if (last) last->next = slot;
  return slot;
}

// The track is sized by what the matrices carry: an empty matrix widens nothing (its rows still
// count as a frame's row count, so the fewest rows may be 0).
void countShape(MatrixSlot *slot, uint64_t count, uint32_t rows, uint32_t cols) {
  slot->count += count;
  slot->rowsMin = std::min(slot->rowsMin, rows);
  slot->colsMin = std::min(slot->colsMin, cols);
  if (rows > 0 && cols > 0) {
    slot->rowsMax = std::max(slot->rowsMax, rows);
    slot->colsMax = std::max(slot->colsMax, cols);
    slot->carried = true;
  }
}

[[gnu::noinline]] void countPendingMatrix(SdifImport *ctx) {
  SdifImport::Pending &p = ctx->pending;
  countShape(p.slot, 1, p.rows, p.cols);
  p.slot = nullptr;
}

void countPending(SdifImport *ctx) {
  if (ctx->pending.slot) countPendingMatrix(ctx);
}

// The library hands over selected frames only.
void countFrame(SdifImport *ctx, const SdifFrameHeader *h) {
  countPending(ctx);
  FrameSlot *slot = ctx->currentFrame ? ctx->currentFrame->next : nullptr;
  if (!slot || slot->key != ((uint64_t)h->NumID << 32 | h->Signature)) slot = findFrameSlot(ctx, h);
  ctx->currentFrame = slot;
  ctx->currentMatrix = nullptr;
  slot->count++;
  slot->matricesMin = std::min(slot->matricesMin, h->NbMatrix);
  slot->matricesMax = std::max(slot->matricesMax, h->NbMatrix);
}

// The first matrix of a key records its kind: -1 not selected, 0 selected without component
// name, or the component name.
void noteMatrixKind(SdifImport *ctx, SdifFileP file, const SdifFrameHeader *fh, const SdifMatrixHeader *h) {
  t_atom k = symAtom(key3(fh->NumID, fh->Signature, h->Signature)), v;
  atom_setlong(&v, -1);
  if (SdifMatrixIsSelected(const_cast<SdifMatrixHeader *>(h), file->Selection)) {
    atom_setlong(&v, 0);
    if (SdifFrameTypeP ft = findFrameType(file, fh->Signature))
      if (SdifComponentP c = SdifFrameTypeGetComponent_MtrxS(ft, h->Signature))
        if (c->Name && c->Name[0]) atom_setsym(&v, gensym(c->Name));
  }
  if (rixaHash_insert(&ctx->matrixTable, &k, &v) < 0) failImport(ctx, "out of memory");
}

// The matrix's slot in its frame key's when it is not at its place in the frame (the common case
// of frames alike): searched, else made (its key counted the first time).
[[gnu::noinline]] MatrixSlot *matrixSlotFor(SdifImport *ctx, SdifFileP file, const SdifFrameHeader *fh,
                                            const SdifMatrixHeader *mh) {
  FrameSlot *frame = ctx->currentFrame;
  SdifSignature signature = mh->Signature;
  std::vector<MatrixSlot> &list = frame->matrices;
  for (MatrixSlot &m : list)
    if (m.signature == signature) return &m;
  list.push_back({signature, GetSigIndex(ctx->tree, signature, frame->entry, -1)});
  frame->matrixCount = list.size();
  noteMatrixKind(ctx, file, fh, mh);
  return &list.back();
}

// The matrix `h` at `position` in the frame `fh` just counted.
void countMatrix(SdifImport *ctx, SdifFileP file, int position, const SdifFrameHeader *fh,
                 const SdifMatrixHeader *h) {
  countPending(ctx);
  FrameSlot *frame = ctx->currentFrame;
  MatrixSlot *slot =
      (size_t)position < frame->matrixCount && frame->matrices[(size_t)position].signature == h->Signature
          ? &frame->matrices[(size_t)position]
          : matrixSlotFor(ctx, file, fh, h);
  ctx->currentMatrix = slot;
  ctx->pending = {slot, h->NbRow, h->NbCol};
}

// The slots' counts into their query tree entries (several keys share the last entry of a full
// tree): what counting each header into the tree gives.
void countIntoTree(SdifImport *ctx) {
  countPending(ctx);
  SdifQueryTreeElem *elems = ctx->tree->elems;
  auto add = [](SdifQueryTreeElem *e, uint64_t count) {
    e->count = (int)((unsigned)e->count + (unsigned)count);
  };
  for (auto &found : ctx->frameSlots) {
    FrameSlot &frame = found.second;
    if (frame.count) {
      SdifQueryTreeElem *e = &elems[frame.entry];
      add(e, frame.count);
      e->matmin = std::min(e->matmin, (double)frame.matricesMin);
      e->matmax = std::max(e->matmax, (double)frame.matricesMax);
    }
    for (MatrixSlot &m : frame.matrices) {
      if (const Staged *kept = m.staged) {
        size_t packed = kept->packed ? kept->count : kept->packedCount;
        if (packed) countShape(&m, packed, kept->rows, kept->cols);
      }
      if (!m.count) continue;
      SdifQueryTreeElem *e = &elems[m.entry];
      add(e, m.count);
      e->nrmin = std::min(e->nrmin, (double)m.rowsMin);
      e->ncmin = std::min(e->ncmin, (double)m.colsMin);
      if (m.carried) {
        e->nrmax = std::max(e->nrmax, (double)m.rowsMax);
        e->ncmax = std::max(e->ncmax, (double)m.colsMax);
      }
    }
  }
}

// A track made from the file holds no more frames than the file has for it.
int32_t capacityFor(long long count) {
  return count < 1 ? 1 : count > INT32_MAX ? INT32_MAX : (int32_t)count;
}

// The largest rows or columns a matrix carried (0 when none carried any value).
double carried(double most) { return most > 0 ? most : 0; }

bool setStreamInfo(RixaTrackSt *track, long long stream, SdifSignature frame) {
  return setInfoLong(track, "SDIF.StreamId", (t_atom_long)stream) &&
         setInfoSymbol(track, "SDIF.FrameSignature", sigText(frame).c_str());
}

// The user's "@info" entries go in after the file's "SDIF." keys, so that the user's values win.
bool setUserInfo(SdifImport *ctx, RixaTrackSt *track) {
  return !ctx->info || rixaHash_insertFromHash(&track->info, ctx->info) >= 0;
}

// Walks the tracks the counts call for, in the order they are made: fn(frame entry, matrix entry
// or null for frames that never hold matrices, key, matrix kind, capacity, rows, columns) until
// it returns false.
template <class F>
bool forEachTrackToMake(SdifImport *ctx, F fn) {
  SdifQueryTree *tree = ctx->tree;
  for (int i = 0; i < tree->num; i++) {
    const SdifQueryTreeElem &fe = tree->elems[i];
    if (fe.parent != -1) continue;
    if (fe.matmax <= 0) {
      t_atom none;
      atom_setlong(&none, 0);
      if (!fn(fe, nullptr, key2((unsigned long long)fe.stream, fe.sig), none, capacityFor(fe.count), 0.0,
              0.0))
        return false;
      continue;
    }
    for (int j = i + 1; j < tree->num; j++) {
      const SdifQueryTreeElem &me = tree->elems[j];
      if (me.parent != i) continue;
      std::string key = key3((unsigned long long)fe.stream, fe.sig, me.sig);
      t_atom k = symAtom(key), kind;
      if (!rixaHash_get(&ctx->matrixTable, &k, &kind)) continue;
      if (atom_gettype(&kind) == A_LONG && atom_getlong(&kind) < 0) continue;
      // Frames of this entry without matrices come to the track registered under "%d-%s" too.
      int32_t cap = capacityFor((long long)me.count + (fe.matmin > 0 ? 0 : fe.count));
      double rows = me.sig == e1LAB ? 0 : carried(me.nrmax), cols = me.sig == e1LAB ? 0 : carried(me.ncmax);
      if (!fn(fe, &me, key, kind, cap, rows, cols)) return false;
    }
  }
  return true;
}

// A track that the kept frames of its key would fill whole, one after the other, each with all
// its rows and columns and nothing else (frames packed, as many as its capacity, of its shape, no
// frames without matrices to merge, no row counts): made around their memory as it is, as the
// replay would fill it. Null when it is not such a track or the record cannot be had.
RixaTrackSt *madeAroundKept(SdifImport *ctx, const SdifQueryTreeElem &fe, const SdifQueryTreeElem &me,
                            int32_t cap, double rows, double cols) {
  if (ctx->stagingFull || me.nrmin != rows) return nullptr;
  auto found = ctx->staged.find(Ids{(uint32_t)fe.stream, fe.sig, me.sig});
  if (found == ctx->staged.end()) return nullptr;
  Staged &kept = found->second;
  if (!kept.packed || kept.count != (size_t)cap || kept.rows != rows || kept.cols != cols) return nullptr;
  if (!kept.ms.reserve(kept.count) || !kept.values.reserve(kept.count * kept.rows * kept.cols))
    return nullptr;
  RixaTrackSt *track =
      rixaTrack_createAround(cap, (int32_t)kept.rows, (int32_t)kept.cols, kept.values.data, kept.ms.data);
  if (!track) return nullptr;
  kept.values.take();
  kept.ms.take();
  kept.madeInto = track;
  return track;
}

bool makeTracks(SdifImport *ctx) {
  // The whole import is checked against the bound before any track is made.
  bool fits =
      forEachTrackToMake(ctx, [&](const SdifQueryTreeElem &, const SdifQueryTreeElem *, const std::string &,
                                  const t_atom &, int32_t cap, double rows, double cols) {
        return storageBudget_take(&ctx->budget, cap, rows, cols) != 0;
      });
  if (!fits) {
    failImport(ctx, "the tracks need more than the 1 GiB an import may take");
    return false;
  }
  return forEachTrackToMake(
      ctx, [&](const SdifQueryTreeElem &fe, const SdifQueryTreeElem *me, const std::string &key,
               const t_atom &kind, int32_t cap, double rows, double cols) {
        long long stream = fe.stream;
        RixaTrackSt *track;
        if (!me)
          track = rixaTrack_createEmpty(cap, 0, 0, 0, 1, 1);
        else if (me->sig == e1LAB)
          track = rixaTrack_createEmpty(cap, 0, 0, RIXA_NONNUM_LABEL, 1, 0);
        else if (!(track = madeAroundKept(ctx, fe, *me, cap, rows, cols)))
          track = rixaTrack_createEmpty(cap, (int32_t)rows, (int32_t)cols, 0, 1, me->nrmin != rows);
        if (!track) {
          failImport(ctx, "out of memory");
          return false;
        }
        ctx->tracks.emplace_back(key, track);
        bool ok = setStreamInfo(track, stream, fe.sig);
        if (ok && me) {
          ok = setInfoSymbol(track, "SDIF.MatrixSignature", sigText(me->sig).c_str()) &&
               (atom_gettype(&kind) != A_SYM ||
                setInfoSymbol(track, "SDIF.MatrixName", atom_getsym(const_cast<t_atom *>(&kind))->s_name));
        }
        ok = ok && setUserInfo(ctx, track) &&
             putTrack(ctx, Ids{(uint32_t)stream, fe.sig, me ? me->sig : 0}, track);
        if (ok && me && fe.matmin <= 0) ok = putTrack(ctx, Ids{(uint32_t)stream, fe.sig, 0}, track);
        if (!ok) failImport(ctx, "out of memory");
        return ok;
      });
}

// ---- Filling pass (into one track, or a second reading)

int fillFrame(SdifFileP file, void *user) {
  SdifImport *ctx = static_cast<SdifImport *>(user);
  if (ctx->state == IMPORT_FAILED) return 1;
  ctx->state = IMPORT_FRAME;
  if (SdifFCurrNbMatrix(file) > 0) return 1;
  RixaTrackSt *track =
      ctx->target ? ctx->target : trackUnder(ctx, Ids{SdifFCurrID(file), SdifFCurrFrameSignature(file), 0});
  if (!track || !track->timeTags) return 1;
  if (rixaTrack_append(track, 1, 1, 1) == 1) {
    rixaTrack_setTimeTag(track, track->size - 1, msFromSeconds(SdifFCurrTime(file)));
    ctx->framesKept++;
  } else if (ctx->target) {
    ctx->framesDropped++;
  }
  return 1;
}

void nameColumns(SdifImport *ctx, SdifFileP file, RixaTrackSt *track, SdifSignature signature) {
  if (!ctx->named.insert(track).second) return;
  SdifMatrixTypeP type = findMatrixType(file, signature);
  for (int32_t c = 0; type && c < track->mxCols; c++) {
    const char *name = SdifMatrixTypeGetColumnName(type, (SdifUInt4)c + 1);
    if (!name) break;
    if (!typeWordMeansUnnamed(name)) rixaTrack_setMxColName(track, c, gensym(name));
  }
}

int fillMatrix(SdifFileP file, int matrixIndex, void *user) {
  SdifImport *ctx = static_cast<SdifImport *>(user);
  if (ctx->state == IMPORT_FAILED) return 0;
  ctx->state = IMPORT_MATRIX;
  SdifSignature msig = SdifFCurrMatrixSignature(file);
  SdifUInt4 id = SdifFCurrID(file);
  SdifSignature fsig = SdifFCurrFrameSignature(file);
  RixaTrackSt *track = ctx->target;
  if (!track) {
    Ids ids{id, fsig, msig};
    SdifImport::RecentTrack *r = ctx->recentTracks.find(ids);
    if (!r) r = ctx->recentTracks.put(ids, {trackUnder(ctx, ids), false});
    track = r->track;
    if (!track) return 1;
    if (!r->named) nameColumns(ctx, file, track, msig);
    r->named = true;
  }
  SdifUInt4 rows = SdifFCurrNbRow(file), cols = SdifFCurrNbCol(file);
  SdifMatrixDataP data = SdifFCurrMatrixData(file);
  bool label = SdifFCurrDataType(file) == Char && track->nonNumType == RIXA_NONNUM_LABEL && track->nonNumData;
  // Floats are copied straight from the library's buffer, and a frame they fill whole is not
  // cleared first; other types go through the library's conversion.
  bool straight = !label && !ctx->target && track->mxData && data->Header == file->CurrMtrxH &&
                  SdifFCurrDataType(file) == Float4 && data->Data &&
                  (size_t)rows * cols <= data->AllocSize / sizeof(float);
  bool whole = straight && rows == (SdifUInt4)track->mxRows && cols == (SdifUInt4)track->mxCols;
  if (rixaTrack_append(track, 1, whole ? 0 : 1, 1) < 1) {
    if (ctx->target) ctx->framesDropped++;
    return 1;
  }
  ctx->framesKept++;
  int32_t f = track->size - 1;
  if (label) {
    const char *text = static_cast<const char *>(SdifFCurrMatrixDataPointer(file));
    size_t length = rows > 0 && text ? strnlen(text, cols) : 0;
    track->nonNumData[f] = gensym(std::string(text ? text : "", length).c_str());
  } else if (track->mxData) {
    // Never beyond what the track was made for in the counting pass.
    SdifUInt4 r = std::min(rows, (SdifUInt4)track->mxRows);
    SdifUInt4 c = std::min(cols, (SdifUInt4)track->mxCols);
    if (straight) {
      const float *from = static_cast<const float *>(data->Data);
      float *frame = rixaTrack_getFrameData(track, f);
      if (c == (SdifUInt4)track->mxCols && c == cols)
        std::memcpy(frame, from, (size_t)r * c * sizeof(float));
      else
        for (SdifUInt4 i = 0; i < r; i++)
          std::memcpy(frame + (size_t)i * track->mxCols, from + (size_t)i * cols, c * sizeof(float));
    } else if (!ctx->target) {
      if (r > 0 && c > 0) {
        ctx->scratch.resize((size_t)rows * cols);
        if (SdifCopyMatrixDataToFloat4(data, ctx->scratch.data())) {
          float *frame = rixaTrack_getFrameData(track, f);
          for (SdifUInt4 i = 0; i < r; i++)
            std::memcpy(frame + (size_t)i * track->mxCols, ctx->scratch.data() + (size_t)i * cols,
                        c * sizeof(float));
        }
      }
    } else {
      SdifMatrixTypeP type = findMatrixType(file, msig);
      for (SdifUInt4 tc = 0; tc < c; tc++) {
        SdifUInt4 source = tc;
        t_symbol *name = rixaTrack_getMxColName(track, (int32_t)tc);
        if (name && type) {
          SdifUInt4 n = SdifMatrixTypeGetNumColumnDef(type, name->s_name);
          if (n >= 1 && n - 1 < cols) source = n - 1;
        }
        for (SdifUInt4 i = 0; i < r; i++)
          rixaTrack_setMatrixElement(track, f, (int32_t)i, (int32_t)tc,
                                     (float)SdifMatrixDataGetValue(data, i + 1, source + 1));
      }
    }
  }
  if (track->timeTags) rixaTrack_setTimeTag(track, f, msFromSeconds(SdifFCurrTime(file)));
  if (track->mxVarRows) track->mxVarRows[f] = (int32_t)std::min(rows, (SdifUInt4)track->mxRows);
  return 1;
}

// ---- One pass: counting as above while keeping what the filling below would store

// What a kept frame counts besides its values, against the bound of an import's tracks.
constexpr double kKeptFrameBytes = 32;

// The bound on kept frames: an import's whole storage, lowered by tests to reach the second reading.
double gKeptBound = kMaxImportBytes;

// Counts a kept frame of `values` values; false once the kept frames would take more than the
// tracks of an import may. Packed frames count as their arrays grow (growPacked).
bool stagingRoom(SdifImport *ctx, size_t values) {
  ctx->stagedBytes += kKeptFrameBytes + (double)values * sizeof(float);
  if (ctx->stagedBytes > gKeptBound) ctx->stagingFull = true;
  return !ctx->stagingFull;
}

// Memory that cannot be had for kept frames: the tracks are filled by a second reading.
void stagingFails(SdifImport *ctx) { ctx->stagingFull = true; }

// A packed key's frames get records, as a frame of another shape or one without matrices of its
// frame key came: the frames kept so far precede any frame without matrices.
void unpack(Staged *kept) {
  if (!kept->packed) return;
  kept->packed = false;
  kept->packedCount = kept->count;
  size_t values = (size_t)kept->rows * kept->cols;
  kept->ms.size = kept->count;
  kept->values.size = kept->count * values;
  kept->frames.reserve(kept->count + 1);
  for (size_t i = 0; i < kept->count; i++)
    kept->frames.push_back({0, kept->rows, kept->cols, (int64_t)(i * values)});
}

// Kept frames of a key seen for the first time, in the slot of the frame just read.
Staged *newStaged(SdifImport *ctx, SdifFileP file, Ids key, bool bare) {
  Staged *kept = &ctx->staged[key];
  FrameSlot *frame = ctx->currentFrame;
  if (bare) {
    kept->packed = false;
    frame->bare = kept;
    for (Staged *other : frame->staged) unpack(other);
    return kept;
  }
  kept->packed = !frame->bare && key.matrix != e1LAB;
  frame->staged.push_back(kept);
  SdifMatrixTypeP type = findMatrixType(file, key.matrix);
  for (SdifUInt4 c = 1; type; c++) {
    const char *name = SdifMatrixTypeGetColumnName(type, c);
    if (!name) break;
    kept->columnNames.emplace_back(name);
  }
  return kept;
}

// Room for the next packed frame: the arrays grow to as many frames as the file holds at the
// rate this key's came so far (a steady file grows them once), at least twice as many as now,
// never beyond what the bound on kept frames still allows; the frames they grow by count against
// it as they are reserved. False, nothing kept from now on, when the bound or the memory is
// reached.
bool growPacked(SdifImport *ctx, SdifFileP file, Staged *kept) {
  size_t have = kept->count, values = (size_t)kept->rows * kept->cols;
  double keptBytes = kKeptFrameBytes + 4.0 * (double)values;
  double want = std::max(2.0 * (double)have, 16.0);
  long long at = file->FilePos - ctx->readAhead;
  if (have >= 16 && !file->FilePosStale && file->FileSize > at && at > 0)
    want = std::max(want, (double)have * ((double)file->FileSize / (double)at) * 1.0625 + 64);
  double more = std::floor(std::min(want - (double)have, (gKeptBound - ctx->stagedBytes) / keptBytes));
  if (more < 1) {
    ctx->stagingFull = true;
    return false;
  }
  size_t frames = have + (size_t)more;
  if (!kept->ms.reserve(frames) || !kept->values.reserve(frames * values)) {
    stagingFails(ctx);
    return false;
  }
  ctx->stagedBytes += more * keptBytes;
  return true;
}

// Floats the library holds for the current matrix, as many as its header says.
bool floatsInPlace(const SdifMatrixData *data, const SdifMatrixHeader *h) {
  return data->Header == h && h->DataType == Float4 && data->Data &&
         (size_t)h->NbRow * h->NbCol <= data->AllocSize / sizeof(float);
}

// Copies `count` floats; a frame's few values are not worth a library call.
[[gnu::always_inline]] inline void copyFloats(float *to, const float *from, size_t count) {
  if (count > 16) {
    std::memcpy(to, from, count * sizeof(float));
    return;
  }
  size_t i = 0;
  for (; i + 4 <= count; i += 4) std::memcpy(to + i, from + i, 4 * sizeof(float));
  for (; i < count; i++) to[i] = from[i];
}

// A packed frame, with room for it: its values go to packedValues(kept), written whole, then
// keepPacked takes its time as the track's tag of the next frame (converted once, never before
// the previous one, the previous one when not a number).
[[gnu::always_inline]] inline float *packedValues(Staged *kept) {
  return kept->values.data + kept->count * ((size_t)kept->rows * kept->cols);
}

[[gnu::always_inline]] inline void keepPacked(Staged *kept, double seconds) {
  size_t n = kept->count;
  double ms = msFromSeconds(seconds), previous = n ? kept->ms.data[n - 1] : 0.0;
  kept->ms.data[n] = std::isnan(ms) ? previous : (n && ms < previous ? previous : ms);
  kept->count = n + 1;
}

// Any other frame: a record, its time converted, and the values or label of its matrix `mh`
// (null for a frame without matrices): `floats` when its Float4 values are at hand, else the
// library's values converted.
void keepRecord(SdifImport *ctx, SdifFileP file, Staged *kept, double seconds, const SdifMatrixHeader *mh,
                const float *floats) {
  if (kept->ms.size == kept->ms.capacity && !kept->ms.reserve(std::max<size_t>(2 * kept->ms.size, 16)))
    return stagingFails(ctx);
  SdifUInt4 rows = mh ? mh->NbRow : 0, cols = mh ? mh->NbCol : 0;
  SdifImport::StagedFrame frame{++ctx->serial, rows, cols, -1};
  SdifMatrixDataP data = file->CurrMtrxData;
  if (!mh) {
    // Nothing but its time.
  } else if (mh->Signature == e1LAB) {
    // A label track takes the text of a text matrix, and no values.
    t_symbol *label = nullptr;
    if (mh->DataType == Char) {
      const char *text = static_cast<const char *>(data->Data);
      size_t length = mh->NbRow > 0 && text ? strnlen(text, mh->NbCol) : 0;
      label = gensym(std::string(text ? text : "", length).c_str());
    }
    kept->labels.resize(kept->frames.size());
    kept->labels.push_back(label);
  } else if (rows > 0 && cols > 0) {
    size_t count = (size_t)rows * cols, at = kept->values.size;
    if (at + count > kept->values.capacity &&
        !kept->values.reserve(std::max(at + count, 2 * kept->values.capacity)))
      return stagingFails(ctx);
    float *to = kept->values.data + at;
    if (floats)
      copyFloats(to, floats, count), frame.values = (int64_t)at;
    else if (SdifCopyMatrixDataToFloat4(data, to))
      frame.values = (int64_t)at;
    if (frame.values >= 0) kept->values.size += count;
  }
  kept->frames.push_back(frame);
  kept->ms.data[kept->ms.size++] = msFromSeconds(seconds);
  kept->count++;
}

[[gnu::noinline]] void keepBare(SdifImport *ctx, SdifFileP file, const SdifFrameHeader *h) {
  if (!stagingRoom(ctx, 0)) return;
  Staged *kept = ctx->currentFrame->bare;
  if (!kept) kept = newStaged(ctx, file, Ids{h->NumID, h->Signature, 0}, true);
  keepRecord(ctx, file, kept, h->Time, nullptr, nullptr);
}

// Frames read after the reading failed are counted but not kept, as the filling stops there.
int readFrame(SdifFileP file, void *user) {
  SdifImport *ctx = static_cast<SdifImport *>(user);
  SdifFrameHeaderP h = file->CurrFramH;
  countFrame(ctx, h);
  if (h->NbMatrix == 0 && ctx->state != IMPORT_FAILED) keepBare(ctx, file, h);
  return 1;
}

int readMatrix(SdifFileP file, int matrixIndex, void *user) {
  SdifImport *ctx = static_cast<SdifImport *>(user);
  countMatrix(ctx, file, matrixIndex, file->CurrFramH, file->CurrMtrxH);
  return ctx->state == IMPORT_FAILED ? 0 : 1;
}

static_assert(sizeof(SdifMatrixHeader) == 16, "a matrix header is compared as two words");

// Any matrix `mh` of the frame `fh` kept but the next of a packed key with room for it; `floats`
// when its Float4 values are at hand.
[[gnu::noinline]] void keepMatrix(SdifImport *ctx, SdifFileP file, const SdifFrameHeader *fh,
                                  const SdifMatrixHeader *mh, const float *floats) {
  MatrixSlot *slot = ctx->currentMatrix;
  if (!slot || slot->signature != mh->Signature) slot = matrixSlotFor(ctx, file, fh, mh);
  Staged *kept = slot->staged;
  if (!kept) kept = slot->staged = newStaged(ctx, file, Ids{fh->NumID, fh->Signature, mh->Signature}, false);
  if (kept->packed && mh->NbRow > 0 && mh->NbCol > 0 && floats) {
    if (kept->count == 0) {
      kept->rows = mh->NbRow, kept->cols = mh->NbCol;
      std::memcpy(kept->header, mh, sizeof kept->header);
      kept->frameBytes = (size_t)mh->NbRow * mh->NbCol * sizeof(float);
    }
    if (mh->NbRow == kept->rows && mh->NbCol == kept->cols) {
      if (kept->count < kept->ms.capacity || growPacked(ctx, file, kept)) {
        copyFloats(packedValues(kept), floats, (size_t)kept->rows * kept->cols);
        keepPacked(kept, fh->Time);
        ctx->pending.slot = nullptr;
      }
      return;
    }
  }
  if (!stagingRoom(ctx, (size_t)mh->NbRow * mh->NbCol)) return;
  unpack(kept);
  keepRecord(ctx, file, kept, fh->Time, mh, floats);
}

// The matrix counted just now is kept: packed while its key's frames are alike, else recorded.
int readMatrixData(SdifFileP file, int, void *user) {
  SdifImport *ctx = static_cast<SdifImport *>(user);
  if (ctx->state == IMPORT_FAILED || ctx->stagingFull) return 1;
  SdifMatrixHeaderP mh = file->CurrMtrxH;
  MatrixSlot *slot = ctx->currentMatrix;
  Staged *kept = slot ? slot->staged : nullptr;
  uint64_t header[2];
  std::memcpy(header, mh, sizeof header);
  SdifMatrixDataP data = file->CurrMtrxData;
  // The header equal to the key's (Float4 values of its shape): floatsInPlace in fewer steps.
  if (kept && kept->packed && header[0] == kept->header[0] && header[1] == kept->header[1] &&
      kept->count < kept->ms.capacity && data->Header == mh && data->Data &&
      data->AllocSize >= kept->frameBytes) {
    copyFloats(packedValues(kept), static_cast<const float *>(data->Data), (size_t)kept->rows * kept->cols);
    keepPacked(kept, file->CurrFramH->Time);
    ctx->pending.slot = nullptr;
  } else {
    keepMatrix(ctx, file, file->CurrFramH, mh,
               floatsInPlace(data, mh) ? static_cast<const float *>(data->Data) : nullptr);
  }
  return 1;
}

// Matrix i's values of a frame in bulk, as SdifBulkValues gives them (byte-reversed from the
// file's order); a frame's few values without a call.
[[gnu::always_inline]] inline void bulkValues(const unsigned char *frame, const SdifFrameLayout *layout,
                                              SdifUInt4 i, float *to) {
  size_t count = (size_t)layout->Matrix[i].NbRow * layout->Matrix[i].NbCol;
  if (count > 16) return SdifBulkValues(frame, layout, i, to);
  const unsigned char *from = frame + layout->ValuesAt[i];
  for (size_t k = 0; k < count; k++) {
    uint32_t word;
    std::memcpy(&word, from + 4 * k, sizeof word);
    word = __builtin_bswap32(word);
    float value;  // stored as a float: the store is then known not to touch the import's records
    std::memcpy(&value, &word, sizeof value);
    to[k] = value;
  }
}

// Frames the library hands over in bulk (no selection, Float4 matrices only, each laid out as one
// read before it): each counted and kept as the callbacks above count and keep it, the values of
// a packed key's frame swapped straight into its array.
int readBulk(SdifFileP file, const SdifFrameBulk *bulk, void *user) {
  SdifImport *ctx = static_cast<SdifImport *>(user);
  if (bulk->NbFrame == 0) return 1;
  // The file's position is at the end of the last frame: how far each frame lies behind it
  // guides the growth of the kept frames' arrays.
  const unsigned char *end = bulk->Frame[bulk->NbFrame - 1] + 8 + bulk->Layout[bulk->NbFrame - 1]->Size;
  for (size_t k = 0; k < bulk->NbFrame; k++) {
    const unsigned char *at = bulk->Frame[k];
    const SdifFrameLayout *layout = bulk->Layout[k];
    ctx->readAhead = end - at;
    SdifFrameHeader fh{layout->Signature, layout->Size, layout->NbMatrix, SdifBulkStreamID(at),
                       SdifBulkTime(at)};
    countFrame(ctx, &fh);
    if (fh.NbMatrix == 0 && ctx->state != IMPORT_FAILED) keepBare(ctx, file, &fh);
    FrameSlot *frame = ctx->currentFrame;
    for (SdifUInt4 i = 0; i < fh.NbMatrix; i++) {
      const SdifMatrixHeader *mh = &layout->Matrix[i];
      // countMatrix, but for the pending count: a frame kept packed counts by its key.
      countPending(ctx);
      MatrixSlot *slot = i < frame->matrixCount && frame->matrices[i].signature == mh->Signature
                             ? &frame->matrices[i]
                             : matrixSlotFor(ctx, file, &fh, mh);
      ctx->currentMatrix = slot;
      Staged *kept = slot->staged;
      uint64_t header[2];
      std::memcpy(header, mh, sizeof header);
      bool keeping = ctx->state != IMPORT_FAILED && !ctx->stagingFull;
      if (keeping && kept && kept->packed && header[0] == kept->header[0] && header[1] == kept->header[1] &&
          kept->count < kept->ms.capacity) {
        bulkValues(at, layout, i, packedValues(kept));
        keepPacked(kept, fh.Time);
        continue;
      }
      ctx->pending = {slot, mh->NbRow, mh->NbCol};
      // A matrix the matrix callback would refuse gets no data callback.
      if (!keeping) continue;
      ctx->scratch.resize((size_t)mh->NbRow * mh->NbCol);
      bulkValues(at, layout, i, ctx->scratch.data());
      keepMatrix(ctx, file, &fh, mh, ctx->scratch.data());
    }
  }
  ctx->readAhead = 0;
  return 1;
}

// A kept frame into frame f of its track, appended already (values not cleared, no rows, an empty
// label), as the filling would store it: values it does not write are zero. Its time tag is set as
// rixaTrack_setTimeTag sets the last frame's.
void replayFrame(RixaTrackSt *track, int32_t f, const Staged &staged, size_t i, bool matrix) {
  const SdifImport::StagedFrame &frame = staged.frames[i];
  float *to = track->mxData ? rixaTrack_getFrameData(track, f) : nullptr;
  size_t frameValues = (size_t)track->mxRows * (size_t)track->mxCols;
  bool written = false;
  if (matrix) {
    SdifUInt4 r = std::min(frame.rows, (SdifUInt4)track->mxRows);
    SdifUInt4 c = std::min(frame.cols, (SdifUInt4)track->mxCols);
    if (i < staged.labels.size() && staged.labels[i] && track->nonNumType == RIXA_NONNUM_LABEL &&
        track->nonNumData) {
      track->nonNumData[f] = staged.labels[i];
    } else if (to && frame.values >= 0 && r > 0 && c > 0) {
      // Never beyond what the track was made for.
      const float *from = staged.values.data + frame.values;
      if (c == (SdifUInt4)track->mxCols && c == frame.cols) {
        size_t n = (size_t)r * c;
        copyFloats(to, from, n);
        if (n < frameValues) std::memset(to + n, 0, (frameValues - n) * sizeof(float));
      } else {
        std::memset(to, 0, frameValues * sizeof(float));
        for (SdifUInt4 row = 0; row < r; row++)
          copyFloats(to + (size_t)row * track->mxCols, from + (size_t)row * frame.cols, c);
      }
      written = true;
    }
    if (track->mxVarRows) track->mxVarRows[f] = (int32_t)std::min(frame.rows, (SdifUInt4)track->mxRows);
  }
  if (to && !written) std::memset(to, 0, frameValues * sizeof(float));
  if (!track->timeTags) return;
  double previous = f >= 1 ? track->timeTags[f - 1] : 0.0;
  double ms = staged.ms.data[i];
  track->timeTags[f] = std::isnan(ms) ? previous : (f >= 1 && ms < previous ? previous : ms);
}

// Every kept frame into the track its key names, in file order: a track takes its matrix key's
// frames and, when it is the one registered for them, its frame key's frames without matrices
// (which only a time-tagged track takes). Frames beyond the track's capacity are dropped. A track
// made around its key's frames holds them already.
void replayStaged(SdifImport *ctx) {
  for (auto &made : ctx->tracks) {
    RixaTrackSt *track = made.second;
    Staged *matrices = nullptr, *bare = nullptr;
    for (auto &entry : ctx->trackTable) {
      if (entry.second != track) continue;
      auto found = ctx->staged.find(entry.first);
      if (found == ctx->staged.end()) continue;
      if (entry.first.matrix)
        matrices = &found->second;
      else
        bare = &found->second;
    }
    if (matrices && matrices->count > 0) {
      // Columns are named from the matrix type, as the first frame found it.
      if (ctx->named.insert(track).second)
        for (int32_t c = 0; c < track->mxCols && (size_t)c < matrices->columnNames.size(); c++)
          if (!typeWordMeansUnnamed(matrices->columnNames[(size_t)c].c_str()))
            rixaTrack_setMxColName(track, c, gensym(matrices->columnNames[(size_t)c].c_str()));
    }
    if (matrices && matrices->madeInto == track) {
      ctx->framesKept += track->size;
      continue;
    }
    size_t n = matrices ? matrices->count : 0, m = bare && track->timeTags ? bare->count : 0;
    size_t take = std::min(n + m, (size_t)std::max(0, track->capacity - track->size));
    if (take == 0) continue;
    if (matrices) unpack(matrices);
    int32_t f = track->size;
    rixaTrack_append(track, (int32_t)take, 0, 1);
    ctx->framesKept += (int64_t)take;
    for (size_t i = 0, j = 0; i + j < take; f++) {
      if (j >= m || (i < n && matrices->frames[i].serial < bare->frames[j].serial))
        replayFrame(track, f, *matrices, i++, true);
      else
        replayFrame(track, f, *bare, j++, false);
    }
  }
}

bool initTables(SdifImport *ctx) {
  if (!rixaHash_init(&ctx->matrixTable, 2)) return false;
  ctx->tablesReady = true;
  return true;
}

void freeContext(SdifImport *ctx) {
  if (ctx->tablesReady) {
    rixaHash_deinit(&ctx->matrixTable);
    ctx->tablesReady = false;
  }
  if (ctx->tree) SdifFreeQueryTree(ctx->tree);
  ctx->tree = nullptr;
}

// The track's name in the container: with one track in all the prefix, else prefix-key.
t_symbol *importName(const SdifImport *ctx, const std::string &key, size_t total) {
  if (!ctx->prefix || !ctx->prefix[0]) return nullptr;
  if (total <= 1) return gensym(ctx->prefix);
  char buf[1024];
  std::snprintf(buf, sizeof buf, "%s-%s", ctx->prefix, key.c_str());
  return gensym(buf);
}

}  // namespace

double rixasdif::setImportKeptBound(double bytes) {
  double previous = gKeptBound;
  gKeptBound = bytes;
  return previous;
}

int rixaContainer_importSDIF(RixaContainerSt *container, int32_t bufferIndex, const char *prefix,
                             const char *path, const char *selection,
                             const RixaTrackDescriptionSt *parameters) {
  SdifImport ctx;
  ctx.kind = 0;
  ctx.path = path;
  ctx.container = container;
  ctx.bufferIndex = std::max(0, std::min(bufferIndex, container->numBuffers - 1));
  ctx.prefix = prefix;
  ctx.selection = selection ? selection : "";
  ctx.info = parameters ? &parameters->info : nullptr;
  beginImport(&ctx);
  if (!sdifPreCheck(path)) {
    // A file meant as SDIF goes to no other reader: it is said why it cannot be read.
    std::string why = sdifUnreadableWhy(path);
    if (!why.empty()) postImportError(&ctx, ("not a readable SDIF file: " + why).c_str());
    endOperation();
    return why.empty() ? 0 : -1;
  }
  ctx.tree = SdifCreateQueryTree(kQueryCapacity);
  if (!ctx.tree || !initTables(&ctx)) {
    postImportError(&ctx, "out of memory");
    freeContext(&ctx);
    endOperation();
    return 0;
  }

  // The file is read as far as it can be: what precedes damage is counted, made and kept; the line
  // saying where reading stopped comes once the import knows what it kept.
  ctx.state = IMPORT_FILLING;
  size_t bytes = SdifReadFileBulk(path, openFileCallback, readFrame, readMatrix, readMatrixData, readBulk,
                                  nullptr, &ctx);
  ctx.open = nullptr;
  countIntoTree(&ctx);
  bool stopped = bytes == 0 || ctx.state == IMPORT_FAILED;
  bool ok = !ctx.posted && makeTracks(&ctx);
  if (ok && !ctx.stagingFull) {
    replayStaged(&ctx);
    ok = !ctx.posted;
  } else if (ok) {
    // Too much to keep: the tracks made from the counts are filled by a second reading, which
    // makes the name-value tracks again.
    ctx.staged.clear();
    for (auto &p : ctx.nvtTracks)
      if (p.second) rixaTrack_delete(p.second);
    ctx.nvtTracks.clear();
    rixaHash_clear(&ctx.matrixTable);
    ctx.state = IMPORT_FILLING;
    bytes = SdifReadFile(path, openFileCallback, fillFrame, nullptr, fillMatrix, nullptr, &ctx);
    ctx.open = nullptr;
    stopped = stopped || bytes == 0 || ctx.state == IMPORT_FAILED;
    ok = !ctx.posted;
  }
  int result = -1;
  size_t total = ctx.tracks.size() + ctx.nvtTracks.size();
  if (!ok || total == 0) {
    if (stopped)
      postImportStop(&ctx, "cannot read the file", "nothing imported");
    else
      postImportError(
          &ctx, ctx.selection[0] ? "the selection selects nothing in the file" : "the file holds no data");
    freeMade(&ctx);
  } else {
    // Each track leaves the import's lists as it goes to the container, or is freed.
    int added = 0;
    auto hand = [&](RixaTrackSt *&made, t_symbol *name) {
      RixaTrackSt *track = made;
      made = nullptr;
      if (rixaContainer_addTrackSilently(container, ctx.bufferIndex, track, name) < 0) {
        rixaTrack_delete(track);
        postImportError(&ctx, "out of memory");
      } else {
        added++;
      }
    };
    for (auto &p : ctx.nvtTracks) hand(p.second, p.first.empty() ? nullptr : gensym(p.first.c_str()));
    for (auto &p : ctx.tracks) hand(p.second, importName(&ctx, p.first, total));
    if (stopped) {
      postImportStop(&ctx, "cannot read the file", framesKeptText(ctx.framesKept).c_str());
    }
    if (added > 0) {
      rixaContainer_callListeners(container, RIXA_CONTAINER_REPLACED, -1, nullptr);
      result = added;
    }
  }
  freeContext(&ctx);
  endOperation();
  return result;
}

int rixaTrack_importSDIF(RixaTrackSt *track, const char *path, const char *selection,
                         const RixaTrackDescriptionSt *parameters) {
  SdifImport ctx;
  ctx.kind = 0;
  ctx.path = path;
  ctx.selection = selection ? selection : "";
  ctx.info = parameters ? &parameters->info : nullptr;
  beginImport(&ctx);
  if (!sdifPreCheck(path)) {
    endOperation();
    return 0;
  }
  // The file goes into an empty twin first, so that a failed read leaves the track as it was.
  RixaTrackSt *twin = rixaTrack_cloneEmpty(track);
  if (!twin) {
    postImportError(&ctx, "out of memory");
    endOperation();
    return 0;
  }
  twin->sampleOffset = track->sampleOffset;
  ctx.target = twin;
  ctx.state = IMPORT_FILLING;
  size_t bytes = SdifReadFile(path, openFileCallback, fillFrame, nullptr, fillMatrix, nullptr, &ctx);
  ctx.open = nullptr;
  bool stopped = bytes == 0 || ctx.state == IMPORT_FAILED;
  if (ctx.posted || (stopped && ctx.framesKept == 0)) {
    postImportStop(&ctx, "cannot read the file", "nothing imported");
    rixaTrack_delete(twin);
    endOperation();
    return 0;
  }
  if (stopped) {
    postImportStop(&ctx, "cannot read the file", framesKeptText(ctx.framesKept).c_str());
  }
  if (ctx.framesDropped > 0)
    rixaImport_warning(
        "Rixa SDIF file import warning: the file has %lld frames for the track, which holds %d: %lld "
        "%s not kept, file '%s'",
        (long long)(ctx.framesKept + ctx.framesDropped), (int)twin->capacity, (long long)ctx.framesDropped,
        ctx.framesDropped == 1 ? "is" : "are", path);
  int32_t n = twin->size;
  size_t values = (size_t)track->mxRows * (size_t)track->mxCols;
  // The track may be playing: its values and times are read without a lock meanwhile, so they are
  // copied with relaxed atomic stores and the new size is published after them (rixarelaxed.h).
  if (track->mxData && n > 0) rixaRelaxed_move(track->mxData, twin->mxData, (size_t)n * values);
  if (track->mxVarRows && n > 0) std::memcpy(track->mxVarRows, twin->mxVarRows, (size_t)n * sizeof(int32_t));
  if (track->nonNumData && n > 0)
    std::memcpy(track->nonNumData, twin->nonNumData, (size_t)n * sizeof(void *));
  if (track->timeTags && n > 0) rixaRelaxed_move(track->timeTags, twin->timeTags, (size_t)n);
  rixaRelaxed_publishSize(&track->size, n);
  pthread_rwlock_wrlock(&track->infoLock);
  rixaHash_copy(&twin->info, &track->info);
  pthread_rwlock_unlock(&track->infoLock);
  rixaTrack_delete(twin);
  endOperation();
  rixaTrack_callListeners(track, RIXA_TRACK_INFO, nullptr);
  rixaTrack_callListeners(track, RIXA_TRACK_DATA, nullptr);
  return n;
}
