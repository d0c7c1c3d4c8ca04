// Reading the binary structure of an SDIF file: general header, frame and matrix headers, matrix
// data and rows with their padding, skipping, and the ASCII chunks that carry tables and types.
//
// Layout read here (every number big-endian):
//   general header  "SDIF" | size int32 (8, or up to 1032 with a surplus to discard) | version u32 | types
//   u32 frame header    signature | size u32 (bytes after this field, 0xFFFFFFFF unknown) | time f64 | id u32
//   | nmatrix u32 matrix          signature | type u32 | rows u32 | columns u32 | rows*columns elements | 0-7
//   zero bytes ASCII chunks    frames "1NVT", "1TYP", "1IDS" of text matrices (Char, one column), before the
//   data
//
// Every size, count and offset read from the file is checked against the bytes left in the file
// before a buffer is sized with it. A frame's matrices are read by their own headers: a size
// field that disagrees with them is reported once per file and reading goes on.
#include "sdif/SdifFRead.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "SdifPrivate.h"
#include "sdif/SdifFGet.h"

namespace {

constexpr size_t kPieceBytes = 1024;
// Skips up to this many bytes are read through the stream's buffer rather than sought over: a
// seek costs system calls, a read of a few kilobytes from the buffer does not.
constexpr size_t kReadOverBytes = 64 * 1024;

size_t elementSize(SdifUInt4 type) { return SdifSizeofDataType(type); }

// Reads `count` elements of a handled data type into `buffer`; the elements read.
size_t readElements(SdifFileP file, void *buffer, SdifUInt4 type, size_t count) {
  switch (type) {
    case Float4:
      return SdiffReadFloat4(static_cast<SdifFloat4 *>(buffer), count, file);
    case Float8:
      return SdiffReadFloat8(static_cast<SdifFloat8 *>(buffer), count, file);
    case Int1:
      return SdiffReadInt1(static_cast<SdifInt1 *>(buffer), count, file);
    case Int2:
      return SdiffReadInt2(static_cast<SdifInt2 *>(buffer), count, file);
    case Int4:
      return SdiffReadInt4(static_cast<SdifInt4 *>(buffer), count, file);
    case UInt1:
      return SdiffReadUInt1(static_cast<SdifUInt1 *>(buffer), count, file);
    case UInt2:
      return SdiffReadUInt2(static_cast<SdifUInt2 *>(buffer), count, file);
    case UInt4:
      return SdiffReadUInt4(static_cast<SdifUInt4 *>(buffer), count, file);
    case Char:
      return SdiffReadChar(static_cast<char *>(buffer), count, file);
    default:
      return SdiffReadFloat4(static_cast<SdifFloat4 *>(buffer), count, file);
  }
}

// Element size of a data type code, handled or not: the standard codes carry it in their low
// byte (1, 2, 4 or 8) under a kind byte of 0 to 3. 0 for a code whose size cannot be known.
size_t storedElementSize(SdifUInt4 type) {
  size_t size = type & 0xFF, kind = (type >> 8) & 0xFF;
  if ((type >> 16) != 0 || kind > 3) return 0;
  return (size == 1 || size == 2 || size == 4 || size == 8) ? size : 0;
}

// Data bytes plus padding of a matrix, computed without overflow (saturating).
unsigned long long matrixBodyBytes(size_t elementBytes, SdifUInt4 rows, SdifUInt4 columns) {
  unsigned long long bytes = SdifMatrixValueBytes(rows, columns, elementBytes);
  return bytes + SdifPaddingCalculate((size_t)(bytes & 7));
}

unsigned long long matrixBodyBytes(SdifUInt4 type, SdifUInt4 rows, SdifUInt4 columns) {
  size_t size = SdifDataTypeKnown(type) ? elementSize(type) : storedElementSize(type);
  return matrixBodyBytes(size, rows, columns);
}

SdifUInt4 beU4(const unsigned char *b) {
  return ((SdifUInt4)b[0] << 24) | ((SdifUInt4)b[1] << 16) | ((SdifUInt4)b[2] << 8) | (SdifUInt4)b[3];
}

SdifFloat8 beF8(const unsigned char *b) {
  uint64_t bits = ((uint64_t)beU4(b) << 32) | beU4(b + 4);
  SdifFloat8 value;
  memcpy(&value, &bits, 8);
  return value;
}

// Reads a size field that disagrees with what the frame holds once per file.
void warnFrameSize(SdifFileP file, const char *what, long long declared, long long actual) {
  if (file->FrameSizeWarned) return;
  file->FrameSizeWarned = 1;
  _SdifFErrorf(file, eUnInterpretable,
               "%s has a size field of %lld bytes where its content takes %lld, so it is read by its own "
               "headers (reported once per file)",
               what, declared, actual);
}

// Checks a text chunk's size field against the bytes its reading consumed. Reading goes on right
// after the chunk's matrices; zero bytes up to its declared end are passed over by the next
// signature read.
void checkChunkSize(SdifFileP file, const char *what, size_t bytes) {
  if (!file->CurrFramH || file->CurrFramH->Size == _SdifUnknownSize) return;
  unsigned long long expected = (unsigned long long)file->CurrFramH->Size + 4;
  if (bytes == expected) return;
  char text[64];
  snprintf(text, sizeof text, "chunk '%s'", what);
  warnFrameSize(file, text, (long long)file->CurrFramH->Size, (long long)bytes - 4);
}

// Reads `count` bytes at `position` without moving the reading position: regular files only,
// which can be looked into. The bytes read; -1 when the file cannot be looked into.
long long peekAt(SdifFileP file, long long position, unsigned char *to, size_t count) {
  if (!file->Stream || !file->IsSeekable || file->Mode != eReadFile || file->FileSize < 0 || position < 0)
    return -1;
  long long here = SdifFTell(file);
  size_t got = SdifFSeekTo(file, position) == 0 ? fread_unlocked(to, 1, count, file->Stream) : 0;
  if (SdifFSeekTo(file, here) != 0) return -1;
  return (long long)got;
}

// Whether a matrix header stands in `raw` (16 bytes) at `position`, within a frame that ends at
// `end` (or the file's end): it is shaped as one (four printable characters, a data type code of
// the standard form, its two high bytes zero), and its values fit before that end (a code of no
// known element size is read as Float4).
bool matrixHeaderShaped(const unsigned char *raw) {
  for (int k = 0; k < 4; k++)
    if (raw[k] <= 32 || raw[k] >= 127) return false;
  return (beU4(raw + 4) >> 16) == 0;
}

bool matrixHeaderStands(const unsigned char *raw, long long position, long long end) {
  if (!matrixHeaderShaped(raw)) return false;
  SdifUInt4 type = beU4(raw + 4);
  size_t element = SdifDataTypeKnown(type) ? elementSize(type) : storedElementSize(type);
  unsigned long long body = matrixBodyBytes(element ? element : 4, beU4(raw + 8), beU4(raw + 12));
  return end >= position + 16 && body <= (unsigned long long)(end - position - 16);
}

// Whether a frame can start at `position`: the file ends exactly there, or a frame header stands
// there: four printable characters (a signature), a size that is unknown or fits the header and
// the file, and, when it announces matrices, a matrix header after it (a frame of none takes its
// header's 16 bytes exactly). Bytes of data seldom pass all of it. -1 when it cannot be told.
int frameCanStartAt(SdifFileP file, long long position) {
  if (file->FileSize >= 0 && position == file->FileSize) return 1;
  if (file->FileSize >= 0 && position + 8 > file->FileSize) return 0;
  unsigned char b[40];
  long long got = peekAt(file, position, b, sizeof b);
  if (got < 0) return -1;
  if (got < 8) return 0;
  for (int i = 0; i < 4; i++)
    if (b[i] <= 32 || b[i] >= 127) return 0;
  SdifUInt4 size = beU4(b + 4);
  bool unknown = size == _SdifUnknownSize;
  if (!unknown && (size < SdifSizeOfFrameHeader() || position + 8 + (long long)size > file->FileSize))
    return 0;
  if (got < 24) return unknown;
  SdifUInt4 count = beU4(b + 20);
  if (count == 0) return unknown || size == SdifSizeOfFrameHeader();
  long long end = unknown ? file->FileSize : position + 8 + (long long)size;
  return got == 40 && matrixHeaderStands(b + 24, position + 24, end);
}

// ---- layouts of a frame's matrices

// Work of the layout checks, for tests that hold it linear in a file's size.
thread_local unsigned long long tLayoutSteps = 0;

}  // namespace

