#pragma once
// A display manager of one view, view 0, whose record the test fills: the
// functor tests draw into an offscreen context outside any real display.

#include "FakeToolKernel.h"
#include "twShaderDataContext.h"

class OneViewDisplay : public tool_fakes::FakeDisplayMgr {
public:
  twShaderDataContext view;
  int GetActiveView() override { return 0; }
  twShaderDataContext* GetActiveViewInfo() override { return &view; }
  twShaderDataContext* GetViewInfo(int id) override { return id == 0 ? &view : nullptr; }
};
