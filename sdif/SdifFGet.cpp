// Readers of the text forms of type definitions (1TYP), name-value tables (1NVT) and stream-id
// tables (1IDS), from a file's binary or text stream and from the text of text matrices.
//
// Syntax read here:
//   types        "{" { "1MTD" sig "{" col { "," col } "}" | "1FTD" sig "{" { msig name ";" } "}" } "}"
//   name-values  "{" lines of name TAB value LF (";" dropped at the end in text files) "}"
//   stream ids   "{" { number source ":" tree way ";" } "}"
// Text matrices hold the same texts without the outer braces.
#include "sdif/SdifFGet.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "SdifPrivate.h"
#include "sdif/SdifFRead.h"
#include "sdif/SdifTextScan.h"

namespace {

const char *const kStreamIdDelimiters = " \t\n\f\r\v{},;:";

// Reads text from a stream, counting the bytes it consumes.
struct StreamText {
  SdifFileP file;
  FILE *f;
  size_t *bytes;
  int sig(SdifSignature *s) { return SdiffGetSignature(f, s, bytes); }
  int until(char *buf, const char *d) { return SdiffGetStringUntil(f, buf, _SdifStringLen, bytes, d); }
  int weak(char *buf, const char *d) { return SdiffGetStringWeakUntil(f, buf, _SdifStringLen, bytes, d); }
  int skip(const char *d) { return SdifSkipASCIIUntil(f, bytes, d); }
  bool atEnd() { return feof(f) != 0; }
};

// Reads text from a growing string; `skipped` counts what rejected definitions skipped.
struct StringText {
  SdifFileP file;
  SdifStringP s;
  size_t *skipped;
  int sig(SdifSignature *sg) { return SdiffGetSignaturefromSdifString(s, sg); }
  int until(char *buf, const char *d) { return SdiffGetStringUntilfromSdifString(s, buf, _SdifStringLen, d); }
  int weak(char *buf, const char *d) {
    return SdiffGetStringWeakUntilfromSdifString(s, buf, _SdifStringLen, d);
  }
  int skip(const char *d) { return SdifSkipASCIIUntilfromSdifString(s, skipped, d); }
  bool atEnd() { return SdifStringIsEOS(s) != 0; }
};

template <class T>
bool isEnd(T &t, int c) {
  return c == _SdifScanEnd && t.atEnd();
}

// The matrix or the frame types: their table in a file and its functions, and the words of a
// definition's errors (what it defines, where a skipped definition ends, the skipped end's error and
// the opening's).
template <class Type>
struct TypeTable {
  SdifHashTableP SdifFile::*table;
  Type *(*get)(SdifHashTableP, SdifSignature);
  Type *(*create)(SdifSignature, Type *);
  void (*put)(SdifHashTableP, Type *);
  int (*changeable)(SdifFileP, Type *);
  const char *what, *skipTo, *skipped, *open;
};

// clang-format off
constexpr TypeTable<SdifMatrixType> kMatrixTypes = {&SdifFile::MatrixTypesTable, SdifGetMatrixType,
    SdifCreateMatrixType, SdifPutMatrixType, SdifTestMatrixTypeModifMode,
    "Matrix", "}:[];", "end of matrix type skiped missing", "Matrix Type"};
constexpr TypeTable<SdifFrameType> kFrameTypes = {&SdifFile::FrameTypesTable, SdifGetFrameType,
    SdifCreateFrameType, SdifPutFrameType, SdifTestFrameTypeModifMode,
    "Frame", "}:[]", "end of frame type skiped missing", "Frame"};
// clang-format on

// Reads a type definition's signature and opening brace, then has `body` read the rest into the
// type the definition adds to: found in the file's table, or made (from the predefined type of its
// signature) and put there. The definition ends before the body at a fatal error, a bad signature
// or brace, or a type that may not be changed (whose definition is skipped). The body gets the
// type, the fatal-error mark and a word buffer.
template <class Type, class T, class Body>
void defineType(T &t, const TypeTable<Type> &types, Body body) {
  SdifFileP file = t.file;
  unsigned int mark = SdifFatalMark();
  SdifSignature sig = 0;
  int c = t.sig(&sig);
  if (SdifFatalSince(mark) || !SdifTestSignature(file, c, sig, types.what)) return;

  Type *type = types.get(file->*types.table, sig);
  if (!type) {
    type = types.create(sig,
                        gSdifPredefinedTypes ? types.get(gSdifPredefinedTypes->*types.table, sig) : nullptr);
    if (!type || SdifFatalSince(mark)) return;
    types.put(file->*types.table, type);
  } else if (!types.changeable(file, type)) {
    c = t.skip(types.skipTo);
    SdifTestCharEnd(file, c, '}', "", 0, types.skipped);
    return;
  }

  char word[_SdifStringLen];
  c = t.until(word, SdifReservedChars);
  if (SdifFatalSince(mark) || !SdifTestCharEnd(file, c, '{', word, word[0] != '\0', types.open)) return;
  body(type, mark, word);
}

// A matrix type's columns: names separated by commas up to the closing brace.
template <class T>
void getMatrixType(T &t) {
  defineType(t, kMatrixTypes, [&t](SdifMatrixTypeP type, unsigned int mark, char *word) {
    int c;
    while ((c = t.until(word, SdifReservedChars)) == ',' && !SdifFatalSince(mark))
      SdifMatrixTypeInsertTailColumnDef(type, word);
    if (SdifFatalSince(mark)) return;
    if (SdifTestCharEnd(t.file, c, '}', word, 0, "end of matrix type missing")) {
      if (word[0]) SdifMatrixTypeInsertTailColumnDef(type, word);
      type->ModifMode = 0;
    }
  });
}

template <class T>
int getComponent(T &t, SdifSignature *msig, char *name) {
  SdifFileP file = t.file;
  unsigned int mark = SdifFatalMark();
  name[0] = '\0';
  *msig = 0;
  int c = t.sig(msig);
  if (SdifFatalSince(mark)) return _SdifScanEnd;
  if (c == '}') {
    if (*msig)
      _SdifFErrorf(file, eSyntax, "Incomplete Component : '%s%c'", SdifSignatureToString(*msig), '}');
    return '}';
  }
  if (isEnd(t, c) && *msig == 0) return _SdifScanEnd;
  int signatureOk = SdifTestSignature(file, c, *msig, "matrix signature of Component");
  c = t.until(name, SdifReservedChars);
  if (SdifFatalSince(mark)) return _SdifScanEnd;
  if (!SdifTestCharEnd(file, c, ';', name, 0, "Component must be finished by ';'")) return c;
  return signatureOk ? ';' : -';';
}

// A frame type's components: matrix signature and name, each ended by ";", up to the closing brace.
template <class T>
void getFrameType(T &t) {
  defineType(t, kFrameTypes, [&t](SdifFrameTypeP type, unsigned int mark, char *word) {
    for (;;) {
      SdifSignature msig = 0;
      const int c = getComponent(t, &msig, word);
      if (SdifFatalSince(mark)) return;
      if (c == '}') break;
      if (c == ';' && SdifTestMatrixType(t.file, msig)) SdifFrameTypePutComponent(type, msig, word);
      if (SdifFatalSince(mark) || t.atEnd()) return;  // the input ended inside the list: the type stays open
    }
    type->ModifMode = 0;
  });
}

// A text chunk read from a file's stream: the stream (null when reading ends at the head), the
// fatal-error mark taken at its start and the bytes read.
struct OpenChunk {
  FILE *f = nullptr;
  unsigned int mark = 0;
  size_t bytes = 0;
};

// Which chunk: what the intermediate-format note names, its signature and the word of its
// declarations.
struct ChunkNames {
  const char *what, *signature, *declarations;
};

// Reads a text chunk's head from the file's stream: notes a format other than text and a second
// chunk of the kind, then reads up to the opening brace.
OpenChunk openChunk(SdifFileP file, int selector, bool seen, const ChunkNames &names) {
  OpenChunk chunk;
  FILE *f = SdifFGetFILE_SwitchVerbose(file, selector);
  if (!f) return chunk;
  chunk.mark = SdifFatalMark();
  if (selector != 't')
    _SdifFError(file, eSyntax,
                (std::string("this file uses an intermediate format for ") + names.what +
                 " (portability with other programs is not guaranteed)")
                    .c_str());
  if (seen) _SdifFError(file, eOnlyOneChunkOf, names.signature);
  StreamText t{file, f, &chunk.bytes};
  char word[_SdifStringLen];
  int c = t.until(word, SdifReservedChars);
  const std::string begin = std::string("Begin of ") + names.declarations + " declarations";
  if (!SdifFatalSince(chunk.mark) && SdifTestCharEnd(file, c, '{', word, word[0] != '\0', begin.c_str()))
    chunk.f = f;
  return chunk;
}

template <class T>
int skipStreamIdRest(T &t) {
  int c = t.skip(";");
  SdifTestCharEnd(t.file, c, ';', "", 0, "end of Stream ID skiped missing");
  return c;
}

template <class T>
int getStreamId(T &t, bool fromString) {
  SdifFileP file = t.file;
  unsigned int mark = SdifFatalMark();
  char word[_SdifStringLen];
  int c = t.until(word, kStreamIdDelimiters);
  if (SdifFatalSince(mark)) return _SdifScanEnd;
  if (!fromString && c == '}' && word[0] == '\0') return '}';
  if (isEnd(t, c) && (fromString || word[0] == '\0')) return _SdifScanEnd;

  if (!SdifIsASpaceChar(c)) {
    _SdifFErrorf(file, eSyntax, "Wait a space_char after NumId '%s', read char: (%d) '%c'", word, c, c);
    return c == ';' ? c : skipStreamIdRest(t);
  }
  unsigned long long number = 0;
  for (const char *p = word; *p >= '0' && *p <= '9' && number <= 0xFFFFFFFFull; ++p)
    number = number * 10 + (*p - '0');
  SdifUInt4 id = number > 0xFFFFFFFFull ? 0xFFFFFFFFu : (SdifUInt4)number;
  if (SdifStreamIDTableGetSID(file->StreamIDsTable, id)) {
    _SdifFErrorf(file, eReDefined, "StreamID : %u ", id);
    return skipStreamIdRest(t);
  }
  char source[_SdifStringLen];
  c = t.until(source, kStreamIdDelimiters);
  if (SdifFatalSince(mark)) return _SdifScanEnd;
  if (!SdifTestCharEnd(file, c, ':', source, 0, "Stream ID Source"))
    return (c == ';' || isEnd(t, c)) ? c : skipStreamIdRest(t);
  char treeWay[_SdifStringLen];
  c = t.weak(treeWay, ";");
  if (SdifFatalSince(mark)) return _SdifScanEnd;
  if (SdifTestCharEnd(file, c, ';', treeWay, 0, "end of Stream ID TreeWay"))
    SdifStreamIDTablePutSID(file->StreamIDsTable, id, source, treeWay);
  return c;
}

// Reads one name-value line; '}' at the closing line or the end of the input, else a line feed.
int oneNameValue(SdifFileP file, int selector, size_t *bytes) {
  FILE *f = SdifFGetFILE_SwitchVerbose(file, selector);
  if (!f) return '}';
  char line[_SdifStringLen + 2];
  size_t n = 0;
  bool ended = false;
  while (n < _SdifStringLen) {
    int c = getc(f);
    if (c == EOF) {
      ended = true;
      break;
    }
    ++*bytes;
    if (c == 0xFF) break;
    if (c == '\r' || c == '\n') {
      line[n++] = '\n';
      while ((c = getc(f)) == '\r' || c == '\n') ++*bytes;
      if (c != EOF) ungetc(c, f);
      break;
    }
    line[n++] = (char)c;
  }
  line[n] = '\0';
  if ((ended && n == 0) || line[0] == '}') return '}';
  if (selector == 't') {
    while (n > 0 && SdifIsASpaceChar((unsigned char)line[n - 1])) line[--n] = '\0';
    if (n > 0 && line[n - 1] == ';') line[--n] = '\0';
    line[n++] = '\n';
    line[n] = '\0';
  }
  SdifFNameValueLCurrNVTfromString(file, line);
  return '\n';
}

void ensureCurrentTable(SdifFileP file) {
  if (!file->NameValues->CurrNVT) SdifNameValuesLNewTable(file->NameValues, _SdifNVTStreamID);
}

}  // namespace