// How the current frame's matrices of unhandled data types are read, decided once per frame at
// the first of them: each with Float4 elements, or each with the element size its code tells.
// Both layouts are found by walking the frame's matrix headers once, so that a file reads in work
// linear in its size whatever number of matrices its frames hold.
struct SdifFrameLayoutsS {
  long long frameStart = -1;  // StartChunkPos of the frame they describe
  long long frameEnd = -1;
  struct Layout {
    bool found = false;
    long long end = -1;              // where the matrices end; -1: they do not lie in the file
    std::vector<long long> headers;  // where each header lies, in order
    int endStands = -2;              // frameCanStartAt at `end`, once asked (-2: not yet)
  } four, own;
  int chosen = 0;  // 0: not decided yet; 4: Float4 elements; 1: the sizes the codes tell
  bool confirmed = false;
};

void SdifKillFrameLayouts(SdifFrameLayoutsS *layouts) { delete layouts; }

unsigned long long SdifLayoutSteps(void) { return tLayoutSteps; }

namespace {

constexpr int kOwnSizes = 1;

// The element size a matrix takes in a layout: its type's own when handled; for an unhandled type
// the size its code tells (`own`) or Float4's, and Float4's for a code that tells none.
size_t layoutElement(SdifUInt4 type, bool own) {
  if (SdifDataTypeKnown(type)) return elementSize(type);
  size_t told = storedElementSize(type);
  return own && told ? told : 4;
}

// The layouts of the current frame, reset when a new frame is read. Null when the frame cannot be
// looked into.
SdifFrameLayoutsS *frameLayouts(SdifFileP file) {
  if (!file->CurrFramH || file->FileSize < 0) return nullptr;
  SdifFrameLayoutsS *all = file->FrameLayouts;
  if (!all) all = file->FrameLayouts = new (std::nothrow) SdifFrameLayoutsS();
  if (!all) return nullptr;
  if (all->frameStart != (long long)file->StartChunkPos || all->frameEnd != file->FrameEnd) {
    for (SdifFrameLayoutsS::Layout *l : {&all->four, &all->own}) {
      l->found = false;
      l->headers.clear();
      l->endStands = -2;
    }
    all->frameStart = (long long)file->StartChunkPos;
    all->frameEnd = file->FrameEnd;
    all->chosen = 0;
  }
  return all;
}

// A layout of the current frame, found at its first use: every matrix header from the frame's
// first, each a matrix header (matrixHeaderStands, within the file), as many as the frame
// announces; its end -1 when they are not.
SdifFrameLayoutsS::Layout &frameLayout(SdifFileP file, SdifFrameLayoutsS *all, bool own) {
  SdifFrameLayoutsS::Layout &l = own ? all->own : all->four;
  if (l.found) return l;
  l.found = true;
  l.end = -1;
  SdifUInt4 count = file->CurrFramH->NbMatrix;
  long long at = (long long)file->StartChunkPos + 8 + SdifSizeOfFrameHeader();  // the first header
  for (SdifUInt4 i = 0; i < count; i++) {
    tLayoutSteps++;
    unsigned char raw[16];
    if (peekAt(file, at, raw, sizeof raw) != 16 || !matrixHeaderStands(raw, at, file->FileSize)) return l;
    l.headers.push_back(at);
    at += 16 + (long long)matrixBodyBytes(layoutElement(beU4(raw + 4), own), beU4(raw + 8), beU4(raw + 12));
  }
  l.end = at;
  return l;
}

// Where the layout's matrices end, when it lies in the file and passes the header at `position`
// (the matrix being read); else -1: a layout that reading is not on says nothing of it.
long long matricesEnd(SdifFrameLayoutsS::Layout &l, long long position) {
  if (l.end < 0) return -1;
  tLayoutSteps += 1;
  bool passed = std::binary_search(l.headers.begin(), l.headers.end(), position);
  return passed ? l.end : -1;
}

// Whether a frame (or the file's end) stands where the layout's matrices end.
bool endStands(SdifFileP file, SdifFrameLayoutsS::Layout &l) {
  if (l.endStands == -2) l.endStands = frameCanStartAt(file, l.end);
  return l.endStands == 1;
}

// Decides how the frame's unhandled matrices are read, at the first of them, at `position`: by
// the layout that keeps reading in step. The one the frame's size field confirms (Float4's first)
// when a frame stands where it ends; else the one whose matrices end where a frame stands, the size
// field off (the one that ends first); else the one the size field confirms; else Float4's,
// unconfirmed: the frame's size field then says where the frame ends. Two layouts that end at the
// same place are one: Float4's.
void decideLayout(SdifFileP file, SdifFrameLayoutsS *all, long long position) {
  SdifFrameLayoutsS::Layout &four = frameLayout(file, all, false), &own = frameLayout(file, all, true);
  long long end4 = matricesEnd(four, position), endOwn = matricesEnd(own, position);
  // Layouts that end at the same place cannot be told apart: the matrices are read as Float4.
  if (endOwn == end4) endOwn = -1;
  bool sized4 = file->FrameEnd >= 0 && end4 == file->FrameEnd;
  bool sizedOwn = file->FrameEnd >= 0 && endOwn == file->FrameEnd;
  all->confirmed = true;
  if ((sized4 || sizedOwn) && frameCanStartAt(file, file->FrameEnd) == 1)
    all->chosen = sized4 ? 4 : kOwnSizes;
  else if (bool ownStands = endOwn >= 0 && endStands(file, own),
           fourStands = end4 >= 0 && endStands(file, four);
           ownStands || fourStands)
    // Both in step: the longer one would pass over the frame that stands where the other ends.
    all->chosen = ownStands && (!fourStands || endOwn < end4) ? kOwnSizes : 4;
  else if (sized4 || sizedOwn)
    all->chosen = sized4 ? 4 : kOwnSizes;
  else {
    all->chosen = 4;
    all->confirmed = false;
  }
}

// The element size a matrix of unhandled data type `type`, whose header is at `position`, is
// read with: as its frame's layout decides (decideLayout). *confirmed: whether that layout was
// found to keep reading in step or to agree with the frame's size field.
size_t unhandledElementSize(SdifFileP file, SdifUInt4 type, long long position, bool *confirmed) {
  SdifFrameLayoutsS *all = frameLayouts(file);
  if (!all) {
    *confirmed = false;
    return 4;
  }
  if (!all->chosen) decideLayout(file, all, position);
  *confirmed = all->confirmed;
  return layoutElement(type, all->chosen == kOwnSizes);
}

// After a matrix read by a guessed layout, the next matrix of the frame is looked for only where
// a whole matrix header fits before the frame's declared end and begins with a signature; else the
// frame's remaining matrices are passed over (FrameCut) and reading goes on at that end.
bool nextMatrixLost(SdifFileP file) {
  if (!file->FrameGuessed || file->FrameEnd < 0) return false;
  long long pos = SdifFTell(file);
  unsigned char raw[16];
  bool lost = pos + 16 > file->FrameEnd ||
              (peekAt(file, pos, raw, sizeof raw) == 16 && !matrixHeaderStands(raw, pos, file->FrameEnd));
  if (lost) file->FrameCut = 1;
  return lost;
}

// Whether every byte from `position` to the end of the file is zero (false when that cannot be
// told).
bool restIsZero(SdifFileP file, long long position) {
  if (file->FileSize < 0 || position >= file->FileSize) return false;
  unsigned char piece[4096];
  for (long long at = position; at < file->FileSize;) {
    long long got = peekAt(file, at, piece, sizeof piece);
    if (got <= 0) return false;
    for (long long i = 0; i < got; i++)
      if (piece[i]) return false;
    at += got;
  }
  return true;
}

bool printableSignature(SdifSignature s) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    unsigned char c = (unsigned char)(s >> shift);
    if (c <= 32 || c >= 127) return false;
  }
  return true;
}

