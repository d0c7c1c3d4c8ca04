// Small helpers shared by the tovel box's units: atoms read as the box's messages take them, the
// box's object and editor, and colours held as four doubles from 0 to 1.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "EditorContainer.h"
#include "rixaatom.h"
#include "tovelbox.h"
#include "tovelbridge.h"

namespace tovelhelpers {

/// A finite number: every setting of the box is one (NaN or infinity would stick in a size, a
/// bound or a clock and never draw again).
inline bool isNumber(const t_atom &a) {
  return a.a_type == A_LONG || (a.a_type == A_FLOAT && std::isfinite(a.a_w.w_float));
}
inline bool isSymbol(const t_atom &a) { return a.a_type == A_SYM; }
/// A number as an int, held to int's range rather than wrapped (a float beyond it has no int value).
inline int intOf(const t_atom &a) { return rixaAtom_int32(&a); }
/// A switch: a number that is 0 or 1 once cut toward zero (0.9 is 0, as an int setting takes it).
inline bool isToggle(const t_atom &a) { return isNumber(a) && (intOf(a) == 0 || intOf(a) == 1); }
/// A whole number of pixels for the thickness of a bar, a ruler, the cursor or a line: 0 to 1000.
constexpr int kMaxThickness = 1000;
/// A view's line thickness and font size: 1 to 100.
constexpr int kMaxLineThickness = 100, kMaxFontSize = 100;
inline bool isThickness(const t_atom &a, int low = 0) {
  return isNumber(a) && intOf(a) >= low && intOf(a) <= kMaxThickness;
}
inline float floatOf(const t_atom &a) { return float(atom_getfloat(&a)); }
/// A host coordinate or size in whole pixels, a million at most either way (0 for no number): far
/// inside the int range, so that the components' arithmetic never overflows.
inline int boxPixels(double v) { return std::isfinite(v) ? int(std::clamp(v, -1e6, 1e6)) : 0; }
/// A box's width or height as its picture is drawn: whole pixels from 0 to 8192 (an image larger
/// than that, in memory at once, is no use on any screen).
inline int boxSize(double v) { return std::clamp(boxPixels(v), 0, 8192); }
/// At least n atoms, the first n of them numbers.
inline bool numbers(long ac, const t_atom *av, long n) {
  if (!av || ac < n) return false;
  for (long i = 0; i < n; ++i)
    if (!isNumber(av[i])) return false;
  return true;
}
/// Exactly one atom, a number.
inline bool oneNumber(long ac, const t_atom *av) { return ac == 1 && numbers(ac, av, 1); }
inline t_object *ob(tovel_st *x) { return &x->holder.header.b_ob; }
/// The one line of an attribute setter that refuses its values (the setter then changes nothing).
inline void attributeError(tovel_st *x, const char *name) {
  object_error(ob(x), "invalid or missing argument for %s", name);
}
inline EditorContainer *editorOf(tovel_st *x) {
  return x->bridge ? x->bridge->getEditorContainer() : nullptr;
}
/// The view at that index, or null.
inline ZenkEditor *viewAt(EditorContainer *ec, int p) {
  return ec && p >= 0 && p < ec->getNumViews() ? ec->views[size_t(p)].get() : nullptr;
}
/// The atoms of a view's interface switch, as tovel_change_interface_delayed takes them: the view,
/// its object and data, the interface asked for, the current one and the view's generation.
constexpr long kInterfaceSwitchAtoms = 6;
inline void interfaceSwitchAtoms(ZenkEditor *v, t_symbol *asked, t_symbol *current,
                                 t_atom out[kInterfaceSwitchAtoms]) {
  atom_setobj(&out[0], v->getComponent());
  atom_setobj(&out[1], v->object);
  atom_setobj(&out[2], v->data);
  atom_setsym(&out[3], asked);
  atom_setsym(&out[4], current);
  atom_setlong(&out[5], t_atom_long(v->getGeneration()));
}
/// Runs a message's work at the back of the main thread's queue, with its atoms (as many as the
/// host's count holds).
using TovelTask = void (*)(tovel_st *, t_symbol *, long, t_atom *);
inline void deferLow(tovel_st *x, TovelTask task, t_symbol *s, long ac, t_atom *av) {
  defer_low(x, reinterpret_cast<method>(task), s, short(std::min<long>(ac, SHRT_MAX)), av);
}
/// Repaints the box on the main thread's next turn.
inline void repaintLater(tovel_st *x) { qelem_set(x->repaintTask); }

/// A colour component 0..1 as a byte, held to its range rather than wrapped.
inline juce::uint8 byteOf(double unit) { return juce::uint8(std::clamp(int(unit * 255.0), 0, 255)); }
inline juce::Colour colourOf(const double rgba[4], bool withAlpha = true) {
  juce::Colour c(byteOf(rgba[0]), byteOf(rgba[1]), byteOf(rgba[2]));
  return withAlpha ? c.withAlpha(float(std::clamp(rgba[3], 0.0, 1.0))) : c;
}

/// An attribute getter's atoms handed back to the host: into its array when that is large
/// enough, else a new one.
inline t_max_err giveAtoms(const std::vector<t_atom> &atoms, long *ac, t_atom **av) {
  const long n = long(atoms.size());
  if (n == 0) {
    *ac = 0;
    return MAX_ERR_NONE;
  }
  if (!*av || *ac < n) {
    *av = static_cast<t_atom *>(sysmem_newptr(n * long(sizeof(t_atom))));
    if (!*av) {
      *ac = 0;
      return MAX_ERR_GENERIC;
    }
  }
  std::copy(atoms.begin(), atoms.end(), *av);
  *ac = n;
  return MAX_ERR_NONE;
}

/// A colour in answers: red, green and blue 0 to 255, then alpha 0 to 1.
inline void appendColour(std::vector<t_atom> &out, juce::Colour c) {
  out.push_back(rixaAtom_long(c.getRed()));
  out.push_back(rixaAtom_long(c.getGreen()));
  out.push_back(rixaAtom_long(c.getBlue()));
  out.push_back(rixaAtom_float(c.getFloatAlpha()));
}

}  // namespace tovelhelpers
