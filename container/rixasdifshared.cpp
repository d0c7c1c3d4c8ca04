// Pieces the container-format and plain SDIF readers and writers share: SDIF set-up and error
// handlers, the pre-check, the time-ordered frame writer, info copying and safe file replacing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <queue>
#include <vector>

#include "rixasdifprivate.h"

namespace rixasdif {

namespace {

// The operation running on this thread, for reports about files that carry no user data yet
// (the header and text chunks are read before the open-file callback attaches the context).
thread_local ExportContext *gCurrentExport = nullptr;
thread_local ImportBase *gCurrentImport = nullptr;

const char *exportWho(int kind) { return kind ? "Rixa container" : "Rixa SDIF"; }

// The library's report is several lines; the console takes one: the message after "--> ".
std::string oneLine(const char *report) {
  if (!report) return std::string();
  const char *start = report;
  for (const char *p = std::strstr(report, "--> "); p; p = std::strstr(p + 4, "--> ")) start = p + 4;
  std::string text(start);
  for (char &c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Why reading stopped, for the console. A short read is the library's own business ("End of
// file : Sdiffread 9450"): the line says where reading stopped anyway, so it says only that the
// file ends too early.
std::string stopReason(SdifErrorTagET tag, const char *report) {
  std::string text = oneLine(report);
  if (tag != eEof) return text;
  static const char kPrefix[] = "End of file : ";
  if (text.compare(0, sizeof kPrefix - 1, kPrefix) == 0) text.erase(0, sizeof kPrefix - 1);
  if (text.empty() || text.compare(0, 5, "Sdiff") == 0 || text.compare(0, 4, "Skip") == 0)
    return "the file ends before the data it announces";
  return text;
}

// Why a write came short, from errno as the failed write left it.
std::string writeFailure(int err) {
  if (err == ENOSPC || err == EDQUOT) return "the write failed: no space left on the device";
  if (err == EFBIG) return "the write failed: the file would be larger than the file-size limit allows";
  if (err == 0) return "the write failed: no space left or the file too large";
  return std::string("the write failed: ") + std::strerror(err);
}

ExportContext *exportContextOf(SdifFileP file) {
  void *data = file ? SdifFGetUserData(file, 0) : nullptr;
  return data ? static_cast<ExportContext *>(data) : gCurrentExport;
}

ImportBase *importContextOf(SdifFileP file) {
  void *data = file ? SdifFGetUserData(file, 0) : nullptr;
  return data ? static_cast<ImportBase *>(data) : gCurrentImport;
}

void setUpLibrary() {
  // No exit function before the first initialisation: a fatal report while the types file is
  // read must not end the host.
  SdifSetExitFunc(nullptr);
  SdifGenInitCond(nullptr);
}

}  // namespace

SdifSignature trackSignature(int32_t index) {
  if (index < 0) index = 0;
  index %= 1000;
  return ((SdifSignature)'M' << 24) | ((SdifSignature)('0' + index / 100) << 16) |
         ((SdifSignature)('0' + index / 10 % 10) << 8) | (SdifSignature)('0' + index % 10);
}

std::string sigText(SdifSignature s) {
  char c[5] = {(char)(s >> 24), (char)(s >> 16), (char)(s >> 8), (char)s, 0};
  return c;
}

// ---- Export bookkeeping

StreamRecord *exportContext_addStream(ExportContext *context, int64_t id, SdifSignature frameSignature) {
  StreamRecord *s = new (std::nothrow) StreamRecord();
  if (!s) return nullptr;
  s->id = id;
  s->frameSignature = frameSignature;
  s->nextTime = DBL_MAX;
  if (context->lastStream)
    context->lastStream->next = s;
  else
    context->streams = s;
  context->lastStream = s;
  context->numStreams++;
  return s;
}

MatrixEntry *exportContext_addEntry(ExportContext *context, StreamRecord *stream, SdifSignature signature,
                                    const char *matrixName, int labels, const RixaTrackSt *track) {
  MatrixEntry *e = new (std::nothrow) MatrixEntry();
  if (!e) return nullptr;
  e->stream = stream;
  e->signature = signature;
  e->matrixName = matrixName;
  e->labels = labels;
  e->track = track;
  e->nextTime = DBL_MAX;
  if (stream->lastEntry)
    stream->lastEntry->nextInStream = e;
  else
    stream->entries = e;
  stream->lastEntry = e;
  stream->numEntries++;
  if (context->lastEntry)
    context->lastEntry->next = e;
  else
    context->entries = e;
  context->lastEntry = e;
  context->numEntries++;
  return e;
}

void exportContext_free(ExportContext *context) {
  for (MatrixEntry *e = context->entries; e;) {
    MatrixEntry *next = e->next;
    delete e;
    e = next;
  }
  for (StreamRecord *s = context->streams; s;) {
    StreamRecord *next = s->next;
    delete s;
    s = next;
  }
  context->entries = context->lastEntry = nullptr;
  context->streams = context->lastStream = nullptr;
  context->numEntries = context->numStreams = 0;
}

// ---- Frame writer

namespace {

// Ordering time of a frame: NaN (a track without a usable rate) sorts first instead of breaking
// the merge.
double frameTime(const RixaTrackSt *track, int32_t frame) {
  double t = rixaTrack_getTime(track, frame);
  return std::isnan(t) ? -DBL_MAX : t;
}

int32_t frameRows(const RixaTrackSt *track, int32_t frame) {
  return track->mxVarRows ? track->mxVarRows[frame] : track->mxRows;
}

const char *frameLabel(const RixaTrackSt *track, int32_t frame) {
  if (track->nonNumType != RIXA_NONNUM_LABEL || !track->nonNumData) return "";
  const t_symbol *label = static_cast<const t_symbol *>(track->nonNumData[frame]);
  return label && label->s_name ? label->s_name : "";
}

// A 1LAB entry carries the labels only, never the numbers.
bool hasFloatMatrix(const MatrixEntry *e) {
  return e->signature != 0 && e->signature != e1LAB && e->track->mxData != nullptr;
}

// Rows of a label matrix: the frame's rows, at least one, so that the label always has its row.
uint32_t labelRows(const RixaTrackSt *track, int32_t frame) {
  int32_t rows = frameRows(track, frame);
  return rows < 1 ? 1u : (uint32_t)rows;
}

struct HeapItem {
  double time;
  int32_t order;  // creation order of the stream: the earlier one wins a tie
  StreamRecord *stream;
  bool operator<(const HeapItem &o) const {  // priority_queue keeps the largest on top
    if (time != o.time) return time > o.time;
    return order > o.order;
  }
};

bool streamNextTime(StreamRecord *s) {
  bool any = false;
  double t = DBL_MAX;
  for (MatrixEntry *e = s->entries; e; e = e->nextInStream)
    if (e->frame < e->track->size && (!any || e->nextTime < t)) {
      t = e->nextTime;
      any = true;
    }
  s->nextTime = t;
  return any;
}

bool failed(const ExportContext *context, unsigned mark) {
  return context->state == EXPORT_FAILED || SdifFatalSince(mark);
}

}  // namespace

int writeExportData(SdifFileP file, ExportContext *context) {
  unsigned mark = SdifFatalMark();
  std::priority_queue<HeapItem> heap;
  int32_t order = 0;
  for (StreamRecord *s = context->streams; s; s = s->next, order++) {
    for (MatrixEntry *e = s->entries; e; e = e->nextInStream) {
      e->frame = 0;
      e->nextTime = e->track->size > 0 ? frameTime(e->track, 0) : DBL_MAX;
    }
    if (streamNextTime(s)) heap.push(HeapItem{s->nextTime, order, s});
  }
  std::vector<char> labelBuffer;
  while (!heap.empty()) {
    HeapItem item = heap.top();
    heap.pop();
    StreamRecord *s = item.stream;
    double t = item.time;

    // The frame: every entry of the stream due at exactly this time.
    uint64_t size = 16;
    uint32_t count = 0;
    for (MatrixEntry *e = s->entries; e; e = e->nextInStream) {
      if (e->frame >= e->track->size || e->nextTime != t) continue;
      const RixaTrackSt *track = e->track;
      if (hasFloatMatrix(e)) {
        size += SdifSizeOfMatrix(Float4, (SdifUInt4)frameRows(track, e->frame), (SdifUInt4)track->mxCols);
        count++;
      }
      if (e->labels) {
        size_t length = std::strlen(frameLabel(track, e->frame));
        if (length > 0) {
          size += SdifSizeOfMatrix(Char, labelRows(track, e->frame),
                                   (SdifUInt4)std::min<size_t>(length, UINT32_MAX));
          count++;
        }
      }
    }
    if (size > UINT32_MAX) {
      postExportError(context, file->Name, "frame too large for an SDIF file");
      context->state = EXPORT_FAILED;
      return 0;
    }
    context->state = EXPORT_FRAME;
    SdifFSetCurrFrameHeader(file, s->frameSignature, (SdifUInt4)size, count, (SdifUInt4)s->id, t / 1000.0);
    if (failed(context, mark)) return 0;
    SdifFWriteFrameHeader(file);
    if (failed(context, mark)) return 0;

    for (MatrixEntry *e = s->entries; e; e = e->nextInStream) {
      if (e->frame >= e->track->size || e->nextTime != t) continue;
      const RixaTrackSt *track = e->track;
      int32_t f = e->frame;
      context->state = EXPORT_MATRIX;
      if (hasFloatMatrix(e)) {
        SdifFWriteMatrix(file, e->signature, Float4, (SdifUInt4)frameRows(track, f), (SdifUInt4)track->mxCols,
                         rixaTrack_getFrameData(track, f));
        if (failed(context, mark)) return 0;
      }
      if (e->labels) {
        const char *label = frameLabel(track, f);
        size_t length = std::strlen(label);
        if (length > 0) {
          uint32_t rows = labelRows(track, f);
          // Rows after the first carry zeros: the label is one text, held in the first row.
          labelBuffer.assign((size_t)rows * length, 0);
          std::memcpy(labelBuffer.data(), label, length);
          SdifFWriteMatrix(file, e1LAB, Char, rows, (SdifUInt4)length, labelBuffer.data());
          if (failed(context, mark)) return 0;
        }
      }
      e->frame++;
      e->nextTime = e->frame < track->size ? frameTime(track, e->frame) : DBL_MAX;
    }
    if (streamNextTime(s)) heap.push(HeapItem{s->nextTime, item.order, s});
  }
  return context->numEntries;
}

// ---- Set-up and handlers

void beginExport(ExportContext *context) {
  setUpLibrary();
  SdifSetErrorFunc(exportErrorHandler);
  SdifSetWarningFunc(exportErrorHandler);
  gCurrentImport = nullptr;
  gCurrentExport = context;
}

void beginImport(ImportBase *context) {
  SdifSetExitFunc(nullptr);
  SdifSetErrorFunc(importErrorHandler);
  SdifSetWarningFunc(importErrorHandler);
  // Reports from the types file read at the first initialisation concern no import.
  gCurrentExport = nullptr;
  gCurrentImport = nullptr;
  SdifGenInitCond(nullptr);
  gCurrentImport = context;
}

void endOperation() {
  gCurrentExport = nullptr;
  gCurrentImport = nullptr;
}

int exportErrorHandler(SdifErrorTagET tag, SdifErrorLevelET level, char *message, SdifFileP file,
                       SdifErrorP lastError, const char *sourceName, int line) {
  int err = errno;
  ExportContext *context = exportContextOf(file);
  if (!context) return 0;
  if (level == eFatal || level == eError) {
    if (context->state != EXPORT_FAILED) {
      context->state = EXPORT_FAILED;
      if (!context->posted) {
        context->posted = 1;
        // A short write is the library's end-of-file report ("Sdiffwrite <position>"): say why.
        std::string why = tag == eEof ? writeFailure(err) : oneLine(message);
        rixaFile_post("%s file export %s: %s", exportWho(context->kind), "error", why.c_str());
      }
    }
  } else if (level == eWarning && gSdifErrorOutputEnabled) {
    rixaFile_post("SDIF fileexport %s (ignored): %s", "warning", oneLine(message).c_str());
  }
  return 0;
}

int importErrorHandler(SdifErrorTagET tag, SdifErrorLevelET level, char *message, SdifFileP file,
                       SdifErrorP lastError, const char *sourceName, int line) {
  if (level == eWarning) {
    // Damage the library reads through, and declarations it skips: shown once per kind and import.
    ImportBase *context = importContextOf(file);
    uint64_t bit = (tag >= 0 && tag < 64) ? (uint64_t)1 << tag : 0;
    if (!context || (context->warned & bit)) return 0;
    context->warned |= bit;
    // The library's table wraps a sentence of its own around ours for this tag ("Attempt to
    // interpret ... failed"): ours alone says it.
    const char *text =
        tag == eUnInterpretable && lastError && lastError->UserMess ? lastError->UserMess : message;
    rixaImport_warning("%s file import %s: %s, file '%s'", exportWho(context->kind), "warning",
                       oneLine(text).c_str(), context->path ? context->path : "");
    return 0;
  }
  if (level != eFatal && level != eError) return 0;
  if (tag == eUnDefined) return 0;
  // An error that names no file concerns no import, but a fatal one ends the read in progress.
  if (!file && level != eFatal) return 0;
  ImportBase *context = importContextOf(file);
  if (!context) return 0;
  context->state = IMPORT_FAILED;
  // Shown once the import knows what it kept (postImportStop).
  if (context->stopReason.empty()) {
    context->stopReason = stopReason(tag, message);
    SdifFileP at = file ? file : context->open;
    context->stopAt = at ? SdifFTell(at) : -1;
  }
  return 0;
}

void postImportError(ImportBase *context, const char *reason) {
  if (context->posted) return;
  context->posted = 1;
  rixaImport_error("%s file import %s: %s, file '%s'", exportWho(context->kind), "error", reason,
                   context->path ? context->path : "");
}

void postImportStop(ImportBase *context, const char *fallback, const char *outcome) {
  if (context->posted) return;
  context->posted = 1;
  const char *reason = context->stopReason.empty() ? fallback : context->stopReason.c_str();
  const char *path = context->path ? context->path : "";
  if (context->stopAt >= 0)
    rixaImport_error("%s file import %s: %s; reading stopped at byte %lld of file '%s', %s",
                     exportWho(context->kind), "error", reason, context->stopAt, path, outcome);
  else
    rixaImport_error("%s file import %s: %s, file '%s', %s", exportWho(context->kind), "error", reason, path,
                     outcome);
}

std::string framesKeptText(long long frames) {
  char text[96];
  std::snprintf(
      text, sizeof text,
      frames == 1 ? "the %lld frame read before it is kept" : "the %lld frames read before it are kept",
      frames);
  return text;
}

void postExportError(ExportContext *context, const char *path, const char *reason) {
  if (context->posted) return;
  context->posted = 1;
  rixaFile_post("%s file export %s: %s, file '%s'", exportWho(context->kind), "error", reason,
                path ? path : "");
}

int sdifPreCheck(const char *path) {
  if (!path) return 0;
  FILE *f = std::fopen(path, "rb");
  if (!f) return 0;
  unsigned char head[16];
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return n == 16 && std::memcmp(head, "SDIF", 4) == 0 && head[8] == 0 && head[9] == 0 && head[10] == 0 &&
         head[12] == 0 && head[13] == 0 && head[14] == 0;
}

std::string sdifUnreadableWhy(const char *path) {
  if (!path) return std::string();
  FILE *f = std::fopen(path, "rb");
  if (!f) return std::string();
  unsigned char head[16];
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  bool signedSdif = n >= 4 && std::memcmp(head, "SDIF", 4) == 0;
  // A general header's size field (8 to 1032, big-endian) and a small format version: no text,
  // MIDI, XML or sound file starts so.
  unsigned size =
      n >= 8 ? (unsigned)head[4] << 24 | (unsigned)head[5] << 16 | (unsigned)head[6] << 8 | head[7] : 0;
  bool shaped = n >= 12 && size >= 8 && size <= 1032 && head[8] == 0 && head[9] == 0 && head[10] == 0;
  if (!signedSdif && !shaped) return std::string();
  char why[96];
  if (!signedSdif) {
    char sig[5];
    for (int i = 0; i < 4; i++) sig[i] = head[i] > 32 && head[i] < 127 ? (char)head[i] : '?';
    sig[4] = 0;
    std::snprintf(why, sizeof why, "its header is signed '%s', not 'SDIF'", sig);
  } else if (n < sizeof head) {
    std::snprintf(why, sizeof why, "it ends after %zu bytes, in its header", n);
  } else {
    std::snprintf(why, sizeof why, "its header is damaged");
  }
  return why;
}

double trackStorageBytes(double capacity, double rows, double cols) {
  if (!(rows >= 0 && cols >= 0 && capacity >= 0)) return INFINITY;
  // A value per row and column, a time tag, a row count and a label per frame; a name per column.
  return capacity * (std::max(rows, 1.0) * cols * 4 + 8 + 4 + 8) + cols * 8;
}

int storageBudget_take(StorageBudget *budget, double capacity, double rows, double cols) {
  if (rows > INT32_MAX || cols > INT32_MAX) return 0;
  double bytes = trackStorageBytes(capacity, rows, cols);
  if (!(budget->used + bytes <= kMaxImportBytes)) return 0;
  budget->used += bytes;
  return 1;
}

// ---- Type texts

std::string typeWord(const char *name) {
  if (!name || !name[0]) return "unnamed";
  std::string s(name);
  if (s.size() > 255) s.resize(255);
  for (char &c : s) {
    unsigned char u = (unsigned char)c;
    if (u <= 32 || u == 127 || std::strchr(",;{}:[]", c)) c = '_';
  }
  return s;
}

std::string uniqueTypeWord(TypeWords *words, const std::string &word) {
  // The type's own index of its columns answers which words are taken: a second set of them would
  // double the work of a track of many columns. The word numbered last is taken already.
  const bool again = words->lastWord && *words->lastWord == word;
  if (!again && !SdifMatrixTypeGetColumnDef(words->type, word.c_str())) return word;
  if (!again) {
    auto at = words->next.try_emplace(word, 2).first;
    words->lastWord = &at->first;
    words->lastNext = &at->second;
  }
  int &n = *words->lastNext;
  std::string text;
  char digits[16];
  do {
    text.assign(word);
    text += '_';
    text.append(digits, std::to_chars(digits, digits + sizeof digits, n++).ptr);
  } while (SdifMatrixTypeGetColumnDef(words->type, text.c_str()));
  return text;
}

bool typeWordMeansUnnamed(const char *word) {
  static const char kUnnamed[] = "unnamed";
  if (!word || std::strncmp(word, kUnnamed, sizeof kUnnamed - 1) != 0) return false;
  const char *rest = word + sizeof kUnnamed - 1;
  if (*rest == '\0') return true;
  if (*rest++ != '_' || *rest == '\0') return false;
  for (; *rest; rest++)
    if (*rest < '0' || *rest > '9') return false;
  return true;
}

// ---- Info and name-value tables

namespace {

std::string translated(const char *text) {
  std::string s(text ? text : "");
  for (char &c : s)
    if (c == '\t' || c == '\n') c = ' ';
  return s;
}

bool hasReservedPrefix(const char *key) {
  return std::strncmp(key, "Rixa.", 5) == 0 || std::strncmp(key, "SDIF.", 5) == 0;
}

// Floats keep every digit and a mark of their kind, so that 2.0 does not come back as the
// integer 2.
std::string floatText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", value);
  if (std::isfinite(value) && !std::strpbrk(buf, ".eE"))
    std::strncat(buf, ".0", sizeof buf - std::strlen(buf) - 1);
  return buf;
}

struct InfoCopy {
  SdifFileP file;
};

void infoEntryIntoNvt(t_atom *key, t_atom *value, void *user) {
  InfoCopy *copy = static_cast<InfoCopy *>(user);
  if (atom_gettype(key) != A_SYM) return;
  t_symbol *k = atom_getsym(key);
  if (!k || !k->s_name || !k->s_name[0] || hasReservedPrefix(k->s_name)) return;
  char buf[256];
  switch (atom_gettype(value)) {
    case A_LONG:
      std::snprintf(buf, sizeof buf, "%lld", (long long)atom_getlong(value));
      putNameValue(copy->file, k->s_name, buf);
      break;
    case A_FLOAT:
      putNameValue(copy->file, k->s_name, floatText(atom_getfloat(value)).c_str());
      break;
    case A_SYM: {
      t_symbol *s = atom_getsym(value);
      putNameValue(copy->file, k->s_name, s && s->s_name ? s->s_name : "");
      break;
    }
    default:
      break;
  }
}

}  // namespace

namespace {

int putEntry(SdifFileP file, const char *name, const char *value, bool known) {
  SdifNameValuesLP list = SdifFNameValueList(file);
  if (!list || !list->CurrNVT) return 0;
  // Texts without tabs or line ends go in as they are: a track may hold thousands of entries.
  std::string n, v;
  if (!name) name = "";
  if (!value) value = "";
  if (std::strpbrk(name, "\t\n")) name = (n = translated(name)).c_str();
  if (std::strpbrk(value, "\t\n")) value = (v = translated(value)).c_str();
  if (!*name) return 0;
  if (known) return SdifNameValueTablePutNewNV(list->CurrNVT, name, value) != nullptr;
  // A name already in the table keeps its first value: the put then gives that entry and adds none.
  const unsigned int before = SdifHashTableGetNbData(list->CurrNVT->NVHT);
  return SdifNameValuesLPutCurrNVT(list, name, value) != nullptr &&
         SdifHashTableGetNbData(list->CurrNVT->NVHT) != before;
}

}  // namespace

int putNameValue(SdifFileP file, const char *name, const char *value) {
  return putEntry(file, name, value, false);
}

int putNewNameValue(SdifFileP file, const char *name, const char *value) {
  return putEntry(file, name, value, true);
}

void copyTrackInfoIntoNvt(SdifFileP file, const RixaTrackSt *track) {
  InfoCopy copy{file};
  RixaTrackSt *t = const_cast<RixaTrackSt *>(track);
  pthread_rwlock_rdlock(&t->infoLock);
  rixaHash_apply(&t->info, infoEntryIntoNvt, &copy);
  pthread_rwlock_unlock(&t->infoLock);
}

int parseLong(const char *text, long long *value) {
  if (!text || !*text) return 0;
  char *end = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &end, 10);
  if (errno == ERANGE || !end || *end != '\0' || end == text) return 0;
  *value = v;
  return 1;
}

int parseDouble(const char *text, double *value) {
  if (!text || !*text) return 0;
  char *end = nullptr;
  double v = std::strtod(text, &end);
  if (!end || *end != '\0' || end == text) return 0;
  *value = v;
  return 1;
}

int setInfoSymbol(RixaTrackSt *track, const char *key, const char *value) {
  t_atom a;
  atom_setsym(&a, gensym(value));
  return rixaTrack_setInfo(track, gensym(key), &a);
}

int setInfoLong(RixaTrackSt *track, const char *key, t_atom_long value) {
  t_atom a;
  atom_setlong(&a, value);
  return rixaTrack_setInfo(track, gensym(key), &a);
}

int copyNvtIntoTrackInfo(SdifNameValueTableP table, RixaTrackSt *track) {
  SdifHashTableP hash = SdifNameValueTableGetHashTable(table);
  if (!hash) return 1;
  SdifHashTableIteratorP it = SdifCreateHashTableIterator(hash);
  if (!it) return 0;
  int ok = 1;
  while (ok && SdifHashTableIteratorIsNext(it)) {
    SdifNameValueP nv = static_cast<SdifNameValueP>(SdifHashTableIteratorGetNext(it));
    if (!nv || !nv->Name || hasReservedPrefix(nv->Name)) continue;
    const char *text = nv->Value ? nv->Value : "";
    t_atom a;
    long long l;
    double d;
    if (parseLong(text, &l))
      atom_setlong(&a, (t_atom_long)l);
    else if (parseDouble(text, &d))
      atom_setfloat(&a, (double)(float)d);
    else
      atom_setsym(&a, gensym(text));
    ok = rixaTrack_setInfo(track, gensym(nv->Name), &a);
  }
  SdifKillHashTableIterator(it);
  return ok;
}

double msFromSecondsChecked(double seconds) {
  double c = seconds * 1000.0;
  if (!std::isfinite(c) || c / 1000.0 == seconds) return c;
  double up = std::nextafter(c, INFINITY), down = std::nextafter(c, -INFINITY);
  if (up / 1000.0 == seconds) return up;
  if (down / 1000.0 == seconds) return down;
  return c;
}

// ---- Safe file replacing

int fileReplacer_begin(FileReplacer *replacer, const char *path) {
  static std::atomic<unsigned> counter{0};
  replacer->target = path ? path : "";
  replacer->temp.clear();
  if (replacer->target.empty()) return 0;
  for (int attempt = 0; attempt < 16; attempt++) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", (long)getpid(), counter.fetch_add(1));
    std::string name = replacer->target + suffix;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      ::close(fd);
      replacer->temp = name;
      return 1;
    }
    if (errno != EEXIST) return 0;
  }
  return 0;
}