// Whether the frame header just read is one, as a reading that resynchronises asks of a place: a
// signature of printable characters, and a size that is unknown or fits the file. A frame the end
// of the file cuts still counts when it announces matrices (a file cut short keeps those it holds,
// each checked as it is read), if its first matrix header is one: a signature and a data type code
// of the standard form; one of no matrices would only make a track of its time. Else bytes that
// are no frame (junk after a file, data read out of step) would make a track: reading ends here
// with an error.
bool frameHeaderStandsHere(SdifFileP file, SdifFrameHeaderP h) {
  long long at = (long long)file->StartChunkPos;
  if (!printableSignature(h->Signature)) {
    _SdifFErrorf(file, eBadHeader,
                 "no frame header at byte %lld: its signature is not four printable characters", at);
    return false;
  }
  bool textChunk = h->Signature == e1NVT || h->Signature == e1TYP || h->Signature == e1IDS;
  if (!textChunk && h->NbMatrix > 0) {
    unsigned char raw[16];
    long long first = at + 8 + SdifSizeOfFrameHeader();
    if (peekAt(file, first, raw, sizeof raw) == 16 && !matrixHeaderShaped(raw)) {
      _SdifFErrorf(file, eBadHeader, "no frame header at byte %lld: no matrix header follows it", at);
      return false;
    }
    return true;
  }
  if (textChunk || file->FrameEnd < 0 || file->FileSize < 0 || file->FrameEnd <= file->FileSize) return true;
  _SdifFErrorf(file, eBadHeader,
               "no frame header at byte %lld: its size field runs %lld bytes past the end of the file", at,
               file->FrameEnd - file->FileSize);
  return false;
}

}  // namespace

