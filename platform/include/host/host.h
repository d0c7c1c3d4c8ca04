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

// The magic word in the header of every live object; cleared when the object is freed.
#define OB_MAGIC 0x68cebd9bL

// Header that starts every host object. The stand-in owns what o_host points to.
typedef struct _object {
  struct host_object *o_host;
  long o_magic;  // OB_MAGIC while the object lives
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
  A_DEFLONG = 5,  // argument list entries: defaulted forms
  A_DEFFLOAT = 6,
  A_DEFSYM = 7,
  A_GIMME = 8,      // the whole message as (selector, count, atoms)
  A_CANT = 9,       // not callable from a message; called by name with a C signature
  A_GIMMEBACK = 10  // like A_GIMME, with a return atom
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
// Parses text with the host's rules (ints, floats, symbols, "double-quoted symbols with blanks")
// into atoms. When *av is null the host allocates the array (sysmem; the caller frees), else at most
// *ac atoms are written into it. Sets *ac to the number of atoms.
HOST_API t_max_err atom_setparse(long *ac, t_atom **av, const char *text);
// Writes atoms as text, symbols with blanks double-quoted, floats as the shortest exact form.
// When *text is null the host allocates it (sysmem; the caller frees); *textsize is its size.
HOST_API t_max_err atom_gettext(long ac, const t_atom *av, long *textsize, char **text, long flags);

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
// Logical time of the scheduler in ms: advanced only by the scheduler (tests advance it explicitly).
HOST_API double gettime_forobject(t_object *x);
HOST_API t_atom_long gettime(void);

// ---------------------------------------------------------------------------------------------
// Classes and objects
//
// A class is registered in a namespace (box: objects a patch makes; nobox: objects made by code).
// Objects start with a t_object; object_alloc gives zeroed memory of the class's size.
// Methods are plain functions called with the object first:
//   A_LONG / A_DEFLONG     t_atom_long        A_FLOAT / A_DEFFLOAT  double
//   A_SYM / A_DEFSYM       t_symbol *         (at most 6 typed arguments)
//   A_GIMME                (x, t_symbol *s, long ac, t_atom *av)
//   A_GIMMEBACK            (x, t_symbol *s, long ac, t_atom *av, t_atom *rv) -> t_max_err
//   A_CANT                 any C signature; reached through object_getmethod only
// Constructors take the same argument lists without the object (A_GIMME: (s, ac, av)) and return
// the new object or null; destructors are (x).
// ---------------------------------------------------------------------------------------------

// A function stored in a class or queue; cast to its real signature when stored and called
// (this type converts to and from any function pointer type without a warning).
typedef void (*method)(void);
typedef struct host_class t_class;

#define CLASS_BOX gensym("box")
#define CLASS_NOBOX gensym("nobox")

// New class; the argument type list ends with 0. Not usable until class_register.
HOST_API t_class *class_new(const char *name, method mnew, method mfree, long size, method mmenu, int type,
                            ...);
// Adds a method by message name; the argument type list ends with 0 (A_NOTHING).
HOST_API t_max_err class_addmethod(t_class *c, method m, const char *name, ...);
// Registers the class under its name; fails with an error when the namespace has that name already.
HOST_API t_max_err class_register(t_symbol *name_space, t_class *c);
// Frees a class that was never registered.
HOST_API t_max_err class_free(t_class *c);
HOST_API t_class *class_findbyname(t_symbol *name_space, t_symbol *classname);
HOST_API t_symbol *class_nameget(t_class *c);

// Zeroed object of the class with its header filled in; null on failure. Called by constructors.
HOST_API void *object_alloc(t_class *c);
// Makes an object by class name, calling its constructor with the atoms converted to its argument
// list. Null (and an error on the console) for an unknown class or a failing constructor.
HOST_API void *object_new_typed(t_symbol *name_space, t_symbol *classname, long ac, t_atom *av);
// Frees an object: tells attached clients "free", stops its clocks, queue elements and deferred
// tasks, runs its destructor, cuts its connections, bindings and attachments. Non-objects are ignored.
HOST_API t_max_err object_free(void *x);
// Class name of a live object, null for anything else.
HOST_API t_symbol *object_classname(void *x);
HOST_API t_class *object_class(void *x);
// 1 when x is a live object (of the named class), 0 otherwise; safe on any pointer.
HOST_API long object_isvalid(void *x);
HOST_API long object_classname_compare(void *x, t_symbol *classname);
// The method registered under the name, or null.
HOST_API method object_getmethod(void *x, t_symbol *s);

// Sends a message to the object's left inlet with the host's conversions: an int reaches a float
// method and a float an int one; "list" and "anything" catch the rest; a message named like an
// attribute sets it. Returns MAX_ERR_NONE when something answered; otherwise posts "doesn't
// understand" (or why the arguments are bad) and returns MAX_ERR_GENERIC. rv receives the result
// of an A_GIMMEBACK method and may be null.
HOST_API t_max_err object_method_typed(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
// The same for any inlet: 0 is the left inlet.
HOST_API t_max_err inlet_typedmess(void *x, long inlet, t_symbol *s, long ac, t_atom *av);

// ---------------------------------------------------------------------------------------------
// Inlets and outlets
//
// Every object has its left inlet. inlet_new adds an inlet that passes every message on to the
// object with proxy_getinlet telling which inlet it came in; intin/floatin add inlets whose int or
// float calls the method "in<n>" / "ft<n>". Outlets are made right to left: the last one made is
// outlet 0, the leftmost. A message out of an outlet with no connection is handed to the host
// (captured in tests, printed by the runner). Sends nested deeper than 256 are refused with an error.
// ---------------------------------------------------------------------------------------------

typedef struct host_outlet t_outlet;

HOST_API void *inlet_new(void *x, const char *type);
HOST_API void *intin(void *x, short n);
HOST_API void *floatin(void *x, short n);
// The inlet the message being handled came in at (0 outside a message).
HOST_API long proxy_getinlet(t_object *x);

// type is a hint only ("bang", "int", "float", "list", null for anything).
HOST_API void *outlet_new(void *x, const char *type);
HOST_API void *outlet_bang(void *o);
HOST_API void *outlet_int(void *o, t_atom_long n);
HOST_API void *outlet_float(void *o, double f);
HOST_API void *outlet_list(void *o, t_symbol *s, short ac, t_atom *av);
HOST_API void *outlet_anything(void *o, t_symbol *s, short ac, t_atom *av);
// Sends one atom as int, float or symbol message, several as a list (a leading symbol as selector).
HOST_API void *outlet_atoms(void *o, short ac, t_atom *av);

HOST_API long object_getnumoutlets(void *x);
HOST_API long object_getnuminlets(void *x);
// Connects outlet n of src to inlet m of dst (0 is leftmost); connecting twice is refused.
HOST_API t_max_err object_connect(t_object *src, long outlet, t_object *dst, long inlet);
HOST_API t_max_err object_disconnect(t_object *src, long outlet, t_object *dst, long inlet);

// ---------------------------------------------------------------------------------------------
// Attributes
//
// An attribute is stored at an offset in the object (types char, int32, long, float32, float64,
// symbol, atom, object) or served by accessors:
//   getter (x, attr, long *ac, t_atom **av): when *ac and *av are 0 it allocates *av (sysmem)
//   setter (x, attr, long ac, t_atom *av)
// Attributes of the attribute (label, category, order, style, enumvals, save, invisible, default,
// min, max, readonly...) describe it to the inspector and to saving.
// ---------------------------------------------------------------------------------------------

enum {
  ATTR_FLAGS_NONE = 0,
  ATTR_GET_OPAQUE = 0x0001,       // not readable at all from outside
  ATTR_SET_OPAQUE = 0x0002,       // not settable at all from outside
  ATTR_GET_OPAQUE_USER = 0x0100,  // not readable by messages
  ATTR_SET_OPAQUE_USER = 0x0200,  // not settable by messages
  ATTR_SET_DEFER = 0x1000,        // setting runs deferred (front of queue)
  ATTR_SET_DEFER_LOW = 0x2000     // setting runs deferred at low priority
};

#define calcoffset(type, field) ((long)offsetof(type, field))

// New attribute; offset -1 for accessors only. The result is handed to class_addattr.
HOST_API t_object *attr_offset_new(const char *name, t_symbol *type, long flags, method mget, method mset,
                                   long offset);
// An array attribute of at most size elements; the count lives at offset_count (-1: always size).
HOST_API t_object *attr_offset_array_new(const char *name, t_symbol *type, long size, long flags, method mget,
                                         method mset, long offset_count, long offset);
HOST_API t_max_err class_addattr(t_class *c, t_object *attr);
HOST_API t_object *class_attr_get(t_class *c, t_symbol *attrname);
HOST_API t_max_err class_attr_accessors(t_class *c, const char *attrname, method mget, method mset);
HOST_API t_symbol *attr_getname(t_object *attr);
HOST_API t_symbol *attr_gettype(t_object *attr);

// Sets an attribute of an attribute from text (a symbol type takes the whole text, quotes removed).
HOST_API t_max_err class_attr_addattr_parse(t_class *c, const char *attrname, const char *metaname,
                                            t_symbol *type, long flags, const char *text);
HOST_API t_max_err class_attr_addattr_atoms(t_class *c, const char *attrname, const char *metaname,
                                            t_symbol *type, long flags, long ac, t_atom *av);
// Reads an attribute of an attribute; *av is allocated when null (sysmem; the caller frees).
HOST_API t_max_err class_attr_attr_getvalueof(t_class *c, t_symbol *attrname, t_symbol *metaname, long *ac,
                                              t_atom **av);
// Names of the class's attributes in the order they were added; *names is allocated (sysmem).
HOST_API t_max_err class_attr_getnames(t_class *c, long *count, t_symbol ***names);

#define CLASS_ATTR_CHAR(c, name, flags, st, f) \
  class_addattr(c, attr_offset_new(name, gensym("char"), flags, 0, 0, calcoffset(st, f)))
#define CLASS_ATTR_INT32(c, name, flags, st, f) \
  class_addattr(c, attr_offset_new(name, gensym("int32"), flags, 0, 0, calcoffset(st, f)))
#define CLASS_ATTR_LONG(c, name, flags, st, f) \
  class_addattr(c, attr_offset_new(name, gensym("long"), flags, 0, 0, calcoffset(st, f)))
#define CLASS_ATTR_FLOAT(c, name, flags, st, f) \
  class_addattr(c, attr_offset_new(name, gensym("float32"), flags, 0, 0, calcoffset(st, f)))
#define CLASS_ATTR_DOUBLE(c, name, flags, st, f) \
  class_addattr(c, attr_offset_new(name, gensym("float64"), flags, 0, 0, calcoffset(st, f)))
#define CLASS_ATTR_SYM(c, name, flags, st, f) \
  class_addattr(c, attr_offset_new(name, gensym("symbol"), flags, 0, 0, calcoffset(st, f)))
#define CLASS_ATTR_ATOM(c, name, flags, st, f) \
  class_addattr(c, attr_offset_new(name, gensym("atom"), flags, 0, 0, calcoffset(st, f)))
#define CLASS_ATTR_OBJ(c, name, flags, st, f) \
  class_addattr(c, attr_offset_new(name, gensym("object"), flags, 0, 0, calcoffset(st, f)))
#define CLASS_ATTR_ATOM_VARSIZE(c, name, flags, st, f, cnt, size)                                      \
  class_addattr(c, attr_offset_array_new(name, gensym("atom"), size, flags, 0, 0, calcoffset(st, cnt), \
                                         calcoffset(st, f)))
#define CLASS_ATTR_LONG_ARRAY(c, name, flags, st, f, size) \
  class_addattr(c, attr_offset_array_new(name, gensym("long"), size, flags, 0, 0, -1, calcoffset(st, f)))
#define CLASS_ATTR_ACCESSORS(c, name, getter, setter) \
  class_attr_accessors(c, name, (method)(getter), (method)(setter))
#define CLASS_ATTR_LABEL(c, name, flags, text) \
  class_attr_addattr_parse(c, name, "label", gensym("symbol"), flags, text)
#define CLASS_ATTR_CATEGORY(c, name, flags, text) \
  class_attr_addattr_parse(c, name, "category", gensym("symbol"), flags, text)
#define CLASS_ATTR_ORDER(c, name, flags, text) \
  class_attr_addattr_parse(c, name, "order", gensym("long"), flags, text)
#define CLASS_ATTR_STYLE(c, name, flags, text) \
  class_attr_addattr_parse(c, name, "style", gensym("symbol"), flags, text)
#define CLASS_ATTR_STYLE_LABEL(c, name, flags, style, label) \
  (CLASS_ATTR_STYLE(c, name, flags, style), CLASS_ATTR_LABEL(c, name, flags, label))
#define CLASS_ATTR_ENUM(c, name, flags, vals) \
  (CLASS_ATTR_STYLE(c, name, flags, "enum"),  \
   class_attr_addattr_parse(c, name, "enumvals", gensym("atom"), flags, vals))
#define CLASS_ATTR_ENUMINDEX(c, name, flags, vals) \
  (CLASS_ATTR_STYLE(c, name, flags, "enumindex"),  \
   class_attr_addattr_parse(c, name, "enumvals", gensym("atom"), flags, vals))
#define CLASS_ATTR_SAVE(c, name, flags) class_attr_addattr_parse(c, name, "save", gensym("long"), flags, "1")
#define CLASS_ATTR_INVISIBLE(c, name, flags) \
  class_attr_addattr_parse(c, name, "invisible", gensym("long"), flags, "1")
#define CLASS_ATTR_READONLY(c, name, flags) \
  class_attr_addattr_parse(c, name, "readonly", gensym("long"), flags, "1")
#define CLASS_ATTR_DEFAULT(c, name, flags, text) \
  class_attr_addattr_parse(c, name, "default", gensym("atom"), flags, text)
#define CLASS_ATTR_DEFAULT_SAVE(c, name, flags, text) \
  (CLASS_ATTR_DEFAULT(c, name, flags, text), CLASS_ATTR_SAVE(c, name, flags))
#define CLASS_ATTR_FILTER_MIN(c, name, v) class_attr_addattr_parse(c, name, "min", gensym("atom"), 0, #v)
#define CLASS_ATTR_FILTER_MAX(c, name, v) class_attr_addattr_parse(c, name, "max", gensym("atom"), 0, #v)
#define CLASS_ATTR_FILTER_CLIP(c, name, lo, hi) \
  (CLASS_ATTR_FILTER_MIN(c, name, lo), CLASS_ATTR_FILTER_MAX(c, name, hi))

// Reads an attribute; *av is allocated when *ac and *av are 0 (sysmem; the caller frees).
HOST_API t_max_err object_attr_getvalueof(void *x, t_symbol *s, long *ac, t_atom **av);
// Sets an attribute through its setter (or storage), clipped to its min/max, then tells attached
// clients "attr_modified". Deferred when the attribute asks for it.
HOST_API t_max_err object_attr_setvalueof(void *x, t_symbol *s, long ac, t_atom *av);
HOST_API t_atom_long object_attr_getlong(void *x, t_symbol *s);
HOST_API t_atom_float object_attr_getfloat(void *x, t_symbol *s);
HOST_API t_symbol *object_attr_getsym(void *x, t_symbol *s);
HOST_API t_max_err object_attr_setlong(void *x, t_symbol *s, t_atom_long v);
HOST_API t_max_err object_attr_setfloat(void *x, t_symbol *s, t_atom_float v);
HOST_API t_max_err object_attr_setsym(void *x, t_symbol *s, t_symbol *v);
// Greys an attribute out for one object (the inspector's business; values still set).
HOST_API t_max_err object_attr_setdisabled(void *x, t_symbol *s, long disabled);
HOST_API long object_attr_getdisabled(void *x, t_symbol *s);
// Attributes of an attribute for one object: a value set here ("enumvals", "style", "label"...)
// overrides the class's for that object alone; "disabled" is the state above. Reading gives the
// object's value, else the class's; *av is allocated when null (sysmem; the caller frees).
HOST_API t_max_err object_attr_attr_setvalueof(void *x, t_symbol *attrname, t_symbol *metaname, long ac,
                                               t_atom *av);
HOST_API t_max_err object_attr_attr_getvalueof(void *x, t_symbol *attrname, t_symbol *metaname, long *ac,
                                               t_atom **av);
// The same from text, parsed as class_attr_addattr_parse does ("bpf wave " gives two symbols).
HOST_API t_max_err object_attr_addattr_parse(t_object *x, const char *attrname, const char *metaname,
                                             t_symbol *type, long flags, const char *text);

// Number of leading atoms before the first "@name".
HOST_API long attr_args_offset(short ac, t_atom *av);
// Applies "@name value..." arguments as attribute settings; unknown names post an error.
HOST_API void attr_args_process(void *x, short ac, t_atom *av);
// Puts "@name value..." arguments into a dictionary as entries.
HOST_API t_max_err attr_args_dictionary(struct host_dictionary_handle *d, short ac, t_atom *av);
// Applies the dictionary's attribute entries (and those of its "saved_object_attributes").
HOST_API t_max_err attr_dictionary_process(void *x, struct host_dictionary_handle *d);

// ---------------------------------------------------------------------------------------------
// Dictionaries: entries by symbol key in insertion order, each atoms, a string, a dictionary or
// an object. A dictionary owns the dictionaries and objects put into it. Freed with object_free.
// Appending under an existing key replaces that entry.
// ---------------------------------------------------------------------------------------------

typedef struct host_dictionary_handle t_dictionary;

HOST_API t_dictionary *dictionary_new(void);
HOST_API t_max_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long v);
HOST_API t_max_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double v);
HOST_API t_max_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *v);
HOST_API t_max_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *a);
HOST_API t_max_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, long ac, const t_atom *av);
HOST_API t_max_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *s);
HOST_API t_max_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *child);
HOST_API t_max_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *o);
HOST_API t_max_err dictionary_getlong(const t_dictionary *d, t_symbol *key, t_atom_long *v);
HOST_API t_max_err dictionary_getfloat(const t_dictionary *d, t_symbol *key, double *v);
HOST_API t_max_err dictionary_getsym(const t_dictionary *d, t_symbol *key, t_symbol **v);
HOST_API t_max_err dictionary_getatom(const t_dictionary *d, t_symbol *key, t_atom *a);
// Borrowed view of an entry's atoms, valid until the entry changes.
HOST_API t_max_err dictionary_getatoms(const t_dictionary *d, t_symbol *key, long *ac, t_atom **av);
HOST_API t_max_err dictionary_getstring(const t_dictionary *d, t_symbol *key, const char **s);
HOST_API t_max_err dictionary_getdictionary(const t_dictionary *d, t_symbol *key, t_object **child);
HOST_API t_max_err dictionary_getobject(const t_dictionary *d, t_symbol *key, t_object **o);
HOST_API long dictionary_hasentry(const t_dictionary *d, t_symbol *key);
HOST_API long dictionary_entryisdictionary(const t_dictionary *d, t_symbol *key);
HOST_API t_atom_long dictionary_getentrycount(const t_dictionary *d);
// Keys in order; free them with dictionary_freekeys.
HOST_API t_max_err dictionary_getkeys(const t_dictionary *d, long *numkeys, t_symbol ***keys);
HOST_API void dictionary_freekeys(t_dictionary *d, long numkeys, t_symbol **keys);
// Removes an entry, freeing what it owns; chuck removes it without freeing an owned object.
HOST_API t_max_err dictionary_deleteentry(t_dictionary *d, t_symbol *key);
HOST_API t_max_err dictionary_chuckentry(t_dictionary *d, t_symbol *key);
HOST_API t_max_err dictionary_clear(t_dictionary *d);

