// A test module with its own copy of the audio buffer references: the signal object
// "rixatest.play~ [name]" plays channel 0 of the referenced buffer (member "index" of a
// polybuffer) once from its start out of its signal outlet. "which" sends what it finds out of its
// right outlet, "buffer <name> <frames> <channels>" or "none", and the reference's callbacks come
// out there as "notice changed" or "notice modified", from the main thread.
#include "audiobuffer.h"
#include "host/host.h"

namespace {

// Fields after the header are written on the main thread; `position` and the reference's reads
// happen on the audio thread, which the host keeps out while the chain is rebuilt.
struct t_play {
  t_pxobject ob;
  AudioBufferReference ref;
  int32_t index;
  long position;  // next frame to play; the audio thread's
  void *signalOut;
  void *infoOut;
};

t_class *s_class = nullptr;

void sendNotice(t_play *x, t_symbol *s, short ac, t_atom *av) {
  t_atom a;
  atom_setsym(&a, s);
  outlet_anything(x->infoOut, gensym("notice"), 1, &a);
}

void callback(t_object *client, int code) {
  defer_low(client, (method)sendNotice, gensym(code == AudioBufRefLiSub_changed ? "changed" : "modified"), 0,
            nullptr);
}

t_int *perform(t_int *w) {
  auto *x = reinterpret_cast<t_play *>(w[1]);
  auto *out = reinterpret_cast<t_sample *>(w[2]);
  long n = long(w[3]);
  if (x->ob.z_disabled) return w + 4;
  for (long i = 0; i < n; ++i) out[i] = 0;
  t_buffer *b = audioBufferReference_getBuffer(&x->ref, x->index);
  if (!b) return w + 4;
  if (buffer_enteruse(b)) {
    for (long i = 0; i < n && x->position + i < b->b_frames; ++i)
      out[i] = b->b_samples[(x->position + i) * b->b_nchans];
  }
  buffer_leaveuse(b);
  x->position += n;
  return w + 4;
}

void play_dsp(t_play *x, t_signal **sp, short *count) { dsp_add(perform, 3, x, sp[0]->s_vec, sp[0]->s_n); }

void play_set(t_play *x, t_symbol *name) {
  if (*name->s_name)
    audioBufferReference_connect(&x->ref, name);
  else
    audioBufferReference_disconnect(&x->ref);
}

void play_index(t_play *x, t_atom_long index) { x->index = int32_t(index); }

void play_which(t_play *x) {
  t_buffer *b = audioBufferReference_getBuffer(&x->ref, x->index);
  t_atom a[4];
  if (!b) {
    outlet_anything(x->infoOut, gensym("none"), 0, nullptr);
    return;
  }
  atom_setsym(a, b->b_name ? b->b_name : gensym("(empty)"));
  long frames = 0, channels = 0;
  if (buffer_enteruse(b)) frames = b->b_frames, channels = b->b_nchans;
  buffer_leaveuse(b);
  atom_setlong(a + 1, frames);
  atom_setlong(a + 2, channels);
  outlet_anything(x->infoOut, gensym("buffer"), 3, a);
}

void play_update(t_play *x) {
  audioBufferReference_updateBuffer(&x->ref);
  play_which(x);
}

void *play_new(t_symbol *s, long ac, t_atom *av) {
  auto *x = static_cast<t_play *>(object_alloc(s_class));
  if (!x) return nullptr;
  dsp_setup(&x->ob, 0);
  x->infoOut = outlet_new(x, nullptr);
  x->signalOut = outlet_new(x, "signal");
  audioBufferReference_init(&x->ref, &x->ob.z_ob, callback);
  if (ac > 0 && av[0].a_type == A_SYM) audioBufferReference_connect(&x->ref, av[0].a_w.w_sym);
  return x;
}

void play_free(t_play *x) {
  dsp_free(&x->ob);
  audioBufferReference_deinit(&x->ref);
}

}  // namespace

HOST_EXPORT void ext_main(void *r) {
  t_class *c =
      class_new("rixatest.play~", (method)play_new, (method)play_free, sizeof(t_play), nullptr, A_GIMME, 0);
  class_addmethod(c, (method)play_dsp, "dsp", A_CANT, 0);
  class_addmethod(c, (method)play_set, "set", A_DEFSYM, 0);
  class_addmethod(c, (method)play_index, "index", A_LONG, 0);
  class_addmethod(c, (method)play_which, "which", 0);
  class_addmethod(c, (method)play_update, "update", 0);
  class_dspinit(c);
  class_register(CLASS_BOX, c);
  s_class = c;
}
