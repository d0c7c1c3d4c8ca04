// The component that joins a tovel box to its editor: editor reports in host terms, out of the
// box's outlet.
#include "tovelbridge.h"

#include <algorithm>
#include <vector>

#include "EditorCursors.h"
#include "ZenkEditor.h"
#include "host/jbox.h"
#include "rixaatom.h"
#include "tovelhelpers.h"

namespace {

// Outlet sends that run at once on the main thread and are queued there from any other.
void deferOutput(tovel_st *x, t_symbol *selector, const std::vector<t_atom> &atoms) {
  std::vector<t_atom> copy = atoms;
  defer_medium(x, reinterpret_cast<method>(tovel_outlet_deferred), selector, short(copy.size()),
               copy.empty() ? nullptr : copy.data());
}

// The outlet's message limits: at most this many atoms in one message.
constexpr int kMaxOutAtoms = EditorAtom::maxAtoms;

// Appends editor atoms to a message as host atoms, as many as the outlet's limit leaves room for.
void appendAtoms(std::vector<t_atom> &out, int count, const EditorAtom *atoms) {
  const int n = std::min(count, kMaxOutAtoms - int(out.size()));
  for (int i = 0; i < n; ++i) out.push_back(tovel_host_atom(atoms[i]));
}

}  // namespace

t_atom tovel_host_atom(const EditorAtom &a) {
  t_atom out;
  switch (a.type) {
    case EditorAtom::floatType:
      atom_setfloat(&out, double(float(a.floatValue)));
      break;
    case EditorAtom::stringType:
      atom_setsym(&out, TovelEditorContainer::getSymbolFromString(a.stringValue));
      break;
    case EditorAtom::objectType:
      atom_setobj(&out, a.objectValue);
      break;
    case EditorAtom::intType:
      atom_setlong(&out, a.intValue);
      break;
    default:
      atom_setlong(&out, 0);
      break;
  }
  return out;
}

TovelEditorContainer::TovelEditorContainer(tovel_st *owner) : box(owner) {
  setOpaque(false);
  setBufferedToImage(true);
  editor = std::make_unique<EditorContainer>(this);
  addAndMakeVisible(editor.get());
  editor->setIndexChooserListener(this);
  editor->setIndexChooserVisible(false);
}

TovelEditorContainer::~TovelEditorContainer() {
  // Editors of other interfaces go before the container they were made for.
  alternatives.clear();
  if (editor) removeChildComponent(editor.get());
  editor.reset();
}

void TovelEditorContainer::resized() {
  if (editor) editor->setBounds(0, 0, getWidth(), getHeight());
}

t_symbol *TovelEditorContainer::getSymbolFromString(const juce::String &text) {
  return gensym(text.toRawUTF8());
}

t_atom TovelEditorContainer::viewNumber(int view) const {
  if (view < 0) return rixaAtom_long(-1);
  if (box->audioBuffer) return view == 0 ? rixaAtom_symbol(gensym("~")) : rixaAtom_long(view);
  return rixaAtom_long(view + 1);
}

// ---- ZenkEditorListener ----------------------------------------------------------------------

void TovelEditorContainer::outputObject(void *) {}

void TovelEditorContainer::setInnerEditorOpen(void *, bool) {}

void TovelEditorContainer::outputAtoms(int count, EditorAtom *atoms) {
  if (count < 1 || !atoms || !box->holder.outlet) return;
  std::vector<t_atom> out;
  appendAtoms(out, count, atoms);
  outlet_atoms(box->holder.outlet, short(out.size()), out.data());
}

void TovelEditorContainer::outputViewAtoms(int view, int count, EditorAtom *atoms) {
  if (count < 1 || !atoms || !box->holder.outlet) return;
  std::vector<t_atom> out = {rixaAtom_symbol(gensym("view")), viewNumber(view)};
  appendAtoms(out, count, atoms);
  outlet_atoms(box->holder.outlet, short(out.size()), out.data());
}

void TovelEditorContainer::outputChangedValues(int view, int count, EditorAtom *atoms) {
  if (count < 0 || (count > 0 && !atoms)) return;
  std::vector<t_atom> out = {viewNumber(view)};
  appendAtoms(out, count, atoms);
  deferOutput(box, gensym("view"), out);
}

