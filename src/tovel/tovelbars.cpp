// The parts around the tovel box's views and the region, cursor, split bars and tool. Each part's
// message and attributes share one property setter that stores into the settings record and then
// hands the stored value to the editor. Values outside what the editor can lay out are refused,
// not held: a switch is 0 or 1, a size 0 to 1000 pixels, a position one of its words or their
// numbers.
#include "tovelbars.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <climits>

#include "EditorContainer.h"
#include "tovelbridge.h"
#include "tovelhelpers.h"

using namespace tovelhelpers;

namespace {

// Each 8-bit channel is stored as a fraction of 255, so 255 becomes 1.0 and 51 becomes 0.2. The
// alpha comes from the argument; the alpha inside c is ignored, so a caller that wants it must
// pass it.
void storeColour(double rgba[4], juce::Colour c, double alpha) {
  rgba[0] = c.getRed() / 255.0;
  rgba[1] = c.getGreen() / 255.0;
  rgba[2] = c.getBlue() / 255.0;
  rgba[3] = alpha;
}

// Colour arguments into a stored colour: 1, or -1 with the colour untouched when they do not fit.
int storeColourArguments(long ac, t_atom *av, double field[4]) {
  // The atoms are read into a local array first, so that a list that fails cannot leave the stored
  // colour half written.
  double rgba[4];
  if (tovel_colour_arguments(ac, av, rgba) < 0) return -1;
  std::copy(rgba, rgba + 4, field);
  return 1;
}

// Runs an editor call under the toolkit's message lock (immediate on the message thread).
template <class Call>
void onEditor(tovel_st *x, Call &&call) {
  // Without an editor the call is skipped and nothing is reported; the setters still keep the
  // value in the settings record. The call runs before this function returns, which is why the
  // lambdas may capture locals by reference.
  if (EditorContainer *ec = editorOf(x)) {
    // The lock has to be a named variable: it is held until the end of the block and so covers the
    // call below it.
    const juce::MessageManagerLock lock;
    call(*ec);
  }
}

// A number property: stores the value, hands it to the editor and repaints; a value outside low
// to high is refused.
template <class Call>
int numberProperty(tovel_st *x, long ac, t_atom *av, int32_t &field, int low, int high, Call &&call) {
  // All checks come before the write, so a refused value changes neither the record nor the
  // editor. Atoms after the first are ignored here; the attribute setters check the count
  // themselves.
  if (ac < 1 || !isNumber(av[0]) || intOf(av[0]) < low || intOf(av[0]) > high) return -1;
  field = intOf(av[0]);
  // The editor is given the field just written and not the atom, so the record and the editor
  // cannot be handed different numbers.
  onEditor(x, [&](EditorContainer &ec) { call(ec, field); });
  repaintLater(x);
  return 1;
}
template <class Call>
int sizeProperty(tovel_st *x, long ac, t_atom *av, int32_t &field, Call &&call) {
  return numberProperty(x, ac, av, field, 0, kMaxThickness, call);
}
template <class Call>
int flagProperty(tovel_st *x, long ac, t_atom *av, int32_t &field, Call &&call) {
  return numberProperty(x, ac, av, field, 0, 1, call);
}

// A word among `words` stores its index; another word is refused and keeps the stored value, so
// that a misspelt place or unit is reported instead of passing for one. A number must be one of
// the words' indexes.
template <class Call>
int wordProperty(tovel_st *x, long ac, t_atom *av, int32_t &field, std::initializer_list<const char *> words,
                 Call &&call) {
  // This check has to precede the look at av[0], since an empty message has no first atom.
  if (ac < 1) return -1;
  if (isSymbol(av[0])) {
    int i = 0;
    // The place of a word in the list is the number that is stored: with top, bottom, left, right,
    // the word "left" stores 2. Reordering a list would change the meaning of numbers already
    // stored or sent.
    for (const char *w : words) {
      // Comparing pointers is enough, because gensym returns the same symbol for the same text.
      if (av[0].a_w.w_sym == gensym(w)) {
        field = i;
        onEditor(x, [&](EditorContainer &ec) { call(ec, field); });
        repaintLater(x);
        return 1;
      }
      ++i;
    }
    return -1;
  }
  // The highest number allowed follows from the list: four words allow 0 to 3, two words allow 0
  // and 1. An atom that is neither a word nor a number is refused there too.
  return numberProperty(x, ac, av, field, 0, int(words.size()) - 1, call);
}

template <class Call>
int colourProperty(tovel_st *x, long ac, t_atom *av, double field[4], Call &&call) {
  // The editor receives the colour rebuilt from the stored field, and a list that does not fit
  // returns before the editor is touched.
  if (storeColourArguments(ac, av, field) < 0) return -1;
  onEditor(x, [&](EditorContainer &ec) { call(ec, colourOf(field)); });
  repaintLater(x);
  return 1;
}

// A colour that may be the word "background" (the box's background, lighter, opaque) or another
// word (the stored colour again).
int colourOrBackground(tovel_st *x, long ac, t_atom *av, double field[4]) {
  // This function fills the field and nothing more; the caller has to hand the colour to the
  // editor. An unknown word still answers 1, so the caller sends the colour that was already
  // stored.
  if (ac < 1) return -1;
  if (isSymbol(av[0])) {
    if (av[0].a_w.w_sym == gensym("background"))
      storeColour(field, colourOf(x->settings.bgcolor).brighter(0.4f), 1.0);
    return 1;
  }
  return storeColourArguments(ac, av, field);
}

// A null property matches no word, so a setter called without one runs through its tests and
// reaches its final answer.
bool is(t_symbol *property, const char *word) { return property == gensym(word); }

// The stored index is cast straight to the editor's enum, so the word lists top, bottom, left,
// right must keep the same order as position_type.
auto positionOf(int32_t v) { return EditorContainer::position_type(v); }

}  // namespace

