#pragma once
// The first family of plane walkers: traces the curve where a given plane
// meets one mesh, from a start point in two directions (front A and front
// B), in double precision, and appends the finishing front's crossings and
// the end point to a list the caller names.  Each step advances the front
// whose last crossing is nearer to the end position.  There is no set of
// visited faces: a front is cut off after 20000 crossings instead.
//
// Callers set app, start/startKind, end/endKind and result, then call
// Walk(plane).  Return codes of the checks: 0 go on, 1 finished, 2 failed.

#include "ConstrainedPointEx.h"
#include "twPlane3d.h"
#include "twVec3.h"

#include <cstdint>
#include <vector>

class twApp;
class twPointSet;
class twTriMesh;
class twTriSet;

class twDoubleSwitchConstrainedPoint {
public:
  using PointList = std::vector<ConstrainedPointEx>;

  // A front holding more crossings than this fails the run.
  static constexpr size_t kMaxCrossings = 20000;

  twDoubleSwitchConstrainedPoint() = default;
  virtual ~twDoubleSwitchConstrainedPoint() = default;
  twDoubleSwitchConstrainedPoint(const twDoubleSwitchConstrainedPoint&) = delete;
  twDoubleSwitchConstrainedPoint& operator=(const twDoubleSwitchConstrainedPoint&) = delete;

  // True when the end condition was met; result then holds what the
  // finishing front appended.
  virtual bool Walk(const twPlane3d& cuttingPlane);
  // Decoding and the start-end check only; true when the check alone
  // finishes.
  virtual bool CheckOnly();
  // Start walks: 0 the fronts are set up, 1 a stop test finished the run
  // already, 2 failed.  A free start cannot walk.
  virtual int StartAtFree();
  virtual int StartAtVertex();
  virtual int StartAtEdge();
  virtual int StartAtFace();
  // False when the start point's mesh cannot be found.
  virtual bool Prepare();
  // One cell of the (start kind, end kind) table, start kinds 1-3 (a free
  // start with a free end arrives as a vertex start).  Base: 2.
  virtual int CheckStartEnd(int startKindOfCell, int endKindOfCell);
  virtual int StopTest(int endKindOfTest) = 0;
  virtual void ChooseFront(int endKindOfStep);
  // Moves the active front across its exit edge and saves it.
  virtual void Advance();

  twApp* app = nullptr;
  ConstrainedPointEx* start = nullptr;
  ConstrainedPointEx* end = nullptr;
  int32_t startKind = -1;
  int32_t endKind = -1;
  int32_t startFace = -1;
  int32_t startEdge[2] = {-1, -1};
  int32_t startVertex = -1;
  int32_t endFace = -1;
  int32_t endEdge[2] = {-1, -1};
  int32_t endVertex = -1;
  // Supplied by the caller; not owned.
  PointList* result = nullptr;
  PointList pointsA;
  PointList pointsB;
  int32_t positionAttribute = 27;
  int32_t meshIndex = -1;
  twTriMesh* mesh = nullptr;
  twTriSet* faces = nullptr;
  twPointSet* vertices = nullptr;
  int32_t faceA = -1;
  int32_t faceB = -1;
  int32_t face = -1;
  // 0-2, the edge of the face through which the active front leaves; -1
  // none.
  int32_t exitEdge = -1;
  int32_t entryA[2] = {-1, -1};
  int32_t entryB[2] = {-1, -1};
  int32_t entry[2] = {-1, -1};
  twVec3d startPosition{1e20, 1e20, 1e20};
  twVec3d endPosition{1e20, 1e20, 1e20};
  twVec3d positionA{1e20, 1e20, 1e20};
  twVec3d positionB{1e20, 1e20, 1e20};
  twVec3d position{1e20, 1e20, 1e20};
  bool finishedA = false;
  bool finishedB = false;
  PointList* current = nullptr;
  int32_t front = 0;

protected:
  void LoadFront(int which);
  void SaveFront();
  // The plane of the run.
  twPlane3d plane;
  // Appends the active front's crossings to result.
  void AppendActiveFront();
  // Crossing of the plane with the face edge (a, b) at t from a, by the
  // edge-point rule; position updated.
  ConstrainedPointEx EdgeCrossing(int a, int b, double t);
  // Feeds a front from a crossing found in face `from` on its edge (a, b):
  // the front enters the neighbour across it.  The stop test's answer (0
  // go on).
  int Feed(int which, int from, int a, int b, double t, int corner);
  const twVec3f* Positions();
  void RequestMeshRepair();

private:
  bool prepared_ = false;
  int CheckKinds();
  void DecodeStart();
  void DecodeEnd();
  // One crossing out of the active front's face; false when none.
  bool CrossFace();
};
