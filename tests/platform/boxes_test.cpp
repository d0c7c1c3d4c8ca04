// Boxes in the stand-in: rectangles from the box's dictionary, painting into a patcher view with
// surfaces, fills and strokes, pictures written as PNG, mouse, wheel and key methods with drag
// deltas, cursors, and the notices a box hears from its views and itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/jbox.h"
#include "host/patcher.h"
#include "host/testing.h"

namespace {

// The tests register a box class whose methods turn each event or notice into a line of text and
// whose paint method draws an image and border chosen by the test. The fixture registers that
// class once, creates boxes and views, and frees them after each test. A test then feeds events,
// paints or attribute changes through the hostpatch functions and compares the recorded lines, the
// pixels of the view or the returned values. The class pointer is shared, so registration has to
// succeed before a box can be made.
template <class F>
method asMethod(F f) {
  // A function pointer may be cast to another function pointer type and back, with void (*)(void)
  // as the neutral step between. The caller must use the real signature again, so the argument
  // types given at registration and the function's parameters have to agree.
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// A box that paints what the test puts in it and records the events and notices it gets.
struct TestBox {
  // Must stay the first member: object_alloc returns the address of the object header, and boxNew
  // uses that same address as the TestBox.
  t_jbox box;
  std::vector<uint32_t> *image;  // premultiplied ARGB, imageW x imageH
  long imageW, imageH;
  t_rect src, dest;  // where paint draws the image
  bool border;
  std::vector<std::string> *events;
};

t_class *s_class = nullptr;

// Gets its rectangle from the dictionary among the arguments, if there is one. Both vectors are
// created before jbox_ready, so a notice arriving from then on finds an events list to write to.
void *boxNew(t_symbol *, long ac, t_atom *av) {
  auto *x = static_cast<TestBox *>(object_alloc(s_class));
  jbox_new(&x->box, JBOX_DRAWFIRSTIN | JBOX_GROWBOTH, object_dictionaryarg(ac, av));
  x->box.b_firstin = x;
  // The record comes from object_alloc, which runs no C++ constructors, so the vectors are held by
  // pointer, made here and deleted in boxFree.
  x->image = new std::vector<uint32_t>;
  x->events = new std::vector<std::string>;
  jbox_ready(&x->box);
  return x;
}

// The box part goes first, while the vectors still exist, so that a notice sent during jbox_free
// could still be recorded by boxNotify.
void boxFree(TestBox *x) {
  jbox_free(&x->box);
  delete x->image;
  delete x->events;
}

void boxPaint(TestBox *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!x->image->empty()) {
    // The surface works on the vector's own memory and gets no free function, so the vector keeps
    // ownership and must not be resized until the surface is destroyed. The stride is in bytes: 4
    // pixels of 4 bytes make 16.
    t_jsurface *s = jgraphics_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(x->image->data()), JGRAPHICS_FORMAT_ARGB32, x->imageW, x->imageH,
        x->imageW * 4, nullptr, nullptr);
    jgraphics_image_surface_draw(g, s, x->src, x->dest);
    jgraphics_surface_destroy(s);
  }
  // Comes after the image so that the border lies on top of it.
  if (x->border) {
    t_rect r;
    jbox_get_rect_for_view(&x->box.b_ob, view, &r);
    t_jrgba grey{0.5, 0.5, 0.5, 1};
    jgraphics_set_source_jrgba(g, &grey);
    // Drawing is relative to the box, not the view. For a box at (10, 10) of 8 x 6 the border's
    // corners land on view pixels (10, 10) and (17, 15).
    jgraphics_rectangle(g, 0, 0, r.width, r.height);
    jgraphics_stroke(g);
  }
}

// %g drops trailing zeros, so the point (5, 6) with modifiers 18 reads "down 5 6 18" and the
// expected strings stay short.
std::string pointText(const char *what, t_pt pt, long modifiers) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s %g %g %ld", what, pt.x, pt.y, modifiers);
  return buf;
}

// Stamps out the handlers that differ only in the word they record; the modifiers go into the text
// as a plain number.
#define MOUSE_METHOD(fn, word) \
  void fn(TestBox *x, t_object *, t_pt pt, long m) { x->events->push_back(pointText(word, pt, m)); }
MOUSE_METHOD(boxDown, "down")
MOUSE_METHOD(boxDrag, "drag")
MOUSE_METHOD(boxDragDelta, "delta")
MOUSE_METHOD(boxUp, "up")
MOUSE_METHOD(boxMove, "move")
MOUSE_METHOD(boxEnter, "enter")
MOUSE_METHOD(boxLeave, "leave")
MOUSE_METHOD(boxDouble, "double")

