// The views addressed one by one: configuration texts applied to a view, the view numbers of
// "view", "getview" and the inspector's view attributes with and without an audio view, the
// track's stored parameters, and the saved configurations by embed mode.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "EditorInterfaces.h"
#include "EditorToolbar.h"
#include "EditorViewFactories.h"
#include "ZenkGuiInterface.h"
#include "ZenkInertEditor.h"
#include "tovelfixture.h"

using namespace toveltest;

namespace {

// Passing true keeps the alpha in the text, giving eight hex digits in ARGB order: opaque red
// reads "FFFF0000" and opaque blue "FF0000FF".
std::string colour(juce::Colour c) { return c.toDisplayString(true).toStdString(); }

// Takes the console's lines and keeps the error texts in the order they were posted. Lines of
// other kinds are dropped with them, so a test that cares about those must call takeConsole
// itself.
std::vector<std::string> errors() {
  std::vector<std::string> out;
  for (const auto &l : hosttest::takeConsole())
    if (l.kind == hosttest::ConsoleKind::Error) out.push_back(l.text);
  return out;
}

// View indices and view numbers differ here. Indices run from 0 over the views the editor has:
// without an audio view "first" is index 0 and "second" index 1; with one, the audio view is index
// 0 and the tracks are 1 and 2. In messages "first" is number 1 and "second" number 2 in both
// setups.
class TovelViewMessagesTest : public TovelTest {
 protected:
  // A box over two tracks, "first" and "second", with an audio view when asked.
  tovel_st *twoTracks(const std::string &name, bool withAudio, const std::string &args = "") {
    // The audio buffer is made before the box and under the box's own name;
    // ViewMessageNamesViewsByNumberNameOrTilde asserts that the box then has its audioBuffer set.
    if (withAudio) audio(name.c_str());
    tovel_st *x = box("@name " + name + " " + args);
    send(x, "addtrack first 16 1 1");
    send(x, "addtrack second 16 1 1");
    // Whatever building the box and its tracks posted or sent out is discarded, so a test's later
    // errors() and outputs() hold only what its own messages caused.
    hosttest::takeConsole();
    hosttest::takeOutput();
    return x;
  }

  // The foreground colours in view index order; with an audio view, entry 0 is the audio view's
  // and the tracks follow.
  static std::vector<std::string> fgcolours(tovel_st *x) {
    std::vector<std::string> out;
    for (int i = 0; i < editor(x).getNumViews(); ++i)
      out.push_back(colour(viewAt(x, i)->getForegroundColor()));
    return out;
  }

  // Copies an attribute's atoms into a vector and frees the array the getter allocated, so callers
  // own nothing. An attribute that hands back no atoms gives an empty vector.
  static std::vector<t_atom> attr(tovel_st *x, const char *name) {
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(ob(x), gensym(name), &ac, &av);
    std::vector<t_atom> out(av, av + ac);
    if (av) sysmem_freeptr(av);
    return out;
  }
};

}  // namespace

// A configuration text is a comma-separated list of items, applied one after another. Empty items
// and a carriage return after a comma are skipped over, and an unknown word or an unusable
// "interface" item does not keep the items behind it from being applied.
TEST_F(TovelViewMessagesTest, ConfigurationTextsApplyEachItem) {
  const struct {
    const char *text;
    std::function<bool(ZenkEditor &)> check;
  } cases[] = {
      {"bounds -1.5 1.5", [](ZenkEditor &v) { return v.viewMin == -1.5f && v.viewMax == 1.5f; }},
      {"thickness 3, fgcolor 255 0 0",
       [](ZenkEditor &v) { return v.lineThickness == 3 && colour(v.getForegroundColor()) == "FFFF0000"; }},
      {"thickness 4,\r fgcolor 0 0 255",
       [](ZenkEditor &v) { return v.lineThickness == 4 && colour(v.getForegroundColor()) == "FF0000FF"; }},
      {",, thickness 5 ,", [](ZenkEditor &v) { return v.lineThickness == 5; }},
      {"nosuchword 1, thickness 6", [](ZenkEditor &v) { return v.lineThickness == 6; }},
      {"interface 1 2, thickness 7", [](ZenkEditor &v) { return v.lineThickness == 7; }},
  };
  // Each case gets a new box, so a thickness or colour left by one text cannot make the next check
  // pass.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    tovel_st *x = twoTracks("config", false);
    // This call takes a view index, not a view number: 1 is "second" here, as there is no audio
    // view.
    tovel_set_view_config_from_string(x, 1, gensym(c.text));
    EXPECT_TRUE(c.check(*viewAt(x, 1)));
    tovel_set_view_config_from_string(x, 9, gensym(c.text));  // past the views: nothing
    // The box is freed by hand because the next case makes another one under the same name
    // "config"; the fixture's list is emptied right after, so it no longer refers to the freed
    // box.
    object_free(ob(x));
    boxes_.clear();
  }
}

