// The buffer~ box class: named sample memory that signal objects read on the audio thread.
#include "buffer.h"

#include <cstring>
#include <thread>
#include <vector>

#include "object_internal.h"
#include "soundfile.h"

using namespace hostimpl;

namespace {

// Keeps the sample memory of buffer~ boxes and settles who may touch it. Readers put their access
// between buffer_enteruse and buffer_leaveuse, which count in b_inuse. A file is loaded completely
// first; then replaceSamples clears b_valid, waits for the count to reach zero, swaps the fields
// and sets b_valid again. Objects that refer to the buffer by name are notified after the swap.
// Each thread also lists its own open brackets, so that a load can be refused where it would wait
// for itself.
t_class *s_buffer_class = nullptr;

// The brackets this thread holds, by buffer: a short list, searched from its end as brackets nest.
struct Held {
  t_buffer *buffer;
  // How deep this thread's brackets on the buffer are nested; the entry goes when it drops to 0.
  long count;
};
thread_local std::vector<Held> tHeld;

bool heldHere(const t_buffer *b) {
  for (const Held &h : tHeld)
    if (h.buffer == b) return true;
  return false;
}

t_symbol *s_modified() {
  static t_symbol *s = gensym("buffer_modified");
  return s;
}

// Swaps in new samples as a writer: readers are shut out and waited for before the old memory goes.
void replaceSamples(t_buffer *b, t_sample *samples, long frames, long channels, double sr) {
  // The order matters: the writer clears b_valid and then reads b_inuse, while a reader raises
  // b_inuse and then reads b_valid. With sequential consistency at least one of them sees the
  // other, so no reader gets a yes while the writer believes the buffer is free.
  __atomic_store_n(&b->b_valid, 0, __ATOMIC_SEQ_CST);
  while (__atomic_load_n(&b->b_inuse, __ATOMIC_SEQ_CST) != 0) std::this_thread::yield();
  t_sample *old = b->b_samples;
  b->b_samples = samples;
  b->b_frames = frames;
  b->b_nchans = channels;
  b->b_sr = sr;
  // Samples per millisecond: 44100 Hz gives 44.1.
  b->b_msr = sr / 1000.0;
  __atomic_store_n(&b->b_valid, 1, __ATOMIC_SEQ_CST);
  sysmem_freeptr(old);
}

void announceModified(t_buffer *b) {
  if (b->b_name) notifyReferencers(b->b_name, s_modified(), &b->b_obj, nullptr);
}

void buffer_read(t_buffer *b, t_symbol *s, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != A_SYM) {
    object_error(&b->b_obj, "read needs a file name");
    return;
  }
  bufferRead(b, av[0].a_w.w_sym->s_name, false);
}

// Unbinds the old name while b_name still holds it, then binds the new one; setting the current
// name again changes nothing.
void buffer_set(t_buffer *b, t_symbol *s, long ac, t_atom *av) {
  if (ac < 1 || av[0].a_type != A_SYM || !*av[0].a_w.w_sym->s_name) {
    object_error(&b->b_obj, "set needs a name");
    return;
  }
  t_symbol *name = av[0].a_w.w_sym;
  if (name == b->b_name) return;
  if (b->b_name) globalsymbol_unbind(&b->b_obj, b->b_name->s_name, 0);
  b->b_name = name;
  globalsymbol_bind(&b->b_obj, name->s_name, 0);
}

void *buffer_new(t_symbol *s, long ac, t_atom *av) {
  t_symbol *name = nullptr;
  long channels = 1;
  // The first non-empty symbol is the name and the first number the channel count, in either
  // order; later ones are ignored. "drums 2 5" gives the name drums and 2 channels.
  for (long i = 0, numbers = 0; i < ac; ++i) {
    if (av[i].a_type == A_SYM && !name && *av[i].a_w.w_sym->s_name)
      name = av[i].a_w.w_sym;
    else if ((av[i].a_type == A_LONG || av[i].a_type == A_FLOAT) && numbers++ == 0)
      channels = long(atom_getlong(&av[i]));
  }
  auto *b = static_cast<t_buffer *>(object_alloc(s_buffer_class));
  if (!b) return nullptr;
  if (channels < 1 || channels > 1024) {
    object_error(&b->b_obj, "channel count %ld out of range 1 to 1024: 1 channel", channels);
    channels = 1;
  }
  double sr = sys_getsr();
  b->b_nchans = channels;
  b->b_sr = sr;
  b->b_msr = sr / 1000.0;
  b->b_valid = 1;
  b->b_name = name;
  // Bound last, so that whoever finds the buffer by name meets fields that are already set.
  if (name) globalsymbol_bind(&b->b_obj, name->s_name, 0);
  return b;
}

// The name goes first, so that no new reader can find the buffer through it while the remaining
// ones are waited for.
void buffer_free(t_buffer *b) {
  if (b->b_name) globalsymbol_unbind(&b->b_obj, b->b_name->s_name, 0);
  // Readers that found this buffer before its name went away finish their block first.
  __atomic_store_n(&b->b_valid, 0, __ATOMIC_SEQ_CST);
  audioBarrier();
  while (__atomic_load_n(&b->b_inuse, __ATOMIC_SEQ_CST) != 0) std::this_thread::yield();
  sysmem_freeptr(b->b_samples);
  b->b_samples = nullptr;
}

