// The head shared by every editor data-access table: what the editor container and its bars read
// of a view's table. The tables themselves are the host glue's.
#pragma once

/// Every per-kind data-access table begins with this record, so that a pointer to any table is
/// also a pointer to it. Tables are static, filled at compile time, never copied or freed: views
/// keep their address.
struct _zenk_guiInterface {
  /// The interface name it is registered under ("bpf", "buffer_wave", ...), a static C string.
  const char *name;
  /// The view kind; for buffer tables the name without "buffer_".
  const char *editorKind;
  /// Appends (track tables) or writes (buffer tables) the names of the interfaces that can show
  /// the object into names and kinds from *count on, raising *count; the arrays are the caller's.
  void (*get_possible_interfaces)(void *object, void *data, int *count, const char **names,
                                  const char **kinds);
  void (*lock_data)(void *object, void *data);
  void (*unlock_data)(void *object, void *data);
  /// A static text.
  const char *(*get_default_config)(void);
  /// Always null.
  void *reserved;
  void (*begin_edit)(void *object, void *data);
  void (*end_edit)(void *object, void *data);
};
