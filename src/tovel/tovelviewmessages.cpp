// How the patch addresses the views one by one: the "view" and "getview" messages, the inspector's
// per-view attributes (which follow the selected view and its kind), and the saved configuration
// texts of the views ("viewconfig" and "audiobuffergui_config").
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "EditorContainer.h"
#include "EditorInterfaces.h"
#include "ZenkEditor.h"
#include "ZenkGuiInterface.h"
#include "maxrixaglue.h"
#include "rixaatom.h"
#include "tovelbox.h"
#include "tovelbridge.h"
#include "toveldatagui.h"
#include "tovelhelpers.h"

using namespace tovelhelpers;

namespace {

int numViews(tovel_st *x) {
  EditorContainer *ec = editorOf(x);
  return ec ? ec->getNumViews() : 0;
}
int audioViews(tovel_st *x) { return x->audioBuffer ? 1 : 0; }
ZenkEditor *viewAt(tovel_st *x, int index) { return tovelhelpers::viewAt(editorOf(x), index); }
bool isAudioView(tovel_st *x, ZenkEditor *v) { return x->audioBuffer && v->object == x->audioBuffer; }
t_symbol *tableName(ZenkEditor *v) {
  auto *table = static_cast<_zenk_guiInterface *>(v->getInterface());
  return gensym(table && table->name ? table->name : "");
}

// ---- the "view" message

// The interface switch of one view, when it shows another interface than the one asked for.
void switchInterface(tovel_st *x, const std::vector<ZenkEditor *> &targets, t_symbol *asked) {
  std::vector<std::array<t_atom, kInterfaceSwitchAtoms>> switches;
  for (ZenkEditor *v : targets) {
    t_symbol *current = tableName(v);
    if (current == asked) continue;
    interfaceSwitchAtoms(v, asked, current, switches.emplace_back().data());
  }
  for (auto &a : switches) tovel_change_interface_delayed(x, nullptr, kInterfaceSwitchAtoms, a.data());
}

// The views a view number names in the "view" message: every view for -1.
std::vector<ZenkEditor *> namedViews(tovel_st *x, int number) {
  std::vector<ZenkEditor *> out;
  if (number == -1) {
    for (int i = 0; i < numViews(x); ++i) out.push_back(viewAt(x, i));
  } else if (ZenkEditor *v = viewAt(x, x->audioBuffer ? number : number - 1)) {
    out.push_back(v);
  }
  return out;
}

void interfaceMessage(tovel_st *x, int number, long ac, t_atom *av) {
  if (number == 0 && !x->audioBuffer) {
    object_error(ob(x), "no audio buffer associated");
    return;
  }
  if (ac != 1 || !isSymbol(av[0]) || number > numViews(x)) {
    object_error(ob(x), "invalid arguments for view property 'interface'");
    return;
  }
  t_symbol *asked = av[0].a_w.w_sym == gensym("spectrogram") ? gensym("sonogram") : av[0].a_w.w_sym;
  switchInterface(x, namedViews(x, number), asked);
}

// Each named track view's configuration text goes into its track's "gui" entry; the box's track
// listener applies it back.
void storeParams(tovel_st *x, int number) {
  if (number == 0) {
    object_error(ob(x),
                 x->audioBuffer ? "no storeparams property for audio buffer" : "no audio buffer associated");
    return;
  }
  std::vector<RixaTrackSt *> stored;
  RixaContainerSt *c = tovel_container(x);
  {
    // The toolkit's lock first: nobody waits for it while holding the container's.
    const juce::MessageManagerLock lock;
    MaxrixaContainerLock shared(c, false);
    for (ZenkEditor *v : namedViews(x, number)) {
      if (isAudioView(x, v) || !v->object) continue;
      auto *track = static_cast<RixaTrackSt *>(v->object);
      t_atom text = rixaAtom_symbol(TovelEditorContainer::getSymbolFromString(v->getConfigAsString(true)));
      pthread_rwlock_wrlock(&track->infoLock);
      rixaTrack_setInfo(track, gensym("gui"), &text);
      pthread_rwlock_unlock(&track->infoLock);
      stored.push_back(track);
    }
  }
  // Listeners are told once the container is free again; the views keep their tracks alive.
  t_atom subject = rixaAtom_symbol(gensym("gui"));
  for (RixaTrackSt *track : stored) rixaTrack_callListeners(track, RIXA_TRACK_INFO, &subject);
}

void tovel_set_view_property_delayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  tovel_look_for_audio_buffer(x);
  if (ac < 1 || !av || (!isNumber(av[0]) && !isSymbol(av[0]))) {
    object_error(ob(x), "invalid arguments for view");
    return;
  }
  int number;
  if (isNumber(av[0])) {
    number = intOf(av[0]) == 0 ? -1 : intOf(av[0]);
    // The editor would take a number past the last view for the last view, and a negative one for
    // every view: refuse both instead (0 names every view).
    RixaContainerSt *c = tovel_container(x);
    if (intOf(av[0]) < 0 || (c && number > int(c->numTracks))) {
      object_error(ob(x), "invalid view index %d for view message", number);
      return;
    }
  } else if (av[0].a_w.w_sym == gensym("~")) {
    number = 0;
  } else {
    RixaContainerSt *c = tovel_container(x);
    const int32_t t = c ? rixaContainer_getTrackIndexByName(c, av[0].a_w.w_sym) : -1;
    if (t < 0) {
      object_error(ob(x), "invalid view name %s for view message", av[0].a_w.w_sym->s_name);
      return;
    }
    number = t + 1;
  }
  if (ac < 2 || !isSymbol(av[1])) {
    object_error(ob(x), "invalid arguments for view");
    return;
  }
  t_symbol *word = av[1].a_w.w_sym;
  if (word == gensym("interface")) {
    interfaceMessage(x, number, ac - 2, av + 2);
  } else if (word == gensym("storeparams")) {
    storeParams(x, number);
  } else {
    const int result = tovel_set_view_property(x, number, word, ac - 2, ac > 2 ? av + 2 : nullptr);
    if (result == 0) object_error(ob(x), "undefined view property '%s'", word->s_name);
    if (result == -1) object_error(ob(x), "invalid arguments for view property '%s'", word->s_name);
    if (result == -2) object_error(ob(x), "no audio buffer associated");
  }
}