// For "view", number 0 means all views, the audio view included, while "~" means the audio view
// alone. A refused message must leave all colours as they were and post exactly one error.
TEST_F(TovelViewMessagesTest, ViewMessageNamesViewsByNumberNameOrTilde) {
  const std::string red = "FFFF0000", black = colour(juce::Colours::black);
  const struct {
    bool audio;
    const char *message;
    std::vector<bool> red;  // per view index afterwards
    const char *error;      // "" for none
  } cases[] = {
      {false, "view 0 fgcolor 255 0 0", {true, true}, ""},
      {false, "view 2 fgcolor 255 0 0", {false, true}, ""},
      {false, "view second fgcolor 255 0 0", {false, true}, ""},
      {false, "view ~ fgcolor 255 0 0", {false, false}, "no audio buffer associated"},
      {false, "view nosuch fgcolor 255 0 0", {false, false}, "invalid view name nosuch for view message"},
      {false, "view 1 nosuchword 1", {false, false}, "undefined view property 'nosuchword'"},
      {false, "view 1 fgcolor a", {false, false}, "invalid arguments for view property 'fgcolor'"},
      {false, "view 1", {false, false}, "invalid arguments for view"},
      {false, "view 1 2", {false, false}, "invalid arguments for view"},
      // A number past the last track names no view (the editor would take the last one).
      {false, "view 99 fgcolor 255 0 0", {false, false}, "invalid view index 99 for view message"},
      {false, "view 3 fgcolor 255 0 0", {false, false}, "invalid view index 3 for view message"},
      {true, "view 3 fgcolor 255 0 0", {false, false, false}, "invalid view index 3 for view message"},
      {true, "view 0 fgcolor 255 0 0", {true, true, true}, ""},
      {true, "view 2 fgcolor 255 0 0", {false, false, true}, ""},
      {true, "view second fgcolor 255 0 0", {false, false, true}, ""},
      {true, "view ~ fgcolor 255 0 0", {true, false, false}, ""},
  };
  // The boxes of earlier cases are not freed inside the loop, so the counter gives each its own
  // name: "vm0", "vm1" and so on.
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    tovel_st *x = twoTracks("vm" + std::to_string(n++), c.audio);
    // Checked first, since a buffer that failed to attach would shift the view indices and make
    // the colour comparison below misleading.
    ASSERT_EQ(x->audioBuffer != nullptr, c.audio);
    // Number 0 addresses all views, so they start black whatever their defaults are, and a view
    // that turns red was reached by the case's message.
    send(x, "view 0 fgcolor 0 0 0");
    send(x, c.message);
    std::vector<std::string> want;
    for (bool r : c.red) want.push_back(r ? red : black);
    EXPECT_EQ(fgcolours(x), want);
    std::vector<std::string> e = errors();
    // An empty error text in the table stands for no error at all; otherwise the list must hold
    // that one line and nothing more.
    EXPECT_EQ(e, c.error[0] ? std::vector<std::string>{c.error} : std::vector<std::string>{});
  }
}

// Unlike "view", "getview" asks one view at a time, so 0 does not mean all views: it is the audio
// view when there is one and an invalid index otherwise. A failed query sends nothing from the
// outlet and posts one error.
TEST_F(TovelViewMessagesTest, GetviewAnswersOrNamesTheFault) {
  const struct {
    bool audio;
    const char *message;
    const char *answer;  // outlet text, "" for none
    const char *error;
  } cases[] = {
      {false, "getview 1 visible", "view 1 visible", ""},
      {false, "getview second visible", "view 2 visible", ""},
      {false, "getview 0 visible", "", "invalid view index 0 in message getview"},
      {false, "getview 3 visible", "", "invalid view index 3 in message getview"},
      {false, "getview ~ visible", "", "no audio buffer associated in message getview"},
      {false, "getview nosuch visible", "", "invalid track name 'nosuch' in message getview"},
      {false, "getview 1", "", "missing property name argument in message getview"},
      {false, "getview", "", "missing track name or view id in message getview"},
      {false, "getview 1 nosuchword", "", "invalid property name 'nosuchword' in message getview"},
      {true, "getview 2 visible", "view 2 visible", ""},
      {true, "getview ~ visible", "view ~ visible", ""},
      {true, "getview 0 visible", "view ~ visible", ""},
      {true, "getview -1 visible", "", "invalid view index -1 in message getview"},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    tovel_st *x = twoTracks("gv" + std::to_string(n++), c.audio);
    send(x, c.message);
    std::vector<std::string> out = outputs();
    if (c.answer[0]) {
      ASSERT_EQ(out.size(), 1u);
      // rfind with position 0 tests for a prefix, so the table gives only the address and the
      // property; the value that follows, which depends on the view's defaults, is left unchecked.
      EXPECT_EQ(out[0].rfind(c.answer, 0), 0u) << out[0];
    } else {
      EXPECT_TRUE(out.empty());
    }
    std::vector<std::string> e = errors();
    EXPECT_EQ(e, c.error[0] ? std::vector<std::string>{c.error} : std::vector<std::string>{});
  }
}

// The bounds are set as integers but kept as floats, so -2 and 3 come back as "-2." and "3.".
TEST_F(TovelViewMessagesTest, GetviewBoundsAnswersMinimumAndMaximum) {
  tovel_st *x = twoTracks("bounds", false);
  send(x, "view 1 bounds -2 3");
  send(x, "getview 1 bounds");
  EXPECT_EQ(outputs(), (std::vector<std::string>{"view 1 bounds -2. 3."}));
}

// Identity is judged by the editor's pointer: asking for the interface the view already has must
// not rebuild the view, as a new editor would lose the state of the old one.
TEST_F(TovelViewMessagesTest, InterfaceSwitchOnlyWhenItDiffers) {
  tovel_st *x = twoTracks("iface", true);
  ZenkEditor *before = viewAt(x, 1);
  // The current interface's name is read from the view's own table, so the check does not depend
  // on which interface the track gets by default.
  send(x, std::string("view 1 interface ") + static_cast<_zenk_guiInterface *>(before->getInterface())->name);
  EXPECT_EQ(viewAt(x, 1), before) << "same interface: the view stays";
  send(x, "view 1 interface wave");
  EXPECT_EQ(std::string(static_cast<_zenk_guiInterface *>(viewAt(x, 1)->getInterface())->name), "wave");
  // The audio view takes the plain track name "wave" as well; what is checked is that neither this
  // message nor the ones before it posted an error.
  send(x, "view ~ interface wave");
  EXPECT_TRUE(errors().empty());
}

