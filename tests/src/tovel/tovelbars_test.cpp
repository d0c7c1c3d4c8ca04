// The parts around the tovel box's views and its region, cursor, split bars and tool: each
// message and attribute against the record, the editor and the console.
#include <functional>

#include "tovelfixture.h"

using namespace toveltest;

namespace {

std::vector<std::string> console() {
  std::vector<std::string> lines;
  for (const auto &l : hosttest::takeConsole()) lines.push_back(l.text);
  return lines;
}
// Turns a table's error or echo into the list to compare with: "" stands for no line, other text
// for exactly one. Comparing whole lists also catches a line too many.
std::vector<std::string> lines(const char *text) {
  return text[0] ? std::vector<std::string>{text} : std::vector<std::string>{};
}

using Field = int32_t TovelSettings::*;
using Shown = std::function<int(EditorContainer &)>;

// A message, the record's field afterwards, what the editor shows and the console's text.
struct PartCase {
  const char *message;
  Field field;
  int stored;
  Shown shown;
  // Listed apart from the stored number because the two can be numbered differently: tabs at the
  // top are 0 in the record and 1 in the editor.
  int expected;
  const char *error;
};

// Sends the rows in order to one box and checks the record, the editor and the console after each.
// Nothing is reset in between, so a refused row must repeat the numbers left by the earlier row
// that set the same part. Moving or removing a row can change what later rows should expect.
void runPartCases(TovelTest *, tovel_st *x, const std::vector<PartCase> &cases,
                  void (*send)(tovel_st *, const std::string &), EditorContainer &ec) {
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    send(x, c.message);
    EXPECT_EQ(x->settings.*(c.field), c.stored);
    EXPECT_EQ(c.shown(ec), c.expected);
    EXPECT_EQ(console(), lines(c.error));
  }
}

// Prints a colour the way the tables write it: %g gives "1" for 1.0 and at most six significant
// digits otherwise, so tiny float differences drop out of the comparison.
std::string rgba(const double c[4]) {
  char text[64];
  std::snprintf(text, sizeof text, "%g %g %g %g", c[0], c[1], c[2], c[3]);
  return text;
}

}  // namespace

