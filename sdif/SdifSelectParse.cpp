// Selections, the grammar side: the parser of selection texts, building and reading element
// lists, index masks, the tests a reader applies to frames, matrices, rows and columns, and the
// printer. The selection record and the split of a file name live with the record's unit.
#include "sdif/SdifSelect.h"

#include "SdifPrivate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Turns selection text into element lists and tests streams, frames, matrices, rows and columns
// against them. SdifParseSelectionText takes a symbol, hands the values after it to parseList with
// a reader for their type, and repeats until the text ends; it then condenses the three integer
// lists into merged masks. Frames are tested against the stream mask and the time and signature
// lists, rows and columns against masks alone. The functions that add elements leave masks
// untouched, so SdifSelectGetIntMask must run again after integers are added. An empty list or
// open mask accepts everything.
const char* const SdifSelectSeparators[sst_num] = {"::", "#", ":", "/", ".", "_", "@", ",", "-", "+"};
// Must stay in step with the strings above; the extra last entry gives the "no token" value
// sst_num a length of 0.
int SdifSelectSeparatorLen[sst_num + 1] = {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
const char* const SdifSelectWhitespace = " \t\r\n";

namespace {

// Characters that start a symbol: they end a signature value.
const char* const kSymbolFirst = ":#/._@,-+";

// Indexed by the token that opens an element, so the empty first entry holds the place of "::".
const char* const kElementNames[] = {"", "stream", "frame", "matrix", "column", "row", "time"};

// A mask keeps its merged ranges in `mask`: mask[0] the range count, then (low, high) pairs of
// unsigned 32-bit indexes stored in ints.
SdifUInt4 maskLow(const SdifSelectIntMask* m, int i) { return (SdifUInt4)m->mask[1 + 2 * i]; }
SdifUInt4 maskHigh(const SdifSelectIntMask* m, int i) { return (SdifUInt4)m->mask[2 + 2 * i]; }

// Integer elements hold unsigned 32-bit indexes in the union's int.
SdifUInt4 asIndex(const SdifSelectValueT& v) { return (SdifUInt4)v.integer; }
// Indexes above INT_MAX become negative ints, 4294967295 being stored as -1, so stored values must
// go back through asIndex before they are compared or printed.
int fromIndex(SdifUInt4 v) { return (int)v; }

// Zeroed memory from calloc, to match the free in SdifKillSelectElement. A null result has already
// been reported, and putElement accepts it.
SdifSelectElementP newElement(int rangetype) {
  SdifSelectElementP e = static_cast<SdifSelectElementP>(calloc(1, sizeof(SdifSelectElement)));
  if (!e) {
    _SdifError(eAllocFail, "SdifSelectElement");
    return nullptr;
  }
  e->rangetype = rangetype;
  return e;
}

// Takes ownership of the element in every case: it ends up in the list or is freed here, so
// callers must not touch it afterwards.
void putElement(SdifListP list, SdifSelectElementP e) {
  if (!list || !e) {
    free(e);
    return;
  }
  if (!SdifListPutTail(list, e)) free(e);
}

// Normalised inclusive bounds of an integer element, clamped to the unsigned 32-bit indexes.
void intBounds(const SdifSelectElement* e, uint64_t* lo, uint64_t* hi) {
  // Widened to 64 bits so that the sum for a delta can't wrap before it is clamped. For example
  // 5+2 gives 3 to 7, 1+3 gives 0 to 4, and the reversed range 9-4 gives 4 to 9.
  uint64_t v = asIndex(e->value), r = asIndex(e->range);
  switch (e->rangetype) {
    case sst_range:
      *lo = std::min(v, r);
      *hi = std::max(v, r);
      break;
    case sst_delta:
      *lo = v > r ? v - r : 0;
      *hi = std::min<uint64_t>(v + r, UINT32_MAX);
      break;
    default:
      *lo = *hi = v;
      break;
  }
}

// The real counterpart of intBounds, without clamping. A negative delta counts by its size, so 10
// with a delta of -2 still gives 8 to 12.
void realBounds(const SdifSelectElement* e, double* lo, double* hi) {
  double v = e->value.real, r = e->range.real;
  switch (e->rangetype) {
    case sst_range:
      *lo = std::min(v, r);
      *hi = std::max(v, r);
      break;
    case sst_delta:
      *lo = v - fabs(r);
      *hi = v + fabs(r);
      break;
    default:
      *lo = *hi = v;
      break;
  }
}

// ---- the parser ----

struct ParseContext {
  const char* input;    // current position
  const char* lastSym;  // start of the symbol or value read last
  const char* start;    // start of the selection text
  int token;            // current token, sst_num for none
};

// The test for the terminator is needed because strchr also finds the zero that ends the
// whitespace string; without it skipSpace would run past the end of the text.
bool isSelectSpace(char c) { return c && strchr(SdifSelectWhitespace, c); }

void skipSpace(ParseContext& ctx) {
  while (isSelectSpace(*ctx.input)) ctx.input++;
}

int parseNextToken(ParseContext& ctx) {
  skipSpace(ctx);
  ctx.lastSym = ctx.input;
  // Takes the first entry that matches, so "::" has to stand before ":" in the table, or it would
  // be read as two frame symbols.
  for (int i = 0; i < sst_num; ++i) {
    if (strncmp(ctx.input, SdifSelectSeparators[i], SdifSelectSeparatorLen[i]) == 0) {
      ctx.input += SdifSelectSeparatorLen[i];
      return ctx.token = i;
    }
  }
  // Nothing is consumed here. The caller tells the end of the text from a stray character by
  // looking at *ctx.input.
  return ctx.token = sst_num;
}

// The tail format must hold exactly one %s; callers with nothing to show there pass an empty
// string. The "recently read" part is the text from the start up to lastSym.
void parseError(const ParseContext& ctx, const char* name, const char* tailFormat, const char* tailArg) {
  fprintf(stderr, "ERROR: SDIF selection: can't parse %s from '%s'\n(recently read: '%.*s'):\n", name, ctx.lastSym,
          (int)(ctx.lastSym - ctx.start), ctx.start);
  fprintf(stderr, tailFormat, tailArg);
  fflush(stderr);
}

bool parseInt(ParseContext& ctx, SdifSelectValueT* value) {
  skipSpace(ctx);
  ctx.lastSym = ctx.input;
  const char* p = ctx.input;
  uint64_t v = 0;
  // Takes digits only, as a minus sign is the range symbol: "3-5" stops after 3. Since v is at
  // most UINT32_MAX before each step, v * 10 + 9 fits in 64 bits.
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (uint64_t)(*p - '0');
    if (v > UINT32_MAX) return false;  // beyond every stream id, row and column
    p++;
  }
  // On failure ctx.input has not moved, so the error message can show the whole offending value.
  if (p == ctx.input) return false;
  ctx.input = p;
  value->integer = fromIndex((SdifUInt4)v);
  return true;
}

bool parseReal(ParseContext& ctx, SdifSelectValueT* value) {
  skipSpace(ctx);
  ctx.lastSym = ctx.input;
  char* end = nullptr;
  double v = strtod(ctx.input, &end);
  // strtod accepts the text "nan", which would compare false with every time, so it is refused as
  // a value. A leading sign belongs to the number, so "-2--1" is the range from -2 to -1.
  if (!end || end == ctx.input || std::isnan(v)) return false;
  ctx.input = end;
  value->real = v;
  return true;
}

bool parseSig(ParseContext& ctx, SdifSelectValueT* value) {
  skipSpace(ctx);
  ctx.lastSym = ctx.input;
  const char* p = ctx.input;
  unsigned char chars[4] = {0, 0, 0, 0};
  size_t n = 0;
  // The value runs up to the next symbol or the end of the text, spaces included. Characters after
  // the fourth are consumed but dropped, and a shorter value is padded with zero bytes at the end.
  while (*p && !strchr(kSymbolFirst, *p)) {
    if (n < 4) chars[n] = (unsigned char)*p;
    n++;
    p++;
  }
  if (n == 0) return false;
  ctx.input = p;
  // The first character goes into the highest byte, so the result does not depend on the machine's
  // byte order.
  value->signature = ((SdifSignature)chars[0] << 24) | ((SdifSignature)chars[1] << 16) |
                     ((SdifSignature)chars[2] << 8) | (SdifSignature)chars[3];
  return true;
}

typedef bool (*ValueReader)(ParseContext&, SdifSelectValueT*);

// Reads one list of values with optional ranges; the token after it is left in ctx.token.
bool parseList(ParseContext& ctx, ValueReader read, SdifListP list, bool rangesAllowed, const char* name) {
  for (;;) {
    SdifSelectValueT value;
    memset(&value, 0, sizeof value);
    if (!read(ctx, &value)) {
      parseError(ctx, name, "Can't read value from '%s'\n\n\n", ctx.input);
      return false;
    }
    parseNextToken(ctx);
    if (ctx.token == sst_list) {
      SdifSelectElementP e = newElement(sst_norange);
      if (e) e->value = value;
      putElement(list, e);
      // The comma is already consumed, so another value has to follow; a trailing comma as in "1,"
      // fails at the next read.
      continue;
    }
    if (ctx.token == sst_range || ctx.token == sst_delta) {
      // Signature lists come with ranges switched off, so "-" or "+" after a signature ends the
      // parse with an error.
      if (!rangesAllowed) {
        parseError(ctx, name, "Range only permitted with numerical values\n\n\n%s", "");
        return false;
      }
      int rangetype = ctx.token;
      SdifSelectValueT range;
      memset(&range, 0, sizeof range);
      if (!read(ctx, &range)) {
        parseError(ctx, name, "Malformed range expression\n\n\n%s", "");
        return false;
      }
      SdifSelectElementP e = newElement(rangetype);
      if (e) {
        e->value = value;
        e->range = range;
      }
      putElement(list, e);
      parseNextToken(ctx);
      // A list may go on after a range: "1-3,7" yields a range element and then a single one.
      if (ctx.token == sst_list) continue;
      if (ctx.token == sst_range || ctx.token == sst_delta) {
        parseError(ctx, name, "Another range symbol '%s' after complete range\n\n", SdifSelectSeparators[ctx.token]);
        return false;
      }
      if (ctx.token == sst_num && *ctx.input) {
        parseError(ctx, name, "No separator after value '%s'\n\n\n", ctx.input);
        return false;
      }
      return true;
    }
    SdifSelectElementP e = newElement(sst_norange);
    if (e) e->value = value;
    putElement(list, e);
    // No token but text left over means two values without a separator, as in "1 2". At the end of
    // the text the same token is the normal finish.
    if (ctx.token == sst_num && *ctx.input) {
      parseError(ctx, name, "No separator after value '%s'\n\n\n", ctx.input);
      return false;
    }
    return true;
  }
}

void freeMask(SdifSelectIntMaskP mask) {
  free(mask->mask);
  SdifInitIntMask(mask);
}

// Advances the cursor kept in the list itself. SdifSelectTestReal moves that cursor too, so
// testing a time list in the middle of a walk over it with the "next" functions disturbs the walk.
SdifSelectElementP nextElement(SdifListP list) {
  if (!list || !SdifListIsNext(list)) return nullptr;
  return static_cast<SdifSelectElementP>(SdifListGetNext(list));
}

SdifSelectElementP firstElement(SdifListP list) {
  if (!list || SdifListIsEmpty(list)) return nullptr;
  return static_cast<SdifSelectElementP>(SdifListGetHead(list));
}

}  // namespace