// ---- bars and rulers

int tovel_set_toolbar_property(tovel_st *x, t_symbol *p, long ac, t_atom *av) {
  // The setters share one answer: 1 when the value was taken, 0 when the property word is unknown,
  // -1 when the word is known but its values do not fit. The message and attribute code below
  // depends on these three being kept apart from each other.
  TovelSettings &s = x->settings;
  if (is(p, "visible"))
    return flagProperty(x, ac, av, s.toolbarVisible,
                        [](EditorContainer &ec, int v) { ec.setToolbarVisible(v == 1); });
  if (is(p, "position"))
    return wordProperty(x, ac, av, s.toolbarPosition, {"top", "bottom", "left", "right"},
                        [](EditorContainer &ec, int v) { ec.setToolbarPosition(positionOf(v)); });
  if (is(p, "size"))
    return sizeProperty(x, ac, av, s.toolbarSize, [](EditorContainer &ec, int v) { ec.setToolbarSize(v); });
  if (is(p, "bgcolor"))
    return colourProperty(x, ac, av, s.toolbarBgcolor,
                          [](EditorContainer &ec, juce::Colour c) { ec.setToolbarBackgroundColor(c); });
  return 0;
}

int tovel_set_tabs_property(tovel_st *x, t_symbol *p, long ac, t_atom *av) {
  TovelSettings &s = x->settings;
  if (is(p, "visible"))
    return flagProperty(x, ac, av, s.tabsVisible,
                        [](EditorContainer &ec, int v) { ec.setTabsVisible(v == 1); });
  // The tab bar has two places, and the editor takes a flag for them: index 0, "top", passes true
  // and index 1, "left", passes false. A 2, which means left for the toolbar, is refused here.
  if (is(p, "position"))
    return wordProperty(x, ac, av, s.tabsPosition, {"top", "left"},
                        [](EditorContainer &ec, int v) { ec.setTabsPosition(v == 0); });
  if (is(p, "size"))
    return sizeProperty(x, ac, av, s.tabsSize, [](EditorContainer &ec, int v) { ec.setTabsSize(v); });
  // The tab bar is always opaque: the alpha is kept but not handed over.
  if (is(p, "bgcolor"))
    return colourProperty(x, ac, av, s.tabsBgcolor, [](EditorContainer &ec, juce::Colour c) {
      ec.setTabsBarBackgroundColor(c.withAlpha(1.0f));
    });
  return 0;
}

int tovel_set_bufferchooser_property(tovel_st *x, t_symbol *p, long ac, t_atom *av) {
  TovelSettings &s = x->settings;
  if (is(p, "visible"))
    return flagProperty(x, ac, av, s.chooserVisible,
                        [](EditorContainer &ec, int v) { ec.setIndexChooserVisible(v == 1); });
  if (is(p, "position"))
    return wordProperty(x, ac, av, s.chooserPosition, {"top", "bottom", "left", "right"},
                        [](EditorContainer &ec, int v) { ec.setIndexChooserPosition(positionOf(v)); });
  if (is(p, "size"))
    return sizeProperty(x, ac, av, s.chooserSize,
                        [](EditorContainer &ec, int v) { ec.setIndexChooserSize(v); });
  if (is(p, "fgcolor"))
    return colourProperty(x, ac, av, s.chooserFgcolor,
                          [](EditorContainer &ec, juce::Colour c) { ec.setIndexChooserForegroundColor(c); });
  if (is(p, "bgcolor"))
    return colourProperty(x, ac, av, s.chooserBgcolor,
                          [](EditorContainer &ec, juce::Colour c) { ec.setIndexChooserBackgroundColor(c); });
  return 0;
}

