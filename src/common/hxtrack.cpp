// Track glue: the file messages of one track with their dialogs and the queries sent out of an
// outlet; the bodies, properties and query results come from the container library.
#include "hxtrack.h"

#include <string.h>

#include <mutex>
#include <string_view>

#include "hostaux.h"
#include "maxrixaglue.h"
#include "rixaparams.h"
#include "rixasdif.h"
#include "rixatext.h"

namespace {

// Reads and writes a track's files and runs its messages from one constant table of rows. Reading
// and writing first settle a path, then hand it to the matching path function, which returns the
// number of frames or 0 on failure. A query fills an atom list behind an optional prefix, and the
// list leaves the outlet only when something follows that prefix. Edits and queries share the
// table: the kind stored with a row's body selects the call signature, and each run function
// handles only its own two kinds.
t_symbol *gSdif, *gTxt;
std::once_flag gInitOnce;

// gensym returns the same pointer for the same text, so the write code can tell extensions apart
// by comparing pointers with these two symbols.
void internWords() {
  rixaTrackMsg_init();
  gSdif = gensym("sdif");
  gTxt = gensym("txt");
}

}  // namespace

// May be called any number of times and from several threads: the first call interns, and a
// concurrent caller waits until that is done, so the symbols are set whenever this returns.
void maxrixaTrack_init(void) { std::call_once(gInitOnce, internWords); }

// ---------------------------------------------------------------------------------------------
// File messages
// ---------------------------------------------------------------------------------------------

int maxrixaTrack_readPath(RixaTrackSt *track, const char *file, long ac, const t_atom *av, t_object *obj) {
  if (!track) return 0;
  // Named so that it lives until the function returns and spans the import; an unnamed temporary
  // would be gone at the end of this statement.
  MaxrixaFileReporter speaker(obj);
  // Starts as an empty string because the file name is appended to what the buffer holds.
  char path[HXFILE_PATH_MAX] = "";
  if (!hxFile_appendToPath(path, sizeof path, file)) return 0;  // too long: never cut
  hxFile_fixMacosxVolume(path, sizeof path);
  RixaTrackParamsSt params;
  if (!maxrixaTrackParams_init(&params)) {
    object_error(obj, "out of memory");
    return 0;
  }
  // From here on, each way out has to deinit the parameters.
  maxrixaTrackParams_parse(&params, ac, av, obj);
  // A refused keyword was reported; the track stays as it is rather than read otherwise than asked.
  if (params.refused) {
    maxrixaTrackParams_deinit(&params);
    return 0;
  }
  // The reader reports its own problems on the console.
  int frames = rixaTrack_importSDIF(track, path, params.selection, &params.desc);
  // Only after the import, which still uses the selection and description held in the parameters.
  maxrixaTrackParams_deinit(&params);
  // Zero frames count as a failure too, so a file that yields nothing is reported. Unlike in
  // writing, this line appears even when the reader has already spoken.
  if (frames < 1) object_error(obj, "cannot read track data from file '%s'", path);
  return frames > 0 ? frames : 0;
}

int maxrixaTrack_read(RixaTrackSt *track, long ac, const t_atom *av, t_object *obj) {
  // Tested before a file is looked for, so a missing track ends the message at once.
  if (!track) return 0;
  char path[HXFILE_PATH_MAX];
  if (!maxrixaGlue_fileToRead(obj, ac, av, path, "empty Rixa container in message read")) return 0;
  // The full argument list goes along, since the same atoms that were searched for a file are also
  // parsed for the import parameters.
  return maxrixaTrack_readPath(track, path, ac, av, obj);
}

