// The bridge between a tovel box and its editor: editor atoms in host terms, view numbers with and
// without an audio view, selections, properties, actions, cursors and the buffer index chooser.
#include "tovelfixture.h"

using namespace toveltest;

namespace {

// Gives a braced list a named type, so a test can hold it with auto and later pass its data() and
// size as the pointer and count the bridge takes.
std::vector<EditorAtom> atoms(std::initializer_list<EditorAtom> list) { return list; }

// Sets the pointer and the type tag by hand; the atom keeps the address as given, so the object
// must outlive it.
EditorAtom objectAtom(void *p) {
  EditorAtom a;
  a.objectValue = p;
  a.type = EditorAtom::objectType;
  return a;
}

// A view whose selection the test sets.
class SelectingView : public juce::Component {};

}  // namespace

TEST(TovelBridgeAtoms, EditorAtomsBecomeHostAtoms) {
  // The address of a plain int serves as the object pointer, so this test relies on the conversion
  // passing the address on without reading through it as a host object.
  int object = 0;
  const struct {
    EditorAtom in;
    short type;
    // Compared for the float and long rows alone; the symbol and object rows carry a 0 that is not
    // checked here, and their payloads are tested after the loop.
    double number;
  } cases[] = {
      {EditorAtom::fromFloat(0.1), A_FLOAT, double(0.1f)},  // narrowed to single precision
      {EditorAtom::fromInt(-7), A_LONG, -7},
      {EditorAtom::fromString(juce::String::fromUTF8("café")), A_SYM, 0},
      {objectAtom(&object), A_OBJ, 0},
  };
  for (const auto &c : cases) {
    t_atom a = tovel_host_atom(c.in);
    EXPECT_EQ(a.a_type, c.type);
    if (c.type == A_FLOAT || c.type == A_LONG) {
      // The match is exact: 0.1f widened to double is about 0.10000000149, so a conversion that
      // kept the double 0.1 would fail.
      EXPECT_EQ(atom_getfloat(&a), c.number);
    }
  }
  // gensym gives one pointer per spelling, so equal pointers prove that the accented text reached
  // the host with the same UTF-8 bytes.
  EXPECT_EQ(tovel_host_atom(EditorAtom::fromString(juce::String::fromUTF8("café"))).a_w.w_sym,
            gensym("café"));
  EXPECT_EQ(tovel_host_atom(objectAtom(&object)).a_w.w_obj, reinterpret_cast<t_object *>(&object));
}

TEST_F(TovelTest, OutputsNameViewsByNumberWithAndWithoutAnAudioView) {
  tovel_st *x = box();
  TovelEditorContainer &b = *x->bridge;
  auto values = atoms({EditorAtom::fromString("set"), EditorAtom::fromInt(3), EditorAtom::fromFloat(0.5)});
  // Without an audio view the number is the index plus one, so index 2 reads "3". With one, index
  // 0 becomes "~" and the rest keep their index, so 2 reads "2". An index of -1 passes through
  // unshifted.
  const struct {
    bool audio;
    int view;
    const char *number;
  } cases[] = {{false, 0, "1"}, {false, 2, "3"}, {false, -1, "-1"},
               {true, 0, "~"},  {true, 1, "1"},  {true, 2, "2"}};
  // Only its address matters here: a non-null audioBuffer is what switches the numbering.
  t_buffer fake{};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.audio ? "with" : "without") + " audio view, index " + std::to_string(c.view));
    x->audioBuffer = c.audio ? &fake : nullptr;
    b.outputViewAtoms(c.view, 3, values.data());
    b.outputChangedValues(c.view, 3, values.data());
    // A count of zero still reports the bare view number, while the negative count after it sends
    // nothing, so four calls leave three messages.
    b.outputChangedValues(c.view, 0, nullptr);
    b.outputChangedValues(c.view, -1, values.data());
    hosttest::runMainQueue();
    const std::string n = c.number;
    EXPECT_EQ(outputs(), (std::vector<std::string>{"view " + n + " set 3 0.5", "view " + n + " set 3 0.5",
                                                   "view " + n}));
  }
  // The buffer is local to this test body, so the box must not keep its address after the body
  // ends.
  x->audioBuffer = nullptr;
  b.outputAtoms(3, values.data());
  // An empty plain list is dropped, unlike the empty change report above, so just the first list
  // is expected.
  b.outputAtoms(0, values.data());
  EXPECT_EQ(outputs(), std::vector<std::string>{"set 3 0.5"});
}

