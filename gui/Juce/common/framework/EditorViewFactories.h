// The view factories the editor container chooses from, one per view kind.
#pragma once

#include <array>

#include "EditorInterfaces.h"

class EditorContainer;
class ZenkEditor;
class ZenkEditorListener;
struct _zenk_guiInterface;

/// Makes a view of `object` (owned by `data`) read through `table`; the caller owns the result.
using EditorViewFactory = ZenkEditor *(*)(void *object, void *data, _zenk_guiInterface *table,
                                          EditorContainer *container, ZenkEditorListener *listener);

/// One factory per view kind, indexed by `EditorContainer::interface_name`; a null entry makes
/// no view of that kind. A plain value: containers copy it.
struct EditorViewFactories {
  static constexpr int numKinds = editorViewKindCount;
  std::array<EditorViewFactory, numKinds> byKind{};

  /// The factories of the views this build provides.
  static EditorViewFactories standard();
};