// ---- types ----

namespace {
// One type definition read from the file's stream; the bytes it took.
template <void (*read)(StreamText &)>
size_t oneTypeFromStream(SdifFileP file, int selector) {
  FILE *f = SdifFGetFILE_SwitchVerbose(file, selector);
  if (!f) return 0;
  size_t bytes = 0;
  StreamText t{file, f, &bytes};
  read(t);
  return bytes;
}
}  // namespace

size_t SdifFGetOneMatrixType(SdifFileP file, int selector) {
  return oneTypeFromStream<getMatrixType<StreamText>>(file, selector);
}

size_t SdifFGetOneFrameType(SdifFileP file, int selector) {
  return oneTypeFromStream<getFrameType<StreamText>>(file, selector);
}

int SdifFGetOneComponent(SdifFileP file, int selector, SdifSignature *matrixSignature, char *name,
                         size_t *byteCounter) {
  FILE *f = SdifFGetFILE_SwitchVerbose(file, selector);
  if (!f) return _SdifScanEnd;
  StreamText t{file, f, byteCounter};
  int c = getComponent(t, matrixSignature, name);
  return c == -';' ? ';' : c;
}

size_t SdifFGetAllType(SdifFileP file, int selector) {
  OpenChunk chunk =
      openChunk(file, selector, file->TypesChunkSeen, {"the user defined types", "1TYP", "Types"});
  if (!chunk.f) return chunk.bytes;
  StreamText t{file, chunk.f, &chunk.bytes};
  const unsigned int mark = chunk.mark;
  SdifSignature sig = 0;
  int c;
  for (;;) {
    c = t.sig(&sig);
    if (SdifFatalSince(mark)) return chunk.bytes;
    if (c == '}' || isEnd(t, c)) break;
    if (sig == e1FTD) {
      getFrameType(t);
    } else if (sig == e1MTD) {
      getMatrixType(t);
    } else {
      char found[5];
      memcpy(found, SdifSignatureToString(sig), 5);
      _SdifFErrorf(file, eSyntax, "Wait '%s' or '%s' : '%s'", "1MTD", "1FTD", found);
      c = t.skip("}:[]");
      SdifTestCharEnd(file, c, '}', "", 0, "end of unknown type def skiped missing");
    }
    if (SdifFatalSince(mark)) return chunk.bytes;
  }
  if (c == '}' && sig != 0)
    _SdifFError(file, eSyntax, SdifSignatureToString(sig));
  else
    file->TypesChunkSeen = 1;
  return chunk.bytes;
}

