/*
 * Gives the adaptor both editors, the marker editor first.
 */
#include "twToolMarkerEditorMgr.h"

twToolMarkerEditorMgr::twToolMarkerEditorMgr(twTool* markerEditor, twTool* advancedEditor)
    : twMiniToolMgrAdaptor({markerEditor, advancedEditor})
{
}