// "storeparams" writes a view's configuration text into its track's info under the key "gui". The
// test follows that text from the view to the track and back into the view.
TEST_F(TovelViewMessagesTest, StoreparamsRoundTripsThroughTheTrack) {
  tovel_st *x = twoTracks("store", true);
  send(x, "view 2 fgcolor 255 0 0");
  send(x, "view 2 storeparams");
  // With an audio view, index 2 is "second", so here the view number and the view index are the
  // same.
  RixaTrackSt *second = static_cast<RixaTrackSt *>(viewAt(x, 2)->object);
  t_symbol *entry = nullptr;
  // The lookup returns 1 when the track has the entry and 0 when it has none; the assertion keeps
  // the null entry from being read on the next line.
  ASSERT_EQ(rixaTrack_getInfoSymbol(second, gensym("gui"), &entry), 1);
  EXPECT_EQ(std::string(entry->s_name), viewAt(x, 2)->getConfigAsString(true).toStdString());
  t_symbol *stored = entry, *other = nullptr;
  RixaTrackSt *first = static_cast<RixaTrackSt *>(viewAt(x, 1)->object);
  EXPECT_EQ(rixaTrack_getInfoSymbol(first, gensym("gui"), &other), 0) << "only the named view";
  // The stored text brings the settings back.
  send(x, "view 2 fgcolor 0 0 0");
  // The view was turned black just before, so the red found below can only come from the stored
  // text.
  tovel_set_view_config_from_string(x, 2, stored);
  EXPECT_EQ(colour(viewAt(x, 2)->getForegroundColor()), "FFFF0000");
  send(x, "view ~ storeparams");
  // The audio view has no track to store its text in, so the request is refused. As errors() was
  // not called earlier in this test, the single entry also shows that the messages before it
  // posted nothing.
  EXPECT_EQ(errors(), (std::vector<std::string>{"no storeparams property for audio buffer"}));
}

// "viewconfig" gives one text for each track view when the embed mode is "yes" or "layout", and
// nothing when it is "no".
TEST_F(TovelViewMessagesTest, SavedConfigurationsFollowTheEmbedMode) {
  const struct {
    const char *embed;
    size_t texts;
  } cases[] = {{"no", 0}, {"yes", 2}, {"layout", 2}};
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.embed);
    tovel_st *x = twoTracks("embed" + std::to_string(n++), false, std::string("@embed ") + c.embed);
    // Only "first" is made red, so its text, texts[0], can be told from the other one when it is
    // applied to a different view below.
    send(x, "view 1 fgcolor 255 0 0");
    std::vector<t_atom> texts = attr(x, "viewconfig");
    ASSERT_EQ(texts.size(), c.texts);
    EXPECT_TRUE(attr(x, "audiobuffergui_config").empty()) << "no audio view";
    // With embed "no" there is no text to set back, so the rest of the case would have nothing to
    // apply.
    if (c.texts == 0) continue;
    // Setting them back applies each text to the view at its position; a non-symbol atom keeps
    // its position and changes nothing.
    send(x, "view 0 fgcolor 0 0 0");
    // The text of "first" is put in the second slot behind a plain number. The result shows that a
    // text goes to the view at its own position, not to the view it was saved from: index 0 stays
    // black and index 1 turns red.
    t_atom mixed[2];
    atom_setlong(&mixed[0], 7);
    mixed[1] = texts[0];
    object_attr_setvalueof(ob(x), gensym("viewconfig"), 2, mixed);
    EXPECT_EQ(colour(viewAt(x, 0)->getForegroundColor()), "FF000000") << "the number's view keeps its colour";
    EXPECT_EQ(colour(viewAt(x, 1)->getForegroundColor()), "FFFF0000")
        << "the second text for the second view";
    // The count covers the positions, not the usable texts: the number 7 and one text make 2.
    EXPECT_EQ(x->savedViewConfigCount, 2);
  }
}

// The audio view's text has an attribute of its own, so a box with three views saves two texts in
// "viewconfig" and one in "audiobuffergui_config".
TEST_F(TovelViewMessagesTest, AudioViewConfigurationSavedWithTheAudioView) {
  tovel_st *x = twoTracks("audiosave", true, "@embed yes");
  send(x, "view ~ fgcolor 255 0 0");
  std::vector<t_atom> text = attr(x, "audiobuffergui_config");
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(attr(x, "viewconfig").size(), 2u) << "the audio view is left out";
  // Black is set in between so that the red at the end proves the saved text was applied.
  send(x, "view ~ fgcolor 0 0 0");
  object_attr_setvalueof(ob(x), gensym("audiobuffergui_config"), 1, text.data());
  EXPECT_EQ(colour(viewAt(x, 0)->getForegroundColor()), "FFFF0000");
}

// "view_track" selects a view, and the other view_ attributes then read and change that view. Each
// case selects, sets the thickness, and checks which view index took it.
TEST_F(TovelViewMessagesTest, ViewAttributesActOnTheSelectedView) {
  const struct {
    bool audio;
    int select;   // a view number, as the view messages count views
    // Without an audio view the index is the number less one, so number 2 is index 1; with one the
    // two are equal. In the refused rows it is the view of "second", which is in front because its
    // track was added last.
    int changed;  // view index whose thickness the attribute changes
    int read;     // view_track read back
  } cases[] = {{false, 1, 0, 1},
               {false, 2, 1, 2},
               {true, 0, 0, 0},
               {true, 2, 2, 2},
               // No such view: refused in one line, the view in front stays selected.
               {false, 0, 1, 2},
               {false, 9, 1, 2},
               {true, 3, 2, 2}};
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.audio) + " " + std::to_string(c.select));
    tovel_st *x = twoTracks("va" + std::to_string(n++), c.audio);
    object_attr_setlong(ob(x), gensym("view_track"), c.select);
    object_attr_setlong(ob(x), gensym("view_thickness"), 6);
    EXPECT_EQ(viewAt(x, c.changed)->lineThickness, 6);
    EXPECT_EQ(object_attr_getlong(ob(x), gensym("view_thickness")), 6);
    EXPECT_EQ(object_attr_getlong(ob(x), gensym("view_track")), c.read);
    // The condition picks out the refused rows: 9 in a box without audio, 0 without an audio view,
    // and 3 with one, where the last number is 2. Accepted numbers must post nothing.
    EXPECT_EQ(errors().size(),
              c.select == 9 || (c.select == 0 && !c.audio) || (c.select == 3 && c.audio) ? 1u : 0u);
  }
}

