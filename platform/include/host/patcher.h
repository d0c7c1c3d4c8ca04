// Patches in the stand-in host: boxes made from saved dictionaries, patches saved to and opened
// from files, and files dropped on boxes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/jbox.h"

// ---------------------------------------------------------------------------------------------
// Box dictionaries. A box made from a saved patch gets the dictionary it was saved as: the host
// keeps the box's saved attributes under "saved_object_attributes". A constructor that takes the
// dictionary applies what it leaves in it itself (attr_dictionary_process); for one that does not,
// the host applies the saved attributes after construction.
// ---------------------------------------------------------------------------------------------

// The dictionary a constructor is being called with: the last atom when it is an object atom
// holding a dictionary, else the one of the patch being opened; null for a box made by hand.
// Borrowed: the host frees it after construction.
HOST_API t_dictionary *object_dictionaryarg(long ac, t_atom *av);

// ---------------------------------------------------------------------------------------------
// Drag and drop. The host asks a box whether it takes a dragged item by calling its A_CANT method
// "acceptsdrag_unlocked" (patch unlocked) or "acceptsdrag_locked" as
//   long acceptsdrag(t_object *x, t_object *drag, t_object *view)
// A box that accepts registers the message the host then sends it with the item (the full path
// of a file as one symbol) and returns 1.
// ---------------------------------------------------------------------------------------------

// 1 when the dragged item has the role ("file" for files), else 0.
HOST_API long jdrag_matchdragrole(t_object *drag, t_symbol *role, long flags);
// Registers the message sent to x when the item is dropped.
HOST_API void jdrag_object_add(t_object *drag, t_object *x, t_symbol *msg);

#define HOSTPATCH_API __attribute__((visibility("default")))

namespace hostpatch {

/// An object of a patch with the name the script or the patch file knows it by.
struct NamedObject {
  std::string name;
  t_object *object;
};

/// Makes an object by class name as object_new_typed does and remembers its arguments, so that a
/// saved patch can make it again. Null when the object cannot be made.
HOSTPATCH_API t_object *newObject(t_symbol *nameSpace, t_symbol *className, long ac, t_atom *av);

/// Writes the objects (class, arguments before the first "@name", every attribute marked "save"),
/// in order, and the connections between them to a patch file. False with the reason in why.
HOSTPATCH_API bool savePatch(const std::string &path, const std::vector<NamedObject> &objects,
                             std::string *why);

/// Makes the objects of a patch file, each from its saved dictionary, connects them, and runs the
/// main queue once so that deferred settings land. The objects made are appended to made (also
/// when a later one fails); names listed in taken are not made again (reported in why). False with
/// the reason in why when the file cannot be read or something in it fails.
HOSTPATCH_API bool openPatch(const std::string &path, const std::vector<std::string> &taken,
                             std::vector<NamedObject> *made, std::string *why);

/// Reads an attribute as one line of text: atoms as the console shows them, nested atom arrays (saved
/// content) as "[ ... ]". The arrays a getter hands over are freed. False when x has no readable
/// attribute of that name.
HOSTPATCH_API bool attributeText(t_object *x, t_symbol *attr, std::string *text);

/// Drops a file on a box: asks its "acceptsdrag_unlocked" method and, when it accepts, sends it
/// the registered message with the file's full path (a relative path is taken from the current
/// folder). True when the box took the file.
HOSTPATCH_API bool dropFile(t_object *x, const std::string &path);

// ---------------------------------------------------------------------------------------------
// Boxes in patcher views: painting, pictures, mouse and keys, as the host's event loop would.
// ---------------------------------------------------------------------------------------------

/// A patcher view whose window has the given size (at 0, 0), with a white canvas of that size.
/// Freed with object_free; the boxes attached to it hear "free".
HOSTPATCH_API t_object *newPatcherView(long width, long height, bool locked = false,
                                       bool presentation = false);
/// Resizes a view's window and canvas through its "rect" attribute, which attached boxes hear.
HOSTPATCH_API bool setViewSize(t_object *view, long width, long height);
/// Paints a box into a view as the host does: the box's area of the canvas cleared to white, then
/// its "paint" method called with the view's graphics context clipped to the box. False when x is
/// no box with a paint method or the view is none.
HOSTPATCH_API bool paintBox(t_object *box, t_object *view);
/// A pixel of the view's canvas as a premultiplied ARGB word (opaque white 0xffffffff); 0 outside.
HOSTPATCH_API uint32_t viewPixel(t_object *view, long x, long y);
/// Writes the box's area of the view's canvas (as last painted) to a PNG file. False with why.
HOSTPATCH_API bool writeBoxPicture(t_object *box, t_object *view, const std::string &path, std::string *why);

enum class Mouse { Down, Drag, Up, Move, Enter, Leave, DoubleClick };
/// Calls the box's mouse method of that kind at box coordinates with the host's modifier bits; a
/// drag goes to mousedragdelta as the move since the last event while drag-delta mode is on. An
/// object that does not draw itself gets the same call when it has the method (a plain box's
/// "mousedoubleclick"). False when the object has no such method.
HOSTPATCH_API bool mouseEvent(t_object *box, t_object *view, Mouse kind, double x, double y, long modifiers);
HOSTPATCH_API bool mouseWheel(t_object *box, t_object *view, double x, double y, long modifiers, double xInc,
                              double yInc);
/// Calls the box's "key" method; its answer goes to *answer when given.
HOSTPATCH_API bool keyEvent(t_object *box, t_object *view, long keycode, long modifiers, long textCharacter,
                            long *answer = nullptr);
/// The host key code of a named key ("space", "escape", "return", "tab", "delete", "backspace",
/// "insert", "up", "down", "left", "right", "pageup", "pagedown", "home", "end", "f1".."f16",
/// "num0".."num9", "numadd", "numsubtract", "nummultiply", "numdivide", "numseparator",
/// "numdecimal", "numequals", "numdelete", "play", "stop", "fastforward", "rewind"); 0 when unknown.
HOSTPATCH_API long keyCodeByName(const std::string &name);
/// The host modifier bit of a word ("command", "shift", "control", "option", "left", "right",
/// "middle", "popup"); 0 when unknown.
HOSTPATCH_API long modifierByName(const std::string &name);
/// The cursor last set for the box in the view (JMOUSE_CURSOR_ARROW when none was).
HOSTPATCH_API long viewCursor(t_object *view, t_object *box);
/// Redraw requests of the box since the last call, which forgets them.
HOSTPATCH_API long takeRedraws(t_object *box);

// ---------------------------------------------------------------------------------------------
// Patcher windows (class "jpatcher", see host/jbox.h) as the user sees them.
// ---------------------------------------------------------------------------------------------

/// What the user sees of a window.
struct Window {
  std::string title;
  double rect[4];  // x, y, width, height on the screen
  bool visible;
  long front;                     // the order of bringing to the front: higher is nearer; 0 when never shown
  std::vector<t_object *> boxes;  // in the order they were made
};

/// The patcher windows alive now, in the order they were made.
HOSTPATCH_API std::vector<t_object *> windows();
/// The state of a window; false when x is no live patcher.
HOSTPATCH_API bool windowState(t_object *patcher, Window *out);
/// Closes a window as the user does with its close box: the host frees the patcher, and its boxes
/// and view go with it. False when x is no live patcher.
HOSTPATCH_API bool closeWindow(t_object *patcher);
/// A patcher window made as code makes one, with the given rectangle and title; null on failure.
HOSTPATCH_API t_object *newWindow(double x, double y, double width, double height, const char *title);

}  // namespace hostpatch
