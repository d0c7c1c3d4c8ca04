// The tovel box's picture and input: host modifiers and key codes in the editors' terms, the
// refresh delay rule, the off-screen image drawn into the patcher view with its border, the
// refresh that applies recorded changes, and the clock that drives it.
#include <atomic>
#include <thread>

#include "EditorToolbar.h"
#include "tovelfixture.h"

using namespace toveltest;

namespace {

uint32_t opaque(juce::Colour c) { return 0xff000000u | (c.getARGB() & 0x00ffffffu); }

}  // namespace

TEST(TovelInputMaps, HostModifierBitsBecomeTheEditorsWord) {
  const struct {
    long host;
    int editor;
  } cases[] = {
      {0x01, 0x08},  // command, not shift
      {0x02, 0x01},  // shift
      {0x04, 0x02},  // control
      {0x08, 0x04},  // option is alt
      {0x10, 0x10}, {0x20, 0x20},
      {0x40, 0x40}, {0x80, 0x22},  // the popup-menu click: right button and control
      {0x12, 0x11},                // shift-click
      {0x00, 0x00},
  };
  for (const auto &c : cases) EXPECT_EQ(tovel_modifiers(c.host), c.editor) << "host bits " << c.host;
}

TEST(TovelInputMaps, HostKeyCodesBecomeJuceKeys) {
  using K = juce::KeyPress;
  const struct {
    long host;
    int juce;
  } cases[] = {
      {-2, K::spaceKey},
      {-3, K::escapeKey},
      {-4, K::returnKey},
      {-5, K::tabKey},
      {-6, K::deleteKey},
      {-7, K::backspaceKey},
      {-9, K::upKey},
      {-12, K::rightKey},
      {-15, K::homeKey},
      {-16, K::endKey},
      {-17, K::F1Key},
      {-32, K::F16Key},
      {-33, K::numberPad0},
      {-42, K::numberPad9},
      {-48, K::numberPadDecimalPoint},
      {-50, K::numberPadDelete},
      {-51, K::playKey},
      {-54, K::rewindKey},
      {'a', 'a'},
      {-1, -1},
      {-55, -55},
  };
  for (const auto &c : cases) EXPECT_EQ(tovel_key_code(c.host), c.juce) << "host code " << c.host;
}

TEST_F(TovelTest, RefreshDelayRule) {
  tovel_st *x = box();
  hosttest::takeConsole();
  const struct {
    const char *message;
    float delay;
    bool clockSet;
  } steps[] = {
      {"autoupdate 10", 40, true},  // raised to the floor
      {"autoupdate -5", 40, true},  // refused with an error: no delay is negative
      {"autoupdate 250", 250, true},
      {"autoupdate 250.", 250, true},  // the same value again changes nothing
      {"autoupdate 0", 0, false},      // stops the clock
      {"autoupdate 0", 0, false},
      {"autoupdate 60.5", 60.5f, true},
      {"autoupdate foo", 60.5f, true},  // refused with an error
      {"autoupdate", 60.5f, true},
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.message);
    send(x, s.message);
    EXPECT_EQ(x->refreshDelay, s.delay);
    EXPECT_EQ(hosttest::pendingClocks() > 0, s.clockSet);
  }
  auto console = hosttest::takeConsole();
  ASSERT_EQ(console.size(), 3u);
  for (const auto &line : console) EXPECT_EQ(line.text, "invalid arguments for autoupdate");
  // The attribute takes exactly one number and refuses the rest in one line.
  object_attr_setfloat(ob(x), gensym("autoupdate"), 10);
  EXPECT_EQ(x->refreshDelay, 40);
  std::vector<t_atom> two = parse("100 200");
  object_attr_setvalueof(ob(x), gensym("autoupdate"), 2, two.data());
  EXPECT_EQ(x->refreshDelay, 40);
  EXPECT_EQ(hosttest::takeConsole().size(), 1u);
}