void tovel_view(tovel_st *x, t_symbol *s, long ac, t_atom *av) {
  deferLow(x, tovel_set_view_property_delayed, s, ac, av);
}

// ---- the "getview" message

void tovel_getview(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  tovel_look_for_audio_buffer(x);
  if (ac < 1 || !av || (!isNumber(av[0]) && !isSymbol(av[0]))) {
    object_error(ob(x), "missing track name or view id in message getview");
    return;
  }
  const int audio = audioViews(x), tracks = numViews(x) - audio;
  int index;
  if (isNumber(av[0])) {
    const int n = intOf(av[0]);
    if (n > tracks || (!audio && n <= 0) || n < 0) {
      object_error(ob(x), "invalid view index %d in message getview", n);
      return;
    }
    index = audio ? n : n - 1;
  } else if (av[0].a_w.w_sym == gensym("~")) {
    if (!audio) {
      object_error(ob(x), "no audio buffer associated in message getview");
      return;
    }
    index = 0;
  } else {
    RixaContainerSt *c = tovel_container(x);
    const int32_t t = c ? rixaContainer_getTrackIndexByName(c, av[0].a_w.w_sym) : -1;
    if (t < 0) {
      object_error(ob(x), "invalid track name '%s' in message getview", av[0].a_w.w_sym->s_name);
      return;
    }
    index = t + audio;
  }
  if (ac < 2 || !isSymbol(av[1])) {
    object_error(ob(x), "missing property name argument in message getview");
    return;
  }
  t_symbol *word = av[1].a_w.w_sym;
  std::vector<t_atom> answer;
  if (x->bridge && index < numViews(x))
    answer = x->bridge->getViewProperty(gensym("view"), word, index, ac - 2, ac > 2 ? av + 2 : nullptr);
  if (answer.empty()) {
    object_error(ob(x), "invalid property name '%s' in message getview", word->s_name);
    return;
  }
  defer(x, reinterpret_cast<method>(tovel_outlet_deferred), gensym("view"), short(answer.size()),
        answer.data());
}

