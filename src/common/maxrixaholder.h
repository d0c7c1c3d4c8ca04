// Container holders: the part of a host object that holds one named container, its construction
// from saved attributes, its messages, replies and attributes.
#pragma once

#include <stdint.h>

#include "host/host.h"
#include "host/jbox.h"
#include "rixacont.h"

// The start of every holder's record; the holder class's own fields follow it. Owns one count on
// containerObject (never null once constructed) and the outlet (freed with the object by the host).
// bufferIndex stays below the container's number of buffers (clamped after every change of it
// that goes through the holder). Main thread only; the container's own lock guards its content.
typedef struct RixaHolderSt {
  t_jbox header;  // the host box's header (a plain object header for holders that draw nothing)
  rixacont_st *containerObject;  // the held container object
  int32_t bufferIndex;           // 0-based buffer this holder works on
  int32_t embed;                 // saved with the patch: 0 no, 1 yes (data), 2 layout (structure)
  int32_t loading;               // set by the holder class while the host applies saved attributes
  void *outlet;                  // the only outlet; carries every reply
} RixaHolderSt;

// Most values of track data saved with a patch; a larger container saves no content.
#define MAXRIXA_MAX_SAVED_VALUES 32768

// Registers the container class and the track properties; with a class, adds the holder messages
// and the attributes "name", "numbuffers", "bufferindex", "embed" and "content" to it (the class's
// record must begin with RixaHolderSt). Interns the words the glue compares with.
void maxrixa_class_init(t_class *c);

// Construction: holds the container named by the dictionary's saved attributes (else the default
// name, else a new unnamed one), restores buffers, embed mode and content, deletes those saved
// entries so that the host does not apply them again, and creates the outlet. d may be null.
// Returns 1, or 0 when no container could be had (the holder then holds nothing and must not be
// used further).
int maxrixa_init(RixaHolderSt *holder, t_symbol *defaultName, t_dictionary *d);
// Releases the held container (the last holder's release frees it with its tracks).
void maxrixa_delete(RixaHolderSt *holder);
// Switches to the container bound to name (keep: park the old one's data when this holder alone
// holds it); "cannot find Rixa container '%s'" and no change when there is none.
void maxrixa_refer(RixaHolderSt *holder, t_symbol *name, int keep);
// Leaves a named container for a new unnamed one; an unnamed container stays.
void maxrixa_derefer(RixaHolderSt *holder);
// Gives the holder's container a new name (the empty symbol or "<unnamed>": none); a holder that
// shares its container first takes a new empty one. "name %s is already taken" when it is.
void maxrixa_rename(RixaHolderSt *holder, t_symbol *name);
// Runs fn(holder, null, ac, av) at once on the main thread; from any other thread defers it there
// (the atoms copied), as the holder's messages are. For "refer" and the attribute setters, which
// reach the parked-container store and the container's shape (main thread only).
void maxrixa_onMainThread(RixaHolderSt *holder, void (*fn)(RixaHolderSt *, t_symbol *, long, t_atom *),
                          long ac, t_atom *av);
// Refers to name when a container has it, else renames; nothing for a null name.
void maxrixa_refer_or_rename(RixaHolderSt *holder, t_symbol *name);

// Attribute accessors of the holder class. The setters of "name", "numbuffers" and "bufferindex"
// run on the main thread (deferred from other threads, as maxrixa_onMainThread).
t_max_err maxrixa_get_name_attribute(RixaHolderSt *holder, t_object *attr, long *count, t_atom **atoms);
t_max_err maxrixa_set_name_attribute(RixaHolderSt *holder, t_object *attr, long count, t_atom *atoms);
t_max_err maxrixa_get_numbuffers_attribute(RixaHolderSt *holder, t_object *attr, long *count, t_atom **atoms);
t_max_err maxrixa_set_numbuffers_attribute(RixaHolderSt *holder, t_object *attr, long count, t_atom *atoms);
t_max_err maxrixa_get_bufferindex_attribute(RixaHolderSt *holder, t_object *attr, long *count,
                                            t_atom **atoms);
t_max_err maxrixa_set_bufferindex_attribute(RixaHolderSt *holder, t_object *attr, long count, t_atom *atoms);
t_max_err maxrixa_set_embed_attribute(RixaHolderSt *holder, t_object *attr, long count, t_atom *atoms);

// "content": the container as nested atom arrays (see maxrixacontent.h). The getter gives no atoms
// with embed "no" or beyond MAXRIXA_MAX_SAVED_VALUES; its atoms array and the atom-array objects
// in it (nested ones included) belong to the caller, who frees each array with object_free.
t_max_err maxrixa_get_content_attribute(RixaHolderSt *holder, t_object *attr, long *count, t_atom **atoms);
// Restores saved content into the held container (nothing when it has tracks and embed is on,
// with a warning). The atoms and arrays stay the caller's.
t_max_err maxrixa_set_content_attribute(RixaHolderSt *holder, t_object *attr, long count, t_atom *atoms);

// Replies, sent out of the holder's outlet without the container's lock.
void maxrixa_output_name(RixaHolderSt *holder);
void maxrixa_output_numbuffers(RixaHolderSt *holder);
void maxrixa_output_numtracks(RixaHolderSt *holder);

// The "track" message: track id (number from 1, below 1 every track, or a name), sub-message,
// arguments. Runs under the container's exclusive lock; its replies ("track" n ...) are collected
// and sent after the lock is released, and dialogs of "read"/"write" are shown before it is taken.
void _maxrixa_track(RixaHolderSt *holder, t_symbol *s, long count, t_atom *atoms);

// Drag and drop: accepts a dragged file, which the host then sends as "read" with its path.
long _maxrixa_acceptsdrag(RixaHolderSt *holder, t_object *drag, t_object *view);