int tovel_set_domainscrollbar_property(tovel_st *x, t_symbol *p, long ac, t_atom *av) {
  TovelSettings &s = x->settings;
  if (is(p, "visible"))
    return flagProperty(x, ac, av, s.dscrollVisible,
                        [](EditorContainer &ec, int v) { ec.setDomainScrollbarVisible(v == 1); });
  if (is(p, "size"))
    return sizeProperty(x, ac, av, s.dscrollSize,
                        [](EditorContainer &ec, int v) { ec.setDomainScrollbarSize(v); });
  // This colour may also be given as a word, which colourProperty does not take, so the store, the
  // editor call and the repaint are written out here.
  if (is(p, "color")) {
    if (colourOrBackground(x, ac, av, s.dscrollColor) < 0) return -1;
    onEditor(x, [&](EditorContainer &ec) { ec.setDomainScrollbarColor(false, colourOf(s.dscrollColor)); });
    repaintLater(x);
    return 1;
  }
  return 0;
}

int tovel_set_domainruler_property(tovel_st *x, t_symbol *p, long ac, t_atom *av) {
  TovelSettings &s = x->settings;
  if (is(p, "visible"))
    return flagProperty(x, ac, av, s.rulerVisible,
                        [](EditorContainer &ec, int v) { ec.setDomainRulerVisible(v == 1); });
  // As with the tabs, the index becomes a flag: 0 for "top" passes true, 1 for "bottom" passes
  // false.
  if (is(p, "position"))
    return wordProperty(x, ac, av, s.rulerPosition, {"top", "bottom"},
                        [](EditorContainer &ec, int v) { ec.setDomainRulerPosition(v == 0); });
  // The index is cast to time_unit_type, so "seconds" is handed over as 1. The order of the words
  // and of the enum must agree.
  if (is(p, "unit"))
    return wordProperty(
        x, ac, av, s.rulerUnit, {"milliseconds", "seconds", "minutes"},
        [](EditorContainer &ec, int v) { ec.setDomainRulerTimeUnit(EditorContainer::time_unit_type(v)); });
  if (is(p, "size"))
    return sizeProperty(x, ac, av, s.rulerSize, [](EditorContainer &ec, int v) { ec.setDomainRulerSize(v); });
  if (is(p, "grid"))
    return flagProperty(x, ac, av, s.rulerGrid,
                        [](EditorContainer &ec, int v) { ec.setDomainRulerGridVisible(v == 1); });
  if (is(p, "fgcolor"))
    return colourProperty(x, ac, av, s.rulerFgcolor,
                          [](EditorContainer &ec, juce::Colour c) { ec.setDomainRulerForegroundColor(c); });
  if (is(p, "bgcolor"))
    return colourProperty(x, ac, av, s.rulerBgcolor,
                          [](EditorContainer &ec, juce::Colour c) { ec.setDomainRulerBackgroundColor(c); });
  return 0;
}

int tovel_set_rangeruler_property(tovel_st *x, t_symbol *p, long ac, t_atom *av) {
  // The range ruler has no position or colour property here; such a word falls through to 0 and is
  // reported as undefined.
  TovelSettings &s = x->settings;
  if (is(p, "visible"))
    return flagProperty(x, ac, av, s.rangeVisible,
                        [](EditorContainer &ec, int v) { ec.setRangeRulerVisible(v == 1); });
  if (is(p, "size"))
    return sizeProperty(x, ac, av, s.rangeSize, [](EditorContainer &ec, int v) { ec.setRangeRulerSize(v); });
  if (is(p, "grid"))
    return flagProperty(x, ac, av, s.rangeGrid,
                        [](EditorContainer &ec, int v) { ec.setRangeRulerGridVisible(v == 1); });
  return 0;
}

// ---- region, cursor and split bars

namespace {

int setRegionBounds(tovel_st *x, float begin, float end) {
  // The bounds are put in order before use, so 800 and 200 become a region from 200 to 800 in both
  // the editor and the record.
  if (begin > end) std::swap(begin, end);
  onEditor(x, [&](EditorContainer &ec) {
    ec.setRegionSelectionBounds(begin, end);
    ec.endSelectionRegion();
  });
  // The record is written after the editor calls, so it holds the ordered pair when the function
  // returns.
  x->settings.regionBounds[0] = begin;
  x->settings.regionBounds[1] = end;
  return 1;
}

}  // namespace