// ---- saved configuration texts

t_max_err tovel_get_attribute_viewsconfig(tovel_st *x, t_object *, long *ac, t_atom **av) {
  std::vector<t_atom> out;
  if (x->holder.embed > 0 && x->bridge) {
    const juce::MessageManagerLock lock;
    int count = 0;
    for (int i = audioViews(x); i < numViews(x) && count < TOVEL_MAX_VIEWS; ++i) {
      t_symbol *text = TovelEditorContainer::getSymbolFromString(viewAt(x, i)->getConfigAsString(true));
      x->savedViewConfigs[count++] = text;
      out.push_back(rixaAtom_symbol(text));
    }
    x->savedViewConfigCount = count;
  }
  return giveAtoms(out, ac, av);
}

t_max_err tovel_set_attribute_viewsconfig(tovel_st *x, t_object *, long ac, t_atom *av) {
  if (!av) ac = 0;
  int count = 0;
  for (long i = 0; i < ac && count < TOVEL_MAX_VIEWS; ++i)
    // Positions are kept: a non-text atom is an empty text for its view.
    x->savedViewConfigs[count++] = isSymbol(av[i]) ? av[i].a_w.w_sym : gensym("");
  x->savedViewConfigCount = count;
  if (numViews(x) > 0) {
    for (int i = 0; i < count; ++i)
      tovel_set_view_config_from_string(x, i + audioViews(x), x->savedViewConfigs[i]);
    tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
  }
  return MAX_ERR_NONE;
}

t_max_err tovel_get_attribute_audiobuffergui_config(tovel_st *x, t_object *, long *ac, t_atom **av) {
  std::vector<t_atom> out;
  if (x->holder.embed > 0 && x->audioBuffer && numViews(x) > 0) {
    const juce::MessageManagerLock lock;
    x->savedAudioConfig = TovelEditorContainer::getSymbolFromString(viewAt(x, 0)->getConfigAsString(true));
    out.push_back(rixaAtom_symbol(x->savedAudioConfig));
  } else if (x->holder.embed > 0 && x->savedAudioConfig && x->savedAudioConfig->s_name[0]) {
    // The buffer~ is not there (yet): a save keeps the settings its audio view will take.
    out.push_back(rixaAtom_symbol(x->savedAudioConfig));
  }
  return giveAtoms(out, ac, av);
}

t_max_err tovel_set_attribute_audiobuffergui_config(tovel_st *x, t_object *, long ac, t_atom *av) {
  if (ac != 1 || !av || !isSymbol(av[0])) return MAX_ERR_NONE;
  x->savedAudioConfig = av[0].a_w.w_sym;
  if (x->audioBuffer) {
    tovel_set_view_config_from_string(x, 0, x->savedAudioConfig);
    tovel_set_view_changed(x, -1, TOVEL_CHANGE_NONE);
  }
  return MAX_ERR_NONE;
}

// ---- the inspector's view attributes

void followFrontView(tovel_st *x);

// The inspector shows the front view, however it came to the front: every reading and setting
// takes the front view now, not the one that was in front when the inspector was last built.
bool selectedExists(tovel_st *x) {
  followFrontView(x);
  return x->selectedView >= 0 && x->selectedView < numViews(x);
}

// The view number of a view index, as tovel_set_view_property takes it.
int numberOf(tovel_st *x, int index) { return x->audioBuffer ? index : index + 1; }

// A view attribute: the property word it sends, the sub-word for the matrix parts, how many
// leading numbers its setting needs (-1: one symbol; 0: any atoms) and its default reading.
struct ViewAttribute {
  const char *name, *label, *order, *type, *style, *enumvals;
  long size;  // 1, or the array size
  const char *word, *sub;
  int numbers;
  const char *fallback;  // atoms read when no view is selected
  bool colour;           // read back as 0..1 components
};

