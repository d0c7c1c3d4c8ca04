// Plain SDIF export: tracks written back to SDIF by the stream, frame and matrix signatures their
// info names ("SDIF.StreamId", "SDIF.FrameSignature", "SDIF.MatrixSignature", "SDIF.MatrixName"),
// and tracks marked "1NVT" written as name-value tables.
//
// Layout written: SDIF header; 1NVT tables of "1NVT" tracks; 1TYP with the matrix types and frame
// components the file's tracks need beyond the predefined types; frames of every stream merged in
// time order, one matrix per track of the stream due at that time (or none for times only).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "rixasdif.h"
#include "rixasdifprivate.h"

using namespace rixasdif;

namespace {

constexpr long long kMaxStreamId = 0xFFFFFFFBLL;  // the ids above are the text chunks'

// The export keys of one track, read under its info lock.
struct ExportKeys {
  long long streamId = -1;
  std::string badStreamId;  // the value of an SDIF.StreamId that names no stream, as written
  SdifSignature frame = 0;
  SdifSignature matrix = 0;
  t_symbol *matrixName = nullptr;
};

SdifSignature signatureOf(const RixaTrackSt *track, const char *key) {
  t_symbol *s = nullptr;
  if (!rixaTrack_getInfoSymbol(track, gensym(key), &s) || !s || std::strlen(s->s_name) != 4) return 0;
  return SdifStringToSignature(s->s_name);
}

ExportKeys readKeys(const RixaTrackSt *track) {
  ExportKeys k;
  RixaTrackSt *t = const_cast<RixaTrackSt *>(track);
  pthread_rwlock_rdlock(&t->infoLock);
  t_atom id;
  if (rixaTrack_getInfo(track, gensym("SDIF.StreamId"), &id)) {
    // Only a whole number in range names a stream; anything else is said, never cut to one.
    if (id.a_type == A_LONG && id.a_w.w_long >= 0 && id.a_w.w_long <= kMaxStreamId)
      k.streamId = id.a_w.w_long;
    else if (id.a_type == A_LONG)
      k.badStreamId = std::to_string((long long)id.a_w.w_long);
    else if (id.a_type == A_FLOAT) {
      char text[32];
      std::snprintf(text, sizeof text, "%.17g", (double)id.a_w.w_float);
      k.badStreamId = text;
    } else
      k.badStreamId = id.a_type == A_SYM && id.a_w.w_sym ? id.a_w.w_sym->s_name : "?";
  }
  k.frame = signatureOf(track, "SDIF.FrameSignature");
  k.matrix = signatureOf(track, "SDIF.MatrixSignature");
  t_symbol *name = nullptr;
  if (rixaTrack_getInfoSymbol(track, gensym("SDIF.MatrixName"), &name)) k.matrixName = name;
  pthread_rwlock_unlock(&t->infoLock);
  if (!k.matrix) k.matrix = k.frame;
  return k;
}

bool predefinedMatrixType(SdifSignature m) {
  return gSdifPredefinedTypes && SdifGetMatrixType(SdifFGetMatrixTypesTable(gSdifPredefinedTypes), m);
}

void defineMatrixType(SdifFileP file, SdifSignature m, const RixaTrackSt *track) {
  if (predefinedMatrixType(m) || SdifGetMatrixType(SdifFGetMatrixTypesTable(file), m)) return;
  SdifMatrixTypeP type = SdifCreateMatrixType(m, nullptr);
  if (!type) return;
  // Killed unless the file's table takes it: memory may run out while its columns are named.
  std::unique_ptr<SdifMatrixTypeS, void (*)(SdifMatrixTypeP)> owned(type, SdifKillMatrixType);
  TypeWords used{type, {}};
  // A name that ends in a number is kept from the numbers given to repeated names ahead of it.
  for (int32_t c = 0; c < track->mxCols; c++) {
    t_symbol *name = rixaTrack_getMxColName(track, c);
    const char *end = name ? name->s_name + std::strlen(name->s_name) : nullptr;
    if (end && end > name->s_name && end[-1] >= '0' && end[-1] <= '9' && std::strchr(name->s_name, '_'))
      used.reserved.insert(columnTypeWord(name->s_name));
  }
  for (int32_t c = 0; c < track->mxCols; c++) {
    t_symbol *name = rixaTrack_getMxColName(track, c);
    std::string word = columnTypeWord(name ? name->s_name : nullptr);
    // The first column of a reserved name takes it; later ones are numbered as repeats.
    bool own = used.reserved.erase(word) > 0;
    SdifMatrixTypeInsertTailColumnDef(type, own ? word.c_str() : uniqueTypeWord(&used, word).c_str());
  }
  SdifPutMatrixType(SdifFGetMatrixTypesTable(file), owned.release());
}

// How a track is named in a line: its name, or its place among the tracks written.
std::string trackShown(const RixaTrackSt *track, int32_t index) {
  if (track->name && track->name->s_name[0]) return "track '" + std::string(track->name->s_name) + "'";
  return "track " + std::to_string(index + 1);
}

// Registers one track; a track left out gets a line in `leftOut`, a key passed over one in `notes`.
// False only when memory runs out.
bool exportTrack(SdifFileP file, ExportContext *context, const RixaTrackSt *track, int32_t index,
                 std::vector<std::string> *leftOut, std::vector<std::string> *notes) {
  ExportKeys k = readKeys(track);
  if (k.frame == e1NVT) {
    if (!SdifNameValuesLNewTable(SdifFNameValueList(file), _SdifNVTStreamID)) return false;
    copyTrackInfoIntoNvt(file, track);
    context->numNvtTracks++;
    return true;
  }
  bool labels = track->nonNumType == RIXA_NONNUM_LABEL && track->nonNumData;
  if (!k.frame) {
    leftOut->push_back(
        trackShown(track, index) +
        " is not written: its info has no SDIF.FrameSignature (four characters, such as XTRK)");
    return true;
  }
  // Its stream would hold no frame: the file would say nothing of it.
  if (track->size <= 0) {
    leftOut->push_back(trackShown(track, index) + " is not written: it has no frames");
    return true;
  }
  if (!track->mxData && !labels && !track->timeTags) {
    leftOut->push_back(trackShown(track, index) + " is not written: it has no values, labels or times");
    return true;
  }

  if (!k.badStreamId.empty())
    notes->push_back(trackShown(track, index) + " has SDIF.StreamId " + k.badStreamId +
                     ", which is no stream id (a whole number from 0 to " + std::to_string(kMaxStreamId) +
                     "): it is written to a stream of its own");
  // A track that names no stream has one of its own; tracks that name one share it.
  StreamRecord *s = nullptr;
  for (StreamRecord *r = context->streams; r && !s && k.streamId >= 0; r = r->next)
    if (r->id == k.streamId && r->frameSignature == k.frame) s = r;
  if (!s && !(s = exportContext_addStream(context, k.streamId, k.frame))) return false;

  bool hasData = k.matrix == e1LAB ? labels : track->mxData != nullptr;
  if (hasData) {
    for (MatrixEntry *e = s->entries; e; e = e->nextInStream)
      if (e->signature == k.matrix) {
        leftOut->push_back(trackShown(track, index) + " is not written: stream " +
                           std::to_string(k.streamId) + " has matrix " + sigText(k.matrix) + " in frame " +
                           sigText(k.frame) + " from another track already");
        return true;
      }
    if (!exportContext_addEntry(context, s, k.matrix, k.matrixName ? k.matrixName->s_name : nullptr,
                                k.matrix == e1LAB && labels, track))
      return false;
    if (k.matrix != e1LAB) defineMatrixType(file, k.matrix, track);
    return true;
  }
  if (!track->timeTags) {
    leftOut->push_back(trackShown(track, index) + " is not written: it has no " +
                       (k.matrix == e1LAB ? "labels" : "values") + " for matrix " + sigText(k.matrix) +
                       " and no times");
    return true;
  }
  for (MatrixEntry *e = s->entries; e; e = e->nextInStream)
    if (e->signature == 0) {
      leftOut->push_back(trackShown(track, index) + " is not written: stream " + std::to_string(k.streamId) +
                         " has frames " + sigText(k.frame) + " of times only from another track already");
      return true;
    }
  return exportContext_addEntry(context, s, 0, nullptr, 0, track) != nullptr;
}

void defineSdifExportFrameTypes(SdifFileP file, ExportContext *context) {
  SdifHashTableP fileTypes = SdifFGetFrameTypesTable(file);
  for (StreamRecord *s = context->streams; s; s = s->next) {
    SdifFrameTypeP predefined =
        gSdifPredefinedTypes
            ? SdifGetFrameType(SdifFGetFrameTypesTable(gSdifPredefinedTypes), s->frameSignature)
            : nullptr;
    SdifFrameTypeP own = SdifGetFrameType(fileTypes, s->frameSignature);
    if (!own && !predefined && (own = SdifCreateFrameType(s->frameSignature, nullptr)))
      SdifPutFrameType(fileTypes, own);
    for (MatrixEntry *e = s->entries; e; e = e->nextInStream) {
      if (!e->signature) continue;
      if (SdifFrameTypeGetComponent_MtrxS(own ? own : predefined, e->signature)) continue;
      if (!own) {
        // A predefined frame type is extended by one of the same signature in the file.
        if (!(own = SdifCreateFrameType(s->frameSignature, predefined))) continue;
        SdifPutFrameType(fileTypes, own);
      }
      std::string name = typeWord(e->matrixName), base = name;
      for (int n = 2; SdifFrameTypeGetComponent(own, name.c_str()); n++)
        name = base + "_" + std::to_string(n);
      SdifFrameTypePutComponent(own, e->signature, name.c_str());
    }
    if (s->id < 0) {
      // A stream without id takes the smallest one no stream has.
      for (int64_t id = 0;; id++) {
        bool taken = false;
        for (StreamRecord *r = context->streams; r && !taken; r = r->next) taken = r->id == id;
        if (!taken) {
          s->id = id;
          break;
        }
      }
    }
  }
}

// Writes the registered tracks into the open file.
int exportTracksInto(const RixaTrackSt *const *tracks, int32_t count, ExportFile *out, const char *path,
                     const char *emptyMessage, bool oneTrack) {
  SdifFileP file = out->file;
  ExportContext &context = *out->context;
  const unsigned mark = out->mark;
  bool ok = true, framed = false;
  std::vector<std::string> leftOut, notes;
  for (int32_t i = 0; ok && i < count; i++)
    if (tracks[i]) {
      framed = framed || readKeys(tracks[i]).frame != 0;
      ok = exportTrack(file, &context, tracks[i], i, &leftOut, &notes);
    }
  int result = -1;
  if (ok && context.numStreams == 0 && context.numNvtTracks == 0) {
    // Nothing to write: the old file stays, and one error says why. Tracks made in a patch or read
    // from another format name no SDIF frame type: say how to.
    if (!framed)
      rixaImport_error(
          "%s: %s SDIF frame type in its info (set SDIF.FrameSignature to four characters, "
          "such as XTRK; SDIF.MatrixSignature and SDIF.StreamId are optional), file '%s'",
          emptyMessage, oneTrack ? "the track names no" : "no track names an", path);
    else if (oneTrack && leftOut.size() == 1)
      rixaImport_error("Rixa SDIF export: %s, file '%s'", leftOut[0].c_str(), path);
    else {
      for (const std::string &line : leftOut) rixaImport_warning("Rixa SDIF export: %s", line.c_str());
      rixaImport_error("%s: no track can be written, file '%s'", emptyMessage, path);
    }
    return -1;
  }
  // Beside tracks that are written, each one left out says why.
  if (ok) {
    for (const std::string &line : leftOut) rixaImport_warning("Rixa SDIF export: %s", line.c_str());
    for (const std::string &line : notes) rixaImport_warning("Rixa SDIF export: %s", line.c_str());
  }
  if (!ok && !SdifFatalSince(mark)) postExportError(&context, path, "out of memory");
  if (ok && context.state != EXPORT_FAILED && !SdifFatalSince(mark)) {
    defineSdifExportFrameTypes(file, &context);
    context.state = EXPORT_TEXT;
    SdifFWriteGeneralHeader(file);
    if (context.state != EXPORT_FAILED && !SdifFatalSince(mark)) SdifFWriteAllASCIIChunks(file);
    if (context.state != EXPORT_FAILED && !SdifFatalSince(mark)) {
      writeExportData(file, &context);
      result = context.numEntries + context.numNvtTracks;
    }
  }
  bool failed = !ok || context.state == EXPORT_FAILED || SdifFatalSince(mark);
  return exportFile_close(out, path, failed) ? result : -1;
}

// Writes the registered tracks. Returns the matrix entries written plus the name-value tables, or
// -1 when the export failed (the old file then stays as it was).
int exportTracks(const RixaTrackSt *const *tracks, int32_t count, const char *path, const char *emptyMessage,
                 bool oneTrack) {
  ExportContext context;
  context.kind = 0;
  ExportFile out(&context);
  try {
    if (!exportFile_open(&out, path)) return -1;
    return exportTracksInto(tracks, count, &out, path, emptyMessage, oneTrack);
  } catch (const std::bad_alloc &) {
    postExportError(&context, path, "out of memory");
    return -1;
  }
}

}  // namespace

int rixaContainer_exportSDIF(RixaContainerSt *container, int32_t bufferIndex, const char *path) {
  int32_t b = std::max(0, std::min(bufferIndex, container->numBuffers - 1));
  int r = exportTracks(container->buffers[b], container->numTracks, path,
                       "Rixa SDIF export: container has no valid SDIF tracks", false);
  return r < 0 ? 0 : r;
}

int rixaTrack_exportSDIF(const RixaTrackSt *track, const char *path) {
  // A track without frames writes no file: the one there stays as it was.
  if (track->size <= 0) return 0;
  int r = exportTracks(&track, 1, path, "Rixa SDIF export: track has no valid SDIF data", true);
  return r < 0 ? 0 : track->size;
}
