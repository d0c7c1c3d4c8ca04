// A saved patch reopens as it was. Every saved attribute of the box (the class's own table) and
// every word of every view kind (the view kinds' table), each set to a value that is not its
// default, answers and draws the same after save, close and open, whether the box embeds its data
// or its layout alone (the data is then added again), and for the audio view whichever of box and
// buffer~ the patch makes first. The answers of a box sent to a new box make it draw the same.
#include "tovelroundtrip.h"

namespace {

using namespace roundtrip;

// The saved attributes of the box, from its class.
std::vector<t_symbol *> savedAttributes(t_object *o) {
  std::vector<t_symbol *> out;
  t_class *c = object_class(o);
  long count = 0;
  t_symbol **names = nullptr;
  class_attr_getnames(c, &count, &names);
  for (long i = 0; i < count; ++i) {
    long ac = 0;
    t_atom *av = nullptr;
    if (class_attr_attr_getvalueof(c, names[i], gensym("save"), &ac, &av) == MAX_ERR_NONE && ac > 0 &&
        atom_getlong(av) != 0)
      out.push_back(names[i]);
    if (av) sysmem_freeptr(av);
  }
  sysmem_freeptr(names);
  return out;
}

// Two tracks shown juxtaposed, a break-point and a wave, under every saved attribute of the box.
TEST_F(TovelRoundTrip, EverySavedAttributeOfTheBoxComesBackAsSetAndAsAnswered) {
  const std::vector<std::string> data = {"track p append 0 0.2 400 0.9 900 0.4",
                                         "track w append 0.1 0.5 0.9 0.3 -0.2 -0.6 0.4 0.8"};
  auto fill = [&](tovel_st *x, bool tracks) {
    if (tracks) {
      send(x, "addtrack p 64 1 @timetagged yes");
      send(x, "addtrack w 64 1 1 @samplerate 100");
    }
    for (const std::string &line : data) send(x, line);
  };
  tovel_st *probe = make("attrs", "yes");
  const std::vector<t_symbol *> saved = savedAttributes(ob(probe));
  object_free(ob(probe));
  hosttest::runMainQueue();
  for (const char *embed : {"yes", "layout"})
    for (t_symbol *name : saved) {
      if (kNotRows.count(name->s_name) || kNotRows.count(std::string(name->s_name) + " @embed " + embed))
        continue;
      SCOPED_TRACE(std::string(name->s_name) + " @embed " + embed);
      tovel_st *x = make("attrs", embed);
      fill(x, true);
      settle();
      const std::vector<t_atom> value = otherValue(ob(x), name, {});
      ASSERT_FALSE(value.empty()) << "no other value is known for " << name->s_name;
      const std::string before = shown(x).answers[name->s_name];
      object_attr_setvalueof(ob(x), name, long(value.size()), const_cast<t_atom *>(value.data()));
      const Shown set = shown(x);
      EXPECT_NE(set.answers.at(name->s_name), before) << "the row sets another value";

      // An answer sets what it says: a new box given every answer of this one draws the same.
      tovel_st *twin = make("attrstwin", embed);
      fill(twin, true);
      for (t_symbol *other : saved) {
        if (kNotRows.count(other->s_name)) continue;
        std::vector<t_atom> atoms;
        for (const std::string &w : wordsOf(set.answers.at(other->s_name))) atoms.push_back(atomOf(w));
        object_attr_setvalueof(ob(twin), other, long(atoms.size()), atoms.data());
      }
      Shown tw = shown(twin);
      tw.answers.erase("name");  // the new box holds a container of its own name
      Shown compared = set;
      compared.answers.erase("name");
      expectSame(compared, tw, "the answers sent to a new box");
      object_free(ob(twin));
      hosttest::runMainQueue();

      tovel_st *again = reinterpret_cast<tovel_st *>(reopen({ob(x)})[0]);
      if (std::string(embed) == "layout") fill(again, false);
      expectSame(set, shown(again), "reopened");
      object_free(ob(again));
      hosttest::runMainQueue();
      expectQuiet();
    }
}

// Every word of every view kind on a track view.
TEST_F(TovelRoundTrip, EveryWordOfEveryViewKindComesBackAsSetAndAsAnswered) {
  for (int kind = 0; kind < editorViewKindCount; ++kind) {
    const EditorViewKindInfo &k = editorViewKinds[kind];
    if (kKindsWithoutTrack.count(k.word)) continue;
    SCOPED_TRACE(k.word);
    // The first track that an interface of the kind shows.
    const Recipe *recipe = nullptr;
    const char *interface = nullptr;
    for (const EditorInterface &i : editorInterfaces)
      if (i.family == editorFamilyTrack && i.kind == kind)
        for (const Recipe &r : kRecipes) {
          if (recipe) break;
          tovel_st *x = make("probe", "yes");
          send(x, r.make);
          RixaContainerSt *c = tovel_container(x);
          if (c && c->numTracks == 1 &&
              tovel_is_interface_possible_for_track(rixaContainer_getTrackByIndex(c, 0, 0), gensym(i.name)))
            recipe = &r, interface = i.name;
          object_free(ob(x));
          hosttest::runMainQueue();
        }
    ASSERT_NE(recipe, nullptr) << "no track shows the kind";
    std::vector<std::string> words = {"visible", "fgcolor", "bgcolor"};
    for (const std::string &w : wordsOf(k.words))
      if (!kNotRows.count(std::string(k.word) + " " + w)) words.push_back(w);
    for (const char *embed : {"yes", "layout"})
      for (const std::string &word : words) {
        SCOPED_TRACE(word + " @embed " + embed);
        // A view is hidden only behind another: "visible" has a second track in front.
        const bool behind = word == "visible";
        auto other = [](std::string line) { return line.replace(line.find(" t "), 3, " u "); };
        auto addData = [&](tovel_st *x) {
          send(x, recipe->data);
          if (behind) send(x, other(recipe->data));
        };
        auto build = [&](const char *name) {
          tovel_st *x = make(name, embed);
          send(x, recipe->make);
          if (behind) send(x, other(recipe->make));
          addData(x);
          send(x, std::string("view 1 interface ") + interface);
          if (behind) send(x, "foremost 2");
          settle();
          return x;
        };
        tovel_st *x = build("words");
        ASSERT_EQ(std::string(static_cast<_zenk_guiInterface *>(viewAt(x, 0)->getInterface())->name),
                  interface);
        t_symbol *attr = gensym(("view_" + word).c_str());
        const std::vector<std::string> kindValues = word == "shape"       ? wordsOf(k.shapes)
                                                    : word == "colormode" ? wordsOf(k.colormodes)
                                                                          : std::vector<std::string>{};
        std::vector<t_atom> value;
        if (word == "visibleindices") {
          value = {hosttest::longAtom(1)};
        } else if (word == "paramcols") {
          // The columns named the other way round.
          std::vector<t_atom> now =
              x->bridge->getViewProperty(gensym("view"), gensym("paramcols"), 0, 0, nullptr);
          for (size_t i = now.size(); i > 2; --i) value.push_back(now[i - 1]);
        } else {
          value = otherValue(ob(x), attr, kindValues);
        }
        ASSERT_FALSE(value.empty()) << "no other value is known for " << word;
        const std::string at = "view 0 " + word;
        const std::string before = shown(x).answers[at];
        if (behind)
          send(x, "view 1 visible 0");
        else
          object_attr_setvalueof(ob(x), attr, long(value.size()), value.data());
        const Shown set = shown(x);
        EXPECT_NE(set.answers.at(at), before) << "the row sets another value";

        // The view's own answers, sent to a new box, set what they say.
        tovel_st *twin = build("wordstwin");
        // The bounds last: "autobounds" and "shape" set bounds of their own.
        std::vector<std::string> order = viewWords(x, 0);
        std::stable_partition(order.begin(), order.end(), [](const std::string &w) { return w != "bounds"; });
        for (const std::string &w : order) {
          if (w == "interface") continue;
          // The answer after its view number and words.
          std::vector<std::string> line = questionOf(w);
          const std::vector<std::string> answered = wordsOf(set.answers.at("view 0 " + w));
          if (answered.size() <= line.size() + 1) continue;
          line.insert(line.end(), answered.begin() + long(line.size() + 1), answered.end());
          std::string message = "view 1";
          for (const std::string &v : line) message += " " + v;
          send(twin, message);
        }
        EXPECT_TRUE(shown(twin).picture == set.picture) << "the answers sent to a new box draw the same";
        object_free(ob(twin));
        hosttest::runMainQueue();

        tovel_st *again = reinterpret_cast<tovel_st *>(reopen({ob(x)})[0]);
        if (std::string(embed) == "layout") addData(again);
        expectSame(set, shown(again), "reopened");
        object_free(ob(again));
        hosttest::runMainQueue();
        expectQuiet();
      }
  }
}

// Every word of the audio view's kinds, with the buffer~ made before the box and after it.
TEST_F(TovelRoundTrip, EveryWordOfTheAudioViewComesBackWhicheverIsMadeFirst) {
  for (const EditorInterface &i : editorInterfaces) {
    if (i.family != editorFamilyBuffer || !i.audioView) continue;
    const EditorViewKindInfo &k = editorViewKinds[i.kind];
    SCOPED_TRACE(k.word);
    std::vector<std::string> words = {"visible", "fgcolor", "bgcolor"};
    for (const std::string &w : wordsOf(k.words)) words.push_back(w);
    for (bool soundFirst : {true, false})
      for (const std::string &word : words) {
        const std::string row = word + " " + k.word + (soundFirst ? ", buffer~ first" : ", box first");
        if (kNotRows.count("audio " + row)) continue;
        SCOPED_TRACE(row);
        t_object *sound = soundFirst ? makeSound("snd") : nullptr;
        tovel_st *x = make("snd", "layout");
        if (!soundFirst) sound = makeSound("snd");
        fillSound(sound);
        send(x, std::string("view ~ interface ") + k.word);
        // A view is hidden only behind another: "visible" has a track view in front.
        const bool behind = word == "visible";
        const char *frames = "track a append 0 0.2 500 0.8";
        if (behind) {
          send(x, "addtrack a 64 1 @timetagged yes");
          send(x, frames);
          send(x, "foremost 1");
        }
        settle();
        ASSERT_GT(editor(x).getNumViews(), 0);
        t_symbol *attr = gensym(("view_" + word).c_str());
        const std::vector<std::string> kindValues = word == "shape"       ? wordsOf(k.shapes)
                                                    : word == "colormode" ? wordsOf(k.colormodes)
                                                                          : std::vector<std::string>{};
        std::vector<t_atom> value = word == "visibleindices" ? std::vector<t_atom>{hosttest::longAtom(1)}
                                                             : otherValue(ob(x), attr, kindValues);
        ASSERT_FALSE(value.empty()) << "no other value is known for " << word;
        const std::string at = "view 0 " + word;
        const std::string before = shown(x).answers[at];
        if (behind)
          send(x, "view ~ visible 0");
        else
          object_attr_setvalueof(ob(x), attr, long(value.size()), value.data());
        const Shown set = shown(x);
        EXPECT_NE(set.answers.at(at), before) << "the row sets another value";
        std::vector<t_object *> objects =
            soundFirst ? std::vector<t_object *>{sound, ob(x)} : std::vector<t_object *>{ob(x), sound};
        std::vector<t_object *> made = reopen(objects);
        ASSERT_EQ(made.size(), 2u);
        t_object *again = made[soundFirst ? 1 : 0];
        fillSound(made[soundFirst ? 0 : 1]);
        if (behind) send(reinterpret_cast<tovel_st *>(again), frames);
        expectSame(set, shown(reinterpret_cast<tovel_st *>(again)), "reopened");
        object_free(again);
        object_free(made[soundFirst ? 0 : 1]);
        hosttest::runMainQueue();
        expectQuiet();
      }
  }
}

}  // namespace
