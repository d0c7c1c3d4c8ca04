// The tovel box's attributes and global settings: the declarations from the table, the colour
// forms of the messages, the visible domain with and without views, the foremost view by number,
// "~" or name, and the queries of the whole editor.
#include "tovelfixture.h"

using namespace toveltest;

namespace {

// Asks the class for a property of the attribute itself, such as its label or order, and gives it
// as text. A lookup that fails gives "-", so a table can tell a missing property from one that is
// present but empty.
std::string meta(const char *attribute, const char *which) {
  t_class *c = class_findbyname(CLASS_BOX, gensym("tovel"));
  long ac = 0;
  t_atom *av = nullptr;
  if (class_attr_attr_getvalueof(c, gensym(attribute), gensym(which), &ac, &av) != MAX_ERR_NONE) return "-";
  std::string out;
  char *text = nullptr;
  long size = 0;
  atom_gettext(ac, av, &size, &text, 0);
  if (text) out = text;
  // A text that comes back in double quotes loses that one pair, so the tables can hold plain
  // words. The size must be above 1, or a lone quote would count as both front and back.
  if (out.size() > 1 && out.front() == '"' && out.back() == '"') out = out.substr(1, out.size() - 2);
  // Both buffers were allocated by the calls above and are freed here; out already holds its own
  // copy of the text.
  sysmem_freeptr(text);
  sysmem_freeptr(av);
  return out;
}

// Taking the console's lines also clears them. Each call sees only what was posted since the one
// before, and the exact comparisons below depend on that.
std::vector<std::string> console() {
  std::vector<std::string> lines;
  for (const auto &l : hosttest::takeConsole()) lines.push_back(l.text);
  return lines;
}

}  // namespace

TEST_F(TovelTest, AttributesDeclaredFromTheTable) {
  const struct {
    const char *name, *label, *category, *order, *style;
  } cases[] = {
      {"orientation", "Editor Orientation", "01-Globals", "101", "enumindex"},
      {"bgcolor", "Background Color", "01-Globals", "105", "rgba"},
      {"autoupdate", "Editor Refresh Delay", "01-Globals", "107", "-"},
      {"toolbar_position", "Toolbar Position", "03-Toolbar", "302", "enumindex"},
      // An order that is there and empty, unlike an attribute without one ("-").
      {"domainruler_bgcolor", "Domain Ruler Background Color", "07-DomainRuler", "", "rgba"},
      {"split_color", "Split Bars Color", "11-Split", "1102", "rgba"},
      {"domain_min", "-", "-", "-", "-"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(meta(c.name, "label"), c.label);
    EXPECT_EQ(meta(c.name, "category"), c.category);
    EXPECT_EQ(meta(c.name, "order"), c.order);
    EXPECT_EQ(meta(c.name, "style"), c.style);
  }
  EXPECT_EQ(meta("domain_max", "invisible"), "1");
  tovel_st *x = box();
  // 0.8f widened to double is about 0.80000001, not 0.8, and EXPECT_EQ compares exactly, so the
  // expected value has to pass through float as well.
  EXPECT_EQ(x->settings.regionColor[0], double(0.8f));
  EXPECT_EQ(x->settings.cursorPosition, -1.0f);
  EXPECT_EQ(x->settings.toolbarSize, 30);
  // The automatic view bounds keep no value: reading gives 0.
  long ac = 0;
  t_atom *av = nullptr;
  // The getter allocates the atoms, so the test frees av. The two asserts end the test before av
  // is read if the call failed or gave no atom.
  ASSERT_EQ(object_attr_getvalueof(ob(x), gensym("autoviewbounds"), &ac, &av), MAX_ERR_NONE);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(av), 0);
  sysmem_freeptr(av);
}

