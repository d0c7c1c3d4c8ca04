// The tovel box's attributes, declared from one table over the settings record, and its global
// settings: orientation, layout, opacity, background, aligned and automatic view bounds, output
// flags, the visible domain, the foremost view and forced redraws, with their messages and the
// queries that answer from the editor's live state.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "EditorContainer.h"
#include "EditorDomainScrollbar.h"
#include "EditorTool.h"
#include "maxrixaglue.h"
#include "tovelbars.h"
#include "tovelbox.h"
#include "tovelbridge.h"
#include "tovelhelpers.h"

using namespace tovelhelpers;

namespace {

// Stores the components in the order red, green, blue, alpha, the order the four-value "rgba"
// attributes hand out. Nothing is clamped here, so the caller passes fractions from 0 to 1.
void setRgba(double rgba[4], double r, double g, double b, double a) {
  rgba[0] = r;
  rgba[1] = g;
  rgba[2] = b;
  rgba[3] = a;
}

// ---- the settings of the whole editor

int setOrientation(tovel_st *x, t_symbol *word) {
  // Answers 1 when the word was applied and 0 for an unknown word, in which case neither the
  // record nor the editor has changed. The numbers 0 and 1 are also the positions of the two words
  // in the attribute's "horizontal vertical" list, so both places must keep the same order.
  int value;
  if (word == gensym("horizontal"))
    value = 0;
  else if (word == gensym("vertical"))
    value = 1;
  else
    return 0;
  x->settings.orientation = value;
  {
    // JUCE components may be touched from another thread while this lock is held. The braces end
    // the lock before repaintLater is called; the other setters here do the same.
    const juce::MessageManagerLock lock;
    editorOf(x)->setOrientation(EditorContainer::orientation_type(value));
  }
  repaintLater(x);
  return 1;
}

// Answers 1 when applied, 0 for an unknown word and -1 for bad sizes; layoutDelayed turns the last
// two into different error lines. The arguments are checked in full before the record or the
// editor is written, so a refused message leaves the old layout whole.
int setLayout(tovel_st *x, t_symbol *word, long ac, t_atom *av) {
  juce::Array<float> sizes;
  EditorContainer::layout_type layout;
  if (word == gensym("superposed")) {
    layout = EditorContainer::superposed;
  } else if (word == gensym("juxtaposed")) {
    layout = EditorContainer::juxtaposed;
    // A non-number enters the array as 0 and keeps its place; the checks below then refuse the
    // whole list.
    for (long i = 0; i < ac; ++i) sizes.add(isNumber(av[i]) ? float(atom_getfloat(&av[i])) : 0.0f);
  } else {
    return 0;
  }
  // Sizes are numbers above 0 (shares of the room), and only the juxtaposed layout has them.
  if (ac > 0 && (layout == EditorContainer::superposed || !numbers(ac, av, ac))) return -1;
  // Written as a negated comparison so that a NaN is refused along with zero and negative sizes; a
  // test for size <= 0 would let NaN through.
  for (float size : sizes)
    if (!(size > 0)) return -1;
  // The layout attribute reads this number as a position in "superposed juxtaposed", and
  // attrLayout maps 0 and 1 back to those words, so the enum's values have to agree with that
  // order.
  x->settings.layout = int32_t(layout);
  {
    const juce::MessageManagerLock lock;
    editorOf(x)->setLayout(layout, sizes);
  }
  repaintLater(x);
  return 1;
}

// Makes no range check of its own: opacityDelayed and attrOpacity both test the atom with
// isOpacity first. A new caller has to do the same.
void setOpacity(tovel_st *x, float value) {
  x->settings.opacity = value;
  {
    const juce::MessageManagerLock lock;
    editorOf(x)->setOpacity(value);
  }
  repaintLater(x);
}

// Shared by the message, through alignDelayed, and by the attribute, through toggleAttribute; both
// hand in a value that has passed isToggle.
void setAlignViewBounds(tovel_st *x, int value) {
  x->settings.alignViewBounds = value;
  {
    const juce::MessageManagerLock lock;
    editorOf(x)->setAlignViewBounds(value);
  }
  repaintLater(x);
}

// Writes no field of the box. That is why the autoviewbounds row has the offset -1, is not saved
// and is read through getNothing.
void setAutoViewBounds(tovel_st *x, int value) {
  {
    const juce::MessageManagerLock lock;
    editorOf(x)->setViewAutoBounds(-1, value);
  }
  repaintLater(x);
}

// The box record holds the value the attribute reads, and the editor has its own copy that enables
// the output. Both are written together so that the two agree; `values` picks the pair for edited
// values, otherwise the pair for the mouse.
void setOutputFlag(tovel_st *x, bool values, int value) {
  EditorContainer *ec = editorOf(x);
  if (values) {
    x->outputValues = value;
    ec->outputChangedValuesEnabled = value;
  } else {
    x->outputMouse = value;
    ec->outputMouseEnabled = value;
  }
}

// ---- the visible domain

int setDomainNow(tovel_st *x, t_symbol *property, long ac, t_atom *av) {
  // Answers 1 when the property was handled, 0 for an unknown property and -1 for arguments that
  // do not fit. The editor is used without a null test, because tovel_set_domain_property calls
  // this after it has found an editor with a visible range above 0.
  EditorContainer *ec = editorOf(x);
  const bool first = ac > 0 && isNumber(av[0]);
  const bool second = ac > 1 && isNumber(av[1]);
  const float a = first ? float(atom_getfloat(&av[0])) : 0.0f,
              b = second ? float(atom_getfloat(&av[1])) : 0.0f;
  const juce::MessageManagerLock lock;
  if (property == gensym("min") || property == gensym("max") || property == gensym("bounds")) {
    if (!first) return -1;
    // The end that is not given stays as shown. After "min" a second number is a width, after
    // "bounds" it is the other end: "min 10 5" gives 10 to 15, while "bounds 10 5" gives low 10
    // and high 5, sorted below to 5 to 10.
    float low = a, high = ec->getVisibleMax();
    if (property == gensym("min") && second) high = b + a;
    if (property == gensym("max")) {
      low = ec->getVisibleMin();
      high = a;
    }
    if (property == gensym("bounds") && second) high = b;
    // Equal ends would make an empty domain, so the one shown is kept, and the answer is still 1.
    // Sorting allows an end to pass the other: with 5 to 20 shown, "max 2" gives low 5 and high 2,
    // hence 2 to 5.
    if (low != high) ec->setDomainBounds(std::min(low, high), std::max(low, high));
    return 1;
  }
  // A width is above 0; -1 keeps the one shown.
  if (property == gensym("center")) {
    // The width may be missing, but when there is a second atom it has to be a number, above 0 or
    // exactly -1. "center 50" and "center 50 -1" therefore make the same call.
    if (!first || (ac > 1 && !second) || (second && b <= 0 && b != -1.0f)) return -1;
    ec->setDomainCenter(a, second ? b : -1.0f);
    return 1;
  }
  if (property == gensym("range")) {
    if (!first || a <= 0) return -1;
    ec->setDomainCenter(-1.0f, a);
    return 1;
  }
  if (property == gensym("reset")) {
    // The scroll bar is refreshed last, once the default zoom is set, so that it takes up the new
    // visible range and not the one before the reset.
    ec->alignEditors(false);
    ec->setDefaultZoom();
    ec->refreshDomainScrollbar();
    return 1;
  }
  return 0;
}

// ---- foremost

void setForemostDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  // Finds the view by number, by "~" for the audio view, or by track name. Views are indexed with
  // the audio view first, when there is an audio buffer, and the tracks after it; `audio` is that
  // shift of 0 or 1. An index of -1 means that no view was found.
  if (ac < 1) return;
  // Has to come before x->audioBuffer is read: that field decides the shift, and an outdated one
  // would put every number and track name one view off.
  tovel_look_for_audio_buffer(x);
  const int audio = x->audioBuffer ? 1 : 0;
  int index = -1;
  if (isNumber(av[0])) {
    // Counted from 1 after the audio view; held wide before the arithmetic.
    const long long asked = (long long)intOf(av[0]) - 1 + audio;
    // With an audio buffer, 1 gives 1 - 1 + 1 = 1, the first track, and 0 gives index 0, the audio
    // view. Without one, 1 gives index 0, and 0 gives -1, which is refused below.
    EditorContainer *ec = editorOf(x);
    // Without an editor the count is 0, so every number is refused and the index stays at -1.
    const int views = ec ? ec->getNumViews() : 0;
    if (asked >= 0 && asked < views)
      index = int(asked);
    else
      object_error(ob(x), "invalid view index %.15g for foremost", atom_getfloat(&av[0]));
  } else if (av[0].a_w.w_sym == gensym("~")) {
    // The name "~" means the audio view, which has index 0 and exists while the box has an audio
    // buffer; otherwise the message is refused.
    index = audio ? 0 : -1;
    if (!audio) object_error(ob(x), "invalid view name ~ for foremost");
  } else if (RixaContainerSt *c = tovel_container(x)) {
    // A negative answer means that no track has this name. A track found at 1 is view 2 with an
    // audio buffer and view 1 without.
    const int32_t t = rixaContainer_getTrackIndexByName(c, av[0].a_w.w_sym);
    if (t < 0)
      object_error(ob(x), "invalid view name %s for foremost", av[0].a_w.w_sym->s_name);
    else
      index = t + audio;
  }
  // After a refused argument, or with no container to search for a name, the view in front stays
  // as it is; the repaint is asked for all the same.
  if (index >= 0) {
    const juce::MessageManagerLock lock;
    editorOf(x)->setForemost(index);
  }
  repaintLater(x);
}

