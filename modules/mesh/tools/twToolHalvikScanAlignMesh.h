#pragma once
// twToolHalvikScanAlignMesh: the mesh align tool beside a Halvik digitizer.
// Its view layout also prepares the digitizer's routines on entry (and
// clears bool flags 0x1A002 and 0x1015E) and cleans them up on leaving,
// before the cameras get their view types back.

#include "twToolMeshAlign.h"

class twToolHalvikScanAlignMesh : public twToolMeshAlign {
public:
  void EnterViewLayout() override;
  void LeaveViewLayout() override;
};
