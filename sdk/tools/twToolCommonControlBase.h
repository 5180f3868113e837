#pragma once
// Base of the mesh-tool module's tools and of twBasic's light tools:
// twToolAdaptor with a virtual destructor of its own, so that a module can
// delete its tools through this base, and the adaptor's redraw-mode helper
// open to callers of tools that draw the view through a pass of their own.
// Every tool on it can drive a Halvik digitizer through twHalvikRoutines,
// which keep the id of the tool's last Halvik request here.

#include "twToolAdaptor.h"

class twToolCommonControlBase : public twToolAdaptor {
public:
  using twToolAdaptor::twToolAdaptor;
  ~twToolCommonControlBase() override = default;

  using twToolAdaptor::SetRedrawMode;

  // The id of the last Halvik task this tool requested, -1 for none.
  int32_t currentHalvikTask = -1;
};