// ---------------------------------------------------------------------------------------------
// Linked lists of pointers, locked inside. By flag the list frees its items when they are deleted
// or the list is freed: OBJ_FLAG_REF (default) never, OBJ_FLAG_OBJ with object_free, OBJ_FLAG_MEMORY
// with sysmem_freeptr. Freed with object_free.
// ---------------------------------------------------------------------------------------------

typedef struct host_linklist_handle t_linklist;
enum { OBJ_FLAG_OBJ = 0, OBJ_FLAG_REF = 1, OBJ_FLAG_DATA = 2, OBJ_FLAG_MEMORY = 4 };

HOST_API t_linklist *linklist_new(void);
HOST_API void linklist_flags(t_linklist *ll, long flags);
HOST_API t_atom_long linklist_append(t_linklist *ll, void *o);  // index, -1 on failure
HOST_API t_atom_long linklist_insertindex(t_linklist *ll, void *o, long index);
HOST_API void *linklist_getindex(t_linklist *ll, long index);
HOST_API t_atom_long linklist_getsize(t_linklist *ll);
HOST_API t_atom_long linklist_objptr2index(t_linklist *ll, void *p);    // -1 when absent
HOST_API void *linklist_chuckindex(t_linklist *ll, long index);         // removed item, not freed
HOST_API long linklist_chuckobject(t_linklist *ll, void *o);            // 1 when removed
HOST_API t_atom_long linklist_deleteindex(t_linklist *ll, long index);  // frees by flag
HOST_API void linklist_clear(t_linklist *ll);                           // frees by flag
// Calls fun(item, arg) for every item, on a copy of the list taken under its lock.
HOST_API void linklist_funall(t_linklist *ll, method fun, void *arg);
// First item for which cmp(item, arg) is non-zero: its index, or -1; *found gets the item.
HOST_API t_atom_long linklist_findfirst(t_linklist *ll, void **found, long (*cmp)(void *, void *), void *arg);