int tovel_set_region_property(tovel_st *x, t_symbol *p, long ac, t_atom *av) {
  float *bounds = x->settings.regionBounds;
  if (!p) {
    // Without a property word the message must be exactly a begin and an end; a third atom is
    // refused and not ignored.
    if (ac != 2 || !isNumber(av[0]) || !isNumber(av[1])) return -1;
    return setRegionBounds(x, floatOf(av[0]), floatOf(av[1]));
  }
  if (is(p, "begin")) {
    if (!oneNumber(ac, av)) return -1;
    // An end of 0 is an empty region still to be stretched: the begin is not swapped with it.
    const float v = floatOf(av[0]), end = bounds[1];
    // With a region from 100 to 500, a begin of 700 passes the old end and gives 500 to 700. With
    // an end of 0, a begin of 700 is stored as it is beside that 0, and a later end of 900
    // completes the region as 700 to 900.
    if (end > 0 && v > end) return setRegionBounds(x, end, v);
    onEditor(x, [&](EditorContainer &ec) {
      ec.setRegionSelectionBounds(v, end);
      ec.endSelectionRegion();
    });
    bounds[0] = v;
    return 1;
  }
  if (is(p, "end")) {
    if (!oneNumber(ac, av)) return -1;
    // An end below the begin turns the region around: with 100 to 500 stored, an end of 50 gives
    // 50 to 100.
    return setRegionBounds(x, bounds[0], floatOf(av[0]));
  }
  if (is(p, "color")) {
    if (colourOrBackground(x, ac, av, x->settings.regionColor) < 0) return -1;
    onEditor(x, [&](EditorContainer &ec) {
      ec.setRegionSelectionColor(false, colourOf(x->settings.regionColor));
    });
    return 1;
  }
  return 0;
}

int tovel_set_cursor_property(tovel_st *x, t_symbol *p, long ac, t_atom *av) {
  TovelSettings &s = x->settings;
  // A null property means that the atoms are the cursor's position itself; propertyOf and
  // cursorPosition both call it this way.
  if (!p) {
    if (!oneNumber(ac, av)) return -1;
    s.cursorPosition = floatOf(av[0]);
    onEditor(x, [&](EditorContainer &ec) { ec.moveCursor(s.cursorPosition); });
    return 1;
  }
  if (is(p, "visible") || is(p, "size")) {
    const bool visible = is(p, "visible");
    // The two properties share this code but not their check: a toggle for "visible", a thickness
    // for "size". The check has to come before the field is chosen and written.
    if (ac < 1 || !(visible ? isToggle(av[0]) : isThickness(av[0]))) return -1;
    int32_t &field = visible ? s.cursorVisible : s.cursorSize;
    field = intOf(av[0]);
    onEditor(x, [&](EditorContainer &ec) { visible ? ec.setCursorVisible(field) : ec.setCursorSize(field); });
    return 1;
  }
  if (is(p, "color")) {
    // Unlike the region and the split bars, the cursor has no branch for the word "background";
    // its atoms go directly to the colour reader.
    if (storeColourArguments(ac, av, s.cursorColor) < 0) return -1;
    onEditor(x, [&](EditorContainer &ec) { ec.setCursorColor(colourOf(s.cursorColor)); });
    return 1;
  }
  return 0;
}

int tovel_set_split_property(tovel_st *x, t_symbol *p, long ac, t_atom *av) {
  TovelSettings &s = x->settings;
  if (!p) {
    juce::Array<float> sizes;
    // An atom that is not a number counts as 0 instead of being dropped, so that later sizes keep
    // their places: 30, a word and 70 give 30, 0 and 70.
    for (long i = 0; i < ac; ++i) sizes.add(isNumber(av[i]) ? floatOf(av[i]) : 0.0f);
    // The sizes go to the editor alone and no field of the record is written. This branch answers
    // 1 for any list, even an empty one, so its callers have to check the atoms first.
    onEditor(x, [&](EditorContainer &ec) { ec.setSplit(sizes); });
    return 1;
  }
  if (is(p, "visible") || is(p, "size")) {
    const bool visible = is(p, "visible");
    if (ac < 1 || !(visible ? isToggle(av[0]) : isThickness(av[0]))) return -1;
    int32_t &field = visible ? s.splitVisible : s.splitSize;
    field = intOf(av[0]);
    onEditor(x,
             [&](EditorContainer &ec) { visible ? ec.setSplitVisible(field != 0) : ec.setSplitSize(field); });
    return 1;
  }
  if (is(p, "color")) {
    if (ac < 1) return -1;
    // As for the other colours, a word other than "background" leaves the stored colour alone and
    // sends it to the editor again below.
    if (isSymbol(av[0])) {
      // The split bars take the editor's background as it is, alpha included.
      if (av[0].a_w.w_sym == gensym("background"))
        if (EditorContainer *ec = editorOf(x)) {
          // This background is asked of the editor and not read from the settings, so without an
          // editor the stored split colour stays as it was.
          const juce::Colour c = ec->getBackgroundColor();
          storeColour(s.splitColor, c, c.getAlpha() / 255.0);
        }
    } else if (storeColourArguments(ac, av, s.splitColor) < 0) {
      return -1;
    }
    onEditor(x, [&](EditorContainer &ec) { ec.setSplitColor(false, colourOf(s.splitColor)); });
    return 1;
  }
  return 0;
}

