#pragma once
// Base of the mesh-tool module's tools and of twBasic's light tools:
// twToolAdaptor with a virtual destructor of its own, so that a module can
// delete its tools through this base, and the adaptor's redraw-mode helper
// open to callers of tools that draw the view through a pass of their own.

#include "twToolAdaptor.h"

class twToolCommonControlBase : public twToolAdaptor {
public:
  using twToolAdaptor::twToolAdaptor;
  ~twToolCommonControlBase() override = default;

  using twToolAdaptor::SetRedrawMode;
};