const ViewAttribute kViewAttributes[] = {
    {"view_visible", "View Visible", "202", "long", "onoff", "", 1, "visible", nullptr, 1, "1", false},
    {"view_bounds", "View Bounds Min/Max", "204", "float32", "", "", 2, "bounds", nullptr, 1, "0. 1.", false},
    {"view_autobounds", "Fit View Bounds To Content", "205", "long", "onoff", "", 1, "autobounds", nullptr, 1,
     "0", false},
    {"view_shape", "View Shape", "206", "symbol", "enum", editorViewKinds[editorInspectorKind].shapes, 1,
     "shape", nullptr, -1, "", false},
    {"view_thickness", "Line Thickness", "207", "long", "", "", 1, "thickness", nullptr, 1, "1", false},
    {"view_fgcolor", "View Foreground Color", "208", "float64", "rgba", "", 4, "fgcolor", nullptr, 4,
     "0. 0. 0. 1.", true},
    {"view_bgcolor", "View Background Color", "209", "float64", "rgba", "", 4, "bgcolor", nullptr, 4,
     "0. 0. 0. 1.", true},
    {"view_colormode", "View Color Mode", "210", "symbol", "enum",
     editorViewKinds[editorInspectorKind].colormodes, 1, "colormode", nullptr, -1, "", false},
    {"view_fgcolorgradient", "View Color Gradient", "211", "long", "onoff", "", 1, "fgcolorgradient", nullptr,
     1, "0", false},
    {"view_depth", "Color-View Depth Min/Max", "212", "float32", "", "", 2, "depth", nullptr, 2, "0. 1.",
     false},
    {"view_showmean", "Show Wave Mean", "213", "long", "onoff", "", 1, "showmean", nullptr, 1, "0", false},
    {"view_layout", "Multi-View Layout", "214", "symbol", "enum", "juxtaposed superposed", 1, "layout",
     nullptr, -1, "", false},
    {"view_opacity", "Multi-View Opacity", "215", "float32", "", "", 1, "opacity", nullptr, 1, "1.", false},
    {"view_foremost", "Multi-View Foremost Index", "216", "long", "", "", 1, "foremost", nullptr, 1, "0",
     false},
    {"view_visibleindices", "Multi-View Visible Indices", "217", "long", "", "", TOVEL_MAX_VIEWS,
     "visibleindices", nullptr, 1, "", false},
    {"view_paramcols", "View Graphic Parameter Columns", "218", "atom", "", "", TOVEL_MAX_VIEWS, "paramcols",
     nullptr, 0, "", false},
    {"view_showcolnames", "Multi-View Show Column Names", "219", "long", "onoff", "", 1, "showcolnames",
     nullptr, 1, "0", false},
    {"view_header_visible", "Matrix Header Visible", "220", "long", "enumindex", "all columns rows none", 1,
     "header", "visible", 1, "0", false},
    {"view_header_fgcolor", "Matrix Header Foreground Color", "221", "float64", "rgba", "", 4, "header",
     "fgcolor", 4, "0. 0. 0. 1.", true},
    {"view_header_bgcolor", "Matrix Header Background Color", "222", "float64", "rgba", "", 4, "header",
     "bgcolor", 4, "0. 0. 0. 1.", true},
    {"view_header_bordercolor", "Matrix Header Border Color", "223", "float64", "rgba", "", 4, "header",
     "bordercolor", 4, "0. 0. 0. 1.", true},
    {"view_grid_visible", "Matrix Grid Visible", "224", "long", "onoff", "", 1, "grid", "visible", 1, "1",
     false},
    {"view_grid_color", "Matrix Grid Color", "225", "float64", "rgba", "", 4, "grid", "color", 4,
     "0. 0. 0. 1.", true},
    {"view_scrollbars_visible", "Matrix Scrollbars Visible", "226", "long", "onoff", "", 1, "scrollbars",
     "visible", 1, "1", false},
    {"view_fontsize", "View Font Size", "227", "long", "", "", 1, "fontsize", nullptr, 1, "10", false},
};

