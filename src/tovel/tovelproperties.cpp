// The vocabulary of view properties: a property word and host atoms, set on one view (or every
// view) through the editor container's per-view operations, and read back from one view as atoms.
// The "view" and "getview" messages, the inspector's view attributes and the configuration texts
// all go through these two tables.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "EditorContainer.h"
#include "EditorInterfaces.h"
#include "ZenkEditor.h"
#include "ZenkGuiInterface.h"
#include "rixaatom.h"
#include "tovelbox.h"
#include "tovelbridge.h"
#include "tovelhelpers.h"

using tovelhelpers::appendColour;
using tovelhelpers::floatOf;
using tovelhelpers::intOf;
using tovelhelpers::isNumber;
using tovelhelpers::numbers;

namespace {

bool isSymbol(const t_atom &a, const char *word = nullptr) {
  return a.a_type == A_SYM && (!word || a.a_w.w_sym == gensym(word));
}

t_atom textAtom(const juce::String &text) {
  return rixaAtom_symbol(TovelEditorContainer::getSymbolFromString(text));
}

// A colour from red, green and blue and an optional alpha: the first component's type sets the
// scale (ints 0 to 255, floats 0 to 1) for all three; components and alpha are held to their range.
juce::Colour colourOf(const t_atom *rgb, const t_atom *alpha) {
  const bool bytes = rgb[0].a_type == A_LONG;
  auto component = [&](const t_atom &a) {
    const double v = bytes ? double(intOf(a)) : atom_getfloat(&a) * 255.0;
    return juce::uint8(std::clamp(int(v), 0, 255));
  };
  juce::Colour c(component(rgb[0]), component(rgb[1]), component(rgb[2]));
  if (alpha && isNumber(*alpha)) c = c.withAlpha(std::clamp(floatOf(*alpha), 0.0f, 1.0f));
  return c;
}

// One setter call: the view index as the container takes it, the arguments after the word.
struct Call {
  tovel_st *box;
  EditorContainer &ec;
  int view;
  long ac;
  t_atom *av;
};

using Setter = int (*)(Call &);

// Setters that hand one value of one shape to one per-view operation.
template <void (EditorContainer::*op)(int, juce::Colour)>
int colourSetter(Call &c) {
  if (!numbers(c.ac, c.av, 3)) return -1;
  (c.ec.*op)(c.view, colourOf(c.av, c.ac > 3 ? &c.av[3] : nullptr));
  return 1;
}

template <void (EditorContainer::*op)(int, const juce::String &)>
int textSetter(Call &c) {
  if (c.ac < 1 || !isSymbol(c.av[0])) return -1;
  (c.ec.*op)(c.view, juce::String::fromUTF8(c.av[0].a_w.w_sym->s_name));
  return 1;
}

// The kind of a view, -1 when it has none.
int kindOf(ZenkEditor *v) {
  auto *table = static_cast<_zenk_guiInterface *>(v->getInterface());
  return editorViewKindNamed(table && table->editorKind ? table->editorKind : "");
}
// Whether the view word (an inspector attribute without "view_") applies to the view's kind.
bool kindTakes(ZenkEditor *v, const char *word) {
  const int k = kindOf(v);
  return k >= 0 && editorWordListed(editorViewKinds[k].words, word);
}
// The addressed views, every one for -1.
std::pair<int, int> addressed(const Call &c) {
  const int n = c.ec.getNumViews();
  const int first = c.view < 0 ? 0 : std::min(c.view, n - 1);
  return {first, c.view < 0 ? n - 1 : first};
}

// The words a view of each kind reads as its shape or its colour mode (the kinds' table, the older
// colour names included); a view of another kind has neither, and would keep any word without
// drawing differently.
bool takesWord(ZenkEditor *v, bool shape, const juce::String &w) {
  const int k = kindOf(v);
  if (k < 0) return false;
  std::string word = w.toStdString();
  for (const auto &alias : editorColourModeAliases)
    if (!shape && word == alias[0]) word = alias[1];
  return editorWordListed(shape ? editorViewKinds[k].shapes : editorViewKinds[k].colormodes, word);
}

// A shape or colour mode goes to the views that read the word; a word that no addressed view reads
// is refused, so that it is reported instead of being kept without effect.
template <void (EditorContainer::*op)(int, const juce::String &), bool shape>
int kindWordSetter(Call &c) {
  if (c.ac < 1 || !isSymbol(c.av[0])) return -1;
  const juce::String w = juce::String::fromUTF8(c.av[0].a_w.w_sym->s_name);
  const int n = c.ec.getNumViews();
  const int first = c.view < 0 ? 0 : std::min(c.view, n - 1), last = c.view < 0 ? n - 1 : first;
  bool taken = false;
  for (int i = first; i <= last; ++i)
    if (takesWord(c.ec.views[size_t(i)].get(), shape, w)) {
      (c.ec.*op)(i, w);
      taken = true;
    }
  return taken ? 1 : -1;
}

template <typename T, void (EditorContainer::*op)(int, T), bool exactlyOne = false>
int numberSetter(Call &c) {
  if (c.ac < 1 || (exactlyOne && c.ac != 1) || !isNumber(c.av[0])) return -1;
  if constexpr (std::is_same_v<T, float>)
    (c.ec.*op)(c.view, floatOf(c.av[0]));
  else
    (c.ec.*op)(c.view, T(intOf(c.av[0])));
  return 1;
}

// A whole number from low to high (a line thickness, a font size in points, a switch).
template <void (EditorContainer::*op)(int, int), int low, int high>
int rangeSetter(Call &c) {
  if (c.ac != 1 || !isNumber(c.av[0]) || intOf(c.av[0]) < low || intOf(c.av[0]) > high) return -1;
  (c.ec.*op)(c.view, intOf(c.av[0]));
  return 1;
}
using tovelhelpers::kMaxFontSize;
using tovelhelpers::kMaxLineThickness;

// A switch: 0 or 1.
template <void (EditorContainer::*op)(int, bool)>
int switchSetter(Call &c) {
  if (c.ac != 1 || !tovelhelpers::isToggle(c.av[0])) return -1;
  (c.ec.*op)(c.view, intOf(c.av[0]) == 1);
  return 1;
}

bool configKeysKnown(t_symbol *text);

int setConfig(Call &c) {
  // A text whose keys are not all view words is refused whole, rather than applied in part.
  if (c.ac != 1 || !isSymbol(c.av[0]) || !configKeysKnown(c.av[0].a_w.w_sym)) return -1;
  if (c.view >= 0) {
    tovel_set_view_config_from_string(c.box, c.view, c.av[0].a_w.w_sym);
  } else {
    for (int v = 0; v < c.ec.getNumViews(); ++v)
      tovel_set_view_config_from_string(c.box, v, c.av[0].a_w.w_sym);
  }
  return 1;
}

int setOpacity(Call &c) {
  if (c.ac < 1 || c.av[0].a_type != A_FLOAT || !isNumber(c.av[0]) || floatOf(c.av[0]) < 0 ||
      floatOf(c.av[0]) > 1)
    return -1;
  c.ec.setViewOpacity(c.view, floatOf(c.av[0]));
  return 1;
}

// The foremost wave or column counted from 0, as the configuration text writes it and the
// inspector reads it, so that a saved setting comes back unchanged; the box's audio view plays no
// part in a view's own waves.
int setForemost(Call &c) {
  if (c.ac < 1) return -1;
  if (isNumber(c.av[0])) {
    // Any lane from 0 is kept, for lanes still to come; a negative one is refused.
    const int asked = intOf(c.av[0]);
    if (asked < 0) return -1;
    c.ec.setViewForemost(c.view, asked);
    return 1;
  }
  if (!isSymbol(c.av[0], "~")) return -1;
  if (c.box->audioBuffer) c.ec.setViewForemost(c.view, 0);
  return 1;
}

int setVisibleIndices(Call &c) {
  if (c.ac < 1) return -1;
  if (isSymbol(c.av[0], "all")) {
    c.ec.setViewVisibleIndexes(c.view, true, {});
    return 1;
  }
  if (!isNumber(c.av[0])) return -1;
  juce::Array<int> indexes;
  for (long i = 0; i < c.ac; ++i)
    if (isNumber(c.av[i])) indexes.add(intOf(c.av[i]));
  c.ec.setViewVisibleIndexes(c.view, false, indexes);
  return 1;
}

// The columns a view reads, by name ("-" for none) or by index from 0. A name the view's data does
// not have, a negative index or an atom of another kind is refused, and the view keeps its columns.
int setParamCols(Call &c) {
  constexpr int kParameters = 4;  // the most any kind reads
  if (c.ac < 1 || c.ac > kParameters) return -1;
  juce::StringArray names;
  juce::Array<int> indexes;
  for (long i = 0; i < c.ac; ++i) {
    if (isNumber(c.av[i]) && intOf(c.av[i]) >= 0) {
      names.add("-");
      indexes.add(intOf(c.av[i]));
    } else if (isSymbol(c.av[i])) {
      names.add(juce::String::fromUTF8(c.av[i].a_w.w_sym->s_name));
      indexes.add(-1);
    } else {
      return -1;
    }
  }
  const auto [first, last] = addressed(c);
  struct Kept {
    juce::StringArray names;
    juce::Array<int> indexes;
  };
  std::vector<Kept> kept;
  for (int i = first; i <= last; ++i)
    kept.push_back({c.ec.views[size_t(i)]->getParameterColumnNames(),
                    c.ec.views[size_t(i)]->getParameterColumnIndexes()});
  c.ec.setViewParameterColumnNames(c.view, names, indexes);
  // A name resolves to a column of the view's data, or the setting is taken back; a name the view
  // has already (its own answer, a saved text, in any order) is kept as it is.
  bool found = true;
  for (int i = first; i <= last && found; ++i) {
    ZenkEditor *v = c.ec.views[size_t(i)].get();
    if (!kindTakes(v, "paramcols")) continue;
    const juce::Array<int> now = v->getParameterColumnIndexes();
    const juce::StringArray &had = kept[size_t(i - first)].names;
    for (int k = 0; k < names.size(); ++k)
      if (names[k] != "-" && (k >= now.size() || now[k] < 0) && !had.contains(names[k])) found = false;
  }
  if (found) return 1;
  for (int i = first; i <= last; ++i)
    c.ec.setViewParameterColumnNames(i, kept[size_t(i - first)].names, kept[size_t(i - first)].indexes);
  return -1;
}

// "juxtaposed" or "superposed" lanes, for the views whose kind has lanes; refused when no addressed
// view takes it.
int setLayout(Call &c) {
  if (c.ac != 1 || !(isSymbol(c.av[0], "juxtaposed") || isSymbol(c.av[0], "superposed"))) return -1;
  const auto [first, last] = addressed(c);
  bool taken = false;
  for (int i = first; i <= last; ++i)
    if (kindTakes(c.ec.views[size_t(i)].get(), "layout")) {
      c.ec.setViewLayout(i, juce::String::fromUTF8(c.av[0].a_w.w_sym->s_name));
      taken = true;
    }
  return taken ? 1 : -1;
}

int setMin(Call &c) {
  if (c.ac < 1 || !isNumber(c.av[0])) return -1;
  const float min = floatOf(c.av[0]);
  if (c.ac > 1 && !(isNumber(c.av[1]) && floatOf(c.av[1]) > 0)) return -1;  // a range is above 0
  if (c.ac > 1)
    c.ec.setViewBounds(c.view, min, min + floatOf(c.av[1]));
  else
    c.ec.setViewMin(c.view, min);
  return 1;
}

// A minimum below the maximum, both finite.
int setBounds(Call &c) {
  if (numbers(c.ac, c.av, 2)) {
    if (c.ac != 2 || !(floatOf(c.av[0]) < floatOf(c.av[1]))) return -1;
    c.ec.setViewBounds(c.view, floatOf(c.av[0]), floatOf(c.av[1]));
    return 1;
  }
  if (c.ac >= 1 && isSymbol(c.av[0], "content")) {
    c.ec.setViewBoundsToContent(c.view);
    return 1;
  }
  return c.ac >= 1 && isSymbol(c.av[0], "default") ? 1 : -1;
}

int setCenter(Call &c) {
  if (c.ac < 1 || !isNumber(c.av[0])) return -1;
  // A range above 0, or -1 to keep the one shown.
  if (c.ac > 1 && !(isNumber(c.av[1]) && (floatOf(c.av[1]) > 0 || floatOf(c.av[1]) == -1.0f))) return -1;
  c.ec.setViewCenter(c.view, floatOf(c.av[0]), c.ac > 1 && isNumber(c.av[1]) ? floatOf(c.av[1]) : -1.0f);
  return 1;
}

int setRange(Call &c) {
  if (c.ac < 1 || !isNumber(c.av[0]) || !(floatOf(c.av[0]) > 0)) return -1;
  c.ec.setViewCenter(c.view, -1.0f, floatOf(c.av[0]));
  return 1;
}

int setDepth(Call &c) {
  if (!numbers(c.ac, c.av, 2)) return -1;
  c.ec.setViewDepth(c.view, floatOf(c.av[0]), floatOf(c.av[1]));
  return 1;
}

int setHeader(Call &c) {
  if (c.ac < 2 || !isSymbol(c.av[0])) return -1;
  t_symbol *word = c.av[0].a_w.w_sym;
  if (word == gensym("visible")) {
    const t_atom &v = c.av[1];
    if (isNumber(v)) {
      // A message may carry any number: only the four values name a header state.
      const int n = intOf(v);
      if (n < ZenkEditor::all || n > ZenkEditor::none) return -1;
      c.ec.setViewHeaderVisible(c.view, ZenkEditor::header_visible(n));
    } else if (isSymbol(v)) {
      static const char *const words[] = {"all", "columns", "rows", "none"};
      int which = -1;
      for (int i = 0; i < 4; ++i)
        if (v.a_w.w_sym == gensym(words[i])) which = i;
      if (which < 0) return -1;
      c.ec.setViewHeaderVisible(c.view, ZenkEditor::header_visible(which));
    } else {
      return -1;
    }
    return 1;
  }
  void (EditorContainer::*op)(int, juce::Colour) =
      word == gensym("bgcolor")       ? &EditorContainer::setViewHeaderBackgroundColor
      : word == gensym("fgcolor")     ? &EditorContainer::setViewHeaderForegroundColor
      : word == gensym("bordercolor") ? &EditorContainer::setViewHeaderBorderColor
                                      : nullptr;
  if (!op || !numbers(c.ac - 1, c.av + 1, 4)) return -1;
  (c.ec.*op)(c.view, colourOf(c.av + 1, &c.av[4]));
  return 1;
}

int setGrid(Call &c) {
  if (c.ac < 2 || !isSymbol(c.av[0])) return -1;
  if (isSymbol(c.av[0], "visible") && c.ac == 2 && tovelhelpers::isToggle(c.av[1])) {
    c.ec.setViewGridVisible(c.view, intOf(c.av[1]));
    return 1;
  }
  if (isSymbol(c.av[0], "color") && numbers(c.ac - 1, c.av + 1, 4)) {
    c.ec.setViewGridColor(c.view, colourOf(c.av + 1, &c.av[4]));
    return 1;
  }
  return -1;
}

int setScrollbars(Call &c) {
  if (c.ac != 2 || !isSymbol(c.av[0], "visible") || !tovelhelpers::isToggle(c.av[1])) return -1;
  // Only the views that have scroll bars take it.
  const auto [first, last] = addressed(c);
  bool any = false;
  for (int i = first; i <= last; ++i)
    any = any || kindTakes(c.ec.views[size_t(i)].get(), "scrollbars_visible");
  if (!any) return -1;
  c.ec.setViewScrollbarsVisible(c.view, intOf(c.av[1]) != 0);
  return 1;
}

int setVisible(Call &c) {
  if (c.ac == 1 && tovelhelpers::isToggle(c.av[0])) {
    c.ec.setViewVisible(c.view, intOf(c.av[0]));
    return 1;
  }
  if (c.ac >= 1 && isSymbol(c.av[0], "solo")) {
    c.ec.setSoloView(c.view);
    return 1;
  }
  return -1;
}

std::vector<EditorAtom> editorAtoms(long ac, const t_atom *av) {
  std::vector<EditorAtom> atoms;
  for (long i = 0; i < std::min<long>(ac, EditorAtom::maxAtoms); ++i) {
    EditorAtom a;
    switch (av[i].a_type) {
      case A_FLOAT:
        a = EditorAtom::fromFloat(av[i].a_w.w_float);
        break;
      case A_LONG:
        a = EditorAtom::fromInt(int32_t(av[i].a_w.w_long));
        break;
      case A_SYM:
        a = EditorAtom::fromString(juce::String::fromUTF8(av[i].a_w.w_sym->s_name));
        break;
      case A_OBJ:
        a.objectValue = av[i].a_w.w_obj;
        a.type = EditorAtom::objectType;
        break;
      default:
        continue;
    }
    atoms.push_back(a);
  }
  return atoms;
}

template <void (EditorContainer::*op)(int, int, EditorAtom *)>
int valuesSetter(Call &c) {
  std::vector<EditorAtom> atoms = editorAtoms(c.ac, c.av);
  if (!atoms.empty()) (c.ec.*op)(c.view, int(atoms.size()), atoms.data());
  return 1;
}

struct SetEntry {
  const char *word;
  Setter set;
};

// Matched in this order; the first word that matches runs.
const SetEntry kSetters[] = {
    {"config", setConfig},
    {"fgcolor", colourSetter<&EditorContainer::setViewForegroundColor>},
    {"bgcolor", colourSetter<&EditorContainer::setViewBackgroundColor>},
    {"colormode", kindWordSetter<&EditorContainer::setViewColorMode, false>},
    {"fgcolorgradient", switchSetter<&EditorContainer::setViewForegroundColorGradient>},
    {"opacity", setOpacity},
    {"layout", setLayout},
    {"foremost", setForemost},
    {"visibleindices", setVisibleIndices},
    {"paramcols", setParamCols},
    {"shape", kindWordSetter<&EditorContainer::setViewShape, true>},
    {"thickness", rangeSetter<&EditorContainer::setViewLineThickness, 1, kMaxLineThickness>},
    {"min", setMin},
    {"max", numberSetter<float, &EditorContainer::setViewMax>},
    {"bounds", setBounds},
    {"autobounds", rangeSetter<&EditorContainer::setViewAutoBounds, 0, 1>},
    {"center", setCenter},
    {"range", setRange},
    {"depth", setDepth},
    {"showmean", switchSetter<&EditorContainer::setViewDrawMean>},
    {"showcolnames", switchSetter<&EditorContainer::setViewDrawNames>},
    {"fontsize", rangeSetter<&EditorContainer::setViewFontSize, 1, kMaxFontSize>},
    {"header", setHeader},
    {"grid", setGrid},
    {"scrollbars", setScrollbars},
    {"visible", setVisible},
    {"set", valuesSetter<&EditorContainer::setViewValues>},
    {"add", valuesSetter<&EditorContainer::addViewValues>},
    {"delete", valuesSetter<&EditorContainer::deleteViewValues>},
};

// Every item of a configuration text begins with a view word or "interface".
bool configKeysKnown(t_symbol *text) {
  juce::StringArray items;
  items.addTokens(juce::String::fromUTF8(text->s_name), ",", "");
  for (const juce::String &item : items) {
    juce::StringArray words;
    words.addTokens(item, " \t\r\n", "");
    words.removeEmptyStrings(true);
    if (words.isEmpty()) continue;
    const juce::String &key = words[0];
    if (key == "interface") continue;
    bool known = false;
    for (const SetEntry &e : kSetters) known = known || key == e.word;
    if (!known) return false;
  }
  return true;
}

}  // namespace