// Covers three things: a colour attribute set and read back, a wrong value that is refused and
// changes nothing, and the answers of a box that has no view to ask.
TEST_F(TovelViewMessagesTest, ViewAttributesReadBackAndDefault) {
  tovel_st *x = twoTracks("vread", false);
  object_attr_setlong(ob(x), gensym("view_track"), 2);
  t_atom rgba[4];
  // The attribute takes red, green, blue and alpha as floats from 0 to 1, unlike the "fgcolor"
  // message with its 0 to 255. Entries 0 and 3 are 1.0, which makes opaque red, "FFFF0000".
  for (int i = 0; i < 4; ++i) atom_setfloat(&rgba[i], i == 0 || i == 3 ? 1.0 : 0.0);
  object_attr_setvalueof(ob(x), gensym("view_fgcolor"), 4, rgba);
  EXPECT_EQ(colour(viewAt(x, 1)->getForegroundColor()), "FFFF0000");
  std::vector<t_atom> back = attr(x, "view_fgcolor");
  ASSERT_EQ(back.size(), 4u);
  EXPECT_DOUBLE_EQ(atom_getfloat(&back[0]), 1.0);
  EXPECT_DOUBLE_EQ(atom_getfloat(&back[1]), 0.0);
  // A single symbol is not a colour: the red set above must stay, and the error must come once.
  t_atom bad = hosttest::symAtom("red");
  object_attr_setvalueof(ob(x), gensym("view_fgcolor"), 1, &bad);
  EXPECT_EQ(colour(viewAt(x, 1)->getForegroundColor()), "FFFF0000");
  EXPECT_EQ(errors(), std::vector<std::string>{"invalid or missing argument for view_fgcolor"})
      << "a value refused is said once";

  // With no view to read from, the attributes still answer, each with a fixed default, and the
  // list of visible indices is empty.
  tovel_st *empty = box("@name vnothing");
  EXPECT_EQ(object_attr_getlong(ob(empty), gensym("view_fontsize")), 10);
  EXPECT_EQ(object_attr_getlong(ob(empty), gensym("view_grid_visible")), 1);
  EXPECT_EQ(attr(empty, "view_visibleindices").size(), 0u);
}

// An attribute that means nothing for the selected view's kind is reported as disabled (1), and
// this must be worked out again when the view changes its interface.
TEST_F(TovelViewMessagesTest, EnabledStateFollowsTheSelectedKind) {
  tovel_st *x = twoTracks("kinds", false);
  object_attr_setlong(ob(x), gensym("view_track"), 1);
  const std::string kind = static_cast<_zenk_guiInterface *>(viewAt(x, 0)->getInterface())->name;
  // Opacity applies to the kinds that draw several columns over each other, so the expected value
  // is derived from whichever kind the track got by default.
  const bool multi = kind == "multibpf" || kind == "multiwave";
  EXPECT_EQ(object_attr_getdisabled(ob(x), gensym("view_opacity")), multi ? 0 : 1) << kind;
  EXPECT_EQ(object_attr_getdisabled(ob(x), gensym("view_header_visible")), 1) << kind;
  EXPECT_EQ(object_attr_getdisabled(ob(x), gensym("view_visible")), 0);
  send(x, "view 1 interface matrix");
  object_attr_setlong(ob(x), gensym("view_track"), 1);
  // The matrix checks run only if the view really took that interface. For a matrix the states are
  // reversed: the header can be shown, while line thickness has no use.
  if (std::string(static_cast<_zenk_guiInterface *>(viewAt(x, 0)->getInterface())->name) == "matrix") {
    EXPECT_EQ(object_attr_getdisabled(ob(x), gensym("view_header_visible")), 0);
    EXPECT_EQ(object_attr_getdisabled(ob(x), gensym("view_thickness")), 1);
  }
  // The inspector's lists are brought up to date here, before "enumvals" is read.
  tovel_init_inspector(x);
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_attr_getvalueof(ob(x), gensym("view_track"), gensym("enumvals"), &ac, &av);
  // Two tracks give three entries because entry 0 is kept as a place for the audio view's number;
  // "second" is therefore at 2.
  ASSERT_EQ(ac, 3) << "entry n is view number n, and there is no view 0 without an audio view";
  EXPECT_EQ(std::string(av[2].a_w.w_sym->s_name), "second");
  sysmem_freeptr(av);
}

// Takes two views through the same steps: change settings, keep the text, change them to other
// values, then apply the text and expect the identical text back.
TEST_F(TovelViewMessagesTest, WaveformViewTextsRoundTripThroughTheReader) {
  // The audio view is a multi-wave view, the track views single waves.
  tovel_st *x = twoTracks("waveconfig", true);
  ASSERT_EQ(editor(x).getNumViews(), 3);
  // The outer index is the view index k: the first list is for the audio view at 0, the second for
  // "first" at 1.
  const std::vector<const char *> settings[] = {
      {"view ~ shape zeropeaks", "view ~ bounds -2 3.5", "view ~ thickness 2", "view ~ showmean 0",
       "view ~ fgcolor 10 20 30", "view ~ layout superposed", "view ~ colormode rainbow",
       "view ~ opacity 0.3", "view ~ showcolnames 1", "view ~ fontsize 12"},
      {"view 1 shape peaks", "view 1 bounds -0.3 2.5", "view 1 thickness 3", "view 1 showmean 0",
       "view 1 fgcolor 10 20 30", "view 1 autobounds 0"}};
  // Other values of the same settings, in force when the text is read back.
  const std::vector<const char *> others[] = {
      {"view ~ shape points", "view ~ bounds 0 1", "view ~ thickness 1", "view ~ showmean 1",
       "view ~ fgcolor 0 0 0", "view ~ layout juxtaposed", "view ~ colormode fgcolor", "view ~ opacity 0.7",
       "view ~ showcolnames 0", "view ~ fontsize 10"},
      {"view 1 shape lines", "view 1 bounds 0 1", "view 1 thickness 1", "view 1 showmean 1",
       "view 1 fgcolor 0 0 0"}};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const juce::String fresh = viewAt(x, k)->getConfigAsString(true);
    for (const char *s : settings[k]) send(x, s);
    const juce::String text = viewAt(x, k)->getConfigAsString(true);
    // If the settings did not show up in the text, the comparison at the end would hold without
    // proving anything; the next inequality guards in the same way against values that did not
    // change.
    EXPECT_NE(text, fresh) << "the settings show in the text";
    for (const char *s : others[k]) send(x, s);
    EXPECT_NE(viewAt(x, k)->getConfigAsString(true), text);
    // The pointer is kept to show that the reader, finding the view's own kind in the text,
    // changes the existing editor and does not replace it.
    ZenkEditor *before = viewAt(x, k);
    tovel_set_view_config_from_string(x, k, gensym(text.toRawUTF8()));
    EXPECT_EQ(viewAt(x, k), before) << "a text naming the view's own kind keeps the view";
    EXPECT_EQ(viewAt(x, k)->getConfigAsString(true), text);
  }
  EXPECT_TRUE(errors().empty());
}