const ViewAttribute *viewAttribute(t_object *attr) {
  t_symbol *name = attr ? attr_getname(attr) : nullptr;
  for (const ViewAttribute &a : kViewAttributes)
    if (name == gensym(a.name)) return &a;
  return nullptr;
}

std::vector<t_atom> parsed(const char *text) {
  std::vector<t_atom> out;
  juce::StringArray words;
  words.addTokens(text, " ", "");
  words.removeEmptyStrings();
  for (const juce::String &w : words) {
    t_atom a;
    if (w.containsChar('.'))
      atom_setfloat(&a, w.getDoubleValue());
    else if (w.containsOnly("-0123456789"))
      atom_setlong(&a, w.getIntValue());
    else
      a = rixaAtom_symbol(gensym(w.toRawUTF8()));
    out.push_back(a);
  }
  return out;
}

t_max_err tovel_get_attribute_view(tovel_st *x, t_object *attr, long *ac, t_atom **av) {
  const ViewAttribute *a = viewAttribute(attr);
  if (!a) return giveAtoms({}, ac, av);
  if (!selectedExists(x) || !x->bridge) {
    std::vector<t_atom> out = parsed(a->fallback);
    if (std::strcmp(a->type, "symbol") == 0 && out.empty()) out.push_back(rixaAtom_symbol(gensym("")));
    return giveAtoms(out, ac, av);
  }
  t_atom sub = rixaAtom_symbol(gensym(a->sub ? a->sub : ""));
  std::vector<t_atom> answer =
      x->bridge->getViewProperty(gensym("view"), gensym(a->word), x->selectedView, a->sub ? 1 : 0, &sub);
  // Drop the view number, the word and the sub-word.
  const size_t skip = std::min(answer.size(), size_t(a->sub ? 3 : 2));
  std::vector<t_atom> out(answer.begin() + long(skip), answer.end());
  if (a->colour && out.size() >= 4) {
    for (int i = 0; i < 3; ++i) atom_setfloat(&out[size_t(i)], atom_getfloat(&out[size_t(i)]) / 255.0);
    atom_setfloat(&out[3], atom_getfloat(&out[3]));
  }
  if (std::strcmp(a->type, "symbol") == 0 && out.empty()) out.push_back(rixaAtom_symbol(gensym("")));
  return giveAtoms(out, ac, av);
}

void applyViewAttribute(tovel_st *x, const ViewAttribute *a, long ac, t_atom *av);

// Set off the main thread, a view attribute is applied there later, as the holder's attributes
// are: the views live on the main thread, and waiting for it from here could wait forever on a
// main thread that waits for a container lock this thread's caller holds.
void viewAttributeDelayed(tovel_st *x, t_symbol *name, long ac, t_atom *av) {
  for (const ViewAttribute &a : kViewAttributes)
    if (name == gensym(a.name)) applyViewAttribute(x, &a, ac, av);
}

t_max_err tovel_set_attribute_view(tovel_st *x, t_object *attr, long ac, t_atom *av) {
  const ViewAttribute *a = viewAttribute(attr);
  if (!a) return MAX_ERR_NONE;
  if (!av || ac < 1) {
    attributeError(x, a->name);
    return MAX_ERR_NONE;
  }
  if (!systhread_ismainthread()) {
    defer_low(x, reinterpret_cast<method>(viewAttributeDelayed), gensym(a->name), short(ac), av);
    return MAX_ERR_NONE;
  }
  applyViewAttribute(x, a, ac, av);
  return MAX_ERR_NONE;
}