// ---------------------------------------------------------------------------------------------
// Atom arrays: a growable list of atoms as an object. Freed with object_free.
// ---------------------------------------------------------------------------------------------

typedef struct host_atomarray_handle t_atomarray;

HOST_API t_atomarray *atomarray_new(long ac, const t_atom *av);
HOST_API t_max_err atomarray_setatoms(t_atomarray *x, long ac, const t_atom *av);
// Borrowed view, valid until the array changes.
HOST_API t_max_err atomarray_getatoms(t_atomarray *x, long *ac, t_atom **av);
// Allocated copy (sysmem; the caller frees).
HOST_API t_max_err atomarray_copyatoms(t_atomarray *x, long *ac, t_atom **av);
HOST_API t_atom_long atomarray_getsize(t_atomarray *x);
HOST_API t_max_err atomarray_getindex(t_atomarray *x, long index, t_atom *av);
HOST_API void atomarray_appendatom(t_atomarray *x, const t_atom *a);
HOST_API void atomarray_appendatoms(t_atomarray *x, long ac, const t_atom *av);
HOST_API void atomarray_clear(t_atomarray *x);
HOST_API t_atomarray *atomarray_duplicate(t_atomarray *x);

// ---------------------------------------------------------------------------------------------
// Global binding, attachment and notification
//
// A client's "notify" method (A_CANT) is called as
//   t_max_err notify(t_object *x, t_symbol *s, t_symbol *msg, void *sender, void *data)
// Binding an object to a name puts it into the symbol's s_thing and tells the name's referencing
// clients "globalsymbol_binding" (after the slot is set); unbinding tells them
// "globalsymbol_unbinding" (while the slot still holds the object), then empties the slot.
// For these notices s is the name's symbol and sender the bound object.
// ---------------------------------------------------------------------------------------------

