/*
 * Passes object kind and sticky pick unchanged to the base dragger.
 */
#include "twToolGridPointEditorPointDraggerNew.h"

twToolGridPointEditorPointDraggerNew::twToolGridPointEditorPointDraggerNew(int objectKind, bool stickyPick)
    : twToolMeshPointDragger(objectKind, stickyPick)
{
}
