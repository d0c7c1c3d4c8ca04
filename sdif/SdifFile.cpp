// The SDIF file record: opening and closing, current headers and buffers, tables, user data.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "SdifPrivate.h"
#include "sdif/SdifFRead.h"
#include "sdif/sdif.h"

// Creates, opens and destroys the record that the reading and writing calls work on, and keeps its
// current state. SdifFOpen needs the library initialised; it builds a zeroed record with its
// tables and then attaches the binary stream, while SdifFOpenText adds or replaces a separate text
// stream. SdifFClose and failed opens both end in freeRecord. The current headers are made on
// first use and then reused, and setting the matrix header also reshapes the current row. The
// binary stream's position is cached in FilePos, with a flag to say when it must be read back from
// the stream.
int gSdifInitialised = 0;
SdifFileP gSdifPredefinedTypes = nullptr;

namespace {

constexpr unsigned int kNameValueHashSize = 31;
constexpr unsigned int kTypesHashSize = 127;
constexpr unsigned int kStreamIDHashSize = 1;
// The used-matrix table starts at most this large and grows with the matrices actually met,
// so a frame header announcing billions of matrices costs nothing.
constexpr SdifUInt4 kMtrxUsedInitial = 1024;
// Binary streams read and write through a buffer this large, so that a file of many small frames
// costs one system call per buffer, not several per frame.
constexpr size_t kStreamBufferBytes = 256 * 1024;

// Standard streams belong to the process, so the record neither closes them nor gives them its own
// buffer.
bool isStdStream(FILE *stream) { return stream == stdin || stream == stdout || stream == stderr; }

enum NameKind { kOrdinary, kStdin, kStdout, kStderr };

// Sorts a name into an ordinary path or a standard stream. An empty name or "-" means stdin when
// reading and stdout in other modes; whether the stream suits the mode is decided by the caller,
// so "-" for read-write is refused there.
NameKind classify(const char *name, SdifFileMode mode) {
  if (name[0] == 0 || strcmp(name, "-") == 0) return mode == eReadFile ? kStdin : kStdout;
  if (strcmp(name, "stdin") == 0) return kStdin;
  if (strcmp(name, "stdout") == 0) return kStdout;
  if (strcmp(name, "stderr") == 0) return kStderr;
  return kOrdinary;
}

int streamIsSeekable(FILE *stream) {
  if (!stream) return 0;
  int fd = fileno(stream);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) return 0;
  // Pipes and sockets are ruled out; whatever else fstat can describe counts as seekable.
  return (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) ? 0 : 1;
}

// Makes every owned table; false (with the failure reported) when one cannot be had.
bool initFields(SdifFileP file, SdifFileMode mode) {
  file->Mode = mode;
  file->FormatVersion = 3;
  file->TypesVersion = 1;
  // The lowest finite double, so that no finite time of a first frame lies before it.
  file->PrevTime = -DBL_MAX;
  file->NameValues = SdifCreateNameValuesL(kNameValueHashSize);
  file->MatrixTypesTable = SdifCreateHashTable(kTypesHashSize, eHashInt4, SdifKillMatrixTypeKiller);
  file->FrameTypesTable = SdifCreateHashTable(kTypesHashSize, eHashInt4, SdifKillFrameTypeKiller);
  file->StreamIDsTable = SdifCreateStreamIDTable(kStreamIDHashSize);
  file->TimePositions = SdifCreateTimePositionL();
  file->MtrxUsed = SdifCreateSignatureTab(16);
  // The current row exists from the start; the setters and getters below use it without testing
  // for null.
  file->CurrOneRow = SdifCreateOneRow(Float4, 1);
  file->CurrMtrxData = SdifCreateMatrixData(0, Float4, 0, 0);
  file->Errors = SdifCreateErrorL(file);
  // Creation does not stop at the first failure. The parts are checked together here, and
  // freeRecord copes with whichever are missing.
  return file->NameValues && file->MatrixTypesTable && file->FrameTypesTable && file->StreamIDsTable &&
         file->TimePositions && file->MtrxUsed && file->CurrOneRow && file->CurrMtrxData && file->Errors;
}

