// Shared by the tests of the tovel box: the module's entry run once on the test thread (which is
// the host's main thread and JUCE's message thread), boxes made as a patch makes them, and
// helpers that reach into a box's editor.
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "EditorContainer.h"
#include "ZenkEditor.h"
#include "holderfixture.h"
#include "host/host.h"
#include "host/jbox.h"
#include "host/patcher.h"
#include "host/testing.h"
#include "tovelbox.h"
#include "tovelbridge.h"

HOST_EXPORT void ext_main(void *);

namespace toveltest {

class ModuleEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    hosttest::setMainThread();
    ext_main(nullptr);
  }
};
inline ::testing::Environment *const moduleEnvironment =
    ::testing::AddGlobalTestEnvironment(new ModuleEnvironment);

using holdertest::parse;

// Saved entries of a box, as a patch keeps them: key and its atoms.
struct Entry {
  const char *key;
  std::vector<t_atom> atoms;
};

// Makes boxes, views and audio buffers and frees what is left of them after each test, the
// buffers after the boxes that show them.
class TovelTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (t_object *b : boxes_)
      if (object_isvalid(b)) object_free(b);
    for (t_object *v : views_)
      if (object_isvalid(v)) object_free(v);
    hosttest::runMainQueue();
    for (t_object *b : buffers_)
      if (object_isvalid(b)) object_free(b);
    hosttest::runMainQueue();
    hosttest::takeConsole();
    hosttest::takeOutput();
  }

  // A tovel box from "@name value" arguments and saved attributes, kept as a patch keeps them.
  tovel_st *box(const std::string &args = "", const std::vector<Entry> &saved = {}) {
    std::vector<t_atom> atoms = parse(args);
    t_dictionary *d = nullptr;
    if (!saved.empty()) {
      d = dictionary_new();
      t_dictionary *attributes = dictionary_new();
      for (const Entry &e : saved)
        dictionary_appendatoms(attributes, gensym(e.key), long(e.atoms.size()), e.atoms.data());
      dictionary_appenddictionary(d, gensym("saved_object_attributes"),
                                  reinterpret_cast<t_object *>(attributes));
      t_atom a;
      atom_setobj(&a, d);
      atoms.push_back(a);
    }
    auto *x = static_cast<tovel_st *>(object_new_typed(CLASS_BOX, gensym("tovel"), long(atoms.size()),
                                                       atoms.empty() ? nullptr : atoms.data()));
    if (d) object_free(d);
    if (x) boxes_.push_back(&x->holder.header.b_ob);
    hosttest::runMainQueue();
    return x;
  }

  t_object *view(long w = 800, long h = 600, bool locked = false) {
    t_object *v = hostpatch::newPatcherView(w, h, locked);
    views_.push_back(v);
    return v;
  }

  // A buffer~ of that name: the audio buffer of the boxes whose container has its name.
  t_buffer *audio(const char *name) {
    t_atom a = hosttest::symAtom(name);
    auto *b = static_cast<t_buffer *>(object_new_typed(CLASS_BOX, gensym("buffer~"), 1, &a));
    if (b) buffers_.push_back(&b->b_obj);
    return b;
  }

  static t_object *ob(tovel_st *x) { return &x->holder.header.b_ob; }

  static void send(tovel_st *x, const std::string &message) {
    std::vector<t_atom> atoms = parse(message);
    ASSERT_FALSE(atoms.empty());
    object_method_typed(ob(x), atoms[0].a_w.w_sym, long(atoms.size() - 1),
                        atoms.size() > 1 ? &atoms[1] : nullptr, nullptr);
    hosttest::runMainQueue();
  }

  static EditorContainer &editor(tovel_st *x) { return *x->bridge->getEditorContainer(); }
  static ZenkEditor *viewAt(tovel_st *x, int i) { return editor(x).views[size_t(i)].get(); }

  static std::vector<std::string> outputs() {
    std::vector<std::string> texts;
    for (const auto &m : hosttest::takeOutput()) texts.push_back(m.text);
    return texts;
  }

  std::vector<t_object *> boxes_, views_, buffers_;
};

}  // namespace toveltest