TEST_F(TovelTest, BackgroundColourForms) {
  tovel_st *x = box();
  // Whole numbers are read as 0 to 255 and held to that range: 300 becomes 255, -4 becomes 0, and
  // 1 is stored as 1 / 255 = 0.00392157. With a decimal present the scale is 0 to 1, so the 1 in
  // "0 0 1 0.5" is full blue. A missing alpha is 1. The answer is given in 8-bit steps, so an
  // alpha of 0.5 comes back as 128 / 255, about 0.50196.
  const struct {
    const char *message;
    const char *record;  // r g b a in the record, "" when refused
    const char *answer;
  } cases[] = {
      {"bgcolor 255 0 0", "1 0 0 1", "bgcolor 255 0 0 1."},
      {"bgcolor 1. 0. 0. 1.", "1 0 0 1", "bgcolor 255 0 0 1."},
      {"bgcolor 1 0 0", "0.00392157 0 0 1", "bgcolor 1 0 0 1."},
      {"bgcolor 300 0 -4", "1 0 0 1", "bgcolor 255 0 0 1."},
      {"bgcolor 0 0 1 0.5", "0 0 1 0.5", "bgcolor 0 0 255 0.501960813999176"},
      {"bgcolor 1 2", "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    // The rows share one box, so a refused message must leave the colour of the row before it: 0 0
    // 1 0.5 when "bgcolor 1 2" comes.
    const std::vector<double> before(x->settings.bgcolor, x->settings.bgcolor + 4);
    send(x, c.message);
    if (c.record[0]) {
      char text[64];
      std::snprintf(text, sizeof text, "%g %g %g %g", x->settings.bgcolor[0], x->settings.bgcolor[1],
                    x->settings.bgcolor[2], x->settings.bgcolor[3]);
      EXPECT_EQ(std::string(text), c.record);
      send(x, "getbgcolor");
      EXPECT_EQ(outputs(), std::vector<std::string>{c.answer});
      EXPECT_TRUE(console().empty());
    } else {
      EXPECT_EQ(std::vector<double>(x->settings.bgcolor, x->settings.bgcolor + 4), before);
      EXPECT_EQ(console(), std::vector<std::string>{"invalid arguments for bgcolor"});
    }
  }
}

TEST_F(TovelTest, DomainWithAndWithoutViews) {
  tovel_st *bare = box();
  send(bare, "domain max 3000");
  EXPECT_EQ(bare->settings.domainMax, 3000);
  send(bare, "domain center 10");
  EXPECT_TRUE(console().empty());
  tovel_st *x = box("@name domain");
  send(x, "addtrack 100 1 1");
  ASSERT_GT(editor(x).getVisibleRange(), 0);
  // With views the record follows the editor's visible domain; a reset stores 0 0.
  for (const char *message :
       {"domain bounds 50 20", "domain min 10 30", "domain bounds 10 10", "domain reset"}) {
    SCOPED_TRACE(message);
    send(x, message);
    const bool reset = std::string(message) == "domain reset";
    // The record holds doubles and the editor gives floats, hence the cast. The expected value is
    // read from the editor, not from the message: reversed bounds such as 50 20 and the empty 10
    // 10 must still end with min below max.
    EXPECT_FLOAT_EQ(float(x->settings.domainMin), reset ? 0.0f : editor(x).getVisibleMin());
    EXPECT_FLOAT_EQ(float(x->settings.domainMax), reset ? 0.0f : editor(x).getVisibleMax());
    if (!reset) EXPECT_LT(x->settings.domainMin, x->settings.domainMax);
  }
  send(x, "domain bounds 20 50");
  outputs();
  send(x, "getdomain");
  std::vector<std::string> answer = outputs();
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].rfind("domain bounds ", 0), 0u);
  send(x, "domain width 3");
  send(x, "domain min");
  EXPECT_EQ(console(), (std::vector<std::string>{"undefined domain property 'width'",
                                                 "invalid arguments for domain property 'min'"}));
}