// Frees what a record owns; missing parts are skipped silently (the record may be half made).
void freeRecord(SdifFileP file) {
  if (file->NameValues) SdifKillNameValuesL(file->NameValues);
  if (file->MatrixTypesTable) SdifKillHashTable(file->MatrixTypesTable);
  if (file->FrameTypesTable) SdifKillHashTable(file->FrameTypesTable);
  if (file->StreamIDsTable) SdifKillStreamIDTable(file->StreamIDsTable);
  if (file->TimePositions) SdifKillTimePositionL(file->TimePositions);
  if (file->Selection) SdifFreeSelection(file->Selection);
  if (file->CurrOneRow) SdifKillOneRow(file->CurrOneRow);
  if (file->CurrMtrxData) SdifKillMatrixData(file->CurrMtrxData);
  if (file->Errors) SdifKillErrorL(file->Errors);
  if (file->CurrFramH) SdifKillFrameHeader(file->CurrFramH);
  if (file->CurrMtrxH) SdifKillMatrixHeader(file->CurrMtrxH);
  if (file->MtrxUsed) SdifKillSignatureTab(file->MtrxUsed);
  SdifKillFrameLayouts(file->FrameLayouts);
  free(file->TextStreamName);
  // The stream is closed before its buffer is freed, because fclose may still flush output from
  // that buffer.
  if (file->Stream && !isStdStream(file->Stream)) fclose(file->Stream);
  free(file->StreamBuffer);
  if (file->TextStream && !isStdStream(file->TextStream)) fclose(file->TextStream);
  free(file->Name);
  free(file);
}

}  // namespace

// Returns a record to be released with SdifFClose, or null after freeing whatever was made. The
// name may carry a selection after the file name; a null name is treated as empty and so leads to
// a standard stream.
SdifFileP SdifFOpen(const char *name, SdifFileMode mode) {
  if (!gSdifInitialised) {
    SdifNotice("SDIF library not initialised!");
    return nullptr;
  }
  if (!name) name = "";
  // Zeroed memory matters: freeRecord tells the parts that were made from those that were not by
  // their null pointers.
  SdifFileP file = static_cast<SdifFileP>(calloc(1, sizeof(SdifFile)));
  if (!file) {
    _SdifError(eAllocFail, "SdifFile");
    return nullptr;
  }
  // Catches fatal errors reported while the parts are built, even when each pointer came back
  // non-null.
  unsigned int mark = SdifFatalMark();
  file->Mode = mode;
  file->Selection = SdifCreateSelection();
  if (file->Selection) {
    // Splits the argument: the selection goes into file->Selection and the bare file name is
    // copied into file->Name, which is what gets classified and opened.
    char *filename = SdifGetFilenameAndSelection(name, file->Selection);
    file->Name = SdifDupStr(filename ? filename : "");
  }
  if (!file->Selection || !file->Name || !initFields(file, mode) || SdifFatalSince(mark)) {
    freeRecord(file);
    return nullptr;
  }

  NameKind kind = classify(file->Name, mode);
  switch (mode) {
    case eWriteFile:
      if (kind == kOrdinary)
        file->Stream = SdiffBinOpen(file->Name, eWriteFile);
      else if (kind == kStdout)
        file->Stream = stdout;
      else
        _SdifFError(file, eBadStdFile, name);
      break;
    case eReadFile:
      if (kind == kOrdinary)
        file->Stream = SdiffBinOpen(file->Name, eReadFile);
      else if (kind == kStdin)
        file->Stream = stdin;
      else
        _SdifFError(file, eBadStdFile, name);
      break;
    case eReadWriteFile:
      if (kind == kOrdinary)
        file->Stream = SdiffBinOpen(file->Name, eReadWriteFile);
      else
        _SdifFError(file, eBadStdFile, name);
      break;
    // This mode only needs the tables, so the record is returned with no binary stream and without
    // the stream set-up below.
    case ePredefinedTypes:
      return file;
    default:
      _SdifFError(file, eBadMode, "this mode doesn't exist");
      break;
  }
  // One exit for a failed open, an unsuitable standard stream and an unknown mode. The last two
  // have already reported their own error, and the not-found error follows it.
  if (!file->Stream) {
    _SdifError(eFileNotFound, name);
    freeRecord(file);
    return nullptr;
  }
  file->IsSeekable = streamIsSeekable(file->Stream);
  file->FilePos = 0;
  // A size of -1 means unknown. It is replaced only when a regular file is opened for reading,
  // since pipes have no size and a file being written keeps changing.
  file->FileSize = -1;
  file->FrameEnd = -1;
  if (mode == eReadFile) {
    struct stat st;
    int fd = fileno(file->Stream);
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) file->FileSize = (long long)st.st_size;
  }
  // A buffer of our own: given none, the C library keeps only the size of a disk block. A small
  // file being read needs no more than its own size (and one more byte to see its end).
  if (!isStdStream(file->Stream)) {
    // A file of 100 bytes gets 4096, one of 10000 gets 10001, and one of unknown size or of 262144
    // bytes and more gets the full 262144.
    size_t bytes = kStreamBufferBytes;
    if (file->FileSize >= 0 && file->FileSize < (long long)kStreamBufferBytes)
      bytes = std::max<size_t>((size_t)file->FileSize + 1, 4096);
    file->StreamBuffer = static_cast<char *>(malloc(bytes));
    // setvbuf has to come before any reading or writing on the stream. If the allocation failed,
    // the stream just keeps the library's default buffer.
    if (file->StreamBuffer) setvbuf(file->Stream, file->StreamBuffer, _IOFBF, bytes);
  }
  return file;
}

