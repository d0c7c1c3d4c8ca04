// Selections of streams, frames, matrices, columns, rows and times in an SDIF file name.
#pragma once

#include "sdif/sdif.h"

// Symbols of the selection grammar; their numbers are also token values and range types.
enum SdifSelectTokens {
  sst_specsep = 0,  // "::" file name / selection
  sst_stream = 1,   // "#"
  sst_frame = 2,    // ":"
  sst_matrix = 3,   // "/"
  sst_column = 4,   // "."
  sst_row = 5,      // "_"
  sst_time = 6,     // "@"
  sst_list = 7,     // ","
  sst_range = 8,    // "-"
  sst_delta = 9,    // "+"
  sst_num = 10,     // no symbol
  sst_norange = 0
};

extern const char* const SdifSelectSeparators[sst_num];
extern int SdifSelectSeparatorLen[sst_num + 1];
extern const char* const SdifSelectWhitespace;

// Integer lists (streams, rows, columns) hold unsigned 32-bit indexes. Index masks keep the
// merged index ranges their lists name (not one flag per index), so that any index up to
// 4294967295 costs nothing; `num` and `max` saturate at 2147483647.

int SdifInitSelect(void);
// The grammar's parser: what SdifParseSelection does once the record's unit hands its text over
// (1 every element read, 0 parsing stopped at an error, 2 no element). Builds the three masks.
int SdifParseSelectionText(SdifSelectionP selection, const char* text);
int SdifReplaceSelection(const char* text, SdifSelectionP selection);
int SdifParseSignatureList(SdifListP list, const char* text);

void SdifSelectAddInt(SdifListP list, SdifUInt4 value);
void SdifSelectAddReal(SdifListP list, double value);
void SdifSelectAddSignature(SdifListP list, SdifSignature signature);
// The text is borrowed: it must outlive the list.
void SdifSelectAddString(SdifListP list, char* text);
void SdifSelectAddIntRange(SdifListP list, SdifUInt4 value, int rangetype, SdifUInt4 range);
void SdifSelectAddRealRange(SdifListP list, double value, int rangetype, double range);
void SdifSelectAddSignatureRange(SdifListP list, SdifSignature value, int rangetype, SdifSignature range);
void SdifSelectAddStringRange(SdifListP list, char* value, int rangetype, char* range);
SdifListP SdifSelectAppendList(SdifListP destination, SdifListP source);

SdifUInt4 SdifSelectGetFirstInt(SdifListP list, SdifUInt4 defaultValue);
double SdifSelectGetFirstReal(SdifListP list, double defaultValue);
SdifSignature SdifSelectGetFirstSignature(SdifListP list, SdifSignature defaultValue);
char* SdifSelectGetFirstString(SdifListP list, char* defaultValue);
SdifSignature SdifSelectGetNextSignature(SdifListP list);
char* SdifSelectGetNextString(SdifListP list);
int SdifSelectGetNextIntRange(SdifListP list, SdifSelectElementP range, int normalise);
int SdifSelectGetNextRealRange(SdifListP list, SdifSelectElementP range, int normalise);

void SdifSelectGetIntMask(SdifListP list, SdifSelectIntMaskP mask);
int SdifSelectTestIntMask(SdifSelectIntMaskP mask, SdifUInt4 index);
int SdifSelectTestIntRange(SdifSelectElementP element, SdifUInt4 value);
int SdifSelectTestRealRange(SdifSelectElementP element, double value);
int SdifSelectTestInt(SdifListP list, SdifUInt4 value);
int SdifSelectTestReal(SdifListP list, double value);
int SdifSelectTestSignature(SdifListP list, SdifSignature signature);
int SdifSelectTestString(SdifListP list, const char* text);

int SdifFCurrFrameIsSelected(SdifFileP file);
int SdifFCurrMatrixIsSelected(SdifFileP file);
int SdifFrameIsSelected(SdifFrameHeaderP frame, SdifSelectionP selection);
int SdifMatrixIsSelected(SdifMatrixHeaderP matrix, SdifSelectionP selection);
int SdifFRowIsSelected(SdifFileP file, SdifUInt4 row);
int SdifFColumnIsSelected(SdifFileP file, SdifUInt4 column);
int SdifFNumStreamsSelected(SdifFileP file);
int SdifFNumRowsSelected(SdifFileP file);
int SdifFNumColumnsSelected(SdifFileP file);

// Bit 0 of options prints integer and time elements as normalised ranges.
int SdifPrintSelection(FILE* stream, SdifSelectionP selection, int options);