TEST_F(TovelTest, ClockQueuesRefreshesThatRepaintOnlyWhenSomethingChanged) {
  tovel_st *x = box("@name clocked");
  send(x, "addtrack a 16 1 1");
  hosttest::advanceClock(120, true);
  hostpatch::takeRedraws(ob(x));
  hosttest::advanceClock(120, true);
  EXPECT_EQ(hostpatch::takeRedraws(ob(x)), 0) << "nothing was dirty";
  tovel_set_view_changed(x, 0, TOVEL_CHANGE_APPEND);
  hosttest::advanceClock(119, true);
  EXPECT_EQ(hostpatch::takeRedraws(ob(x)), 0) << "one full delay first";
  hosttest::advanceClock(1, true);
  EXPECT_EQ(hostpatch::takeRedraws(ob(x)), 1);
  EXPECT_EQ(x->dirty, 0);
  EXPECT_EQ(x->viewsChanged, 0);
  EXPECT_EQ(x->changeKinds[0], 0);
  // During a container switch the clock queues nothing.
  x->containerSwitch = 1;
  tovel_set_dirty(x);
  hosttest::advanceClock(120, true);
  EXPECT_EQ(hostpatch::takeRedraws(ob(x)), 0);
  x->containerSwitch = 0;
  hosttest::advanceClock(120, true);
  EXPECT_EQ(hostpatch::takeRedraws(ob(x)), 1);
}

TEST_F(TovelTest, InputRepaintIsImmediateEvenWithoutAutomaticRefresh) {
  tovel_st *x = box();
  send(x, "autoupdate 0");
  hostpatch::takeRedraws(ob(x));
  tovel_repaint_after_mouse(x);
  EXPECT_EQ(hostpatch::takeRedraws(ob(x)), 1);
  EXPECT_EQ(hosttest::pendingClocks(), 0) << "no automatic refresh comes back";
  send(x, "autoupdate 120");
  tovel_repaint_after_mouse(x);
  EXPECT_EQ(hostpatch::takeRedraws(ob(x)), 1);
  EXPECT_EQ(hosttest::pendingClocks(), 1) << "the next refresh one full delay later";
}

TEST_F(TovelTest, DrawnBoxShowsItsBorderAndTheEditorInsideIt) {
  tovel_st *x = box("@name drawn @patching_rect 20 30 200 100");
  send(x, "addtrack a 16 1 1");
  t_object *v = view();
  ASSERT_TRUE(hostpatch::paintBox(ob(x), v));
  hosttest::runMainQueue();
  ASSERT_TRUE(hostpatch::paintBox(ob(x), v));
  EXPECT_EQ(x->bridge->getBounds(), juce::Rectangle<int>(21, 31, 198, 98));
  ASSERT_NE(x->image, nullptr);
  EXPECT_EQ(x->image->getWidth(), 198);
  const uint32_t border = 0xff808080u, white = 0xffffffffu;
  const struct {
    const char *what;
    long px, py;
    uint32_t pixel;
  } probes[] = {
      {"top-left border", 20, 30, border},
      {"bottom-right border", 219, 129, border},
      {"left border mid-way", 20, 80, border},
      {"outside the box", 19, 30, white},
      {"below the box", 100, 130, white},
      {"the view's background", 120, 60, opaque(viewAt(x, 0)->getBackgroundColor())},
  };
  for (const auto &p : probes) EXPECT_EQ(hostpatch::viewPixel(v, p.px, p.py), p.pixel) << p.what;
  // Inside the border the editor's picture lands pixel for pixel, one pixel in.
  for (int py = 0; py < 98; py += 7)
    for (int px = 0; px < 198; px += 11) {
      juce::Colour c = x->image->getPixelAt(px, py);
      if (c.getAlpha() == 255)
        EXPECT_EQ(hostpatch::viewPixel(v, 21 + px, 31 + py), c.getARGB()) << px << "," << py;
    }
  // A box made smaller keeps its border at its new edges and its image follows its size.
  send(x, "patching_rect 20 30 100 50");
  ASSERT_TRUE(hostpatch::paintBox(ob(x), v));
  EXPECT_EQ(x->image->getWidth(), 98);
  EXPECT_EQ(hostpatch::viewPixel(v, 119, 79), border);
}

TEST_F(TovelTest, PaintBeforeAnyRefreshAndTinyBoxesDrawOnlyTheBorder) {
  const struct {
    const char *rect;
    bool image;
  } cases[] = {
      {"0 0 2 2", false},  // a bridge of 0 by 0 is never painted
      {"0 0 3 3", true},
      {"0 0 256 128", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rect);
    tovel_st *x = box(std::string("@patching_rect ") + c.rect);
    t_object *v = view(300, 200);
    // The first paint finds no surface yet when nothing has been painted off screen.
    delete x->image;
    x->image = nullptr;
    if (x->surface) jgraphics_surface_destroy(x->surface);
    x->surface = nullptr;
    x->bridge->setBounds(0, 0, 0, 0);
    ASSERT_TRUE(hostpatch::paintBox(ob(x), v));
    EXPECT_EQ(x->image != nullptr, c.image);
    EXPECT_EQ(hostpatch::viewPixel(v, 0, 0), 0xff808080u);
  }
}

