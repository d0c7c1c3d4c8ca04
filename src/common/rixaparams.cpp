// Track-parameter keywords: parses "@name", "@maxsize", ... into one parameter set, reporting bad
// arguments on the console of the object that got the message.
#include "rixaparams.h"

#include <pthread.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "rixaatom.h"

namespace {

// The position in this table is the keyword number, so the order must match the RIXA_PARAM_ enum
// in rixaparams.h: "@matrixcols" stands at index 4, which is RIXA_PARAM_MATRIXCOLS.
// buildKeywordTable stores these positions and applyKeyword indexes back into the table for its
// error texts. A new keyword needs the same place in both lists.
const char *const keywords[] = {"@@@",         "@name",          "@maxsize",        "@matrixrows",
                                "@matrixcols", "@matrixrowsvar", "@matrixcolnames", "@timetagged",
                                "@samplerate", "@sampleperiod",  "@sampleoffset",   "@extradata",
                                "@info",       "@selection"};

// Keyword symbol -> number, built once per module and only read afterwards.
RixaHashSt keywordTable;
pthread_once_t keywordOnce = PTHREAD_ONCE_INIT;

void buildKeywordTable() {
  if (!rixaHash_init(&keywordTable, 1)) return;
  for (long k = 0; k < (long)(sizeof keywords / sizeof keywords[0]); k++) {
    t_atom key, value;
    atom_setsym(&key, gensym(keywords[k]));
    atom_setlong(&value, k);
    rixaHash_insert(&keywordTable, &key, &value);
  }
}

bool isKeyword(const t_atom &a) { return rixaAtom_isKeyword(&a); }
bool isNumber(const t_atom &a) { return rixaAtom_isNumber(&a); }
bool isSymbol(const t_atom &a) { return rixaAtom_isSymbol(&a); }
double numberOf(const t_atom &a) { return rixaAtom_number(&a); }

// A count or size: a finite number from 0 truncated toward zero, at most what an int32 holds (a row
// count of 0 is raised to 1 by its user); a negative one is refused.
bool countOf(const t_atom &a, int32_t *out) {
  // The lower bound is tested before truncation: -0.5 is accepted and becomes 0, while -1 is
  // refused. *out is written only on success.
  if (!isNumber(a) || !std::isfinite(numberOf(a)) || std::trunc(numberOf(a)) > INT32_MAX || numberOf(a) <= -1)
    return false;
  *out = rixaAtom_int32(&a);
  return true;
}

// A sample rate or period: a finite number above 0 whose reciprocal is finite as well.
bool positiveOf(const t_atom &a, double *out) {
  if (!isNumber(a)) return false;
  double v = numberOf(a);
  // A tiny positive value passes the first two tests yet overflows the division: 1000 / 1e-306 is
  // beyond the range of a double, so it is refused here.
  if (!std::isfinite(v) || v <= 0 || !std::isfinite(1000.0 / v)) return false;
  *out = v;
  return true;
}

// Every refusal is counted in the parameters, so that a message can refuse to act on them.
template <class... Args>
void refuse(RixaTrackParamsSt *p, t_object *obj, const char *format, Args... args) {
  ++p->refused;
  object_error(obj, format, args...);
}

void reportInvalid(RixaTrackParamsSt *p, t_object *obj, const char *keyword) {
  refuse(p, obj, "missing or invalid argument for track attribute %s", keyword);
}

// "@matrixrowsvar" and "@timetagged": a number (non-zero after truncation means yes) or yes/no.
void parseYesNo(RixaTrackParamsSt *p, t_object *obj, const char *keyword, long n, const t_atom *args,
                int32_t *field) {
  // On any refusal *field keeps what it held before. Truncation comes before the zero test, so 0.5
  // means no and -1 means yes.
  if (n < 1) {
    refuse(p, obj, "missing argument for track attribute %s", keyword);
    return;
  }
  const t_atom &a = args[0];
  if (isNumber(a) && std::isfinite(numberOf(a))) {
    *field = std::trunc(numberOf(a)) != 0 ? 1 : 0;
  } else if (isSymbol(a)) {
    // gensym returns one pointer per spelling, so comparing pointers compares names, case
    // included.
    if (a.a_w.w_sym == gensym("yes"))
      *field = 1;
    else if (a.a_w.w_sym == gensym("no"))
      *field = 0;
    else
      refuse(p, obj, "invalid argument for track attribute %s '%s'", keyword, a.a_w.w_sym->s_name);
  } else {
    // Infinite and NaN numbers end up here too, since they fail the finite test and are no
    // symbols.
    refuse(p, obj, "invalid argument for track attribute %s", keyword);
  }
}

// Applies one keyword to the set. args holds the n atoms up to the next keyword, possibly none, so
// each case checks n before it reads. Surplus atoms are ignored, except by "@matrixcolnames",
// which takes them all.
void applyKeyword(RixaTrackParamsSt *p, int keyword, const t_atom &word, long n, const t_atom *args,
                  t_object *obj) {
  RixaTrackDescriptionSt *d = &p->desc;
  // An unknown keyword has number 0, whose table entry is only a placeholder, so the message
  // quotes the word as it was typed.
  const char *kw = keyword > 0 ? keywords[keyword] : word.a_w.w_sym->s_name;
  int32_t count;
  double v;
  switch (keyword) {
    case RIXA_PARAM_NAME:
      if (n >= 1 && isSymbol(args[0]))
        d->name = args[0].a_w.w_sym;
      else
        reportInvalid(p, obj, kw);
      break;
    case RIXA_PARAM_MAXSIZE:
    case RIXA_PARAM_MATRIXROWS:
    case RIXA_PARAM_MATRIXCOLS:
      if (n >= 1 && countOf(args[0], &count))
        *(keyword == RIXA_PARAM_MAXSIZE      ? &d->maxSize
          : keyword == RIXA_PARAM_MATRIXROWS ? &d->mxRows
                                             : &d->mxCols) = count;
      else
        reportInvalid(p, obj, kw);
      break;
    case RIXA_PARAM_MATRIXROWSVAR:
      parseYesNo(p, obj, kw, n, args, &d->mxVarRows);
      break;
    case RIXA_PARAM_TIMETAGGED:
      parseYesNo(p, obj, kw, n, args, &d->timeTagged);
      break;
    case RIXA_PARAM_MATRIXCOLNAMES:
      // One name or more, each a word.
      for (long i = 0; i < n; i++)
        if (!isSymbol(args[i])) n = 0;
      // A non-symbol sets n to 0, which ends the loop above and leads here. The list is thus
      // checked whole before anything is appended: "a b 3" adds no name at all.
      if (n < 1) {
        reportInvalid(p, obj, kw);
        break;
      }
      for (long i = 0; i < n; i++)
        if (RixaTrackDescription_appendMxColName(d, args[i].a_w.w_sym) < 0) {
          refuse(p, obj, "out of memory for track attribute %s", kw);
          break;
        }
      break;
    case RIXA_PARAM_SAMPLERATE:
    case RIXA_PARAM_SAMPLEPERIOD:
      // Rate (Hz) and period (ms) are set together: each is 1000 over the other.
      if (n >= 1 && positiveOf(args[0], &v)) {
        bool rate = keyword == RIXA_PARAM_SAMPLERATE;
        // "@samplerate 100" gives a period of 10 ms, and "@sampleperiod 20" gives a rate of 50 Hz.
        // If both keywords appear, the later one decides both fields.
        d->sampleRate = rate ? v : 1000.0 / v;
        d->samplePeriod = rate ? 1000.0 / v : v;
      } else {
        reportInvalid(p, obj, kw);
      }
      break;
    case RIXA_PARAM_SAMPLEOFFSET:
      if (n >= 1 && isNumber(args[0]) && std::isfinite(numberOf(args[0])))
        d->sampleOffset = numberOf(args[0]);
      else
        reportInvalid(p, obj, kw);
      break;
    case RIXA_PARAM_EXTRADATA:
      if (n >= 1 && isSymbol(args[0])) {
        t_symbol *s = args[0].a_w.w_sym;
        if (s == gensym("none"))
          d->nonNumType = 0;
        else if (s == gensym("label"))
          d->nonNumType = 1;
        else
          refuse(p, obj, "invalid argument for track attribute %s '%s'", kw, s->s_name);
      } else {
        reportInvalid(p, obj, kw);
      }
      break;
    case RIXA_PARAM_INFO:
      // Needs a word as key and one atom of any type as its value.
      if (n >= 2 && isSymbol(args[0])) {
        if (rixaHash_insert(&d->info, &args[0], &args[1]) < 0)
          refuse(p, obj, "out of memory for track attribute %s", kw);
      } else {
        reportInvalid(p, obj, kw);
      }
      break;
    case RIXA_PARAM_SELECTION:
      if (n >= 1 && isSymbol(args[0]))
        p->selection = args[0].a_w.w_sym->s_name;
      else
        reportInvalid(p, obj, kw);
      break;
    default:
      refuse(p, obj, "invalid track attribute '%s'", kw);
      break;
  }
}

}  // namespace