// A break-point view reads its track under its own read bracket when a view message asks it to
// fit its bounds; the box does not hold the container's lock around it.
TEST_F(TovelViewMessagesTest, ViewMessagesLetBreakPointViewsReadTheirTracks) {
  tovel_st *x = box("@name fit");
  send(x, "addtrack ramp 16 1 @timetagged yes");
  // The atoms are time and value pairs: 1 at 0, 5 at 10 and -2 at 20. Fitting to these values
  // gives a minimum of -2 and a maximum of 5, the answer expected below.
  send(x, "track ramp append 0 1 10 5 20 -2");
  hosttest::takeConsole();
  hosttest::takeOutput();
  send(x, "view 1 autobounds 1");
  send(x, "getview 1 bounds");
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(outputs(), (std::vector<std::string>{"view 1 bounds -2. 5."}));
}

namespace {

// A view that edits its track through its table when the patch sets values on it, bracketing
// the edit itself as every editing view does.
class WritingView : public juce::Component, public ZenkInertEditor {
 public:
  WritingView(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
              ZenkEditorListener *listener)
      : ZenkInertEditor(object, data, listener), table(table), container(container) {}

  // The edit bracket goes through the table with the view's current object and data. It is the
  // begin_edit call inside this bracket that needs the container free, so a message sent with the
  // lock held would show up here.
  void setViewValues(int, EditorAtom *) override {
    table->begin_edit(object, data);
    ++edits;
    table->end_edit(object, data);
  }

  void *getInterface() override { return table; }
  EditorContainer *getContainer() override { return container; }
  // Later edits must go to the new object, so the pointer is replaced; the data pointer is left as
  // it was.
  void replaceObject(void *o, void *) override { object = o; }
  // The overrides from here on give neutral answers, enough for the container to hold the view
  // without it drawing or storing anything.
  void objectRefresh(bool, bool) override {}
  void objectChanged(change_type) override {}
  void setDataOnset(int) override {}
  int getDataOnset() override { return 0; }
  juce::String getConfigAsString(bool) override { return {}; }
  void setBackgroundColor(juce::Colour) override {}
  void setForegroundColor(juce::Colour) override {}
  juce::Colour getBackgroundColor() override { return juce::Colours::white; }
  juce::Colour getForegroundColor() override { return juce::Colours::black; }
  void setForemost(bool) override {}
  juce::Array<int> getSelection() override { return {}; }
  void setSelection(juce::Array<int>, bool) override {}
  void setViewVisible(bool) override {}
  bool isViewVisible() override { return true; }
  juce::Component *getPlaceholder() override { return nullptr; }
  juce::StringArray getChangedProperties() override { return {}; }
  int editorGetX(double v) override { return int(v); }
  int editorGetY(double v) override { return int(v); }
  float editorGetInvX(float p) override { return p; }
  float editorGetInvY(float p) override { return p; }
  void backgroundColorChanged(juce::Colour) override {}
  float getOriginalLength() override { return 0.0f; }
  float getOriginalHMin() override { return 0.0f; }
  void postError(juce::String) override {}

  // Shared by all instances because the container creates the views and the test has no say in
  // which one gets the message. It must be set to 0 before counting.
  static inline int edits = 0;

 private:
  // Both pointers are borrowed: the view uses them but never frees them.
  _zenk_guiInterface *table;
  EditorContainer *container;
};

// A plain function with the factory signature, so that its address can be put into
// EditorViewFactories; the caller receives a newly allocated view.
ZenkEditor *makeWritingView(void *object, void *data, _zenk_guiInterface *table, EditorContainer *container,
                            ZenkEditorListener *listener) {
  return new WritingView(object, data, table, container, listener);
}

}  // namespace

// "view N set/add/delete" reach the view with no container lock held, so that a view that edits
// can take the container's exclusive lock on the same thread.
TEST_F(TovelViewMessagesTest, ValueMessagesReachTheViewWithoutTheContainersLock) {
  tovel_st *x = box("@name writing");
  EditorViewFactories writing;
  // All kinds get the same factory, so the track's view is a WritingView whichever interface is
  // chosen for it.
  writing.byKind.fill(&makeWritingView);
  // The factories have to be in place before the track is added, because adding the track is what
  // creates its view.
  editor(x).setViewFactories(writing);
  send(x, "addtrack a 16 1 1");
  ASSERT_EQ(editor(x).getNumViews(), 1);
  hosttest::takeConsole();
  WritingView::edits = 0;
  for (const char *m : {"view 1 set 0 1", "view 1 add 0 1", "view 1 delete 0 1"}) {
    SCOPED_TRACE(m);
    send(x, m);
    // The whole console must be empty, not just free of errors, so any kind of complaint about the
    // lock or the message fails the test.
    EXPECT_TRUE(hosttest::takeConsole().empty());
  }
  // Of the three messages only "set" ends in setViewValues, which does the counting; "add" and
  // "delete" just have to pass without a console line.
  EXPECT_EQ(WritingView::edits, 1) << "only set edits in this stand-in";
}

