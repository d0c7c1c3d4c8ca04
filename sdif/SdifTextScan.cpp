// Word-level readers of the SDIF text forms: white space, words up to delimiters, signatures,
// skipping, and numbers of text-form rows. Stream and string sources share one algorithm.
#include "sdif/SdifTextScan.h"

#include <cstring>

#include "SdifPrivate.h"

// Reads words, signatures and numbers from a stream or a growing string. A small source object
// wraps either input with the same get and unget, so that the templates for spaces, words and
// skipping serve both; the public functions build the source and pass it on. Word readers return
// the delimiter that ended the word, or a _SdifScan code when something else did. Errors raised
// while skipping spaces are noticed by comparing the fatal mark taken before with the state after.
// Numbers bypass the sources and go through fscanf.
const char *const SdifReservedChars = ",;{}:";
const char *const formatFloat4 = "%f";
const char *const formatFloat8 = "%lf";
// The length letters must match the size of the element that fscanf stores into. The signed
// formats also accept prefixed numbers: "0x10" reads as 16 and "010" as 8, while the unsigned ones
// read decimal digits only.
const char *const formatInt1 = "%hhi";
const char *const formatInt2 = "%hi";
const char *const formatInt4 = "%i";
const char *const formatUInt1 = "%hhu";
const char *const formatUInt2 = "%hu";
const char *const formatUInt4 = "%u";

// The lower bound matters: strchr would find the closing zero of the set for c = 0, and a zero
// byte would count as reserved. It also keeps EOF out.
int SdifIsAReservedChar(int c) { return c > 0 && c < 256 && strchr(SdifReservedChars, c) ? 1 : 0; }

