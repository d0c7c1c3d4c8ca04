// Plain-text tracks: one frame per line with optional time and label columns. The reader guesses
// the shape from the file (two passes), a track description overrides each guess; the writer
// writes numbers that read back to the same value.
#include "rixatext.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "rixasdifprivate.h"

namespace {

// ---- Tokenizer

constexpr bool isBlank(int c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; }
constexpr bool isSeparator(int c) { return c == '$' || c == '\'' || c == ',' || c == ';'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Bytes that end or change a plain token: blanks (and 0), the quote, separators, the escape.
struct StopBytes {
  bool stop[256] = {};
  constexpr StopBytes() {
    for (int c = 0; c < 256; c++) stop[c] = isBlank(c) || isSeparator(c) || c == '"' || c == '\\';
  }
};
constexpr StopBytes kStop;

// Control bytes that text files hold: tab, line feed, vertical tab, form feed, carriage return.
bool isTextControl(unsigned char c) { return c >= '\t' && c <= '\r'; }

constexpr int32_t kMaxBadRun = 4;  // isolated stray bytes (Latin-1 letters, say) are still text

void notText(RixaTextFileSt *r, int64_t at, const char *why) {
  r->notTextAt = at;
  r->notTextWhy = why;
}

// Counts k bytes from file offset `at` that are no UTF-8; true when they make a run of no text.
bool badBytes(RixaTextFileSt *r, int64_t at, int32_t k) {
  if (r->badRun == 0) r->badRunStart = at;
  r->badRun += k;
  if (r->badRun < kMaxBadRun) return false;
  notText(r, r->badRunStart, "bytes that are not UTF-8");
  return true;
}

// Checks the bytes of a block as they come; at the first one that is no text the block is cut
// there, so that reading ends.
void checkBlock(RixaTextFileSt *r) {
  const unsigned char *b = r->buffer;
  const int32_t n = r->bufferSize;
  for (int32_t i = 0; i < n; i++) {
    const unsigned char c = b[i];
    if (r->utf8Need == 0 && c >= 0x20 && c < 0x7F) {  // printable ASCII: the common case
      r->badRun = 0;
      continue;
    }
    const int64_t at = r->blockStart + i;
    bool stop = false;
    if (r->utf8Need > 0) {
      if ((c & 0xC0) == 0x80) {
        r->utf8Seen++;
        if (--r->utf8Need == 0) r->badRun = 0;
        continue;
      }
      stop = badBytes(r, at - r->utf8Seen, r->utf8Seen);  // a sequence broken off
      r->utf8Need = r->utf8Seen = 0;
    }
    if (!stop) {
      if (c < 0x80) {
        if ((c < 0x20 && !isTextControl(c)) || c == 0x7F) {
          notText(r, at, "control byte");
          stop = true;
        } else {
          r->badRun = 0;
        }
      } else if (c >= 0xC2 && c <= 0xF4) {
        r->utf8Need = c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        r->utf8Seen = 1;
      } else {
        stop = badBytes(r, at, 1);
      }
    }
    if (stop) {
      r->bufferSize = i;
      return;
    }
  }
}

// At the end of the file a sequence still waiting for bytes is no UTF-8 either.
void checkEnd(RixaTextFileSt *r) {
  if (r->checkText && r->notTextAt < 0 && r->utf8Need > 0)
    badBytes(r, r->blockStart - r->utf8Seen, r->utf8Seen);
}

// The next block, checked when asked; its first byte, or EOF.
__attribute__((noinline)) int refill(RixaTextFileSt *r) {
  {
    if (!r->file || r->notTextAt >= 0) return EOF;
    r->blockStart += r->bufferSize;
    r->bufferSize = (int32_t)fread(r->buffer, 1, RIXA_TEXTFILE_BUFFER, r->file);
    r->position = 0;
    if (r->bufferSize <= 0) {
      r->bufferSize = 0;
      checkEnd(r);
      return EOF;
    }
    if (r->checkText) {
      checkBlock(r);
      if (r->bufferSize == 0) return EOF;
    }
    // A UTF-8 byte-order mark, which editors put before the text, is none of it.
    if (r->blockStart == 0 && r->bufferSize >= 3 && std::memcmp(r->buffer, "\xEF\xBB\xBF", 3) == 0) {
      r->position = 3;
      if (r->bufferSize == 3) return refill(r);
    }
  }
  return r->buffer[r->position++];
}

inline int nextChar(RixaTextFileSt *r) {
  if (__builtin_expect(r->position < r->bufferSize, 1)) return r->buffer[r->position++];
  return refill(r);
}

// Gives back the character just read (always still in the block).
void unreadChar(RixaTextFileSt *r) { r->position--; }

// Precedence of the blank that ends a token: line feed, then carriage return (a line's end where
// files end lines with it alone), then tab, then space.
int blankRank(int c) { return c == '\n' ? 4 : c == '\r' ? 3 : c == '\t' ? 2 : c == ' ' ? 1 : 0; }

bool endsLine(int terminator) { return terminator == '\n' || terminator == '\r'; }

// MODE_EXPONENT: digits and then an exponent without a point ("1e-05", as "%g" writes), a number
// only when the whole token is one.
enum TokenMode { MODE_INT, MODE_FLOAT, MODE_EXPONENT, MODE_SYMBOL };

bool continuesFloat(int c) { return isDigit(c) || c == '+' || c == '-' || c == 'e' || c == 'E'; }

TokenMode advanceMode(TokenMode mode, int c) {
  if (mode == MODE_INT)
    return isDigit(c)               ? MODE_INT
           : c == '.'               ? MODE_FLOAT
           : (c == 'e' || c == 'E') ? MODE_EXPONENT
                                    : MODE_SYMBOL;
  if (mode == MODE_FLOAT || mode == MODE_EXPONENT) return continuesFloat(c) ? mode : MODE_SYMBOL;
  return MODE_SYMBOL;
}

// Infinities and not-a-numbers as printf, spreadsheets and most tools write them: "inf",
// "-inf", "nan", "infinity", in any case, with an optional sign.
bool isInfOrNan(const char *s) {
  if (*s == '+' || *s == '-') s++;
  return strcasecmp(s, "inf") == 0 || strcasecmp(s, "infinity") == 0 || strcasecmp(s, "nan") == 0;
}

// A token's text: in place up to RIXA_TEXTFILE_MAX_TOKEN characters, the common case, and in a
// growing string beyond, so that a long label comes back whole.
struct Token {
  char small[RIXA_TEXTFILE_MAX_TOKEN + 1];
  std::string large;
  char *text = small;
  int length = 0;
  void add(int c) {
    if (__builtin_expect(length < RIXA_TEXTFILE_MAX_TOKEN, 1)) {
      small[length++] = (char)c;
      return;
    }
    if (large.empty()) large.assign(small, (size_t)length);
    large.push_back((char)c);
    length++;
  }
  // The text, ended by a zero.
  char *finish() {
    if (large.empty()) {
      small[length] = 0;
      text = small;
    } else {
      text = large.data();
    }
    return text;
  }
};

// The text after a leading '+' that the library conversions below do not take themselves; the
// text as it is when a second sign follows, which is then no number, as for strtod.
const char *afterPlus(const char *s) { return s[0] == '+' && s[1] != '+' && s[1] != '-' ? s + 1 : s; }

// An exponent form is a number when all of it is one; out of range it is as large or as small as
// strtod makes it.
bool wholeExponentForm(const char *text, const char *end, double *value) {
  char *stop;
  *value = std::strtod(text, &stop);
  return stop == end && (*text == '+' || *text == '-' || isDigit(*text));
}

void toAtom(Token &tok, TokenMode mode, bool quoted, t_atom *atom) {
  tok.finish();
  const char *end = tok.text + tok.length;
  // from_chars gives what strtoll and strtod give for what it reads, only faster; anything it
  // refuses (out of range, say) goes the slower way, which decides.
  if (!quoted && mode == MODE_INT) {
    long long v;
    std::from_chars_result r = std::from_chars(afterPlus(tok.text), end, v);
    if (r.ec == std::errc() && r.ptr != tok.text) {
      atom_setlong(atom, v);
      return;
    }
    char *stop;
    errno = 0;
    v = std::strtoll(tok.text, &stop, 10);
    if (stop != tok.text && errno != ERANGE) {
      atom_setlong(atom, v);
      return;
    }
    if (stop != tok.text) mode = MODE_FLOAT;  // too long for a long: keep it a number
  }
  if (!quoted && mode == MODE_EXPONENT) {
    double v;
    if (wholeExponentForm(tok.text, end, &v)) {
      atom_setfloat(atom, v);
      return;
    }
    mode = MODE_SYMBOL;
  }
  if (!quoted && mode == MODE_SYMBOL && isInfOrNan(tok.text)) {
    atom_setfloat(atom, std::strtod(tok.text, nullptr));
    return;
  }
  if (!quoted && mode == MODE_FLOAT) {
    double v;
    std::from_chars_result r = std::from_chars(afterPlus(tok.text), end, v);
    if (r.ec == std::errc() && r.ptr != tok.text) {
      atom_setfloat(atom, v);
      return;
    }
    char *stop;
    v = std::strtod(tok.text, &stop);
    if (stop != tok.text) {
      atom_setfloat(atom, v);
      return;
    }
  }
  if (!quoted && std::strcmp(tok.text, "()") == 0) {
    atom->a_type = A_NOTHING;
    atom->a_w.w_long = 0;
    return;
  }
  atom_setsym(atom, gensym(tok.text));
}

// ---- Writer helpers

// Writes a number with a decimal point ("%#g" where six digits read back exactly, more digits
// where not). Infinities are written as numbers too large to read as anything else; NaN as "nan".
void appendNumber(std::string &out, double v, bool single) {
  if (std::isnan(v)) {
    out += std::signbit(v) ? "-nan" : "nan";
    return;
  }
  if (std::isinf(v)) {
    out += v > 0 ? "1.0e999" : "-1.0e999";
    return;
  }
  // The short "%#g" form where six digits read back exactly; else the shortest exact form.
  char buf[64];
  snprintf(buf, sizeof buf, "%#g", v);
  double back = std::strtod(buf, nullptr);
  if (single ? (float)back == (float)v : back == v) {
    out += buf;
    return;
  }
  std::to_chars_result r =
      single ? std::to_chars(buf, buf + sizeof buf, (float)v) : std::to_chars(buf, buf + sizeof buf, v);
  std::string_view text(buf, r.ptr - buf);
  size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  out += mantissa;
  if (mantissa.find('.') == std::string_view::npos) out += ".0";  // a point keeps it a float
  if (e != std::string_view::npos) out += text.substr(e);
}

// A label that would not read back as the same single symbol is quoted.
bool labelNeedsQuotes(const char *s) {
  if (!*s || *s == '+' || *s == '-' || *s == '.' || std::strcmp(s, "()") == 0 || isInfOrNan(s)) return true;
  for (; *s; s++)
    if (kStop.stop[(unsigned char)*s] || isDigit(*s)) return true;
  return false;
}

void appendLabel(std::string &out, const char *s) {
  if (!labelNeedsQuotes(s)) {
    out += s;
    return;
  }
  out += '"';
  for (; *s; s++) {
    if (*s == '"' || *s == '\\') out += '\\';
    out += *s;
  }
  out += '"';
}

bool isNumber(const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }
double numberOf(const t_atom &a) { return a.a_type == A_LONG ? (double)a.a_w.w_long : a.a_w.w_float; }

void importError(const char *path, const char *why) {
  rixaImport_error("text file import: %s in file '%s'", why, path);
}

void notTextError(const char *path, const char *why, int64_t at) {
  rixaImport_error("text file import: '%s' is not a text file (%s at byte %lld)", path, why, (long long)at);
}

}  // namespace

// Back to the start of the file with nothing read or checked yet.
static void resetReading(RixaTextFileSt *r) {
  r->bufferSize = 0;
  r->position = 0;
  r->blockStart = 0;
  r->notTextAt = -1;
  r->notTextWhy = nullptr;
  r->utf8Need = r->utf8Seen = r->badRun = 0;
  r->badRunStart = 0;
}

int textfile_open(RixaTextFileSt *r, const char *path) {
  r->path = path;
  r->checkText = 0;
  resetReading(r);
  r->file = fopen(path, "rb");
  return r->file != nullptr;
}

void textfile_close(RixaTextFileSt *r) {
  if (r->file) fclose(r->file);
  r->file = nullptr;
}

void textfile_rewind(RixaTextFileSt *r) {
  if (r->file) rewind(r->file);
  resetReading(r);
}

namespace {

// Reads the next token's text and kind and its terminator; 0 at the end of the file.
int readToken(RixaTextFileSt *r, Token &tok, TokenMode &mode, bool &quoted, int *terminator) {
  int c = nextChar(r);
  bool escaped = false;
  for (;;) {
    if (c == EOF) return 0;
    if (isBlank(c)) {
      c = nextChar(r);
      continue;
    }
    if (c == '\\') {
      int e = nextChar(r);
      if (e == EOF) return 0;
      if (isBlank(e)) {  // an escaped blank before a token is skipped like any blank
        c = nextChar(r);
        continue;
      }
      c = e;
      escaped = true;
    }
    break;
  }

  quoted = false;
  mode = MODE_SYMBOL;
  if (!escaped && c == '"') {
    quoted = true;
    for (c = nextChar(r); c != EOF && c != '"'; c = nextChar(r)) {
      if (c == '\\' && (c = nextChar(r)) == EOF) break;
      tok.add(c);
    }
  } else if (!escaped && isSeparator(c)) {
    tok.add(c);
  } else {
    mode = (c == '+' || c == '-' || isDigit(c)) ? MODE_INT : c == '.' ? MODE_FLOAT : MODE_SYMBOL;
    tok.add(c);
    for (;;) {
      // The run of plain bytes left in the block, without a call per byte.
      const unsigned char *b = r->buffer;
      int32_t i = r->position;
      const int32_t n = r->bufferSize;
      while (i < n && !kStop.stop[b[i]]) {
        mode = advanceMode(mode, b[i]);
        tok.add(b[i++]);
      }
      r->position = i;
      c = nextChar(r);
      if (c == EOF) break;
      if (c == '\\') {
        if ((c = nextChar(r)) == EOF) break;
      } else if (kStop.stop[c]) {
        unreadChar(r);
        break;
      }
      mode = advanceMode(mode, c);
      tok.add(c);
    }
  }
  int rank = 0, term = 0;
  for (;;) {
    c = nextChar(r);
    if (c == EOF) break;
    if (!isBlank(c)) {
      unreadChar(r);
      break;
    }
    if (blankRank(c) > rank) {
      rank = blankRank(c);
      term = c;
    }
  }
  if (terminator) *terminator = term;
  return 1;
}

// The atom type toAtom makes of a token, without making it: what the first pass of an import needs.
short typeOf(const Token &tok, TokenMode mode, bool quoted) {
  if (quoted) return A_SYM;
  const char *s = tok.text;
  const char *end = s + tok.length;
  if (mode == MODE_INT) {
    for (const char *p = s; p < end; p++)
      if (isDigit(*p)) return A_LONG;  // a sign and digits: a number once a digit is there
  } else if (mode == MODE_FLOAT) {
    const char *p = s + (s < end && (*s == '+' || *s == '-'));
    if (p < end && (isDigit(*p) || (*p == '.' && p + 1 < end && isDigit(p[1])))) return A_FLOAT;
  } else if (mode == MODE_EXPONENT) {
    double v;
    if (wholeExponentForm(s, end, &v)) return A_FLOAT;
  } else if (isInfOrNan(s)) {
    return A_FLOAT;
  }
  if (tok.length == 2 && s[0] == '(' && s[1] == ')') return A_NOTHING;
  return A_SYM;
}

// Next token's atom type and terminator, without converting it; 0 at the end of the file.
int scanToken(RixaTextFileSt *r, short *type, int *terminator) {
  Token tok;
  TokenMode mode;
  bool quoted;
  if (!readToken(r, tok, mode, quoted, terminator)) return 0;
  tok.finish();
  *type = typeOf(tok, mode, quoted);
  return 1;
}

}  // namespace

int textfile_read(RixaTextFileSt *r, t_atom *atom, int *terminator) {
  Token tok;
  TokenMode mode;
  bool quoted;
  if (!readToken(r, tok, mode, quoted, terminator)) return 0;
  toAtom(tok, mode, quoted, atom);
  return 1;
}

int rixaContainer_importPlainText(RixaContainerSt *container, int32_t buffer, const char *trackName,
                                  const char *path, const char *selection,
                                  const RixaTrackDescriptionSt *desc) {
  RixaTextFileSt reader;
  if (!path || !textfile_open(&reader, path)) return 0;

  // Binary test on the first block: too few blanks for text.
  {
    unsigned char block[RIXA_TEXTFILE_BLOCK];
    size_t len = fread(block, 1, sizeof block, reader.file);
    size_t blanks = 0;
    for (size_t i = 0; i < len; i++)
      if (isBlank(block[i])) blanks++;
    if (len > 256 && (blanks == 0 || len / blanks > 256)) {
      textfile_close(&reader);
      notTextError(path, "a first block of 512 bytes almost without blanks", 0);
      return -1;
    }
    textfile_rewind(&reader);
  }

  // First pass: lines, longest line, first numeric column, last symbol column, row-count hint.
  int64_t lines = 0, longest = 0, col = 0, timeCol = -1, labelCol = -1;
  bool varRowsHint = false;
  t_atom a;
  int term;
  reader.checkText = 1;  // the first pass reads every byte: it is the one that checks them
  auto endLine = [&]() {
    lines++;
    if (col > longest) {
      if (lines > 1) varRowsHint = true;
      longest = col;
    }
    col = 0;
  };
  short type;
  while (scanToken(&reader, &type, &term)) {
    if ((type == A_LONG || type == A_FLOAT) && timeCol < 0) timeCol = col;
    if (type == A_SYM) labelCol = col;
    col++;
    if (endsLine(term)) endLine();
  }
  if (col > 0) endLine();  // a last line without a line feed still counts
  if (reader.notTextAt >= 0) {
    textfile_close(&reader);
    notTextError(path, reader.notTextWhy, reader.notTextAt);
    return -1;
  }
  reader.checkText = 0;
  textfile_rewind(&reader);

  if (lines == 0 || longest == 0) {
    textfile_close(&reader);
    importError(path, "no data");
    return -1;
  }

  // Shape: the file's guess, overridden by the description.
  bool labels = desc && desc->nonNumType >= 0 ? desc->nonNumType == 1 : labelCol >= 0;
  bool timeTagged = desc && desc->timeTagged == 1;
  int64_t values = longest - ((timeTagged && timeCol >= 0) ? 1 : 0) - ((labels && labelCol >= 0) ? 1 : 0);
  if (values < 0) values = 0;
  int64_t rows = desc ? desc->mxRows : -1, cols = desc ? desc->mxCols : -1;
  if (rows < 0 && cols < 0) {
    rows = 1;
    cols = values;
  } else if (rows < 0) {
    rows = cols > 0 ? (values + cols - 1) / cols : 1;
  } else if (cols < 0) {
    if (rows < 1) rows = 1;
    cols = (values + rows - 1) / rows;
  }
  bool varRows = desc && desc->mxVarRows >= 0 ? desc->mxVarRows == 1 : varRowsHint;
  int64_t capacity = lines + lines / 2;
  if (capacity < 128) capacity = 128;
  RixaTrackSt *track = nullptr;
  if (capacity <= INT32_MAX && rows <= INT32_MAX && cols <= INT32_MAX)
    track = rixaTrack_createEmpty((int32_t)capacity, (int32_t)rows, (int32_t)cols,
                                  labels ? RIXA_NONNUM_LABEL : 0, timeTagged, varRows);
  if (!track) {
    textfile_close(&reader);
    char why[160];
    snprintf(why, sizeof why, "cannot make a track of %lld frames of %lld x %lld values", (long long)capacity,
             (long long)rows, (long long)cols);
    importError(path, why);
    return -1;
  }

  // Second pass: one frame per line.
  const int64_t slots = (int64_t)track->mxRows * track->mxCols;
  int32_t frame = -1;
  int64_t filled = 0, numbersInLabels = 0;
  // Words where values stand (before the label column, or with labels refused) are read as 0.
  int64_t wordsInValues = 0, firstWordColumn = 0;
  int32_t firstWordFrame = 0;
  t_symbol *firstWord = nullptr;
  bool lineOpen = false;
  col = 0;
  auto closeLine = [&]() {
    if (frame >= 0 && track->mxVarRows)
      track->mxVarRows[frame] =
          track->mxCols > 0 ? (int32_t)((filled + track->mxCols - 1) / track->mxCols) : 0;
    lineOpen = false;
    col = 0;
  };
  while (textfile_read(&reader, &a, &term)) {
    if (!lineOpen) {
      lineOpen = true;
      filled = 0;
      // The file may have grown since the first pass: lines beyond the capacity are dropped.
      frame = rixaTrack_append(track, 1, 1, 1) == 1 ? track->size - 1 : -1;
    }
    if (frame >= 0) {
      if (timeTagged && col == timeCol) {
        // A time that is no finite number leaves the time the append gave.
        if (isNumber(a) && std::isfinite(numberOf(a)) && track->timeTags)
          track->timeTags[frame] = numberOf(a);
      } else if (labels && col == labelCol) {
        if (a.a_type == A_SYM && track->nonNumData) track->nonNumData[frame] = a.a_w.w_sym;
        if (isNumber(a)) numbersInLabels++;
      } else if (filled < slots) {
        if (isNumber(a)) {
          rixaTrack_getFrameData(track, frame)[filled] = (float)numberOf(a);
        } else if (a.a_type == A_SYM && wordsInValues++ == 0) {
          firstWord = a.a_w.w_sym;
          firstWordFrame = frame;
          firstWordColumn = col;
        }
        filled++;
      }
    }
    col++;
    if (endsLine(term)) closeLine();
  }
  if (lineOpen) closeLine();
  textfile_close(&reader);

  if (desc) {
    if (std::isfinite(desc->sampleRate) && desc->sampleRate > 0) track->sampleRate = desc->sampleRate;
    if (std::isfinite(desc->samplePeriod) && desc->samplePeriod > 0) track->samplePeriod = desc->samplePeriod;
    if (std::isfinite(desc->sampleOffset) && desc->sampleOffset != -DBL_MAX)
      track->sampleOffset = desc->sampleOffset;
    for (int32_t c = 0; c < desc->numMxColNames && c < track->mxCols; c++)
      track->mxColNames[c] = desc->mxColNames[c];
    if (desc->info.buckets && rixaHash_insertFromHash(&track->info, &desc->info) < 0) {
      rixaTrack_delete(track);
      importError(path, "out of memory");
      return -1;
    }
  }

  int32_t b = buffer < 0 ? 0 : buffer;
  if (rixaContainer_addTrack(container, b, track, trackName ? gensym(trackName) : nullptr) < 0) {
    rixaTrack_delete(track);
    importError(path, "out of memory");
    return -1;
  }
  if (numbersInLabels > 0)
    rixaImport_warning(
        "text file import: column %lld holds labels, so %lld number%s in it %s not kept, file '%s'",
        (long long)labelCol + 1, (long long)numbersInLabels, numbersInLabels == 1 ? "" : "s",
        numbersInLabels == 1 ? "was" : "were", path);
  if (wordsInValues > 0)
    rixaImport_warning(
        "text file import: %lld word%s where numbers stand %s read as 0, the first '%s' in "
        "frame %d, column %lld, file '%s'",
        (long long)wordsInValues, wordsInValues == 1 ? "" : "s", wordsInValues == 1 ? "was" : "were",
        firstWord ? firstWord->s_name : "", (int)firstWordFrame + 1, (long long)firstWordColumn + 1, path);
  return 1;
}

namespace {

// Writes the lines into the open file. 0, with errno as the failed write left it, on failure.
bool writeLines(const RixaTrackSt *track, FILE *f) {
  bool labels = track->nonNumType == RIXA_NONNUM_LABEL && track->nonNumData;
  // Lines go out in pieces of this size at most: a frame of millions of columns needs no line
  // of its size in memory.
  constexpr size_t kPiece = 1 << 16;
  std::string line;
  line.reserve(kPiece + 256);
  auto put = [&]() {
    errno = 0;
    bool done = fwrite(line.data(), 1, line.size(), f) == line.size();
    line.clear();
    return done;
  };
  for (int32_t i = 0; i < track->size; i++) {
    if (track->timeTags) {
      appendNumber(line, track->timeTags[i], false);
      line += ' ';
    }
    int64_t rows =
        track->mxVarRows ? std::min(std::max(track->mxVarRows[i], 0), track->mxRows) : track->mxRows;
    int64_t n = track->mxData ? rows * track->mxCols : 0;
    const float *v = rixaTrack_getFrameData(track, i);
    for (int64_t k = 0; k < n; k++) {
      appendNumber(line, v[k], true);
      if (k + 1 < n || labels) line += ' ';
      if (line.size() >= kPiece && !put()) return false;
    }
    if (labels) {
      const t_symbol *s = (const t_symbol *)track->nonNumData[i];
      appendLabel(line, s ? s->s_name : "");
    }
    line += '\n';
    if (line.size() >= kPiece && !put()) return false;
  }
  return line.empty() || put();
}

}  // namespace

int32_t rixaTrack_exportPlainText(const RixaTrackSt *track, const char *path) {
  // An empty track writes nothing, and the file there stays as it was.
  if (!path || track->size <= 0) return 0;
  // Written beside the target and put in its place once complete: a failed write keeps the old file.
  rixasdif::FileReplacer replacer;
  FILE *f = nullptr;
  try {
    if (!rixasdif::fileReplacer_begin(&replacer, path)) return 0;
    f = fopen(replacer.temp.c_str(), "wb");
    if (!f) {
      rixasdif::postWriteError("text", path, rixasdif::writeFailure(errno).c_str());
      return 0;
    }
    bool ok = writeLines(track, f);
    int err = errno;
    errno = 0;
    // Buffered bytes reach the disk at the close, which may find it full.
    if (fclose(f) != 0 && ok) {
      ok = false;
      err = errno;
    }
    f = nullptr;
    if (!ok) {
      rixasdif::postWriteError("text", path, rixasdif::writeFailure(err).c_str());
      return 0;
    }
    return rixasdif::fileReplacer_commit(&replacer) ? track->size : 0;
  } catch (const std::bad_alloc &) {
    if (f) fclose(f);
    rixasdif::postWriteError("text", path, "out of memory");
    return 0;
  }
}
