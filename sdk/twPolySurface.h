#pragma once
// A complex object whose geometry lives in point sets held by the point-set
// manager: it names up to 72 of them by manager index (ten main slots,
// sixty auxiliary ones and two extras) and owns those of its tables.  The
// triangle mesh is the poly-surface of the system: slot 0 holds its
// vertices, the extras its UV point sets.

#include "twComplexObject.h"

struct ConstrainedPoint;
class twPointSet;

class twPolySurface : public virtual twComplexObject {
public:
  virtual bool IsSurfacePointValid(const ConstrainedPoint& p) = 0;
  // Position from attribute 27, or 28 when `which` is 1.
  virtual bool GetSurfacePointPosition(const ConstrainedPoint& p, twVec3f& out, int which) = 0;
  virtual bool GetSurfacePointNormal(const ConstrainedPoint& p, twVec3f& out) = 0;
  virtual bool GetSurfacePointAverageNormal(const ConstrainedPoint& p, twVec3f& out, int rings) = 0;

  // Replacing the point set of a main slot deletes the old one for good.
  virtual void SetPointSetSlot(int slot, int index) = 0;
  virtual twPointSet* GetPointSetSlot(int slot) = 0;
  // Extras and auxiliary slots are replaced without deleting.
  virtual void SetExtraPointSetA(int index) = 0;
  virtual twPointSet* GetExtraPointSetA() = 0;
  virtual void SetExtraPointSetB(int index) = 0;
  virtual twPointSet* GetExtraPointSetB() = 0;
  virtual void SetAuxPointSetSlot(int slot, int index) = 0;
  virtual twPointSet* GetAuxPointSetSlot(int slot) = 0;
};