// Attaches a text stream to an existing record, closing the one it had. On null the record still
// belongs to the caller, who must close it.
SdifFileP SdifFOpenText(SdifFileP file, const char *name, SdifFileMode mode) {
  if (!file) return nullptr;
  if (!name) name = "";
  // The old name is freed before the new one is copied, so the argument must not point to the
  // record's own TextStreamName.
  free(file->TextStreamName);
  file->TextStreamName = SdifDupStr(name);
  if (!file->TextStreamName) return nullptr;
  if (file->TextStream && !isStdStream(file->TextStream)) fclose(file->TextStream);
  // Cleared at once, so that the error returns below do not leave a pointer to a closed stream for
  // freeRecord to close again.
  file->TextStream = nullptr;

  bool named = false;
  switch (mode) {
    case eReadFile:
    // Predefined types are read from text, so this mode opens the stream just as reading does.
    // Unlike SdifFOpen, neither "-" nor an empty name stands for a standard stream here.
    case ePredefinedTypes:
      if (strcmp(name, "stdin") == 0)
        file->TextStream = stdin;
      else if (strcmp(name, "stdout") == 0 || strcmp(name, "stderr") == 0) {
        _SdifFError(file, eBadStdFile, name);
        return nullptr;
      } else {
        named = true;
        file->TextStream = fopen(name, "r");
      }
      break;
    case eWriteFile:
      if (strcmp(name, "stdout") == 0)
        file->TextStream = stdout;
      else if (strcmp(name, "stderr") == 0)
        file->TextStream = stderr;
      else if (strcmp(name, "stdin") == 0) {
        _SdifFError(file, eBadStdFile, name);
        return nullptr;
      } else {
        named = true;
        file->TextStream = fopen(name, "wb");
      }
      break;
    default:
      _SdifFError(file, eBadMode, "this mode doesn't exist or isn't appropriated");
      return nullptr;
  }
  // Only a path given to fopen can fail to open; refused standard streams have already returned.
  if (named && !file->TextStream) {
    _SdifError(eFileNotFound, name);
    return nullptr;
  }
  return file;
}

// Accepts null. Both streams are closed, except standard ones, and the record and its tables must
// not be used afterwards.
void SdifFClose(SdifFileP file) {
  if (!file) return;
  static const char *const missing[] = {
      "SdifFile->NameValues",     "SdifFile->MatrixTypesTable", "SdifFile->FrameTypesTable",
      "SdifFile->StreamIDsTable", "SdifFile->TimePositions",    "SdifFile->Selection",
      "SdifFile->CurrOneRow",     "SdifFile->CurrMtrxData",     "SdifFile->Errors"};
  // Runs parallel to the names above: entry i of one describes entry i of the other, so a part
  // must be added to both at the same place.
  const void *parts[] = {file->NameValues,     file->MatrixTypesTable, file->FrameTypesTable,
                         file->StreamIDsTable, file->TimePositions,    file->Selection,
                         file->CurrOneRow,     file->CurrMtrxData,     file->Errors};
  // A record from SdifFOpen has all of these, since opening fails without them. A missing one is
  // reported, and the rest are still freed.
  for (size_t i = 0; i < sizeof parts / sizeof parts[0]; i++)
    if (!parts[i]) _SdifError(eFreeNull, missing[i]);
  freeRecord(file);
}

