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
      postExportError(context, context->path, "frame too large for an SDIF file");
      context->state = EXPORT_FAILED;
      return 0;
    }
    context->state = EXPORT_FRAME;
    SdifFSetCurrFrameHeader(file, s->frameSignature, (SdifUInt4)size, count, (SdifUInt4)s->id,
                            secondsFromMs(t));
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
        std::string why = tag == eEof         ? writeFailure(err)
                          : tag == eAllocFail ? "out of memory"
                                              : oneLine(message);
        postWriteError(exportWho(context->kind), context->path, why.c_str());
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
  postWriteError(exportWho(context->kind), path, reason);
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
  } while (SdifMatrixTypeGetColumnDef(words->type, text.c_str()) ||
           (!words->reserved.empty() && words->reserved.count(text)));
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

namespace {

// Whether the word is a word of an unnamed column followed by *underscores more '_'.
bool unnamedForm(const std::string &word, size_t *underscores) {
  size_t u = 0;
  while (u < word.size() && word[word.size() - 1 - u] == '_') u++;
  *underscores = u;
  return typeWordMeansUnnamed(word.substr(0, word.size() - u).c_str());
}

}  // namespace

std::string columnTypeWord(const char *name) {
  std::string word = typeWord(name);
  size_t underscores;
  if (name && name[0] && unnamedForm(word, &underscores)) word += '_';
  return word;
}