// ---- attribute setters

namespace {

// Each attribute setter takes its exact atoms and posts one line when they do not fit the
// property (a patch or the inspector gave it).
void refuse(tovel_st *x, t_object *attr) {
  // A setter may be called without an attribute object; the message then says "attribute" in place
  // of the name.
  attributeError(x, attr ? attr_getname(attr)->s_name : "attribute");
}

template <TovelPropertySetter setter, const char *word>
t_max_err numberAttribute(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  // The count is tested first because the property setters ignore extra atoms. The setter does not
  // run when that test fails, and an answer of 0 or -1 is reported in the same way. The caller
  // gets MAX_ERR_NONE even then: the posted line is the whole report.
  if (!oneNumber(ac, av) || setter(x, gensym(word), ac, av) <= 0) refuse(x, attr);
  return MAX_ERR_NONE;
}
template <TovelPropertySetter setter, const char *word>
t_max_err colourAttribute(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  // Four numbers are required here, alpha included, and words are refused, so "background" can be
  // given by message but not through this attribute path.
  if (ac != 4 || !numbers(ac, av, 4) || setter(x, gensym(word), ac, av) <= 0) refuse(x, attr);
  return MAX_ERR_NONE;
}
// Region, cursor and split colours take three or more atoms, the first three numbers.
template <TovelPropertySetter setter>
t_max_err looseColourAttribute(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  // A colour taken for the region or the cursor marks the box dirty. The split bars are left out
  // of that, so their colour changes without it.
  if (!numbers(ac, av, 3) || setter(x, gensym("color"), ac, av) <= 0)
    refuse(x, attr);
  else if (setter != tovel_set_split_property)
    tovel_set_dirty(x);
  return MAX_ERR_NONE;
}

// The words are named arrays because a string literal cannot be a template argument, whereas an
// array with static storage can.
constexpr char kVisible[] = "visible", kPosition[] = "position", kSize[] = "size", kBgcolor[] = "bgcolor",
               kFgcolor[] = "fgcolor", kColor[] = "color", kUnit[] = "unit", kGrid[] = "grid";

}  // namespace

// The first argument completes the function's name and the other two become template arguments:
// tabs_size gives tovel_set_attribute_tabs_size, which calls the tabs setter with "size".
#define NUMBER_ATTRIBUTE(name, setter, word)                                               \
  t_max_err tovel_set_attribute_##name(tovel_st *x, t_object *attr, long ac, t_atom *av) { \
    return numberAttribute<setter, word>(x, attr, ac, av);                                 \
  }
#define COLOUR_ATTRIBUTE(name, setter, word)                                               \
  t_max_err tovel_set_attribute_##name(tovel_st *x, t_object *attr, long ac, t_atom *av) { \
    return colourAttribute<setter, word>(x, attr, ac, av);                                 \
  }