void boxWheel(TestBox *x, t_object *, t_pt pt, long m, double dx, double dy) {
  // The scroll amounts are cut to whole numbers, so 0 and -3 are recorded as "0 -3".
  x->events->push_back(pointText("wheel", pt, m) + " " + std::to_string(int(dx)) + " " +
                       std::to_string(int(dy)));
}

// The result 7 has no meaning beyond being recognisable: the test checks that keyEvent passes it
// back as the answer.
long boxKey(TestBox *x, t_object *, long code, long m, long text) {
  x->events->push_back("key " + std::to_string(code) + " " + std::to_string(m) + " " + std::to_string(text));
  return 7;
}

// Records the message, the attribute's name if one changed, and whether the box itself sent it, as
// in "attr_modified patching_rect self". The notice is then handed on to jbox_notify, whose result
// is returned.
t_max_err boxNotify(TestBox *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  std::string what = msg->s_name;
  // Only for this message is data treated as an attribute object; with others, such as "free", it
  // must not be read that way.
  if (msg == gensym("attr_modified"))
    what += std::string(" ") + attr_getname(static_cast<t_object *>(data))->s_name;
  what += sender == x ? " self" : " other";
  x->events->push_back(what);
  return jbox_notify(&x->box, s, msg, sender, data);
}

class BoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hosttest::setMainThread();
    t_class *c =
        class_new("testbox", asMethod(boxNew), asMethod(boxFree), sizeof(TestBox), nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    // This is the rectangle of a box made without a dictionary, hence the 40 by 20 that the first
    // test expects from make().
    CLASS_ATTR_DEFAULT(c, "patching_rect", 0, "0. 0. 40. 20.");
    class_addmethod(c, asMethod(boxPaint), "paint", A_CANT, 0);
    class_addmethod(c, asMethod(boxNotify), "notify", A_CANT, 0);
    class_addmethod(c, asMethod(boxDown), "mousedown", A_CANT, 0);
    class_addmethod(c, asMethod(boxDrag), "mousedrag", A_CANT, 0);
    // Registered apart from "mousedrag": with the drag delta switched on, the same drag event
    // arrives here with a distance instead of a position.
    class_addmethod(c, asMethod(boxDragDelta), "mousedragdelta", A_CANT, 0);
    class_addmethod(c, asMethod(boxUp), "mouseup", A_CANT, 0);
    class_addmethod(c, asMethod(boxMove), "mousemove", A_CANT, 0);
    class_addmethod(c, asMethod(boxEnter), "mouseenter", A_CANT, 0);
    class_addmethod(c, asMethod(boxLeave), "mouseleave", A_CANT, 0);
    class_addmethod(c, asMethod(boxDouble), "mousedoubleclick", A_CANT, 0);
    class_addmethod(c, asMethod(boxWheel), "mousewheel", A_CANT, 0);
    class_addmethod(c, asMethod(boxKey), "key", A_CANT, 0);
    // ASSERT_EQ leaves the function on failure, so s_class is set only for a class that was
    // registered.
    ASSERT_EQ(class_register(CLASS_BOX, c), MAX_ERR_NONE);
    s_class = c;
  }

  // Builds a box the way a saved one is built: the text "10 20 300 150" becomes four atoms under
  // "patching_rect" in a dictionary, which is passed as the single argument. Without a rectangle
  // no arguments are passed. The fixture frees the box, so a test must not.
  TestBox *make(const char *rect = nullptr) {
    std::vector<t_atom> args;
    t_dictionary *d = nullptr;
    if (rect) {
      d = dictionary_new();
      long ac = 0;
      t_atom *av = nullptr;
      atom_setparse(&ac, &av, rect);
      dictionary_appendatoms(d, gensym("patching_rect"), ac, av);
      sysmem_freeptr(av);
      t_atom a;
      atom_setobj(&a, d);
      args.push_back(a);
    }
    auto *x = static_cast<TestBox *>(object_new_typed(CLASS_BOX, gensym("testbox"), long(args.size()),
                                                      args.empty() ? nullptr : args.data()));
    // The dictionary lives only as long as construction, so the box has to take what it needs from
    // it in boxNew.
    if (d) object_free(d);
    boxes.push_back(&x->box.b_ob);
    return x;
  }

  void TearDown() override {
    for (t_object *b : boxes) object_free(b);
    for (t_object *v : views) object_free(v);
  }

  // Like make, keeps the view for TearDown; a test that frees a view itself must create it
  // directly instead.
  t_object *view(long w, long h, bool presentation = false) {
    t_object *v = hostpatch::newPatcherView(w, h, false, presentation);
    views.push_back(v);
    return v;
  }

  std::vector<t_object *> boxes, views;
};

}  // namespace