t_symbol *columnNameOfTypeWord(const char *word) {
  if (!word) return nullptr;
  std::string text(word);
  size_t underscores;
  if (!unnamedForm(text, &underscores)) return gensym(word);
  if (underscores == 0) return nullptr;
  text.pop_back();
  return gensym(text.c_str());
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

namespace {

// Significant digits of the shortest text that reads back as the value.
int significantDigits(double value) {
  char text[64];
  char *end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
  int digits = 0;
  for (char *c = text; c < end && *c != 'e'; c++) digits += *c >= '0' && *c <= '9';
  return digits;
}

}  // namespace

double msFromSecondsChecked(double seconds) {
  double product = seconds * 1000.0;
  if (!std::isfinite(product)) return product;
  // The times that divide back into `seconds` lie within two units of the product.
  double best = product;
  int bestDigits = product / 1000.0 == seconds ? significantDigits(product) : INT_MAX;
  double below = product, above = product;
  for (int step = 0; step < 2; step++) {
    below = std::nextafter(below, -HUGE_VAL);
    above = std::nextafter(above, HUGE_VAL);
    for (double candidate : {above, below}) {
      if (candidate / 1000.0 != seconds) continue;
      int digits = significantDigits(candidate);
      if (digits < bestDigits) {
        best = candidate;
        bestDigits = digits;
      }
    }
  }
  return best;
}

double secondsFromMs(double ms) {
  double seconds = ms / 1000.0;
  if (!std::isfinite(seconds) || msFromSeconds(seconds) == ms) return seconds;
  double below = seconds, above = seconds;
  for (int step = 0; step < 4; step++) {
    above = std::nextafter(above, HUGE_VAL);
    below = std::nextafter(below, -HUGE_VAL);
    if (msFromSeconds(above) == ms) return above;
    if (msFromSeconds(below) == ms) return below;
  }
  return seconds;
}

// ---- Safe file replacing

std::string writeFailure(int err) {
  if (err == ENOSPC || err == EDQUOT) return "the write failed: no space left on the device";
  if (err == EFBIG) return "the write failed: the file would be larger than the file-size limit allows";
  if (err == ENOMEM) return "out of memory";
  if (err == 0) return "the write failed: no space left or the file too large";
  return std::string("the write failed: ") + std::strerror(err);
}

void postWriteError(const char *who, const char *path, const char *reason) {
  rixaImport_error("%s file export error: %s, file '%s'", who, reason, path ? path : "");
}

namespace {

void refuse(const FileReplacer *replacer, const std::string &why) {
  rixaImport_error("cannot write '%s': %s", replacer->shown.c_str(), why.c_str());
}

std::string folderOf(const std::string &path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Why a file of this mode is no file to write into; null for a regular file.
const char *notRegular(mode_t mode) {
  if (S_ISREG(mode)) return nullptr;
  return S_ISDIR(mode)                    ? "not a regular file (a folder)"
         : S_ISFIFO(mode)                 ? "not a regular file (a pipe)"
         : S_ISSOCK(mode)                 ? "not a regular file (a socket)"
         : S_ISCHR(mode) || S_ISBLK(mode) ? "not a regular file (a device)"
                                          : "not a regular file";
}

// Why the temporary file or the target could not be made or replaced.
std::string systemFailure(int err) {
  if (err == EACCES || err == EPERM) return "permission denied";
  if (err == EROFS) return "the file system is read-only";
  if (err == ENOENT || err == ENOTDIR) return "no such folder";
  return writeFailure(err);
}

// Copies the first `length` bytes of one open file over the start of another (less when the first
// ends sooner), leaving what follows in it. 0 with errno set on failure.
int copyStart(int from, int to, off_t length) {
  char buffer[1 << 16];
  off_t at = 0;
  while (at < length) {
    size_t want = (size_t)std::min<off_t>((off_t)sizeof buffer, length - at);
    ssize_t n = ::pread(from, buffer, want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 0;
    if (n == 0) break;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::pwrite(to, buffer + done, (size_t)(n - done), at + done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w == 0) errno = ENOSPC;
        return 0;
      }
      done += w;
    }
    at += n;
  }
  return 1;
}

// A new file beside `target` with the given mode (and the owner of `like`, when given), open for
// writing; its name goes to *name. -1 with errno set when none can be made.
int makeBeside(const std::string &target, const struct stat *like, std::string *name) {
  static std::atomic<unsigned> counter{0};
  std::string folder = folderOf(target);
  std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  // The name beside must fit the file system's limit on names, as long as the target's may be.
  long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = 255;
  for (int attempt = 0; attempt < 16; attempt++) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", (long)getpid(), counter.fetch_add(1));
    size_t room = (size_t)limit > std::strlen(suffix) ? (size_t)limit - std::strlen(suffix) : 0;
    // And the whole path the system's limit on paths, as long as the target's may be.
    size_t used = folder.size() + 1 + std::strlen(suffix);
    room = std::min(room, used < (size_t)PATH_MAX - 1 ? (size_t)PATH_MAX - 1 - used : 0);
    std::string made = folder + "/" + base.substr(0, std::min(room, base.size())) + suffix;
    // Made private and given the target's mode before any byte is in it: a 0600 file's content is
    // never readable by others.
    int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, like ? 0600 : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    if (like) {
      if (::fchown(fd, like->st_uid, like->st_gid) != 0) {
        // Only a privileged writer can give the file another owner; others keep their own.
      }
      if (::fchmod(fd, like->st_mode & 07777) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(made.c_str());
        errno = err;
        return -1;
      }
    }
    name->swap(made);  // no allocation between making the file and knowing its name
    return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

FileReplacer::~FileReplacer() { fileReplacer_abandon(this); }

int fileReplacer_begin(FileReplacer *replacer, const char *path) {
  replacer->shown = path ? path : "";
  replacer->target = replacer->shown;
  replacer->temp.clear();
  replacer->inPlace = false;
  if (replacer->target.empty()) return 0;
  // A symbolic link is followed to the file it names (which may not be there yet).
  struct stat st;
  bool there = false;
  for (int hops = 0;; hops++) {
    if (::lstat(replacer->target.c_str(), &st) != 0) {
      if (errno != ENOENT) {
        refuse(replacer, systemFailure(errno));
        return 0;
      }
      break;
    }
    if (!S_ISLNK(st.st_mode)) {
      there = true;
      break;
    }
    char link[4096];
    ssize_t n = ::readlink(replacer->target.c_str(), link, sizeof link - 1);
    if (n < 0 || hops >= 40) {
      refuse(replacer, n < 0 ? systemFailure(errno) : "too many levels of symbolic links");
      return 0;
    }
    link[n] = '\0';
    replacer->target = link[0] == '/' ? std::string(link) : folderOf(replacer->target) + "/" + link;
  }
  if (there) {
    if (const char *why = notRegular(st.st_mode)) {
      refuse(replacer, why);
      return 0;
    }
    // Mode bits first: a privileged writer may write anything, and would overwrite a file its
    // owner made read-only.
    if ((st.st_mode & 0222) == 0) {
      refuse(replacer, "the file is read-only");
      return 0;
    }
    if (::access(replacer->target.c_str(), W_OK) != 0) {
      refuse(replacer, systemFailure(errno));
      return 0;
    }
    replacer->inPlace = st.st_nlink > 1;
  }
  std::string folder = folderOf(replacer->target);
  struct stat fst;
  if (::stat(folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode)) {
    refuse(replacer, "no such folder");
    return 0;
  }
  if ((fst.st_mode & 0222) == 0) {
    refuse(replacer, "the folder is read-only");
    return 0;
  }
  replacer->fd = makeBeside(replacer->target, there ? &st : nullptr, &replacer->temp);
  if (replacer->fd < 0) {
    replacer->temp.clear();
    refuse(replacer, systemFailure(errno));
    return 0;
  }
  return 1;
}

int fileReplacer_commit(FileReplacer *replacer) {
  if (replacer->temp.empty()) return 0;
  if (replacer->fd >= 0) ::close(replacer->fd);
  replacer->fd = -1;
  if (!replacer->inPlace) {
    if (std::rename(replacer->temp.c_str(), replacer->target.c_str()) != 0) {
      refuse(replacer, systemFailure(errno));
      fileReplacer_abandon(replacer);
      return 0;
    }
    replacer->temp.clear();
    return 1;
  }
  // Every link sees the new content: it is copied over the file, then the file is cut where it
  // ends. Until then the old bytes the new ones cover wait beside it (no more: a copy of the whole
  // old file may pass a file-size limit the new one fits), and go back when the copy fails.
  struct stat st, fst;
  std::string kept;
  int target = ::open(replacer->target.c_str(), O_RDWR | O_CLOEXEC);
  int fresh = ::open(replacer->temp.c_str(), O_RDONLY | O_CLOEXEC);
  int old = -1, err = 0;
  bool done = false;
  if (target < 0 || fresh < 0 || ::fstat(target, &st) != 0 || ::fstat(fresh, &fst) != 0)
    err = errno;
  else if ((old = makeBeside(replacer->target, &st, &kept)) < 0 ||
           !copyStart(target, old, std::min(st.st_size, fst.st_size)))
    err = errno;
  else if (copyStart(fresh, target, fst.st_size) && ::ftruncate(target, fst.st_size) == 0 &&
           ::fsync(target) == 0)
    done = true;
  else {
    err = errno;
    copyStart(old, target, std::min(st.st_size, fst.st_size));
    if (::ftruncate(target, st.st_size) == 0) ::fsync(target);
  }
  for (int fd : {target, fresh, old})
    if (fd >= 0) ::close(fd);
  if (!kept.empty()) ::unlink(kept.c_str());
  fileReplacer_abandon(replacer);
  if (!done) refuse(replacer, systemFailure(err));
  return done;
}

void fileReplacer_abandon(FileReplacer *replacer) {
  if (replacer->fd >= 0) ::close(replacer->fd);
  replacer->fd = -1;
  if (!replacer->temp.empty()) ::unlink(replacer->temp.c_str());
  replacer->temp.clear();
}

ExportFile::~ExportFile() {
  // Left unclosed: memory ran out part-way. The temporary file goes with the replacer.
  if (file) SdifFClose(file);
  file = nullptr;
  if (open) {
    exportContext_free(context);
    endOperation();
  }
}

int exportFile_open(ExportFile *out, const char *path) {
  out->context->path = path;
  beginExport(out->context);
  if (!fileReplacer_begin(&out->replacer, path)) {
    out->context->posted = 1;  // the replacer said why
    endOperation();
    return 0;
  }
  out->open = true;
  out->mark = SdifFatalMark();
  out->file = SdifFOpen(out->replacer.temp.c_str(), eWriteFile);
  if (!out->file) {
    postExportError(out->context, path, writeFailure(errno).c_str());
    return 0;
  }
  SdifFAddUserData(out->file, out->context);
  return 1;
}

int exportFile_close(ExportFile *out, const char *path, int failed) {
  // Buffered bytes that cannot reach the disk make the file incomplete too.
  SdifFileP file = out->file;
  errno = 0;
  bool unflushed = file->Stream && (std::fflush(file->Stream) != 0 || std::ferror(file->Stream));
  int err = errno;
  if (unflushed) failed = 1;
  out->file = nullptr;
  SdifFClose(file);
  if (!failed && !fileReplacer_commit(&out->replacer)) {
    out->context->posted = 1;  // the replacer said why
    failed = 1;
  } else if (failed) {
    postExportError(out->context, path, unflushed ? writeFailure(err).c_str() : "cannot write the file");
    fileReplacer_abandon(&out->replacer);
  }
  return !failed;
}

}  // namespace rixasdif
