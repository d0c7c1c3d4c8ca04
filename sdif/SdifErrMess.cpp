// Error reporting of the SDIF library: the numbered error table, report texts, handlers, error lists.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "SdifPrivate.h"
#include "sdif/sdif.h"

// Turns a numbered error tag into a count, a report text and a handler call. SdifFErrorf formats
// its arguments for SdifFError, which finds the tag's level, counts and records the error on the
// file if there is one, builds the text with SdifFsPrintError and passes it to the error or
// warning handler. Handlers, exit function, output stream and output switch are globals that
// threads share without a lock, while the fatal count is per thread. A fatal error comes back to
// the caller whenever the exit function returns, so callers still have to unwind. Error lists hold
// records with their own copies of the messages.
const char *gSdifErrorLevel[SdifNbErrorLevel] = {"Fatal Error", "Error", "Warning", "Remark", "Message"};

// Rows must stand in the numeric order of the tags, because rowOf uses the tag as an index and
// does not search. Each text is a printf format: it takes one %s, except that eBadMode and
// eBadStdFile take %d before %s and the first two rows take nothing. A row with other conversions
// needs its own case in SdifFsPrintError.
const SdifErrMessFormatT gSdifErrMessFormat[SdifNbErrorTags] = {
    {eFalse, eNoLevel, "Warning unknown"},
    {eNoError, eNoLevel, "No Error"},
    {eTypeDataNotSupported, eWarning, "Type of data not actualy supported : %s\n"},
    {eNameLength, eWarning, "Badly formatted string : '%s'\n"},
    {eEof, eFatal, "End of file : %s\n"},
    {eReDefined, eError, "%s redefined\n"},
    {eUnDefined, eError, "%s undefined\n"},
    {eSyntax, eWarning, "Syntax error: %s\n"},
    {eBadTypesFile, eWarning, "%s is not a Types Definitions file\n"},
    {eBadType, eWarning, "Bad Type used : %s\n"},
    {eBadHeader, eError, "Bad Sdif Header : %s\n"},
    {eRecursiveDetect, eWarning, "Recursive declaration detected : %s\n"},
    {eUnInterpretable, eWarning, "Attempt to interpret %s failed\n"},
    {eOnlyOneChunkOf, eWarning, "There can be only 0 or 1 '%s' chunk.\n"},
    {eUserDefInFileYet, eWarning, "%s has been completed in this file yet\n"},
    {eBadMode, eError, "Bad mode at sdif file opening (%d), %s\n"},
    {eBadStdFile, eError, "Bad standart file or bad mode (%d), %s\n"},
    {eReadWriteOnSameFile, eError, "Read file and Write file are the same file : %s"},
    {eBadFormatVersion, eError, "Bad Format Version : %s"},
    {eMtrxUsedYet, eWarning, "Matrix has been used in this frame yet : %s\n"},
    {eMtrxNotInFrame, eWarning, "Matrix is not in frames components : %s\n"},
    {eFreeNull, eFatal, "Attempt to free a NULL pointer : '%s'\n"},
    {eAllocFail, eFatal, "Attempt to allocate memory : '%s'\n"},
    {eArrayPosition, eFatal, "Attempt to access to a non-existing square in an array : '%s'\n"},
    {eFileNotFound, eWarning, "File not found or permission denied: \"%s\"\n"},
    {eInvalidPreType, eWarning, "Invalid Predefined Type : %s\n"},
    {eAffectationOrder, eWarning, "Affectation must be in order : '%s'\n"},
    {eNoModifErr, eWarning, "Type has been defined yet: '%s'\n"},
    {eNotInDataTypeUnion, eFatal, "Type of data Not in DataTypeUnion  : '%s'\n"},
    {eNotFound, eWarning, "Not Find : '%s'\n"},
    {eExistYet, eWarning, "Object Exists Yet : '%s'\n"},
    {eWordCut, eWarning, "Word cut read : '%s'\n"},
    {eTokenLength, eFatal, "Token too long : '%s'\n"},
};