// ---- messages

void bgcolorDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  // The guard for this message lets any arguments through, so the check is made here, by
  // tovel_set_bgcolor, which answers 0 and leaves the record alone when the list is no colour.
  if (tovel_set_bgcolor(x, ac, av) < 1) object_error(ob(x), "invalid arguments for bgcolor");
}
// An opacity is from 0 to 1.
bool isOpacity(const t_atom &a) { return isNumber(a) && atom_getfloat(&a) >= 0 && atom_getfloat(&a) <= 1; }

// The guard has looked at the first atom's type alone. The count and the range are checked here:
// "opacity 0.5 1" and "opacity 2" pass the guard and are refused at this point.
void opacityDelayed(tovel_st *x, t_symbol *s, long ac, t_atom *av) {
  if (ac != 1 || !isOpacity(av[0])) return object_error(ob(x), "invalid arguments for %s", s->s_name);
  setOpacity(x, float(atom_getfloat(&av[0])));
}
// Looks at the first atom alone; further arguments are ignored. The guard has already refused a
// message that does not begin with a symbol.
void orientationDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  if (ac > 0 && isSymbol(av[0]) && setOrientation(x, av[0].a_w.w_sym) == 0)
    object_error(ob(x), "undefined orientation '%s'", av[0].a_w.w_sym->s_name);
}
// The first atom is the layout word and the rest are sizes: "layout juxtaposed 2 1" hands on two
// atoms, 2 and 1. An answer of 0 can come from setLayout alone, after the symbol test, so av[0]
// can be printed as a symbol in that case.
void layoutDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  const int answer = ac > 0 && isSymbol(av[0]) ? setLayout(x, av[0].a_w.w_sym, ac - 1, av + 1) : -1;
  if (answer == 0) object_error(ob(x), "undefined layout '%s'", av[0].a_w.w_sym->s_name);
  if (answer < 0) object_error(ob(x), "invalid arguments for layout");
}
// The guard accepts any number first, so "alignviewbounds 2" or a second argument is refused here.
void alignDelayed(tovel_st *x, t_symbol *s, long ac, t_atom *av) {
  if (ac != 1 || !isToggle(av[0])) return object_error(ob(x), "invalid arguments for %s", s->s_name);
  setAlignViewBounds(x, intOf(av[0]));
}
// The atoms after the property word are handed on as that property's own arguments: "domain bounds
// 0 100" arrives as "bounds" with two atoms. The early return posts nothing, since the guard has
// already reported a missing word.
void domainDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !isSymbol(av[0])) return;
  const int answer = tovel_set_domain_property(x, av[0].a_w.w_sym, ac - 1, av + 1);
  if (answer == 0) object_error(ob(x), "undefined domain property '%s'", av[0].a_w.w_sym->s_name);
  if (answer < 0) object_error(ob(x), "invalid arguments for domain property '%s'", av[0].a_w.w_sym->s_name);
}
// The editor is told of the change under the lock before the repaint is asked for. Without an
// editor the message comes down to the repaint request.
void forceredrawDelayed(tovel_st *x, t_symbol *, long, t_atom *) {
  if (EditorContainer *ec = editorOf(x)) {
    const juce::MessageManagerLock lock;
    ec->objectChanged(-1, ZenkEditor::other);
  }
  repaintLater(x);
}

// A message that checks its first argument and defers the work.
template <TovelTask task, bool (*guard)(long, t_atom *)>
void guarded(tovel_st *x, t_symbol *s, long ac, t_atom *av) {
  // The guard runs at once, in the thread that sent the message, so a plain mistake is reported
  // directly. The task runs later and repeats the finer checks. Task and guard are template
  // arguments so that each pair becomes a plain function, which can be registered as a message
  // method.
  if (!guard(ac, av)) {
    object_error(ob(x), "invalid arguments for %s", s->s_name);
    return;
  }
  deferLow(x, task, s, ac, av);
}
// For bgcolor, whose three and four number forms are told apart by the task itself.
bool anyArguments(long, t_atom *) { return true; }
bool noArguments(long ac, t_atom *) { return ac == 0; }
bool firstNumber(long ac, t_atom *av) { return ac > 0 && isNumber(av[0]); }
bool firstSymbol(long ac, t_atom *av) { return ac > 0 && isSymbol(av[0]); }
// For foremost, which takes a view number as well as a name.
bool firstNumberOrSymbol(long ac, t_atom *av) { return ac > 0 && (isNumber(av[0]) || isSymbol(av[0])); }

// Unlike the guarded messages this one is not deferred: the change is made before the message
// returns, under the lock that setAutoViewBounds takes.
void autoviewboundsMessage(tovel_st *x, t_symbol *s, long ac, t_atom *av) {
  if (ac != 1 || !isToggle(av[0])) {
    object_error(ob(x), "invalid arguments for %s", s->s_name);
    return;
  }
  setAutoViewBounds(x, intOf(av[0]));
}
// One body for two messages: true is "outputvalues", false is "outputmouse". The flag changes at
// once, without deferring, so whatever follows in the same patch event meets the new state.
template <bool values>
void outputMessage(tovel_st *x, t_symbol *s, long ac, t_atom *av) {
  if (ac != 1 || !isToggle(av[0])) {
    object_error(ob(x), "invalid arguments for %s", s->s_name);
    return;
  }
  setOutputFlag(x, values, intOf(av[0]));
}

// ---- queries

void sendAnswer(tovel_st *x, t_symbol *selector, std::vector<t_atom> answer) {
  // The part's name is the selector and the atoms follow it. defer copies the atoms, so the vector
  // may end with this call even when the output happens later on the main thread.
  defer(x, reinterpret_cast<method>(tovel_outlet_deferred), selector, short(answer.size()),
        answer.empty() ? nullptr : answer.data());
}

