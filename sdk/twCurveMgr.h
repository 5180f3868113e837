#pragma once
// The curve manager: curves on meshes, an object manager under type code
// 0x13000000.  No module of this system registers one, so
// twDataBaseMgr::GetCurveMgr answers null and the steps that create,
// imprint or read curves do nothing; an implementation in its place keeps
// the calls declared here.  A curve is a chain of points of the manager's
// point set, each a ConstrainedPointEx (surface point and position); its
// two ends are end nodes of the manager, named in surface points of kind 5
// by their node index, and its parameter map takes 0.0 and 1.0 to them.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twCurve.h"
#include "twObjectMgr.h"

class twCurveNode;
class twPointSet;

class twCurveMgr : public virtual twObjectMgr {
public:
  virtual int NewCurveIndex() = 0;
  // Callers pass 1 for a curve that is shown.
  virtual twCurve* CreateCurve(int index, int visible) = 0;
  // Null for an index without a curve.
  virtual twCurve* GetCurve(int index) = 0;
  virtual bool DeleteCurve(int index) = 0;
  // Holds the points of every curve's chain.
  virtual twPointSet* GetCurvePointSet() = 0;

  // End nodes keep the curves that start and end at them, so that joined
  // curves move together.
  virtual twCurveNode* GetNode(int node) = 0;
  virtual void AddStartCurve(int node, int curve) = 0;
  virtual void RemoveStartCurve(int node, int curve) = 0;
  virtual void AddEndCurve(int node, int curve) = 0;
  virtual void RemoveEndCurve(int node, int curve) = 0;
  // A new end node at a surface point; its index.
  virtual int CreateNode(const ConstrainedPoint& at) = 0;
  // After a batch of new curves, once per curve.
  virtual void UpdateCurve(int index, bool finished) = 0;

  // The object a curve's surface point names, followed through the
  // manager's own mapping.
  virtual int MapObjectIndex(int index) = 0;
  // Curves stand on an object's surface: they let go of it before its
  // topology changes.
  virtual void ReleaseAllObjects() = 0;
  virtual void ReleaseObject(int objectIndex) = 0;
  // After a model file with curves was read, and before every save.
  virtual void UpdateCurves() = 0;

  // The surface point of a curve at a parameter (the curve-information
  // task names both); false when no curve has the index or the curve has
  // no points.
  virtual bool GetCurveSurfacePoint(int curve, double parameter, ConstrainedPoint* out)
  {
    twCurve* found = GetCurve(curve);
    ConstrainedPointEx at;
    if (!found || !out || !found->GetPointAtParameter(parameter, &at))
      return false;
    *out = at.point;
    return true;
  }
  // Whether a curve-on-surface object lives under the index and stands on
  // a surface, so that a surface point named with it can be trusted.  A
  // manager without such objects keeps the default.
  virtual bool HasCurveOnSurface(int /*index*/) { return false; }
};