// Registers x (unless null) for the name's notices; returns the object bound there when it is a live object
// of the class (any class when classname is null), else null.
HOST_API void *globalsymbol_reference(t_object *x, const char *name, const char *classname);
HOST_API void globalsymbol_dereference(t_object *x, const char *name, const char *classname);
HOST_API t_max_err globalsymbol_bind(t_object *x, const char *name, long flags);
HOST_API void globalsymbol_unbind(t_object *x, const char *name, long flags);

// Attaches client to server: the client then gets every object_notify of the server (s is the
// server's class name), and "free" when the server goes away. Refused (MAX_ERR_INVALID_PTR) for a
// server that is no longer alive or is being freed.
HOST_API t_max_err object_attach_byptr(void *client, void *server);
HOST_API t_max_err object_detach_byptr(void *client, void *server);
HOST_API t_max_err object_notify(void *server, t_symbol *msg, void *data);

// ---------------------------------------------------------------------------------------------
// Threads, deferral, clocks and queue elements
//
// The main thread runs messages, deferred tasks and queue elements; the scheduler thread runs clocks.
// Deferred functions are called as fn(ob, s, ac, av) with a copy of the atoms; clock and queue
// element functions as fn(obj). Freeing an object cancels the tasks, clocks and queue elements of it.
// ---------------------------------------------------------------------------------------------

