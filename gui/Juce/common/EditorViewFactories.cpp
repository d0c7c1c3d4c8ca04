// The factories of the views this build provides; kinds without a view here stay null, so the
// container makes no view of them.
#include "EditorViewFactories.h"

EditorViewFactories EditorViewFactories::standard() { return {}; }