int TovelEditorContainer::setViewProperty(int view, t_symbol *property, long ac, t_atom *av) {
  if (!editor || editor->getNumViews() == 0) return 1;
  if (!property) return 0;
  if (ac > 0 && !av) ac = 0;
  for (const SetEntry &e : kSetters) {
    if (property != gensym(e.word)) continue;
    Call call{box, *editor, view, ac, av};
    // Configuration texts take the lock item by item.
    if (e.set == setConfig) return e.set(call);
    const juce::MessageManagerLock lock;
    return e.set(call);
  }
  return 0;
}

std::vector<t_atom> TovelEditorContainer::getViewProperty(t_symbol *, t_symbol *property, int view, long ac,
                                                          t_atom *av) {
  std::vector<t_atom> out;
  if (!editor || !property || view < 0 || view >= editor->getNumViews()) return out;
  ZenkEditor *v = editor->views[size_t(view)].get();
  const juce::String word = juce::String::fromUTF8(property->s_name);
  out = {viewNumber(view), rixaAtom_symbol(property)};
  float min = 0, max = 0;
  v->getViewBounds(&min, &max);
  if (word == "config") {
    out.push_back(textAtom(v->getConfigAsString(true)));
  } else if (word == "bounds") {
    out.push_back(rixaAtom_float(min));
    out.push_back(rixaAtom_float(max));
  } else if (word == "autobounds") {
    out.push_back(rixaAtom_long(v->getViewAutoBounds()));
  } else if (word == "min") {
    out.push_back(rixaAtom_float(min));
  } else if (word == "max") {
    out.push_back(rixaAtom_float(max));
  } else if (word == "range") {
    out.push_back(rixaAtom_float(max - min));
  } else if (word == "center") {
    out.push_back(rixaAtom_float(min + (max - min) * 0.5f));
  } else if (word == "colormode") {
    out.push_back(textAtom(v->getColorMode()));
  } else if (word == "layout") {
    out.push_back(textAtom(v->getViewLayout()));
  } else if (word == "visibleindices") {
    for (int i : v->getVisibleIndexes()) out.push_back(rixaAtom_long(i));
  } else if (word == "paramcols") {
    const juce::StringArray names = v->getParameterColumnNames();
    const juce::Array<int> indexes = v->getParameterColumnIndexes();
    for (int i = 0; i < names.size(); ++i) {
      const int index = i < indexes.size() ? indexes[i] : -1;
      out.push_back(names[i] == "-" && index != -1 ? rixaAtom_long(index) : textAtom(names[i]));
    }
  } else if (word == "shape") {
    out.push_back(textAtom(v->getShape()));
  } else if (word == "fontsize") {
    out.push_back(rixaAtom_long(v->getFontSize()));
  } else if (word == "fgcolor") {
    appendColour(out, v->getForegroundColor());
  } else if (word == "bgcolor") {
    appendColour(out, v->getBackgroundColor());
  } else if (word == "depth") {
    out.push_back(rixaAtom_float(v->depthMin));
    out.push_back(rixaAtom_float(v->depthMax));
  } else if (word == "interface") {
    auto *table = static_cast<_zenk_guiInterface *>(v->getInterface());
    out.push_back(rixaAtom_symbol(gensym(table && table->editorKind ? table->editorKind : "")));
  } else if (word == "visible") {
    out.push_back(rixaAtom_long(v->isViewVisible() ? 1 : 0));
  } else if (word == "thickness") {
    out.push_back(rixaAtom_long(v->lineThickness));
  } else if (word == "opacity") {
    out.push_back(rixaAtom_float(v->viewOpacity));
  } else if (word == "foremost") {
    out.push_back(rixaAtom_long(v->viewForemost));
  } else if (word == "fgcolorgradient") {
    out.push_back(rixaAtom_long(v->getForegroundColorGradient() ? 1 : 0));
  } else if (word == "showmean") {
    out.push_back(rixaAtom_long(v->getDrawMean() ? 1 : 0));
  } else if (word == "showcolnames") {
    out.push_back(rixaAtom_long(v->getDrawNames() ? 1 : 0));
  } else if (word == "scrollbars" && (ac == 0 || (ac == 1 && av && isSymbol(av[0], "visible")))) {
    // Answered as it is set: "scrollbars visible" and the state.
    out.push_back(rixaAtom_symbol(gensym("visible")));
    out.push_back(rixaAtom_long(v->getScrollbarsVisible() ? 1 : 0));
  } else if ((word == "header" || word == "grid") && ac == 1 && av && isSymbol(av[0])) {
    const juce::String what = juce::String::fromUTF8(av[0].a_w.w_sym->s_name);
    out.push_back(av[0]);
    if (word == "header" && what == "visible")
      out.push_back(rixaAtom_long(long(v->getHeaderVisible())));
    else if (word == "header" && what == "bgcolor")
      appendColour(out, v->getHeaderBackgroundColor());
    else if (word == "header" && what == "fgcolor")
      appendColour(out, v->getHeaderForegroundColor());
    else if (word == "header" && what == "bordercolor")
      appendColour(out, v->getHeaderBorderColor());
    else if (word == "grid" && what == "visible")
      out.push_back(rixaAtom_long(v->getGridVisible() ? 1 : 0));
    else if (word == "grid" && what == "color")
      appendColour(out, v->getGridColor());
    else
      out.clear();
  } else {
    out.clear();
  }
  return out;
}
