// Boxes that draw themselves in a patcher view: the box header and its rectangles, patcher views,
// graphics contexts with colours, rectangles and strokes, image surfaces over pixel data, the
// mouse and key methods with the host's modifier bits and key codes, and mouse cursors.
//
// A box class calls jbox_initclass before registering; its record begins with a t_jbox, its
// constructor calls jbox_new and its destructor jbox_free. The host paints a box by calling its
// "paint" method (A_CANT) as
//   void paint(t_object *box, t_object *patcherview)
// in which the box asks the view for its graphics context (box-local coordinates, clipped to the
// box). Mouse and key methods (A_CANT), all called on the main thread with box-local points:
//   void mousedown|mousedrag|mouseup|mousemove|mouseenter|mouseleave|mousedoubleclick
//        (t_object *box, t_object *patcherview, t_pt pt, long modifiers)
//   void mousedragdelta(t_object *box, t_object *patcherview, t_pt delta, long modifiers)
//        instead of mousedrag while the box's drag-delta mode is on: pt is the move since the
//        last event
//   void mousewheel(t_object *box, t_object *patcherview, t_pt pt, long modifiers, double x_inc,
//        double y_inc)
//   long key(t_object *box, t_object *patcherview, long keycode, long modifiers, long textcharacter)
#pragma once

#include "host/host.h"

// Box flags given to jbox_new.
enum {
  JBOX_DRAWFIRSTIN = 1 << 0,
  JBOX_NODRAWBOX = 1 << 1,
  JBOX_DRAWINLAST = 1 << 2,
  JBOX_TRANSPARENT = 1 << 3,
  JBOX_NOGROW = 1 << 4,
  JBOX_GROWY = 1 << 5,
  JBOX_GROWBOTH = 1 << 6,
  JBOX_IGNORELOCKCLICK = 1 << 7,
  JBOX_HILITE = 1 << 8,
  JBOX_BACKGROUND = 1 << 9,
  JBOX_NOFLOATINSPECTOR = 1 << 10,
  JBOX_TEXTFIELD = 1 << 11,
  JBOX_DRAWBACKGROUND = 1 << 16
};

// Modifier bits of mouse and key events.
enum {
  eCommandKey = 0x01,
  eShiftKey = 0x02,
  eControlKey = 0x04,
  eAltKey = 0x08,
  eLeftButton = 0x10,
  eRightButton = 0x20,
  eMiddleButton = 0x40,
  ePopupMenu = 0x80
};

// Key codes of keys that have no character; a printable key comes as its character code.
enum {
  JKEY_SPACEBAR = -2,
  JKEY_ESC = -3,
  JKEY_RETURN = -4,
  JKEY_TAB = -5,
  JKEY_DELETE = -6,
  JKEY_BACKSPACE = -7,
  JKEY_INSERT = -8,
  JKEY_UPARROW = -9,
  JKEY_DOWNARROW = -10,
  JKEY_LEFTARROW = -11,
  JKEY_RIGHTARROW = -12,
  JKEY_PAGEUP = -13,
  JKEY_PAGEDOWN = -14,
  JKEY_HOME = -15,
  JKEY_END = -16,
  JKEY_F1 = -17,  // ... JKEY_F1 - 15 is F16
  JKEY_F16 = -32,
  JKEY_NUMPAD0 = -33,  // ... JKEY_NUMPAD0 - 9 is the 9
  JKEY_NUMPAD9 = -42,
  JKEY_NUMPADADD = -43,
  JKEY_NUMPADSUBTRACT = -44,
  JKEY_NUMPADMULTIPLY = -45,
  JKEY_NUMPADDIVIDE = -46,
  JKEY_NUMPADSEPARATOR = -47,
  JKEY_NUMPADDECIMAL = -48,
  JKEY_NUMPADEQUALS = -49,
  JKEY_NUMPADDELETE = -50,
  JKEY_PLAY = -51,
  JKEY_STOP = -52,
  JKEY_FASTFORWARD = -53,
  JKEY_REWIND = -54
};

