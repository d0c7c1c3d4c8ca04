// The js object: runs a script from the search path, calling its functions on messages, with extensions per
// context.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/jsext.h"
#include "jscontext.h"
#include "object_internal.h"

namespace {

constexpr long kMaxPorts = 128;                  // inlets or outlets a script may ask for
constexpr long long kMaxScriptBytes = 16 << 20;  // larger files are refused, not read

// What a js object holds besides its header. Main thread only: scripts run nowhere else.
struct JsState {
  std::string file;             // the script's name as given
  std::vector<t_atom> args;     // box arguments after the name (jsarguments)
  std::vector<void *> outlets;  // index 0 is the leftmost
  std::string pending;          // posted text not yet ended by a newline
  t_jscontext *cx = nullptr;    // null while no script is loaded
  int depth = 0;                // nesting of script calls (a script may cause messages to itself)
};

// One js object. Owns its state and, through it, the JavaScript context.
struct t_jsbox {
  t_object ob;
  JsState *state;
};

t_class *s_js_class = nullptr;

// Globals every script sees besides `post` and `outlet`: Max's helpers and the engine's collector.
const char *const kPrelude = R"JS(
(function (g) {
  var nativePost = g.__jsbox_post, nativeOutlet = g.__jsbox_outlet;
  delete g.__jsbox_post;
  delete g.__jsbox_outlet;
  g.post = function () {
    var s = '';
    for (var i = 0; i < arguments.length; i++) s += (i ? ' ' : '') + String(arguments[i]);
    nativePost(s);
  };
  function atom(v) {
    if (typeof v === 'number' || typeof v === 'string') return v;
    if (typeof v === 'boolean') return v ? 1 : 0;
    return String(v);
  }
  function flatten(v, atoms, depth) {
    if (Array.isArray(v) && depth < 32) for (var j = 0; j < v.length; j++) flatten(v[j], atoms, depth + 1);
    else atoms.push(atom(v));
  }
  g.outlet = function (n) {
    var atoms = [];
    for (var i = 1; i < arguments.length; i++) flatten(arguments[i], atoms, 0);
    nativeOutlet(n, atoms);
  };
  g.arrayfromargs = function () {
    var out = [];
    for (var i = 0; i < arguments.length; i++) {
      var a = arguments[i];
      if (Array.isArray(a) || Object.prototype.toString.call(a) === '[object Arguments]')
        for (var j = 0; j < a.length; j++) out.push(a[j]);
      else out.push(a);
    }
    return out;
  };
  g.gc = function () { Duktape.gc(); };
  g.inlets = 1;
  g.outlets = 1;
  g.inlet = 0;
  g.messagename = '';
})(this);
)JS";

JsState *stateOf(t_jscontext *cx) {
  auto *x = reinterpret_cast<t_jsbox *>(jsext_owner(cx));
  return x ? x->state : nullptr;
}

// Sends every complete line of the pending text to the console; with all, the rest as well.
void flushPosts(JsState *s, bool all) {
  size_t start = 0, nl;
  while ((nl = s->pending.find('\n', start)) != std::string::npos) {
    post("%s", s->pending.substr(start, nl - start).c_str());
    start = nl + 1;
  }
  s->pending.erase(0, start);
  if (all && !s->pending.empty()) {
    post("%s", s->pending.c_str());
    s->pending.clear();
  }
}

long native_post(t_jscontext *cx, t_jscall *call) {
  JsState *s = stateOf(cx);
  t_jsvalue v = jsext_arg(call, 0);
  if (s && v.type == JSEXT_STRING) {
    s->pending += v.v.s;
    flushPosts(s, false);
  }
  return 1;
}

long native_outlet(t_jscontext *cx, t_jscall *call) {
  auto *x = reinterpret_cast<t_jsbox *>(jsext_owner(cx));
  t_jsvalue n = jsext_arg(call, 0), list = jsext_arg(call, 1);
  if (!x) return 1;
  if (n.type != JSEXT_INTEGER || n.v.i < 0 || size_t(n.v.i) >= x->state->outlets.size()) {
    object_error(&x->ob, "%s: no outlet %s", x->state->file.c_str(),
                 n.type == JSEXT_INTEGER ? std::to_string(n.v.i).c_str() : "(not an integer)");
    return 1;
  }
  long count = list.type == JSEXT_OBJECT ? jsext_arraylength(cx, list.v.o) : -1;
  std::vector<t_atom> atoms;
  for (long i = 0; i < count && atoms.size() < 32767; ++i) {
    t_jsvalue e;
    if (!jsext_getelement(cx, list.v.o, i, &e)) continue;
    t_atom a;
    if (e.type == JSEXT_INTEGER)
      atom_setlong(&a, e.v.i);
    else if (e.type == JSEXT_DOUBLE)
      atom_setfloat(&a, e.v.d);
    else if (e.type == JSEXT_STRING)
      atom_setsym(&a, gensym(e.v.s));
    else
      continue;
    atoms.push_back(a);
  }
  void *out = x->state->outlets[size_t(n.v.i)];
  if (atoms.empty())
    outlet_bang(out);
  else
    outlet_atoms(out, short(atoms.size()), atoms.data());
  return 1;
}

