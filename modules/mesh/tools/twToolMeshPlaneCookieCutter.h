#pragma once
// twToolMeshPlaneCookieCutter: the plane tool in its cookie-cutter display
// (plane mode 4: the plane drawn in the cutter's style while the tool is
// current); what it edits is backed up as the face tools' edits are.

#include "twToolMeshPlane.h"

class twToolMeshPlaneCookieCutter : public twToolMeshPlane {
public:
  twToolMeshPlaneCookieCutter(int objectKind, int mode);
};