void applyViewAttribute(tovel_st *x, const ViewAttribute *a, long ac, t_atom *av) {
  if (!a || !selectedExists(x)) return;
  if (!av || ac < 1 || (a->numbers < 0 && !isSymbol(av[0])) ||
      (a->numbers > 0 && !numbers(ac, av, a->numbers)))
    return attributeError(x, a->name);
  std::vector<t_atom> args;
  if (a->sub) args.push_back(rixaAtom_symbol(gensym(a->sub)));
  // Colours and depth take their numbers, bounds and lists every atom, the others one atom.
  const bool every =
      a->numbers == 0 || (a->size > 1 && a->numbers < 2) || std::strcmp(a->word, "autobounds") == 0;
  const long count = every ? ac : std::max(a->numbers, 1);
  for (long i = 0; i < count; ++i) {
    t_atom v = av[i];
    if (a->colour) atom_setfloat(&v, atom_getfloat(&av[i]));
    args.push_back(v);
  }
  if (tovel_set_view_property(x, numberOf(x, x->selectedView), gensym(a->word), long(args.size()),
                              args.data()) <= 0)
    attributeError(x, a->name);
}

// "view_track": the selected view.
// The inspector shows the front view: a view brought to the front (a track added, a tab pressed)
// becomes the selected one.
void followFrontView(tovel_st *x) {
  // Off the main thread the views are not looked at: the last front view seen stands.
  if (!systhread_ismainthread()) return;
  if (EditorContainer *ec = editorOf(x)) {
    const juce::MessageManagerLock lock;
    x->selectedView = ec->getForemost();
  }
}

// "view_track" numbers the views as the view messages do: the audio view 0, the first track view 1.
t_max_err tovel_get_attribute_view_inspector_track(tovel_st *x, t_object *, long *ac, t_atom **av) {
  followFrontView(x);
  return giveAtoms({rixaAtom_long(selectedExists(x) ? numberOf(x, x->selectedView) : 0)}, ac, av);
}

// A setter that runs on the main thread, deferred there when called from another.
using ViewSetter = t_max_err (*)(tovel_st *, t_object *, long, t_atom *);
template <ViewSetter setter>
void setterDelayed(tovel_st *x, t_symbol *, long ac, t_atom *av) {
  setter(x, nullptr, ac, av);
}
template <ViewSetter setter>
bool deferredOffMain(tovel_st *x, long ac, t_atom *av) {
  if (systhread_ismainthread()) return false;
  defer_low(x, reinterpret_cast<method>(setterDelayed<setter>), nullptr, short(ac), av);
  return true;
}

t_max_err tovel_set_attribute_view_inspector_track(tovel_st *x, t_object *, long ac, t_atom *av) {
  if (deferredOffMain<tovel_set_attribute_view_inspector_track>(x, ac, av)) return MAX_ERR_NONE;
  RixaContainerSt *c = tovel_container(x);
  const int tracks = c ? int(c->numTracks) : 0;
  // A view of the box: from 1 (0 for the audio view), at most the last.
  const int index =
      ac == 1 && av && isNumber(av[0]) ? (x->audioBuffer ? intOf(av[0]) : intOf(av[0]) - 1) : -1;
  const int last = std::min(tracks, numViews(x) - 1);
  // A saved patch hands its index back before its views are all there: held to the last view.
  if (x->holder.loading && ac == 1 && av && isNumber(av[0]))
    x->selectedView = std::clamp(x->audioBuffer ? intOf(av[0]) : intOf(av[0]) - 1, 0, std::max(last, 0));
  else if (index < 0 || index > last) {
    attributeError(x, "view_track");
    return MAX_ERR_NONE;
  } else
    x->selectedView = index;
  if (EditorContainer *ec = editorOf(x)) {
    const juce::MessageManagerLock lock;
    ec->setForemost(x->selectedView);
  }
  tovel_init_view_attributes(x);
  qelem_set(x->repaintTask);
  return MAX_ERR_NONE;
}