TEST_F(BoxTest, RectanglesComeFromTheDictionaryOrTheClassDefault) {
  TestBox *plain = make();
  TestBox *saved = make("10 20 300 150");
  t_object *patching = view(400, 300), *presenting = view(400, 300, true);
  t_rect r;
  ASSERT_EQ(jbox_get_rect_for_view(&plain->box.b_ob, patching, &r), MAX_ERR_NONE);
  EXPECT_EQ(r.width, 40);
  EXPECT_EQ(r.height, 20);
  jbox_get_rect_for_view(&saved->box.b_ob, patching, &r);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.width, 300);
  // The presentation rectangle starts as the patching one and then goes its own way.
  t_rect p{5, 5, 50, 60};
  jbox_set_presentation_rect(&saved->box.b_ob, &p);
  jbox_get_rect_for_view(&saved->box.b_ob, presenting, &r);
  EXPECT_EQ(r.height, 60);
  jbox_get_rect_for_view(&saved->box.b_ob, patching, &r);
  EXPECT_EQ(r.height, 150);
  // A view is an object but not a box, so asking for its rectangle is refused with an error.
  EXPECT_EQ(jbox_get_rect_for_view(patching, patching, &r), MAX_ERR_INVALID_PTR);
}

TEST_F(BoxTest, PaintDrawsTheSurfaceClippedToItselfAndToTheBoxThenTheBorder) {
  TestBox *x = make("10 10 8 6");
  t_object *v = view(40, 30);
  // A 4 x 2 image of opaque red, drawn with a source as large as the box at (1, 1): only the
  // image's own pixels land.
  x->imageW = 4, x->imageH = 2;
  x->image->assign(8, 0xffff0000u);
  // Source and destination have the same size, so nothing is scaled. With the box at (10, 10) and
  // the destination at (1, 1), image pixel (0, 0) lands on view pixel (11, 11) and the last one,
  // (3, 1), on (14, 12).
  x->src = {0, 0, 8, 6};
  x->dest = {1, 1, 8, 6};
  x->border = true;
  ASSERT_TRUE(hostpatch::paintBox(&x->box.b_ob, v));
  struct Probe {
    long x, y;
    uint32_t pixel;
  } probes[] = {
      {10, 10, 0xff808080u},                         // border corner
      {17, 15, 0xff808080u},                         // opposite corner
      {11, 11, 0xffff0000u},                         // image's first pixel
      {14, 12, 0xffff0000u},                         // image's last pixel
      {15, 11, 0xffffffffu},                         // beyond the image: nothing drawn
      {11, 13, 0xffffffffu}, {18, 10, 0xffffffffu},  // outside the box
      {9, 9, 0xffffffffu},
  };
  for (const Probe &p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(hostpatch::viewPixel(v, p.x, p.y), p.pixel);
  }
  // A half-transparent pixel blends over white; a source outside the image draws nothing.
  x->image->assign(8, 0x80800000u);
  x->border = false;
  hostpatch::paintBox(&x->box.b_ob, v);
  // The colour is premultiplied: red 0x80 plus white times (255 - 128) / 255 gives 128 + 127 =
  // 255, while green and blue get only the 127, which is 0x7f.
  EXPECT_EQ(hostpatch::viewPixel(v, 11, 11), 0xffff7f7fu);
  x->src = {10, 10, 4, 4};
  hostpatch::paintBox(&x->box.b_ob, v);
  // White again although the previous paint tinted this pixel, so painting a box starts from a
  // fresh background and does not add to the last picture.
  EXPECT_EQ(hostpatch::viewPixel(v, 11, 11), 0xffffffffu);
  EXPECT_EQ(
      jgraphics_image_surface_create_for_data(nullptr, JGRAPHICS_FORMAT_ARGB32, 4, 2, 16, nullptr, nullptr),
      nullptr);
  uint32_t one = 0;
  // One ARGB pixel needs 4 bytes, so a stride of 2 is too short for a width of 1 and no surface is
  // made.
  EXPECT_EQ(jgraphics_image_surface_create_for_data(reinterpret_cast<unsigned char *>(&one),
                                                    JGRAPHICS_FORMAT_ARGB32, 1, 1, 2, nullptr, nullptr),
            nullptr);
}

