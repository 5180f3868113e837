#pragma once
// The second family of plane walkers: traces, across the faces of one
// mesh, the curve where `plane` meets the surface, from a start point in
// two directions (front A and front B), until the class's stop policy says
// the end condition is met (1) or the walk cannot succeed (2).
//
// Each front keeps the face it is in, the edge it entered through and a
// value; ChooseFront decides which front moves next.  Every crossing of a
// mesh edge is recorded as an edge point in the front's list.  Faces are
// remembered in `visited` as they are crossed, so that a front that comes
// back to a face ends the run instead of circling for ever.  Positions are
// single precision; the plane is double.
//
// Callers set app, start/startKind, end/endKind, plane (or let the class
// build it), skipHiddenFaces and the class's own inputs, call Walk and read
// the return value, pointsA, pointsB and current.  The walker owns its lists;
// it never owns start or end.  Return codes of the checks: 0 go on,
// 1 finished, 2 failed.

#include "ConstrainedPointEx.h"
#include "twPlane3d.h"
#include "twVec3.h"

#include <cstdint>
#include <set>
#include <vector>

class twApp;
class twPointSet;
class twTriMesh;
class twTriSet;

class twDoubleSwitchConstrainedPoint2 {
public:
  using PointList = std::vector<ConstrainedPointEx>;

  twDoubleSwitchConstrainedPoint2() = default;
  virtual ~twDoubleSwitchConstrainedPoint2() = default;
  // current points into the walker's own lists.
  twDoubleSwitchConstrainedPoint2(const twDoubleSwitchConstrainedPoint2&) = delete;
  twDoubleSwitchConstrainedPoint2& operator=(const twDoubleSwitchConstrainedPoint2&) = delete;

  // True when the end condition was met.
  virtual bool Walk();
  // As Walk, but inside each face the front heads for the end position
  // instead of following the plane.
  virtual bool WalkTowardEnd();
  virtual void ChooseFront();
  virtual int StartAtVertex();
  virtual int StartAtEdge();
  virtual int StartAtFace();
  // Called by StartAtFace before the first crossing.
  virtual void PreparePlane();
  // Decodes start and end, then Prepare (skipped for kinds outside 0-3).
  virtual void Configure();
  // False when the start point's mesh cannot be found.
  virtual bool Prepare();
  // One cell of the (start kind, end kind) table; start kinds 1-3 only (a
  // free start with a free end arrives as a vertex start).  Base: 2.
  virtual int CheckStartEnd(int startKindOfCell, int endKindOfCell);
  // The stop test of the end kind (0 free, 1 vertex, 2 edge, 3 face).  Base: 2.
  virtual int StopTest(int endKindOfTest, bool starting);
  virtual void AfterStep(int endKindOfStep);

  // 0 front A, 1 front B: copies its saved state into face, value, entry.
  void LoadFront(int which);
  void SaveFront();

  twApp* app = nullptr;
  twPlane3d plane;
  bool skipHiddenFaces = false;

  ConstrainedPointEx* start = nullptr;
  int32_t startKind = -1;
  int32_t startFace = -1;
  int32_t startEdge[2] = {-1, -1};
  int32_t startVertex = -1;
  ConstrainedPointEx* end = nullptr;
  int32_t endKind = -1;
  int32_t endFace = -1;
  int32_t endEdge[2] = {-1, -1};
  int32_t endVertex = -1;

  PointList pointsA;
  PointList pointsB;
  // The list of the active front; after a successful run, the front that
  // finished.
  PointList* current = nullptr;
  int32_t positionAttribute = 27;

  int32_t meshIndex = -1;
  twTriMesh* mesh = nullptr;
  twTriSet* faces = nullptr;
  twPointSet* vertices = nullptr;

  double best = 1e20;
  double value = 1e20;
  int32_t faceA = -1;
  int32_t faceB = -1;
  int32_t face = -1;
  double valueA = 1e20;
  double valueB = 1e20;
  int32_t entryA[2] = {-1, -1};
  int32_t entryB[2] = {-1, -1};
  int32_t entry[2] = {-1, -1};

  twVec3f startPosition{1e20f, 1e20f, 1e20f};
  twVec3f endPosition{1e20f, 1e20f, 1e20f};
  // The last crossing made, by whichever front moved last.
  twVec3f position{1e20f, 1e20f, 1e20f};
  bool finishedA = false;
  bool finishedB = false;
  std::set<int32_t> visited;
  std::set<int32_t> endFaces;
  int32_t front = 1;

protected:
  // The start-end check with the kind rules applied: kinds outside 0-3 and
  // free starts with a non-free end answer 2.
  int CheckKinds();
  // The stop check after a step: the class's stop test, then the loop and
  // both-fronts-finished rules.
  int StopCheck(bool starting);
  // One crossing of the active front out of its face along the plane; false
  // when the plane meets no edge but the entry edge.
  bool CrossFace();
  // One crossing towards the end position; 1 crossed, 0 the end position
  // lies in the face, -1 no way out.
  int CrossTowardEnd();
  // Crossing of the plane with the edge (a, b) at parameter t from a,
  // stored by the edge-point rule, and position updated.
  ConstrainedPointEx EdgeCrossing(int a, int b, float t);
  // A face point at p with the barycentric coordinates of the face's
  // triangle; false when the triangle cannot be read.
  bool MakeFacePoint(int f, const twVec3f& p, ConstrainedPointEx& out);
  // Whether endPosition projects into the face; the face point at the
  // projection into out.  False too when the triangle cannot be read (then
  // readable is false).
  bool ProjectEndInto(int f, ConstrainedPointEx& out, bool* readable = nullptr);
  // Moves a front's last crossing to p, as a face point in whichever face
  // of the previous crossing's edge holds p; the crossing stays as it was
  // when no such face can be read.
  void MoveLastCrossing(PointList& list, const twVec3f& p);
  // A negative face, an id the face set does not hold, or a hidden face
  // when hidden faces are skipped.
  bool IsOutside(int f);
  bool IsHidden(int f);
  const twVec3f* Positions();
  // The face's vertex triple when the face and its three vertices exist.
  const int* FaceCorners(int f);
  void MarkActiveFinished();
  // The face entries the mesh gives around an element of the given kind
  // (the faces of a vertex, the two sides of an edge, the face itself),
  // negative ones included; none when an edge is not found.
  std::vector<int> FacesAround(int kind, int vertexOf, const int32_t edgeOf[2], int faceOf);
  // When endPosition projects into face f, its face point is pushed onto
  // current: 1; 2 when the face's triangle cannot be read; else 0.
  int PushEndIfIn(int f);
  // Pushes the end point itself onto current.
  void PushEnd();
  // The plain start walk of the start kind; 2 for anything else.
  int StartWalk(int startKindOfCell);
  // value > best: 2; else best = value, 0.
  int ValueRising();
  // A broken fan is left to the mesh core's deferred repair: a rebuild
  // now would renumber the holes and elements the caller may be holding.
  void RequestMeshRepair();

private:
  bool prepared_ = false;
  bool Drive(bool towardEnd);
  void DecodeStart();
  void DecodeEnd();
};
