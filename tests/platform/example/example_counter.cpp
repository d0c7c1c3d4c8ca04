// The example host object "example.counter": a counter that shows the shape every host object
// follows (record, methods, new/free, one set-up function with an attribute table and a loop).
#include "example_counter.h"

#include "host/host.h"

namespace {

// One counter. Owns its clock and outlets (the host frees outlets with the object). Main thread
// only, except the tick, which the scheduler runs.
struct t_counter {
  t_object ob;
  t_atom_long count;
  t_atom_long step;       // added by each bang, at least 1
  t_atom_long wrap;       // count goes back to 0 on reaching it; 0 = never
  t_atom_long direction;  // 0 up, 1 down
  t_symbol *label;        // prefix of "report"
  double interval;        // ms between ticks while running
  t_clock *tick;
  void *countOutlet;  // outlet 0: the count
  void *wrapOutlet;   // outlet 1: bang on wrapping
};

t_class *s_counter_class = nullptr;

void counter_bang(t_counter *x) {
  t_atom_long out = x->count;
  x->count += x->direction ? -x->step : x->step;
  bool wrapped = x->wrap > 0 && (x->count >= x->wrap || x->count < 0);
  if (wrapped) x->count = 0;
  // Right to left, as host objects do: the wrap notice first, then the count.
  if (wrapped) outlet_bang(x->wrapOutlet);
  outlet_int(x->countOutlet, out);
}

void counter_int(t_counter *x, t_atom_long n) {
  x->count = n;
  counter_bang(x);
}

void counter_reset(t_counter *x) { x->count = 0; }

void counter_report(t_counter *x, t_symbol *s, long ac, t_atom *av) {
  if (ac > 0) object_warn(&x->ob, "report takes no arguments");
  object_post(&x->ob, "%s %lld", x->label->s_name, (long long)x->count);
}

void counter_tick(t_counter *x) {
  counter_bang(x);
  clock_fdelay(x->tick, x->interval);
}

void counter_start(t_counter *x, double ms) {
  if (ms <= 0) {
    object_error(&x->ob, "invalid or missing argument for 'start'");
    return;
  }
  x->interval = ms;
  clock_fdelay(x->tick, ms);
}

void counter_stop(t_counter *x) { clock_unset(x->tick); }

void *counter_new(t_symbol *s, long ac, t_atom *av) {
  auto *x = static_cast<t_counter *>(object_alloc(s_counter_class));
  if (!x) return nullptr;
  x->wrapOutlet = outlet_new(x, "bang");
  x->countOutlet = outlet_new(x, "int");
  x->tick = clock_new(x, (method)counter_tick);
  long leading = attr_args_offset(short(ac), av);
  if (leading > 0) x->count = atom_getlong(av);
  attr_args_process(x, short(ac), av);
  return x;
}

void counter_free(t_counter *x) { object_free(x->tick); }

// The attributes, declared once and registered by the loop in the set-up function.
struct AttrSpec {
  const char *name, *type, *label, *category, *order, *style, *enumvals, *deflt, *min;
  long offset;
};

const AttrSpec kAttrs[] = {
    {"step", "long", "Step", "Counting", "1", nullptr, nullptr, "1", "1", calcoffset(t_counter, step)},
    {"wrap", "long", "Wrap At", "Counting", "2", nullptr, nullptr, "0", "0", calcoffset(t_counter, wrap)},
    {"direction", "long", "Direction", "Counting", "3", "enumindex", "up down", "0", nullptr,
     calcoffset(t_counter, direction)},
    {"label", "symbol", "Report Label", "Output", "4", nullptr, nullptr, "count", nullptr,
     calcoffset(t_counter, label)},
};

}  // namespace

void example_counter_setup(void) {
  if (class_findbyname(CLASS_BOX, gensym("example.counter"))) return;
  t_class *c = class_new("example.counter", (method)counter_new, (method)counter_free, sizeof(t_counter),
                         nullptr, A_GIMME, 0);
  class_addmethod(c, (method)counter_bang, "bang", 0);
  class_addmethod(c, (method)counter_int, "int", A_LONG, 0);
  class_addmethod(c, (method)counter_reset, "reset", 0);
  class_addmethod(c, (method)counter_report, "report", A_GIMME, 0);
  class_addmethod(c, (method)counter_start, "start", A_FLOAT, 0);
  class_addmethod(c, (method)counter_stop, "stop", 0);
  for (const AttrSpec &a : kAttrs) {
    class_addattr(c, attr_offset_new(a.name, gensym(a.type), 0, nullptr, nullptr, a.offset));
    CLASS_ATTR_LABEL(c, a.name, 0, a.label);
    CLASS_ATTR_CATEGORY(c, a.name, 0, a.category);
    CLASS_ATTR_ORDER(c, a.name, 0, a.order);
    if (a.style) CLASS_ATTR_ENUMINDEX(c, a.name, 0, a.enumvals);
    if (a.deflt) CLASS_ATTR_DEFAULT_SAVE(c, a.name, 0, a.deflt);
    if (a.min) class_attr_addattr_parse(c, a.name, "min", gensym("atom"), 0, a.min);
  }
  class_register(CLASS_BOX, c);
  s_counter_class = c;
}
