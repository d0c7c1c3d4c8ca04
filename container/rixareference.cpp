// Track references (lock-free hand-over of tracks between one publishing and one using thread)
// and track descriptions.
#include "rixareference.h"

#include <cfloat>

namespace {

bool holdsTrack(RixaTrackSt *p) { return p && p != RIXA_REFERENCE_IDLE; }

}  // namespace

void rixaReference_init(RixaReferenceSt *ref) {
  __atomic_store_n(&ref->current, (RixaTrackSt *)nullptr, __ATOMIC_SEQ_CST);
  __atomic_store_n(&ref->pending, RIXA_REFERENCE_IDLE, __ATOMIC_SEQ_CST);
}

int rixaReference_isNull(const RixaReferenceSt *ref) {
  return __atomic_load_n(&ref->pending, __ATOMIC_SEQ_CST) == RIXA_REFERENCE_IDLE &&
         __atomic_load_n(&ref->current, __ATOMIC_SEQ_CST) == nullptr;
}

RixaTrackSt *rixaReference_getCurrent(const RixaReferenceSt *ref) {
  return __atomic_load_n(&ref->current, __ATOMIC_SEQ_CST);
}

void rixaReference_setTrack(RixaReferenceSt *ref, RixaTrackSt *track) {
  RixaTrackSt *seen = __atomic_load_n(&ref->pending, __ATOMIC_SEQ_CST);
  bool retained = false;
  for (;;) {
    // The using side stores `current` before it clears `pending`, so an idle reference shows the
    // adopted track here.
    if (seen == track || (seen == RIXA_REFERENCE_IDLE && __atomic_load_n(&ref->current, __ATOMIC_SEQ_CST) == track)) {
      if (retained) rixaTrack_release(track);  // the reference already holds it
      return;
    }
    // Count the track before the using side can see it: it may adopt and release it at once.
    if (track && !retained) {
      rixaTrack_retain(track);
      retained = true;
    }
    if (__atomic_compare_exchange_n(&ref->pending, &seen, track, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) break;
  }
  if (holdsTrack(seen)) rixaTrack_release(seen);
}

int rixaReference_update(RixaReferenceSt *ref) {
  RixaTrackSt *taken = __atomic_load_n(&ref->pending, __ATOMIC_SEQ_CST);
  if (taken == RIXA_REFERENCE_IDLE) return 0;
  RixaTrackSt *old = __atomic_load_n(&ref->current, __ATOMIC_SEQ_CST);
  // Show the new track as current before the reference turns idle, so that a publisher never sees
  // an idle reference with the old track still current.
  __atomic_store_n(&ref->current, taken, __ATOMIC_SEQ_CST);
  RixaTrackSt *expected = taken;
  if (!__atomic_compare_exchange_n(&ref->pending, &expected, RIXA_REFERENCE_IDLE, false, __ATOMIC_SEQ_CST,
                                   __ATOMIC_SEQ_CST)) {
    // The publisher displaced (and released) it meanwhile: keep the old track, adopt later.
    __atomic_store_n(&ref->current, old, __ATOMIC_SEQ_CST);
    return 0;
  }
  if (old) rixaTrack_release(old);
  return 1;
}

void rixaReference_deinit(RixaReferenceSt *ref) {
  RixaTrackSt *current = __atomic_exchange_n(&ref->current, (RixaTrackSt *)nullptr, __ATOMIC_SEQ_CST);
  RixaTrackSt *pending = __atomic_exchange_n(&ref->pending, RIXA_REFERENCE_IDLE, __ATOMIC_SEQ_CST);
  if (current) rixaTrack_release(current);
  if (holdsTrack(pending)) rixaTrack_release(pending);
}

int RixaTrackDescription_init(RixaTrackDescriptionSt *d) {
  d->name = nullptr;
  d->mxRows = -1;
  d->mxCols = -1;
  d->mxVarRows = -1;
  d->mxColNamesRoom = 256;
  d->numMxColNames = 0;
  d->nonNumType = -1;
  d->timeTagged = -1;
  d->sampleRate = -DBL_MAX;
  d->samplePeriod = -DBL_MAX;
  d->sampleOffset = -DBL_MAX;
  d->maxSize = -1;
  d->mxColNames = (t_symbol **)sysmem_newptrclear(256 * (long)sizeof(t_symbol *));
  if (!d->mxColNames) return 0;
  if (!rixaHash_init(&d->info, 1)) {
    sysmem_freeptr(d->mxColNames);
    d->mxColNames = nullptr;
    return 0;
  }
  return 1;
}

int32_t RixaTrackDescription_appendMxColName(RixaTrackDescriptionSt *d, t_symbol *name) {
  if (d->numMxColNames >= d->mxColNamesRoom) {
    if (d->mxColNamesRoom > INT32_MAX - 256) return -1;
    int32_t room = d->mxColNamesRoom + 256;
    t_symbol **grown = (t_symbol **)sysmem_resizeptr(d->mxColNames, (long)room * (long)sizeof(t_symbol *));
    if (!grown) return -1;
    d->mxColNames = grown;
    d->mxColNamesRoom = room;
  }
  d->mxColNames[d->numMxColNames] = name;
  return d->numMxColNames++;
}

void RixaTrackDescription_deinit(RixaTrackDescriptionSt *d) {
  sysmem_freeptr(d->mxColNames);
  d->mxColNames = nullptr;
  d->mxColNamesRoom = 0;
  d->numMxColNames = 0;
  rixaHash_deinit(&d->info);
}