TEST_F(TovelTest, BusyImageRegionSkipsPaintingAndDrawingWithoutWaiting) {
  tovel_st *x = box("@patching_rect 0 0 50 40");
  t_object *v = view(100, 100);
  hostpatch::paintBox(ob(x), v);
  std::atomic<bool> held{false}, done{false};
  std::thread holder([&] {
    critical_enter(x->imageRegion);
    held = true;
    while (!done) std::this_thread::yield();
    critical_exit(x->imageRegion);
  });
  while (!held) std::this_thread::yield();
  juce::Image *before = x->image;
  x->bridge->setBounds(0, 0, 30, 30);
  tovel_update_offscreen(x);
  EXPECT_EQ(x->image, before) << "the off-screen painting skipped";
  ASSERT_TRUE(hostpatch::paintBox(ob(x), v));
  EXPECT_EQ(hostpatch::viewPixel(v, 0, 0), 0xffffffffu) << "nothing drawn, not even the border";
  done = true;
  holder.join();
  ASSERT_TRUE(hostpatch::paintBox(ob(x), v));
  EXPECT_EQ(hostpatch::viewPixel(v, 0, 0), 0xff808080u);
}

TEST_F(TovelTest, AppliedChangesAreReadAndResetOnce) {
  tovel_st *x = box("@name kinds");
  send(x, "addtrack a 16 1 1");
  send(x, "addtrack b 16 1 1");
  ASSERT_EQ(editor(x).getNumViews(), 2);
  tovel_set_view_changed(x, 1, TOVEL_CHANGE_REMOVE);
  tovel_set_view_changed(x, 300, TOVEL_CHANGE_OTHER);  // beyond the table: only the flags
  tovel_refresh(x);
  EXPECT_EQ(x->changeKinds[1], 0);
  EXPECT_EQ(x->viewsChanged, 0);
  EXPECT_EQ(x->dirty, 0);
}

namespace {

// Pixels of two pictures of the same size that differ.
int differingPixels(const juce::Image &a, const juce::Image &b) {
  if (a.getBounds() != b.getBounds()) return a.getWidth() * a.getHeight() + 1;
  int n = 0;
  for (int y = 0; y < a.getHeight(); ++y)
    for (int x = 0; x < a.getWidth(); ++x) n += a.getPixelAt(x, y) != b.getPixelAt(x, y);
  return n;
}

// Every buffered picture in the tree is thrown away, as a resize of the box does.
void invalidateCaches(juce::Component &c) {
  if (auto *cache = c.getCachedComponentImage()) cache->invalidateAll();
  for (auto *child : c.getChildren()) invalidateCaches(*child);
}

juce::Image pictureOf(tovel_st *x) { return x->image ? x->image->createCopy() : juce::Image(); }

}  // namespace