// Chooses between the record's two streams by a letter. Only the binary stream has a cached
// position, which is why only 's' marks it stale; an unknown letter prints a message and gives
// null.
FILE *SdifFGetFILE_SwitchVerbose(SdifFileP file, int selector) {
  switch (selector) {
    case 's':
      // Text readers move the stream on their own: its position is read back when next needed.
      file->FilePosStale = 1;
      return file->Stream;
    case 't':
      return file->TextStream;
    default: {
      FILE *out = SdifErrStream();
      fprintf(out, "%s:%d: *Sdif* %c not a verbose ('t': text; 's':SdifFile)\n", __FILE__, __LINE__,
              selector);
      fflush(out);
      return nullptr;
    }
  }
}

// ---- current headers and buffers ----

SdifFrameHeaderP SdifFCreateCurrFramH(SdifFileP file, SdifSignature signature) {
  // The header is allocated once and then reused, so a pointer to it shows the next frame's values
  // after the next call. Apart from the signature, a reused header keeps its old fields until they
  // are set.
  if (!file->CurrFramH)
    file->CurrFramH = SdifCreateFrameHeaderEmpty(signature);
  else
    file->CurrFramH->Signature = signature;
  return file->CurrFramH;
}

SdifMatrixHeaderP SdifFCreateCurrMtrxH(SdifFileP file) {
  // A reused header keeps the previous matrix's fields, signature included; the caller fills them
  // in.
  if (!file->CurrMtrxH) file->CurrMtrxH = SdifCreateMatrixHeaderEmpty();
  return file->CurrMtrxH;
}

SdifFrameHeaderP SdifFSetCurrFrameHeader(SdifFileP file, SdifSignature signature, SdifUInt4 size,
                                         SdifUInt4 matrixCount, SdifUInt4 streamId, SdifFloat8 time) {
  SdifFrameHeaderP h = SdifFCreateCurrFramH(file, signature);
  // Null means the header could not be allocated; otherwise the four fields are overwritten
  // together, leaving nothing of the previous frame.
  if (!h) return nullptr;
  h->Size = size;
  h->NbMatrix = matrixCount;
  h->NumID = streamId;
  h->Time = time;
  return h;
}

SdifMatrixHeaderP SdifFSetCurrMatrixHeader(SdifFileP file, SdifSignature signature, SdifUInt4 dataType,
                                           SdifUInt4 rows, SdifUInt4 columns) {
  SdifMatrixHeaderP h = SdifFCreateCurrMtrxH(file);
  if (!h) return nullptr;
  h->Signature = signature;
  h->DataType = dataType;
  h->NbRow = rows;
  h->NbCol = columns;
  // The row buffer must fit one row of the new matrix before values are put in it. If that fails
  // the result is null, although the header already holds the new values.
  if (!SdifReInitOneRow(file->CurrOneRow, dataType, columns)) return nullptr;
  return h;
}

SdifSignature SdifFCleanCurrSignature(SdifFileP file) { return file->CurrSignature = 0; }

SdifOneRowP SdifFSetCurrOneRow(SdifFileP file, const void *values) {
  SdifOneRowP row = file->CurrOneRow;
  // The row must have been shaped beforehand, as SdifFSetCurrMatrixHeader does, and the values
  // must match its type and count: three Float4 columns copy 12 bytes.
  memcpy(row->Data, values, (size_t)row->NbData * SdifSizeofDataType(row->DataType));
  return row;
}

SdifOneRowP SdifFSetCurrOneRowCol(SdifFileP file, SdifUInt4 column, SdifFloat8 value) {
  return SdifOneRowPutValue(file->CurrOneRow, column, value);
}

SdifFloat8 SdifFCurrOneRowCol(SdifFileP file, SdifUInt4 column) {
  return SdifOneRowGetValue(file->CurrOneRow, column);
}

SdifFloat8 SdifFCurrOneRowColName(SdifFileP file, SdifMatrixTypeP matrixType, const char *columnName) {
  return SdifOneRowGetValueColName(file->CurrOneRow, matrixType, columnName);
}

// Restarts the table of matrix signatures for the current frame. A frame announcing 3 matrices
// asks for 3 places, one announcing 2000000 asks for 1024, and without a frame header the request
// is 0.
SdifSignatureTabP SdifFReInitMtrxUsed(SdifFileP file) {
  SdifUInt4 count = file->CurrFramH ? file->CurrFramH->NbMatrix : 0;
  return SdifReInitSignatureTab(file->MtrxUsed, count < kMtrxUsedInitial ? count : kMtrxUsedInitial);
}

