#pragma once
// twToolMarkerEditorMgr (tool 0x7000): the marker editor (0x7002) and the
// advanced marker editor (0x7004) as one tool, Tab stepping between them.
// Both are the registry's own instances, also registered under their own
// ids, so the markers one picks are the markers the other shows.  Entering
// always starts with the marker editor.

#include "twMiniToolMgrAdaptor.h"

class twToolMarkerEditorMgr : public twMiniToolMgrAdaptor {
public:
  twToolMarkerEditorMgr(twTool* markerEditor, twTool* advancedEditor);
};
