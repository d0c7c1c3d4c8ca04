// References by name to the host's buffer~ and polybuffer objects, shared by every client of a name
// in every module through one process-wide table of audio buffer arrays.
#pragma once

#include <pthread.h>
#include <stdint.h>

#include "host/host.h"
#include "rixahash.h"

// Codes of the client callback.
typedef enum AudioBufRefLiSubEnum {
  AudioBufRefLiSub_changed = 0,  // the buffers behind the name were found, replaced, recounted or went away
  AudioBufRefLiSub_modified = 1  // the content of the member this client last asked for was modified
} AudioBufRefLiSubEnum;

// Called on the thread of the change (scheduler for the name check, the changing thread for
// notifications) under the array's client lock: it must not connect or disconnect references.
typedef void (*AudioBufferCallback)(t_object *client, int code);

struct AudioBufferArraySt;

// One per client, embedded in the client object. Connect, disconnect and deinit run on the client's
// own thread and never while another thread calls getBuffer on the same reference; `index` is
// read by notifications on other threads and is accessed atomically.
typedef struct AudioBufferReference {
  t_symbol *name;    // null when not connected
  t_object *client;  // passed back to the callback
  AudioBufferCallback callback;
  struct AudioBufferArraySt *array;  // one use counted on it while connected
  int32_t index;                     // member index last asked for; -1 when none
} AudioBufferReference;

// One member: the buffer~ object and the name under which it was found and referenced.
typedef struct AudioBufferMemberSt {
  t_object *buffer;  // null: no such member (readers get the empty buffer)
  t_symbol *name;
} AudioBufferMemberSt;

// The member list as readers see it: never changed once published; a change publishes a new one
// and frees the old one once no reader is inside getBuffer. Capacity grows in steps of 256.
typedef struct AudioBufferMembersSt {
  int32_t kind;  // 0 nothing found, 1 polybuffer, 2 buffer~
  int32_t count;
  int32_t capacity;
  AudioBufferMemberSt *member;  // capacity slots; count of them used
} AudioBufferMembersSt;

// Node of an array's client list; owned by the array, guarded by its client lock.
typedef struct AudioBufferClientSt {
  t_object *client;
  AudioBufferCallback callback;
  int32_t *index;  // the client reference's `index`
  struct AudioBufferClientSt *next;
} AudioBufferClientSt;

// The shared record of one name: an object of the nobox class "_AudioBufferArrayClass". The layout
// is shared by every module's copy of this code. `users` counts connected references and the
// binding to a found buffer~ or polybuffer; it changes atomically, and the decrement that reaches 0
// and every lookup in the table happen under the table's lock, so a lookup never revives a record
// that is being freed. `stateLock` serialises the name check and the notifications (they write
// kind, bound and members); `readers` counts getBuffer calls inside the published member list.
// The array hears every binding of its name, which replaces the bound object at once, and is
// attached to the bound object and to each member, whose "free" takes it out before it goes: a
// published list never holds a freed buffer~.
typedef struct AudioBufferArraySt {
  t_object header;
  t_symbol *name;
  int32_t kind;                   // as the member list's kind; written under stateLock
  t_object *bound;                // the buffer~ or polybuffer the name was found bound to
  AudioBufferMembersSt *members;  // atomic pointer to the published list
  AudioBufferClientSt *clients;
  int32_t users;    // atomic
  int32_t readers;  // atomic
  pthread_rwlock_t clientLock;
  pthread_mutex_t stateLock;
  t_clock *clock;  // the name check every 400 ms
} AudioBufferArraySt;

// The table of arrays by name: one object of the nobox class "_AudioBufferArrayTable" per process,
// in the slot of the symbol "_AudioBufferArrayTable"; lives for the rest of the process.
// It also holds the process's gate between in-place edits of buffer~ samples and the audio blocks
// that copy samples as plain memory (audioBuffer_enterSteadyRead).
typedef struct AudioBufferArrayTableSt {
  t_object header;
  RixaHashSt arrays;  // kind 2: name symbol -> array object
  pthread_rwlock_t lock;
  int32_t steadyReaders;  // atomic: blocks between enterSteadyRead and leaveSteadyRead
  int32_t sampleEdits;    // atomic: edits between beginSampleEdit and endSampleEdit
} AudioBufferArrayTableSt;

void audioBufferReference_init(AudioBufferReference *ref, t_object *client, AudioBufferCallback callback);
// Connects to the array of the name (made and resolved when new); nothing when already connected to it.
void audioBufferReference_connect(AudioBufferReference *ref, t_symbol *name);
void audioBufferReference_disconnect(AudioBufferReference *ref);
void audioBufferReference_deinit(AudioBufferReference *ref);
// The buffer~ for a member index, remembered for "buffer_modified": a buffer~ name gives its buffer
// (index ignored), a polybuffer its member or this module's empty buffer; null when not connected
// or nothing was found. Safe on the audio thread. The buffer's samples are read inside
// buffer_enteruse / buffer_leaveuse.
t_buffer *audioBufferReference_getBuffer(AudioBufferReference *ref, int32_t index);
// Checks the name now, then returns the buffer for the remembered index.
t_buffer *audioBufferReference_updateBuffer(AudioBufferReference *ref);

// This module's empty buffer: an unnamed buffer~ without frames, made on first use.
t_buffer *audioBuffer_empty(void);
// The process's table (made on first use); null only when it cannot be made.
AudioBufferArrayTableSt *audioBuffer_table(void);

// In-place edits of buffer~ samples (the editor box's sound views write into the samples while a
// synthesiser plays them) against the audio thread's reads, for every buffer of the process: a block
// may copy samples as plain memory only while no edit runs; during an edit it reads them with
// relaxed atomic loads, as the edit writes them with relaxed atomic stores.
// Audio thread, at the start of a block: 1 when no edit is running, and then none starts before
// audioBuffer_leaveSteadyRead; 0 when one is (nothing to leave). Never waits.
int audioBuffer_enterSteadyRead(void);
void audioBuffer_leaveSteadyRead(void);
// Around an in-place edit, on any thread but the audio thread: waits for the blocks inside a steady
// read to end (a block at most). Nests. Holds no lock, so it never blocks the audio thread.
void audioBuffer_beginSampleEdit(void);
void audioBuffer_endSampleEdit(void);