TEST_F(TovelTest, ForemostByNumberTildeOrName) {
  tovel_st *x = box("@name front");
  for (const char *name : {"a", "b"}) send(x, std::string("addtrack ") + name + " 16 1 1");
  // Messages count the views from 1 and the editor from 0, so "foremost 2" shows as 1 in
  // getForemost. The rows run in order on one box: the second "foremost 2" moves away from view 0,
  // so the refused numbers after it must leave 1 standing. -9999999999 does not fit in 32 bits,
  // yet the error quotes it in full.
  const struct {
    const char *message;
    int foremost;
    const char *answer;
    const char *error;
  } cases[] = {
      {"foremost 2", 1, "foremost 2", ""},
      {"foremost a", 0, "foremost 1", ""},
      {"foremost ~", 0, "foremost 1", "invalid view name ~ for foremost"},
      {"foremost zz", 0, "foremost 1", "invalid view name zz for foremost"},
      {"foremost 2", 1, "foremost 2", ""},
      // Numbers past the views, the int's ends among them, name no view and change nothing,
      // without overflowing on the way.
      {"foremost 3", 1, "foremost 2", "invalid view index 3 for foremost"},
      {"foremost 0", 1, "foremost 2", "invalid view index 0 for foremost"},
      {"foremost -2147483648", 1, "foremost 2", "invalid view index -2147483648 for foremost"},
      {"foremost 2147483647", 1, "foremost 2", "invalid view index 2147483647 for foremost"},
      {"foremost -9999999999", 1, "foremost 2", "invalid view index -9999999999 for foremost"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    send(x, c.message);
    EXPECT_EQ(editor(x).getForemost(), c.foremost);
    outputs();  // the editor reports its own foremost changes
    send(x, "getforemost");
    EXPECT_EQ(outputs(), std::vector<std::string>{c.answer});
    std::vector<std::string> errors = console();
    EXPECT_EQ(errors, c.error[0] ? std::vector<std::string>{c.error} : std::vector<std::string>{});
  }
}

TEST_F(TovelTest, WholeNumbersBeyondIntAreRefusedNotWrapped) {
  tovel_st *x = box();
  const struct {
    t_atom_long asLong;
    double asFloat;  // used when asLong is 0
    const char *orientation;
  } cases[] = {
      // Wrapped, they would read as 0; they are no orientation's number and are refused.
      {4294967296LL, 0, "horizontal"}, {-4294967296LL, 0, "horizontal"}, {0, 1e20, "horizontal"},
      {0, -1e20, "horizontal"},        {0, 0.5, "horizontal"},           {1, 0, "vertical"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.asLong ? std::to_string(c.asLong) : std::to_string(c.asFloat));
    // Each row starts from horizontal, so the result of the row before cannot carry over. Only the
    // last row, 1, must change it, which shows that the setter does take a number it knows.
    send(x, "orientation horizontal");
    if (c.asLong)
      object_attr_setlong(x, gensym("orientation"), c.asLong);
    else
      object_attr_setfloat(x, gensym("orientation"), c.asFloat);
    outputs();
    send(x, "getorientation");
    EXPECT_EQ(outputs(), std::vector<std::string>{std::string("orientation ") + c.orientation});
  }
}

TEST_F(TovelTest, SettingsMessagesAndQueries) {
  tovel_st *x = box("@name settings");
  for (int i = 0; i < 9; ++i) send(x, "addtrack 16 1 1");
  // The message takes a word and refuses 1, although the attribute accepts that number in the test
  // before this one. A refused message is followed by the answer of the last one that was taken,
  // so after "diagonal" the query still reads vertical.
  const struct {
    const char *message, *query, *answer, *error;
  } cases[] = {
      {"orientation vertical", "getorientation", "orientation vertical", ""},
      {"orientation diagonal", "getorientation", "orientation vertical", "undefined orientation 'diagonal'"},
      {"orientation 1", "getorientation", "orientation vertical", "invalid arguments for orientation"},
      {"opacity 0.25", "getopacity", "opacity 0.25", ""},
      {"layout superposed", "getlayout", "layout superposed", ""},
      {"gettabs", "gettabs color", "", "missing property name argument in message gettabs"},
      {"outputmouse 0.9", "getopacity", "opacity 0.25", ""},
  };
  outputs();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    send(x, c.message);
    outputs();
    send(x, c.query);
    std::vector<std::string> out = outputs();
    EXPECT_EQ(out, c.answer[0] ? std::vector<std::string>{c.answer} : std::vector<std::string>{});
    std::vector<std::string> errors = console();
    // The console is read after both the message and the query, and the query may post a line of
    // its own. Only the first line is compared, which is the message's.
    if (c.error[0]) {
      ASSERT_FALSE(errors.empty());
      EXPECT_EQ(errors[0], c.error);
    }
  }
  // Nine juxtaposed views answer with nine sizes, however many that is.
  send(x, "layout juxtaposed 1 1 1 1 1 1 1 1 1");
  outputs();
  send(x, "getlayout");
  std::vector<std::string> layout = outputs();
  ASSERT_EQ(layout.size(), 1u);
  // The eleven words are "layout", "juxtaposed" and the nine sizes.
  EXPECT_EQ(juce::StringArray::fromTokens(juce::String(layout[0]), " ", "").size(), 11);
  // The 0.9 sent by the table's last row was cut to 0, not rounded to 1.
  EXPECT_EQ(x->outputMouse, 0);
  EXPECT_EQ(editor(x).outputMouseEnabled, 0);
}