// A query of the whole editor, which takes no arguments: nothing is posted for an empty answer.
template <const char *part, const char *property>
void wholeQuery(tovel_st *x, t_symbol *s, long ac, t_atom *) {
  // The part and the property are fixed when the template is instantiated. "getdomain" asks for
  // "domain" with "bounds", so with 0 to 100 visible it sends "domain bounds 0 100".
  if (ac > 0) {
    object_error(ob(x), "invalid arguments for %s", s->s_name);
    return;
  }
  // A box without a bridge has no state to answer from and stays silent, as it does for an empty
  // answer.
  if (!x->bridge) return;
  std::vector<t_atom> answer = x->bridge->getProperty(gensym(part), gensym(property));
  if (!answer.empty()) sendAnswer(x, gensym(part), answer);
}

// A query of one part with a property word; `required` when the word must be there.
template <const char *part, const char *name, bool required>
void partQuery(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  // getcursor and getregion are registered with `required` false and may come without a word; the
  // other part queries have to name a property. A first atom that is no symbol is refused in both
  // cases.
  if ((ac > 0 && !isSymbol(av[0])) || (required && ac < 1)) {
    object_error(ob(x), "missing property name argument in message %s", name);
    return;
  }
  t_symbol *property = ac > 0 ? av[0].a_w.w_sym : gensym("");
  std::vector<t_atom> answer;
  // Without a bridge the answer stays empty and is reported below in the same way as an unknown
  // property.
  if (x->bridge) answer = x->bridge->getProperty(gensym(part), property);
  if (answer.empty()) {
    // "getdomainruler" and "getruler" share this instantiation, and the error names the long form
    // for both. The comparison goes through std::string because `name` is a pointer, and == on
    // pointers would compare addresses.
    const char *reported = std::string(name) == "getruler" ? "getdomainruler" : name;
    object_error(ob(x), "invalid property name '%s' in message %s", property->s_name, reported);
    return;
  }
  sendAnswer(x, gensym(part), answer);
}

// These are named arrays because a string literal cannot be a template argument; an array with
// static storage can. wholeQuery and partQuery take them as parts, properties and message names.
constexpr char kBgcolor[] = "bgcolor", kDomain[] = "domain", kBounds[] = "bounds", kForemost[] = "foremost",
               kLayout[] = "layout", kOpacity[] = "opacity", kOrientation[] = "orientation", kNone[] = "",
               kCursor[] = "cursor", kGetCursor[] = "getcursor", kRegion[] = "region",
               kGetRegion[] = "getregion", kTabs[] = "tabs", kGetTabs[] = "gettabs", kToolbar[] = "toolbar",
               kGetToolbar[] = "gettoolbar", kRuler[] = "domainruler", kGetRuler[] = "getruler",
               kRange[] = "rangeruler", kGetRange[] = "getrangeruler", kScroll[] = "domainscrollbar",
               kGetScroll[] = "getdomainscrollbar";

// ---- attribute setters

// Each takes its exact atoms and posts one line when they do not fit.
bool isIndex(const t_atom &a, int count) { return isNumber(a) && intOf(a) >= 0 && intOf(a) < count; }

// The index is turned back into its word so that the attribute and the message share
// setOrientation. A value that does not fit posts a line and leaves the setting alone, and the
// setter still returns MAX_ERR_NONE; the other setters here answer the same way.
t_max_err attrOrientation(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  if (ac == 1 && isIndex(av[0], 2))
    setOrientation(x, gensym(intOf(av[0]) == 0 ? "horizontal" : "vertical"));
  else
    attributeError(x, attr_getname(attr)->s_name);
  return MAX_ERR_NONE;
}
// Passes no sizes, as the attribute holds the layout alone; the shares of a saved patch come
// through split_sizes.
t_max_err attrLayout(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  if (ac == 1 && isIndex(av[0], 2))
    setLayout(x, gensym(intOf(av[0]) == 0 ? "superposed" : "juxtaposed"), 0, nullptr);
  else
    attributeError(x, attr_getname(attr)->s_name);
  return MAX_ERR_NONE;
}
// A value out of range is refused, not clamped: 1.2 posts an error and the opacity stays as it
// was.
t_max_err attrOpacity(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  if (ac == 1 && isOpacity(av[0]))
    setOpacity(x, float(atom_getfloat(&av[0])));
  else
    attributeError(x, attr_getname(attr)->s_name);
  return MAX_ERR_NONE;
}
t_max_err attrDomainBounds(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  // Takes one number, read as the upper end of a domain that begins at 0, or two numbers, read as
  // both ends.
  if (!av || ac < 1 || !isNumber(av[0]) || ac > 2 || (ac == 2 && !isNumber(av[1]))) {
    attributeError(x, attr_getname(attr)->s_name);
    return MAX_ERR_NONE;
  }
  // Its own answer changes nothing: "0 0" (no domain asked for) would otherwise reset the domain.
  if (ac == 2 && atom_getfloat(&av[0]) == x->settings.domainMin &&
      atom_getfloat(&av[1]) == x->settings.domainMax)
    return MAX_ERR_NONE;
  t_atom zero;
  atom_setfloat(&zero, 0);
  if (ac == 1) {
    tovel_set_domain_property(x, gensym("min"), 1, &zero);
    tovel_set_domain_property(x, gensym("max"), 1, &av[0]);
  } else if (atom_getfloat(&av[0]) == 0 && atom_getfloat(&av[1]) == 0) {
    // Two zeros mean that no domain is asked for. The reset stores 0 and 0 in the record again, so
    // this form survives being saved and read back.
    tovel_set_domain_property(x, gensym("reset"), 0, nullptr);
  } else {
    tovel_set_domain_property(x, gensym("min"), 1, &av[0]);
    tovel_set_domain_property(x, gensym("max"), 1, &av[1]);
  }
  return MAX_ERR_NONE;
}
t_max_err attrBgcolor(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  // The attribute has four values, so the three number form that the bgcolor message knows is
  // refused here.
  if (ac != 4 || !numbers(ac, av, 4)) {
    attributeError(x, attr_getname(attr)->s_name);
    return MAX_ERR_NONE;
  }
  // The background the editor has already (a saved patch's): the parts that follow it keep the
  // look they have, as a new box keeps it.
  double rgba[4];
  // Clamped in the same way as in tovel_set_bgcolor, so the comparison below is made with the
  // colour that would be stored.
  for (int i = 0; i < 4; ++i) rgba[i] = std::clamp(atom_getfloat(&av[i]), 0.0, 1.0);
  EditorContainer *ec = editorOf(x);
  // Compared as packed 32-bit colours: the editor's colour has 8 bits per channel, and the exact
  // fractions in the record would seldom equal it.
  if (ec && colourOf(rgba).getARGB() == ec->getBackgroundColor().getARGB()) {
    // The record takes the exact numbers, while setColorShades is left out, because it would give
    // the parts that follow the background new shades.
    std::copy(rgba, rgba + 4, x->settings.bgcolor);
    return MAX_ERR_NONE;
  }
  tovel_set_bgcolor(x, ac, av);
  return MAX_ERR_NONE;
}
// A switch attribute: exactly one number, 0 or 1.
template <void (*apply)(tovel_st *, int)>
t_max_err toggleAttribute(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  // Adapts a plain function of box and value to the form of an attribute setter. `apply` is a
  // template argument because the host calls a bare function pointer and has no place to carry the
  // choice.
  if (ac == 1 && av && isToggle(av[0]))
    apply(x, intOf(av[0]));
  else
    attributeError(x, attr_getname(attr)->s_name);
  return MAX_ERR_NONE;
}
// Has exactly the signature that toggleAttribute takes as its template argument.
void resizeWithWindow(tovel_st *x, int value) { tovel_resize_with_window(x, value); }
// Moves the choice of flag into the template, which leaves the two parameters that toggleAttribute
// needs.
template <bool values>
void outputFlag(tovel_st *x, int value) {
  setOutputFlag(x, values, value);
}
// Setter of the hidden domain_min and domain_max attributes, which do the same as "domain min" and
// "domain max" with one number. They are not saved, because domain_bounds saves the same two
// fields.
template <const char *word>
t_max_err attrDomainEnd(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  if (oneNumber(ac, av))
    tovel_set_domain_property(x, gensym(word), 1, av);
  else
    attributeError(x, attr_getname(attr)->s_name);
  return MAX_ERR_NONE;
}
constexpr char kMin[] = "min", kMax[] = "max";