// Mouse cursors of jmouse_setcursor.
typedef enum _jmouse_cursortype {
  JMOUSE_CURSOR_NONE = 0,
  JMOUSE_CURSOR_ARROW = 1,
  JMOUSE_CURSOR_WAIT = 2,
  JMOUSE_CURSOR_IBEAM = 3,
  JMOUSE_CURSOR_CROSSHAIR = 4,
  JMOUSE_CURSOR_COPYING = 5,
  JMOUSE_CURSOR_POINTINGHAND = 6,
  JMOUSE_CURSOR_DRAGGINGHAND = 7,
  JMOUSE_CURSOR_RESIZE_LEFTRIGHT = 8,
  JMOUSE_CURSOR_RESIZE_UPDOWN = 9,
  JMOUSE_CURSOR_RESIZE_FOURWAY = 10,
  JMOUSE_CURSOR_RESIZE_TOPEDGE = 11,
  JMOUSE_CURSOR_RESIZE_BOTTOMEDGE = 12,
  JMOUSE_CURSOR_RESIZE_LEFTEDGE = 13,
  JMOUSE_CURSOR_RESIZE_RIGHTEDGE = 14,
  JMOUSE_CURSOR_RESIZE_TOPLEFTCORNER = 15,
  JMOUSE_CURSOR_RESIZE_TOPRIGHTCORNER = 16,
  JMOUSE_CURSOR_RESIZE_BOTTOMLEFTCORNER = 17,
  JMOUSE_CURSOR_RESIZE_BOTTOMRIGHTCORNER = 18
} t_jmouse_cursortype;

typedef struct _pt {
  double x, y;
} t_pt;

typedef struct _rect {
  double x, y, width, height;
} t_rect;

// A colour, each channel 0 to 1.
typedef struct _jrgba {
  double red, green, blue, alpha;
} t_jrgba;

// The header of every box. The rectangles are the attributes "patching_rect" and
// "presentation_rect" (x, y, width, height in patcher pixels); the rest is the host's.
typedef struct _jbox {
  t_object b_ob;
  void *b_firstin;  // the object that receives the first inlet's messages
  long b_flags;     // the JBOX_ flags given to jbox_new
  t_rect b_patching_rect;
  t_rect b_presentation_rect;
  long b_mousedragdelta;  // 1 while mouse drags come as deltas (mousedragdelta)
  t_pt b_lastmouse;       // the point of the last mouse event, for the deltas
  long b_redraws;         // redraw requests since the box was last painted
} t_jbox;

// Makes c a box class: adds the attributes "patching_rect" and "presentation_rect" (four float64
// each, saved with the patch). Call before class_register.
HOST_API void jbox_initclass(t_class *c, long flags);
// Starts a box: its flags and, from the box's dictionary when it has the entries, its rectangles
// (the presentation rectangle is the patching one unless saved apart). d may be null.
HOST_API t_max_err jbox_new(t_jbox *b, long flags, t_dictionary *d);
// The box is ready to be drawn (a request for its first paint).
HOST_API void jbox_ready(t_jbox *b);
// Ends a box: called by its destructor, last.
HOST_API void jbox_free(t_jbox *b);
// Asks the host to paint the box again.
HOST_API void jbox_redraw(t_jbox *b);
// The host's own handling of a box's notifications; a box's "notify" method passes them on here.
HOST_API t_max_err jbox_notify(t_jbox *b, t_symbol *s, t_symbol *msg, void *sender, void *data);
// The box's rectangle in a view: the presentation one in a presenting view, else the patching one.
HOST_API t_max_err jbox_get_rect_for_view(t_object *box, t_object *patcherview, t_rect *rect);
// Set the rectangles through their attributes, so that attached clients hear "attr_modified".
HOST_API t_max_err jbox_set_patching_rect(t_object *box, const t_rect *rect);
HOST_API t_max_err jbox_set_presentation_rect(t_object *box, const t_rect *rect);
// Drag-delta mode: while on, drags reach the box as mousedragdelta with the move since the last
// event instead of mousedrag.
HOST_API void jbox_set_mousedragdelta(t_object *box, long onoff);
HOST_API long jbox_get_mousedragdelta(t_object *box);

// ---------------------------------------------------------------------------------------------
// Patcher views: where boxes are shown. A view has the attribute "rect" (x, y, width, height of
// its window); a box attached to a view hears its "attr_modified" and "free".
// ---------------------------------------------------------------------------------------------