FILE *SdifStdErr = nullptr;
// A null handler is allowed: SdifFError tests each pointer before the call, so null silences that
// level while counting and recording go on.
SdifErrorFunc gSdifErrorFunc = SdifDefaultErrorFunc;
SdifErrorFunc gSdifWarningFunc = SdifDefaultWarningFunc;
SdifExitFunc gSdifExitFunc = SdifExit;
// Read by the default handlers, by SdifExit and for levels that have no handler. A handler
// installed by the caller is called whatever its value.
int gSdifErrorOutputEnabled = 1;

namespace {

// Large enough for all parts of a report at their fullest: 511 + 127 + 511 + 255 + 255 + 1023
// characters plus the arrow and line end make 2687, below 4096.
constexpr size_t kReportSize = 4096;
constexpr size_t kHeadSize = 512;
constexpr size_t kMessageSize = 1024;

// A tag outside the table, such as -1 or SdifNbErrorTags, falls back to row 0, so the lookup never
// leaves the array.
const SdifErrMessFormatT &rowOf(SdifErrorTagET tag) {
  int t = (int)tag;
  return gSdifErrMessFormat[(t >= 0 && t < SdifNbErrorTags) ? t : 0];
}

}  // namespace

FILE *SdifErrStream(void) { return SdifStdErr ? SdifStdErr : stderr; }

void SdifNotice(const char *text) {
  FILE *out = SdifErrStream();
  fprintf(out, "*Sdif* %s\n", text);
  fflush(out);
}

// Thread-local, so code can compare the count before and after a call to learn whether a fatal
// error was raised on its own thread.
__thread unsigned int gSdifFatalCount = 0;

// ---- report text ----

int SdifFsPrintError(char *buffer, size_t size, SdifFileP file, SdifErrorTagET tag, const char *message) {
  const SdifErrMessFormatT &row = rowOf(tag);
  if (!message) message = "";
  char head[kHeadSize];
  char position[128] = "";
  char text[kHeadSize] = "";
  char frame[256] = "";
  char matrix[256] = "";
  char line[kMessageSize];

  // The head shows the tag as it was passed in, even when rowOf fell back to row 0. It has no line
  // end, since the position may follow on the same line.
  snprintf(head, sizeof head, "*Sdif* %s %d:\n  SdifFile: %s", gSdifErrorLevel[row.Level], (int)tag,
           file ? (file->Name ? file->Name : "") : "(no sdiffile)");
  if (file) {
    if (file->Stream) {
      // A stream position of its own: file->Pos may hold a position saved by a writer.
      long long at = SdifFTell(file);
      // Position 0 and negative results are left out, so a report made at the start of a stream
      // shows no byte position.
      if (at > 0)
        snprintf(position, sizeof position, " (byte:%6llu=0x%04llx=0%06llo)", (unsigned long long)at,
                 (unsigned long long)at, (unsigned long long)at);
    }
    // Both branches end the line that the head began. Without a file neither runs, and the arrow
    // follows "(no sdiffile)" directly.
    if (file->TextStream)
      snprintf(text, sizeof text, ", TextFile: %s\n", file->TextStreamName ? file->TextStreamName : "");
    else
      snprintf(text, sizeof text, "\n");
    if (file->CurrFramH) {
      SdifFrameHeaderP h = file->CurrFramH;
      snprintf(frame, sizeof frame, "  FramH : %s   Size: 0x%04x   NbMatrix: %u   NumID: %u   Time: %g\n",
               SdifSignatureToString(h->Signature), h->Size, h->NbMatrix, h->NumID, h->Time);
    }
    // A matrix header whose signature is 0 counts as not filled in and is not shown.
    if (file->CurrMtrxH && file->CurrMtrxH->Signature != 0) {
      SdifMatrixHeaderP h = file->CurrMtrxH;
      snprintf(matrix, sizeof matrix, "  MtrxH :   %s   DataWidth: %04x   Rows: %d   Columns: %d\n",
               SdifSignatureToString(h->Signature), h->DataType, (int)h->NbRow, (int)h->NbCol);
    }
  }
  // Chosen by the row's tag, not the argument, so an unknown tag takes the eFalse case and its
  // message is dropped.
  switch (row.Tag) {
    case eFalse:
    case eNoError:
      snprintf(line, sizeof line, "%s", row.UserMess);
      break;
    case eBadMode:
    case eBadStdFile:
      // These two formats want the mode first; -1 stands in when there is no file.
      snprintf(line, sizeof line, row.UserMess, file ? (int)file->Mode : -1, message);
      break;
    default:
      snprintf(line, sizeof line, row.UserMess, message);
      break;
  }
  return snprintf(buffer, size, "%s%s%s%s%s--> %s\n", head, position, text, frame, matrix, line);
}