// An error value's text and line, read without letting anything escape.
struct ErrorText {
  char text[512];
  int line;
  duk_ret_t operator()(duk_context *ctx) {
    // A protected call sees its caller's stack: the error is on top.
    if (duk_is_object(ctx, -1)) {
      duk_get_prop_string(ctx, -1, "lineNumber");
      if (duk_is_number(ctx, -1)) line = duk_get_int(ctx, -1);
      duk_pop(ctx);
    }
    const char *s = duk_safe_to_string(ctx, -1);
    std::snprintf(text, sizeof text, "%s", s ? s : "unknown error");
    return 0;
  }
};

// Posts the error on top of the stack and pops it.
void reportError(t_jsbox *x, duk_context *ctx) {
  duk_idx_t below = duk_get_top(ctx) - 1;
  ErrorText e{{0}, 0};
  if (!hostjs::protectedRun(ctx, e)) std::snprintf(e.text, sizeof e.text, "unknown error");
  duk_set_top(ctx, below < 0 ? 0 : below);
  if (e.line > 0)
    object_error(&x->ob, "%s: line %d: %s", x->state->file.c_str(), e.line, e.text);
  else
    object_error(&x->ob, "%s: %s", x->state->file.c_str(), e.text);
}

// Runs f as a protected call and posts its error, if any; the stack is left as it was.
template <class F>
bool runReporting(t_jsbox *x, duk_context *ctx, F &f) {
  duk_idx_t top = duk_get_top(ctx);
  bool ok = hostjs::protectedCall(ctx, f);
  if (!ok && duk_get_top(ctx) > top)
    reportError(x, ctx);
  else if (!ok)
    object_error(&x->ob, "%s: out of memory", x->state->file.c_str());
  duk_set_top(ctx, top);
  return ok;
}

// Pushes an atom as the script sees it: a number, a string, or undefined for anything else.
void pushAtom(duk_context *ctx, const t_atom &a) {
  if (a.a_type == A_LONG)
    duk_push_number(ctx, double(a.a_w.w_long));
  else if (a.a_type == A_FLOAT)
    duk_push_number(ctx, a.a_w.w_float);
  else if (a.a_type == A_SYM)
    duk_push_string(ctx, a.a_w.w_sym->s_name);
  else
    duk_push_undefined(ctx);
}

// Compiles and runs text as the file's program code.
struct RunProgram {
  const char *file;
  const char *text;
  size_t length;
  duk_ret_t operator()(duk_context *ctx) {
    duk_push_string(ctx, file);
    duk_compile_lstring_filename(ctx, 0, text, length);
    duk_call(ctx, 0);
    return 0;
  }
};

// Sets the global jsarguments: the script's name, then the box's arguments.
struct SetArguments {
  const char *file;
  const t_atom *av;
  size_t ac;
  duk_ret_t operator()(duk_context *ctx) {
    duk_push_global_object(ctx);
    duk_push_array(ctx);
    duk_push_string(ctx, file);
    duk_put_prop_index(ctx, -2, 0);
    for (size_t i = 0; i < ac; ++i) {
      pushAtom(ctx, av[i]);
      duk_put_prop_index(ctx, -2, duk_uarridx_t(i + 1));
    }
    duk_put_prop_string(ctx, -2, "jsarguments");
    return 0;
  }
};

// Reads a whole-number global, limited to [lo, hi]; fallback when it is not a number.
struct ReadCount {
  const char *name;
  long lo, hi, value;
  duk_ret_t operator()(duk_context *ctx) {
    duk_get_global_string(ctx, name);
    if (duk_is_number(ctx, -1)) {
      double d = duk_get_number(ctx, -1);
      if (d == d) value = d < double(lo) ? lo : d > double(hi) ? hi : long(d);
    }
    return 0;
  }
};

