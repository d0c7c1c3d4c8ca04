// Track glue: the file messages of one track with their dialogs and the queries sent out of an
// outlet; the bodies, properties and query results come from the container library.
#include "hxtrack.h"

#include <string.h>

#include <mutex>

#include "hostaux.h"
#include "maxrixaglue.h"
#include "rixaparams.h"
#include "rixasdif.h"
#include "rixatext.h"

namespace {

t_symbol *gSdif, *gTxt;
std::once_flag gInitOnce;

void internWords() {
  rixaTrackMsg_init();
  gSdif = gensym("sdif");
  gTxt = gensym("txt");
}

}  // namespace

void maxrixaTrack_init(void) { std::call_once(gInitOnce, internWords); }

// ---------------------------------------------------------------------------------------------
// File messages
// ---------------------------------------------------------------------------------------------

int maxrixaTrack_readPath(RixaTrackSt *track, const char *file, long ac, const t_atom *av, t_object *obj) {
  if (!track) return 0;
  MaxrixaFileReporter speaker(obj);
  char path[HXFILE_PATH_MAX] = "";
  if (!hxFile_appendToPath(path, sizeof path, file)) return 0;  // too long: never cut
  hxFile_fixMacosxVolume(path, sizeof path);
  RixaTrackParamsSt params;
  if (!maxrixaTrackParams_init(&params)) {
    object_error(obj, "out of memory");
    return 0;
  }
  maxrixaTrackParams_parse(&params, ac, av, obj);
  // A refused keyword was reported; the track stays as it is rather than read otherwise than asked.
  if (params.refused) {
    maxrixaTrackParams_deinit(&params);
    return 0;
  }
  // The reader reports its own problems on the console.
  int frames = rixaTrack_importSDIF(track, path, params.selection, &params.desc);
  maxrixaTrackParams_deinit(&params);
  if (frames < 1) object_error(obj, "cannot read track data from file '%s'", path);
  return frames > 0 ? frames : 0;
}

int maxrixaTrack_read(RixaTrackSt *track, long ac, const t_atom *av, t_object *obj) {
  if (!track) return 0;
  char path[HXFILE_PATH_MAX];
  if (!maxrixaGlue_fileToRead(obj, ac, av, path, "empty Rixa container in message read")) return 0;
  return maxrixaTrack_readPath(track, path, ac, av, obj);
}

int maxrixaTrack_writePath(RixaTrackSt *track, const char *file, t_object *obj) {
  maxrixaTrack_init();
  if (!track) return 0;
  MaxrixaFileReporter speaker(obj);
  char path[HXFILE_PATH_MAX] = "";
  if (!hxFile_appendToPath(path, sizeof path, file)) return 0;  // too long: never cut
  t_symbol *extension = hxFile_getExtension(path);
  hxFile_fixMacosxVolume(path, sizeof path);
  int frames;
  if (!extension) {
    object_error(obj, "missing file extension in message write");
    return 0;
  } else if (extension == gSdif) {
    frames = rixaTrack_exportSDIF(track, path);
  } else if (extension == gTxt) {
    frames = rixaTrack_exportPlainText(track, path);
  } else {
    object_error(obj, "invalid file extension '%s' in message write", extension->s_name);
    return 0;
  }
  if (frames < 1) object_error(obj, "cannot write track data into file '%s'", path);
  return frames > 0 ? frames : 0;
}