// A view attribute set on a worker thread must not wait for the main thread while the main
// thread may wait for the container: it is applied on the main thread, as the holder's are.
TEST_F(TovelViewMessagesTest, ViewAttributeFromAWorkerNeverWaitsForTheMainThread) {
  tovel_st *x = twoTracks("worker", false);
  // Written by the worker and polled by the main thread, hence atomic.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    t_atom size;
    atom_setlong(&size, 17);
    object_attr_setvalueof(ob(x), gensym("view_fontsize"), 1, &size);
    done = true;
  });
  // The main thread is busy (here: waiting); the worker finishes on its own.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits up to five seconds without running the main queue. A worker that depended on the main
  // thread could not finish in this time, and the limit keeps the test from hanging on it.
  while (!done && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The result is taken before the queue runs below; afterwards even a worker that had been
  // waiting would count as done.
  const bool finishedAlone = done;
  // A main thread that now edits the container gets its lock at once.
  RixaContainerSt *c = tovel_container(x);
  // Tried only when the worker has finished, since one that is still stuck might hold the
  // container and block this thread for good.
  if (finishedAlone) {
    rixaContainer_lockExclusive(c);
    rixaContainer_unlock(c);
  }
  while (!done) hosttest::runMainQueue();  // lets a waiting worker through before the check fails
  // The thread must be joined before its object goes out of scope, otherwise the program is
  // terminated; the loop above has made sure that it can end.
  worker.join();
  EXPECT_TRUE(finishedAlone) << "the worker waited for the main thread";
  // Runs what the worker left for the main thread; the new font size is looked for only after
  // this.
  hosttest::runMainQueue();
  EXPECT_EQ(viewAt(x, editor(x).getForemost())->getFontSize(), 17)
      << "applied on the main thread, to the view in front";
}

// "view_interface" reads the selected view's editor kind and switches the selected view; the
// audio view's interfaces are its "buffer_" tables, asked for with or without the prefix.
TEST_F(TovelViewMessagesTest, ViewInterfaceReadsAndSwitchesTheSelectedView) {
  // "select" is a view index in this table, not a view number as in
  // ViewAttributesActOnTheSelectedView.
  const struct {
    bool audio;
    int select;
    const char *asked;
    const char *table;  // of the selected view afterwards
    const char *kind;   // read back
  } cases[] = {
      {false, 1, "wave", "wave", "wave"},
      {false, 0, "matrix", "matrix", "matrix"},
      {true, 0, "multiwave", "buffer_multiwave", "multiwave"},
      {true, 0, "buffer_matrix", "buffer_matrix", "matrix"},
      {true, 2, "matrix", "matrix", "matrix"},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.audio) + " " + c.asked);
    tovel_st *x = twoTracks("vif" + std::to_string(n++), c.audio);
    // Turns the index into the number "view_track" takes: index 0 is number 1 without an audio
    // view, and is number 0 with one.
    object_attr_setlong(ob(x), gensym("view_track"), c.audio ? c.select : c.select + 1);
    // A view that was not selected is remembered by pointer and by table name, to show that the
    // switch touched neither.
    ZenkEditor *other = viewAt(x, c.select == 0 ? 1 : 0);
    const std::string otherTable = static_cast<_zenk_guiInterface *>(other->getInterface())->name;
    t_atom asked = hosttest::symAtom(c.asked);
    object_attr_setvalueof(ob(x), gensym("view_interface"), 1, &asked);
    // The queue is run before the view is fetched, so that a switch left to the main thread has
    // taken place by then.
    hosttest::runMainQueue();
    ZenkEditor *v = viewAt(x, c.select);
    EXPECT_EQ(std::string(static_cast<_zenk_guiInterface *>(v->getInterface())->name), c.table);
    std::vector<t_atom> back = attr(x, "view_interface");
    ASSERT_EQ(back.size(), 1u);
    // The answer is the kind without the prefix: the audio view asked for "multiwave" has the
    // table "buffer_multiwave" and reads back "multiwave".
    EXPECT_EQ(std::string(atom_getsym(&back[0])->s_name), c.kind);
    EXPECT_EQ(viewAt(x, c.select == 0 ? 1 : 0), other) << "the other view stays";
    EXPECT_EQ(static_cast<_zenk_guiInterface *>(other->getInterface())->name, otherTable);
    EXPECT_TRUE(errors().empty());
  }

  // No view to select, or no name: refused in one line each; with no view the kind reads empty.
  tovel_st *x = twoTracks("vifnone", false);
  ZenkEditor *before = viewAt(x, 0);
  object_attr_setlong(ob(x), gensym("view_track"), 0);
  // A number in place of an interface name is refused, and the view keeps its editor.
  t_atom number = hosttest::longAtom(3);
  object_attr_setvalueof(ob(x), gensym("view_interface"), 1, &number);
  hosttest::runMainQueue();
  EXPECT_EQ(viewAt(x, 0), before);
  // The errors come in the order of the two settings, one line each.
  EXPECT_EQ(errors(), (std::vector<std::string>{"invalid or missing argument for view_track",
                                                "invalid or missing argument for view_interface"}));
  // A box without views takes the setting without an error and creates no view; reading still
  // gives one atom, the empty symbol, so a reader need not handle a missing value.
  tovel_st *empty = box("@name vifempty");
  t_atom wave = hosttest::symAtom("wave");
  object_attr_setvalueof(ob(empty), gensym("view_interface"), 1, &wave);
  hosttest::runMainQueue();
  std::vector<t_atom> none = attr(empty, "view_interface");
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(std::string(atom_getsym(&none[0])->s_name), "");
  EXPECT_EQ(editor(empty).getNumViews(), 0);
  EXPECT_TRUE(errors().empty());
}