// "autoviewbounds" sets every view's automatic bounds at once; "forceredraw" has every view read
// its data again, so a change no notice announced shows once asked for, and only in views that
// fit their bounds to it.
TEST_F(TovelTest, AutoViewBoundsAndForcedRedraw) {
  tovel_st *x = box("@name redraw");
  send(x, "addtrack a 16 1 @timetagged yes");
  send(x, "addtrack b 16 1 @timetagged yes");
  send(x, "track a append 0 0 250 1 500 3");
  send(x, "track b append 0 0 250 1 500 3");
  console();
  RixaTrackSt *tracks[2] = {rixaContainer_getTrackByName(tovel_container(x), 0, gensym("a")),
                            rixaContainer_getTrackByName(tovel_container(x), 0, gensym("b"))};
  ASSERT_TRUE(tracks[0] && tracks[1]);
  ASSERT_EQ(editor(x).getNumViews(), 2);
  auto bounds = [&](int i) {
    float lo = 0, hi = 0;
    viewAt(x, i)->getViewBounds(&lo, &hi);
    return std::make_pair(lo, hi);
  };
  // Values set behind the box's back: no view hears of them.
  auto changeSilently = [&](float v) {
    // Index 2 counts from 0 and is the third pair appended, 500 3, so the highest value of each
    // track goes from 3 to v.
    for (RixaTrackSt *t : tracks) rixaTrack_setMatrixElement(t, 2, 0, 0, v);
  };

  send(x, "autoviewbounds 1");
  // The upper bound must take in the 3 of the data yet stay under 10, so the 40 written next fits
  // only after the bounds are worked out again.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(viewAt(x, i)->getViewAutoBounds(), 1) << i;
    EXPECT_LE(bounds(i).first, 0.0f) << i;
    EXPECT_GE(bounds(i).second, 3.0f) << i;
    EXPECT_LT(bounds(i).second, 10.0f) << i;
  }
  changeSilently(40);
  const auto before = bounds(0);
  // Half a second of clock time and a run of the queue give a pending refresh its chance, so
  // unchanged bounds mean that none picked up the new value.
  hosttest::advanceTime(500, true);
  hosttest::runMainQueue();
  EXPECT_EQ(bounds(0), before) << "no notice, no new bounds";
  send(x, "forceredraw");
  for (int i = 0; i < 2; ++i) EXPECT_GE(bounds(i).second, 40.0f) << i << ": the views read the data again";

  // Switched off through the attribute where the message switched it on; both ways must reach each
  // view.
  object_attr_setlong(ob(x), gensym("autoviewbounds"), 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(viewAt(x, i)->getViewAutoBounds(), 0) << i;
  changeSilently(400);
  // These bounds were fitted to the 40. The 400 just written lies in the data, and a forced read
  // must not stretch them to it.
  const auto kept = bounds(1);
  send(x, "forceredraw");
  EXPECT_EQ(bounds(1), kept) << "bounds no longer automatic stay";

  send(x, "autoviewbounds on");
  send(x, "autoviewbounds");
  EXPECT_EQ(console(), (std::vector<std::string>{"invalid arguments for autoviewbounds",
                                                 "invalid arguments for autoviewbounds"}));
  EXPECT_EQ(viewAt(x, 0)->getViewAutoBounds(), 0);
}