t_max_err getViewInterface(tovel_st *x, t_object *, long *ac, t_atom **av) {
  t_symbol *kind = gensym("");
  if (ZenkEditor *v = selectedExists(x) ? viewAt(x, x->selectedView) : nullptr) {
    auto *table = static_cast<_zenk_guiInterface *>(v->getInterface());
    if (table && table->editorKind) kind = gensym(table->editorKind);
  }
  return giveAtoms({rixaAtom_symbol(kind)}, ac, av);
}

t_max_err setViewInterface(tovel_st *x, t_object *, long ac, t_atom *av) {
  if (deferredOffMain<setViewInterface>(x, ac, av)) return MAX_ERR_NONE;
  if (!selectedExists(x)) return MAX_ERR_NONE;
  if (ac != 1 || !av || !isSymbol(av[0]) || av[0].a_w.w_sym == gensym("")) {
    attributeError(x, "view_interface");
    return MAX_ERR_NONE;
  }
  ZenkEditor *v = viewAt(x, x->selectedView);
  t_symbol *asked = av[0].a_w.w_sym;
  if (isAudioView(x, v) && !std::strstr(asked->s_name, "buffer_"))
    asked = gensym((std::string("buffer_") + asked->s_name).c_str());
  t_atom a[kInterfaceSwitchAtoms];
  interfaceSwitchAtoms(v, asked, tableName(v), a);
  defer_low(x, reinterpret_cast<method>(tovel_change_interface_delayed), nullptr, kInterfaceSwitchAtoms, a);
  return MAX_ERR_NONE;
}

}  // namespace

// ---- shared entry points

int tovel_set_view_property(tovel_st *x, int number, t_symbol *word, long ac, t_atom *av) {
  tovel_look_for_audio_buffer(x);
  int index = number;
  if (!x->audioBuffer) {
    if (number == 0) return -2;
    if (number > 0) index = number - 1;
  }
  if (!x->bridge) return 0;
  // No container lock here: a view brackets its own reads and edits of its data, and one that
  // edits takes the container's exclusive lock on this very thread.
  const int result = x->bridge->setViewProperty(index, word, ac, av);
  if (result > 0) qelem_set(x->repaintTask);
  return result;
}

void tovel_init_view_attributes(tovel_st *x) {
  followFrontView(x);
  std::string interfaces = "-", kind;
  if (ZenkEditor *v = selectedExists(x) ? viewAt(x, x->selectedView) : nullptr) {
    auto *table = static_cast<_zenk_guiInterface *>(v->getInterface());
    if (table && table->get_possible_interfaces) {
      const char *names[32] = {}, *kinds[32] = {};
      int count = 0;
      table->get_possible_interfaces(v->object, v->data, &count, names, kinds);
      interfaces.clear();
      for (int i = 0; i < std::min(count, 32); ++i)
        if (names[i]) interfaces += std::string(names[i]) + " ";
    }
    kind = table && table->name ? table->name : "";
    if (kind.rfind("buffer_", 0) == 0) kind.erase(0, 7);
  }
  t_object *o = ob(x);
  object_attr_addattr_parse(o, "view_interface", "enumvals", gensym("atom"), 0, interfaces.c_str());
  // A view of no known kind takes the summary's words.
  const EditorInterface *row = editorInterfaceNamed(kind);
  const EditorViewKindInfo &k = editorViewKinds[row ? row->kind : editorKind_summary];
  object_attr_addattr_parse(o, "view_shape", "enumvals", gensym("atom"), 0, k.shapes[0] ? k.shapes : "-");
  if (k.colormodes[0])
    object_attr_addattr_parse(o, "view_colormode", "enumvals", gensym("atom"), 0, k.colormodes);
  // The attributes of words some kinds have and others lack follow the selected view's kind.
  for (const ViewAttribute &a : kViewAttributes) {
    const std::string_view word = std::string_view(a.name).substr(5);
    bool someKind = false;
    for (const EditorViewKindInfo &any : editorViewKinds)
      someKind = someKind || editorWordListed(any.words, word);
    if (someKind) object_attr_setdisabled(o, gensym(a.name), editorWordListed(k.words, word) ? 0 : 1);
  }
}