// These attributes take one number, so a position or unit is given by its index and not by its
// word: toolbar_position 2 means left. Colours that need a check before the common path have their
// own functions further down.
NUMBER_ATTRIBUTE(toolbar_visible, tovel_set_toolbar_property, kVisible)
NUMBER_ATTRIBUTE(toolbar_position, tovel_set_toolbar_property, kPosition)
NUMBER_ATTRIBUTE(toolbar_size, tovel_set_toolbar_property, kSize)
NUMBER_ATTRIBUTE(tabs_visible, tovel_set_tabs_property, kVisible)
NUMBER_ATTRIBUTE(tabs_position, tovel_set_tabs_property, kPosition)
NUMBER_ATTRIBUTE(tabs_size, tovel_set_tabs_property, kSize)
NUMBER_ATTRIBUTE(bufferchooser_visible, tovel_set_bufferchooser_property, kVisible)
NUMBER_ATTRIBUTE(bufferchooser_position, tovel_set_bufferchooser_property, kPosition)
NUMBER_ATTRIBUTE(bufferchooser_size, tovel_set_bufferchooser_property, kSize)
COLOUR_ATTRIBUTE(bufferchooser_fgcolor, tovel_set_bufferchooser_property, kFgcolor)
COLOUR_ATTRIBUTE(bufferchooser_bgcolor, tovel_set_bufferchooser_property, kBgcolor)
NUMBER_ATTRIBUTE(domainscrollbar_visible, tovel_set_domainscrollbar_property, kVisible)
NUMBER_ATTRIBUTE(domainscrollbar_size, tovel_set_domainscrollbar_property, kSize)
NUMBER_ATTRIBUTE(domainruler_visible, tovel_set_domainruler_property, kVisible)
NUMBER_ATTRIBUTE(domainruler_position, tovel_set_domainruler_property, kPosition)
NUMBER_ATTRIBUTE(domainruler_unit, tovel_set_domainruler_property, kUnit)
NUMBER_ATTRIBUTE(domainruler_size, tovel_set_domainruler_property, kSize)
NUMBER_ATTRIBUTE(domainruler_grid, tovel_set_domainruler_property, kGrid)
COLOUR_ATTRIBUTE(domainruler_fgcolor, tovel_set_domainruler_property, kFgcolor)
COLOUR_ATTRIBUTE(domainruler_bgcolor, tovel_set_domainruler_property, kBgcolor)
NUMBER_ATTRIBUTE(rangeruler_visible, tovel_set_rangeruler_property, kVisible)
NUMBER_ATTRIBUTE(rangeruler_size, tovel_set_rangeruler_property, kSize)
NUMBER_ATTRIBUTE(rangeruler_grid, tovel_set_rangeruler_property, kGrid)
NUMBER_ATTRIBUTE(split_visible, tovel_set_split_property, kVisible)
NUMBER_ATTRIBUTE(split_size, tovel_set_split_property, kSize)

#undef NUMBER_ATTRIBUTE
#undef COLOUR_ATTRIBUTE

namespace {

// A setter of the region or the cursor that marks the box dirty when its value was taken.
template <int (*apply)(tovel_st *, long, t_atom *)>
t_max_err dirtyingAttribute(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  // The box is marked dirty only for an answer above 0, so a refused value does not make the patch
  // look changed.
  if (apply(x, ac, av) > 0)
    tovel_set_dirty(x);
  else
    refuse(x, attr);
  return MAX_ERR_NONE;
}
int regionBounds(tovel_st *x, long ac, t_atom *av) {
  // The null property selects the setter's branch for bare values, which then tests for exactly
  // two atoms.
  return numbers(ac, av, 2) ? tovel_set_region_property(x, nullptr, ac, av) : -1;
}
int cursorPosition(tovel_st *x, long ac, t_atom *av) {
  return oneNumber(ac, av) ? tovel_set_cursor_property(x, nullptr, ac, av) : -1;
}
int cursorVisible(tovel_st *x, long ac, t_atom *av) {
  // The count is tested here, while the test that the number is 0 or 1 is left to the property
  // setter.
  return oneNumber(ac, av) ? tovel_set_cursor_property(x, gensym("visible"), ac, av) : -1;
}
int cursorSize(tovel_st *x, long ac, t_atom *av) {
  return oneNumber(ac, av) ? tovel_set_cursor_property(x, gensym("size"), ac, av) : -1;
}

}  // namespace

t_max_err tovel_set_attribute_region_bounds(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  return dirtyingAttribute<regionBounds>(x, attr, ac, av);
}
// Set to what it answers (a saved patch, an answer sent back), a setting that the box draws in a
// look of its own keeps that look: only the record takes the value.
static bool keepsDrawn(tovel_st *x, const char *name, long ac, t_atom *av, double rgba[4]) {
  if (!tovel_drawn_setting_is(x, name, ac, av)) return false;
  // The loop reads the first three atoms without looking at ac, so the test above must turn down
  // shorter lists. Channels are clamped to 0 to 1 and a missing alpha becomes 1: 0.2, 0.4 and 1.5
  // are stored as 0.2, 0.4, 1.0 and 1.0.
  for (long i = 0; i < 4; ++i) rgba[i] = i < 3 || ac > 3 ? std::clamp(atom_getfloat(&av[i]), 0.0, 1.0) : 1.0;
  return true;
}

