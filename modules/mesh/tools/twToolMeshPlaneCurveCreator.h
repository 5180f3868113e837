#pragma once
// twToolMeshPlaneCurveCreator: the plane tool that sets the plane up from
// the widget whenever the widget is fitted, whether or not a plane exists
// already, so that the plane always stands where the widget was placed
// (the desktop's plane display, and the section-clip display).

#include "twToolMeshPlane.h"

class twToolMeshPlaneCurveCreator : public twToolMeshPlane {
public:
  twToolMeshPlaneCurveCreator(int objectKind, int mode);

  bool SetUpWidget(const twVec3d& position, bool force) override;
};
