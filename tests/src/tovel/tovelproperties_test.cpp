// The view property table: every property word with good arguments (1 and its effect on the
// view), bad arguments (-1, nothing changed) and unknown words (0); the colour forms; the
// foremost mapping with and without an audio view; and the properties read back as atoms.
#include <functional>

#include "tovelfixture.h"

using namespace toveltest;

namespace {

// Joins the atoms with single spaces and keeps their type visible: a long prints bare and a float
// with two decimals, so a long 3 gives "3" and a float 3 gives "3.00". The expected strings of the
// read-back test rely on that difference.
std::string text(const std::vector<t_atom> &atoms) {
  std::string out;
  for (const t_atom &a : atoms) {
    if (!out.empty()) out += " ";
    if (a.a_type == A_SYM)
      out += a.a_w.w_sym->s_name;
    else if (a.a_type == A_LONG)
      out += std::to_string(a.a_w.w_long);
    else if (a.a_type == A_FLOAT)
      out += juce::String(a.a_w.w_float, 2).toStdString();
  }
  return out;
}

// The helpers call the bridge directly instead of sending the box a message, so that a test gets
// the returned answer itself and can compare it.
class TovelPropertiesTest : public TovelTest {
 protected:
  // The first atom is the property word and the rest are its arguments: "header visible 3" passes
  // "header" with two. A word standing alone passes a count of 0 and a null pointer, as there is
  // no second atom to point at. The message must hold at least one word, because the first atom is
  // read unchecked.
  int set(tovel_st *x, int view, const std::string &message) {
    std::vector<t_atom> atoms = parse(message);
    return x->bridge->setViewProperty(view, atoms[0].a_w.w_sym, long(atoms.size() - 1),
                                      atoms.size() > 1 ? &atoms[1] : nullptr);
  }
  // Splits the question as set does, then flattens the returned atoms with text; no atoms at all
  // come out as "".
  std::string get(tovel_st *x, int view, const std::string &message) {
    std::vector<t_atom> atoms = parse(message);
    return text(x->bridge->getViewProperty(gensym("view"), atoms[0].a_w.w_sym, view, long(atoms.size() - 1),
                                           atoms.size() > 1 ? &atoms[1] : nullptr));
  }
  // Three views, indices 0 to 2, so that view 1 has a neighbour on either side and index 3 is the
  // first past the end.
  tovel_st *threeViews() {
    tovel_st *x = box();
    for (int i = 0; i < 3; ++i) send(x, "addtrack 16 1 1");
    return x;
  }
};

// Eight hex digits with the alpha first: opaque blue is "FF0000FF", half transparent red
// "80FF0000".
std::string colour(juce::Colour c) { return c.toDisplayString(true).toStdString(); }

}  // namespace