// The tables are initialised statically, so there is nothing to set up and the call always
// succeeds.
int SdifInitSelect(void) { return 1; }

// Replaces the lists and masks but leaves filename and basename alone. Null text is a success that
// leaves everything selected.
int SdifReplaceSelection(const char* text, SdifSelectionP s) {
  SdifFreeSelectionLists(s);
  SdifInitSelectionLists(s);
  return text ? SdifParseSelectionText(s, text) : 1;
}

// ---- parsing ----

int SdifParseSelectionText(SdifSelectionP s, const char* text) {
  ParseContext ctx{text ? text : "", text ? text : "", text ? text : "", sst_num};
  if (text) parseNextToken(ctx);
  // Stays 2 when no element gets read, as with empty text; 1 means success and 0 a parse error.
  int result = 2;
  bool elementRead = false;
  while (*ctx.input) {
    int element = ctx.token;
    // "1TRC#3" starts without a symbol and is read as a frame signature, after which "#" opens the
    // stream list. Later on, the only token that can fail this test with text still to read is
    // "::", and it ends the parse.
    if (element < sst_stream || element > sst_time) {
      if (elementRead) {
        result = 0;
        break;
      }
      element = sst_frame;  // a leading signature list without symbol
    }
    bool ok = false;
    switch (element) {
      // Values are appended, so a symbol used twice extends its list: "#1#3" selects streams 1 and
      // 3.
      case sst_stream: ok = parseList(ctx, parseInt, s->stream, true, kElementNames[element]); break;
      case sst_frame: ok = parseList(ctx, parseSig, s->frame, false, kElementNames[element]); break;
      case sst_matrix: ok = parseList(ctx, parseSig, s->matrix, false, kElementNames[element]); break;
      case sst_column: ok = parseList(ctx, parseInt, s->column, true, kElementNames[element]); break;
      case sst_row: ok = parseList(ctx, parseInt, s->row, true, kElementNames[element]); break;
      case sst_time: ok = parseList(ctx, parseReal, s->time, true, kElementNames[element]); break;
    }
    elementRead = true;
    if (!ok) {
      result = 0;
      break;
    }
    result = 1;
  }
  // Runs after a parse error as well, so the masks agree with whatever values the lists took in
  // before it.
  SdifSelectGetIntMask(s->stream, &s->streamidmask);
  SdifSelectGetIntMask(s->row, &s->rowmask);
  SdifSelectGetIntMask(s->column, &s->colmask);
  return result;
}