HOST_API long systhread_ismainthread(void);
HOST_API long systhread_istimerthread(void);

// This thread's slot of a name: thread-local storage kept by the host, so that every module's copy
// of a library finds the same per-thread record. A slot starts null and stays at its address for
// the thread's life; a value left in it when the thread ends is freed with sysmem_freeptr.
HOST_API void **systhread_slot(t_symbol *name);

// Queues at the front of the main thread's queue.
HOST_API void *defer(void *ob, method fn, t_symbol *s, short ac, t_atom *av);
// Queues at the back of the main thread's queue.
HOST_API void *defer_low(void *ob, method fn, t_symbol *s, short ac, t_atom *av);
// Runs at once on the main thread; queues at the back from any other thread.
HOST_API void *defer_medium(void *ob, method fn, t_symbol *s, short ac, t_atom *av);

typedef struct host_clock_handle t_clock;
HOST_API t_clock *clock_new(void *obj, method fn);
HOST_API void clock_delay(t_clock *c, t_atom_long ms);
HOST_API void clock_fdelay(t_clock *c, double ms);
HOST_API void clock_unset(t_clock *c);
HOST_API void clock_free(t_clock *c);

typedef struct host_qelem_handle t_qelem;
HOST_API t_qelem *qelem_new(void *obj, method fn);
HOST_API void qelem_set(t_qelem *q);    // once at the back of the main queue until it runs
HOST_API void qelem_front(t_qelem *q);  // once at the front
HOST_API void qelem_unset(t_qelem *q);
HOST_API void qelem_free(t_qelem *q);