// The rows run in order on one box and each starts from what the earlier ones left. "shape steps"
// expects the "peaks" set just before it, and the refused "bounds 1 1" expects the -1.5 and 1.5 of
// the row above. Moving or inserting a row can therefore change what later checks see.
TEST_F(TovelPropertiesTest, EveryWordAnswersByItsArguments) {
  tovel_st *x = threeViews();
  using Check = std::function<bool(ZenkEditor &)>;
  const struct {
    const char *message;
    int answer;
    Check check;  // on view 1 afterwards; null: nothing to check
  } cases[] = {
      {"fgcolor 0 0 255", 1, [](ZenkEditor &v) { return colour(v.getForegroundColor()) == "FF0000FF"; }},
      {"fgcolor 0 0", -1, nullptr},
      {"fgcolor a 0 0", -1, nullptr},
      {"bgcolor 0 255 0", 1, [](ZenkEditor &v) { return colour(v.getBackgroundColor()) == "FF00FF00"; }},
      // A wave view has no colour mode: the word would be kept and never drawn.
      {"colormode rainbow", -1, [](ZenkEditor &v) { return v.getColorMode() == ""; }},
      {"colormode 3", -1, nullptr},
      {"fgcolorgradient 1", 1, nullptr},
      {"fgcolorgradient on", -1, nullptr},
      {"opacity 0.5", 1, [](ZenkEditor &v) { return v.viewOpacity == 0.5f; }},
      {"opacity 1", -1, nullptr},
      // A wave view has no lanes to lay out: the word is refused rather than kept.
      {"layout juxtaposed", -1, nullptr},
      {"layout", -1, nullptr},
      {"foremost 3", 1, [](ZenkEditor &v) { return v.viewForemost == 3; }},
      {"foremost x", -1, nullptr},
      {"visibleindices 0 2", 1, nullptr},
      {"visibleindices all", 1, nullptr},
      {"visibleindices none", -1, nullptr},
      {"paramcols freq 2", 1, nullptr},
      {"paramcols", -1, nullptr},
      {"shape peaks", 1, [](ZenkEditor &v) { return v.getShape() == "peaks"; }},
      {"shape steps", -1, [](ZenkEditor &v) { return v.getShape() == "peaks"; }},
      {"thickness 3", 1, [](ZenkEditor &v) { return v.lineThickness == 3; }},
      {"thickness 3 4", -1, nullptr},
      {"min 0 10", 1, [](ZenkEditor &v) { return v.viewMin == 0 && v.viewMax == 10; }},
      {"min 5", 1, [](ZenkEditor &v) { return v.viewMin == 5; }},
      {"max 20", 1, [](ZenkEditor &v) { return v.viewMax == 20; }},
      {"max top", -1, nullptr},
      {"bounds -1.5 1.5", 1, [](ZenkEditor &v) { return v.viewMin == -1.5f && v.viewMax == 1.5f; }},
      // A minimum at or above the maximum is no range: refused, the bounds stay.
      {"bounds 1 1", -1, [](ZenkEditor &v) { return v.viewMin == -1.5f && v.viewMax == 1.5f; }},
      {"bounds 2 1", -1, [](ZenkEditor &v) { return v.viewMin == -1.5f && v.viewMax == 1.5f; }},
      {"bounds default", 1, [](ZenkEditor &v) { return v.viewMin == -1.5f && v.viewMax == 1.5f; }},
      {"bounds 1", -1, nullptr},
      {"autobounds 1", 1, nullptr},
      {"center 0", 1, nullptr},
      {"range 4", 1, nullptr},
      {"center", -1, nullptr},
      {"depth 2 8", 1, [](ZenkEditor &v) { return v.depthMin == 2 && v.depthMax == 8; }},
      {"depth 2", -1, nullptr},
      {"showmean 1", 1, nullptr},
      {"showcolnames 1", 1, nullptr},
      {"fontsize 14", 1, [](ZenkEditor &v) { return v.getFontSize() == 14; }},
      {"fontsize big", -1, nullptr},
      {"header visible rows", 1, nullptr},
      {"header visible 3", 1, nullptr},
      {"header visible sideways", -1, nullptr},
      // Only the four states: other numbers are refused.
      {"header visible 4", -1, nullptr},
      {"header visible -1", -1, nullptr},
      {"header visible 2147483647", -1, nullptr},
      {"header bgcolor 255 0 0", -1, nullptr},
      {"header bgcolor 255 0 0 0.5", 1, nullptr},
      {"header color 1 2 3 1", -1, nullptr},
      {"grid visible 0", 1, nullptr},
      {"grid color 0 0 0 1", 1, nullptr},
      {"grid", -1, nullptr},
      {"scrollbars whatever", -1, nullptr},
      {"visible 0", 1, [](ZenkEditor &v) { return !v.isViewVisible(); }},
      {"visible 1", 1, [](ZenkEditor &v) { return v.isViewVisible(); }},
      {"visible maybe", -1, nullptr},
      {"set 0 0.5", 1, nullptr},
      {"add", 1, nullptr},
      {"delete 0", 1, nullptr},
      {"config \"bgcolor 1 2 3\"", 1,
       [](ZenkEditor &v) { return colour(v.getBackgroundColor()) == "FF010203"; }},
      {"config 5", -1, nullptr},
      {"nonesuch 1", 0, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(set(x, 1, c.message), c.answer);
    // The check also runs after a refusal, which is how a -1 row shows that the old value stayed.
    if (c.check) EXPECT_TRUE(c.check(*viewAt(x, 1)));
  }
  // The first row turned view 1 blue; view 0 still has its black, so an index reaches that view
  // alone.
  EXPECT_EQ(colour(viewAt(x, 0)->getForegroundColor()), "FF000000") << "other views untouched";
  // Index -1 addresses every view: one call turns all three green.
  EXPECT_EQ(set(x, -1, "fgcolor 0 255 0"), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(colour(viewAt(x, i)->getForegroundColor()), "FF00FF00");
  tovel_st *empty = box();
  // The same word answered 0 in the table above, so the 1 here comes from the box having no views.
  EXPECT_EQ(set(empty, 0, "nonesuch"), 1) << "without views every word is taken";
}

// View 0 is a bpf and view 1 a multiwave, so one word can be taken by one and refused by the
// other. The rows build on each other: "shape bpf" to view 1 alone answers -1, while sent to both
// it answers 1, turning "lines lines" into "bpf lines".
TEST_F(TovelPropertiesTest, ShapeAndColourModeWordsFollowTheViewsKind) {
  tovel_st *x = box();
  send(x, "addtrack bp 16 1 1 @timetagged yes @info gui bpf");
  send(x, "addtrack lanes 16 3 1 @info gui multiwave");
  // Stops the test here if a track made no view, since the loop below reads views 0 and 1 without
  // asking.
  ASSERT_EQ(editor(x).getNumViews(), 2);
  const struct {
    int view;  // -1: every view
    const char *message;
    int answer;
    // One word for each view, view 0 first, with "-" for an empty colour mode. The word sent and
    // the one read back can differ: "fore_color" comes back as "fgcolor".
    const char *shapes, *modes;  // per view afterwards
  } cases[] = {
      {0, "shape staves", -1, "bpf lines", "- fgcolor"},
      {0, "shape steps", 1, "steps lines", "- fgcolor"},
      {0, "colormode plaid", -1, "steps lines", "- fgcolor"},
      {0, "colormode rainbow", -1, "steps lines", "- fgcolor"},
      {1, "colormode plaid", -1, "steps lines", "- fgcolor"},
      {1, "colormode rainbow", 1, "steps lines", "- rainbow"},
      {1, "colormode fore_color", 1, "steps lines", "- fgcolor"},
      {1, "shape bpf", -1, "steps lines", "- fgcolor"},
      {1, "shape zeropeaks", 1, "steps zeropeaks", "- fgcolor"},
      // Every view: each view that reads the word takes it; no view reading it is a refusal.
      {-1, "shape lines", 1, "lines lines", "- fgcolor"},
      {-1, "shape bpf", 1, "bpf lines", "- fgcolor"},
      {-1, "colormode rainbow", 1, "bpf lines", "- rainbow"},
      {-1, "shape staves", -1, "bpf lines", "- rainbow"},
      {-1, "colormode plaid", -1, "bpf lines", "- rainbow"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(set(x, c.view, c.message), c.answer);
    std::string shapes, modes;
    // Both views are read after every row, even when one was addressed, so a word that reached the
    // wrong view shows up.
    for (int i = 0; i < 2; ++i) {
      const juce::String mode = viewAt(x, i)->getColorMode();
      shapes += (i ? " " : "") + viewAt(x, i)->getShape().toStdString();
      modes += (i ? " " : "") + (mode.isEmpty() ? std::string("-") : mode.toStdString());
    }
    EXPECT_EQ(shapes, c.shapes);
    EXPECT_EQ(modes, c.modes);
  }
}

// Whole numbers count from 0 to 255 and numbers with a point from 0 to 1, and values outside are
// clamped, not refused: "300 -5 128" gives FF, 00, 80, and "128.9 0 0" is full red. A half becomes
// 7F as a colour part but 80 as alpha. Without a fourth argument the colour is opaque again, even
// right after the row that set alpha to 0.
TEST_F(TovelPropertiesTest, ColourForms) {
  tovel_st *x = threeViews();
  const struct {
    const char *arguments;
    const char *argb;
  } cases[] = {
      {"255 0 0", "FFFF0000"},    {"1. 0. 0.", "FFFF0000"},   {"1. 0 0 0.5", "80FF0000"},
      {"0 0 255 0.", "000000FF"}, {"300 -5 128", "FFFF0080"}, {"2. 0.5 -1.", "FFFF7F00"},
      {"255 0 0 7", "FFFF0000"},  {"128.9 0 0", "FFFF0000"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(set(x, 0, std::string("fgcolor ") + c.arguments), 1);
    EXPECT_EQ(colour(viewAt(x, 0)->getForegroundColor()), c.argb);
  }
}

// The foremost wave or column counts from 0 whether the box shows an audio view or not, as the
// configuration text writes it; "~" names the first only beside an audio view.
TEST_F(TovelPropertiesTest, ForemostCountsWavesFromZeroWithOrWithoutAnAudioView) {
  // The buffer has to exist before the boxes named after it are made; the assertion in the loop
  // confirms which boxes found one.
  audio("withaudio");
  const struct {
    const char *name;
    bool audio;
    const char *message;
    int foremost;  // of view 1 afterwards, from 7
  } cases[] = {
      {"plain", false, "foremost 3", 3},
      {"plain", false, "foremost ~", 7},
      {"withaudio", true, "foremost 3", 3},
      {"withaudio", true, "foremost ~", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.message);
    // A new box for each row, so no foremost value carries over from the row before.
    tovel_st *x = box(std::string("@name ") + c.name);
    for (int i = 0; i < 2; ++i) send(x, "addtrack 16 1 1");
    ASSERT_EQ(x->audioBuffer != nullptr, c.audio);
    // 7 is no row's target, so a 7 afterwards means the word changed nothing. "foremost ~" without
    // an audio view is such a case, and still answers 1.
    viewAt(x, 1)->viewForemost = 7;
    EXPECT_EQ(set(x, 1, c.message), 1);
    EXPECT_EQ(viewAt(x, 1)->viewForemost, c.foremost);
  }
}

// An answer starts with the view's number counted from 1, so index 1 reads "2", then repeats the
// words asked, then gives the values. Range and centre follow from the bounds set above: 1.5 -
// -1.5 = 3.00, and the middle is 0.00. Colour parts come back as whole numbers, the alpha as a
// float.
TEST_F(TovelPropertiesTest, PropertiesReadBackAsAtoms) {
  tovel_st *x = threeViews();
  set(x, 1, "bounds -1.5 1.5");
  set(x, 1, "fgcolor 255 0 0 0.5");
  const struct {
    const char *question;
    // A part named without its word, as "header" alone, gets no atoms, just like an unknown word.
    const char *answer;  // "" for none
  } cases[] = {
      {"bounds", "2 bounds -1.50 1.50"},
      {"min", "2 min -1.50"},
      {"range", "2 range 3.00"},
      {"center", "2 center 0.00"},
      {"fgcolor", "2 fgcolor 255 0 0 0.50"},
      {"visible", "2 visible 1"},
      {"fontsize", "2 fontsize 10"},
      {"header visible", "2 header visible 3"},
      {"header", ""},
      {"grid width", ""},
      {"nonesuch", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(get(x, 1, c.question), c.answer);
  }
  EXPECT_EQ(get(x, 3, "bounds"), "") << "past the views";
}