// Reads no opening symbol, so the text starts directly with a signature, as in "1TRC,1HRM". Null
// or empty text counts as an error and returns 0.
int SdifParseSignatureList(SdifListP list, const char* text) {
  ParseContext ctx{text ? text : "", text ? text : "", text ? text : "", sst_num};
  return parseList(ctx, parseSig, list, false, "signature-list") ? 1 : 0;
}

// ---- building lists ----

void SdifSelectAddIntRange(SdifListP list, SdifUInt4 value, int rangetype, SdifUInt4 range) {
  SdifSelectElementP e = newElement(rangetype);
  if (e) {
    e->value.integer = fromIndex(value);
    e->range.integer = fromIndex(range);
  }
  putElement(list, e);
}

void SdifSelectAddRealRange(SdifListP list, double value, int rangetype, double range) {
  SdifSelectElementP e = newElement(rangetype);
  if (e) {
    e->value.real = value;
    e->range.real = range;
  }
  putElement(list, e);
}

void SdifSelectAddSignatureRange(SdifListP list, SdifSignature value, int rangetype, SdifSignature range) {
  SdifSelectElementP e = newElement(rangetype);
  if (e) {
    e->value.signature = value;
    e->range.signature = range;
  }
  putElement(list, e);
}

// Stores the pointers, not copies of the strings. SdifKillSelectElement frees only the element, so
// the caller keeps ownership of the text and must keep it alive as long as the list uses it.
void SdifSelectAddStringRange(SdifListP list, char* value, int rangetype, char* range) {
  SdifSelectElementP e = newElement(rangetype);
  if (e) {
    e->value.string = value;
    e->range.string = range;
  }
  putElement(list, e);
}

