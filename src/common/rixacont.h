// The named container object `rixacont`: the host object that wraps one container shared by name.
#pragma once

#include "host/host.h"
#include "rixaatom.h"
#include "rixacontainer.h"
#include "rixacontent.h"

// One container shared by holders of any module. Owns its container record (tracks, buffers,
// listener nodes). The layout is a contract between modules: the host header, then the container.
// container.name is the bound name (null = unnamed, bound to no symbol); container.refCount counts
// the holders and changes only atomically. Naming, creation and lookup run on the main thread; the
// container's own lock guards its content.
typedef struct rixacont_st {
  t_object header;
  RixaContainerSt container;
} rixacont_st;

// While one lives on a thread, the lines of the container's handlers name its object (the holder
// that runs them for a patch) rather than the container, which no page names.
class RixacontSpeaker {
 public:
  explicit RixacontSpeaker(t_object *speaker);
  ~RixacontSpeaker();
  RixacontSpeaker(const RixacontSpeaker &) = delete;
  RixacontSpeaker &operator=(const RixacontSpeaker &) = delete;

 private:
  t_object *before_;
};

// Handlers of the class's messages, called by name with the holder's buffer index where the host
// puts the message symbol: (object, buffer index, atom count, atoms).
typedef void (*rixacont_handler)(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);

// Registers the class when the process has none yet (fetching the shared data object, which posts
// the banner in the first module); a class registered by another module is used as it is, with that
// module's constructor, destructor and handlers. Call before any other container object operation.
void maxrixaContainer_initGlobalClass(void);

// Constructor and destructor of the class: a container with one empty buffer, count 0, unnamed;
// the destructor releases every track. Reached through the host only.
void *_rixacont_new(void);
void _rixacont_free(rixacont_st *object);

// A number atom (long or float) as an int32: truncated toward zero, held inside int32's range, and
// 0 for a float that is not a number (rixaAtom_int32).
inline int32_t rixacont_atomInt32(const t_atom *a) { return rixaAtom_int32(a); }

// Sets the number of buffers to n (at least 1) within RIXA_MAX_TRACK_SLOTS. The caller holds the
// container's exclusive lock. Returns the new number, or -1 with an error on reporter (the console
// when null) when so many buffers are too many or cannot be allocated; the container then keeps
// its buffers.
inline int32_t rixacont_setNumBuffersLocked(rixacont_st *object, t_atom_long n, t_object *reporter) {
  return rixaContainer_setNumBuffersBounded(&object->container, n, reporter);
}

// ---------------------------------------------------------------------------------------------
// Handlers. Each takes its lock for its whole run and releases it on every path; errors go to
// the object's console. File names are resolved (search path or dialog) before the lock is
// taken, and nothing is sent out of an outlet, so a handler never waits on a dialog or a patch
// while it holds the container. Main thread only.
// ---------------------------------------------------------------------------------------------

// "numBuffers": a first atom that is a number n sets the number of buffers to n (at least 1) under
// the container's exclusive lock; other lists change nothing and take no lock.
void rixacont_set_num_buffers(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// "print": lists the buffer's tracks on the console, one bounded line per track (shared lock).
void rixacont_print(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// "addTrack": [name] [max size [columns [rows]]] [@keywords...].
void rixacont_add_track(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// "replaceTrack": track id, then as addTrack without the name; the new track keeps the old name.
void rixacont_replace_track(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// Holders' "modifytrack": track id, then changes to the track's own shape and settings.
void rixacont_modify_track(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// "removeTrack": track id; removed from every buffer.
void rixacont_remove_track(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// "renameTrack": track id and a name no other track has.
void rixacont_rename_track(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// "clear": no atoms removes every track; a track id empties that track of the buffer.
void rixacont_clear(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// "merge": [first track [count]]; checks the range (merging itself changes nothing yet).
void rixacont_merge(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// "read": [file] [@keywords...]; tries the container, SDIF, MusicXML, MIDI and text readers.
void rixacont_read(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// "write": [file]; the buffer as a container file or SDIF, by extension.
void rixacont_write(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// "readAll": [file]; replaces the content by a container file (".rixa" appended when missing).
void rixacont_readall(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);
// "writeAll": [file]; every buffer as a container file (".rixa" appended when missing).
void rixacont_writeall(rixacont_st *object, long bufferIndex, long count, t_atom *atoms);

// The track a handler's list names (number from 1, or name looked up in buffer 0), from the
// buffer; null with "missing track id"/"invalid track ..." posted on the object, the message
// name quoted. *index gets the 0-based index, also when no track was found (-1 for a number
// below 1). Caller holds the lock.
RixaTrackSt *getTrackFromArgs(rixacont_st *object, long count, const t_atom *atoms, int32_t buffer,
                              int32_t *index, const char *message);
// The same lookup for one track id atom (a keyword is taken as a name), with "invalid track ..."
// posted on reporter. Caller holds the lock.
RixaTrackSt *rixacont_trackById(RixaContainerSt *container, const t_atom *id, int32_t buffer, int32_t *index,
                                t_object *reporter, const char *message);
// Renames the track in every buffer unless another track has the name (its own name is no clash:
// nothing changes then); a clash is posted on reporter. Caller holds the exclusive lock.
void rixacont_renameTrackUnlessTaken(RixaContainerSt *container, int32_t index, t_symbol *name,
                                     t_object *reporter);