SdifSignature SdifFIsInMtrxUsed(SdifFileP file, SdifSignature signature) {
  return SdifIsInSignatureTab(file->MtrxUsed, signature);
}

// Adds to the same table that SdifFIsInMtrxUsed searches, so entries count only until the next
// SdifFReInitMtrxUsed.
SdifSignatureTabP SdifFPutInMtrxUsed(SdifFileP file, SdifSignature signature) {
  return SdifAddToSignatureTab(file->MtrxUsed, signature);
}

// ---- tables ----

SdifHashTableP SdifFGetMatrixTypesTable(SdifFileP file) { return file->MatrixTypesTable; }
SdifHashTableP SdifFGetFrameTypesTable(SdifFileP file) { return file->FrameTypesTable; }
SdifMatrixTypeP SdifFGetMatrixType(SdifFileP file, SdifSignature signature) {
  return SdifGetMatrixType(file->MatrixTypesTable, signature);
}
SdifFrameTypeP SdifFGetFrameType(SdifFileP file, SdifSignature signature) {
  return SdifGetFrameType(file->FrameTypesTable, signature);
}
SdifNameValuesLP SdifFNameValueList(SdifFileP file) { return file->NameValues; }
// Counts the name-value tables, not the pairs inside them.
int SdifFNameValueNum(SdifFileP file) { return (int)SdifListGetNbData(file->NameValues->NVTList); }
SdifStreamIDTableP SdifFStreamIDTable(SdifFileP file) { return file->StreamIDsTable; }

// ---- user data ----

int SdifFAddUserData(SdifFileP file, void *pointer) {
  // The slots are handed out in order and the index returned is the key for SdifFGetUserData. When
  // they are used up the result is -1. The record stores just the pointer and does not free it on
  // closing.
  if (file->NbUserData >= MaxUserData) {
    SdifNotice("file->NbUserData < MaxUserData");
    return -1;
  }
  file->UserData[file->NbUserData] = pointer;
  return file->NbUserData++;
}

void *SdifFGetUserData(SdifFileP file, int index) {
  // Null stands for an index that was never handed out, but also for a null pointer that was
  // stored on purpose.
  if (index < 0 || index >= file->NbUserData) return nullptr;
  return file->UserData[index];
}

// ---- positions ----

long long SdifFTellStale(SdifFileP file) {
  if (file->FilePosStale && file->Stream) {
    long p = ftell(file->Stream);
    // If the stream cannot tell its position, the last known one is kept. The flag is cleared
    // either way, so the question is not asked again until the stream is next handed out.
    if (p >= 0) file->FilePos = p;
    file->FilePosStale = 0;
  }
  return file->FilePos;
}

int SdifFSeekTo(SdifFileP file, long long position) {
  // On failure the cached position and the stale flag stay as they were; they are updated together
  // only after the stream has really moved.
  if (!file->Stream || position < 0 || fseeko(file->Stream, (off_t)position, SEEK_SET) != 0) return -1;
  file->FilePos = position;
  file->FilePosStale = 0;
  return 0;
}

// Turns the 0 or -1 of SdifFSeekTo into 1 for success and 0 for failure.
int SdifFRewind(SdifFileP file) { return SdifFSeekTo(file, 0) == 0 ? 1 : 0; }

int SdifFTruncate(SdifFileP file) {
  if (!file->Stream) return 0;
  // Buffered output has to reach the file before the cut. Flushed later, it could make the file
  // grow again past the new end.
  fflush(file->Stream);
  long position = ftell(file->Stream);
  int fd = fileno(file->Stream);
  if (position < 0 || fd < 0) return 0;
  // Cuts the file at the current position: after rewriting the first 600 bytes of a 1000-byte
  // file, the old 400 bytes behind them are dropped.
  return ftruncate(fd, position) == 0 ? 1 : 0;
}

// Returns 0 on success and -1 without a stream, in which case the caller's position is left unset.
int SdifFGetPos(SdifFileP file, long *position) {
  if (!file->Stream) return -1;
  *position = (long)SdifFTell(file);
  return 0;
}

// Takes a position from SdifFGetPos and, like it, returns 0 for success; the seek also refreshes
// the cached position.
int SdifFSetPos(SdifFileP file, const long *position) { return SdifFSeekTo(file, *position); }