// Text streams (a file's TextStream) are not counted by the record: their size is asked for.
long long SdifStreamBytesLeft(FILE *stream) {
  int fd = fileno(stream);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  long pos = ftell(stream);
  if (pos < 0) return -1;
  return st.st_size > pos ? (long long)st.st_size - pos : 0;
}

long long SdifFCheckFrameEnd(SdifFileP file) {
  if (file->FrameEnd < 0 || !file->CurrFramH) return 0;
  long long pos = SdifFTell(file), end = file->FrameEnd;
  bool guessed = file->FrameGuessed || file->FrameCut;
  file->FrameGuessed = file->FrameCut = 0;
  if (pos == end) return 0;
  // The matrices and the size field disagree. Reading goes on where a frame can start: after the
  // matrices when they were read by their own layout and a frame follows them, else where the
  // size field says the frame ends, when a frame (or the end of the file) is there.
  bool resync = frameCanStartAt(file, end) == 1 && (guessed || frameCanStartAt(file, pos) != 1);
  if (!(resync && guessed)) {
    char text[96];
    snprintf(text, sizeof text, "frame '%s' at %g s", SdifSignatureToString(file->CurrFramH->Signature),
             file->CurrFramH->Time);
    long long declared = (long long)file->CurrFramH->Size, actual = declared - (end - pos);
    if (!file->FrameSizeWarned) {
      file->FrameSizeWarned = 1;
      _SdifFErrorf(
          file, eUnInterpretable,
          resync ? "%s has a size field of %lld bytes where its matrices take %lld, so reading goes on "
                   "where the size field ends (reported once per file)"
                 : "%s has a size field of %lld bytes where its content takes %lld, so it is read by its "
                   "own headers (reported once per file)",
          text, declared, actual);
    }
  }
  if (resync) {
    file->FrameEnd = -1;
    if (SdifFSeekTo(file, end) == 0) return end - pos;
  }
  return 0;
}