typedef struct host_jgraphics t_jgraphics;
typedef struct host_jsurface t_jsurface;

// The graphics context of the paint being made in the view (null outside a paint).
HOST_API t_jgraphics *patcherview_get_jgraphics(t_object *patcherview);
HOST_API long patcherview_get_locked(t_object *patcherview);
HOST_API long patcherview_get_presentation(t_object *patcherview);
// The cursor shown over the box in the view.
HOST_API void jmouse_setcursor(t_object *patcherview, t_object *box, t_jmouse_cursortype type);

// ---------------------------------------------------------------------------------------------
// Patcher windows. Code makes one as an object of the class "jpatcher" in the nobox namespace with
// a dictionary of attributes as its one argument: "rect" or "defrect" (x, y, width, height of the
// window on the screen), "title", "locked", "noedit", "enablehscroll", "enablevscroll",
// "toolbarheight", "toolbarvisible". It starts hidden, with one patcher view of the window's size
// whose "rect" follows the patcher's. Messages: "vis" shows the window and brings it to the front,
// "invis" hides it. The boxes made in it live no longer than it: freeing the patcher tells its
// clients "free", then frees its boxes and then its view, whose clients hear "free" in turn. A
// user closing the window frees the patcher.
// ---------------------------------------------------------------------------------------------

// The patcher's first view; null when it has none (or x is no patcher).
HOST_API t_object *jpatcher_get_firstview(t_object *patcher);
// The patcher that owns a view; null for a view of no patcher.
HOST_API t_object *patcherview_get_patcher(t_object *patcherview);
// Makes a box in the patcher from the text "@maxclass <class> @<attribute> <values>..." (printf
// form): the class's constructor is given the attributes as its dictionary, and those it leaves
// are applied after it. Null, with a console error, when the text names no class or the box cannot
// be made.
HOST_API t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));
// Objects the host keeps for an object by key: "#P" is the patcher a box was made in.
// MAX_ERR_GENERIC when there is none.
HOST_API t_max_err object_obex_lookup(void *x, t_symbol *key, t_object **val);

// ---------------------------------------------------------------------------------------------
// Graphics. Pixels are 32-bit words of premultiplied alpha, red, green, blue (alpha in the top
// byte), rows stride bytes apart. A path is a list of rectangles; stroke draws their outlines in
// the line width (1 at first) centred on the path, fill their insides; both clear the path.
// ---------------------------------------------------------------------------------------------

typedef enum _jgraphics_format {
  JGRAPHICS_FORMAT_ARGB32 = 0,
  JGRAPHICS_FORMAT_RGB24,
  JGRAPHICS_FORMAT_A8
} t_jgraphics_format;

// A surface over the caller's pixels, not copied: they must outlive the surface. Only ARGB32.
// freefun(freearg) runs when the surface is destroyed (may be null). Null for a bad size or format.
HOST_API t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, t_jgraphics_format format,
                                                             long width, long height, long stride,
                                                             method freefun, void *freearg);
HOST_API void jgraphics_surface_destroy(t_jsurface *s);
HOST_API long jgraphics_image_surface_get_width(t_jsurface *s);
HOST_API long jgraphics_image_surface_get_height(t_jsurface *s);
// Draws the part src of the surface into the rectangle dest, scaled to it (nearest pixel). The
// source rectangle is first clipped to the surface, the destination clipped with it in proportion.
HOST_API void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect src, t_rect dest);
HOST_API void jgraphics_set_source_jrgba(t_jgraphics *g, const t_jrgba *rgba);
HOST_API void jgraphics_set_source_rgba(t_jgraphics *g, double red, double green, double blue, double alpha);
HOST_API void jgraphics_set_line_width(t_jgraphics *g, double width);
HOST_API void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height);
HOST_API void jgraphics_stroke(t_jgraphics *g);
HOST_API void jgraphics_fill(t_jgraphics *g);
// The generic setter of a colour attribute stored as four doubles: at least four numbers, each
// clipped to 0..1.
HOST_API t_max_err jgraphics_attr_setrgba(t_object *x, t_object *attr, long ac, t_atom *av);
