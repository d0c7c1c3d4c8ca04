// Track glue: the file messages of one track with their dialogs and the queries sent out of an
// outlet; the bodies, properties and query results come from the container library.
#include "hxtrack.h"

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

// Collects one query's results after the prefix and sends them.
template <class Collect>
void query(void *outlet, long prefixc, const t_atom *prefixv, const char *message, Collect collect) {
  RixaAtomList list;
  if (!rixaTrackQuery_start(&list, prefixc, prefixv, message)) return;
  collect(&list);
  maxrixaTrack_send(outlet, &list, prefixc);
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

void maxrixaTrack_get(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                      long prefixc, const t_atom *prefixv) {
  if (!track) return;
  query(outlet, prefixc, prefixv, "get",
        [&](RixaAtomList *list) { rixaTrackQuery_get(track, row, col, ac, av, list); });
}

void maxrixaTrack_getmatrix(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                            long prefixc, const t_atom *prefixv) {
  if (!track) return;
  query(outlet, prefixc, prefixv, "getmatrix",
        [&](RixaAtomList *list) { rixaTrackQuery_getmatrix(track, row, col, ac, av, list); });
}

void maxrixaTrack_gettime(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                          const t_atom *prefixv) {
  if (!track) return;
  query(outlet, prefixc, prefixv, "gettime",
        [&](RixaAtomList *list) { rixaTrackQuery_gettime(track, ac, av, list); });
}

void maxrixaTrack_getlabel(RixaTrackSt *track, long ac, const t_atom *av, void *outlet, long prefixc,
                           const t_atom *prefixv) {
  if (!track) return;
  query(outlet, prefixc, prefixv, "getlabel",
        [&](RixaAtomList *list) { rixaTrackQuery_getlabel(track, ac, av, list); });
}

void maxrixaTrack_getsampled(RixaTrackSt *track, int row, int col, long ac, const t_atom *av, void *outlet,
                             long prefixc, const t_atom *prefixv) {
  if (!track) return;
  query(outlet, prefixc, prefixv, "sample",
        [&](RixaAtomList *list) { rixaTrackQuery_getsampled(track, row, col, ac, av, list); });
}

namespace {

void statistic(RixaTrackSt *track, int row, int col, RixaStatisticE which, void *outlet, long prefixc,
               const t_atom *prefixv, const char *message) {
  if (!track) return;
  query(outlet, prefixc, prefixv, message,
        [&](RixaAtomList *list) { rixaTrackQuery_statistic(track, row, col, which, list); });
}

}  // namespace

void maxrixaTrack_getmin(RixaTrackSt *track, int row, int col, long, const t_atom *, void *outlet,
                         long prefixc, const t_atom *prefixv) {
  statistic(track, row, col, RIXA_STAT_MIN, outlet, prefixc, prefixv, "getmin");
}

void maxrixaTrack_getmax(RixaTrackSt *track, int row, int col, long, const t_atom *, void *outlet,
                         long prefixc, const t_atom *prefixv) {
  statistic(track, row, col, RIXA_STAT_MAX, outlet, prefixc, prefixv, "getmax");
}

void maxrixaTrack_getmean(RixaTrackSt *track, int row, int col, long, const t_atom *, void *outlet,
                          long prefixc, const t_atom *prefixv) {
  statistic(track, row, col, RIXA_STAT_MEAN, outlet, prefixc, prefixv, "getmean");
}

void maxrixaTrack_getstddev(RixaTrackSt *track, int row, int col, long, const t_atom *, void *outlet,
                            long prefixc, const t_atom *prefixv) {
  statistic(track, row, col, RIXA_STAT_STDDEV, outlet, prefixc, prefixv, "getstddev");
}