int SdifFGetSignatureChecked(SdifFileP file, size_t *byteCounter) {
  for (;;) {
    long long before = SdifFTell(file);
    int r = SdifFGetSignature(file, byteCounter);
    if (r == eEof) {
      long long stray = SdifFTell(file) - before;
      if (stray > 0)
        _SdifFErrorf(file, eUnInterpretable, "%lld stray bytes after the last frame (reading ends there)",
                     stray);
      file->CurrSignature = 0;
      return eEof;
    }
    if (file->CurrSignature != 0) return 1;
    // Zero bytes where a frame's declared size still runs are that frame's padding: go on after it.
    long long end = file->FrameEnd;
    file->FrameEnd = -1;
    if (end > before && (file->FileSize < 0 || end <= file->FileSize)) {
      if (file->CurrFramH) {
        char text[96];
        snprintf(text, sizeof text, "frame '%s' at %g s", SdifSignatureToString(file->CurrFramH->Signature),
                 file->CurrFramH->Time);
        warnFrameSize(file, text, (long long)file->CurrFramH->Size,
                      (long long)file->CurrFramH->Size - (end - before));
      }
      size_t want = (size_t)(end - SdifFTell(file));
      size_t got = SdifFSkip(file, want);
      if (byteCounter) *byteCounter += got;
      if (got == want) continue;
    }
    // Zero bytes up to the end of the file pad it; followed by anything, they hide what follows
    // them: reading ends there with an error, and the reader says what it kept.
    if (restIsZero(file, before)) {
      _SdifFErrorf(file, eUnInterpretable, "%lld zero bytes after the last frame are passed over",
                   file->FileSize - before);
      return eEof;
    }
    _SdifFErrorf(file, eBadHeader, "zero bytes at byte %lld where a frame should start (reading ends there)",
                 before);
    return eEof;
  }
}

// ---- general header and chunk sizes ----

size_t SdifFReadGeneralHeader(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = 0;
  file->StartChunkPos = (long)SdifFTell(file);
  SdiffReadSignature(&file->CurrSignature, file, &bytes);
  SdifInt4 size = 0;
  SdifUInt4 versions[2] = {0, 0};
  if (!SdifFatalSince(mark)) SdiffReadInt4(&size, 1, file);
  if (!SdifFatalSince(mark)) SdiffReadUInt4(versions, 2, file);
  if (SdifFatalSince(mark)) return 0;
  file->ChunkSize = size;

  if (file->CurrSignature != eSDIF) {
    _SdifFErrorf(file, eBadHeader, "%s not correctly read", "SDIF");
    return 0;
  }
  if (size < 8 || size > 8 + (SdifInt4)kPieceBytes) {
    _SdifFErrorf(file, eBadHeader, "general header size %d outside 8 to %d", (int)size, 8 + (int)kPieceBytes);
    return 0;
  }
  file->FormatVersion = (int)versions[0];
  file->TypesVersion = (int)versions[1];
  SdifFReadPadding(file, (size_t)size - 8);
  if (SdifFatalSince(mark)) return 0;
  if (versions[0] != 3) {
    if (versions[0] < 3)
      _SdifFErrorf(file, eBadFormatVersion,
                   "File is in an old SDIF format version (%d).  The library (version %d) is not backwards "
                   "compatible.",
                   (int)versions[0], 3);
    else
      _SdifFErrorf(file, eBadFormatVersion,
                   "file is in a newer SDIF format version (%d) than the library (%d)", (int)versions[0], 3);
    return 0;
  }
  return 16;
}

size_t SdifFReadChunkSize(SdifFileP file) { return SdiffReadInt4(&file->ChunkSize, 1, file) * 4; }

// ---- frame and matrix headers ----

size_t SdifFReadFrameHeader(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  long long pos = SdifFTell(file);
  file->StartChunkPos = pos >= 4 ? (long)(pos - 4) : 0;
  file->FrameEnd = -1;
  file->FrameGuessed = file->FrameCut = 0;
  SdifFrameHeaderP h = SdifFCreateCurrFramH(file, file->CurrSignature);
  if (!h) return 0;
  // Size, time, stream id and matrix count in one read.
  unsigned char raw[20];
  Sdiffread(raw, 1, sizeof raw, file);
  if (SdifFatalSince(mark)) return 0;
  SdifUInt4 size = beU4(raw), id = beU4(raw + 12), count = beU4(raw + 16);
  h->Size = size;
  h->Time = beF8(raw + 4);
  h->NumID = id;
  h->NbMatrix = count;
  file->CurrFramT = nullptr;

  if (size != _SdifUnknownSize) {
    if (size < SdifSizeOfFrameHeader()) {
      _SdifFErrorf(file, eBadHeader, "frame '%s' size %u is below its header",
                   SdifSignatureToString(h->Signature), size);
      return 0;
    }
    file->FrameEnd = (long long)file->StartChunkPos + 8 + size;
  }
  if (!frameHeaderStandsHere(file, h)) return 0;
  // Neither the size field nor the matrix count sizes anything: the matrices are read by their own
  // headers, each checked against the bytes left in the file, and the file's end ends the frame.

  file->CurrFramT = SdifTestFrameType(file, h->Signature);
  if (file->CurrFramT) SdifFReInitMtrxUsed(file);
  if (SdifFatalSince(mark)) return 0;
  return 20;
}

