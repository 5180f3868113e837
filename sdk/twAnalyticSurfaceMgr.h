#pragma once
// The analytic-surface manager (planes, cylinders, spheres and boxes that
// tools fit and edit), an object manager offered under type code 0x1B000000
// by its own module and reached through
// twDataBaseMgr::GetAnalyticSurfaceMgr, which answers null when no module
// registered it.  Only the operations the tool base calls are declared so
// far, in the manager's order.

#include "twObjectMgr.h"

class twAnalyticPlane;

class twAnalyticSurfaceMgr : public virtual twObjectMgr {
public:
  // The analytic object registered under id.
  virtual twAnalyticPlane* GetPlane(int id) = 0;

  // One interactive edit step of one parameter group (radii, extents,
  // position and the like) of the primitive with that id; the amount is
  // signed.  The tool base chooses the step by the part under the cursor.
  virtual bool EditStep1(int id, float amount) = 0;
  virtual bool EditStep2(int id, float amount) = 0;
  virtual bool EditStep3(int id, float amount) = 0;
  virtual bool EditStep4(int id, float amount) = 0;
  virtual bool EditStep5(int id, float amount) = 0;
  virtual bool EditStep6(int id, float amount) = 0;
  virtual bool EditStep7(int id, float amount) = 0;
  virtual bool EditStep8(int id, float amount) = 0;
};