void registerBufferClass() {
  if (class_findbyname(CLASS_BOX, gensym("buffer~"))) return;
  t_class *c =
      class_new("buffer~", (method)buffer_new, (method)buffer_free, sizeof(t_buffer), nullptr, A_GIMME, 0);
  if (!c) return;
  class_addmethod(c, (method)buffer_read, "read", A_GIMME, 0);
  class_addmethod(c, (method)buffer_set, "set", A_GIMME, 0);
  s_buffer_class = registerHostClass(CLASS_BOX, c, false);
}

// The buffer~ belongs to the host itself: it exists as soon as the host library is loaded.
const bool s_registered = (registerBufferClass(), true);

}  // namespace

// Counts the caller in even when it returns 0, so every call needs its buffer_leaveuse; the
// samples may be read only after a 1.
long buffer_enteruse(t_buffer *b) {
  __atomic_add_fetch(&b->b_inuse, 1, __ATOMIC_SEQ_CST);
  auto it = tHeld.rbegin();
  while (it != tHeld.rend() && it->buffer != b) ++it;
  if (it != tHeld.rend())
    ++it->count;
  else
    tHeld.push_back({b, 1});
  return __atomic_load_n(&b->b_valid, __ATOMIC_SEQ_CST) ? 1 : 0;
}

void buffer_setdirty(t_buffer *b) {
  if (!b) return;
  // Stamped before the notification, so that a notified object already sees the new time.
  __atomic_store_n(&b->b_modtime, gettime(), __ATOMIC_SEQ_CST);
  announceModified(b);
}

void buffer_leaveuse(t_buffer *b) {
  for (auto it = tHeld.rbegin(); it != tHeld.rend(); ++it)
    if (it->buffer == b) {
      // A reverse iterator's base() is one element further on, so next(it).base() is the forward
      // iterator to this same entry. Erasing invalidates the iterators, hence the break.
      if (--it->count == 0) tHeld.erase(std::next(it).base());
      break;
    }
  // Comes last: once the count is zero, a waiting writer may free the samples.
  __atomic_sub_fetch(&b->b_inuse, 1, __ATOMIC_SEQ_CST);
}

namespace hostimpl {

bool locateFile(t_object *x, const char *file, std::string *path) {
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", file);
  short vol = 0;
  t_fourcc type = 0;
  char full[MAX_PATH_CHARS];
  // A name that does not fit was cut by snprintf and could match another file, so it is refused
  // before any lookup.
  if (std::strlen(file) >= sizeof name || locatefile_extended(name, &vol, &type, nullptr, 0) != 0 ||
      path_toabsolutesystempath(vol, name, full) != 0) {
    object_error(x, "cannot find file '%s'", file);
    return false;
  }
  *path = full;
  return true;
}

bool bufferRead(t_buffer *b, const char *file, bool adoptChannels) {
  // The new samples wait for every reader to leave: a reader on this thread never would.
  if (heldHere(b)) {
    object_error(&b->b_obj, "cannot read '%s' into the buffer while this thread is reading it", file);
    return false;
  }
  std::string path, why;
  if (!locateFile(&b->b_obj, file, &path)) return false;
  SoundData data;
  if (!readSoundFile(path, &data, &why)) {
    object_error(&b->b_obj, "cannot read sound file '%s': %s", file, why.c_str());
    return false;
  }
  if (!data.stopped.empty() || data.frames < data.expectedFrames)
    object_warn(&b->b_obj, "sound file '%s': reading stopped after %ld of %lld frames%s%s", file, data.frames,
                data.expectedFrames, data.stopped.empty() ? "" : ": ", data.stopped.c_str());
  long channels = adoptChannels ? data.channels : b->b_nchans;
  t_sample *samples = nullptr;
  if (channels == data.channels && data.samples) {
    samples = data.release();  // the file's samples as read: no copy
  } else {
    // Asks for at least one sample, so that a file without frames still gets memory and a null
    // result means failure.
    size_t count = size_t(data.frames) * size_t(channels);
    samples =
        static_cast<t_sample *>(sysmem_newptrclear(long(count > 0 ? count : 1) * long(sizeof(t_sample))));
    if (!samples) {
      object_error(&b->b_obj, "out of memory for %ld frames of sound file '%s'", data.frames, file);
      return false;
    }
    // With a stereo file and a 4 channel buffer, shared is 2: frame 3, channel 1 moves from index
    // 7 to index 13, and channels 2 and 3 keep the zeros of the cleared memory.
    long shared = channels < data.channels ? channels : data.channels;
    for (long f = 0; f < data.frames; ++f)
      for (long c = 0; c < shared; ++c)
        samples[size_t(f) * size_t(channels) + size_t(c)] =
            data.samples[size_t(f) * size_t(data.channels) + size_t(c)];
  }
  replaceSamples(b, samples, data.frames, channels, data.sampleRate);
  announceModified(b);
  return true;
}

}  // namespace hostimpl