// Idle tasks: called on the main thread each time the main loop has emptied its queue, and again
// while one answers non-zero (it did work); a module with its own message queue (the editors'
// toolkit) pumps it here. Installed for the life of the process.
typedef long (*idletask_fn)(void *arg);
HOST_API void idletask_install(idletask_fn fn, void *arg);

// Re-entrant critical regions; a null region is the host's global one. tryenter gives
// MAX_ERR_NONE when entered, MAX_ERR_GENERIC when another thread holds it.
typedef struct host_critical *t_critical;
HOST_API void critical_new(t_critical *x);
HOST_API void critical_enter(t_critical x);
HOST_API t_max_err critical_tryenter(t_critical x);
HOST_API void critical_exit(t_critical x);
HOST_API void critical_free(t_critical x);

// ---------------------------------------------------------------------------------------------
// Files: the search path (numbered folders), the default folder, and dialogs. Paths are at most
// MAX_PATH_CHARS bytes with the terminator. In this headless host a dialog takes the answer given
// in advance by the runner or a test, or is cancelled.
// ---------------------------------------------------------------------------------------------

#define MAX_PATH_CHARS 1024
#define MAX_FILENAME_CHARS 512
typedef uint32_t t_fourcc;

// Adds a folder at the end of the search path; its path id (an existing folder keeps its id).
HOST_API short path_addsearchfolder(const char *folder);
HOST_API void path_clearsearchpath(void);
HOST_API short path_getdefault(void);
HOST_API void path_setdefault(short path, short recursive);
// Path id of a folder, registered when new (not searched); 0 for a bad folder.
HOST_API short path_fromfolder(const char *folder);
// Splits a full path into the path id of its folder and its file name; 0 on success.
HOST_API short path_frompathname(const char *pathname, short *path, char *filename);
// Looks a file name up: an absolute path as it is, else the default folder, then the search path
// in order. 0 when found, with its folder's id in *outvol and *outtype 0.
HOST_API short locatefile_extended(char *name, short *outvol, t_fourcc *outtype, const t_fourcc *filetypelist,
                                   short numtypes);
