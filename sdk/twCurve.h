#pragma once
// A curve on meshes, kept by the curve manager (twCurveMgr, 0x13000000).
// No module of this system provides one; the kernel's tasks reach curves
// only through the calls below, so an implementation in its place keeps
// them.
//
// A curve is a chain of points of the manager's point set.  Each point
// carries a ConstrainedPointEx: the surface point (a mesh vertex, a point
// on a mesh edge, a point in a face) followed by its position.  The two
// ends are the manager's end nodes: the chain's first and last point name
// their node by a surface point of kind kEndNodeKind (element = node
// index), and the end records at parameter 0.0 and 1.0 are the nodes' own
// surface points, shared by every curve that starts or ends there.  A
// closed curve ends with a copy of its first point.

#include "ConstrainedPointEx.h"
#include "twBasicObject.h"
#include "twVec3.h"

#include <set>

class twCurve : public virtual twBasicObject {
public:
  // The kind of a chain point that stands for an end node.
  static constexpr uint8_t kEndNodeKind = 5;

  ~twCurve() override = default;

  // Points of the manager's point set, addressed by their index there.
  // NewPoint and DuplicatePoint answer the new point's index; a point
  // taken out of the chain stays in the set until DeletePoint.
  virtual int NewPoint(const ConstrainedPointEx& record) = 0;
  virtual int DuplicatePoint(int point) = 0;
  virtual bool DeletePoint(int point) = 0;
  // False, and *out untouched, for an index without a point.
  virtual bool GetPointRecord(int point, ConstrainedPointEx* out) = 0;
  virtual bool SetPointRecord(int point, const ConstrainedPointEx& record) = 0;

  // The chain in curve order.  Positions run from 0 to count - 1; an
  // insertion puts the point before the one at that position (count
  // appends); out-of-range positions change nothing and answer false / -1.
  virtual int GetChainCount() = 0;
  virtual int GetChainPoint(int position) = 0;
  virtual bool GetChainRecord(int position, ConstrainedPointEx* out) = 0;
  virtual void AppendChainPoint(int point) = 0;
  virtual bool InsertChainPoint(int position, int point) = 0;
  virtual bool RemoveChainPoint(int position) = 0;

  // The parameter map: end parameter (0.0 or 1.0) -> end node, -1 when the
  // parameter has no node.
  virtual void SetParameterNode(double parameter, int node) = 0;
  virtual int GetParameterNode(double parameter) = 0;
  // The end record of the node at an end parameter; null without a node.
  // Writing through it moves the end of every curve on that node.
  virtual ConstrainedPointEx* GetEndRecord(double parameter) = 0;

  // Arc-length parameter (0.0 at the node of 0.0, 1.0 at the node of 1.0)
  // of the curve point nearest a position.
  virtual double GetParameterAt(const twVec3f& position) = 0;
  // The curve point at a parameter, as a surface point and its position;
  // false for a curve without points.
  virtual bool GetPointAtParameter(double parameter, ConstrainedPointEx* out) = 0;
  // The chain in the opposite order; the parameter map is the caller's.
  virtual void Reverse() = 0;
  virtual float GetLength() = 0;
  // n points equally spaced along the curve, kept by the curve until the
  // next call: three floats each.  Null for n < 2 or an empty chain.
  virtual const float* Resample(int n) = 0;
  virtual const float* GetResampledPoints() = 0;
  // A curve that reports itself excluded takes no part in the operations
  // of the selected curves.
  virtual bool IsExcluded() = 0;

  // Brings what the curve derives from its chain (the faces under each
  // segment among them) up to date; the section task calls it once after
  // the plane walk made the curve.
  virtual void Refresh() {}
  // The faces of the mesh that a segment of the curve passes through, in
  // ascending order; segment 0 is the first, the parameter the segment's
  // end (1.0: the curve's end).  Null when the curve keeps no such list.
  virtual const std::set<int>* GetSegmentFaces(int /*segment*/, double /*parameter*/) { return nullptr; }
};
