// What the container-format and plain SDIF readers and writers share: their contexts, the SDIF
// error handlers, the pre-check, the frame writer, info/name-value copying and safe file replacing.
#pragma once

#include <stdint.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "host/host.h"
#include "rixacontainer.h"
#include "rixahash.h"
#include "rixatrack.h"
#include "sdif/SdifLib.h"

namespace rixasdif {

// Signature of a track's frame and matrix type in the container format: M and three digits.
SdifSignature trackSignature(int32_t index);
// The signature's four characters.
std::string sigText(SdifSignature signature);

// ---- Export bookkeeping

struct StreamRecord;

// One track written into one stream. Owned by the export context's entry list.
struct MatrixEntry {
  StreamRecord *stream;
  SdifSignature signature;  // 0: the track's frames go out without matrices (times only)
  const char *matrixName;   // borrowed from a symbol; null for none
  int labels;               // the track's labels go out as 1LAB matrices
  const RixaTrackSt *track;
  int32_t frame;    // next frame to write
  double nextTime;  // ms; DBL_MAX once the track is written out
  MatrixEntry *nextInStream;
  MatrixEntry *next;
};

// One SDIF stream of the file. Owned by the export context's stream list.
struct StreamRecord {
  int64_t id;  // -1 until the plain export assigns one
  SdifSignature frameSignature;
  MatrixEntry *entries;
  MatrixEntry *lastEntry;
  int32_t numEntries;
  double nextTime;
  StreamRecord *next;
};

enum ExportState { EXPORT_IDLE = 0, EXPORT_FAILED = 1, EXPORT_TEXT = 2, EXPORT_FRAME = 3, EXPORT_MATRIX = 4 };

// One export call. Owns its stream records and matrix entries (freed by exportContext_free).
// Lives on the stack of one export on the main thread.
struct ExportContext {
  int state = EXPORT_IDLE;
  int kind = 0;  // 1 container format, 0 plain SDIF: picks the name in messages
  StreamRecord *streams = nullptr;
  StreamRecord *lastStream = nullptr;
  int32_t numStreams = 0;
  MatrixEntry *entries = nullptr;
  MatrixEntry *lastEntry = nullptr;
  int32_t numEntries = 0;
  int32_t numNvtTracks = 0;
  int posted = 0;              // an error line went to the console
  const char *path = nullptr;  // the target, as the caller gave it, for lines
};

StreamRecord *exportContext_addStream(ExportContext *context, int64_t id, SdifSignature frameSignature);
MatrixEntry *exportContext_addEntry(ExportContext *context, StreamRecord *stream, SdifSignature signature,
                                    const char *matrixName, int labels, const RixaTrackSt *track);
void exportContext_free(ExportContext *context);

// Writes every frame of the context's streams merged in time order. Returns the number of matrix
// entries, 0 when writing failed (the state is then EXPORT_FAILED).
int writeExportData(SdifFileP file, ExportContext *context);

// ---- Import bookkeeping (both readers)

enum ImportState {
  IMPORT_FAILED = 1,
  IMPORT_COUNTING = 2,
  IMPORT_FILLING = 3,
  IMPORT_OPEN = 4,
  IMPORT_FRAME = 5,
  IMPORT_MATRIX = 7
};

// What the error handlers need of either reader's context: the first member of both.
struct ImportBase {
  int state = IMPORT_FILLING;
  int kind = 0;  // 1 container format, 0 plain SDIF
  const char *path = nullptr;
  int posted = 0;          // an error line went to the console
  uint64_t warned = 0;     // warning tags already shown: each shows once per import
  std::string stopReason;  // the first error that stopped the reading, shown when the import ends
  long long stopAt = -1;   // where in the file it stopped (-1: not known)
  // The file being read, from the open-file callback until SdifReadFile returns: where reading
  // stood when the library reports an error that names no file.
  SdifFileP open = nullptr;
};

// ---- SDIF library set-up and handlers

// Installs no exit function and the handlers of the operation, then initialises the library.
void beginExport(ExportContext *context);
void beginImport(ImportBase *context);
// Forgets the operation's context (the handlers stay installed, as the library keeps them).
void endOperation();

int exportErrorHandler(SdifErrorTagET tag, SdifErrorLevelET level, char *message, SdifFileP file,
                       SdifErrorP lastError, const char *sourceName, int line);
int importErrorHandler(SdifErrorTagET tag, SdifErrorLevelET level, char *message, SdifFileP file,
                       SdifErrorP lastError, const char *sourceName, int line);

// Posts "<who> file import error: <reason>, file '<path>'" once per operation.
void postImportError(ImportBase *context, const char *reason);
// After a read that the library stopped part-way (its error recorded by the handler): posts once
// "<who> file import error: <reason>; reading stopped at byte <n> of file '<path>', <outcome>",
// or `fallback` as the reason when the library said nothing.
void postImportStop(ImportBase *context, const char *fallback, const char *outcome);
// "the <n> frame(s) read before it is/are kept", the outcome of an import that stopped part-way.
std::string framesKeptText(long long frames);
void postExportError(ExportContext *context, const char *path, const char *reason);

// 1 when the path opens and starts with an SDIF general header, else 0.
int sdifPreCheck(const char *path);
// For a file that fails the pre-check: why it is still meant as SDIF but cannot be read (it starts
// with "SDIF", or with a general header of another signature), e.g. "it ends after 10 bytes, in
// its header"; empty for a file of another format.
std::string sdifUnreadableWhy(const char *path);

// The storage all tracks of one import (or one container-file load) may take together: 1 GiB,
// as much as a user can sensibly hold in one container, whatever a file asks for. Each track is
// counted before it is made (its sizes come from the file): its values, time tags, row counts
// and labels over its whole capacity.
struct StorageBudget {
  double used = 0;
};
constexpr double kMaxImportBytes = (double)(1LL << 30);
double trackStorageBytes(double capacity, double rows, double cols);
// Sets the bound on the frames a plain SDIF import keeps while counting (kMaxImportBytes unless a
// test lowers it); past it the tracks are filled by a second reading. Returns the previous bound.
double setImportKeptBound(double bytes);
// Adds a track of `capacity` frames of rows x cols values; 0, adding nothing, when the budget
// would be exceeded.
int storageBudget_take(StorageBudget *budget, double capacity, double rows, double cols);

// ---- Type texts

// A name as a type text can hold it: no blanks, separators or control characters; "unnamed" for
// none.
std::string typeWord(const char *name);
// The words of a matrix type's columns: the type itself knows the words given out so far (each is
// one of its columns); kept here, per word, the number its next repeat tries first.
struct TypeWords {
  SdifMatrixTypeP type;
  std::unordered_map<std::string, int> next;
  // The word numbered last and its next number: unnamed columns come in runs of one word.
  const std::string *lastWord = nullptr;
  int *lastNext = nullptr;
  // Words that columns further on take as their own names: never given out as numbered ones.
  std::unordered_set<std::string> reserved = {};
};
// The word, numbered "_2", "_3", ... when the type has a column of that word already; the caller
// then makes the result a column of the type. Numbers tried once stay taken, so that each word's
// count resumes where it stopped.
std::string uniqueTypeWord(TypeWords *words, const std::string &word);
// Whether a column name of a matrix type stands for an unnamed column: "unnamed", or "unnamed_<n>"
// as uniqueTypeWord makes it for the second and later unnamed columns of one type.
bool typeWordMeansUnnamed(const char *word);
// A column's word in a plain SDIF file's matrix type: the name as typeWord has it, with one more '_'
// after a name that would read as an unnamed column ("unnamed", "unnamed_5") or as such a name
// with its '_' ("unnamed_5_"), so that every name comes back.
std::string columnTypeWord(const char *name);
// The column name a plain SDIF file's type word stands for: null for an unnamed column.
t_symbol *columnNameOfTypeWord(const char *word);

// ---- Info and name-value tables

// Puts one entry into the file's current name-value table, tabs and line feeds in name and value
// turned into blanks; an entry whose name is already there is left out (a repeated name makes the
// file unreadable). Returns 1 when put.
int putNameValue(SdifFileP file, const char *name, const char *value);
// The same for a name the caller knows the table does not hold yet; it skips the look-up, which
// for a track of many columns is most of the cost of its entries.
int putNewNameValue(SdifFileP file, const char *name, const char *value);
// Puts every info entry of the track that is not a "Rixa." or "SDIF." key.
void copyTrackInfoIntoNvt(SdifFileP file, const RixaTrackSt *track);
// Copies a name-value table into the track's info (numbers become numbers). Returns 0 when memory
// runs out. The caller holds the track's info lock or owns the track alone.
int copyNvtIntoTrackInfo(SdifNameValueTableP table, RixaTrackSt *track);
// Sets one info entry; 0 when memory runs out.
int setInfoSymbol(RixaTrackSt *track, const char *key, const char *value);
int setInfoLong(RixaTrackSt *track, const char *key, t_atom_long value);

// Whole-text parsers: 1 and the value when the text is entirely a number of that kind.
int parseLong(const char *text, long long *value);
int parseDouble(const char *text, double *value);

// The ms time an SDIF frame time of `seconds` stands for. Several ms times may divide by 1000 into
// the same seconds: the one of fewest significant digits is taken (a time typed as 128818.9 ms
// rather than its neighbour 128818.89999999998), else the product itself.
double msFromSecondsChecked(double seconds);
// The same, its common case (the product is the only time that divides back) inline: readers
// convert every frame's time.
[[gnu::always_inline]] inline double msFromSeconds(double seconds) {
  double product = seconds * 1000.0;
  if (product / 1000.0 == seconds && std::nextafter(product, HUGE_VAL) / 1000.0 != seconds &&
      std::nextafter(product, -HUGE_VAL) / 1000.0 != seconds)
    return product;
  return msFromSecondsChecked(seconds);
}
// The SDIF frame time written for a time of `ms`: the seconds, nearest to ms / 1000, that
// msFromSeconds takes back to `ms` exactly, so that times come back bit for bit; ms / 1000 when
// there is none (a time of 16 or 17 significant digits may have no seconds of its own).
double secondsFromMs(double ms);

// ---- Safe file replacing

// A new file written beside the target and put in its place only when complete. What stands at the
// path decides how: a symbolic link is followed, so that it names the new content; a file with
// other hard links gets the new content copied over it in place, so that every link sees it (its
// old content kept aside until the copy is complete, and put back when the copy fails); a
// read-only file, a folder, a pipe or a device is refused. The temporary file has the target's
// mode and owner from its creation on. Removed, when still there, as the replacer goes.
struct FileReplacer {
  std::string shown;     // the path as given, for lines
  std::string target;    // the file written: the path with its links followed
  std::string temp;      // empty when none is made
  bool inPlace = false;  // the target has other hard links
  int fd = -1;           // the temporary file, open until it is put in place or removed
  FileReplacer() = default;
  FileReplacer(const FileReplacer &) = delete;
  FileReplacer &operator=(const FileReplacer &) = delete;
  ~FileReplacer();
};
// Makes an empty temporary file for the target. Returns 0 when the target is refused or no
// temporary file can be made, after one error line "cannot write '<path>': <why>".
int fileReplacer_begin(FileReplacer *replacer, const char *path);
// Puts the temporary file's content in the target's place. 0 on failure, after one error line; the
// temporary file is removed and the target stays as it was.
int fileReplacer_commit(FileReplacer *replacer);
void fileReplacer_abandon(FileReplacer *replacer);
// Why a write came short, from errno as the failed write or close left it ("the write failed: no
// space left on the device").
std::string writeFailure(int err);
// One error line of a writer: "<who> file export error: <reason>, file '<path>'".
void postWriteError(const char *who, const char *path, const char *reason);

// An export's file: a temporary file beside the target, open for the SDIF library with the context
// attached. Going unclosed (memory ran out part-way), it closes the file, removes the temporary
// file, frees the context's records and ends the operation.
struct ExportFile {
  ExportContext *context;
  FileReplacer replacer;
  SdifFileP file = nullptr;
  unsigned mark = 0;  // for SdifFatalSince
  bool open = false;  // the operation runs until the file goes
  explicit ExportFile(ExportContext *c) : context(c) {}
  ~ExportFile();
};
// Starts an export: the library set up for it (beginExport) and the temporary file opened. 0, after
// one error line, when the target is refused or the file cannot be made.
int exportFile_open(ExportFile *out, const char *path);
// Flushes and closes the file, then puts it in place unless `failed` or its bytes did not all reach
// the disk; posts why not otherwise. Returns 1 when the file is in place.
int exportFile_close(ExportFile *out, const char *path, int failed);

}  // namespace rixasdif