// Every change to the layout or to what a part shows reaches the next picture: a box painted
// before and after the change looks like a twin that was given the change before its first paint.
TEST_F(TovelTest, PictureFollowsEveryChangeThroughTheImageCaches) {
  const struct {
    const char *setup;  // messages before the first picture, ';' between them
    const char *change;
    bool twin = true;  // false where a twin's layout takes another rounding path
  } steps[] = {
      {"", "toolbar position top"},
      {"", "toolbar position left"},
      {"", "toolbar position right"},
      {"", "toolbar size 50"},
      {"", "toolbar visible 0"},
      {"toolbar visible 0", "toolbar visible 1"},
      {"", "toolbar bgcolor 1 0 0 1"},
      {"", "rangeruler visible 1"},
      {"rangeruler visible 1", "rangeruler size 60"},
      {"rangeruler visible 1", "rangeruler grid 1"},
      {"", "domainruler visible 1"},
      {"domainruler visible 1", "domainruler size 30"},
      {"domainruler visible 1", "domainruler position bottom"},
      {"domainruler visible 1", "domainruler unit seconds"},
      {"domainruler visible 1", "domainruler bgcolor 0 0 1 1"},
      {"domainruler visible 1", "domainruler grid 1"},
      {"", "tabs position left"},
      {"", "tabs size 40"},
      {"", "tabs visible 0"},
      {"", "tabs bgcolor 0 1 0 1"},
      {"", "bufferchooser visible 1"},
      {"bufferchooser visible 1", "bufferchooser size 25"},
      {"bufferchooser visible 1", "bufferchooser position left"},
      {"bufferchooser visible 1", "bufferchooser bgcolor 1 0 1 1"},
      {"", "domainscrollbar visible 0"},
      {"", "domainscrollbar size 25"},
      {"", "domainscrollbar color 0 1 1 1"},
      {"", "orientation vertical"},
      {"orientation vertical", "orientation horizontal"},
      {"", "layout juxtaposed"},
      // Shares given before the first layout are rounded once, after it twice: a pixel apart.
      {"layout juxtaposed", "split 1 2 1", false},
      {"layout juxtaposed", "split size 8"},
      {"layout juxtaposed", "split visible 0"},
      {"layout juxtaposed", "split color 1 0 0"},
      {"layout juxtaposed", "layout superposed"},
      {"", "cursor 0.5"},
      {"cursor 0.5", "cursor size 9"},
      {"cursor 0.5", "cursor color 0 0 1"},
      {"", "domain bounds 0.2 0.6"},
      {"", "bgcolor 1 1 0 1"},
      {"", "foremost 2"},
      {"", "tool region"},
      {"", "region 0.1 0.4"},
  };
  auto apply = [](tovel_st *x, const std::string &messages) {
    size_t from = 0;
    while (from < messages.size()) {
      size_t to = messages.find(';', from);
      if (to == std::string::npos) to = messages.size();
      std::string m = messages.substr(from, to - from);
      if (!m.empty()) send(x, m);
      from = to + 1;
    }
  };
  auto picture = [](tovel_st *x) {
    tovel_update_offscreen(x);
    return x->image ? x->image->createCopy() : juce::Image();
  };
  for (const auto &s : steps) {
    SCOPED_TRACE(s.change);
    tovel_st *shown = box("@patching_rect 0 0 400 200");
    tovel_st *twin = box("@patching_rect 0 0 400 200");
    for (tovel_st *x : {shown, twin})
      for (const char *t : {"a", "b", "c"}) send(x, std::string("addtrack ") + t + " 16 1 1");
    t_object *v = view();
    apply(shown, s.setup);
    ASSERT_TRUE(hostpatch::paintBox(ob(shown), v));
    picture(shown);
    apply(shown, s.change);
    hosttest::runMainQueue();
    const juce::Image after = picture(shown);
    apply(twin, s.setup);
    apply(twin, s.change);
    ASSERT_TRUE(hostpatch::paintBox(ob(twin), v));
    const juce::Image fresh = picture(twin);
    if (s.twin) EXPECT_EQ(differingPixels(after, fresh), 0) << "against the twin";
    // The same tree painted again with every buffered picture thrown away.
    invalidateCaches(*shown->bridge);
    EXPECT_EQ(differingPixels(after, picture(shown)), 0) << "against a full repaint";
    hosttest::takeConsole();
  }
}

// The toolbar's tooltip follows the hover from icon to icon and goes with it: no picture of it
// stays where it was.
TEST_F(TovelTest, ToolbarTooltipLeavesNoTraceAfterTheMouseLeft) {
  tovel_st *shown = box("@patching_rect 0 0 400 200");
  tovel_st *twin = box("@patching_rect 0 0 400 200");
  for (tovel_st *x : {shown, twin}) send(x, "addtrack a 16 1 1");
  t_object *v = view();
  ASSERT_TRUE(hostpatch::paintBox(ob(shown), v));
  ASSERT_TRUE(hostpatch::paintBox(ob(twin), v));
  tovel_update_offscreen(shown);
  const juce::Image before = pictureOf(shown);
  // Over the first tool's icon of the bottom toolbar, then the second's, then out of the box.
  tovel_mouseenter(shown, v, {15, 185}, 0);
  tovel_mousemove(shown, v, {15, 185}, 0);
  hosttest::runMainQueue();
  tovel_update_offscreen(shown);
  EXPECT_GT(differingPixels(pictureOf(shown), before), 0) << "the tooltip shows";
  tovel_mousemove(shown, v, {40, 185}, 0);
  hosttest::runMainQueue();
  tovel_update_offscreen(shown);
  tovel_mousemove(shown, v, {200, 60}, 0);
  tovel_mouseexit(shown, v, {200, 60}, 0);
  hosttest::runMainQueue();
  tovel_update_offscreen(shown);
  tovel_update_offscreen(twin);
  EXPECT_EQ(differingPixels(pictureOf(shown), pictureOf(twin)), 0);
}