// ---- the attribute table

// One box attribute over a field of the settings record (or of the box record). A null setter
// stores the value as it comes.
struct AttributeRow {
  const char *name;
  const char *type;  // "int32", "float32", "float64"
  long count;        // 1, 2 or 4 values
  // A negative offset means that no field stands behind the attribute; declare then gives it a
  // getter that reads no memory.
  long offset;       // in the box record
  const char *label;
  const char *style;  // "" for none
  // Words separated by spaces, in the order of the stored number: with "top bottom left right", 1
  // means bottom.
  const char *enumvals;
  const char *category;  // "" for none
  const char *order;     // null for none, "" for an empty one
  method setter;
  // `save` keeps the value with the patch, `paint` has the host redraw the box after a change, and
  // `invisible` hides the attribute from the inspector.
  bool save, paint, invisible;
};

// The host counts offsets from the start of the box, so a field of the nested settings record
// needs the offset of that record added to its own.
#define FIELD(f) long(offsetof(tovel_st, settings) + offsetof(TovelSettings, f))
#define BOXFIELD(f) long(offsetof(tovel_st, f))
#define SET(f) reinterpret_cast<method>(f)

// Type and count must match the field in memory, because attributes without a getter of their own
// are read straight from the offset. A row with several values spans neighbouring memory:
// domain_bounds starts at domainMin and reads two doubles, so domainMax has to follow directly.
// Rows domain_min and domain_max look at the same two fields singly.
const AttributeRow kAttributes[] = {
    {"orientation", "int32", 1, FIELD(orientation), "Editor Orientation", "enumindex", "horizontal vertical",
     "01-Globals", "101", SET(attrOrientation), true, true, false},
    {"layout", "int32", 1, FIELD(layout), "Editor Layout", "enumindex", "superposed juxtaposed", "01-Globals",
     "102", SET(attrLayout), true, true, false},
    {"opacity", "float32", 1, FIELD(opacity), "Editor Opacity", "", "", "01-Globals", "103", SET(attrOpacity),
     true, true, false},
    {"domain_bounds", "float64", 2, FIELD(domainMin), "Domain Bounds", "", "", "01-Globals", "104",
     SET(attrDomainBounds), true, true, false},
    {"bgcolor", "float64", 4, FIELD(bgcolor), "Background Color", "rgba", "", "01-Globals", "105",
     SET(attrBgcolor), true, true, false},
    {"alignviewbounds", "int32", 1, FIELD(alignViewBounds), "Align View Bounds", "onoff", "", "01-Globals",
     "106", SET(toggleAttribute<setAlignViewBounds>), true, true, false},
    {"autoupdate", "float32", 1, BOXFIELD(refreshDelay), "Editor Refresh Delay", "", "", "01-Globals", "107",
     SET(tovel_set_attribute_autoupdate), true, true, false},
    {"windresize", "int32", 1, BOXFIELD(windowResize), "Resize Editor With Window", "onoff", "", "01-Globals",
     "108", SET(toggleAttribute<resizeWithWindow>), true, true, false},
    {"outputvalues", "int32", 1, BOXFIELD(outputValues), "Output Edited Values", "onoff", "", "01-Globals",
     "109", SET(toggleAttribute<outputFlag<true>>), true, true, false},
    {"outputmouse", "int32", 1, BOXFIELD(outputMouse), "Output Mouse Position", "onoff", "", "01-Globals",
     "110", SET(toggleAttribute<outputFlag<false>>), true, true, false},
    {"toolbar_visible", "int32", 1, FIELD(toolbarVisible), "Toolbar Visible", "onoff", "", "03-Toolbar",
     "301", SET(tovel_set_attribute_toolbar_visible), true, true, false},
    {"toolbar_position", "int32", 1, FIELD(toolbarPosition), "Toolbar Position", "enumindex",
     "top bottom left right", "03-Toolbar", "302", SET(tovel_set_attribute_toolbar_position), true, true,
     false},
    {"toolbar_size", "int32", 1, FIELD(toolbarSize), "Toolbar Size", "", "", "03-Toolbar", "303",
     SET(tovel_set_attribute_toolbar_size), true, true, false},
    {"toolbar_bgcolor", "float64", 4, FIELD(toolbarBgcolor), "Toolbar Background Color", "rgba", "",
     "03-Toolbar", "304", SET(tovel_set_attribute_toolbar_bgcolor), true, true, false},
    {"tabs_visible", "int32", 1, FIELD(tabsVisible), "Tabs Visible", "onoff", "", "04-Tabs", "401",
     SET(tovel_set_attribute_tabs_visible), true, true, false},
    {"tabs_position", "int32", 1, FIELD(tabsPosition), "Tabs Position", "enumindex", "top left", "04-Tabs",
     "402", SET(tovel_set_attribute_tabs_position), true, true, false},
    {"tabs_size", "int32", 1, FIELD(tabsSize), "Tabs Size", "", "", "04-Tabs", "403",
     SET(tovel_set_attribute_tabs_size), true, true, false},
    {"bufferchooser_visible", "int32", 1, FIELD(chooserVisible), "Buffer Chooser Visible", "onoff", "",
     "05-BufferChooser", "501", SET(tovel_set_attribute_bufferchooser_visible), true, true, false},
    {"bufferchooser_position", "int32", 1, FIELD(chooserPosition), "Buffer Chooser Position", "enumindex",
     "top bottom left right", "05-BufferChooser", "502", SET(tovel_set_attribute_bufferchooser_position),
     true, true, false},
    {"bufferchooser_size", "int32", 1, FIELD(chooserSize), "Buffer Chooser Size", "", "", "05-BufferChooser",
     "503", SET(tovel_set_attribute_bufferchooser_size), true, true, false},
    {"bufferchooser_fgcolor", "float64", 4, FIELD(chooserFgcolor), "Buffer Chooser Foreground Color", "rgba",
     "", "05-BufferChooser", "504", SET(tovel_set_attribute_bufferchooser_fgcolor), true, true, false},
    {"bufferchooser_bgcolor", "float64", 4, FIELD(chooserBgcolor), "Buffer Chooser Background Color", "rgba",
     "", "05-BufferChooser", "505", SET(tovel_set_attribute_bufferchooser_bgcolor), true, true, false},
    {"domainscrollbar_visible", "int32", 1, FIELD(dscrollVisible), "Domain Scrollbar Visible", "onoff", "",
     "06-DomainScrollbar", "601", SET(tovel_set_attribute_domainscrollbar_visible), true, true, false},
    {"domainscrollbar_size", "int32", 1, FIELD(dscrollSize), "Domain Scrollbar Size", "", "",
     "06-DomainScrollbar", "602", SET(tovel_set_attribute_domainscrollbar_size), true, true, false},
    {"domainscrollbar_color", "float64", 4, FIELD(dscrollColor), "Domain Scrollbar Color", "rgba", "",
     "06-DomainScrollbar", "603", SET(tovel_set_attribute_domainscrollbar_color), true, true, false},
    {"domainruler_visible", "int32", 1, FIELD(rulerVisible), "Domain Ruler Visible", "onoff", "",
     "07-DomainRuler", "701", SET(tovel_set_attribute_domainruler_visible), true, true, false},
    {"domainruler_position", "int32", 1, FIELD(rulerPosition), "Domain Ruler Position", "enumindex",
     "top bottom", "07-DomainRuler", "702", SET(tovel_set_attribute_domainruler_position), true, true, false},
    {"domainruler_size", "int32", 1, FIELD(rulerSize), "Domain Ruler Size", "", "", "07-DomainRuler", "703",
     SET(tovel_set_attribute_domainruler_size), true, true, false},
    {"domainruler_grid", "int32", 1, FIELD(rulerGrid), "Domain Ruler Grid Visible", "onoff", "",
     "07-DomainRuler", "704", SET(tovel_set_attribute_domainruler_grid), true, false, false},
    {"domainruler_bgcolor", "float64", 4, FIELD(rulerBgcolor), "Domain Ruler Background Color", "rgba", "",
     "07-DomainRuler", "", SET(tovel_set_attribute_domainruler_bgcolor), true, true, false},
    {"domainruler_fgcolor", "float64", 4, FIELD(rulerFgcolor), "Domain Ruler Foreground Color", "rgba", "",
     "07-DomainRuler", "705", SET(tovel_set_attribute_domainruler_fgcolor), true, true, false},
    {"domainruler_unit", "int32", 1, FIELD(rulerUnit), "Domain Ruler Time Unit", "enumindex",
     "milliseconds seconds minutes", "07-DomainRuler", "706", SET(tovel_set_attribute_domainruler_unit), true,
     true, false},
    {"rangeruler_visible", "int32", 1, FIELD(rangeVisible), "Range Ruler Visible", "onoff", "",
     "08-RangeRuler", "801", SET(tovel_set_attribute_rangeruler_visible), true, true, false},
    {"rangeruler_size", "int32", 1, FIELD(rangeSize), "Range Ruler Size", "", "", "08-RangeRuler", "802",
     SET(tovel_set_attribute_rangeruler_size), true, true, false},
    {"rangeruler_grid", "int32", 1, FIELD(rangeGrid), "Range Ruler Grid Visible", "onoff", "",
     "08-RangeRuler", "803", SET(tovel_set_attribute_rangeruler_grid), true, true, false},
    {"region_bounds", "float32", 2, FIELD(regionBounds), "Region Bounds Min/Max", "", "", "09-Region", "900",
     SET(tovel_set_attribute_region_bounds), true, true, false},
    {"region_color", "float64", 4, FIELD(regionColor), "Region Color", "rgba", "", "09-Region", "901",
     SET(tovel_set_attribute_region_color), true, true, false},
    {"cursor_position", "float32", 1, FIELD(cursorPosition), "Cursor Time Position", "", "", "10-Cursor",
     "1000", SET(tovel_set_attribute_cursor_position), true, true, false},
    {"cursor_visible", "int32", 1, FIELD(cursorVisible), "Cursor Visible", "onoff", "", "10-Cursor", "1001",
     SET(tovel_set_attribute_cursor_visible), true, true, false},
    {"cursor_size", "int32", 1, FIELD(cursorSize), "Cursor Size", "", "", "10-Cursor", "1002",
     SET(tovel_set_attribute_cursor_size), true, true, false},
    {"cursor_color", "float64", 4, FIELD(cursorColor), "Cursor Color", "rgba", "", "10-Cursor", "1003",
     SET(tovel_set_attribute_cursor_color), true, true, false},
    {"split_visible", "int32", 1, FIELD(splitVisible), "Split Bars Visible", "onoff", "", "11-Split", "1100",
     SET(tovel_set_attribute_split_visible), true, true, false},
    {"split_size", "int32", 1, FIELD(splitSize), "Split Bars Size", "", "", "11-Split", "1101",
     SET(tovel_set_attribute_split_size), true, true, false},
    {"split_color", "float64", 4, FIELD(splitColor), "Split Bars Color", "rgba", "", "11-Split", "1102",
     SET(tovel_set_attribute_split_color), true, true, false},
    {"domain_min", "float64", 1, FIELD(domainMin), "", "", "", "", nullptr, SET(attrDomainEnd<kMin>), false,
     true, true},
    {"domain_max", "float64", 1, FIELD(domainMax), "", "", "", "", nullptr, SET(attrDomainEnd<kMax>), false,
     true, true},
    {"autoviewbounds", "int32", 1, -1, "", "", "", "", nullptr, SET(toggleAttribute<setAutoViewBounds>),
     false, true, true},
};