TEST_F(TovelTest, BarPartMessages) {
  tovel_st *x = box();
  console();
  EditorContainer &ec = editor(x);
  using S = TovelSettings;
  const Shown toolbarPosition = [](EditorContainer &e) { return int(e.toolbarPosition); };
  const Shown toolbarSize = [](EditorContainer &e) { return e.toolbarSize; };
  const Shown chooserVisible = [](EditorContainer &e) { return int(e.indexChooserVisible); };
  const Shown rulerUnit = [](EditorContainer &e) { return int(e.domainRulerTimeUnit); };
  // The editor's value is 1 with the ruler on top and 0 with it at the bottom, the reverse of the
  // record, where top is 0.
  const Shown rulerTop = [](EditorContainer &e) { return int(e.domainRulerPosition); };
  const Shown rangeSize = [](EditorContainer &e) { return e.rangeRulerSize; };
  // Words and numbers reach the same field: left is 2 for the toolbar, and the number 3 is taken
  // while 7 and -2 are refused. A size is cut to a whole number, 44.9 to 44, and refused rather
  // than clipped when out of range, as -4 and 1001 are. A word can suit one part and not another:
  // left is good for the tabs but not for the ruler. The names ruler, dscroll and infopanel set
  // the fields of domainruler, domainscrollbar and rangeruler. A property without a value posts
  // the general line, which does not name it.
  const std::vector<PartCase> cases = {
      {"toolbar position left", &S::toolbarPosition, 2, toolbarPosition, 2, ""},
      {"toolbar position middle", &S::toolbarPosition, 2, toolbarPosition, 2,
       "invalid arguments for toolbar property 'position'"},
      {"toolbar position 7", &S::toolbarPosition, 2, toolbarPosition, 2,
       "invalid arguments for toolbar property 'position'"},
      {"toolbar position -2", &S::toolbarPosition, 2, toolbarPosition, 2,
       "invalid arguments for toolbar property 'position'"},
      {"toolbar position 3", &S::toolbarPosition, 3, toolbarPosition, 3, ""},
      {"toolbar size 44.9", &S::toolbarSize, 44, toolbarSize, 44, ""},
      {"toolbar size -4", &S::toolbarSize, 44, toolbarSize, 44,
       "invalid arguments for toolbar property 'size'"},
      {"toolbar size 1001", &S::toolbarSize, 44, toolbarSize, 44,
       "invalid arguments for toolbar property 'size'"},
      {"toolbar visible 5", &S::toolbarVisible, 1, [](EditorContainer &e) { return int(e.toolbarVisible); },
       1, "invalid arguments for toolbar property 'visible'"},
      {"toolbar visible 0", &S::toolbarVisible, 0, [](EditorContainer &e) { return int(e.toolbarVisible); },
       0, ""},
      {"toolbar width 3", &S::toolbarSize, 44, toolbarSize, 44, "undefined toolbar property 'width'"},
      {"toolbar size big", &S::toolbarSize, 44, toolbarSize, 44,
       "invalid arguments for toolbar property 'size'"},
      {"toolbar size", &S::toolbarSize, 44, toolbarSize, 44, "invalid arguments for toolbar"},
      {"tabs position bottom", &S::tabsPosition, 0, [](EditorContainer &e) { return int(e.tabsPosition); }, 1,
       "invalid arguments for tabs property 'position'"},
      {"tabs position left", &S::tabsPosition, 1, [](EditorContainer &e) { return int(e.tabsPosition); }, 0,
       ""},
      {"tabs position top", &S::tabsPosition, 0, [](EditorContainer &e) { return int(e.tabsPosition); }, 1,
       ""},
      {"tabs position 5", &S::tabsPosition, 0, [](EditorContainer &e) { return int(e.tabsPosition); }, 1,
       "invalid arguments for tabs property 'position'"},
      {"tabs position 1", &S::tabsPosition, 1, [](EditorContainer &e) { return int(e.tabsPosition); }, 0, ""},
      {"tabs size 25", &S::tabsSize, 25, [](EditorContainer &e) { return e.tabsSize; }, 25, ""},
      {"tabs color 1 2 3", &S::tabsSize, 25, [](EditorContainer &e) { return e.tabsSize; }, 25,
       "undefined tabs property 'color'"},
      {"bufferchooser visible 2", &S::chooserVisible, 0, chooserVisible, 0,
       "invalid arguments for bufferchooser property 'visible'"},
      {"bufferchooser visible 1", &S::chooserVisible, 1, chooserVisible, 1, ""},
      {"bufferchooser position right", &S::chooserPosition, 3,
       [](EditorContainer &e) { return int(e.indexChooserPosition); }, 3, ""},
      {"bufferchooser size 20", &S::chooserSize, 20, [](EditorContainer &e) { return e.indexChooserSize; },
       20, ""},
      {"bufferchooser", &S::chooserSize, 20, [](EditorContainer &e) { return e.indexChooserSize; }, 20,
       "invalid arguments for bufferchooser"},
      {"dscroll visible 0", &S::dscrollVisible, 0,
       [](EditorContainer &e) { return int(e.domainScrollbarVisible); }, 0, ""},
      {"domainscrollbar size 14", &S::dscrollSize, 14,
       [](EditorContainer &e) { return e.domainScrollbarSize; }, 14, ""},
      {"domainscrollbar color", &S::dscrollSize, 14, [](EditorContainer &e) { return e.domainScrollbarSize; },
       14, "invalid arguments for domainscrollbar"},
      {"ruler position bottom", &S::rulerPosition, 1, rulerTop, 0, ""},
      {"ruler position left", &S::rulerPosition, 1, rulerTop, 0,
       "invalid arguments for domain ruler property 'position'"},
      {"domainruler position top", &S::rulerPosition, 0, rulerTop, 1, ""},
      {"domainruler unit seconds", &S::rulerUnit, 1, rulerUnit, 1, ""},
      {"ruler unit fortnights", &S::rulerUnit, 1, rulerUnit, 1,
       "invalid arguments for domain ruler property 'unit'"},
      {"domainruler unit hours", &S::rulerUnit, 1, rulerUnit, 1,
       "invalid arguments for domain ruler property 'unit'"},
      {"ruler unit 9", &S::rulerUnit, 1, rulerUnit, 1, "invalid arguments for domain ruler property 'unit'"},
      {"ruler unit 2", &S::rulerUnit, 2, rulerUnit, 2, ""},
      {"domainruler grid 1", &S::rulerGrid, 1,
       [](EditorContainer &e) { return int(e.domainRulerGridVisible); }, 1, ""},
      {"domainruler foo 1", &S::rulerGrid, 1,
       [](EditorContainer &e) { return int(e.domainRulerGridVisible); }, 1,
       "undefined domain ruler property 'foo'"},
      {"ruler size x", &S::rulerSize, 15, [](EditorContainer &e) { return e.domainRulerSize; }, 15,
       "invalid arguments for domain ruler property 'size'"},
      {"rangeruler size -5", &S::rangeSize, 35, rangeSize, 35,
       "invalid arguments for rangeruler property 'size'"},
      {"rangeruler size 0", &S::rangeSize, 0, rangeSize, 0, ""},
      {"infopanel visible 1", &S::rangeVisible, 1,
       [](EditorContainer &e) { return int(e.rangeRulerVisible); }, 1, ""},
      {"rangeruler grid 1", &S::rangeGrid, 1, [](EditorContainer &e) { return int(e.rangeRulerGridVisible); },
       1, ""},
      {"rangeruler visible", &S::rangeSize, 0, rangeSize, 0, "invalid arguments for rangeruler"},
  };
  runPartCases(this, x, cases, send, ec);
}