void SdifSelectAddInt(SdifListP list, SdifUInt4 value) { SdifSelectAddIntRange(list, value, sst_norange, 0); }
void SdifSelectAddReal(SdifListP list, double value) { SdifSelectAddRealRange(list, value, sst_norange, 0); }
void SdifSelectAddSignature(SdifListP list, SdifSignature signature) {
  SdifSelectAddSignatureRange(list, signature, sst_norange, 0);
}
void SdifSelectAddString(SdifListP list, char* text) { SdifSelectAddStringRange(list, text, sst_norange, nullptr); }

// Each element is duplicated, so both lists can free their own. String elements still share the
// text they point to.
SdifListP SdifSelectAppendList(SdifListP destination, SdifListP source) {
  if (!destination || !source) return destination;
  for (SdifListNP n = source->Head; n; n = n->Next) {
    const SdifSelectElement* from = static_cast<SdifSelectElementP>(n->Data);
    SdifSelectElementP e = newElement(from->rangetype);
    if (e) *e = *from;
    putElement(destination, e);
  }
  return destination;
}

// ---- reading lists ----

SdifUInt4 SdifSelectGetFirstInt(SdifListP list, SdifUInt4 defaultValue) {
  // Only the value field is returned, as written: for a first element of 5-3 the answer is 5, not
  // the lower bound.
  SdifSelectElementP e = firstElement(list);
  return e ? asIndex(e->value) : defaultValue;
}

double SdifSelectGetFirstReal(SdifListP list, double defaultValue) {
  SdifSelectElementP e = firstElement(list);
  return e ? e->value.real : defaultValue;
}