int SdifIsASpaceChar(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

namespace {

// Null delimiters mean that no character delimits.
int isDelimiter(int c, const char *delimiters) {
  return c > 0 && c < 256 && delimiters && strchr(delimiters, c);
}

int isPrintable(int c) { return c >= 32 && c <= 126; }

// A stream source: counts what it consumes into the caller's counter.
struct StreamSource {
  FILE *f;
  size_t *counter;
  // Decides whether readSpace reports an end met while skipping spaces: a stream does, a string
  // ends silently.
  static constexpr bool reportsEndInSpace = true;
  int get() {
    int c = getc(f);
    if (c != EOF && counter) ++*counter;
    return c;
  }
  // Gives a character back (uncounting it).
  bool unget(int c) {
    // The count goes down only after the character is really back, so it stays equal to what was
    // consumed.
    if (ungetc(c, f) == EOF) return false;
    if (counter) --*counter;
    return true;
  }
};

// A growing-string source: the read position is its state; a counter is optional.
struct StringSource {
  SdifStringP s;
  size_t *counter;
  static constexpr bool reportsEndInSpace = false;
  int get() {
    if (!s || SdifStringIsEOS(s)) return EOF;
    int c = SdifStringGetC(s);
    if (c != EOF && counter) ++*counter;
    return c;
  }
  // The string still holds the character, so stepping the read position back is enough and the
  // argument is not needed.
  bool unget(int) {
    if (!s || !SdifStringUngetC(s)) return false;
    if (counter) --*counter;
    return true;
  }
};

// Closes the text at n, or in the last byte when n lies outside: size 8 and n = 8 writes index 7.
// A null buffer or size 0 is left alone.
void terminate(char *buffer, size_t size, size_t n) {
  if (buffer && size > 0) buffer[n < size ? n : size - 1] = '\0';
}

// Returns the number of white space characters passed. The first other character is read to detect
// the end of the run, then given back for the next reader.
template <class Src>
size_t readSpace(Src &src) {
  size_t n = 0;
  int c;
  while ((c = src.get()) != EOF && SdifIsASpaceChar(c)) ++n;
  if (c == EOF) {
    if (Src::reportsEndInSpace) _SdifError(eEof, "SdiffReadSpace");
    return n;
  }
  if (!src.unget(c)) _SdifFErrorf(nullptr, eEof, "ungetc failed : (%d,%c) ", c, c);
  return n;
}

// Reads up to one of `delimiters`. A word (`spaceEnds`) also ends at white space, then tells
// whether a delimiter or something else follows it; a weak string keeps its spaces.
template <class Src>
int readUntil(Src &src, char *buffer, size_t size, const char *delimiters, bool spaceEnds) {
  size_t n = 0;
  for (;;) {
    int c = src.get();
    if (c == EOF) {
      terminate(buffer, size, n);
      return _SdifScanEnd;
    }
    if (c == 0) {
      terminate(buffer, size, n);
      return _SdifScanZero;
    }
    // Tested before white space, so a tab or line feed listed as delimiter is returned at once
    // instead of starting a skip.
    if (isDelimiter(c, delimiters)) {
      terminate(buffer, size, n);
      return c;
    }
    // One more character is consumed to see what follows the word. "abc  ;" gives "abc" and ';',
    // whereas "abc d" gives "abc" and the code for something else, with the 'd' already read.
    if (spaceEnds && SdifIsASpaceChar(c)) {
      terminate(buffer, size, n);
      unsigned int mark = SdifFatalMark();
      readSpace(src);
      if (SdifFatalSince(mark)) return _SdifScanEnd;
      int next = src.get();
      if (next == EOF) return _SdifScanEnd;
      return isDelimiter(next, delimiters) ? next : _SdifScanSpaceThenOther;
    }
    // One byte stays reserved for the closing zero. With size 4, "abc;" fits, but "abcd" stops at
    // the 'd', which is consumed and not stored; the buffer then holds "abc".
    if (size == 0 || n + 1 >= size) {
      terminate(buffer, size, n);
      _SdifError(eTokenLength, buffer ? buffer : "");
      return _SdifScanTooLong;
    }
    buffer[n++] = (char)c;
  }
}

// A word after leading white space.
template <class Src>
int getStringUntil(Src &src, char *buffer, size_t size, const char *delimiters) {
  unsigned int mark = SdifFatalMark();
  readSpace(src);
  // The buffer is made an empty text even here, so callers can print it after a failure.
  if (SdifFatalSince(mark)) {
    terminate(buffer, size, 0);
    return _SdifScanEnd;
  }
  return readUntil(src, buffer, size, delimiters, true);
}

// The first character lands in the highest byte: "1TYP" gives 0x31545950. Unfilled places stay
// zero, so "AB" gives 0x41420000. Converting before the shift keeps the arithmetic unsigned.
SdifSignature signatureOf(const unsigned char chars[4]) {
  return ((SdifSignature)chars[0] << 24) | ((SdifSignature)chars[1] << 16) | ((SdifSignature)chars[2] << 8) |
         (SdifSignature)chars[3];
}

// Also stops at a character that is neither white space nor printable ASCII and returns it, so a
// result that is not a scan code need not be one of the delimiters.
template <class Src>
int skipUntil(Src &src, const char *delimiters) {
  for (;;) {
    int c = src.get();
    if (c == EOF) return _SdifScanEnd;
    if (c == 0) return _SdifScanZero;
    if (isDelimiter(c, delimiters)) return c;
    if (!SdifIsASpaceChar(c) && !isPrintable(c)) return c;
  }
}

}  // namespace

// ---- streams ----

size_t SdiffReadSpace(FILE *stream) {
  StreamSource src{stream, nullptr};
  return readSpace(src);
}

// Leading white space is not skipped: a space in first place yields an empty word.
// SdiffGetStringUntil skips it first.
int SdiffGetWordUntil(FILE *stream, char *buffer, size_t size, size_t *byteCounter, const char *delimiters) {
  StreamSource src{stream, byteCounter};
  return readUntil(src, buffer, size, delimiters, true);
}

int SdiffGetStringUntil(FILE *stream, char *buffer, size_t size, size_t *byteCounter,
                        const char *delimiters) {
  StreamSource src{stream, byteCounter};
  return getStringUntil(src, buffer, size, delimiters);
}

int SdiffGetStringWeakUntil(FILE *stream, char *buffer, size_t size, size_t *byteCounter,
                            const char *delimiters) {
  StreamSource src{stream, byteCounter};
  return readUntil(src, buffer, size, delimiters, false);
}

// Returns the fourth character, or the reserved or space character that came earlier. When the
// stream ends before either, the signature is 0 even if some characters were read; the string
// version below keeps those characters instead.
int SdiffGetSignature(FILE *stream, SdifSignature *signature, size_t *byteCounter) {
  StreamSource src{stream, byteCounter};
  unsigned char chars[4] = {0, 0, 0, 0};
  int c;
  while ((c = src.get()) != EOF && SdifIsASpaceChar(c)) {
  }
  int result = _SdifScanEnd;
  for (int n = 0; c != EOF;) {
    if (SdifIsAReservedChar(c) || SdifIsASpaceChar(c)) {
      result = c;
      break;
    }
    chars[n++] = (unsigned char)c;
    // Stops without reading a fifth character, so a delimiter right after the signature is left
    // for the next reader.
    if (n == 4) {
      result = c;
      break;
    }
    c = src.get();
  }
  *signature = c == EOF ? 0 : signatureOf(chars);
  return result;
}

int SdifSkipASCIIUntil(FILE *stream, size_t *byteCounter, const char *delimiters) {
  StreamSource src{stream, byteCounter};
  return skipUntil(src, delimiters);
}

int SdiffGetString(FILE *stream, char *buffer, size_t size, size_t *byteCounter) {
  StreamSource src{stream, byteCounter};
  size_t n = 0;
  bool spaceAfterWord = false;
  int c;
  while ((c = src.get()) != EOF && SdifIsASpaceChar(c)) {
  }
  for (;; c = src.get()) {
    if (c == EOF) {
      terminate(buffer, size, n);
      return _SdifScanEnd;
    }
    if (SdifIsAReservedChar(c)) {
      terminate(buffer, size, n);
      return c;
    }
    // Spaces after the word are tolerated only up to a reserved character: "abc  ;" gives ';',
    // while "abc d" reports a cut word and keeps "abc".
    if (SdifIsASpaceChar(c)) {
      spaceAfterWord = true;
      continue;
    }
    if (spaceAfterWord) {
      terminate(buffer, size, n);
      _SdifError(eWordCut, buffer ? buffer : "");
      return _SdifScanSpaceThenOther;
    }
    if (size == 0 || n + 1 >= size) {
      terminate(buffer, size, n);
      _SdifError(eTokenLength, buffer ? buffer : "");
      return _SdifScanTooLong;
    }
    buffer[n++] = (char)c;
  }
}

// ---- growing strings ----

size_t SdiffReadSpacefromSdifString(SdifStringP string) {
  StringSource src{string, nullptr};
  return readSpace(src);
}

int SdiffGetWordUntilfromSdifString(SdifStringP string, char *buffer, size_t size, const char *delimiters) {
  StringSource src{string, nullptr};
  return readUntil(src, buffer, size, delimiters, true);
}

int SdiffGetStringUntilfromSdifString(SdifStringP string, char *buffer, size_t size, const char *delimiters) {
  StringSource src{string, nullptr};
  return getStringUntil(src, buffer, size, delimiters);
}

int SdiffGetStringWeakUntilfromSdifString(SdifStringP string, char *buffer, size_t size,
                                          const char *delimiters) {
  StringSource src{string, nullptr};
  return readUntil(src, buffer, size, delimiters, false);
}

int SdiffGetSignaturefromSdifString(SdifStringP string, SdifSignature *signature) {
  StringSource src{string, nullptr};
  unsigned char chars[4] = {0, 0, 0, 0};
  readSpace(src);
  int result = _SdifScanEnd;
  // At the end of the string the loop leaves result at its end code, and the characters gathered
  // so far still form the signature.
  for (int n = 0; n < 4;) {
    int c = src.get();
    if (c == EOF) break;
    if (SdifIsAReservedChar(c) || SdifIsASpaceChar(c)) {
      result = c;
      break;
    }
    chars[n++] = (unsigned char)c;
    if (n == 4) result = c;
  }
  *signature = signatureOf(chars);
  return result;
}

int SdifSkipASCIIUntilfromSdifString(SdifStringP string, size_t *byteCounter, const char *delimiters) {
  StringSource src{string, byteCounter};
  return skipUntil(src, delimiters);
}

// ---- numbers ----

namespace {

// The format must fit T, since fscanf writes through the pointer unchecked. The sum equals count
// only when every conversion succeeded; an element whose conversion failed keeps its former value.
template <class T>
int scanValues(FILE *stream, T *values, size_t count, const char *format) {
  int sum = 0;
  for (size_t i = 0; i < count; ++i) sum += fscanf(stream, format, &values[i]);
  return sum;
}

}  // namespace

int SdiffScanFloat4(FILE *stream, SdifFloat4 *values, size_t count) {
  return scanValues(stream, values, count, formatFloat4);
}
int SdiffScanFloat8(FILE *stream, SdifFloat8 *values, size_t count) {
  return scanValues(stream, values, count, formatFloat8);
}
int SdiffScanInt1(FILE *stream, SdifInt1 *values, size_t count) {
  return scanValues(stream, values, count, formatInt1);
}
int SdiffScanInt2(FILE *stream, SdifInt2 *values, size_t count) {
  return scanValues(stream, values, count, formatInt2);
}
int SdiffScanInt4(FILE *stream, SdifInt4 *values, size_t count) {
  return scanValues(stream, values, count, formatInt4);
}
int SdiffScanUInt1(FILE *stream, SdifUInt1 *values, size_t count) {
  return scanValues(stream, values, count, formatUInt1);
}
int SdiffScanUInt2(FILE *stream, SdifUInt2 *values, size_t count) {
  return scanValues(stream, values, count, formatUInt2);
}
int SdiffScanUInt4(FILE *stream, SdifUInt4 *values, size_t count) {
  return scanValues(stream, values, count, formatUInt4);
}

int SdiffScanChar(FILE *stream, char *values, size_t count) {
  int sum = 0;
  char word[_SdifStringLen];
  for (size_t i = 0; i < count; ++i) {
    // The width leaves room for the closing zero, so the word buffer must hold at least 1024
    // bytes.
    int r = fscanf(stream, "%1023s", word);
    sum += r;
    // A quoted character gives the one after the quote: 'a' in quotes stores a. A lone quote
    // stands for itself, and a longer unquoted word gives its first character.
    if (r == 1) values[i] = (word[0] == '\'' && word[1] != '\0') ? word[1] : word[0];
  }
  return sum;
}