TEST_F(TovelTest, BarQueriesAndColours) {
  // The scroll bar is made with the first view.
  tovel_st *x = box("@name scrolled");
  send(x, "addtrack 16 1 1");
  console();
  outputs();
  // Other names for a part are answered under its main one: "getruler" replies domainruler,
  // "getscrollbar" domainscrollbar and "getinfopanel" rangeruler. A unit set by number is answered
  // as a word, so 2 reads minutes, and an alpha of 0.5 comes back as 128 / 255.
  const struct {
    const char *message, *query, *answer;
  } cases[] = {
      {"toolbar position left", "gettoolbar position", "toolbar position left"},
      {"ruler unit seconds", "getruler unit", "domainruler unit seconds"},
      {"domainruler unit 2", "getdomainruler unit", "domainruler unit minutes"},
      {"ruler position bottom", "getdomainruler position", "domainruler position bottom"},
      {"tabs position left", "gettabs position", "tabs position left"},
      {"tabs position top", "gettabs position", "tabs position top"},
      {"dscroll color 0 0 255", "getscrollbar color", "domainscrollbar color 0 0 255 1."},
      {"toolbar bgcolor 0 255 0", "gettoolbar bgcolor", "toolbar bgcolor 0 255 0 1."},
      {"domainruler fgcolor 0. 0. 1. 0.5", "getruler fgcolor",
       "domainruler fgcolor 0 0 255 0.501960813999176"},
      {"infopanel size 40", "getinfopanel size", "rangeruler size 40"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    send(x, c.message);
    send(x, c.query);
    // Message and query are both sent before the outlet is read, so a single answer also shows
    // that the message itself sent nothing out.
    EXPECT_EQ(outputs(), std::vector<std::string>{c.answer});
    EXPECT_TRUE(console().empty());
  }
  send(x, "gettabs place");
  EXPECT_EQ(console(), std::vector<std::string>{"invalid property name 'place' in message gettabs"});

  // The tab bar keeps the alpha in the record but is drawn opaque.
  send(x, "tabs bgcolor 255 0 0 0");
  EXPECT_EQ(rgba(x->settings.tabsBgcolor), "1 0 0 0");
  send(x, "toolbar bgcolor 1 2");
  EXPECT_EQ(console(), std::vector<std::string>{"invalid arguments for toolbar property 'bgcolor'"});

  // "background": the box's background, lighter and opaque; another word keeps the stored colour.
  send(x, "bgcolor 100 0 0");
  send(x, "domainscrollbar color background");
  // With an amount of 0.4 JUCE divides each channel's distance from 255 by 1.4: red 100 gives 255
  // - 155 / 1.4, about 144, and the two zeros give about 72.
  const juce::Colour lighter = juce::Colour(juce::uint8(100), 0, 0).brighter(0.4f);
  EXPECT_EQ(editor(x).getDomainScrollbarColor(), lighter);
  // The record holds the 8-bit colour as fractions, so the expected red is the editor's whole
  // number over 255.
  EXPECT_DOUBLE_EQ(x->settings.dscrollColor[0], lighter.getRed() / 255.0);
  EXPECT_EQ(x->settings.dscrollColor[3], 1.0);
  // An unknown word is passed over without a console line, unlike too few numbers, which post an
  // error.
  send(x, "domainscrollbar color grey");
  EXPECT_EQ(editor(x).getDomainScrollbarColor(), lighter);
  EXPECT_TRUE(console().empty());
}

TEST_F(TovelTest, BarAttributes) {
  tovel_st *x = box();
  // Goes through the attribute's setter with atoms parsed from text, where the tests above send
  // messages to the box. An empty list is passed as a null pointer with a count of 0.
  const auto set = [&](const char *name, const std::string &values) {
    std::vector<t_atom> atoms = parse(values);
    object_attr_setvalueof(ob(x), gensym(name), long(atoms.size()), atoms.empty() ? nullptr : atoms.data());
  };
  // Values are treated much as in the messages: 7.5 is cut to 7, while a second value, a word or a
  // negative size leaves the field as it was. The 30 in the two refused size rows is the toolbar's
  // size on a new box.
  const struct {
    const char *attribute, *values;
    Field field;
    int stored;
  } cases[] = {
      {"toolbar_position", "2", &TovelSettings::toolbarPosition, 2},
      {"toolbar_position", "2 3", &TovelSettings::toolbarPosition, 2},
      {"toolbar_size", "x", &TovelSettings::toolbarSize, 30},
      {"toolbar_size", "-3", &TovelSettings::toolbarSize, 30},
      {"tabs_position", "1", &TovelSettings::tabsPosition, 1},
      {"bufferchooser_visible", "1", &TovelSettings::chooserVisible, 1},
      {"domainruler_unit", "1", &TovelSettings::rulerUnit, 1},
      {"domainscrollbar_size", "7.5", &TovelSettings::dscrollSize, 7},
      {"rangeruler_grid", "1", &TovelSettings::rangeGrid, 1},
      {"split_size", "4", &TovelSettings::splitSize, 4},
      {"cursor_size", "5", &TovelSettings::cursorSize, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + " " + c.values);
    set(c.attribute, c.values);
    EXPECT_EQ(x->settings.*(c.field), c.stored);
  }
  // The loop does not read the console, so the lines of the whole table add up here.
  EXPECT_EQ(console().size(), 3u) << "one line for each value refused: \"2 3\", x, -3";
  EXPECT_EQ(editor(x).toolbarPosition, EditorContainer::left);
  EXPECT_EQ(editor(x).domainRulerTimeUnit, EditorContainer::sec);

  // A colour attribute of a bar takes exactly four numbers; region, cursor and split three or more.
  set("toolbar_bgcolor", "1. 0. 0.");
  // "1 1 1 1" is the colour the box started with; the three numbers were refused and it stayed.
  EXPECT_EQ(rgba(x->settings.toolbarBgcolor), "1 1 1 1");
  EXPECT_EQ(console(), std::vector<std::string>{"invalid or missing argument for toolbar_bgcolor"});
  set("toolbar_bgcolor", "1. 0. 0. 1.");
  EXPECT_EQ(rgba(x->settings.toolbarBgcolor), "1 0 0 1");
  set("cursor_color", "0. 1. 0.");
  // Here three numbers are enough, and the missing alpha is filled in with 1.
  EXPECT_EQ(rgba(x->settings.cursorColor), "0 1 0 1");
  set("region_bounds", "300. 100.");
  // Given as 300 100, the bounds are stored with the smaller one first.
  EXPECT_EQ(x->settings.regionBounds[0], 100.0f);
  EXPECT_EQ(x->settings.regionBounds[1], 300.0f);
  outputs();

  // The cursor position reads back what the editor shows.
  set("cursor_position", "250.");
  // Moves the cursor in the editor itself, past the box's setter. The attribute must answer 400
  // and not the 250 set before, and once it has been read the record holds 400 as well.
  editor(x).moveCursor(400.0f);
  long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_getvalueof(ob(x), gensym("cursor_position"), &ac, &av), MAX_ERR_NONE);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getfloat(av), 400.0);
  EXPECT_EQ(x->settings.cursorPosition, 400.0f);
  sysmem_freeptr(av);
  EXPECT_TRUE(console().empty());
}