size_t SdifFReadMatrixHeader(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  SdifMatrixHeaderP h = SdifFCreateCurrMtrxH(file);
  if (!h) return 0;
  if (nextMatrixLost(file)) {
    h->Signature = 0;
    return 0;
  }
  if (SdifFBytesLeft(file) == 0) {
    // A clean end where the frame announced more: what was read stays, reading ends here.
    h->Signature = 0;
    const SdifFrameHeaderP f = file->CurrFramH;
    _SdifFErrorf(file, eUnInterpretable, "frame '%s' at %g s: the file ends before all its %u matrices",
                 f ? SdifSignatureToString(f->Signature) : "", f ? f->Time : 0.0, f ? f->NbMatrix : 0u);
    return 0;
  }
  unsigned char raw[16];
  Sdiffread(raw, 1, sizeof raw, file);
  if (SdifFatalSince(mark)) return 0;
  h->Signature = beU4(raw);
  h->DataType = beU4(raw + 4);
  h->NbRow = beU4(raw + 8);
  h->NbCol = beU4(raw + 12);
  if (h->Signature == 0) {
    _SdifFError(file, eEof, "matrix header missing");
    return 0;
  }

  SdifUInt4 storedType = h->DataType;
  long long avail = SdifFBytesLeft(file);
  bool confirmed = false;
  if (!SdifDataTypeKnown(storedType) &&
      unhandledElementSize(file, storedType, SdifFTell(file) - 16, &confirmed) == 4) {
    // An unhandled data type is read as Float4; unless the frame's size field agrees, the size
    // field, not this reading, then says where the frame ends.
    _SdifFErrorf(file, eTypeDataNotSupported, "matrix '%s' of data type 0x%04x, then Float4 used",
                 SdifSignatureToString(h->Signature), storedType);
    if (SdifFatalSince(mark)) return 0;
    h->DataType = storedType = Float4;
    if (!confirmed) file->FrameGuessed = 1;
  }
  if (!SdifDataTypeKnown(storedType)) {
    // Elements of the size the code tells, as the frame's size field confirms, are passed over.
    if (avail >= 0 && matrixBodyBytes(storedType, h->NbRow, h->NbCol) > (unsigned long long)avail) {
      _SdifFErrorf(file, eEof, "matrix '%s' of %u x %u elements runs past the end of the file",
                   SdifSignatureToString(h->Signature), h->NbRow, h->NbCol);
      return 0;
    }
    _SdifFErrorf(file, eTypeDataNotSupported, "matrix '%s' of data type 0x%04x skipped",
                 SdifSignatureToString(h->Signature), storedType);
    return SdifFatalSince(mark) ? 0 : 16;
  }
  int ok = SdifFTestMatrixHeader(file);
  if (SdifFatalSince(mark)) return 0;
  if (avail >= 0 && matrixBodyBytes(h->DataType, h->NbRow, h->NbCol) > (unsigned long long)avail) {
    if (file->FrameGuessed && file->FrameEnd >= 0 && file->FrameEnd <= file->FileSize) {
      // The guess, not the file, runs past its end: the frame's size field still says where it ends.
      file->FrameCut = 1;
      h->Signature = 0;
      return 0;
    }
    _SdifFErrorf(file, eEof, "matrix '%s' of %u x %u elements runs past the end of the file",
                 SdifSignatureToString(h->Signature), h->NbRow, h->NbCol);
    return 0;
  }
  if (ok) {
    // A row that cannot be in the file (a matrix of no rows but many columns) gets no buffer.
    unsigned long long rowBytes = (unsigned long long)h->NbCol * elementSize(h->DataType);
    SdifUInt4 columns = (avail >= 0 && rowBytes > (unsigned long long)avail) ? 0 : h->NbCol;
    SdifReInitOneRow(file->CurrOneRow, h->DataType, columns);
    if (SdifFatalSince(mark)) return 0;
  }
  return 16;
}

// ---- matrix data and rows ----

size_t SdifFReadMatrixData(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!h) return 0;
  SdifUInt4 type = h->DataType;
  if (!SdifDataTypeKnown(type)) {
    // Never read as another type: the elements are passed over and nothing is read.
    _SdifFErrorf(file, eTypeDataNotSupported, "SdifFReadMatrixData 0x%04x, matrix skipped", type);
    SdifFSkipMatrixData(file);
    return 0;
  }
  unsigned long long body = matrixBodyBytes(type, h->NbRow, h->NbCol);
  long long avail = SdifFBytesLeft(file);
  if (avail >= 0 && body > (unsigned long long)avail) {
    _SdifFErrorf(file, eEof, "matrix '%s' of %u x %u elements runs past the end of the file",
                 SdifSignatureToString(h->Signature), h->NbRow, h->NbCol);
    return 0;
  }
  if (!SdifMatrixDataUpdateHeader(file->CurrMtrxData, h) || SdifFatalSince(mark)) {
    if (!SdifFatalSince(mark))
      _SdifFError(file, eAllocFail, "not enough memory for Matrix Data header update");
    return 0;
  }
  size_t count = (size_t)h->NbRow * h->NbCol;
  size_t got = count ? readElements(file, file->CurrMtrxData->Data, type, count) : 0;
  if (SdifFatalSince(mark) || (count && !got)) return 0;
  size_t dataBytes = count * elementSize(type);
  size_t padding = SdifFReadPadding(file, SdifPaddingCalculate(dataBytes));
  if (SdifFatalSince(mark)) return 0;
  return got * elementSize(type) + padding;
}

size_t SdifFReadOneRow(SdifFileP file) {
  SdifOneRowP row = file->CurrOneRow;
  SdifUInt4 type = row->DataType;
  if (!SdifDataTypeKnown(type)) {
    _SdifFErrorf(file, eTypeDataNotSupported, "OneRow 0x%04x, then Float4 used", type);
    type = Float4;
    if ((size_t)row->NbData * 4 > (size_t)row->NbGranuleAlloc * 1024 &&
        !SdifReInitOneRow(row, Float4, row->NbData))
      return 0;
    row->DataType = Float4;
  }
  return readElements(file, row->Data, type, row->NbData) * elementSize(type);
}