int maxrixaTrack_writePath(RixaTrackSt *track, const char *file, t_object *obj) {
  // Must precede the extension test: with both symbols still null, no extension would match and
  // every write would be refused.
  maxrixaTrack_init();
  if (!track) return 0;
  MaxrixaFileReporter speaker(obj);
  char path[HXFILE_PATH_MAX] = "";
  if (!hxFile_appendToPath(path, sizeof path, file)) return 0;  // too long: never cut
  t_symbol *extension = hxFile_getExtension(path);
  hxFile_fixMacosxVolume(path, sizeof path);
  // The null case comes first because the next branch reads the extension's name.
  if (!extension) {
    object_error(obj, "missing file extension in message write");
    return 0;
  } else if (extension != gSdif && extension != gTxt) {
    object_error(obj, "invalid file extension '%s' in message write", extension->s_name);
    return 0;
  }
  // A track without frames writes no file: the one there stays as it was.
  if (track->size < 1) {
    object_error(obj, "cannot write track data into file '%s': the track has no frames", path);
    return 0;
  }
  // Taken before the export so that the two counts can be compared. If it is 4 here and the
  // failing writer reports once, it becomes 5 and the general message is left out; if it is still
  // 4, the general message is printed.
  long said = rixaFile_errorsSaid();
  int frames =
      extension == gSdif ? rixaTrack_exportSDIF(track, path) : rixaTrack_exportPlainText(track, path);
  // A writer that failed has mostly said why, in one line; this one is for those that did not.
  if (frames < 1 && rixaFile_errorsSaid() == said)
    object_error(obj, "cannot write track data into file '%s'", path);
  return frames > 0 ? frames : 0;
}

