// One value of a message that a view or the editor container hands to the host.
#pragma once

#include <juce_core/juce_core.h>

/// A message to the host is a counted array of these, at most `maxAtoms` long; the first is as a
/// rule the selector as a string atom. A plain copyable record; `objectValue` is not owned.
struct EditorAtom {
  /// Type codes, as the host reads them.
  enum { floatType = 0, intType = 1, stringType = 2, objectType = 3, unsetType = 4 };
  /// Senders build messages in fixed arrays of this many atoms and never longer ones.
  static constexpr int maxAtoms = 1024;

  double floatValue = 0.0;
  int32_t intValue = 0;
  juce::String stringValue;
  void *objectValue = nullptr;
  int32_t type = unsetType;

  /// A float atom.
  static EditorAtom fromFloat(double v) {
    EditorAtom a;
    a.floatValue = v;
    a.type = floatType;
    return a;
  }
  /// An int atom.
  static EditorAtom fromInt(int32_t v) {
    EditorAtom a;
    a.intValue = v;
    a.type = intType;
    return a;
  }
  /// A string atom.
  static EditorAtom fromString(const juce::String &v) {
    EditorAtom a;
    a.stringValue = v;
    a.type = stringType;
    return a;
  }
};
