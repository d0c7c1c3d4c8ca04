// The host call surface: what the stand-in host offers to modules and libraries, by facility.
//
// The stand-in plays the part of the real host process on machines that have none: one symbol
// table, one class registry, one console, shared by every module loaded into the process.
// Records stay private to the stand-in behind handles; only atoms and symbols are open records,
// because modules build and read them directly.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(HOST_BUILDING_PLATFORM)
#define HOST_API extern "C" __attribute__((visibility("default")))
#else
#define HOST_API extern "C"
#endif

// Marks a module's entry point so that the loader can find it in the module's shared library.
#define HOST_EXPORT extern "C" __attribute__((visibility("default")))

// ---------------------------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------------------------

typedef int64_t t_atom_long;
typedef double t_atom_float;
typedef long t_max_err;  // 0 success, non-zero failure

enum { MAX_ERR_NONE = 0, MAX_ERR_GENERIC = -1, MAX_ERR_INVALID_PTR = -2 };

struct host_object;  // the stand-in's private record of an object

// Header that starts every host object. The stand-in owns what o_host points to.
typedef struct _object {
  struct host_object *o_host;
} t_object;

// An interned name. Symbols live as long as the process; equal text means the same pointer.
// s_thing is the object bound to the name, if any (global binding).
typedef struct _symbol {
  const char *s_name;
  t_object *s_thing;
} t_symbol;

// Atom type codes. The first five are also the key types of the container's hash table.
enum e_atomtype {
  A_NOTHING = 0,
  A_LONG = 1,
  A_FLOAT = 2,
  A_SYM = 3,
  A_OBJ = 4,
  A_DEFLONG = 5,   // argument list entries: defaulted forms
  A_DEFFLOAT = 6,
  A_DEFSYM = 7,
  A_GIMME = 8,     // the whole message as (selector, count, atoms)
  A_CANT = 9,      // not callable from a message; called by name with a C signature
  A_GIMMEBACK = 10 // like A_GIMME, with a return atom
};

typedef union word {
  t_atom_long w_long;
  t_atom_float w_float;
  t_symbol *w_sym;
  t_object *w_obj;
} t_word;

typedef struct atom {
  short a_type;
  t_word a_w;
} t_atom;

// ---------------------------------------------------------------------------------------------
// Memory: plain heap blocks. sysmem_newptr returns null on failure; the caller frees.
// ---------------------------------------------------------------------------------------------

HOST_API void *sysmem_newptr(long size);
HOST_API void *sysmem_newptrclear(long size);
HOST_API void *sysmem_resizeptr(void *ptr, long newsize);
HOST_API void sysmem_freeptr(void *ptr);
HOST_API void sysmem_copyptr(const void *src, void *dst, long bytes);

// ---------------------------------------------------------------------------------------------
// Symbols
// ---------------------------------------------------------------------------------------------

// Interns text (null counts as ""); never fails, never frees. Thread-safe.
HOST_API t_symbol *gensym(const char *s);

// ---------------------------------------------------------------------------------------------
// Atoms
// ---------------------------------------------------------------------------------------------

HOST_API t_max_err atom_setlong(t_atom *a, t_atom_long b);
HOST_API t_max_err atom_setfloat(t_atom *a, double b);
HOST_API t_max_err atom_setsym(t_atom *a, t_symbol *b);
HOST_API t_max_err atom_setobj(t_atom *a, void *b);
HOST_API long atom_gettype(const t_atom *a);
// Getters convert between long and float; a symbol or object reads as 0 and vice versa as null.
HOST_API t_atom_long atom_getlong(const t_atom *a);
HOST_API t_atom_float atom_getfloat(const t_atom *a);
HOST_API t_symbol *atom_getsym(const t_atom *a);  // the empty symbol for non-symbols, as the host does
HOST_API void *atom_getobj(const t_atom *a);

// ---------------------------------------------------------------------------------------------
// Console. Lines are single; callable from any thread. post is information, error and warning
// are marked as such. The object forms prefix the line with the object's class name.
// ---------------------------------------------------------------------------------------------

HOST_API void post(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
HOST_API void error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
HOST_API void warning(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
HOST_API void object_post(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
HOST_API void object_error(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
HOST_API void object_warn(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// ---------------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------------

// Milliseconds of the system timer. Monotonic; tests may drive it (see host/testing.h).
HOST_API double systimer_gettime(void);
// Logical time of the scheduler in ms, advanced by the scheduler (tests advance it explicitly).
HOST_API double gettime_forobject(t_object *x);
