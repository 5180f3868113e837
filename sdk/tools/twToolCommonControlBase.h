#pragma once
// Base of the mesh-tool module's tools and of twBasic's light tools:
// twToolAdaptor with a virtual destructor of its own, so that a module can
// delete its tools through this base, and the redraw-mode helper of tools
// that draw the view through a pass of their own.

#include "twApp.h"
#include "twDisplayMgr.h"
#include "twToolAdaptor.h"

class twToolCommonControlBase : public twToolAdaptor {
public:
  using twToolAdaptor::twToolAdaptor;
  ~twToolCommonControlBase() override = default;

  // True when the display already draws with that pass; otherwise switches
  // to it and answers false, so the caller knows a full redraw is due.
  bool SetRedrawMode(int mode)
  {
    twDisplayMgr* display = app_->GetDisplayMgr();
    if (display->GetRedrawMode() == mode)
      return true;
    display->SetRedrawMode(mode);
    return false;
  }
};