t_max_err tovel_set_attribute_toolbar_bgcolor(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  // A list of another length skips this shortcut and goes on to colourAttribute, which refuses it
  // and posts the line.
  if (ac == 4 && keepsDrawn(x, "toolbar_bgcolor", ac, av, x->settings.toolbarBgcolor)) return MAX_ERR_NONE;
  return colourAttribute<tovel_set_toolbar_property, kBgcolor>(x, attr, ac, av);
}
t_max_err tovel_set_attribute_domainscrollbar_color(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  // Its own answer keeps a bar that follows the background following it, as a saved patch needs.
  if (ac == 4 && keepsDrawn(x, "domainscrollbar_color", ac, av, x->settings.dscrollColor))
    return MAX_ERR_NONE;
  return colourAttribute<tovel_set_domainscrollbar_property, kColor>(x, attr, ac, av);
}
t_max_err tovel_set_attribute_region_color(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  // There is no test for four atoms here because this colour may come with three. When the drawn
  // look is kept, the function returns before the editor is called or the box is marked dirty.
  if (keepsDrawn(x, "region_color", ac, av, x->settings.regionColor)) return MAX_ERR_NONE;
  return looseColourAttribute<tovel_set_region_property>(x, attr, ac, av);
}
t_max_err tovel_set_attribute_cursor_color(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  return looseColourAttribute<tovel_set_cursor_property>(x, attr, ac, av);
}
t_max_err tovel_set_attribute_split_color(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  if (keepsDrawn(x, "split_color", ac, av, x->settings.splitColor)) return MAX_ERR_NONE;
  return looseColourAttribute<tovel_set_split_property>(x, attr, ac, av);
}
t_max_err tovel_set_attribute_cursor_position(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  return dirtyingAttribute<cursorPosition>(x, attr, ac, av);
}
t_max_err tovel_set_attribute_cursor_visible(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  // The atom is checked before it is compared with what the box draws, so the value stored below
  // is 0 or 1. The editor is not called on this path and the box is not marked dirty.
  if (oneNumber(ac, av) && isToggle(av[0]) && tovel_drawn_setting_is(x, "cursor_visible", ac, av)) {
    x->settings.cursorVisible = intOf(av[0]);
    return MAX_ERR_NONE;
  }
  return dirtyingAttribute<cursorVisible>(x, attr, ac, av);
}
t_max_err tovel_set_attribute_cursor_size(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  return dirtyingAttribute<cursorSize>(x, attr, ac, av);
}

t_max_err tovel_get_attribute_cursor_position(tovel_st *x, t_object *, long *ac, t_atom **av) {
  // While there is an editor, its cursor position counts and is copied into the record before the
  // answer. Without one, the last stored position is given.
  if (EditorContainer *ec = editorOf(x)) {
    const juce::MessageManagerLock lock;
    x->settings.cursorPosition = ec->cursorPosition;
  }
  return giveAtoms({rixaAtom_float(x->settings.cursorPosition)}, ac, av);
}

// ---- messages

namespace {

// The property word and its values, or the values alone: a word is a property only when more
// arguments follow it.
t_symbol *propertyOf(long &ac, t_atom *&av) {
  // Both arguments are references and are moved past the word: "color 1 0 0" returns "color" and
  // leaves three atoms starting at 1. A lone word such as "visible" stays among the values, where
  // the cursor setter refuses it as a position.
  if (ac >= 2 && isSymbol(av[0])) {
    t_symbol *p = av[0].a_w.w_sym;
    --ac;
    ++av;
    return p;
  }
  return nullptr;
}

// Reports a setter's answer: 0 for a word that is no property, -1 for values that do not fit it
// (or, without a word, for values that are not the message's own).
void reportAnswer(tovel_st *x, const char *part, t_symbol *word, int answer) {
  // At most one of the three tests holds for a given answer, and an answer of 1 posts nothing.
  if (answer == 0 && word) object_error(ob(x), "undefined %s property '%s'", part, word->s_name);
  if (answer < 0 && word) object_error(ob(x), "invalid arguments for %s property '%s'", part, word->s_name);
  if (answer <= 0 && !word) object_error(ob(x), "invalid arguments for %s", part);
}

template <TovelPropertySetter setter, const char *part>
void partDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  // The setter gets the atoms after the word: "toolbar size 30" calls it with "size" and the
  // single atom 30.
  if (ac < 1 || !isSymbol(av[0])) return;
  reportAnswer(x, part, av[0].a_w.w_sym, setter(x, av[0].a_w.w_sym, ac - 1, av + 1));
}

template <TovelPropertySetter setter, const char *part>
void partMessage(tovel_st *x, t_symbol *s, long ac, t_atom *av) {
  // A part's message needs a property word and at least one value. This is tested at once, while
  // the setter itself runs later through deferLow.
  if (ac < 2 || !isSymbol(av[0])) {
    object_error(ob(x), "invalid arguments for %s", part);
    return;
  }
  deferLow(x, partDelayed<setter, part>, s, ac, av);
}

void _tovel_region(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  t_symbol *p = propertyOf(ac, av);
  // The region is set directly, where the cursor and the split bars go through deferLow first.
  const int answer = tovel_set_region_property(x, p, ac, av);
  if (answer > 0)
    tovel_set_dirty(x);
  else
    reportAnswer(x, "region", p, answer);
}