TEST_F(TovelTest, RegionBeginAndEnd) {
  // Bounds that end up in the wrong order are swapped: 100 200 with begin 300 becomes 200 300, and
  // with end 50 becomes 50 100. A begin alone on a new box is different: 500 0 stays as it is
  // until an end arrives, and end 300 then gives 300 500. A refused message sends no echo and
  // keeps the bounds.
  const struct {
    std::vector<const char *> messages;
    float begin, end;
    const char *echo;   // the last message's echo out of the outlet, "" for none
    const char *error;  // what the last message posts, "" for nothing
  } cases[] = {
      {{"region 2000 1000"}, 1000, 2000, "region 1000. 2000.", ""},
      {{"region 100"}, 0, 0, "", "invalid arguments for region"},
      {{"region 100 200", "region 300"}, 100, 200, "", "invalid arguments for region"},
      {{"region"}, 0, 0, "", "invalid arguments for region"},
      {{"region 1 2 3"}, 0, 0, "", "invalid arguments for region"},
      {{"region begin 500"}, 500, 0, "region 500. 0.", ""},
      {{"region begin 500", "region end 300"}, 300, 500, "region 300. 500.", ""},
      {{"region 100 200", "region begin 300"}, 200, 300, "region 200. 300.", ""},
      {{"region 100 200", "region begin 150"}, 150, 200, "region 150. 200.", ""},
      {{"region 100 200", "region end 50"}, 50, 100, "region 50. 100.", ""},
      {{"region 100 200", "region end x"}, 100, 200, "", "invalid arguments for region property 'end'"},
      {{"region 100 200", "region blink 1"}, 100, 200, "", "undefined region property 'blink'"},
      {{"region 100 200", "region visible 0"}, 100, 200, "", "undefined region property 'visible'"},
      {{"region 100 200", "region color 1 2"}, 100, 200, "", "invalid arguments for region property 'color'"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.messages.back());
    // Each case gets a new box, so bounds of 0 0 mean that nothing was stored. Clearing the outlet
    // and console before each message leaves only what the last one caused.
    tovel_st *x = box();
    for (const char *m : c.messages) {
      outputs();
      console();
      send(x, m);
    }
    EXPECT_EQ(x->settings.regionBounds[0], c.begin);
    EXPECT_EQ(x->settings.regionBounds[1], c.end);
    EXPECT_EQ(outputs(), lines(c.echo));
    EXPECT_EQ(console(), lines(c.error));
    send(x, "getregion");
    EXPECT_EQ(outputs().size(), 1u);
    EXPECT_TRUE(console().empty());
  }
  tovel_st *x = box();
  send(x, "region begin 500");
  outputs();
  // With a begin of 500 and no end the region reads as not visible. The property can be asked for
  // but not set: "region visible 0" is refused in the table above.
  send(x, "getregion visible");
  EXPECT_EQ(outputs(), std::vector<std::string>{"region visible 0"});
  send(x, "bgcolor 0 0 100");
  send(x, "region color background");
  const juce::Colour lighter = juce::Colour(juce::uint8(0), 0, 100).brighter(0.4f);
  EXPECT_EQ(editor(x).regionColour, lighter);
  EXPECT_EQ(x->settings.regionColor[3], 1.0);
  send(x, "region color 255 0 0");
  EXPECT_EQ(rgba(x->settings.regionColor), "1 0 0 1");
  EXPECT_TRUE(console().empty());
}