// Calls the global function name with the atoms, as a message to the script; found tells whether
// there was such a function.
struct CallFunction {
  const char *name;
  const char *messagename;
  long inlet;
  long ac;
  const t_atom *av;
  bool found;
  duk_ret_t operator()(duk_context *ctx) {
    duk_push_global_object(ctx);
    duk_get_prop_string(ctx, -1, name);
    if (!duk_is_callable(ctx, -1)) return 0;
    found = true;
    duk_push_string(ctx, messagename);
    duk_put_prop_string(ctx, -3, "messagename");
    duk_push_int(ctx, duk_int_t(inlet));
    duk_put_prop_string(ctx, -3, "inlet");
    duk_dup(ctx, -2);  // `this` is the global object
    duk_require_stack(ctx, duk_idx_t(ac));
    for (long i = 0; i < ac; ++i) pushAtom(ctx, av[i]);
    duk_call_method(ctx, duk_idx_t(ac));
    return 0;
  }
};

bool readFile(const std::string &path, std::string &text) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxScriptBytes) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  text = buf.str();
  return !in.bad();
}

// Full path of the script on the search path, trying the name with ".js" added as well; "" when
// there is none.
std::string findScript(const std::string &name) {
  std::vector<std::string> candidates{name};
  if (name.size() < 3 || name.compare(name.size() - 3, 3, ".js") != 0) candidates.push_back(name + ".js");
  for (const std::string &c : candidates) {
    if (c.empty() || (c.size() >= MAX_FILENAME_CHARS && c[0] != '/')) continue;
    char buf[MAX_PATH_CHARS];
    if (c.size() >= sizeof buf) continue;
    std::snprintf(buf, sizeof buf, "%s", c.c_str());
    short vol = 0;
    t_fourcc type = 0;
    if (locatefile_extended(buf, &vol, &type, nullptr, 0) != 0) continue;
    char full[MAX_PATH_CHARS];
    if (c[0] == '/') return c;
    if (path_toabsolutesystempath(vol, buf, full) == 0) return full;
  }
  return "";
}

// Makes a context for the script and runs its program code; the context stays even when the code
// fails, so that the functions it defined before failing still answer.
bool loadScript(t_jsbox *x) {
  JsState *s = x->state;
  std::string path = findScript(s->file), text;
  if (path.empty()) {
    object_error(&x->ob, "cannot find file '%s'", s->file.c_str());
    return false;
  }
  if (!readFile(path, text)) {
    object_error(&x->ob, "cannot read file '%s'", s->file.c_str());
    return false;
  }
  t_jscontext *cx = hostjs::contextNew(&x->ob);
  if (!cx) {
    object_error(&x->ob, "cannot make a JavaScript context for '%s'", s->file.c_str());
    return false;
  }
  s->cx = cx;
  duk_context *ctx = cx->duk;
  static const t_jsfunction natives[] = {
      {"__jsbox_post", native_post, 1, 0, nullptr},
      {"__jsbox_outlet", native_outlet, 2, 0, nullptr},
      {nullptr, nullptr, 0, 0, nullptr},
  };
  duk_push_global_object(ctx);
  auto *global = static_cast<t_jsobject *>(duk_get_heapptr(ctx, -1));
  duk_pop(ctx);
  RunProgram prelude{"prelude", kPrelude, std::strlen(kPrelude)};
  SetArguments args{s->file.c_str(), s->args.data(), s->args.size()};
  if (!jsext_definefunctions(cx, global, natives) || !hostjs::protectedRun(ctx, prelude) ||
      !hostjs::protectedRun(ctx, args)) {
    object_error(&x->ob, "cannot set up the JavaScript context for '%s'", s->file.c_str());
    return false;
  }
  ++s->depth;
  hostjs::callExtensions(cx);
  RunProgram program{s->file.c_str(), text.c_str(), text.size()};
  bool ok = runReporting(x, ctx, program);
  --s->depth;
  flushPosts(s, true);
  return ok;
}