void TovelEditorContainer::outputEditorSelection(juce::Component *view) {
  ZenkEditor *v = ZenkEditor::fromComponent(view);
  if (!v || !editor) return;
  juce::Array<int> selection = v->getSelection();
  const std::vector<t_atom> head = {viewNumber(editor->getReportIndexOfView(v)),
                                    rixaAtom_symbol(gensym("selection"))};
  std::vector<t_atom> out = head;
  if (selection.isEmpty()) {
    out.push_back(rixaAtom_long(-1));
  } else if (v->selectionAsRange() && selection.size() > 1) {
    out.push_back(rixaAtom_long(selection[0]));
    out.push_back(rixaAtom_long(selection[1]));
  } else {
    // A selection longer than one message goes out as several of the same form, never cut.
    for (int i = 0; i < selection.size(); ++i) {
      if (int(out.size()) == kMaxOutAtoms) {
        deferOutput(box, gensym("view"), out);
        out = head;
      }
      out.push_back(rixaAtom_long(selection[i]));
    }
  }
  deferOutput(box, gensym("view"), out);
}

void TovelEditorContainer::outputProperty(int view, juce::String name) {
  t_symbol *property = getSymbolFromString(name);
  if (view < 0 && editor) {
    std::vector<t_atom> answer = getProperty(property, gensym(""));
    if (!answer.empty()) deferOutput(box, property, answer);
  } else if (editor && view < editor->getNumViews()) {
    std::vector<t_atom> answer = getViewProperty(gensym("view"), property, view, 0, nullptr);
    if (!answer.empty()) deferOutput(box, gensym("view"), answer);
  }
  // The inspector follows the front view.
  if (view < 0 && property == gensym("foremost")) qelem_set(box->inspectorTask);
  object_notify(box, property, nullptr);
}

void TovelEditorContainer::postError(juce::String text) { post("%s", text.toRawUTF8()); }

void TovelEditorContainer::doAction(juce::String action) {
  if (action == "help") {
    // One help opener for the process, never freed, as the host keeps its own.
    static t_object *opener =
        static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("pcontrol"), 0, nullptr));
    if (opener) {
      t_atom topic = rixaAtom_symbol(gensym("tovel"));
      object_method_typed(opener, gensym("help"), 1, &topic, nullptr);
    }
  } else if (action == "refresh") {
    qelem_set(box->repaintTask);
  } else if (action == "unboundMouseDrag") {
    jbox_set_mousedragdelta(&box->holder.header.b_ob, 1);
  } else if (action == "infiniteMouseDrag") {
    jbox_set_mousedragdelta(&box->holder.header.b_ob, 0);
  }
}

void TovelEditorContainer::cursorChanged(juce::MouseCursor::StandardCursorType cursor) {
  auto type = t_jmouse_cursortype(EditorCursors::hostCursor(cursor));
  for (t_atom_long i = 0, n = linklist_getsize(box->views); i < n; ++i)
    jmouse_setcursor(static_cast<t_object *>(linklist_getindex(box->views, long(i))),
                     &box->holder.header.b_ob, type);
}

void TovelEditorContainer::changeEditorInterface(juce::Component *view, void *, void *, juce::String asked,
                                                 juce::String current) {
  ZenkEditor *v = ZenkEditor::fromComponent(view);
  if (!v) return;
  // The switch is for this view as it is now (the toolbar passes the view's own object and data):
  // a view re-pointed or rebuilt meanwhile drops it.
  t_atom atoms[tovelhelpers::kInterfaceSwitchAtoms];
  tovelhelpers::interfaceSwitchAtoms(v, getSymbolFromString(asked), getSymbolFromString(current), atoms);
  defer_low(box, reinterpret_cast<method>(tovel_change_interface_delayed), nullptr,
            tovelhelpers::kInterfaceSwitchAtoms, atoms);
}

// ---- IndexChooserListener --------------------------------------------------------------------

int TovelEditorContainer::getNumIndexes() {
  RixaContainerSt *c = tovel_container(box);
  return c ? c->numBuffers : 0;
}

int TovelEditorContainer::getCurrentIndex() { return box->holder.bufferIndex; }

bool TovelEditorContainer::isVertical() { return box->settings.orientation == 1; }

void TovelEditorContainer::refresh() { qelem_set(box->repaintTask); }

void TovelEditorContainer::indexChanged(int number) {
  t_atom n = rixaAtom_long(number);
  maxrixa_set_bufferindex_attribute(&box->holder, nullptr, 1, &n);
  defer_low(box, reinterpret_cast<method>(tovel_change_current_bufferindex_delayed), nullptr, 0, nullptr);
  deferOutput(box, gensym("bufferindex"), {n});
}
