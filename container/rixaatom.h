// Reading host atoms the way every message and saved list of the container is read: one set of
// predicates and conversions shared by the library and the host glue.
#pragma once

#include <math.h>
#include <stdint.h>

#include "host/host.h"

// A long or a float.
static inline int rixaAtom_isNumber(const t_atom *a) { return a->a_type == A_LONG || a->a_type == A_FLOAT; }
// A number that is finite: a count, an index, a setting (NaN and infinity are no such value).
static inline int rixaAtom_isFinite(const t_atom *a) {
  return a->a_type == A_LONG || (a->a_type == A_FLOAT && isfinite(a->a_w.w_float));
}
// A symbol atom that holds a symbol.
static inline int rixaAtom_isSymbol(const t_atom *a) { return a->a_type == A_SYM && a->a_w.w_sym; }
// A symbol beginning with '@': a track-parameter keyword, never a value.
static inline int rixaAtom_isKeyword(const t_atom *a) {
  return rixaAtom_isSymbol(a) && a->a_w.w_sym->s_name[0] == '@';
}
// A number atom's value in double precision (call on numbers only).
static inline double rixaAtom_number(const t_atom *a) {
  return a->a_type == A_LONG ? (double)a->a_w.w_long : a->a_w.w_float;
}
// A number atom as an int32: truncated toward zero, held inside int32's range, and 0 for a float
// that is not a number. Counts and indexes are read through it.
static inline int32_t rixaAtom_int32(const t_atom *a) {
  double v = rixaAtom_number(a);
  if (!(v == v)) return 0;
  if (v >= (double)INT32_MAX) return INT32_MAX;
  if (v <= (double)INT32_MIN) return INT32_MIN;
  return (int32_t)v;
}
// A time or other double setting: a finite number. NaN would break the order of time tags and every
// search on them, and an infinite time is no place on the time axis (no file keeps it). 1 with
// *value set, else 0.
static inline int rixaAtom_time(const t_atom *a, double *value) {
  if (!rixaAtom_isFinite(a)) return 0;
  double v = rixaAtom_number(a);
  *value = v;
  return 1;
}

// Atoms made from a value, for answers and outlet lists.
static inline t_atom rixaAtom_long(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}
static inline t_atom rixaAtom_float(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}
static inline t_atom rixaAtom_symbol(t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  return a;
}