TEST_F(TovelTest, LongOutputsAreCutToTheHostLimits) {
  tovel_st *x = box();
  // 1100 values exceed all three limits, so the calls drop 76, 78 and 77 values in turn.
  std::vector<EditorAtom> many(1100, EditorAtom::fromInt(1));
  x->bridge->outputAtoms(int(many.size()), many.data());
  x->bridge->outputViewAtoms(0, int(many.size()), many.data());
  x->bridge->outputChangedValues(0, int(many.size()), many.data());
  hosttest::runMainQueue();
  auto out = hosttest::takeOutput();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].atoms.size(), 1024u) << "a list of 1024";
  EXPECT_EQ(out[1].atoms.size(), 1023u) << "\"view\" as selector, the view number and 1022 values";
  EXPECT_EQ(out[2].atoms.size(), 1024u) << "the view number and 1023 values";
}

TEST_F(TovelTest, SelectionsAreReportedAsIndexesRangesOrNone) {
  tovel_st *x = box("@name selections");
  send(x, "addtrack a 16 1 1");
  ASSERT_EQ(editor(x).getNumViews(), 1);
  // The empty view keeps no selection: an empty one is reported as -1.
  x->bridge->outputEditorSelection(editor(x).getViewComponent(0));
  // It was never added to the editor, so it has no view number to report under; the single
  // expected message shows that it added none.
  SelectingView stranger;
  x->bridge->outputEditorSelection(&stranger);  // no view: ignored
  hosttest::runMainQueue();
  EXPECT_EQ(outputs(), std::vector<std::string>{"view 1 selection -1"});
}

TEST_F(TovelTest, ContainerPropertiesAnswerOutOfTheOutlet) {
  tovel_st *x = box();
  // An index of -1 addresses the container itself, and indexes from 0 up address a view.
  x->bridge->outputProperty(-1, "foremost");
  x->bridge->outputProperty(-1, "tool");
  x->bridge->outputProperty(5, "visible");  // no such view: nothing sent
  editor(x).setLayout(EditorContainer::juxtaposed, {});
  x->bridge->outputProperty(-1, "foremost");  // side by side: no foremost view
  hosttest::runMainQueue();
  // A box without views has no foremost view to answer.
  EXPECT_EQ(outputs(), (std::vector<std::string>{"tool edit"}));
}