#undef FIELD
#undef BOXFIELD

// The box keeps no value of the automatic view bounds: reading gives 0.
t_max_err getNothing(tovel_st *, t_object *, long *ac, t_atom **av) {
  return giveAtoms({rixaAtom_long(0)}, ac, av);
}

// Attributes whose part draws a value of its own until one is set (a grey toolbar, split bars,
// region and domain scroll bar in the shades of the background, a cursor shown once it has a place) answer
// what the box draws, so that a new box, its answers and its reopened self agree.
t_max_err getDrawn(tovel_st *x, t_object *attr, long *ac, t_atom **av) {
  // One getter serves the five names listed in answersDrawn and tells them apart by the
  // attribute's name. The editor is asked first; the record answers when there is no editor, or
  // off the main thread.
  t_symbol *name = attr ? attr_getname(attr) : nullptr;
  const char *key = name ? name->s_name : "";
  std::vector<t_atom> out;
  if (!tovel_drawn_setting(x, key, &out)) {
    const TovelSettings &s = x->settings;
    const double *rgba = std::string(key) == "toolbar_bgcolor"         ? s.toolbarBgcolor
                         : std::string(key) == "split_color"           ? s.splitColor
                         : std::string(key) == "region_color"          ? s.regionColor
                         : std::string(key) == "domainscrollbar_color" ? s.dscrollColor
                                                                       : nullptr;
    // A name that is none of the four colours is taken to be cursor_visible. A name added to
    // answersDrawn therefore needs its own case here, or it would answer the cursor's switch.
    if (rgba)
      for (int i = 0; i < 4; ++i) out.push_back(rixaAtom_float(rgba[i]));
    else
      out.push_back(rixaAtom_long(s.cursorVisible));
  }
  return giveAtoms(out, ac, av);
}

// This list, the cases in tovel_drawn_setting and the fallback in getDrawn belong together and
// have to change together.
bool answersDrawn(const char *name) {
  for (const char *drawn :
       {"toolbar_bgcolor", "split_color", "region_color", "domainscrollbar_color", "cursor_visible"})
    if (std::string(name) == drawn) return true;
  return false;
}

void declare(t_class *c, const AttributeRow &r) {
  t_symbol *type = gensym(r.type);
  // A single value is declared as a plain field, two or four values as an array of fixed length.
  t_object *attr = r.count == 1
                       ? attr_offset_new(r.name, type, 0, nullptr, nullptr, r.offset)
                       : attr_offset_array_new(r.name, type, r.count, 0, nullptr, nullptr, -1, r.offset);
  // Has to come before the lines below: label, style, category and the rest find the attribute in
  // the class by its name.
  class_addattr(c, attr);
  if (r.label[0]) CLASS_ATTR_LABEL(c, r.name, 0, r.label);
  if (r.style[0]) CLASS_ATTR_STYLE(c, r.name, 0, r.style);
  if (r.enumvals[0]) class_attr_addattr_parse(c, r.name, "enumvals", gensym("atom"), 0, r.enumvals);
  if (r.category[0]) CLASS_ATTR_CATEGORY(c, r.name, 0, r.category);
  if (r.order) CLASS_ATTR_ORDER(c, r.name, 0, r.order);
  if (r.save) CLASS_ATTR_SAVE(c, r.name, 0);
  if (r.paint) class_attr_addattr_parse(c, r.name, "paint", gensym("long"), 0, "1");
  if (r.invisible) CLASS_ATTR_INVISIBLE(c, r.name, 0);
  // The test for a negative offset comes first, because a null getter leaves the reading to the
  // host, which would then look in front of the box record. The remaining null case is the
  // ordinary one, where the stored field is the answer.
  if (r.setter)
    class_attr_accessors(c, r.name,
                         r.offset < 0           ? reinterpret_cast<method>(getNothing)
                         : answersDrawn(r.name) ? reinterpret_cast<method>(getDrawn)
                                                : nullptr,
                         r.setter);
}

}  // namespace

