// Shared by the round-trip tests of the tovel box: boxes and buffer~ objects made as a patch makes
// them, saved, closed and opened again in process, and every answer and the picture of a box.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "EditorInterfaces.h"
#include "ZenkGuiInterface.h"
#include "toveldatagui.h"
#include "tovelfixture.h"

namespace roundtrip {

using toveltest::TovelTest;

// Saved attributes and view words that are not rows of the table, each with its reason. The
// documentation says which of them a reopened box does not keep.
inline const std::map<std::string, std::string> kNotRows = {
    {"patching_rect", "the box's place and size in the patch: every row draws at its size"},
    {"presentation_rect", "the box's place in presentation mode, which the rows do not draw"},
    {"name", "the container's name: every row reopens under it"},
    {"embed", "what the patch keeps: every row runs under each of its values"},
    {"content", "the data itself: every row compares what the views show of it"},
    {"viewconfig", "the view words' text: their rows check it"},
    {"audiobuffergui_config", "the audio view's text: its rows check it"},
    // Still drifting, as the documentation says: each of these is not kept exactly yet.
    {"domain_bounds @embed layout", "not kept yet: a layout without data has no domain to show it in"},
    {"audio visible wave, buffer~ first",
     "not kept yet: the hidden audio view's tab is drawn anew on reopen"},
    {"audio visible matrix, buffer~ first",
     "not kept yet: the hidden audio view's tab is drawn anew on reopen"},
    {"summary paramcols", "listed for the summary's kind, whose table view takes no parameter columns"},
    {"split_sizes",
     "the juxtaposed shares, empty in the superposed layout of the rows: a case below sets them"},
};

// Tracks that views of some kind can show, with the data added to them.
struct Recipe {
  const char *make;
  const char *data;
};
inline const Recipe kRecipes[] = {
    {"addtrack t 64 1 @timetagged yes", "track t append 0 0.2 400 0.9 700 0.4"},
    {"addtrack t 64 3 @timetagged yes", "track t append 0 0.2 0.5 0.9 400 0.9 0.1 0.3 700 0.4 0.6 0.2"},
    {"addtrack t 64 2 @timetagged yes @matrixcolnames pitch duration", "track t append 0 60 200 300 64 250"},
    {"addtrack t 64 1 1 @samplerate 100", "track t append 0.1 0.5 0.9 0.3 -0.2 -0.6 0.4 0.8"},
    {"addtrack t 64 1 3 @samplerate 100", "track t append 0.1 0.5 0.9 0.3 -0.2 -0.6 0.4 0.8 0.2"},
    {"addtrack t 64 1 12 @samplerate 100",
     "track t append 0 1 2 3 4 5 6 7 8 9 10 11 11 10 9 8 7 6 5 4 3 2 1 0"},
};

// The kinds with no interface a track takes: no saved view is of such a kind.
inline const std::map<std::string, std::string> kKindsWithoutTrack = {
    {"pixels", "shows the inner tracks of a matrix view only, which no patch saves"},
};

// The word a view word is asked by in "getview": the matrix parts' words split.
inline std::vector<std::string> questionOf(const std::string &word) {
  for (const char *part : {"header_", "grid_", "scrollbars_"})
    if (word.rfind(part, 0) == 0) {
      const std::string p = std::string(part).substr(0, std::string(part).size() - 1);
      return {p, word.substr(p.size() + 1)};
    }
  return {word};
}

inline std::vector<std::string> wordsOf(const std::string &text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

inline std::string atomsText(const std::vector<t_atom> &atoms) {
  std::string text;
  for (const t_atom &a : atoms) {
    if (!text.empty()) text += " ";
    char buffer[64];
    if (a.a_type == A_LONG)
      text += std::to_string(a.a_w.w_long);
    else if (a.a_type == A_FLOAT)
      // A float keeps its point, so that sent back it is a float again ("opacity" takes no int).
      std::snprintf(buffer, sizeof buffer, "%#.6g", a.a_w.w_float), text += buffer;
    else if (a.a_type == A_SYM)
      text += a.a_w.w_sym->s_name;
  }
  return text;
}

// The atoms of a word as a message carries it.
inline t_atom atomOf(const std::string &w) {
  t_atom a;
  char *end = nullptr;
  const long long whole = std::strtoll(w.c_str(), &end, 10);
  if (!w.empty() && *end == '\0') {
    atom_setlong(&a, whole);
    return a;
  }
  const double number = std::strtod(w.c_str(), &end);
  if (!w.empty() && *end == '\0')
    atom_setfloat(&a, number);
  else
    atom_setsym(&a, gensym(w.c_str()));
  return a;
}

struct Shown {
  std::map<std::string, std::string> answers;
  std::vector<uint32_t> picture;
};

class TovelRoundTrip : public TovelTest {
 protected:
  static constexpr long kWidth = 260, kHeight = 160;

  void SetUp() override {
    char folderTemplate[] = "/tmp/rixa-tovelroundtrip-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    folder_ = folderTemplate;
    canvas_ = view(kWidth + 20, kHeight + 20);
  }
  void TearDown() override {
    TovelTest::TearDown();
    std::filesystem::remove_all(folder_);
  }

  // A box as a patch makes it, so that a save writes its arguments.
  tovel_st *make(const std::string &name, const std::string &embed, const std::string &more = "") {
    std::vector<t_atom> atoms =
        toveltest::parse("@name " + name + " @embed " + embed + " @patching_rect 0 0 " +
                         std::to_string(kWidth) + " " + std::to_string(kHeight) + more);
    auto *x = reinterpret_cast<tovel_st *>(
        hostpatch::newObject(CLASS_BOX, gensym("tovel"), long(atoms.size()), atoms.data()));
    if (x) boxes_.push_back(ob(x));
    settle();
    return x;
  }

  // A buffer~ of two channels as a patch makes it, with its samples written in place.
  t_object *makeSound(const std::string &name) {
    t_atom a[2] = {hosttest::symAtom(name.c_str()), hosttest::longAtom(2)};
    t_object *b = hostpatch::newObject(CLASS_BOX, gensym("buffer~"), 2, a);
    if (b) buffers_.push_back(b);
    return b;
  }
  static void fillSound(t_object *o) {
    auto *b = reinterpret_cast<t_buffer *>(o);
    const long frames = 400;
    if (b->b_samples) sysmem_freeptr(b->b_samples);
    b->b_samples = static_cast<float *>(sysmem_newptrclear(frames * 2 * long(sizeof(float))));
    for (long f = 0; f < frames; ++f) {
      b->b_samples[2 * f] = float(f % 100) / 100.0f - 0.5f;
      b->b_samples[2 * f + 1] = 0.5f - float(f % 50) / 50.0f;
    }
    b->b_frames = frames;
    b->b_nchans = 2;
    b->b_sr = 44100;
    b->b_msr = 44.1;
    buffer_setdirty(b);
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) {
      hosttest::runMainQueue();
      hosttest::advanceClock(150, true);
    }
    hosttest::runMainQueue();
  }

  static void run(tovel_st *x, const std::string &line) {
    if (!line.empty()) send(x, line);
  }

  // Saves the objects, frees them and opens the patch again: the objects made, in order.
  std::vector<t_object *> reopen(const std::vector<t_object *> &objects) {
    const std::string patch = folder_ + "/round.patch";
    std::vector<hostpatch::NamedObject> named;
    for (size_t i = 0; i < objects.size(); ++i) named.push_back({"o" + std::to_string(i), objects[i]});
    std::string why;
    EXPECT_TRUE(hostpatch::savePatch(patch, named, &why)) << why;
    // Boxes before buffers, as closing a window frees them.
    for (t_object *o : objects)
      if (object_classname(o) == gensym("tovel")) object_free(o);
    for (t_object *o : objects)
      if (object_classname(o) != gensym("tovel")) object_free(o);
    hosttest::runMainQueue();
    std::vector<hostpatch::NamedObject> made;
    EXPECT_TRUE(hostpatch::openPatch(patch, {}, &made, &why)) << why;
    std::vector<t_object *> out;
    for (const auto &m : made) {
      out.push_back(m.object);
      (object_classname(m.object) == gensym("tovel") ? boxes_ : buffers_).push_back(m.object);
    }
    settle();
    return out;
  }

  // Every answer the box gives: each readable attribute, each view's words and configuration,
  // and the picture it paints.
  Shown shown(tovel_st *x) {
    settle();
    Shown s;
    t_class *c = object_class(ob(x));
    long count = 0;
    t_symbol **names = nullptr;
    class_attr_getnames(c, &count, &names);
    // The inspector's view attributes answer for the front view: those of words its kind lacks
    // answer nothing of it.
    const std::vector<std::string> frontWords =
        editor(x).getNumViews() > 0 ? viewWords(x, editor(x).getForemost()) : std::vector<std::string>{};
    for (long i = 0; i < count; ++i) {
      const std::string name = names[i]->s_name;
      const bool viewWord = name.rfind("view_", 0) == 0 && name != "view_track";
      if (viewWord && std::find(frontWords.begin(), frontWords.end(), name.substr(5)) == frontWords.end())
        continue;
      std::string text;
      if (hostpatch::attributeText(ob(x), names[i], &text)) s.answers[name] = text;
    }
    sysmem_freeptr(names);
    EditorContainer &ec = editor(x);
    for (int v = 0; v < ec.getNumViews(); ++v) {
      const std::string at = "view " + std::to_string(v) + " ";
      for (const std::string &word : viewWords(x, v)) {
        const std::vector<std::string> q = questionOf(word);
        t_atom sub = hosttest::symAtom(q.size() > 1 ? q[1].c_str() : "");
        s.answers[at + word] = atomsText(
            x->bridge->getViewProperty(gensym("view"), gensym(q[0].c_str()), v, q.size() > 1 ? 1 : 0, &sub));
      }
      s.answers[at + "config"] =
          atomsText(x->bridge->getViewProperty(gensym("view"), gensym("config"), v, 0, nullptr));
    }
    if (hostpatch::paintBox(ob(x), canvas_))
      for (long py = 0; py < kHeight; ++py)
        for (long px = 0; px < kWidth; ++px) s.picture.push_back(hostpatch::viewPixel(canvas_, px, py));
    return s;
  }

  // The words of a view: the ones every kind has, then its kind's.
  static std::vector<std::string> viewWords(tovel_st *x, int v) {
    std::vector<std::string> words = {"interface", "visible", "fgcolor", "bgcolor"};
    auto *table = static_cast<_zenk_guiInterface *>(viewAt(x, v)->getInterface());
    const int kind = table && table->editorKind ? editorViewKindNamed(table->editorKind) : -1;
    if (kind >= 0)
      for (const std::string &w : wordsOf(editorViewKinds[kind].words)) words.push_back(w);
    return words;
  }

  // Numbers as the 32-bit floats that the box keeps them in: the last digits of a double made
  // from one are no part of the answer.
  static std::string asKept(const std::string &text) {
    std::string out;
    for (const std::string &w : wordsOf(text)) {
      char *end = nullptr;
      const double v = std::strtod(w.c_str(), &end);
      char buffer[64];
      if (!w.empty() && *end == '\0' && w.find('.') != std::string::npos)
        std::snprintf(buffer, sizeof buffer, "%.6g", v);
      else
        std::snprintf(buffer, sizeof buffer, "%s", w.c_str());
      out += (out.empty() ? "" : " ") + std::string(buffer);
    }
    return out;
  }

  static void expectSame(const Shown &a, const Shown &b, const std::string &what) {
    for (const auto &[key, answer] : a.answers) {
      auto it = b.answers.find(key);
      if (it == b.answers.end())
        ADD_FAILURE() << what << ": " << key << " no longer answers";
      else
        EXPECT_EQ(asKept(it->second), asKept(answer)) << what << ": " << key;
    }
    EXPECT_EQ(a.answers.size(), b.answers.size()) << what;
    EXPECT_TRUE(a.picture == b.picture) << what << ": the picture changed";
  }

  // Another value than the one an attribute answers now, from what its declaration says of it.
  static std::vector<t_atom> otherValue(t_object *o, t_symbol *name,
                                        const std::vector<std::string> &kindValues) {
    t_class *c = object_class(o);
    std::string style, enumvals, current;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_attr_getvalueof(o, name, gensym("style"), &ac, &av) == MAX_ERR_NONE && ac > 0) {
      style = atomsText(std::vector<t_atom>(av, av + ac));
      sysmem_freeptr(av);
    }
    ac = 0, av = nullptr;
    if (object_attr_attr_getvalueof(o, name, gensym("enumvals"), &ac, &av) == MAX_ERR_NONE && ac > 0) {
      enumvals = atomsText(std::vector<t_atom>(av, av + ac));
      sysmem_freeptr(av);
    }
    (void)c;
    ac = 0, av = nullptr;
    std::vector<t_atom> now;
    if (object_attr_getvalueof(o, name, &ac, &av) == MAX_ERR_NONE && av) {
      now.assign(av, av + ac);
      sysmem_freeptr(av);
    }
    std::vector<t_atom> out;
    auto num = [](double v) {
      t_atom a;
      atom_setfloat(&a, v);
      return a;
    };
    auto whole = [](long v) {
      t_atom a;
      atom_setlong(&a, v);
      return a;
    };
    if (style == "rgba") {
      const bool first = now.size() == 4 && std::abs(atom_getfloat(&now[0]) - 0.2) < 0.01;
      for (double v :
           first ? std::vector<double>{0.8, 0.6, 0.2, 1.0} : std::vector<double>{0.2, 0.4, 0.8, 1.0})
        out.push_back(num(v));
    } else if (style == "onoff") {
      out.push_back(whole(now.empty() ? 1 : 1 - atom_getlong(&now[0])));
    } else if (style == "enumindex") {
      const long n = std::max<long>(2, long(wordsOf(enumvals).size()));
      // The next index, or the one before at the last: some count from 1 (view_track).
      const long at = now.empty() ? 0 : atom_getlong(&now[0]);
      out.push_back(whole(at + 1 < n ? at + 1 : at - 1));
    } else if (style == "enum") {
      std::vector<std::string> values = kindValues.empty() ? wordsOf(enumvals) : kindValues;
      const std::string was = now.empty() ? "" : atomsText({now[0]});
      auto it = std::find(values.begin(), values.end(), was);
      const std::string next = values.empty()                                 ? ""
                               : it == values.end() || it + 1 == values.end() ? values[0]
                                                                              : *(it + 1);
      out.push_back(hosttest::symAtom(next == was && values.size() > 1 ? values[1].c_str() : next.c_str()));
    } else if (now.size() == 2) {
      out.push_back(num(atom_getfloat(&now[0]) - 100));
      out.push_back(num(atom_getfloat(&now[1]) + 200));
    } else if (now.size() == 1 && now[0].a_type == A_LONG) {
      out.push_back(whole(atom_getlong(&now[0]) + 2));
    } else if (now.size() == 1 && now[0].a_type == A_FLOAT) {
      const double v = atom_getfloat(&now[0]);
      out.push_back(num(v < 0 ? 300 : v > 0.6 && v <= 1 ? v - 0.5 : v + 0.5));
    }
    return out;
  }

  // Nothing on the console but the banner of the first module.
  static void expectQuiet() {
    for (const auto &line : hosttest::takeConsole())
      if (line.text.rfind("Rixa, version", 0) != 0) ADD_FAILURE() << "console: " << line.text;
  }

  std::string folder_;
  t_object *canvas_ = nullptr;
};

}  // namespace roundtrip
