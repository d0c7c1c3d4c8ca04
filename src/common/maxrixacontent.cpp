// The holder's "content" attribute: the container saved with the patch and restored from it,
// each under the container's lock.
#include "maxrixacontent.h"

#include "rixacont.h"

t_max_err maxrixa_get_content_attribute(RixaHolderSt *h, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return MAX_ERR_NONE;
  long room = *atoms ? *count : 0;
  *count = 0;
  rixacont_st *x = h->containerObject;
  if (!x || h->embed == 0) return MAX_ERR_NONE;
  RixaContainerSt *c = &x->container;
  rixaContainer_lockShared(c);
  t_max_err err = MAX_ERR_NONE;
  if (c->numTracks > 0) {
    if (rixaContent_countValues(c) > MAXRIXA_MAX_SAVED_VALUES) {
      object_error(&h->header.b_ob,
                   "cannot save too large amounts of data with patcher (please use message \"writeall\")");
    } else {
      // The caller's array when it has room, else a new one for the caller (the host's rule).
      long n = c->numTracks;
      bool made = !*atoms;
      t_atom *out = made        ? static_cast<t_atom *>(sysmem_newptr(n * long(sizeof(t_atom))))
                    : room >= n ? *atoms
                                : nullptr;
      if (out && rixaContent_save(c, h->embed == 1, out)) {
        *atoms = out;
        *count = n;
      } else {
        if (made && out) sysmem_freeptr(out);
        err = MAX_ERR_GENERIC;
      }
    }
  }
  rixaContainer_unlock(c);
  return err;
}

namespace {

bool holdsFrames(RixaContainerSt *c) {
  rixaContainer_lockShared(c);
  bool any = false;
  for (int32_t b = 0; b < c->numBuffers && !any; ++b)
    for (int32_t t = 0; t < c->numTracks && !any; ++t) any = c->buffers[b][t] && c->buffers[b][t]->size > 0;
  rixaContainer_unlock(c);
  return any;
}

}  // namespace

t_max_err maxrixa_set_content_attribute(RixaHolderSt *h, t_object *, long count, t_atom *atoms) {
  long ac;
  t_atom *av;
  if (count < 1 || !atoms || !rixaContent_arrayAtoms(&atoms[0], &ac, &av) || ac == 0 || !h->containerObject)
    return MAX_ERR_NONE;
  rixacont_st *x = h->containerObject;
  RixaContainerSt *c = &x->container;
  t_object *o = &h->header.b_ob;
  // A container that holds only a layout (tracks without frames, as a holder that embeds its
  // configuration alone restored them) gives way to saved data, whichever holder came first.
  if (c->numTracks > 0 && h->embed == 1 && !holdsFrames(c)) {
    rixaContainer_lockExclusive(c);
    rixaContainer_clear(c);
    rixaContainer_unlock(c);
  }
  if (c->numTracks > 0 && h->embed != 0) {
    object_warn(
        o, "discarded embedded %s during load or paste (consider disabling \"Save Content With Patcher\")",
        h->embed == 1 ? "configuration and data" : "configuration");
    return MAX_ERR_NONE;
  }
  rixaContainer_lockExclusive(c);
  rixaContent_restore(c, count, atoms, o);
  // The saved buffers may be fewer than the holder's index had room for.
  if (h->bufferIndex >= c->numBuffers) h->bufferIndex = c->numBuffers - 1;
  rixaContainer_unlock(c);
  return MAX_ERR_NONE;
}