size_t SdifFGetOneMatrixTypefromSdifString(SdifFileP file, SdifStringP string) {
  size_t skipped = 0;
  StringText t{file, string, &skipped};
  getMatrixType(t);
  return skipped;
}

size_t SdifFGetOneFrameTypefromSdifString(SdifFileP file, SdifStringP string) {
  size_t skipped = 0;
  StringText t{file, string, &skipped};
  getFrameType(t);
  return skipped;
}

int SdifFGetOneComponentfromSdifString(SdifFileP file, SdifStringP string, SdifSignature *matrixSignature,
                                       char *name) {
  size_t skipped = 0;
  StringText t{file, string, &skipped};
  int c = getComponent(t, matrixSignature, name);
  return c == -';' ? ';' : c;
}

size_t SdifFGetAllTypefromSdifString(SdifFileP file, SdifStringP string) {
  unsigned int mark = SdifFatalMark();
  size_t skipped = 0;
  StringText t{file, string, &skipped};
  while (!SdifStringIsEOS(string)) {
    SdifSignature sig = 0;
    int c = t.sig(&sig);
    if (SdifFatalSince(mark) || c == '}' || (sig == 0 && isEnd(t, c))) break;
    if (sig == e1FTD) {
      getFrameType(t);
    } else if (sig == e1MTD) {
      getMatrixType(t);
    } else {
      char found[5];
      memcpy(found, SdifSignatureToString(sig), 5);
      size_t at = string->NbCharRead;
      _SdifFErrorf(file, eSyntax,
                   "Waiting for signature '%s' or '%s', read '%s' (end char %c=%d) at position %d, "
                   "\nremaining input '%s'",
                   "1MTD", "1FTD", found, c > 0 ? c : ' ', c, (int)at, string->str + at);
    }
    if (SdifFatalSince(mark)) break;
  }
  return skipped;
}

