// The range ruler: the value scale of the foremost view beside the views.
#pragma once

#include "EditorContainerListener.h"
#include "ZenkComponent.h"

class EditorContainer;

/// Registers itself with its container's listeners while it lives; owned by the container.
class EditorRangeRuler : public ZenkComponent, public EditorContainerListener {
 public:
  explicit EditorRangeRuler(EditorContainer *container);
  ~EditorRangeRuler() override;
  void containerChanged() override;

 private:
  EditorContainer *container;  // not owned
};

/// A range ruler for `container`; the caller owns it.
EditorRangeRuler *createRangeRuler(EditorContainer *container);
