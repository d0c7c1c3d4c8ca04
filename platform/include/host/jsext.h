// The js object's extension interface: what a module uses to define JavaScript classes and
// functions in the contexts of the host's js objects.
//
// A module takes part by registering a class (any namespace) with a method "jsextension" of type
// A_CANT, called as
//   void jsextension(t_object *self, t_jscontext *cx, t_jsobject *global)
// once for every JavaScript context a js object creates, before the script runs; self is a fresh
// instance of the module's class, freed after the call. Everything here runs on the host's main
// thread, where js objects run their scripts. No call here throws or jumps: failures are results.
#pragma once

#include "host/host.h"

// ---------------------------------------------------------------------------------------------
// Handles and values
// ---------------------------------------------------------------------------------------------

/// One JavaScript context of one js object; owned by the js object.
typedef struct host_jscontext t_jscontext;
/// A JavaScript object; the handle stays valid while the script can reach the object (a call's
/// arguments and `this` for the length of the call, a class's prototype for the context's life).
typedef struct host_jsobject t_jsobject;
/// The call a native is running; valid until the native returns.
typedef struct host_jscall t_jscall;

/// Kinds of JavaScript values as natives see them. A number that is whole and fits 32 bits is an
/// integer, any other number a double. JSEXT_OTHER covers values of no kind here (symbols).
enum e_jstype {
  JSEXT_UNDEFINED = 0,
  JSEXT_NULL = 1,
  JSEXT_BOOLEAN = 2,
  JSEXT_INTEGER = 3,
  JSEXT_DOUBLE = 4,
  JSEXT_STRING = 5,
  JSEXT_OBJECT = 6,  // arrays and functions included
  JSEXT_OTHER = 7
};

/// A JavaScript value read by or handed to a native. A string's text is UTF-8 and borrowed: see
/// the call that produced it for how long it lives; strings handed in are copied.
typedef struct jsvalue {
  short type;  // e_jstype
  union {
    long b;           // JSEXT_BOOLEAN: 0 or 1
    int32_t i;        // JSEXT_INTEGER
    double d;         // JSEXT_DOUBLE
    const char *s;    // JSEXT_STRING
    t_jsobject *o;    // JSEXT_OBJECT
  } v;
} t_jsvalue;

// ---------------------------------------------------------------------------------------------
// Natives and their tables
// ---------------------------------------------------------------------------------------------

/// A function, method or constructor. Returns 1, or 0 to throw a JavaScript error: the message
/// set with jsext_error, else a generic one naming the function. Contexts offer scripts no
/// coroutines (Duktape.Thread), so natives and finalisers always run on the context's own thread.
typedef long (*t_jsnative)(t_jscontext *cx, t_jscall *call);
/// A property accessor: the getter fills *value (undefined when left alone), the setter reads it.
/// self is null when `this` is not an object. Returns 1, or 0 to throw as a native does.
typedef long (*t_jsaccessor)(t_jscontext *cx, t_jsobject *self, long id, t_jsvalue *value);
/// Runs when an object of a class (its prototype included) is collected or its context ends.
typedef void (*t_jsfinalizer)(t_jscontext *cx, t_jsobject *self);

/// Property flags.
enum { JSEXT_PROP_ENUMERATE = 1, JSEXT_PROP_READONLY = 2, JSEXT_PROP_PERMANENT = 4 };
/// Class flags.
enum { JSEXT_CLASS_PRIVATE = 1 };

/// A property served by accessors; a table ends with an entry whose name is null. A property
/// without a setter (or with JSEXT_PROP_READONLY) refuses writes as the engine does.
typedef struct jsproperty {
  const char *name;
  long id;  // handed to the accessors
  long flags;
  t_jsaccessor get;
  t_jsaccessor set;
} t_jsproperty;

/// A function; a table ends with an entry whose name is null.
typedef struct jsfunction {
  const char *name;
  t_jsnative fn;
  long nargs;  // the function's declared length
  long flags;  // none yet: 0
  void *data;  // handed back by jsext_calldata
} t_jsfunction;

/// A class: a constructor function of that name whose `prototype` carries the properties and
/// methods. The constructor native runs on the new instance (jsext_this); `new` is optional.
typedef struct jsclass {
  const char *name;
  long flags;  // JSEXT_CLASS_PRIVATE
  t_jsnative construct;
  long nargs;
  t_jsfinalizer finalize;  // may be null
} t_jsclass;

// ---------------------------------------------------------------------------------------------
// Defining. The tables are copied: they need not outlive the call.
// ---------------------------------------------------------------------------------------------

/// Defines the class as a property of target (usually the global object). Returns its prototype,
/// or null when nothing could be defined.
HOST_API t_jsobject *jsext_defineclass(t_jscontext *cx, t_jsobject *target, const t_jsclass *cls,
                                       const t_jsproperty *properties, const t_jsfunction *methods);
/// Defines the functions as properties of target; 1, or 0 when one could not be defined.
HOST_API long jsext_definefunctions(t_jscontext *cx, t_jsobject *target, const t_jsfunction *functions);

// ---------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------

/// The object's prototype, or null.
HOST_API t_jsobject *jsext_getprototype(t_jscontext *cx, t_jsobject *obj);
/// Private data of the object itself (never inherited from its prototype); null when none. The
/// data is the caller's: the context never frees it (a finaliser does). Data belongs to the class
/// whose native attached it (a class's prototype: to that class): the natives of another class
/// see none, so a method called on a foreign object never reads that object's data as its own.
HOST_API void *jsext_getprivate(t_jscontext *cx, t_jsobject *obj);
/// Attaches private data to the object (null detaches). 1, or 0 when the object takes none or
/// its data belongs to another class.
HOST_API long jsext_setprivate(t_jscontext *cx, t_jsobject *obj, void *data);
/// 1 when the object is an array.
HOST_API long jsext_isarray(t_jscontext *cx, t_jsobject *obj);
/// Number of elements of an array; -1 for anything else.
HOST_API long jsext_arraylength(t_jscontext *cx, t_jsobject *obj);
/// Reads element index of an array into *value: 1, or 0 (with *value undefined) when it cannot be
/// read. A string element's text lives until the next element read in the context; an object
/// element's handle while the array holds it.
HOST_API long jsext_getelement(t_jscontext *cx, t_jsobject *obj, long index, t_jsvalue *value);

// ---------------------------------------------------------------------------------------------
// The running call
// ---------------------------------------------------------------------------------------------

HOST_API long jsext_argc(t_jscall *call);
/// Argument index (undefined past the last); a string argument's text lives for the call.
HOST_API t_jsvalue jsext_arg(t_jscall *call, long index);
/// `this` of the call, the new instance for a constructor; null when it is not an object.
HOST_API t_jsobject *jsext_this(t_jscall *call);
/// The data word of the function's table entry (null for constructors).
HOST_API void *jsext_calldata(t_jscall *call);
/// The name the function was defined under.
HOST_API const char *jsext_callname(t_jscall *call);
/// Sets the call's result (copied; undefined when never set). 1, or 0 when out of memory.
HOST_API long jsext_return(t_jscall *call, const t_jsvalue *value);

// ---------------------------------------------------------------------------------------------
// Errors and owner
// ---------------------------------------------------------------------------------------------

/// Sets the message of the error that the native about to return 0 throws (one line, cut to 255
/// bytes).
HOST_API void jsext_error(t_jscontext *cx, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/// The js object whose context this is.
HOST_API t_object *jsext_owner(t_jscontext *cx);