// ---- reporting ----

unsigned int SdifFError(SdifFileP file, SdifErrorTagET tag, const char *message, const char *sourceName,
                        int line) {
  const SdifErrMessFormatT &row = rowOf(tag);
  SdifErrorLevelET level = row.Level;
  unsigned int result = 0;
  SdifErrorP last = nullptr;
  if (!message) message = "";

  // Both branches raise ErrorCount for the level and return the new count; a file without a list
  // just keeps no record. Without a file nothing is counted and the result is 0.
  if (file) {
    if (file->Errors) {
      result = SdifInsertTailError(file->Errors, file->ErrorCount, tag, message);
      last = SdifLastError(file->Errors);
    } else {
      result = ++file->ErrorCount[level];
    }
  }

  // The report lives on this stack frame, so a handler that wants to keep the text must copy it
  // before returning.
  char text[kReportSize];
  SdifFsPrintError(text, sizeof text, file, tag, message);

  switch (level) {
    case eFatal:
    case eError:
      if (gSdifErrorFunc) gSdifErrorFunc(tag, level, text, file, last, sourceName, line);
      if (level == eFatal) {
        // Runs after the error handler, so the report is out first. The count below rises only if
        // this function returns.
        if (gSdifExitFunc) gSdifExitFunc();
        // Whatever the exit function did, the operation in progress ends here.
        gSdifFatalCount++;
      }
      break;
    case eWarning:
      if (gSdifWarningFunc) gSdifWarningFunc(tag, level, text, file, last, sourceName, line);
      break;
    // Levels below warning reach neither handler; the output switch alone decides whether they are
    // printed.
    default:
      if (gSdifErrorOutputEnabled) {
        FILE *out = SdifErrStream();
        fputs(text, out);
        fflush(out);
      }
      break;
  }
  return result;
}

unsigned int SdifFErrorf(SdifFileP file, SdifErrorTagET tag, const char *sourceName, int line,
                         const char *format, ...) {
  // Longer messages are cut to 1023 characters. The result is later printed as a %s argument, so
  // percent signs in it are not interpreted again.
  char message[kMessageSize];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  return SdifFError(file, tag, message, sourceName, line);
}

// ---- handlers ----

SdifErrorFunc SdifSetErrorFunc(SdifErrorFunc handler) { return gSdifErrorFunc = handler; }
SdifErrorFunc SdifSetWarningFunc(SdifErrorFunc handler) { return gSdifWarningFunc = handler; }
SdifExitFunc SdifSetExitFunc(SdifExitFunc function) { return gSdifExitFunc = function; }
void SdifEnableErrorOutput(void) { gSdifErrorOutputEnabled = 1; }
void SdifDisableErrorOutput(void) { gSdifErrorOutputEnabled = 0; }

// Prints the finished report and ignores the other arguments. SdifFError does not use the returned
// value.
int SdifDefaultErrorFunc(SdifErrorTagET, SdifErrorLevelET, char *message, SdifFileP, SdifErrorP, const char *,
                         int) {
  if (gSdifErrorOutputEnabled) {
    FILE *out = SdifErrStream();
    fputs(message, out);
    fflush(out);
  }
  return 0;
}

int SdifDefaultWarningFunc(SdifErrorTagET tag, SdifErrorLevelET level, char *message, SdifFileP file,
                           SdifErrorP lastError, const char *sourceName, int line) {
  return SdifDefaultErrorFunc(tag, level, message, file, lastError, sourceName, line);
}