SdifSignature SdifSelectGetFirstSignature(SdifListP list, SdifSignature defaultValue) {
  SdifSelectElementP e = firstElement(list);
  return e ? e->value.signature : defaultValue;
}

char* SdifSelectGetFirstString(SdifListP list, char* defaultValue) {
  SdifSelectElementP e = firstElement(list);
  return e ? e->value.string : defaultValue;
}

SdifSignature SdifSelectGetNextSignature(SdifListP list) {
  SdifSelectElementP e = nextElement(list);
  // The 0 that marks the end of the list looks the same as a stored signature of 0.
  return e ? e->value.signature : 0;
}

char* SdifSelectGetNextString(SdifListP list) {
  SdifSelectElementP e = nextElement(list);
  return e ? e->value.string : nullptr;
}

int SdifSelectGetNextIntRange(SdifListP list, SdifSelectElementP range, int normalise) {
  SdifSelectElementP e = nextElement(list);
  if (!e) return 0;
  *range = *e;
  // With normalise set, value and range become the lower and upper bounds whatever the original
  // form: 5+2 comes back as 3 and 7 with type sst_range.
  if (normalise) {
    uint64_t lo, hi;
    intBounds(e, &lo, &hi);
    range->value.integer = fromIndex((SdifUInt4)lo);
    range->range.integer = fromIndex((SdifUInt4)hi);
    range->rangetype = sst_range;
  }
  return 1;
}

int SdifSelectGetNextRealRange(SdifListP list, SdifSelectElementP range, int normalise) {
  SdifSelectElementP e = nextElement(list);
  if (!e) return 0;
  *range = *e;
  if (normalise) {
    realBounds(e, &range->value.real, &range->range.real);
    range->rangetype = sst_range;
  }
  return 1;
}

// ---- masks and tests ----

void SdifSelectGetIntMask(SdifListP list, SdifSelectIntMaskP mask) {
  // The old ranges go first, so a mask can be rebuilt at any time, and an empty list leaves it
  // open. The mask passed in must have been initialised, since its pointer is freed.
  freeMask(mask);
  if (!list || SdifListIsEmpty(list)) return;

  // For "5-7,1+1,8" the bounds are 5-7, 0-2 and 8-8. Sorted and merged they become 0-2 and 5-8, so
  // the array holds {2, 0, 2, 5, 8}, num is 7 and max is 8.
  std::vector<std::pair<uint64_t, uint64_t>> ranges;
  for (SdifListNP node = list->Head; node; node = node->Next) {
    uint64_t lo, hi;
    intBounds(static_cast<SdifSelectElementP>(node->Data), &lo, &hi);
    ranges.emplace_back(lo, hi);
  }
  // Merging looks only at the last range kept, which is enough only when the ranges come in order
  // of their lower bound.
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<uint64_t, uint64_t>> merged;
  for (const auto& r : ranges) {
    // The + 1 also joins ranges that merely touch, such as 5-7 and 8-8. In 64 bits it does not
    // wrap at the highest index.
    if (!merged.empty() && r.first <= merged.back().second + 1)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }

  int* array = static_cast<int*>(malloc(sizeof(int) * (1 + 2 * merged.size())));
  if (!array) {
    // Without room for the ranges the mask stays open: everything is selected.
    _SdifError(eAllocFail, "SdifSelectIntMask");
    return;
  }
  array[0] = (int)merged.size();
  uint64_t count = 0;
  for (size_t i = 0; i < merged.size(); ++i) {
    array[1 + 2 * i] = fromIndex((SdifUInt4)merged[i].first);
    array[2 + 2 * i] = fromIndex((SdifUInt4)merged[i].second);
    count += merged[i].second - merged[i].first + 1;
  }
  mask->mask = array;
  // num and max are ints, so large values stop at INT_MAX; the ranges in the array stay exact.
  mask->num = (int)std::min<uint64_t>(count, INT_MAX);
  mask->max = (int)std::min<uint64_t>(merged.back().second, INT_MAX);
  // Closes the mask only once the array is in place; from here on an index outside the ranges is
  // refused.
  mask->openend = 0;
}