// ---- shared entry points

bool tovel_drawn_setting(tovel_st *x, const char *name, std::vector<t_atom> *out) {
  // Answers true when the editor itself supplied the value: four fractions for a colour, one
  // integer for cursor_visible. `out` may be null when the caller just wants to know whether there
  // is an answer, and it is left untouched when the result is false.
  EditorContainer *ec = editorOf(x);
  // The editor lives on the main thread: elsewhere the record answers.
  if (!ec || !systhread_ismainthread()) return false;
  const std::string key = name;
  // Without a scroll bar object, domainscrollbar_color matches none of the later names either and
  // ends in the final false, so the caller falls back on the record.
  juce::Colour c;
  if (key == "toolbar_bgcolor")
    c = ec->getToolbarBackgroundColor();
  else if (key == "split_color")
    c = ec->getSplitColor();
  else if (key == "region_color")
    c = ec->regionColour;
  else if (key == "domainscrollbar_color" && ec->domainScrollbar)
    c = ec->domainScrollbar->getScrollbarColor();
  else if (key == "cursor_visible") {
    // The one setting that is not a colour; it returns here, before the conversion to four
    // fractions.
    if (out) out->assign(1, rixaAtom_long(ec->cursorVisible ? 1 : 0));
    return true;
  } else
    return false;
  if (out) {
    out->clear();
    for (float f : {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()})
      out->push_back(rixaAtom_float(double(f)));
  }
  return true;
}

bool tovel_drawn_setting_is(tovel_st *x, const char *name, long ac, t_atom *av) {
  // Tells whether the given atoms name what the editor already draws. It is also false when the
  // editor cannot answer, when there are too few atoms, or when one of those needed is not a
  // number.
  std::vector<t_atom> drawn;
  if (!tovel_drawn_setting(x, name, &drawn) || ac < long(drawn.size()) ||
      !numbers(ac, av, long(drawn.size())))
    return false;
  // A single atom is the cursor's switch and is compared as an integer.
  if (drawn.size() == 1) return intOf(av[0]) == intOf(drawn[0]);
  // Colours are compared as packed 8-bit channels after clamping. A drawn channel comes back as a
  // multiple of 1/255, so a given 0.5, which is 127.5 of those steps, could not equal it as a
  // fraction; a given 1.5 counts as 1.
  double given[4], shown[4];
  for (int i = 0; i < 4; ++i) {
    given[i] = i < 3 || ac > 3 ? std::clamp(atom_getfloat(&av[i]), 0.0, 1.0) : 1.0;
    shown[i] = atom_getfloat(&drawn[size_t(i)]);
  }
  return colourOf(given).getARGB() == colourOf(shown).getARGB();
}

int tovel_colour_arguments(long ac, t_atom *av, double rgba[4]) {
  // Answers 1 with rgba filled, or -1 with rgba untouched when the list does not begin with three
  // numbers.
  if (!numbers(ac, av, 3)) return -1;
  // The type of the first atom decides for all three channels. The integers 255 128 0 become 1,
  // 0.502 and 0, while 1. 0.5 0. is taken as it stands. A leading integer 1 thus means 1/255, not
  // full strength.
  const bool bytes = av[0].a_type == A_LONG;
  for (int i = 0; i < 3; ++i)
    rgba[i] = std::clamp(bytes ? double(intOf(av[i])) / 255.0 : atom_getfloat(&av[i]), 0.0, 1.0);
  // Alpha is a fraction in both forms, not a byte; when it is missing or not a number the colour
  // is opaque.
  rgba[3] = ac > 3 && isNumber(av[3]) ? std::clamp(atom_getfloat(&av[3]), 0.0, 1.0) : 1.0;
  return 1;
}

int tovel_set_bgcolor(tovel_st *x, long ac, t_atom *av) {
  // Points into the settings record, so filling it is what stores the colour. The refusals below
  // return before anything has been written.
  double *rgba = x->settings.bgcolor;
  if (ac > 4) return 0;  // a fifth number is no part of a colour
  // The count picks the scale: four numbers are fractions, three are bytes. "1 0.5 0 1" is stored
  // as given, and "255 128 0" as 1, 0.502, 0 with alpha 1. Four has to be tested first, since a
  // list of four also begins with three numbers.
  if (numbers(ac, av, 4)) {
    for (int i = 0; i < 4; ++i) rgba[i] = std::clamp(atom_getfloat(&av[i]), 0.0, 1.0);
  } else if (numbers(ac, av, 3)) {
    for (int i = 0; i < 3; ++i) rgba[i] = std::clamp(intOf(av[i]), 0, 255) / 255.0;
    rgba[3] = 1.0;
  } else {
    return 0;
  }
  {
    const juce::MessageManagerLock lock;
    // Sets more than the background: the parts that follow it get new shades too, which is why
    // attrBgcolor avoids this call for an unchanged colour.
    editorOf(x)->setColorShades(colourOf(rgba));
  }
  repaintLater(x);
  return 1;
}

int tovel_set_domain_property(tovel_st *x, t_symbol *property, long ac, t_atom *av) {
  // Used by the domain message and by the domain attributes. With an editor that shows a range,
  // the change is made there and read back; before that the numbers are kept in the record. The
  // answers are those of setDomainNow.
  EditorContainer *ec = editorOf(x);
  if (ec && ec->getVisibleRange() > 0) {
    const int answer = setDomainNow(x, property, ac, av);
    if (answer > 0) {
      // The record takes what the editor shows now, not the numbers asked for: after "bounds 10 5"
      // it holds 5 and 10. After a reset it holds 0 and 0, the mark for no domain asked for, and
      // not the bounds that happen to be visible.
      const bool reset = property == gensym("reset");
      x->settings.domainMin = reset ? 0 : ec->getVisibleMin();
      x->settings.domainMax = reset ? 0 : ec->getVisibleMax();
      repaintLater(x);
    }
    return answer;
  }
  // No domain is shown yet, so there is nothing to combine a single end with or to sort against:
  // the numbers are stored as they come. "bounds" needs both of its numbers here, whereas the live
  // path fills in the missing one.
  const bool first = ac > 0 && isNumber(av[0]), second = ac > 1 && isNumber(av[1]);
  if (property == gensym("min") && first) x->settings.domainMin = atom_getfloat(&av[0]);
  if (property == gensym("max") && first) x->settings.domainMax = atom_getfloat(&av[0]);
  if (property == gensym("bounds") && first && second) {
    x->settings.domainMin = atom_getfloat(&av[0]);
    x->settings.domainMax = atom_getfloat(&av[1]);
  }
  repaintLater(x);
  return 1;
}