void tovel_cursor_delayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  t_symbol *p = propertyOf(ac, av);
  const int answer = tovel_set_cursor_property(x, p, ac, av);
  if (answer > 0)
    tovel_set_dirty(x);
  else
    reportAnswer(x, "cursor", p, answer);
}
void _tovel_cursor(tovel_st *x, t_symbol *s, long ac, t_atom *av) {
  // Only the empty message is refused here; other lists are judged by the setter when the deferred
  // call runs.
  if (ac < 1) {
    object_error(ob(x), "invalid arguments for cursor");
    return;
  }
  deferLow(x, tovel_cursor_delayed, s, ac, av);
}

void tovel_split_delayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  t_symbol *p = propertyOf(ac, av);
  // This test is needed because the setter takes any list when there is no property word. Only the
  // first atom has to be a number; later ones that are not count as 0.
  if (!p && (ac < 1 || !isNumber(av[0]))) {
    object_error(ob(x), "invalid arguments for split");
    return;
  }
  reportAnswer(x, "split", p, tovel_set_split_property(x, p, ac, av));
  repaintLater(x);
}
void _tovel_split(tovel_st *x, t_symbol *s, long ac, t_atom *av) {
  deferLow(x, tovel_split_delayed, s, ac, av);
}

void _tovel_tool(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || !isSymbol(av[0])) {
    object_error(ob(x), "invalid arguments for tool");
    return;
  }
  // The draw tool is reached from the toolbar only.
  static const struct {
    const char *word;
    EditorContainer::tool_name tool;
  } tools[] = {{"edit", EditorContainer::edit},
               {"scrollzoom", EditorContainer::scrollzoom},
               {"region", EditorContainer::region},
               {"cursor", EditorContainer::cursor},
               {"lock", EditorContainer::none}};
  // The word is compared with each entry in turn and the first match returns, so the error after
  // the loop is reached only for a word that is not in the table. The word "lock" selects the
  // editor's none tool.
  for (const auto &t : tools)
    if (av[0].a_w.w_sym == gensym(t.word)) {
      // The choice is not kept in the settings record: without an editor, a known word is accepted
      // and has no effect.
      onEditor(x, [&](EditorContainer &ec) { ec.setTool(t.tool); });
      repaintLater(x);
      return;
    }
  object_error(ob(x), "undefined tool '%s'", av[0].a_w.w_sym->s_name);
}

// These names appear in the error texts and are not the message names: "ruler" and "domainruler"
// both report as "domain ruler", and "infopanel" reports as "rangeruler".
constexpr char kToolbar[] = "toolbar", kTabs[] = "tabs", kChooser[] = "bufferchooser",
               kScroll[] = "domainscrollbar", kRuler[] = "domain ruler", kRange[] = "rangeruler";

}  // namespace

void tovel_class_init_bars(t_class *c) {
  // Some messages have two names with one handler: "dscroll" for "domainscrollbar", "ruler" for
  // "domainruler" and "infopanel" for "rangeruler". A change to a property setter therefore
  // reaches both names.
  const struct {
    const char *name;
    TovelTask handler;
  } messages[] = {
      {"toolbar", partMessage<tovel_set_toolbar_property, kToolbar>},
      {"tabs", partMessage<tovel_set_tabs_property, kTabs>},
      {"bufferchooser", partMessage<tovel_set_bufferchooser_property, kChooser>},
      {"domainscrollbar", partMessage<tovel_set_domainscrollbar_property, kScroll>},
      {"dscroll", partMessage<tovel_set_domainscrollbar_property, kScroll>},
      {"domainruler", partMessage<tovel_set_domainruler_property, kRuler>},
      {"ruler", partMessage<tovel_set_domainruler_property, kRuler>},
      {"rangeruler", partMessage<tovel_set_rangeruler_property, kRange>},
      {"infopanel", partMessage<tovel_set_rangeruler_property, kRange>},
      {"region", _tovel_region},
      {"cursor", _tovel_cursor},
      {"split", _tovel_split},
      {"tool", _tovel_tool},
  };
  // A_GIMME makes Max pass the message symbol, the atom count and the atoms, which is the
  // signature the handlers share; the 0 ends the argument type list. The cast hides a mismatch
  // from the compiler, so a new handler must keep that signature.
  for (const auto &m : messages) class_addmethod(c, reinterpret_cast<method>(m.handler), m.name, A_GIMME, 0);
  // The attribute is found by its name, so it has to be on the class before this call. It needs
  // its own getter because the position is read from the editor and not just from the stored
  // field.
  class_attr_accessors(c, "cursor_position", reinterpret_cast<method>(tovel_get_attribute_cursor_position),
                       reinterpret_cast<method>(tovel_set_attribute_cursor_position));
}