int SdifSelectTestIntMask(SdifSelectIntMaskP mask, SdifUInt4 index) {
  // Without ranges openend alone decides, which is 1 for a mask that was just initialised.
  if (!mask->mask || mask->mask[0] <= 0) return mask->openend;
  int lo = 0, hi = mask->mask[0] - 1;
  // Binary search, which relies on the ranges being sorted and disjoint. With 0-2 and 5-8, index 6
  // lies above the first range and is found in the second, while 3 falls between them and ends the
  // search.
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    if (index < maskLow(mask, mid))
      hi = mid - 1;
    else if (index > maskHigh(mask, mid))
      lo = mid + 1;
    else
      return 1;
  }
  return 0;
}

int SdifSelectTestIntRange(SdifSelectElementP e, SdifUInt4 value) {
  if (!e) return 0;
  switch (e->rangetype) {
    case sst_norange:
    case sst_range:
    case sst_delta: {
      uint64_t lo, hi;
      intBounds(e, &lo, &hi);
      return value >= lo && value <= hi;
    }
    // An unknown range type matches nothing here, although intBounds would treat it as a single
    // value.
    default: return 0;
  }
}

int SdifSelectTestRealRange(SdifSelectElementP e, double value) {
  if (!e) return 0;
  switch (e->rangetype) {
    // Exact comparison: a single time selects only frames whose time is the identical double, so
    // times that may be rounded need a range or a delta.
    case sst_norange: return value == e->value.real;
    case sst_range:
      return value >= std::min(e->value.real, e->range.real) && value <= std::max(e->value.real, e->range.real);
    case sst_delta: return fabs(value - e->value.real) <= fabs(e->range.real);
    default: return 0;
  }
}

int SdifSelectTestInt(SdifListP list, SdifUInt4 value) {
  if (!list || SdifListIsEmpty(list)) return 1;
  for (SdifListNP n = list->Head; n; n = n->Next)
    if (SdifSelectTestIntRange(static_cast<SdifSelectElementP>(n->Data), value)) return 1;
  return 0;
}

int SdifSelectTestReal(SdifListP list, double value) {
  if (!list || SdifListIsEmpty(list)) return 1;
  // Frames come in time order: the range that matched last usually matches again.
  if (SdifSelectTestRealRange(static_cast<SdifSelectElementP>(SdifListGetCurr(list)), value)) return 1;
  // Starts again from the head when the current element is missing or does not match. Returning
  // from inside the loop leaves the cursor at the match for the next call.
  SdifListInitLoop(list);
  while (SdifListIsNext(list))
    if (SdifSelectTestRealRange(static_cast<SdifSelectElementP>(SdifListGetNext(list)), value)) return 1;
  return 0;
}

// Compares values only and ignores any range stored with a signature. It walks the nodes directly,
// so the list's cursor stays where it was.
int SdifSelectTestSignature(SdifListP list, SdifSignature signature) {
  if (!list || SdifListIsEmpty(list)) return 1;
  for (SdifListNP n = list->Head; n; n = n->Next)
    if (static_cast<SdifSelectElementP>(n->Data)->value.signature == signature) return 1;
  return 0;
}

int SdifSelectTestString(SdifListP list, const char* text) {
  if (!list || SdifListIsEmpty(list)) return 1;
  for (SdifListNP n = list->Head; n; n = n->Next) {
    const char* v = static_cast<SdifSelectElementP>(n->Data)->value.string;
    if (v && text && strcmp(v, text) == 0) return 1;
  }
  return 0;
}

// Stream, time and frame signature must all pass; without a header or a selection the frame is
// accepted.
int SdifFrameIsSelected(SdifFrameHeaderP frame, SdifSelectionP s) {
  if (!frame || !s) return 1;
  // A frame whose stream id is _SdifUnknownSize skips the stream test and is judged by time and
  // signature alone.
  if (frame->NumID != _SdifUnknownSize && !SdifSelectTestIntMask(&s->streamidmask, frame->NumID)) return 0;
  return SdifSelectTestReal(s->time, frame->Time) && SdifSelectTestSignature(s->frame, frame->Signature);
}

int SdifMatrixIsSelected(SdifMatrixHeaderP matrix, SdifSelectionP s) {
  if (!matrix || !s) return 1;
  return SdifSelectTestSignature(s->matrix, matrix->Signature);
}

int SdifFCurrFrameIsSelected(SdifFileP file) { return SdifFrameIsSelected(file->CurrFramH, file->Selection); }
int SdifFCurrMatrixIsSelected(SdifFileP file) { return SdifMatrixIsSelected(file->CurrMtrxH, file->Selection); }