void tovel_init_settings(tovel_st *x) {
  // The whole record is replaced first and then the listed fields are set; a field that is not
  // listed keeps what TovelSettings{} gives it.
  TovelSettings &s = x->settings;
  s = TovelSettings{};
  setRgba(s.bgcolor, 1, 1, 1, 1);
  s.toolbarVisible = 1;
  // A position is an index into the attribute's word list, so 1 is "bottom" here and for the
  // buffer chooser below.
  s.toolbarPosition = 1;
  s.toolbarSize = 30;
  // For the toolbar, split bars, region and domain scroll bar the colour set here is what getDrawn
  // falls back on; while the editor can answer, its own drawn colour is reported.
  setRgba(s.toolbarBgcolor, 1, 1, 1, 1);
  s.tabsVisible = 1;
  s.tabsSize = 20;
  setRgba(s.tabsBgcolor, 1, 1, 1, 1);
  s.chooserPosition = 1;
  s.chooserSize = 12;
  setRgba(s.chooserFgcolor, 0, 0, 0, 1);
  setRgba(s.chooserBgcolor, 1, 1, 1, 1);
  s.dscrollVisible = 1;
  s.dscrollSize = 10;
  setRgba(s.dscrollColor, 1, 1, 1, 1);
  s.rulerSize = 15;
  setRgba(s.rulerBgcolor, 1, 1, 1, 1);
  setRgba(s.rulerFgcolor, 0, 0, 0, 1);
  s.rangeSize = 35;
  // The float values widened to double, about 0.800000012 and 0.699999988, so they equal a colour
  // component that was held as a float.
  setRgba(s.regionColor, double(0.8f), double(0.7f), double(0.7f), 1);
  s.cursorPosition = -1;
  s.cursorVisible = 1;
  s.cursorSize = 3;
  setRgba(s.cursorColor, 1, 0, 0, 1);
  s.splitVisible = 1;
  s.splitSize = 2;
  setRgba(s.splitColor, 1, 0, 0, 1);
}

namespace {

// The shares of the juxtaposed views, kept with the patch: the "layout" attribute holds the layout
// alone, and sizes given with it or dragged would otherwise come back equal.
t_max_err getSplitSizes(tovel_st *x, t_object *, long *ac, t_atom **av) {
  std::vector<t_atom> out;
  // The editor lives on the main thread, where the patch is saved.
  EditorContainer *ec = systhread_ismainthread() ? editorOf(x) : nullptr;
  // With superposed views, without an editor or off the main thread the list stays empty, and
  // setSplitSizes takes an empty list as nothing to set. A share of one third is answered as
  // 0.333333.
  if (ec) {
    const juce::MessageManagerLock lock;
    // Six digits: the shares are fitted again from these, which moves their last bits.
    if (ec->layout == EditorContainer::juxtaposed)
      for (float f : ec->splitSizes) out.push_back(rixaAtom_float(std::round(double(f) * 1e6) / 1e6));
  }
  return giveAtoms(out, ac, av);
}

t_max_err setSplitSizes(tovel_st *x, t_object *, long ac, t_atom *av) {
  // A patch saved with stacked views keeps no shares: nothing to set.
  if (!av || ac < 1) return MAX_ERR_NONE;
  // One atom that is not a number refuses the whole list, so the shares are not set in part.
  if (!numbers(ac, av, ac)) {
    attributeError(x, "split_sizes");
    return MAX_ERR_NONE;
  }
  // Off the main thread the list is dropped without a message, just as the getter answers nothing
  // there.
  if (!systhread_ismainthread()) return MAX_ERR_NONE;
  EditorContainer *ec = editorOf(x);
  if (!ec) return MAX_ERR_NONE;
  juce::Array<float> sizes;
  for (long i = 0; i < ac; ++i) sizes.add(float(atom_getfloat(&av[i])));
  {
    // Shares are taken while the editor is juxtaposed and ignored otherwise, so the layout has to
    // be set before them.
    const juce::MessageManagerLock lock;
    if (ec->layout == EditorContainer::juxtaposed) ec->setSplit(sizes);
  }
  repaintLater(x);
  return MAX_ERR_NONE;
}

}  // namespace

void tovel_class_init_attributes(t_class *c) {
  for (const AttributeRow &r : kAttributes) declare(c, r);
  // No field stands behind this attribute, hence the offset of -1: both accessors set below are
  // needed, and the values live in the editor. TOVEL_MAX_VIEWS is the largest number of shares it
  // can hold.
  class_addattr(c, attr_offset_array_new("split_sizes", gensym("float32"), TOVEL_MAX_VIEWS, 0, nullptr,
                                         nullptr, -1, -1));
  CLASS_ATTR_CATEGORY(c, "split_sizes", 0, "11-Split");
  // Saved with the patch but hidden, as it exists to carry the shares and not to be edited in the
  // inspector.
  CLASS_ATTR_SAVE(c, "split_sizes", 0);
  CLASS_ATTR_INVISIBLE(c, "split_sizes", 0);
  class_attr_accessors(c, "split_sizes", reinterpret_cast<method>(getSplitSizes),
                       reinterpret_cast<method>(setSplitSizes));
  // The range list below names view_thickness, view_fontsize and view_opacity, which kAttributes
  // does not declare; keep this call ahead of it.
  tovel_class_init_view_messages(c);
  // The ranges the setters hold their numbers to, for the inspector and the checks.
  const struct {
    const char *name;
    // An infinite upper end, as for autoupdate, leaves the value open upwards. The ends of opacity
    // are the ones isOpacity tests.
    double low, high;
  } ranges[] = {
      {"opacity", 0, 1},
      {"autoupdate", 0, INFINITY},
      {"toolbar_size", 0, kMaxThickness},
      {"tabs_size", 0, kMaxThickness},
      {"bufferchooser_size", 0, kMaxThickness},
      {"domainscrollbar_size", 0, kMaxThickness},
      {"domainruler_size", 0, kMaxThickness},
      {"rangeruler_size", 0, kMaxThickness},
      {"cursor_size", 0, kMaxThickness},
      {"split_size", 0, kMaxThickness},
      {"view_thickness", 1, kMaxLineThickness},
      {"view_fontsize", 1, kMaxFontSize},
      {"view_opacity", 0, 1},
  };
  for (const auto &r : ranges) maxrixaGlue_declareRange(c, r.name, r.low, r.high);
  // The handlers share one signature because they are registered with A_GIMME, which passes box,
  // selector, count and atoms. Guarded rows defer their work; autoviewbounds, the two output
  // switches and the queries act when called. Some queries have two names for one handler, such as
  // getrangeruler and getinfopanel.
  const struct {
    const char *name;
    TovelTask handler;
  } messages[] = {
      {"bgcolor", guarded<bgcolorDelayed, anyArguments>},
      {"opacity", guarded<opacityDelayed, firstNumber>},
      {"orientation", guarded<orientationDelayed, firstSymbol>},
      {"layout", guarded<layoutDelayed, firstSymbol>},
      {"alignviewbounds", guarded<alignDelayed, firstNumber>},
      {"autoviewbounds", autoviewboundsMessage},
      {"domain", guarded<domainDelayed, firstSymbol>},
      {"foremost", guarded<setForemostDelayed, firstNumberOrSymbol>},
      {"outputvalues", outputMessage<true>},
      {"outputmouse", outputMessage<false>},
      {"forceredraw", guarded<forceredrawDelayed, noArguments>},
      {"getbgcolor", wholeQuery<kBgcolor, kNone>},
      {"getdomain", wholeQuery<kDomain, kBounds>},
      {"getforemost", wholeQuery<kForemost, kNone>},
      {"getlayout", wholeQuery<kLayout, kNone>},
      {"getopacity", wholeQuery<kOpacity, kNone>},
      {"getorientation", wholeQuery<kOrientation, kNone>},
      {"getcursor", partQuery<kCursor, kGetCursor, false>},
      {"getregion", partQuery<kRegion, kGetRegion, false>},
      {"gettabs", partQuery<kTabs, kGetTabs, true>},
      {"gettoolbar", partQuery<kToolbar, kGetToolbar, true>},
      {"getdomainruler", partQuery<kRuler, kGetRuler, true>},
      {"getruler", partQuery<kRuler, kGetRuler, true>},
      {"getrangeruler", partQuery<kRange, kGetRange, true>},
      {"getinfopanel", partQuery<kRange, kGetRange, true>},
      {"getdomainscrollbar", partQuery<kScroll, kGetScroll, true>},
      {"getscrollbar", partQuery<kScroll, kGetScroll, true>},
  };
  for (const auto &m : messages) class_addmethod(c, reinterpret_cast<method>(m.handler), m.name, A_GIMME, 0);
  tovel_class_init_bars(c);
}