// Only prints a notice and returns; the process goes on, and SdifFError then raises the fatal
// count.
void SdifExit(void) {
  if (gSdifErrorOutputEnabled) SdifNotice("fatal error: operation abandoned");
}

// ---- error lists ----

SdifErrorLP SdifCreateErrorL(SdifFileP file) {
  SdifErrorLP list = static_cast<SdifErrorLP>(malloc(sizeof(SdifErrorL)));
  if (!list) {
    _SdifError(eAllocFail, "ErrorL allocation");
    return nullptr;
  }
  // The list gets SdifKillError as the function that frees its records, so a record put in it must
  // come from SdifCreateError or be freeable the same way.
  list->ErrorList = SdifCreateList(SdifKillError);
  if (!list->ErrorList) {
    free(list);
    return nullptr;
  }
  list->SdifF = file;
  return list;
}

void SdifKillErrorL(SdifErrorLP list) {
  if (!list) {
    _SdifError(eFreeNull, "ErrorL free");
    return;
  }
  SdifKillList(list->ErrorList);
  free(list);
}

// The message is copied because the caller's text may be a stack buffer, as in SdifFErrorf. What
// is stored is the bare message, without the table's wording; null becomes an empty string.
SdifErrorP SdifCreateError(SdifErrorTagET tag, SdifErrorLevelET level, const char *message) {
  SdifErrorP error = static_cast<SdifErrorP>(malloc(sizeof(SdifError)));
  if (!error) {
    _SdifError(eAllocFail, "Error allocation");
    return nullptr;
  }
  error->Tag = tag;
  error->Level = level;
  const char *text = message ? message : "";
  size_t length = strlen(text) + 1;
  error->UserMess = static_cast<char *>(malloc(length));
  if (!error->UserMess) {
    free(error);
    _SdifError(eAllocFail, "Error allocation");
    return nullptr;
  }
  memcpy(error->UserMess, text, length);
  return error;
}

void SdifKillError(void *record) {
  SdifErrorP error = static_cast<SdifErrorP>(record);
  if (!error) {
    _SdifError(eFreeNull, "Error free");
    return;
  }
  free(error->UserMess);
  free(error);
}

unsigned int SdifInsertTailError(SdifErrorLP list, unsigned int *counts, SdifErrorTagET tag,
                                 const char *message) {
  SdifErrorLevelET level = rowOf(tag).Level;
  // Counted before the record is made, so the count stays right even when memory runs out and
  // nothing is stored.
  unsigned int count = ++counts[level];
  SdifErrorP error = SdifCreateError(tag, level, message);
  // A record the list did not accept still belongs to this function and is freed here.
  if (error && !SdifListPutTail(list->ErrorList, error)) SdifKillError(error);
  return count;
}

SdifErrorP SdifLastError(SdifErrorLP list) {
  if (!list || !list->ErrorList) return nullptr;
  return static_cast<SdifErrorP>(SdifListGetTail(list->ErrorList));
}

// Gives eNoError when there is no last record, so callers need no null test.
SdifErrorTagET SdifLastErrorTag(SdifErrorLP list) {
  SdifErrorP last = SdifLastError(list);
  return last ? last->Tag : eNoError;
}

SdifErrorP SdifFLastError(SdifFileP file) { return file ? SdifLastError(file->Errors) : nullptr; }

SdifErrorTagET SdifFLastErrorTag(SdifFileP file) { return file ? SdifLastErrorTag(file->Errors) : eNoError; }

int SdifFNumErrors(SdifFileP file, SdifErrorLevelET level) {
  if ((int)level < 0 || (int)level >= SdifNbErrorLevel) {
    SdifNotice("illegal argument for SdifErrorLevelET");
    return -1;
  }
  // Adds up this level and all more severe ones, since index 0 is the most severe. With counts of
  // 1, 2 and 3 at indexes 0 to 2, level 2 gives 6 and level 1 gives 3.
  int sum = 0;
  for (int i = 0; i <= (int)level; i++) sum += (int)file->ErrorCount[i];
  return sum;
}