// Runs the first of the named functions that the script has, as the message s.
void callScript(t_jsbox *x, t_symbol *s, std::initializer_list<const char *> names, long ac, t_atom *av) {
  JsState *st = x->state;
  if (!st->cx) {
    object_error(&x->ob, "no script loaded: '%s' ignored", s->s_name);
    return;
  }
  duk_context *ctx = st->cx->duk;
  bool found = false;
  ++st->depth;
  for (const char *name : names) {
    CallFunction call{name, s->s_name, proxy_getinlet(&x->ob), ac, av, false};
    bool ok = runReporting(x, ctx, call);
    if (call.found || !ok) {
      found = true;
      break;
    }
  }
  --st->depth;
  if (!found) object_error(&x->ob, "%s: no function '%s'", st->file.c_str(), *names.begin());
  if (st->depth == 0) flushPosts(st, true);
}

// Every message the box gets: scripts run on the main thread only.
void js_message(t_jsbox *x, t_symbol *s, long ac, t_atom *av) {
  if (!systhread_ismainthread()) {
    defer_low(x, (method)js_message, s, short(ac < 32767 ? ac : 32767), av);
    return;
  }
  const char *sel = s->s_name;
  if (!std::strcmp(sel, "bang")) {
    callScript(x, s, {"bang", "anything"}, 0, nullptr);
  } else if (!std::strcmp(sel, "int")) {
    callScript(x, s, {"msg_int", "msg_float", "list", "anything"}, ac, av);
  } else if (!std::strcmp(sel, "float")) {
    callScript(x, s, {"msg_float", "list", "anything"}, ac, av);
  } else if (!std::strcmp(sel, "list")) {
    callScript(x, s, {"list", "anything"}, ac, av);
  } else {
    callScript(x, s, {sel, "anything"}, ac, av);
  }
}

void js_compile(t_jsbox *x);

void js_compile_deferred(t_jsbox *x, t_symbol *s, long ac, t_atom *av) { js_compile(x); }

// "compile": reads the file again into a new context (the old one ends, finalisers included).
void js_compile(t_jsbox *x) {
  if (!systhread_ismainthread()) {
    defer_low(x, (method)js_compile_deferred, nullptr, 0, nullptr);
    return;
  }
  JsState *s = x->state;
  if (s->depth > 0) {
    object_error(&x->ob, "%s: cannot compile while the script runs", s->file.c_str());
    return;
  }
  if (s->file.empty()) {
    object_error(&x->ob, "no script to compile");
    return;
  }
  t_jscontext *old = s->cx;
  s->cx = nullptr;
  hostjs::contextFree(old);
  loadScript(x);
}

void *js_new(t_symbol *s, long ac, t_atom *av) {
  auto *x = static_cast<t_jsbox *>(object_alloc(s_js_class));
  if (!x) return nullptr;
  x->state = new JsState;
  JsState *st = x->state;
  if (ac > 0 && av[0].a_type == A_SYM) {
    st->file = av[0].a_w.w_sym->s_name;
    st->args.assign(av + 1, av + ac);
  } else if (ac > 0) {
    object_error(&x->ob, "the first argument must be a file name");
  }
  if (!st->file.empty()) loadScript(x);
  long inlets = 1, outlets = 1;
  if (st->cx) {
    ReadCount in{"inlets", 1, kMaxPorts, 1}, out{"outlets", 0, kMaxPorts, 1};
    if (hostjs::protectedRun(st->cx->duk, in)) inlets = in.value;
    if (hostjs::protectedRun(st->cx->duk, out)) outlets = out.value;
  }
  for (long i = 1; i < inlets; ++i) inlet_new(x, nullptr);
  // Made right to left: the last one made is the leftmost.
  st->outlets.assign(size_t(outlets), nullptr);
  for (long i = outlets - 1; i >= 0; --i) st->outlets[size_t(i)] = outlet_new(x, nullptr);
  return x;
}

void js_free(t_jsbox *x) {
  if (!x->state) return;
  hostjs::contextFree(x->state->cx);  // finalisers of the script's objects run here
  delete x->state;
  x->state = nullptr;
}

}  // namespace

namespace hostjs {

// Registers the box class "js" once per process.
void registerJsClass() {
  if (class_findbyname(CLASS_BOX, gensym("js"))) return;
  t_class *c = class_new("js", (method)js_new, (method)js_free, sizeof(t_jsbox), nullptr, A_GIMME, 0);
  if (!c) return;
  class_addmethod(c, (method)js_compile, "compile", 0);
  class_addmethod(c, (method)js_message, "anything", A_GIMME, 0);
  s_js_class = hostimpl::registerHostClass(CLASS_BOX, c, false);
}

}  // namespace hostjs

namespace {
// The js object belongs to the host itself: it exists as soon as the host library is loaded.
const bool s_registered = (hostjs::registerJsClass(), true);
}  // namespace