TEST_F(TovelTest, ActionsAreExactWords) {
  tovel_st *x = box();
  hosttest::runMainQueue();
  // Discards redraws requested while the box was being made, so that the first row counts its own
  // action alone.
  hostpatch::takeRedraws(ob(x));
  const struct {
    const char *word;
    // The drag setting carries over from row to row, so their order matters: "refresh " with its
    // trailing space matches nothing and leaves the 1 set by the row before, until
    // "infiniteMouseDrag" returns it to 0. Redraws are counted afresh for each row.
    long redraws, dragDelta;
  } cases[] = {
      {"refresh", 1, 0},  {"Refresh", 0, 0},           {"unboundMouseDrag", 0, 1},
      {"refresh ", 0, 1}, {"infiniteMouseDrag", 0, 0}, {"", 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    x->bridge->doAction(c.word);
    hosttest::runMainQueue();
    EXPECT_EQ(hostpatch::takeRedraws(ob(x)), c.redraws);
    EXPECT_EQ(jbox_get_mousedragdelta(ob(x)), c.dragDelta);
  }
}

TEST_F(TovelTest, HelpGoesToTheHostsHelpOpener) {
  tovel_st *x = box();
  // Empties the console of anything printed while the box was made, so the count below covers the
  // two help requests alone.
  hosttest::takeConsole();
  x->bridge->doAction("help");
  x->bridge->doAction("help");
  const std::vector<hosttest::ConsoleLine> lines = hosttest::takeConsole();
  ASSERT_EQ(lines.size(), 2u) << "one opener, asked twice";
  for (const auto &line : lines) {
    EXPECT_EQ(line.kind, hosttest::ConsoleKind::Post) << line.text;
    EXPECT_EQ(line.source, "pcontrol");
    // Looks just for the quoted object name, leaving the rest of the opener's wording free to
    // change.
    EXPECT_NE(line.text.find("\"tovel\""), std::string::npos) << line.text;
  }
}

TEST_F(TovelTest, CursorsGoToEveryViewTheBoxIsShownIn) {
  tovel_st *x = box();
  t_object *v1 = view(), *v2 = view();
  // The box is painted in both views before any cursor changes, because the checks below expect
  // each of them to receive the cursor.
  hostpatch::paintBox(ob(x), v1);
  hostpatch::paintBox(ob(x), v2);
  const struct {
    // Held as a plain int so that rows can carry values with no matching cursor, such as -1 and
    // 40; these fall back to the arrow, as the parent cursor does.
    int juce;
    long host;
  } cases[] = {
      {juce::MouseCursor::CrosshairCursor, JMOUSE_CURSOR_CROSSHAIR},
      {juce::MouseCursor::IBeamCursor, JMOUSE_CURSOR_IBEAM},
      {juce::MouseCursor::BottomRightCornerResizeCursor, JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER},
      {juce::MouseCursor::NoCursor, JMOUSE_CURSOR_NONE},
      {juce::MouseCursor::ParentCursor, JMOUSE_CURSOR_ARROW},
      {-1, JMOUSE_CURSOR_ARROW},
      {40, JMOUSE_CURSOR_ARROW},
  };
  for (const auto &c : cases) {
    x->bridge->cursorChanged(juce::MouseCursor::StandardCursorType(c.juce));
    EXPECT_EQ(hostpatch::viewCursor(v1, ob(x)), c.host) << c.juce;
    EXPECT_EQ(hostpatch::viewCursor(v2, ob(x)), c.host) << c.juce;
  }
}

TEST_F(TovelTest, ErrorsArePostedVerbatim) {
  tovel_st *x = box();
  hosttest::takeConsole();
  // The text holds "%s" and a bare percent sign, so it must reach the console as data: used as a
  // format string, it would read an argument that was never passed.
  x->bridge->postError("bad %s value 100%");
  auto console = hosttest::takeConsole();
  ASSERT_EQ(console.size(), 1u);
  EXPECT_EQ(console[0].text, "bad %s value 100%");
}

TEST_F(TovelTest, IndexChooserSeesTheBuffersAndSwitchesThem) {
  tovel_st *x = box("@name chooser @numbuffers 3");
  send(x, "addtrack a 16 1 1");
  TovelEditorContainer &b = *x->bridge;
  EXPECT_EQ(b.getNumIndexes(), 3);
  EXPECT_EQ(b.getCurrentIndex(), 0);
  EXPECT_FALSE(b.isVertical());
  // Fetched before the switch, so that the last check can compare pointers and tell this buffer's
  // track from the same-named track of another.
  RixaTrackSt *third = rixaContainer_getTrackByIndex(tovel_container(x), 2, 0);
  // After the switch the holder's index counts from 0 and reads 2, while the attribute and the
  // outlet message count from 1 and read 3.
  b.indexChanged(3);
  hosttest::runMainQueue();
  EXPECT_EQ(x->holder.bufferIndex, 2);
  EXPECT_EQ(object_attr_getlong(ob(x), gensym("bufferindex")), 3);
  EXPECT_EQ(outputs(), std::vector<std::string>{"bufferindex 3"});
  // Switching buffers must keep the one view and point it at another track, not add a second view.
  ASSERT_EQ(editor(x).getNumViews(), 1);
  EXPECT_EQ(viewAt(x, 0)->object, third) << "the view shows the third buffer's track";
}