int fileReplacer_commit(FileReplacer *replacer) {
  if (replacer->temp.empty()) return 0;
  struct stat st;
  if (::stat(replacer->target.c_str(), &st) == 0) ::chmod(replacer->temp.c_str(), st.st_mode & 07777);
  if (std::rename(replacer->temp.c_str(), replacer->target.c_str()) != 0) {
    fileReplacer_abandon(replacer);
    return 0;
  }
  replacer->temp.clear();
  return 1;
}

void fileReplacer_abandon(FileReplacer *replacer) {
  if (!replacer->temp.empty()) std::remove(replacer->temp.c_str());
  replacer->temp.clear();
}

SdifFileP exportFile_open(ExportContext *context, FileReplacer *replacer, const char *path, unsigned *mark) {
  beginExport(context);
  if (!fileReplacer_begin(replacer, path)) {
    endOperation();
    return nullptr;
  }
  *mark = SdifFatalMark();
  SdifFileP file = SdifFOpen(replacer->temp.c_str(), eWriteFile);
  if (!file) {
    fileReplacer_abandon(replacer);
    endOperation();
    return nullptr;
  }
  SdifFAddUserData(file, context);
  return file;
}

int exportFile_close(SdifFileP file, ExportContext *context, FileReplacer *replacer, const char *path,
                     int failed) {
  // Buffered bytes that cannot reach the disk make the file incomplete too.
  errno = 0;
  bool unflushed = file->Stream && (std::fflush(file->Stream) != 0 || std::ferror(file->Stream));
  int err = errno;
  if (unflushed) failed = 1;
  SdifFClose(file);
  if (!failed && !fileReplacer_commit(replacer)) {
    postExportError(context, path, "cannot replace the file");
    failed = 1;
  } else if (failed) {
    postExportError(context, path, unflushed ? writeFailure(err).c_str() : "cannot write the file");
    fileReplacer_abandon(replacer);
  }
  exportContext_free(context);
  endOperation();
  return !failed;
}

}  // namespace rixasdif