// Full path of a file in a folder; 0 on success (the file must exist for toabsolutesystempath).
HOST_API short path_toabsolutesystempath(short path, const char *filename, char *outpath);
HOST_API short path_topotentialname(short path, const char *filename, char *outpath, short check);

HOST_API void open_promptset(const char *prompt);
HOST_API void saveas_promptset(const char *prompt);
// 0 when a file was chosen: its name in name, its folder's id in *volptr; non-zero when cancelled.
HOST_API short open_dialog(char *name, short *volptr, t_fourcc *typeptr, t_fourcc *types, short ntypes);
// name holds the default name on entry and the chosen one on return; 0 when chosen.
HOST_API short saveasdialog_extended(char *name, short *volptr, t_fourcc *typeptr, t_fourcc *types,
                                     short ntypes);

// ---------------------------------------------------------------------------------------------
// Modules: a module is a shared library exporting "ext_main"; the host calls it once, when it
// first loads the module. Module shared libraries stay loaded until the process ends.
// ---------------------------------------------------------------------------------------------

typedef void (*host_ext_main)(void *r);

// Loads a module and calls its entry point; loading the same file again does nothing.
// MAX_ERR_NONE on success, else an error on the console.
HOST_API t_max_err module_load(const char *path);
// Folder searched for "<class name>.so" (a trailing '~' dropped) when an object of an unknown class
// is asked for by name.
HOST_API void module_setfolder(const char *folder);

// ---------------------------------------------------------------------------------------------
// Audio: signal objects, the DSP chain and perform routines, buffer~ records
//
// A signal class calls class_dspinit before registering; its objects begin with a t_pxobject,
// call dsp_setup in their constructor and dsp_free first in their destructor, and make signal
// outlets with outlet_new(x, "signal"). When audio starts, and whenever a signal connection changes
// while it runs, the host rebuilds the chain on the calling thread: it calls every signal
// object's "dsp" method (A_CANT), in the order of the signal connections, as
//   void dsp(t_object *x, t_signal **sp, short *count)
// with sp holding one signal per signal inlet, then one per signal outlet, and count[i] non-zero
// when that inlet or outlet is connected. The method adds its perform routines with dsp_add. The
// audio thread never runs the chain while it is being rebuilt, so a "dsp" method may reallocate
// what its perform routine reads. Signal vectors belong to the chain and live until the next
// rebuild. Samples are 32-bit floats.
// ---------------------------------------------------------------------------------------------