// ---- stream ids ----

int SdifFGetOneStreamID(SdifFileP file, int selector, size_t *byteCounter) {
  FILE *f = SdifFGetFILE_SwitchVerbose(file, selector);
  if (!f) return _SdifScanEnd;
  StreamText t{file, f, byteCounter};
  return getStreamId(t, false);
}

int SdifFGetOneStreamIDfromSdifString(SdifFileP file, SdifStringP string) {
  size_t skipped = 0;
  StringText t{file, string, &skipped};
  return getStreamId(t, true);
}

size_t SdifFGetAllStreamID(SdifFileP file, int selector) {
  OpenChunk chunk =
      openChunk(file, selector, file->StreamIDChunkSeen, {"the stream ID table", "1IDS", "StreamID"});
  if (!chunk.f) return chunk.bytes;
  StreamText t{file, chunk.f, &chunk.bytes};
  int c;
  do {
    c = getStreamId(t, false);
  } while (c != '}' && !isEnd(t, c) && !SdifFatalSince(chunk.mark));
  file->StreamIDChunkSeen = 1;
  return chunk.bytes;
}

size_t SdifFGetAllStreamIDfromSdifString(SdifFileP file, SdifStringP string) {
  unsigned int mark = SdifFatalMark();
  size_t skipped = 0;
  StringText t{file, string, &skipped};
  while (!SdifStringIsEOS(string) && !SdifFatalSince(mark)) getStreamId(t, true);
  file->StreamIDChunkSeen = 1;
  return 0;
}