TEST_F(TovelTest, CursorForms) {
  tovel_st *x = box();
  EditorContainer &ec = editor(x);
  // The rows build on each other. Position -1 hides the cursor and a later position shows it
  // again, while "visible 0" hides it and keeps the 20. A size of 0 is raised to 1, not refused.
  // Refused forms change nothing, so the rows after "cursor size 6" go on expecting 20 and 6.
  const struct {
    const char *message;
    float position;
    bool visible;
    int size;
    const char *error;
  } cases[] = {
      {"cursor 1500", 1500, true, 3, ""},
      {"cursor -1", -1, false, 3, ""},
      {"cursor 20", 20, true, 3, ""},
      {"cursor size 0", 20, true, 1, ""},
      {"cursor size 6", 20, true, 6, ""},
      {"cursor visible 2", 20, true, 6, "invalid arguments for cursor property 'visible'"},
      {"cursor visible 0", 20, false, 6, ""},
      {"cursor visible 1", 20, true, 6, ""},
      {"cursor blink 1", 20, true, 6, "undefined cursor property 'blink'"},
      {"cursor x", 20, true, 6, "invalid arguments for cursor"},
      {"cursor foo", 20, true, 6, "invalid arguments for cursor"},
      {"cursor", 20, true, 6, "invalid arguments for cursor"},
      {"cursor 1 2", 20, true, 6, "invalid arguments for cursor"},
      {"cursor size x", 20, true, 6, "invalid arguments for cursor property 'size'"},
      {"cursor color 1 2", 20, true, 6, "invalid arguments for cursor property 'color'"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    send(x, c.message);
    EXPECT_EQ(ec.cursorPosition, c.position);
    EXPECT_EQ(x->settings.cursorPosition, c.position);
    EXPECT_EQ(ec.cursorVisible, c.visible);
    EXPECT_EQ(ec.cursorSize, c.size);
    EXPECT_EQ(console(), lines(c.error));
  }
  send(x, "getcursor");
  EXPECT_EQ(outputs(), std::vector<std::string>{"cursor 20."});
  send(x, "getcursor visible");
  EXPECT_EQ(outputs(), std::vector<std::string>{"cursor visible 1"});
  send(x, "cursor color 0 0 255 0.5");
  EXPECT_EQ(rgba(x->settings.cursorColor), "0 0 1 0.5");
}

TEST_F(TovelTest, SplitArgumentForms) {
  tovel_st *x = box("@name splits");
  for (int i = 0; i < 3; ++i) send(x, "addtrack 16 1 1");
  // The three views are laid out side by side first, so that "split 1 2 1" has one share for each
  // of them.
  send(x, "layout juxtaposed");
  EditorContainer &ec = editor(x);
  const struct {
    const char *message;
    const char *error;
  } errors[] = {{"split", "invalid arguments for split"},
                {"split foo", "invalid arguments for split"},
                {"split blink 1", "undefined split property 'blink'"},
                {"split size x", "invalid arguments for split property 'size'"}};
  for (const auto &c : errors) {
    SCOPED_TRACE(c.message);
    send(x, c.message);
    EXPECT_EQ(console(), lines(c.error));
  }
  send(x, "split 1 2 1");
  // The count is asserted before the list is indexed. The arguments act as shares, so ratios are
  // compared: the middle view gets twice the size of the first, and the last gets the same as the
  // first.
  ASSERT_EQ(ec.splitSizes.size(), 3);
  EXPECT_FLOAT_EQ(ec.splitSizes[1] / ec.splitSizes[0], 2.0f);
  EXPECT_FLOAT_EQ(ec.splitSizes[2], ec.splitSizes[0]);
  send(x, "split visible 2");
  EXPECT_EQ(x->settings.splitVisible, 1) << "a switch is 0 or 1";
  EXPECT_TRUE(ec.splitVisible);
  send(x, "split visible 0");
  EXPECT_FALSE(ec.splitVisible);
  // Unlike the cursor's size 0, which is raised to 1, a size of -3 is refused and the stored 2
  // stays.
  send(x, "split size -3");
  EXPECT_EQ(x->settings.splitSize, 2) << "a size is 0 or more";
  EXPECT_EQ(console(), (std::vector<std::string>{"invalid arguments for split property 'visible'",
                                                 "invalid arguments for split property 'size'"}));
  // "background" takes the editor's background exactly, alpha included.
  send(x, "bgcolor 0. 0.5 0. 0.5");
  send(x, "split color background");
  const juce::Colour bg = ec.getBackgroundColor();
  // The expected value comes from the editor's 8-bit colour, so a green of 0.5 is stored as 128 /
  // 255, about 0.502. For the region and the scroll bar the same word gives a lighter, opaque
  // colour instead.
  EXPECT_DOUBLE_EQ(x->settings.splitColor[1], bg.getGreen() / 255.0);
  EXPECT_DOUBLE_EQ(x->settings.splitColor[3], bg.getAlpha() / 255.0);
  send(x, "split color 255 0 0");
  EXPECT_EQ(rgba(x->settings.splitColor), "1 0 0 1");
  EXPECT_TRUE(console().empty());
}

TEST_F(TovelTest, ToolWords) {
  tovel_st *x = box();
  EditorContainer &ec = editor(x);
  // The word "lock" selects none. An unknown word is named in its error, while a number or a
  // missing word posts the general line; in these cases the tool of the row before stays.
  const struct {
    const char *message;
    EditorContainer::tool_name tool;
    const char *error;
  } cases[] = {
      {"tool scrollzoom", EditorContainer::scrollzoom, ""},
      {"tool draw", EditorContainer::scrollzoom, "undefined tool 'draw'"},
      {"tool region", EditorContainer::region, ""},
      {"tool cursor", EditorContainer::cursor, ""},
      {"tool lock", EditorContainer::none, ""},
      {"tool 3", EditorContainer::none, "invalid arguments for tool"},
      {"tool", EditorContainer::none, "invalid arguments for tool"},
      {"tool edit", EditorContainer::edit, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    send(x, c.message);
    EXPECT_EQ(ec.currentToolName, c.tool);
    EXPECT_EQ(console(), lines(c.error));
  }
}

namespace {

// The largest part of the editor's tree, across or down.
int largestPart(juce::Component &c) {
  // Only width and height are measured, not the position. A child counts with its own size even
  // where it reaches past its parent's edge, so a part laid out too large is found although the
  // screen would clip it.
  int most = std::max(c.getWidth(), c.getHeight());
  for (auto *child : c.getChildren()) most = std::max(most, largestPart(*child));
  return most;
}

}  // namespace

// A bar asked deeper than the box (from a message or a saved patch) keeps the asked value in its
// attribute but is laid out and painted only as far as the box shows it.
TEST_F(TovelTest, HugeBarSizesAreHeldToTheBox) {
  // The first message brings up a part that has to be shown or laid out before its size matters.
  // The attribute is where the asked value must be read back unchanged.
  const struct {
    const char *shown;  // a message that shows the part first, or ""
    const char *message;
    const char *attribute;
    long asked;
  } cases[] = {
      {"", "tabs size 1000", "tabs_size", 1000},
      {"", "tabs size 600", "tabs_size", 600},
      {"", "toolbar size 900", "toolbar_size", 900},
      {"toolbar position left", "toolbar size 1000", "toolbar_size", 1000},
      {"rangeruler visible 1", "rangeruler size 1000", "rangeruler_size", 1000},
      {"domainruler visible 1", "domainruler size 1000", "domainruler_size", 1000},
      {"bufferchooser visible 1", "bufferchooser size 1000", "bufferchooser_size", 1000},
      {"", "domainscrollbar size 1000", "domainscrollbar_size", 1000},
      {"layout juxtaposed", "split size 1000", "split_size", 1000},
  };
  t_object *v = view();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    // Each case runs twice, each time on a new box. In the first run the size arrives as a message
    // after the tracks are there; in the second it is among the saved attributes the box is made
    // from, so it is given before the first track.
    for (bool saved : {false, true}) {
      tovel_st *x = saved ? box("@patching_rect 0 0 300 160", {{c.attribute, {hosttest::longAtom(c.asked)}}})
                          : box("@patching_rect 0 0 300 160");
      if (c.shown[0]) send(x, c.shown);
      // Two tracks, so that split bars have views to lie between.
      send(x, "addtrack a 16 1 1");
      send(x, "addtrack b 16 1 1");
      if (!saved) send(x, c.message);
      // Painting and the refresh come before the measurement, since the parts are judged by the
      // size they were laid out with. The assert ends the test if the box could not be painted.
      ASSERT_TRUE(hostpatch::paintBox(ob(x), v));
      tovel_update_offscreen(x);
      EXPECT_EQ(object_attr_getlong(ob(x), gensym(c.attribute)), c.asked) << "the attribute keeps it";
      // The box is 300 wide and 160 high, so the limit is its longer side less 2. A bar laid out
      // as deep as asked, 600 or more, would be far above it.
      EXPECT_LE(largestPart(editor(x)), 298) << (saved ? "saved" : "message");
      console();
    }
  }
}