typedef float t_sample;
typedef intptr_t t_int;

// Header of every signal object. z_disabled is set by the host or the object itself; a perform
// routine that finds it non-zero returns without touching its vectors.
typedef struct _pxobject {
  t_object z_ob;
  long z_in;        // number of signal inlets (dsp_setup)
  long z_disabled;  // read by perform routines on the audio thread
} t_pxobject;

// One signal vector of the chain being built.
typedef struct _signal {
  long s_n;         // samples per block (the vector size)
  t_sample *s_vec;  // owned by the chain
  double s_sr;      // sample rate, Hz
} t_signal;

// A perform routine: w[1]..w[n] are the arguments given to dsp_add; returns w + n + 1.
typedef t_int *(*t_perfroutine)(t_int *w);

// Marks a class as a signal class; call before class_register.
HOST_API void class_dspinit(t_class *c);
// Makes x a signal object with nsignals signal inlets (the left inlet counts as the first).
HOST_API void dsp_setup(t_pxobject *x, long nsignals);
// Takes x out of the chain (rebuilding it when audio runs); after it, no perform routine of x runs.
HOST_API void dsp_free(t_pxobject *x);
// Appends a perform routine with n pointer-sized arguments; only inside a "dsp" method.
HOST_API void dsp_add(t_perfroutine f, int n, ...);
HOST_API void dsp_addv(t_perfroutine f, int n, t_int *args);
// The audio settings: sample rate (Hz) and vector size of the running or last audio; 1 when on.
HOST_API double sys_getsr(void);
HOST_API long sys_getblksize(void);
HOST_API long sys_getdspstate(void);
// 1 on the host's audio thread.
HOST_API long systhread_isaudiothread(void);

// The record of a buffer~ object: named sample memory that signal objects read on the audio thread.
// Samples are interleaved by channel. A reader brackets every access with buffer_enteruse and
// buffer_leaveuse and touches b_samples, b_frames, b_nchans, b_sr and b_msr only when enteruse
// returned non-zero (valid). A writer (reading a file, freeing) clears b_valid, waits until
// b_inuse is 0, changes the samples and sets b_valid again, so a reader never sees a freed or
// half-written sample array. b_name changes on the main thread only.
typedef struct _buffer {
  t_object b_obj;
  t_symbol *b_name;     // bound name; null for an unnamed buffer
  t_sample *b_samples;  // b_frames * b_nchans samples, owned by the buffer
  long b_frames;
  long b_nchans;
  double b_sr;            // sample rate of the samples, Hz
  double b_msr;           // samples per millisecond
  int32_t b_valid;        // atomic: 1 while the samples may be read
  int32_t b_inuse;        // atomic: readers inside their bracket
  t_atom_long b_modtime;  // atomic: host time (gettime) of the last edit of the samples in place; 0 before
} t_buffer;

// Enters the reading bracket; returns 1 when the samples may be read. Call buffer_leaveuse in any case.
// The host remembers which thread holds which brackets: a "read" into the buffer on a thread that
// holds one of its brackets is refused, as waiting for the readers would wait for itself.
HOST_API long buffer_enteruse(t_buffer *b);
HOST_API void buffer_leaveuse(t_buffer *b);
// After samples were written in place (not by the buffer~ itself): stamps b_modtime with the host's
// time and tells the buffer~'s name's referencers "buffer_modified", at once, on the calling
// thread, so that every view and player of the sound hears of the edit whoever made it. Call it
// outside the reading bracket.
HOST_API void buffer_setdirty(t_buffer *b);

// Box classes of the host:
//   buffer~ [name] [channels]   "read <file>" (any sound file, the buffer keeps its channel count),
//                               "set <name>"; tells the name's referencers "buffer_modified"
//                               after a read and at buffer_setdirty
//   polybuffer <name>           members "<name>.1", "<name>.2"... as buffer~ objects; attribute
//                               "count" (read-only); "append <file>", "clear"; tells the name's
//                               referencers "count_changed" and, when freed, "polybuffer_free"
