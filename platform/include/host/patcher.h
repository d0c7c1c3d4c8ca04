// Patches in the stand-in host: boxes made from saved dictionaries, patches saved to and opened
// from files, and files dropped on boxes.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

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
HOSTPATCH_API bool savePatch(const std::string &path, const std::vector<NamedObject> &objects, std::string *why);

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

}  // namespace hostpatch