// ---- the editor's live state as atoms

std::vector<t_atom> TovelEditorContainer::getProperty(t_symbol *part, t_symbol *property) {
  // Returns the values without the part's name, which the caller sends as selector: "getcursor
  // size" gets "size 3" here and leaves the box as "cursor size 3". An empty result means no
  // editor, an unknown part or property, or nothing to tell; wholeQuery stays silent on it and
  // partQuery posts an error.
  std::vector<t_atom> out;
  if (!editor) return out;
  EditorContainer &ec = *editor;
  // Comparing pointers is enough, because gensym returns the same symbol for the same name.
  const auto word = [&](const char *w) { return property == gensym(w); };
  const auto is = [&](const char *p) { return part == gensym(p); };
  const auto sym = [&](const char *s) { out.push_back(rixaAtom_symbol(gensym(s))); };
  const auto num = [&](long v) { out.push_back(rixaAtom_long(v)); };
  const auto real = [&](double v) { out.push_back(rixaAtom_float(v)); };
  const auto colour = [&](juce::Colour c) { appendColour(out, c); };
  // Puts the property word in front of its values, so a receiver can tell the answers of one part
  // from each other.
  const auto named = [&](const char *w, auto &&values) {
    sym(w);
    values();
  };
  if (is("cursor")) {
    if (property == gensym("") || !property)
      real(ec.cursorPosition);
    else if (word("color"))
      named("color", [&] { colour(ec.cursorColour); });
    else if (word("size"))
      named("size", [&] { num(ec.cursorSize); });
    else if (word("visible"))
      named("visible", [&] { num(ec.cursorVisible ? 1 : 0); });
  } else if (is("domain")) {
    // Both ends are read once, so range and centre fit the same moment: 10 to 30 gives a range of
    // 20 and a centre of 10 + 20 * 0.5 = 20.
    const float min = ec.getVisibleMin(), max = ec.getVisibleMax();
    if (word("bounds"))
      named("bounds", [&] { real(min), real(max); });
    else if (word("min"))
      named("min", [&] { real(min); });
    else if (word("max"))
      named("max", [&] { real(max); });
    else if (word("range"))
      named("range", [&] { real(max - min); });
    else if (word("center"))
      named("center", [&] { real(min + (max - min) * 0.5); });
  } else if (is("domainscrollbar") || is("dscroll")) {
    if (word("color"))
      named("color", [&] { colour(ec.getDomainScrollbarColor()); });
    else if (word("size"))
      named("size", [&] { num(ec.domainScrollbarSize); });
    else if (word("visible"))
      named("visible", [&] { num(ec.domainScrollbarVisible ? 1 : 0); });
  } else if (is("domainruler") || is("ruler")) {
    // In the order of the domainruler_unit attribute's words. The clamp below keeps the index
    // inside the array whatever number the editor holds.
    static const char *const units[] = {"milliseconds", "seconds", "minutes"};
    if (word("bgcolor"))
      named("bgcolor", [&] { colour(ec.getDomainRulerBackground()); });
    else if (word("fgcolor"))
      named("fgcolor", [&] { colour(ec.getDomainRulerForeground()); });
    else if (word("size"))
      named("size", [&] { num(ec.domainRulerSize); });
    else if (word("visible"))
      named("visible", [&] { num(ec.domainRulerVisible ? 1 : 0); });
    else if (word("grid"))
      named("grid", [&] { num(ec.domainRulerGridVisible ? 1 : 0); });
    else if (word("position"))
      named("position", [&] { sym(ec.domainRulerPosition ? "top" : "bottom"); });
    else if (word("unit"))
      named("unit", [&] { sym(units[std::clamp(int(ec.domainRulerTimeUnit), 0, 2)]); });
  } else if (is("toolbar")) {
    // In the order of the toolbar_position attribute's words; a number outside 0 to 3 is answered
    // as "bottom".
    static const char *const positions[] = {"top", "bottom", "left", "right"};
    const int p = int(ec.toolbarPosition);
    if (word("bgcolor"))
      named("bgcolor", [&] { colour(ec.getToolbarBackgroundColor()); });
    else if (word("size"))
      named("size", [&] { num(ec.toolbarSize); });
    else if (word("visible"))
      named("visible", [&] { num(ec.toolbarVisible ? 1 : 0); });
    else if (word("position"))
      named("position", [&] { sym(p >= 0 && p <= 3 ? positions[p] : "bottom"); });
  } else if (is("tabs")) {
    // The tab bar keeps no colour of its own to read back: the box's record has it.
    if (word("bgcolor"))
      named("bgcolor", [&] { colour(colourOf(box->settings.tabsBgcolor)); });
    else if (word("size"))
      named("size", [&] { num(ec.tabsSize); });
    else if (word("visible"))
      named("visible", [&] { num(ec.tabsVisible ? 1 : 0); });
    else if (word("position"))
      named("position", [&] { sym(ec.tabsPosition ? "top" : "left"); });
  } else if (is("rangeruler") || is("infopanel")) {
    if (word("grid"))
      named("grid", [&] { num(ec.rangeRulerGridVisible ? 1 : 0); });
    else if (word("size"))
      named("size", [&] { num(ec.rangeRulerSize); });
    else if (word("visible"))
      named("visible", [&] { num(ec.rangeRulerVisible ? 1 : 0); });
  } else if (is("region")) {
    // Both start at 0, so bounds that were not filled in read as an empty region. A region counts
    // as visible when its end lies after its beginning.
    float begin = 0, end = 0;
    ec.getRegionSelectionBounds(&begin, &end);
    if (property == gensym("") || !property)
      real(begin), real(end);
    else if (word("color"))
      named("color", [&] { colour(ec.regionColour); });
    else if (word("visible"))
      named("visible", [&] { num(end > begin ? 1 : 0); });
  } else if (is("foremost")) {
    // Without views there is no view in front to name.
    if (ec.layout != EditorContainer::juxtaposed && ec.getNumViews() > 0) {
      // The reverse of the count in setForemostDelayed, so the answer can be sent back as a
      // foremost message. With an audio buffer, index 0 gives 0, answered as "~", and index 1
      // gives 1; without one, index 0 gives 1. Juxtaposed views leave the answer empty, and
      // getforemost then sends nothing.
      const int number = ec.getForemost() + (box->audioBuffer ? 0 : 1);
      if (number < 1)
        sym("~");
      else
        num(number);
    }
  } else if (is("layout")) {
    // The sizes follow the word in the form the layout message takes, so the answer can be sent
    // back to restore the same shares.
    if (ec.layout == EditorContainer::juxtaposed) {
      sym("juxtaposed");
      for (float size : ec.splitSizes) real(size);
    } else {
      sym("superposed");
    }
  } else if (is("orientation")) {
    sym(ec.isVertical() ? "vertical" : "horizontal");
  } else if (is("opacity")) {
    real(ec.getOpacity());
  } else if (is("bgcolor")) {
    colour(ec.getBackgroundColor());
  } else if (is("tool")) {
    // The cast gives null when there is no current tool or it is not an EditorTool, and both are
    // answered as "none". gensym keeps its own copy of the name, so the text need not outlive the
    // statement.
    auto *tool = dynamic_cast<EditorTool *>(ec.getCurrentTool());
    sym(tool ? tool->getName().toRawUTF8() : "none");
  }
  return out;
}