// The picture lands one pixel inside the border, and so do the mouse's points: a point of the box
// reaches the part drawn under it.
TEST_F(TovelTest, MousePointsUseThePicturesOrigin) {
  tovel_st *x = box("@patching_rect 0 0 400 200");
  send(x, "addtrack a 16 1 1");
  t_object *v = view();
  ASSERT_TRUE(hostpatch::paintBox(ob(x), v));
  EditorContainer &ec = editor(x);
  ASSERT_EQ(ec.toolbar->getY(), 168) << "the bottom toolbar's first row of the container";
  // The toolbar's first row is drawn at box row 169: the row above it is the view's.
  tovel_mousemove(x, v, {15, 168}, 0);
  EXPECT_FALSE(ec.toolbarHovered);
  tovel_mousemove(x, v, {15, 169}, 0);
  EXPECT_TRUE(ec.toolbarHovered);
  tovel_mouseexit(x, v, {500, 500}, 0);
  hosttest::runMainQueue();
}

// The last view a kind is recorded for (index 255) has its change applied and cleared like any other.
TEST_F(TovelTest, LastRecordedViewsChangeIsAppliedAndCleared) {
  tovel_st *x = box("@name many");
  send(x, "autoupdate 0");
  for (int i = 0; i < TOVEL_MAX_VIEWS; ++i) {
    std::vector<t_atom> a = parse("addtrack 1 1 1");
    object_method_typed(ob(x), a[0].a_w.w_sym, long(a.size() - 1), &a[1], nullptr);
  }
  hosttest::runMainQueue();
  ASSERT_GE(editor(x).getNumViews(), TOVEL_MAX_VIEWS);
  tovel_refresh(x);
  tovel_set_view_changed(x, TOVEL_MAX_VIEWS - 1, TOVEL_CHANGE_REMOVE);
  tovel_refresh(x);
  EXPECT_EQ(x->changeKinds[TOVEL_MAX_VIEWS - 1], TOVEL_CHANGE_NONE);
}

// Moving the mouse with command held shows the position over a break-point or waveform view, in
// the text strip at the view's top; the first move without it takes the text away again.
TEST_F(TovelTest, CommandMoveShowsThePositionUntilAMoveWithoutIt) {
  const struct {
    const char *what, *track;
  } cases[] = {
      {"break points", "addtrack a 16 1 @timetagged yes"},
      {"waveform", "addtrack a 16 1 1"},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    tovel_st *x = box("@name readout" + std::to_string(n++) + " @patching_rect 0 0 400 200");
    send(x, c.track);
    send(x, "track a append 0 0 250 1 500 3");
    // The refresh that shows the frames runs on the box's clock.
    hosttest::advanceClock(200, true);
    hosttest::runMainQueue();
    t_object *v = view();
    ASSERT_TRUE(hostpatch::paintBox(ob(x), v));
    ZenkEditor *view = viewAt(x, 0);
    const juce::Rectangle<int> area =
        editor(x).getLocalArea(view->getComponent(), view->getComponent()->getLocalBounds());
    const t_pt at{double(area.getCentreX()), double(area.getCentreY())};
    auto picture = [&] {
      hosttest::runMainQueue();
      EXPECT_TRUE(hostpatch::paintBox(ob(x), v));
      return x->image->createCopy();
    };
    tovel_mousemove(x, v, at, 0);
    const juce::Image plain = picture();
    tovel_mousemove(x, v, at, 0x01);  // the host's command bit
    EXPECT_TRUE(view->isChangingPosition());
    const juce::Image shown = picture();
    int changed = 0;
    for (int py = 0; py < plain.getHeight(); ++py)
      for (int px = 0; px < plain.getWidth(); ++px)
        if (plain.getPixelAt(px, py) != shown.getPixelAt(px, py)) {
          ++changed;
          EXPECT_TRUE(area.getX() <= px && px < area.getRight() && area.getY() <= py && py < area.getY() + 14)
              << "drawn at " << px << "," << py << ": only the view's top strip holds the text";
        }
    EXPECT_GT(changed, 20) << "the position is written";
    tovel_mousemove(x, v, at, 0);
    EXPECT_FALSE(view->isChangingPosition());
    const juce::Image gone = picture();
    int left = 0;
    for (int py = 0; py < plain.getHeight(); ++py)
      for (int px = 0; px < plain.getWidth(); ++px)
        left += plain.getPixelAt(px, py) != gone.getPixelAt(px, py);
    EXPECT_EQ(left, 0) << "the picture is as before the command move";
  }
}