int maxrixaTrack_write(RixaTrackSt *track, long ac, const t_atom *av, t_object *obj) {
  if (!track) return 0;
  char path[HXFILE_PATH_MAX];
  if (!maxrixaGlue_fileToWrite(obj, ac, av, path, "empty Rixa container in message write")) return 0;
  // Only the path is passed on: the file's extension, not an argument, chooses the format.
  return maxrixaTrack_writePath(track, path, obj);
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

void maxrixaTrack_send(void *outlet, RixaAtomList *list, long prefixc) {
  // With a prefix of 2 atoms, a list of 2 is dropped and a list of 3 is sent. A negative prefix
  // counts as 0, so an empty list never gets past this line and the first atom below exists.
  if (!outlet || list->count() <= (prefixc > 0 ? prefixc : 0)) return;
  t_atom *a = list->atoms();
  long n = list->count();
  // A leading symbol becomes the message selector and the rest its arguments: "gettime 0 10" goes
  // out as selector gettime with 2 atoms. A list that starts with a number goes out whole, as a
  // list of 3 for 3 atoms.
  if (rixaAtom_isSymbol(&a[0]))
    outlet_anything(outlet, a[0].a_w.w_sym, short(n - 1), a + 1);
  else
    outlet_list(outlet, nullptr, short(n), a);
}

namespace {

// Adapts the clear call to the edit signature; the arguments are dropped, and the row's check
// accepts none.
void clearBody(RixaTrackSt *t, long, const t_atom *) { maxrixaTrack_clear(t); }

// The statistic is a template parameter because the query signature has no place for it: each
// instance is a separate function that a row can point to.
template <RixaStatisticE Which>
void statisticBody(const RixaTrackSt *t, int row, int col, long, const t_atom *, RixaAtomList *list) {
  rixaTrackQuery_statistic(t, row, col, Which, list);
}

// Arguments that are finite numbers only (indexes, counts, times), from Fewest to Most of them.
template <long Fewest, long Most>
bool numbers(long ac, const t_atom *av) {
  // Both bounds are inclusive. With numbers<0, 2>, no atoms pass because the loop has nothing to
  // refuse, and 3 atoms fail here.
  if (ac < Fewest || ac > Most) return false;
  for (long i = 0; i < ac; i++)
    if (!rixaAtom_isFinite(&av[i])) return false;
  return true;
}

// A frame index or a time first (finite), then anything.
bool leadingNumber(long ac, const t_atom *av) { return ac >= 1 && rixaAtom_isFinite(&av[0]); }

// A start time and an optional end, or the word that removes repeated times.
bool removepointsArgs(long ac, const t_atom *av) {
  // A single symbol is decided here, and any other word is refused; a single number falls through
  // and passes as a start time.
  if (ac == 1 && rixaAtom_isSymbol(&av[0])) return av[0].a_w.w_sym == gensym("repeatedtimes");
  return numbers<1, 2>(ac, av);
}

// A statistic's row, named by the statistics' table.
constexpr MaxrixaTrackMessageSt statisticRow(RixaStatisticE which, MaxrixaTrackBody::QuerySel body) {
  return {.name = rixaStatistics[which].message,
          .body = body,
          .prefix = rixaStatistics[which].word,
          .argsFit = numbers<0, 0>};
}

// Constant so that rowOf can search it while compiling, and of static storage, so pointers to its
// rows stay valid for the whole program. A lookup takes the first row that matches, so a second
// row with the same name would never be found.
constexpr MaxrixaTrackMessageSt kMessages[] = {
    {.name = "set", .body = maxrixaTrack_set, .holder = true, .argsFit = leadingNumber},
    {.name = "settime", .body = maxrixaTrack_settime, .argsFit = leadingNumber},
    {.name = "setmatrix", .body = maxrixaTrack_setmatrix, .argsFit = leadingNumber},
    {.name = "setlabel", .body = maxrixaTrack_setlabel, .argsFit = leadingNumber},
    {.name = "insert", .body = maxrixaTrack_insert, .holder = true, .argsFit = leadingNumber},
    {.name = "append", .body = maxrixaTrack_append, .holder = true},
    {.name = "remove", .body = maxrixaTrack_remove, .holder = true, .argsFit = numbers<1, 2>},
    {.name = "insertpoints", .body = maxrixaTrack_insertpoints, .holder = true, .argsFit = leadingNumber},
    {.name = "appendpoints", .body = maxrixaTrack_appendpoints, .holder = true, .argsFit = leadingNumber},
    {.name = "removepoints", .body = maxrixaTrack_removepoints, .holder = true, .argsFit = removepointsArgs},
    {.name = "fill", .body = maxrixaTrack_fill},
    {.name = "filltime", .body = maxrixaTrack_filltime, .argsFit = numbers<1, 1>},
    {.name = "fillmatrix", .body = maxrixaTrack_fillmatrix},
    {.name = "filllabel", .body = maxrixaTrack_filllabel},
    {.name = "clear", .body = clearBody, .holder = true, .argsFit = numbers<0, 0>},
    {.name = "info", .body = maxrixaTrack_setInfo, .holder = true},
    {.name = "get", .body = rixaTrackQuery_get, .argsFit = numbers<0, 2>},
    {.name = "gettime", .body = rixaTrackQuery_gettime, .argsFit = numbers<0, 2>},
    {.name = "getmatrix", .body = rixaTrackQuery_getmatrix, .argsFit = numbers<0, 2>},
    {.name = "getlabel", .body = rixaTrackQuery_getlabel, .argsFit = numbers<0, 2>},
    {.name = "sample", .body = rixaTrackQuery_getsampled, .argsFit = numbers<0, 3>},
    statisticRow(RIXA_STAT_MEAN, statisticBody<RIXA_STAT_MEAN>),
    statisticRow(RIXA_STAT_STDDEV, statisticBody<RIXA_STAT_STDDEV>),
    statisticRow(RIXA_STAT_MIN, statisticBody<RIXA_STAT_MIN>),
    statisticRow(RIXA_STAT_MAX, statisticBody<RIXA_STAT_MAX>),
};

// Compares the exact text, case included, and gives null for an unknown name.
const MaxrixaTrackMessageSt *messageNamed(const char *name) {
  for (const MaxrixaTrackMessageSt &m : kMessages)
    if (!strcmp(m.name, name)) return &m;
  return nullptr;
}

// The row of a name the glue itself uses: found while compiling, so that a misspelt name does not
// compile.
consteval const MaxrixaTrackMessageSt &rowOf(std::string_view name) {
  // Compared through string_view, which works in constant evaluation where strcmp does not.
  for (const MaxrixaTrackMessageSt &m : kMessages)
    if (name == m.name) return m;
  throw "no track message of that name";
}

// The glue's own queries: one row's results after the prefix, sent at once.
void sendQuery(const MaxrixaTrackMessageSt &m, const RixaTrackSt *track, int row, int col, long ac,
               const t_atom *av, void *outlet, long prefixc, const t_atom *prefixv) {
  // Does not consult the row's argsFit: the arguments reach the body as the caller gave them.
  if (!track) return;
  RixaAtomList list;
  if (!rixaTrackQuery_start(&list, prefixc, prefixv, m.name)) return;
  maxrixaTrack_runQuery(&m, track, row, col, ac, av, &list);
  maxrixaTrack_send(outlet, &list, prefixc);
}

}  // namespace

// The count follows from the table's size, so adding a row needs no change here.
const MaxrixaTrackMessageSt *maxrixaTrack_messages(int *count) {
  *count = int(sizeof kMessages / sizeof kMessages[0]);
  return kMessages;
}

const MaxrixaTrackMessageSt *maxrixaTrack_message(t_symbol *name) {
  return name ? messageNamed(name->s_name) : nullptr;
}

// A row that holds a query does nothing here. Neither the row nor the track is tested for null, so
// the caller must have both.
void maxrixaTrack_runEdit(const MaxrixaTrackMessageSt *m, RixaTrackSt *track, int row, int col, long ac,
                          const t_atom *av) {
  if (m->body.kind == MaxrixaTrackBody::kEditSel)
    m->body.editSel(track, row, col, ac, av);
  else if (m->body.kind == MaxrixaTrackBody::kEdit)
    m->body.edit(track, ac, av);
}

// The counterpart for queries: an edit row leaves the list as it was.
void maxrixaTrack_runQuery(const MaxrixaTrackMessageSt *m, const RixaTrackSt *track, int row, int col,
                           long ac, const t_atom *av, RixaAtomList *list) {
  if (m->body.kind == MaxrixaTrackBody::kQuerySel)
    m->body.querySel(track, row, col, ac, av, list);
  else if (m->body.kind == MaxrixaTrackBody::kQuery)
    m->body.query(track, ac, av, list);
}

void maxrixaTrack_get(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                      long prefixc, const t_atom *prefixv) {
  sendQuery(rowOf("get"), track, row, col, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_getmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                            long prefixc, const t_atom *prefixv) {
  sendQuery(rowOf("getmatrix"), track, row, col, ac, av, outlet, prefixc, prefixv);
}

// Takes no row or column from the caller, so the whole selection is passed.
void maxrixaTrack_gettime(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                          const t_atom *prefixv) {
  sendQuery(rowOf("gettime"), track, RIXA_ALL, RIXA_ALL, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_getlabel(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                           const t_atom *prefixv) {
  sendQuery(rowOf("getlabel"), track, RIXA_ALL, RIXA_ALL, ac, av, outlet, prefixc, prefixv);
}

// The row is called "sample", unlike this function; rowOf needs the table's spelling.
void maxrixaTrack_getsampled(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                             long prefixc, const t_atom *prefixv) {
  sendQuery(rowOf("sample"), track, row, col, ac, av, outlet, prefixc, prefixv);
}

// This row's name comes from the statistics' table, so renaming the message there stops this call,
// and those of the other statistics, from compiling until they follow.
void maxrixaTrack_getmin(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                         long prefixc, const t_atom *prefixv) {
  sendQuery(rowOf("getmin"), track, row, col, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_getmax(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                         long prefixc, const t_atom *prefixv) {
  sendQuery(rowOf("getmax"), track, row, col, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_getmean(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                          long prefixc, const t_atom *prefixv) {
  sendQuery(rowOf("getmean"), track, row, col, ac, av, outlet, prefixc, prefixv);
}

// As with the other statistics, the body ignores the arguments; only row and column narrow the
// result.
void maxrixaTrack_getstddev(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                            long prefixc, const t_atom *prefixv) {
  sendQuery(rowOf("getstddev"), track, row, col, ac, av, outlet, prefixc, prefixv);
}
