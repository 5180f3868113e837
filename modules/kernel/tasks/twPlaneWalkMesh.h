#pragma once
// The mesh as both plane walker families read it: the mesh of a start
// point resolved through the mesh manager, surface points decoded into
// their elements, face corners read only when the face and its three
// vertices exist, the plane's cut of a face edge, and crossings recorded as
// edge or face points.  The walkers keep their own state and precision (the
// first family works in doubles, the second in floats); the record rules
// are shared so the two cannot drift apart.

#include "ConstrainedPointEx.h"
#include "twPlane3d.h"
#include "twVec3.h"

#include <algorithm>
#include <cstdint>

class twApp;
class twPointSet;
class twTriMesh;
class twTriSet;

class twPlaneWalkMesh {
public:
  // The mesh of meshIndex with its face set and vertex slot 0; false when
  // any of the three is missing (those found are still set).
  static bool Resolve(twApp* app, int meshIndex, twTriMesh*& mesh, twTriSet*& faces, twPointSet*& vertices);

  // The position of p and its element as a point of the given kind (1
  // vertex, 2 edge, 3 face); when p is absent the position is 1e20 in each
  // coordinate and the element ids -1.  A free point names its vertex only
  // when freeAsVertex (a free start with a free end walks from it).
  template <class T>
  static void Decode(const ConstrainedPointEx* p, int kind, bool freeAsVertex, twVec3T<T>& position, int32_t& face,
                     int32_t edge[2], int32_t& vertex)
  {
    constexpr T kNoPosition = T(1e20);
    position = p ? twVec3T<T>(twVec3f(p->position[0], p->position[1], p->position[2]))
                 : twVec3T<T>(kNoPosition, kNoPosition, kNoPosition);
    DecodeElement(p, kind, freeAsVertex, face, edge, vertex);
  }

  static const twVec3f* Positions(twPointSet* vertices, int attribute);
  // The face's vertex triple when the face and its three vertices exist;
  // a broken topology may name anything.
  static const int* FaceCorners(twTriSet* faces, twPointSet* vertices, int f);
  // Whether the plane cuts the edge (a, b); t runs from a.
  static bool PlaneCutsEdge(const twPlane3d& plane, const twVec3f* positions, int a, int b, double& t);

  // The crossing of edge (a, b) at t from a, lying at `at`.  The weight
  // belongs to the lower vertex, so it is flipped when a is the lower one;
  // T keeps the walker's precision until the stored float.
  template <class T>
  static ConstrainedPointEx EdgePoint(int meshIndex, int a, int b, T t, const twVec3T<T>& at)
  {
    ConstrainedPointEx p;
    p.point.kind = 2;
    p.point.meshId = meshIndex;
    p.point.element = std::min(a, b);
    p.point.edge.vertex = std::max(a, b);
    p.point.edge.t = static_cast<float>(a < b ? T(1) - t : t);
    SetPosition(p, at);
    return p;
  }
  // A point in face f with the barycentric weights u, v of its first two
  // corners.
  template <class T>
  static ConstrainedPointEx FacePoint(int meshIndex, int f, T u, T v, const twVec3T<T>& at)
  {
    ConstrainedPointEx p;
    p.point.kind = 3;
    p.point.meshId = meshIndex;
    p.point.element = f;
    p.point.face = {static_cast<float>(u), static_cast<float>(v)};
    SetPosition(p, at);
    return p;
  }

  // A broken fan is left to the mesh core's deferred repair: a rebuild
  // now would renumber the holes and elements the caller may be holding.
  static void RequestRepair(twTriMesh* mesh);

private:
  static void DecodeElement(const ConstrainedPointEx* p, int kind, bool freeAsVertex, int32_t& face, int32_t edge[2],
                            int32_t& vertex);
  template <class T>
  static void SetPosition(ConstrainedPointEx& p, const twVec3T<T>& at)
  {
    p.position[0] = static_cast<float>(at.x);
    p.position[1] = static_cast<float>(at.y);
    p.position[2] = static_cast<float>(at.z);
  }
};
