// Word-level readers of the SDIF text forms, from a stream or from a growing string.
#pragma once

#include "sdif/sdif.h"

// Result codes of the word readers besides the delimiter that ended a word.
#define _SdifScanSpaceThenOther (-1) /* white space, then a character that is no delimiter */
#define _SdifScanEnd 4               /* end of the input (the end-of-file tag) */
#define _SdifScanZero 0              /* a zero byte ended the word */
#define _SdifScanTooLong 32          /* the word did not fit its buffer (tag 32 reported) */

extern const char* const SdifReservedChars;  // ",;{}:"
extern const char* const formatFloat4;
extern const char* const formatFloat8;
extern const char* const formatInt1;
extern const char* const formatInt2;
extern const char* const formatInt4;
extern const char* const formatUInt1;
extern const char* const formatUInt2;
extern const char* const formatUInt4;

int SdifIsAReservedChar(int c);
int SdifIsASpaceChar(int c);

// ---- from a stream; every byte consumed is added to *byteCounter ----
size_t SdiffReadSpace(FILE* stream);
int SdiffGetWordUntil(FILE* stream, char* buffer, size_t size, size_t* byteCounter, const char* delimiters);
int SdiffGetStringUntil(FILE* stream, char* buffer, size_t size, size_t* byteCounter, const char* delimiters);
int SdiffGetStringWeakUntil(FILE* stream, char* buffer, size_t size, size_t* byteCounter, const char* delimiters);
int SdiffGetSignature(FILE* stream, SdifSignature* signature, size_t* byteCounter);
int SdifSkipASCIIUntil(FILE* stream, size_t* byteCounter, const char* delimiters);
int SdiffGetString(FILE* stream, char* buffer, size_t size, size_t* byteCounter);

// ---- from a growing string; its read position advances ----
size_t SdiffReadSpacefromSdifString(SdifStringP string);
int SdiffGetWordUntilfromSdifString(SdifStringP string, char* buffer, size_t size, const char* delimiters);
int SdiffGetStringUntilfromSdifString(SdifStringP string, char* buffer, size_t size, const char* delimiters);
int SdiffGetStringWeakUntilfromSdifString(SdifStringP string, char* buffer, size_t size, const char* delimiters);
int SdiffGetSignaturefromSdifString(SdifStringP string, SdifSignature* signature);
int SdifSkipASCIIUntilfromSdifString(SdifStringP string, size_t* byteCounter, const char* delimiters);

// ---- numbers of text-form rows: the sum of the conversions' results (-1 for each at the end) ----
int SdiffScanFloat4(FILE* stream, SdifFloat4* values, size_t count);
int SdiffScanFloat8(FILE* stream, SdifFloat8* values, size_t count);
int SdiffScanInt1(FILE* stream, SdifInt1* values, size_t count);
int SdiffScanInt2(FILE* stream, SdifInt2* values, size_t count);
int SdiffScanInt4(FILE* stream, SdifInt4* values, size_t count);
int SdiffScanUInt1(FILE* stream, SdifUInt1* values, size_t count);
int SdiffScanUInt2(FILE* stream, SdifUInt2* values, size_t count);
int SdiffScanUInt4(FILE* stream, SdifUInt4* values, size_t count);
// One white-space-delimited word per value: a quoted character 'a' gives a; an unquoted word its
// first character.
int SdiffScanChar(FILE* stream, char* values, size_t count);