size_t SdifFReadTextMatrixData(SdifFileP file, SdifStringP string) {
  unsigned int mark = SdifFatalMark();
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!h) return 0;
  // A text matrix has one column of Char; any other shape is read whole so the file stays in step.
  unsigned long long total = SdifMatrixValueBytes(h->NbRow, h->NbCol, elementSize(h->DataType));
  long long avail = SdifFBytesLeft(file);
  if (avail >= 0 && total > (unsigned long long)avail) {
    _SdifFErrorf(file, eEof, "text matrix '%s' of %llu bytes runs past the end of the file",
                 SdifSignatureToString(h->Signature), total);
    return 0;
  }
  size_t bytes = 0;
  bool ended = false;  // the text stops at its first zero byte
  char piece[kPieceBytes + 1];
  while (bytes < total) {
    size_t want = total - bytes < kPieceBytes ? (size_t)(total - bytes) : kPieceBytes;
    size_t got = Sdiffread(piece, 1, want, file);
    bytes += got;
    if (!ended && got) {
      piece[got] = '\0';
      if (strlen(piece) < got) ended = true;
      SdifStringAppend(string, piece);
    }
    if (got < want || SdifFatalSince(mark)) break;
  }
  return bytes;
}

size_t SdifFReadTextMatrix(SdifFileP file, SdifStringP string) {
  unsigned int mark = SdifFatalMark();
  size_t header = SdifFReadMatrixHeader(file);
  if (!header || SdifFatalSince(mark)) return 0;
  size_t data = SdifFReadTextMatrixData(file, string);
  if (SdifFatalSince(mark)) return 0;
  size_t padding = SdifFReadPadding(file, SdifPaddingCalculate(data));
  if (SdifFatalSince(mark)) return 0;
  return header + data + padding;
}

// ---- padding and ignoring ----

size_t SdifFReadPadding(SdifFileP file, size_t count) {
  if (count == 0) return 0;
  if (count > kPieceBytes) count = kPieceBytes;
  char piece[kPieceBytes];
  return Sdiffread(piece, 1, count, file);
}

size_t SdifFReadUndeterminatedPadding(SdifFileP file) {
  if (!file->Stream) return 0;
  size_t n = 0;
  int c;
  while ((c = getc(file->Stream)) == ' ') n++;
  if (c != EOF) ungetc(c, file->Stream);
  SdifFAdvance(file, n);
  return n;
}

size_t SdifFReadAndIgnore(SdifFileP file, size_t count) {
  if (!file->Stream) return 0;
  char piece[kPieceBytes];
  size_t bytes = 0;
  while (bytes < count) {
    size_t want = count - bytes < kPieceBytes ? count - bytes : kPieceBytes;
    size_t got = fread_unlocked(piece, 1, want, file->Stream);
    bytes += got;
    if (got == 0) break;
  }
  SdifFAdvance(file, bytes);
  return bytes;
}

// ---- skipping ----

size_t SdifFSkip(SdifFileP file, size_t count) {
  if (!file->Stream || count == 0) return 0;
  // A seek past the end succeeds on regular files: skip no further than the bytes there are.
  long long left = SdifFBytesLeft(file);
  size_t reach = (left >= 0 && (unsigned long long)left < count) ? (size_t)left : count;
  if (!file->IsSeekable || reach <= kReadOverBytes) return SdifFReadAndIgnore(file, reach);
  if (reach > (size_t)0x3FFFFFFFFFFFFFFFLL) reach = (size_t)0x3FFFFFFFFFFFFFFFLL;
  if (SdifFSeekTo(file, SdifFTell(file) + (long long)reach) == 0) return reach;
  return SdifFReadAndIgnore(file, reach);
}

size_t SdifFSkipMatrixData(SdifFileP file) {
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!h) return 0;
  unsigned long long body = matrixBodyBytes(h->DataType, h->NbRow, h->NbCol);
  return body ? SdifFSkip(file, (size_t)body) : 0;
}

size_t SdifFSkipOneRow(SdifFileP file) {
  SdifMatrixHeaderP h = file->CurrMtrxH;
  if (!h) return 0;
  return SdifFSkip(file, (size_t)h->NbCol * elementSize(h->DataType));
}

size_t SdifFSkipMatrix(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t header = SdifFReadMatrixHeader(file);
  if (!header || SdifFatalSince(mark)) return 0;
  return header + SdifFSkipMatrixData(file);
}