// ---- name-value tables ----

char *SdifStringToNV(char *text) {
  for (char *p = text; p && *p; ++p)
    if (*p == '\t' || *p == '\n') *p = ' ';
  return text;
}

int SdifFNameValueLCurrNVTfromString(SdifFileP file, char *text) {
  ensureCurrentTable(file);
  char *p = text;
  while (p && *p) {
    char *tab = strchr(p, '\t');
    if (!tab) return 0;
    char *value = tab + 1;
    char *lf = strchr(value, '\n');
    if (!lf) return 0;
    *tab = '\0';
    *lf = '\0';
    if (SdifNameValuesLGetCurrNVT(file->NameValues, p))
      _SdifFErrorf(file, eReDefined, "NameValue : %s ", p);
    else
      SdifNameValuesLPutCurrNVT(file->NameValues, p, value);
    p = lf + 1;
  }
  return 1;
}

int SdifFGetOneNameValue(SdifFileP file, int selector) {
  size_t bytes = 0;
  return oneNameValue(file, selector, &bytes);
}

size_t SdifFGetNameValueLCurrNVT(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = 0;
  if (file->CurrFramH && file->CurrFramH->NbMatrix > 0) {
    SdifUInt4 matrices = file->CurrFramH->NbMatrix;
    for (SdifUInt4 i = 0; i < matrices; ++i) {
      SdifFReInitMtrxUsed(file);  // several text matrices of the one component are expected here
      size_t header = SdifFReadMatrixHeader(file);
      if (!header || SdifFatalSince(mark)) return bytes;
      bytes += header;
      if (file->CurrMtrxH->NbCol != 1)
        _SdifFError(file, eSyntax, "Name-Value Table text matrix must have exactly one column!");
      SdifStringP text = SdifStringNew();
      if (!text) return bytes;
      size_t data = SdifFReadTextMatrixData(file, text);
      bytes += data;
      if (!SdifFatalSince(mark)) bytes += SdifFReadPadding(file, SdifPaddingCalculate(data));
      if (!SdifFatalSince(mark)) SdifFNameValueLCurrNVTfromString(file, text->str);
      SdifStringFree(text);
      if (SdifFatalSince(mark)) return bytes;
    }
    return bytes;
  }

  _SdifFError(
      file, eSyntax,
      "this file uses an intermediate format for the Name-Value Table (portability with other programs is "
      "not guaranteed; writing it again with this library converts it)");
  FILE *f = SdifFGetFILE_SwitchVerbose(file, 's');
  if (!f) return 0;
  StreamText t{file, f, &bytes};
  char word[_SdifStringLen];
  int c = t.until(word, SdifReservedChars);
  if (SdifFatalSince(mark) ||
      !SdifTestCharEnd(file, c, '{', word, word[0] != '\0', "Begin of NameValue Table declarations"))
    return bytes;
  while (oneNameValue(file, 's', &bytes) != '}' && !SdifFatalSince(mark)) {
  }
  return bytes;
}
