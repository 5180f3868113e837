#pragma once
// Splits crossing faces of one mesh exactly along a plane.  Each cut edge
// gets two new vertices at its hit, one for each side, so that the sides
// can part there; neighbouring faces meet the same edge through the edge
// map and reuse its pair.  Vertex attributes are blended from the edge's
// ends and per-corner texture coordinates are interpolated along it.  The
// split face itself stays; the caller deletes it afterwards.  The plane is
// met where the mesh's placement puts the mesh; new vertices are stored in
// the mesh's own coordinates, as every other.
//
// New vertices, faces and texture points are made in a fixed order (the
// positive copy of an edge before its negative copy, edge (c, a) before
// edge (c, b), faces in the tables of Split), so their indices are
// predictable.
//
// A cut that falls on a corner (a corner lying on the plane, as whole
// scan rows do under a level plane, or a hit within rounding of a corner)
// is made at that vertex: its own side keeps the vertex itself, the other
// side gets one copy shared by every edge cut there, and a new face whose
// corners are not three distinct vertices (no area) is not made.

#include "twPlane3f.h"
#include "twVec2.h"
#include "twVec3.h"

#include <map>
#include <utility>

class twPointSet;
class twTriMesh;
class twTriSet;

class twPlaneFaceSplitter {
public:
  // Which new faces are made: both sides, or only the side that is kept.
  enum class Keep { Both, Negative, Positive };

  twPlaneFaceSplitter(twTriMesh* mesh, const twPlane3f& plane, Keep keep);

  // Splits face f, whose corners carry the positive mark (user flag bit 0)
  // on one or two corners.  A face with none or three marked corners is
  // left alone.  New faces that would repeat a vertex are not made.
  void Split(int face);

  // Where one edge is cut: the point on the plane, its weight t from c
  // towards a, and whether the edge had any length.  Refused or stray hits
  // of a nearly parallel edge fall back to the ratio of the signed
  // distances, so the point always stays on the edge and t within [0, 1].
  // An end on the plane, or a hit within rounding of an end, is that end.
  struct EdgeHit {
    twVec3f point;
    float t = 0.0f;
    bool hasLength = false;
    // The cut falls on an end: c (t = 0) or a (t = 1).
    bool atEnd = false;
  };
  static EdgeHit HitOnEdge(const twPlane3f& plane, const twVec3f& pc, const twVec3f& pa);

private:
  struct EdgeCopies {
    int positive = -1;
    int negative = -1;
  };

  EdgeCopies CopiesOfEdge(int c, int a, const EdgeHit& hit);
  // The two sides' vertices of a cut made at vertex v.
  EdgeCopies CopiesAtVertex(int v);
  int AddFace(int v0, int v1, int v2, const twVec2f& uv0, const twVec2f& uv1, const twVec2f& uv2);
  twVec2f UVPoint(int index);

  twTriMesh* mesh_;
  twPointSet* vertices_;
  twTriSet* faces_;
  twPointSet* uvPoints_ = nullptr;
  bool textured_ = false;
  twPlane3f plane_;
  Keep keep_;
  std::map<std::pair<int, int>, EdgeCopies> edges_;
  std::map<int, EdgeCopies> atVertices_;
};