size_t SdifFSkipFrameData(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  SdifFrameHeaderP h = file->CurrFramH;
  if (!h) return 0;
  // Matrix by matrix, by their own headers: a size field that disagrees with them is reported
  // when the next signature is read.
  size_t bytes = 0;
  for (SdifUInt4 i = 0; i < h->NbMatrix; ++i) {
    if (SdifFBytesLeft(file) == 0) {
      _SdifFErrorf(file, eUnInterpretable, "frame '%s' at %g s: the file ends before all its %u matrices",
                   SdifSignatureToString(h->Signature), h->Time, h->NbMatrix);
      return bytes;
    }
    if (nextMatrixLost(file)) return bytes;
    unsigned char raw[16];
    size_t header = Sdiffread(raw, 1, sizeof raw, file);
    size_t element = SdifDataTypeKnown(beU4(raw + 4)) ? elementSize(beU4(raw + 4)) : 0;
    if (!element && header == 16) {
      // As the matrix header's reading decides: Float4 unless the size field confirms the code's
      // size; unconfirmed, the size field says where the frame ends.
      bool confirmed = false;
      element = unhandledElementSize(file, beU4(raw + 4), SdifFTell(file) - 16, &confirmed);
      if (!confirmed) file->FrameGuessed = 1;
    }
    unsigned long long body = matrixBodyBytes(element, beU4(raw + 8), beU4(raw + 12));
    long long left = SdifFBytesLeft(file);
    bool fits = header == 16 && element && beU4(raw) != 0 && (left < 0 || body <= (unsigned long long)left);
    if (!fits && header == 16 && !SdifFatalSince(mark) && file->FrameGuessed && file->FrameEnd >= 0 &&
        file->FrameEnd <= file->FileSize) {
      file->FrameCut = 1;  // as when reading: the frame's size field says where it ends
      return bytes + header;
    }
    size_t data = fits && !SdifFatalSince(mark) ? SdifFSkip(file, (size_t)body) : 0;
    if (!fits || data != body || SdifFatalSince(mark)) {
      if (!SdifFatalSince(mark))
        _SdifFErrorf(nullptr, eEof, "Skip Matrix %d in FrameData %s ID:%u T:%g\n", (int)i,
                     SdifSignatureToString(h->Signature), h->NumID, h->Time);
      return 0;
    }
    bytes += header + data;
  }
  return bytes;
}

// ---- ASCII chunks ----

size_t SdifFReadNameValueLCurrNVT(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = SdifFReadFrameHeader(file);
  if (!bytes || SdifFatalSince(mark)) return 0;
  file->ChunkSize = (SdifInt4)file->CurrFramH->Size;
  bytes += SdifFGetNameValueLCurrNVT(file);
  if (SdifFatalSince(mark)) return 0;
  checkChunkSize(file, "1NVT", bytes);
  return bytes;
}

namespace {

// 1TYP and 1IDS: every text matrix of the frame is read and their texts parsed as one, or, in
// the intermediate format without matrices, the braced text that follows the frame header.
size_t readTextChunk(SdifFileP file, const char *what, size_t (*fromString)(SdifFileP, SdifStringP),
                     size_t (*fromStream)(SdifFileP, int)) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = SdifFReadFrameHeader(file);
  if (!bytes || SdifFatalSince(mark)) return 0;
  file->ChunkSize = (SdifInt4)file->CurrFramH->Size;
  SdifUInt4 matrices = file->CurrFramH->NbMatrix;
  if (matrices >= 1) {
    SdifStringP text = SdifStringNew();
    if (!text) return 0;
    bool whole = true;
    for (SdifUInt4 i = 0; i < matrices && whole; ++i) {
      SdifFReInitMtrxUsed(file);  // several text matrices of the one component are expected here
      size_t got = SdifFReadTextMatrix(file, text);
      whole = got && !SdifFatalSince(mark);
      bytes += got;
    }
    // A chunk whose last matrices are missing at the end of the file keeps the text before them.
    if (!SdifFatalSince(mark)) fromString(file, text);
    SdifStringFree(text);
    if (!whole) return 0;
  } else {
    bytes += fromStream(file, 's');
  }
  if (SdifFatalSince(mark)) return 0;
  checkChunkSize(file, what, bytes);
  return bytes;
}

}  // namespace

size_t SdifFReadAllType(SdifFileP file) {
  size_t bytes = readTextChunk(file, "1TYP", SdifFGetAllTypefromSdifString, SdifFGetAllType);
  if (bytes) file->TypesChunkSeen = 1;
  return bytes;
}

size_t SdifFReadAllStreamID(SdifFileP file) {
  size_t bytes = readTextChunk(file, "1IDS", SdifFGetAllStreamIDfromSdifString, SdifFGetAllStreamID);
  if (bytes) file->StreamIDChunkSeen = 1;
  return bytes;
}

size_t SdifFReadAllASCIIChunks(SdifFileP file) {
  unsigned int mark = SdifFatalMark();
  size_t bytes = 0;
  for (;;) {
    if (SdifFGetSignatureChecked(file, &bytes) == eEof || SdifFatalSince(mark)) return bytes;
    size_t got;
    switch (file->CurrSignature) {
      case e1NVT:
        SdifNameValuesLNewTable(file->NameValues, _SdifNVTStreamID);
        got = SdifFReadNameValueLCurrNVT(file);
        break;
      case e1TYP:
        got = SdifFReadAllType(file);
        break;
      case e1IDS:
        got = SdifFReadAllStreamID(file);
        break;
      default:
        return bytes;
    }
    if (!got || SdifFatalSince(mark)) {
      // Nothing after a chunk that could not be read whole is read as a frame.
      file->CurrSignature = 0;
      return bytes + got;
    }
    bytes += got;
  }
}

size_t SdifFReadOneMatrixType(SdifFileP file) { return SdifFGetOneMatrixType(file, 's'); }
size_t SdifFReadOneFrameType(SdifFileP file) { return SdifFGetOneFrameType(file, 's'); }