// Every interface a track can show is drawn by its kind's own view, offered with its kind's icon in
// the toolbar and in the inspector's list, and named by getview.
TEST_F(TovelViewMessagesTest, EveryInterfaceATrackCanShowIsDrawnOfferedAndAnswered) {
  // The tracks differ in time tags, column count and matrix size so that between them they offer
  // all the interfaces of the track family; the last loop of the test checks that they do.
  tovel_st *x = box("@name shown");
  for (const char *message : {
           "addtrack points 8 1 @timetagged yes",
           "addtrack lanes 8 3 @timetagged yes",
           "addtrack samples 8 1 1",
           "addtrack channels 8 2 1",
           "addtrack notes 8 2 @timetagged yes @matrixcolnames pitch duration",
           "addtrack cells 8 @matrixrows 2 @matrixcols 2",
       })
    send(x, message);
  // Only a matrix cell's own track (rate 0) can be shown as pixels.
  rixaContainer_getTrackByName(tovel_container(x), 0, gensym("cells"))->sampleRate = 0.0;
  hosttest::takeConsole();
  hosttest::takeOutput();
  auto nameOf = [](ZenkEditor *v) {
    return std::string(static_cast<_zenk_guiInterface *>(v->getInterface())->name);
  };
  // Compares the size and then each pixel, because two images with the same content need not share
  // the same data.
  auto sameImage = [](const juce::Image &a, const juce::Image &b) {
    if (a.getBounds() != b.getBounds()) return false;
    for (int y = 0; y < a.getHeight(); ++y)
      for (int i = 0; i < a.getWidth(); ++i)
        if (a.getPixelAt(i, y) != b.getPixelAt(i, y)) return false;
    return true;
  };
  std::set<std::string> shown;
  EditorContainer &ec = editor(x);
  for (int i = 0; i < ec.getNumViews(); ++i) {
    ZenkEditor *first = viewAt(x, i);
    auto *table = static_cast<_zenk_guiInterface *>(first->getInterface());
    const char *names[32] = {}, *kinds[32] = {};
    int count = 0;
    table->get_possible_interfaces(first->object, first->data, &count, names, kinds);
    const std::vector<std::string> offered(names, names + count);
    // There is no audio buffer here, so the view number is the index plus one.
    const std::string number = std::to_string(i + 1);
    for (const std::string &name : offered) {
      SCOPED_TRACE(first->getViewName().toStdString() + " as " + name);
      send(x, "view " + number + " interface " + name);
      hosttest::takeOutput();  // a switch reports the new interface
      ZenkEditor *v = viewAt(x, i);
      ASSERT_EQ(nameOf(v), name) << "the view switches to every interface its track offers";
      // ZenkInertEditor is the empty view, so a successful cast would mean that no view class of
      // its own was made for this kind.
      EXPECT_EQ(dynamic_cast<ZenkInertEditor *>(v), nullptr)
          << "drawn by its kind's own view, not an empty one";
      const EditorInterface *row = editorInterfaceNamed(name);
      ASSERT_NE(row, nullptr) << "every offered interface has its row";
      {
        // The container is changed from the test's thread, so the message manager lock is held,
        // and only for this one call.
        const juce::MessageManagerLock lock;
        ec.setForemost(i);
      }
      attr(x, "view_track");  // the inspector follows the front view
      tovel_init_inspector(x);
      EditorToolbar &bar = *ec.toolbar;
      bar.containerChanged();
      std::vector<std::string> onBar;
      for (int j = 0; j < bar.getInterfaceCount(); ++j)
        onBar.push_back(bar.getInterfaceName(j).toStdString());
      // The vectors are compared as a whole, so the order of the entries counts as well as their
      // names.
      EXPECT_EQ(onBar, offered) << "the toolbar offers what the track can show";
      EXPECT_TRUE(sameImage(bar.getImageForInterface(name.c_str()),
                            ec.getInterfaceImage(EditorContainer::interface_name(row->kind))))
          << "its kind's icon";
      long ac = 0;
      t_atom *av = nullptr;
      object_attr_attr_getvalueof(ob(x), gensym("view_interface"), gensym("enumvals"), &ac, &av);
      std::vector<std::string> listed;
      // An atom that is not a symbol is listed as "?", which makes the comparison fail and avoids
      // reading the wrong member of the atom's union.
      for (long k = 0; k < ac; ++k) listed.push_back(av[k].a_type == A_SYM ? av[k].a_w.w_sym->s_name : "?");
      if (av) sysmem_freeptr(av);
      EXPECT_EQ(listed, offered) << "the inspector lists what the track can show";
      hosttest::takeOutput();  // the container reports its new front view
      send(x, "getview " + number + " interface");
      // "getview" answers with the word of the view's kind, which is looked up through the
      // interface's row and need not be the interface name that was set.
      EXPECT_EQ(outputs(),
                std::vector<std::string>{"view " + number + " interface " + editorViewKinds[row->kind].word});
      EXPECT_TRUE(errors().empty());
      // So is every view word of its kind ("header_visible" asked as "header visible").
      std::istringstream words(std::string(editorViewKinds[row->kind].words) + " fgcolor bgcolor");
      for (std::string word; words >> word;) {
        std::replace(word.begin(), word.end(), '_', ' ');
        send(x, "getview " + number + " " + word);
        EXPECT_EQ(outputs().size(), 1u) << word;
        EXPECT_TRUE(errors().empty()) << word;
      }
      // Each shape and colour mode its kind lists (the inspector's choices) is taken and read back.
      for (const std::string which : {"shape", "colormode"}) {
        const EditorViewKindInfo &kind = editorViewKinds[row->kind];
        // A kind that lists no shapes or colour modes gives an empty stream, and the loop then
        // does nothing.
        std::istringstream values(which == "shape" ? kind.shapes : kind.colormodes);
        for (std::string value; values >> value;) {
          send(x, "view " + number + " " + which + " " + value);
          send(x, "getview " + number + " " + which);
          EXPECT_EQ(outputs(), std::vector<std::string>{"view " + number + " " + which + " " + value});
          EXPECT_TRUE(errors().empty()) << which << " " << value;
        }
      }
      shown.insert(name);
    }
  }
  // Closes the gap the loops above leave: a row of the track family that no track here offers
  // fails at this point, so a new interface needs a track that can show it.
  for (const EditorInterface &row : editorInterfaces)
    if (row.family == editorFamilyTrack)
      EXPECT_TRUE(shown.count(row.name)) << row.name << " is shown by some track";
}