// parse never resets refused, so the count runs on over several parses until the set is
// initialised again.
int maxrixaTrackParams_init(RixaTrackParamsSt *params) {
  params->selection = "";
  params->refused = 0;
  return RixaTrackDescription_init(&params->desc);
}

void maxrixaTrackParams_deinit(RixaTrackParamsSt *params) { RixaTrackDescription_deinit(&params->desc); }

// The position is relative to argv, so a caller scanning from an offset must add it back. With
// argc 0 the atoms are not read.
long getNextKeyWord(long argc, const t_atom *argv, int *keyword) {
  pthread_once(&keywordOnce, buildKeywordTable);
  for (long i = 0; i < argc; i++) {
    if (!isKeyword(argv[i])) continue;
    t_atom number;
    *keyword = rixaHash_get(&keywordTable, &argv[i], &number) ? (int)number.a_w.w_long : RIXA_PARAM_UNKNOWN;
    return i;
  }
  *keyword = -1;
  return argc;
}

// Each round handles one keyword and the atoms up to the next. For "foo @matrixcols 3 @timetagged
// yes", pos starts at 1, next is 3 and one argument is applied; then pos is 3, next is 5, which
// equals argc, and the loop ends with total 2. Arguments of unknown or refused keywords count as
// well.
long maxrixaTrackParams_parse(RixaTrackParamsSt *params, long argc, const t_atom *argv, t_object *obj) {
  long total = 0;
  int keyword;
  long pos = getNextKeyWord(argc, argv, &keyword);
  while (pos < argc) {
    long start = pos + 1;
    int nextKeyword;
    long next = start + getNextKeyWord(argc - start, argv + start, &nextKeyword);
    applyKeyword(params, keyword, argv[pos], next - start, argv + start, obj);
    total += next - start;
    pos = next;
    keyword = nextKeyword;
  }
  // Each size may be fine alone and still too large together.
  RixaTrackDescriptionSt *d = &params->desc;
  // Checked after the loop because the three sizes may come in any order.
  if (d->maxSize > 0) {
    size_t bytes;
    // Rows or columns that are unset or 0 count as 1 here.
    size_t rows = d->mxRows > 0 ? (size_t)d->mxRows : 1, cols = d->mxCols > 0 ? (size_t)d->mxCols : 1;
    // The last test catches products that fit size_t but not long. With both 64 bits wide,
    // 2000000000 elements of 2000000000 rows and one column take 1.6e19 bytes: no multiplication
    // overflows, yet LONG_MAX is about 9.2e18.
    if (__builtin_mul_overflow((size_t)d->maxSize, rows, &bytes) ||
        __builtin_mul_overflow(bytes, cols, &bytes) || __builtin_mul_overflow(bytes, sizeof(float), &bytes) ||
        bytes > (size_t)LONG_MAX) {
      reportInvalid(params, obj, "@maxsize");
      d->maxSize = -1;
    }
  }
  return total;
}