TEST_F(BoxTest, PictureOfTheBoxIsAPngOfItsSize) {
  TestBox *x = make("3 4 25 7");
  t_object *v = view(100, 100);
  x->border = true;
  hostpatch::paintBox(&x->box.b_ob, v);
  std::string path = std::string(::testing::TempDir()) + "/box.png", why;
  ASSERT_TRUE(hostpatch::writeBoxPicture(&x->box.b_ob, v, path, &why)) << why;
  std::ifstream in(path, std::ios::binary);
  // 24 bytes reach to the end of the height in a PNG: 8 of signature, 4 of chunk length, 4 of
  // chunk type, then width at 16 and height at 20.
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char *>(head.data()), 24);
  ASSERT_TRUE(in);
  EXPECT_EQ(std::string(head.begin() + 1, head.begin() + 4), "PNG");
  // PNG stores its numbers with the highest byte first, so they are put together by hand, whatever
  // the byte order of the machine.
  auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
  EXPECT_EQ(be32(16), 25);
  EXPECT_EQ(be32(20), 7);
  EXPECT_FALSE(hostpatch::writeBoxPicture(&x->box.b_ob, v, "/nonexistent-folder/box.png", &why));
}

TEST_F(BoxTest, MouseWheelAndKeysReachTheBoxMethodsWithDragDeltas) {
  TestBox *x = make();
  t_object *v = view(100, 100), *b = &x->box.b_ob;
  using M = hostpatch::Mouse;
  hostpatch::mouseEvent(b, v, M::Enter, 1, 1, 0);
  hostpatch::mouseEvent(b, v, M::Down, 5, 6, eLeftButton | eShiftKey);
  hostpatch::mouseEvent(b, v, M::Drag, 7, 9, eLeftButton);
  // From here on drags report the distance from the last position: going from (7, 9) to (10, 5)
  // gives "delta 3 -4".
  jbox_set_mousedragdelta(b, 1);
  EXPECT_EQ(jbox_get_mousedragdelta(b), 1);
  hostpatch::mouseEvent(b, v, M::Drag, 10, 5, eLeftButton);
  jbox_set_mousedragdelta(b, 0);
  hostpatch::mouseEvent(b, v, M::Up, 10, 5, 0);
  hostpatch::mouseEvent(b, v, M::DoubleClick, 2, 2, eLeftButton);
  hostpatch::mouseEvent(b, v, M::Move, 3, 3, 0);
  hostpatch::mouseEvent(b, v, M::Leave, 0, 0, 0);
  hostpatch::mouseWheel(b, v, 4, 4, eCommandKey, 0, -3);
  long answer = 0;
  EXPECT_TRUE(hostpatch::keyEvent(b, v, hostpatch::keyCodeByName("home"), eAltKey, 0, &answer));
  EXPECT_EQ(answer, 7);
  // The last number of a mouse line is the modifier mask. Left button alone is 16, and together
  // with shift it is 18; the command key in the wheel line is 1 and the alt key in the key line is
  // 8.
  const std::vector<std::string> expected = {
      "enter 1 1 0",   "down 5 6 18", "drag 7 9 16", "delta 3 -4 16",    "up 10 5 0",
      "double 2 2 16", "move 3 3 0",  "leave 0 0 0", "wheel 4 4 1 0 -3", "key -15 8 0"};
  EXPECT_EQ(*x->events, expected);
  EXPECT_FALSE(hostpatch::mouseEvent(v, v, M::Down, 0, 0, 0));
}

TEST_F(BoxTest, NamedKeysAndModifiers) {
  // Several entries are the ends of unbroken runs, which would show a shifted table: f1 to f16
  // covers -17 to -32 and num0 to num9 covers -33 to -42. An unknown name gives 0.
  const struct {
    const char *name;
    long code;
  } keys[] = {{"space", -2}, {"escape", -3}, {"home", -15},      {"f1", -17},     {"f16", -32},
              {"num0", -33}, {"num9", -42},  {"numdelete", -50}, {"rewind", -54}, {"nosuchkey", 0}};
  for (const auto &k : keys) EXPECT_EQ(hostpatch::keyCodeByName(k.name), k.code) << k.name;
  EXPECT_EQ(hostpatch::modifierByName("command"), 0x01);
  EXPECT_EQ(hostpatch::modifierByName("popup"), 0x80);
  EXPECT_EQ(hostpatch::modifierByName("hyper"), 0);
}