// Every word "view" sets is read back by "getview" in the form it was set.
TEST_F(TovelViewMessagesTest, GetviewAnswersEveryWordViewSets) {
  // Each row names a track and an interface for which the word has a meaning; the answer is the
  // full message, value included.
  const struct {
    const char *track, *interface, *set, *answer;
  } cases[] = {
      {"addtrack t 8 1 1", "wave", "view 1 thickness 3", "view 1 thickness 3"},
      {"addtrack t 8 1 1", "wave", "view 1 showmean 1", "view 1 showmean 1"},
      {"addtrack t 8 2 1", "multiwave", "view 1 opacity 0.5", "view 1 opacity 0.5"},
      {"addtrack t 8 2 1", "multiwave", "view 1 foremost 1", "view 1 foremost 1"},
      {"addtrack t 8 2 1", "multiwave", "view 1 showcolnames 1", "view 1 showcolnames 1"},
      {"addtrack t 8 3 @timetagged yes", "traces", "view 1 fgcolorgradient 1", "view 1 fgcolorgradient 1"},
      {"addtrack t 8 2 @timetagged yes", "matrix", "view 1 scrollbars visible 0",
       "view 1 scrollbars visible 0"},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.set);
    tovel_st *x = box("@name gw" + std::to_string(n++));
    send(x, c.track);
    send(x, std::string("view 1 interface ") + c.interface);
    send(x, c.set);
    hosttest::takeOutput();
    // An error here would come from the track, the interface or the set message, so it is ruled
    // out before the answer is judged.
    ASSERT_TRUE(errors().empty());
    // Cuts out the property word: "view 1 " is 7 characters long, and in "view 1 thickness 3" the
    // next space is at 16, so 9 characters, "thickness", are taken. For the scroll bars this is
    // just "scrollbars", and the answer adds "visible 0".
    const std::string word = std::string(c.set).substr(7, std::string(c.set).find(' ', 7) - 7);
    send(x, "getview 1 " + word);
    EXPECT_EQ(outputs(), std::vector<std::string>{c.answer});
    EXPECT_TRUE(errors().empty());
  }
}

// The inspector shows the view in front: a track added in front of the others brings its own
// interfaces into the inspector's list, with its kind.
TEST_F(TovelViewMessagesTest, InspectorListsTheInterfacesOfTheViewInFront) {
  tovel_st *x = box("@name front");
  // One time-tagged and one sampled track, so that the two views differ in what they offer and a
  // list left over from the first track can be noticed.
  send(x, "addtrack points 8 1 @timetagged yes");
  send(x, "addtrack samples 8 1 1");
  hosttest::runMainQueue();
  EditorContainer &ec = editor(x);
  ASSERT_EQ(ec.getNumViews(), 2);
  // The front view is asked for, not assumed to be at a certain index; the expected list comes
  // from this view's own table.
  ZenkEditor *front = viewAt(x, ec.getForemost());
  auto *table = static_cast<_zenk_guiInterface *>(front->getInterface());
  const char *names[32] = {}, *kinds[32] = {};
  int count = 0;
  table->get_possible_interfaces(front->object, front->data, &count, names, kinds);
  long ac = 0;
  t_atom *av = nullptr;
  object_attr_attr_getvalueof(ob(x), gensym("view_interface"), gensym("enumvals"), &ac, &av);
  std::vector<std::string> listed;
  for (long k = 0; k < ac; ++k) listed.push_back(av[k].a_type == A_SYM ? av[k].a_w.w_sym->s_name : "?");
  if (av) sysmem_freeptr(av);
  EXPECT_EQ(listed, std::vector<std::string>(names, names + count));
  std::vector<t_atom> kind = attr(x, "view_interface");
  ASSERT_EQ(kind.size(), 1u);
  // The attribute reads as the kind stored in the table, the same value that
  // ViewInterfaceReadsAndSwitchesTheSelectedView sees without its prefix.
  EXPECT_STREQ(atom_getsym(&kind[0])->s_name, table->editorKind);
}

// "view_track" numbers the views as "view" and "getview" do: a setting of the attribute reaches
// the view that the message of the same number reaches, and its list has that view's name at
// that number.
TEST_F(TovelViewMessagesTest, ViewTrackCountsViewsAsTheViewMessagesDo) {
  for (bool withAudio : {false, true}) {
    for (int number : {1, 2}) {
      SCOPED_TRACE(std::to_string(withAudio) + " " + std::to_string(number));
      // Both flags go into the name, giving "count01", "count02", "count11" and "count12", so no
      // two boxes or buffers share one.
      tovel_st *x = twoTracks("count" + std::to_string(withAudio) + std::to_string(number), withAudio);
      object_attr_setlong(ob(x), gensym("view_track"), number);
      object_attr_setlong(ob(x), gensym("view_thickness"), 5);
      hosttest::takeOutput();  // the container reports its new front view
      send(x, "getview " + std::to_string(number) + " thickness");
      // The thickness was set through the attribute and is read through the message, so the 5
      // arrives only if both mean the same view by this number.
      EXPECT_EQ(outputs(), std::vector<std::string>{"view " + std::to_string(number) + " thickness 5"});
      EXPECT_EQ(object_attr_getlong(ob(x), gensym("view_track")), number);
      tovel_init_inspector(x);
      long ac = 0;
      t_atom *av = nullptr;
      object_attr_attr_getvalueof(ob(x), gensym("view_track"), gensym("enumvals"), &ac, &av);
      // Makes sure that the entry exists before it is read; the list needs at least number + 1
      // entries, as entry 0 belongs to the audio view's number.
      ASSERT_GT(ac, number);
      // "first" is entry 1 with and without an audio view, which shows that the audio view does
      // not shift the tracks' numbers.
      EXPECT_STREQ(av[number].a_w.w_sym->s_name, number == 1 ? "first" : "second");
      sysmem_freeptr(av);
    }
  }
}
