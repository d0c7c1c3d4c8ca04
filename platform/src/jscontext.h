// The JavaScript context record over Duktape, shared by the extension interface and the js object.
#pragma once

#include <duktape.h>

#include <deque>
#include <string>

#include "host/jsext.h"

// What the trampoline of one native defined in a context calls; the function's magic number is
// the entry's index in its context.
struct JsNativeEntry {
  std::string name;
  t_jsnative fn = nullptr;  // function, method or constructor
  t_jsaccessor get = nullptr;
  t_jsaccessor set = nullptr;
  t_jsfinalizer finalize = nullptr;
  long id = 0;
  void *data = nullptr;
  long cls = -1;  // entry index of the class's constructor for class members, else -1
};

// One JavaScript context. Owns its Duktape heap and the native entries, which outlive the heap's
// finalisers; entry 0 runs nothing (magic 0 is also what non-native activations report). Main
// thread only: one heap is never entered by two threads, and it has no coroutines (Duktape
// threads): everything runs on the heap's own thread.
struct host_jscontext {
  duk_context *duk = nullptr;
  t_object *owner = nullptr;
  std::deque<JsNativeEntry> natives;  // addresses stay put as it grows
  std::string elementText;            // text of the last string element read
  char error[256] = {0};              // message of the error the failing native throws
  bool hasError = false;
};

namespace hostjs {

// A context with a fresh heap, owned by owner; null when no heap can be made.
t_jscontext *contextNew(t_object *owner);
// Ends the heap (running every pending finaliser), then frees the record.
void contextFree(t_jscontext *cx);
// Calls the "jsextension" method of every class that has one, in class-name order.
void callExtensions(t_jscontext *cx);

// Runs f(ctx) as a protected call with no arguments and one result left on the stack (the value f
// returned, undefined, or the error), or nothing at all when the stack cannot grow. f must hold
// only trivially destructible locals: a Duktape error leaves it by a long jump. True when f
// finished without an error.
template <class F>
bool protectedCall(duk_context *ctx, F &f) {
  if (!duk_check_stack(ctx, 8)) return false;
  struct Thunk {
    static duk_ret_t run(duk_context *c, void *udata) { return (*static_cast<F *>(udata))(c); }
  };
  return duk_safe_call(ctx, &Thunk::run, &f, 0, 1) == DUK_EXEC_SUCCESS;
}

// Runs f as protectedCall does and drops whatever it left (nothing when the stack could not grow),
// so that the caller's stack is as it was. True when f finished without an error.
template <class F>
bool protectedRun(duk_context *ctx, F &f) {
  duk_idx_t top = duk_get_top(ctx);
  bool ok = protectedCall(ctx, f);
  duk_set_top(ctx, top);
  return ok;
}

// The value at idx as natives see it; strings are borrowed from the stack. Never throws.
t_jsvalue readValue(duk_context *ctx, duk_idx_t idx);

}  // namespace hostjs