TEST_F(BoxTest, CursorsAreKeptPerViewAndBox) {
  TestBox *x = make();
  t_object *v1 = view(10, 10), *v2 = view(10, 10);
  EXPECT_EQ(hostpatch::viewCursor(v1, &x->box.b_ob), JMOUSE_CURSOR_ARROW);
  jmouse_setcursor(v1, &x->box.b_ob, JMOUSE_CURSOR_CROSSHAIR);
  EXPECT_EQ(hostpatch::viewCursor(v1, &x->box.b_ob), JMOUSE_CURSOR_CROSSHAIR);
  // The second view still shows the arrow for the same box, so the cursor belongs to the pair and
  // not to the box alone.
  EXPECT_EQ(hostpatch::viewCursor(v2, &x->box.b_ob), JMOUSE_CURSOR_ARROW);
}

TEST_F(BoxTest, AttachedBoxHearsItsRectanglesItsViewsSizeAndTheViewGoing) {
  TestBox *x = make();
  t_object *b = &x->box.b_ob;
  // Made without the fixture's view(), because the test frees it below and TearDown would
  // otherwise free it a second time.
  t_object *v = hostpatch::newPatcherView(100, 80);
  // A box hears of its own attribute changes only through an attachment to itself; these are the
  // notices recorded as "self".
  object_attach_byptr(b, b);
  object_attach_byptr(b, v);
  t_rect r{0, 0, 60, 30};
  jbox_set_patching_rect(b, &r);
  hostpatch::setViewSize(v, 200, 150);
  long ac = 0;
  t_atom *av = nullptr;
  // Starting from 0 and null makes the getter allocate the atoms, which the caller then frees. The
  // third of the four is the width, now 200.
  ASSERT_EQ(object_attr_getvalueof(v, gensym("rect"), &ac, &av), MAX_ERR_NONE);
  ASSERT_EQ(ac, 4);
  EXPECT_EQ(atom_getfloat(&av[2]), 200);
  sysmem_freeptr(av);
  object_free(v);
  const std::vector<std::string> expected = {"attr_modified patching_rect self", "attr_modified rect other",
                                             "free other"};
  EXPECT_EQ(*x->events, expected);
}

TEST_F(BoxTest, RedrawRequestsAreCountedUntilTaken) {
  TestBox *x = make();
  // Taking the count also resets it. The one request waiting here comes from jbox_ready in boxNew,
  // and it has to be removed before the two below are counted.
  EXPECT_EQ(hostpatch::takeRedraws(&x->box.b_ob), 1);  // ready
  jbox_redraw(&x->box);
  jbox_redraw(&x->box);
  EXPECT_EQ(hostpatch::takeRedraws(&x->box.b_ob), 2);
  EXPECT_EQ(hostpatch::takeRedraws(&x->box.b_ob), 0);
}

TEST_F(BoxTest, ColourAttributeSetterClipsFourNumbers) {
  struct Rec {
    t_object ob;
    double rgba[4];
  };
  t_class *c = class_new("testcolour", nullptr, nullptr, sizeof(Rec), nullptr, 0, 0);
  class_addattr(c, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr,
                                         asMethod(jgraphics_attr_setrgba), -1, calcoffset(Rec, rgba)));
  ASSERT_EQ(class_register(CLASS_NOBOX, c), MAX_ERR_NONE);
  auto *r = static_cast<Rec *>(object_alloc(c));
  t_atom av[4];
  // One value for each case: 0.5 is kept, the long 2 is clipped to 1, -1 is clipped to 0, and 1
  // lies on the upper limit.
  atom_setfloat(&av[0], 0.5), atom_setlong(&av[1], 2), atom_setfloat(&av[2], -1), atom_setfloat(&av[3], 1);
  object_attr_setvalueof(r, gensym("color"), 4, av);
  EXPECT_EQ(r->rgba[0], 0.5);
  EXPECT_EQ(r->rgba[1], 1);
  EXPECT_EQ(r->rgba[2], 0);
  atom_setsym(&av[0], gensym("red"));
  object_attr_setvalueof(r, gensym("color"), 4, av);
  // A symbol read as a number would give 0, so the unchanged 0.5 shows that the setter ignored the
  // value that is not a number.
  EXPECT_EQ(r->rgba[0], 0.5);
  object_free(r);
}