void tovel_init_inspector_track_attribute(tovel_st *x) {
  std::string names;
  if (numViews(x) == 0) {
    names = "0";
  } else {
    // Entry n is view number n: without an audio view, nothing answers to 0.
    if (!x->audioBuffer) names = "- ";
    const juce::MessageManagerLock lock;
    for (int i = 0; i < numViews(x); ++i) {
      const std::string name = viewAt(x, i)->getViewName().toStdString() + " ";
      if (names.size() + name.size() > 2047) continue;
      names += name;
    }
  }
  object_attr_addattr_parse(ob(x), "view_track", "enumvals", gensym("atom"), 0, names.c_str());
}

void tovel_init_inspector(tovel_st *x) {
  tovel_init_view_attributes(x);
  tovel_init_inspector_track_attribute(x);
}

void tovel_class_init_view_messages(t_class *c) {
  class_addmethod(c, reinterpret_cast<method>(tovel_view), "view", A_GIMME, 0);
  class_addmethod(c, reinterpret_cast<method>(tovel_getview), "getview", A_GIMME, 0);

  const auto common = [&](const char *name, const char *label, const char *order, const char *style,
                          const char *enumvals) {
    CLASS_ATTR_LABEL(c, name, 0, label);
    if (style[0]) CLASS_ATTR_STYLE(c, name, 0, style);
    if (enumvals[0]) class_attr_addattr_parse(c, name, "enumvals", gensym("atom"), 0, enumvals);
    CLASS_ATTR_CATEGORY(c, name, 0, "02-View");
    CLASS_ATTR_ORDER(c, name, 0, order);
    class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
  };
  class_addattr(c, attr_offset_new("view_track", gensym("long"), 0, nullptr, nullptr, -1));
  common("view_track", "Select View", "201", "enumindex", "0");
  // The view in front is what a reopened box shows first.
  CLASS_ATTR_SAVE(c, "view_track", 0);
  class_attr_accessors(c, "view_track", reinterpret_cast<method>(tovel_get_attribute_view_inspector_track),
                       reinterpret_cast<method>(tovel_set_attribute_view_inspector_track));
  for (const ViewAttribute &a : kViewAttributes) {
    t_symbol *type = gensym(a.type);
    class_addattr(c, a.size == 1 ? attr_offset_new(a.name, type, 0, nullptr, nullptr, -1)
                                 : attr_offset_array_new(a.name, type, a.size, 0, nullptr, nullptr, -1, -1));
    common(a.name, a.label, a.order, a.style, a.enumvals);
    class_attr_accessors(c, a.name, reinterpret_cast<method>(tovel_get_attribute_view),
                         reinterpret_cast<method>(tovel_set_attribute_view));
    if (std::strcmp(a.name, "view_visible") == 0) {
      class_addattr(c, attr_offset_new("view_interface", gensym("symbol"), 0, nullptr, nullptr, -1));
      common("view_interface", "View Graphical Interface", "203", "enum", "-");
      class_attr_accessors(c, "view_interface", reinterpret_cast<method>(getViewInterface),
                           reinterpret_cast<method>(setViewInterface));
    }
  }

  class_addattr(
      c, attr_offset_array_new("viewconfig", gensym("symbol"), TOVEL_MAX_VIEWS, 0, nullptr, nullptr, -1, -1));
  CLASS_ATTR_SAVE(c, "viewconfig", 0);
  class_attr_accessors(c, "viewconfig", reinterpret_cast<method>(tovel_get_attribute_viewsconfig),
                       reinterpret_cast<method>(tovel_set_attribute_viewsconfig));
  class_addattr(c, attr_offset_new("audiobuffergui_config", gensym("symbol"), 0, nullptr, nullptr, -1));
  CLASS_ATTR_SAVE(c, "audiobuffergui_config", 0);
  class_attr_accessors(c, "audiobuffergui_config",
                       reinterpret_cast<method>(tovel_get_attribute_audiobuffergui_config),
                       reinterpret_cast<method>(tovel_set_attribute_audiobuffergui_config));
}