int maxrixaTrack_write(RixaTrackSt *track, long ac, const t_atom *av, t_object *obj) {
  if (!track) return 0;
  char path[HXFILE_PATH_MAX];
  if (!maxrixaGlue_fileToWrite(obj, ac, av, path, "empty Rixa container in message write")) return 0;
  return maxrixaTrack_writePath(track, path, obj);
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

void maxrixaTrack_send(void *outlet, RixaAtomList *list, long prefixc) {
  if (!outlet || list->count() <= (prefixc > 0 ? prefixc : 0)) return;
  t_atom *a = list->atoms();
  long n = list->count();
  if (rixaAtom_isSymbol(&a[0]))
    outlet_anything(outlet, a[0].a_w.w_sym, short(n - 1), a + 1);
  else
    outlet_list(outlet, nullptr, short(n), a);
}

namespace {

void clearBody(RixaTrackSt *t, long, const t_atom *) { maxrixaTrack_clear(t); }

template <RixaStatisticE Which>
void statisticBody(const RixaTrackSt *t, int row, int col, long, const t_atom *, RixaAtomList *list) {
  rixaTrackQuery_statistic(t, row, col, Which, list);
}

// Arguments that are finite numbers only (indexes, counts, times), from Fewest to Most of them.
template <long Fewest, long Most>
bool numbers(long ac, const t_atom *av) {
  if (ac < Fewest || ac > Most) return false;
  for (long i = 0; i < ac; i++)
    if (!rixaAtom_isFinite(&av[i])) return false;
  return true;
}

// A frame index or a time first (finite), then anything.
bool leadingNumber(long ac, const t_atom *av) { return ac >= 1 && rixaAtom_isFinite(&av[0]); }

// A start time and an optional end, or the word that removes repeated times.
bool removepointsArgs(long ac, const t_atom *av) {
  if (ac == 1 && rixaAtom_isSymbol(&av[0])) return av[0].a_w.w_sym == gensym("repeatedtimes");
  return numbers<1, 2>(ac, av);
}

// name, editSel, edit, querySel, query, prefix, holder, argsFit
const MaxrixaTrackMessageSt kMessages[] = {
    {"set", maxrixaTrack_set, nullptr, nullptr, nullptr, nullptr, true, leadingNumber},
    {"settime", nullptr, maxrixaTrack_settime, nullptr, nullptr, nullptr, false, leadingNumber},
    {"setmatrix", maxrixaTrack_setmatrix, nullptr, nullptr, nullptr, nullptr, false, leadingNumber},
    {"setlabel", nullptr, maxrixaTrack_setlabel, nullptr, nullptr, nullptr, false, leadingNumber},
    {"insert", maxrixaTrack_insert, nullptr, nullptr, nullptr, nullptr, true, leadingNumber},
    {"append", maxrixaTrack_append, nullptr, nullptr, nullptr, nullptr, true, nullptr},
    {"remove", nullptr, maxrixaTrack_remove, nullptr, nullptr, nullptr, true, numbers<1, 2>},
    {"insertpoints", maxrixaTrack_insertpoints, nullptr, nullptr, nullptr, nullptr, true, leadingNumber},
    {"appendpoints", maxrixaTrack_appendpoints, nullptr, nullptr, nullptr, nullptr, true, leadingNumber},
    {"removepoints", nullptr, maxrixaTrack_removepoints, nullptr, nullptr, nullptr, true, removepointsArgs},
    {"fill", maxrixaTrack_fill, nullptr, nullptr, nullptr, nullptr, false, nullptr},
    {"filltime", nullptr, maxrixaTrack_filltime, nullptr, nullptr, nullptr, false, numbers<1, 1>},
    {"fillmatrix", maxrixaTrack_fillmatrix, nullptr, nullptr, nullptr, nullptr, false, nullptr},
    {"filllabel", nullptr, maxrixaTrack_filllabel, nullptr, nullptr, nullptr, false, nullptr},
    {"clear", nullptr, clearBody, nullptr, nullptr, nullptr, true, numbers<0, 0>},
    {"info", nullptr, maxrixaTrack_setInfo, nullptr, nullptr, nullptr, true, nullptr},
    {"get", nullptr, nullptr, rixaTrackQuery_get, nullptr, nullptr, false, numbers<0, 2>},
    {"gettime", nullptr, nullptr, nullptr, rixaTrackQuery_gettime, nullptr, false, numbers<0, 2>},
    {"getmatrix", nullptr, nullptr, rixaTrackQuery_getmatrix, nullptr, nullptr, false, numbers<0, 2>},
    {"getlabel", nullptr, nullptr, nullptr, rixaTrackQuery_getlabel, nullptr, false, numbers<0, 2>},
    {"sample", nullptr, nullptr, rixaTrackQuery_getsampled, nullptr, nullptr, false, numbers<0, 3>},
    {"getmean", nullptr, nullptr, statisticBody<RIXA_STAT_MEAN>, nullptr, "mean", false, numbers<0, 0>},
    {"getstddev", nullptr, nullptr, statisticBody<RIXA_STAT_STDDEV>, nullptr, "stddev", false, numbers<0, 0>},
    {"getmin", nullptr, nullptr, statisticBody<RIXA_STAT_MIN>, nullptr, "min", false, numbers<0, 0>},
    {"getmax", nullptr, nullptr, statisticBody<RIXA_STAT_MAX>, nullptr, "max", false, numbers<0, 0>},
};

const MaxrixaTrackMessageSt *messageNamed(const char *name) {
  for (const MaxrixaTrackMessageSt &m : kMessages)
    if (!strcmp(m.name, name)) return &m;
  return nullptr;
}

// The glue's own queries: one row's results after the prefix, sent at once.
void sendQuery(const char *name, const RixaTrackSt *track, int row, int col, long ac, const t_atom *av,
               void *outlet, long prefixc, const t_atom *prefixv) {
  if (!track) return;
  const MaxrixaTrackMessageSt *m = messageNamed(name);
  RixaAtomList list;
  if (!rixaTrackQuery_start(&list, prefixc, prefixv, name)) return;
  maxrixaTrack_runQuery(m, track, row, col, ac, av, &list);
  maxrixaTrack_send(outlet, &list, prefixc);
}

}  // namespace

const MaxrixaTrackMessageSt *maxrixaTrack_messages(int *count) {
  *count = int(sizeof kMessages / sizeof kMessages[0]);
  return kMessages;
}

const MaxrixaTrackMessageSt *maxrixaTrack_message(t_symbol *name) {
  return name ? messageNamed(name->s_name) : nullptr;
}

void maxrixaTrack_runEdit(const MaxrixaTrackMessageSt *m, RixaTrackSt *track, int row, int col, long ac,
                          const t_atom *av) {
  if (m->editSel)
    m->editSel(track, row, col, ac, av);
  else if (m->edit)
    m->edit(track, ac, av);
}

void maxrixaTrack_runQuery(const MaxrixaTrackMessageSt *m, const RixaTrackSt *track, int row, int col,
                           long ac, const t_atom *av, RixaAtomList *list) {
  if (m->querySel)
    m->querySel(track, row, col, ac, av, list);
  else if (m->query)
    m->query(track, ac, av, list);
}

void maxrixaTrack_get(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                      long prefixc, const t_atom *prefixv) {
  sendQuery("get", track, row, col, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_getmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                            long prefixc, const t_atom *prefixv) {
  sendQuery("getmatrix", track, row, col, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_gettime(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                          const t_atom *prefixv) {
  sendQuery("gettime", track, RIXA_ALL, RIXA_ALL, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_getlabel(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                           const t_atom *prefixv) {
  sendQuery("getlabel", track, RIXA_ALL, RIXA_ALL, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_getsampled(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                             long prefixc, const t_atom *prefixv) {
  sendQuery("sample", track, row, col, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_getmin(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                         long prefixc, const t_atom *prefixv) {
  sendQuery("getmin", track, row, col, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_getmax(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                         long prefixc, const t_atom *prefixv) {
  sendQuery("getmax", track, row, col, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_getmean(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                          long prefixc, const t_atom *prefixv) {
  sendQuery("getmean", track, row, col, ac, av, outlet, prefixc, prefixv);
}

void maxrixaTrack_getstddev(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                            long prefixc, const t_atom *prefixv) {
  sendQuery("getstddev", track, row, col, ac, av, outlet, prefixc, prefixv);
}