int SdifFRowIsSelected(SdifFileP file, SdifUInt4 row) {
  return file->Selection ? SdifSelectTestIntMask(&file->Selection->rowmask, row) : 1;
}

int SdifFColumnIsSelected(SdifFileP file, SdifUInt4 column) {
  return file->Selection ? SdifSelectTestIntMask(&file->Selection->colmask, column) : 1;
}

// 0 means that streams are not restricted, not that none is selected: a mask built from a
// non-empty list counts at least one index.
int SdifFNumStreamsSelected(SdifFileP file) { return file->Selection ? file->Selection->streamidmask.num : 0; }

int SdifFNumRowsSelected(SdifFileP file) {
  // Counts the rows the selection names, without comparing them with the matrix: "_1-10" gives 10
  // even if the current matrix has 4 rows. Only an open mask falls back to the header's count.
  if (file->Selection && file->Selection->rowmask.num) return file->Selection->rowmask.num;
  return file->CurrMtrxH ? (int)std::min<SdifUInt4>(file->CurrMtrxH->NbRow, INT_MAX) : 0;
}

int SdifFNumColumnsSelected(SdifFileP file) {
  if (file->Selection && file->Selection->colmask.num) return file->Selection->colmask.num;
  return file->CurrMtrxH ? (int)std::min<SdifUInt4>(file->CurrMtrxH->NbCol, INT_MAX) : 0;
}

// ---- printing ----

namespace {

// Tells printList which member of the value union to read, so it must fit the type of values the
// list was filled with.
enum ListKind { kInt, kReal, kSig };

void printList(FILE* f, const char* name, SdifListP list, ListKind kind, int options) {
  bool empty = !list || SdifListIsEmpty(list);
  fprintf(f, "   %-6s:%s", name, empty ? " any\n" : " ");
  if (empty) return;
  for (SdifListNP n = list->Head; n; n = n->Next) {
    const SdifSelectElement* e = static_cast<SdifSelectElementP>(n->Data);
    bool ranged = e->rangetype == sst_range || e->rangetype == sst_delta;
    const char* sym = ranged ? SdifSelectSeparators[e->rangetype] : "";
    switch (kind) {
      case kInt:
        // Bit 0 of options prints normalised bounds, so 5+2 appears as "3 - 7" and a single 5 as
        // "5 - 5". Otherwise the element is shown with its own symbol, as "5 + 2".
        if (options & 1) {
          uint64_t lo, hi;
          intBounds(e, &lo, &hi);
          fprintf(f, "%u - %u", (unsigned)lo, (unsigned)hi);
        } else if (ranged) {
          fprintf(f, "%u %s %u", asIndex(e->value), sym, asIndex(e->range));
        } else {
          fprintf(f, "%u", asIndex(e->value));
        }
        break;
      case kReal:
        if (options & 1) {
          double lo, hi;
          realBounds(e, &lo, &hi);
          fprintf(f, "%g - %g", lo, hi);
        } else if (ranged) {
          fprintf(f, "%g %s %g", e->value.real, sym, e->range.real);
        } else {
          fprintf(f, "%g", e->value.real);
        }
        break;
      case kSig:
        // A zero signature ends the line and the list, so elements after it are not printed.
        if (e->value.signature == 0) {
          fputc('\n', f);
          return;
        }
        fprintf(f, "%s", SdifSignatureToString(e->value.signature));
        if (ranged) fprintf(f, " %s %s", sym, SdifSignatureToString(e->range.signature));
        break;
    }
    fputs(n->Next ? ", " : "\n", f);
  }
}

}  // namespace

// The lists must exist or be null, and either absent or empty ones print as "any". The masks are
// not consulted, so integers added since the last mask update show up here too.
int SdifPrintSelection(FILE* f, SdifSelectionP s, int options) {
  fprintf(f, "selection: file %s  basename %s\n", s->filename ? s->filename : "", s->basename ? s->basename : "");
  printList(f, "stream", s->stream, kInt, options);
  printList(f, "frame", s->frame, kSig, options);
  printList(f, "matrix", s->matrix, kSig, options);
  printList(f, "column", s->column, kInt, options);
  printList(f, "row", s->row, kInt, options);
  printList(f, "time", s->time, kReal, options);
  return 0;
}
