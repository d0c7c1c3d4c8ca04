// The head shared by every editor data-access table: the editor container reads only this.
#pragma once

/// Every per-kind data-access table begins with this record, so that a pointer to any table is
/// also a pointer to it. Tables are static and never freed.
struct _zenk_guiInterface {
  /// The interface name ("bpf", "buffer_wave", ...), a static C string.
  const char *name;
};
