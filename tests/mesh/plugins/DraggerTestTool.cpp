/*
 * Logs each draw with the active view, or -1 without a display manager.
 */
#include "DraggerTestTool.h"

#include "twDisplayMgr.h"

void CurveDrawSpy::Draw(twShaderData* data, int)
{
  twDisplayMgr* display = GetDisplayMgr();
  std::lock_guard lock(mutex_);
  draws_.emplace_back(display ? display->GetActiveView() : -1, data);
}
