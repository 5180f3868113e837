#pragma once
// The triangle mesh: a face set (twTriSet) over a vertex point set (the
// point set of slot 0, kept by the point-set manager), with two further
// point sets of per-corner texture coordinates, and the topology queries,
// edits, normals, measures, surface points and traversal walks on top.
//
// Orientation: a face (A, B, C) is counter-clockwise seen from the side its
// normal points to; edge k runs from corner k to corner k + 1 (mod 3);
// neighbour entry k is the face across edge k or the negative id of the
// hole on it.  Vertex fan state: 0 interior, the hole id on a boundary, -1
// without faces or with a broken fan.
//
// Queries that return a container hand back a buffer held by the mesh;
// the next query sharing that buffer overwrites it, so callers copy what
// they keep.  The walks return their own answer: true, or false for a mode
// outside their table (and ForEachPoint for a missing point set); End's
// result never is the walk's result.  `abort` may be null; the walks read
// it before every pass and element.
//
// Every module calls meshes through this table: the order of the operations
// is part of the contract between modules.  Operations the table lists
// twice (GetTriSet) appear once here.
//
// Other names callers use for these operations:
//   BuildRangeIndex(filter, direction, cosLimit, aspect, minAngle, 1, from, to)
//       -> TriangulateRangeGrid(filter, direction, cosLimit, minAngle, aspect,
//          reverse = false); the progress range is reported around the call
//   DeleteHoleObject(hole)                 -> DeleteHole(hole)
//   GetFarVertex(face, vertex)             -> twTriSet::GetOppositeVertex
//   GetOppositeEdge(face, vertex)          -> twTriSet::GetAdjacentVertices
//   UpdateNormalsAtFaces(vertices)         -> UpdateNormalsAtVertices(set)
//   GetEdgeRing(out, vertex)               -> GetQuadEdges(out, vertex)
//   GetClosestSurfacePoint2(out, p, n, d, 0) -> out = GetClosestSurfacePointByNormal(p, n, d, false)
//   IntersectPlaneWalk(seeds, out, p, dir, 0, 0) -> FindSurfacePointOnLine
//   IntersectPlaneWalk2 / LocateSurfacePoint(seeds, out, target, search, skip)
//                                          -> FindSurfacePoint
//   EvaluateConstrainedPoint(p, out)       -> GetSurfacePointRawNormal(p, out)
//   GetQuadCorners(out, p, q, face)        -> GetOppositeQuadEdge(out, p, q, face)
//   FlipEdge(a, b)                         -> SwapEdge({a, b})
//   CloseHoleCorner(hole, index, update)   -> AddHoleEar
//   FillHoleWithNewVertices(hole)          -> FillHoleWithCentreVertex
//   CollectFaceNeighbours(faces, out)      -> CollectFaceHoles
//   CollectVertexFaces(V, S, B, in, out)   -> ClassifyVerticesByFaces
//   GetFaceRing(face, rings)               -> CollectFacesWithinRings

#include "ConstrainedPoint.h"
#include "twAttributeTypes.h"
#include "twEdgeKey.h"
#include "twPolySurface.h"
#include "twTriangle3f.h"
#include "twVec2.h"
#include "twVec3.h"
#include "twXformf.h"

#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

class twEdgeFunc;
class twFaceFunc;
class twPointFunc;
class twPointSet;
class twTriSet;

// Texture coordinates ordered by u, then v, compared exactly.
struct twUVLess {
  bool operator()(const twVec2f& a, const twVec2f& b) const { return a.x < b.x || (!(a.x > b.x) && a.y < b.y); }
};
using twUVSet = std::set<twVec2f, twUVLess>;

// A strip of quads across a reference edge: the quads in order and the
// sides flanking them (D the far side, C the near one).
struct twQuadStrip {
  int startQuad = -1;
  twEdgeKey referenceEdge;
  std::deque<int> quads;
  std::deque<twEdgeKey> flankD;
  std::deque<twEdgeKey> flankC;
};

using twAbortFlag = std::atomic<bool>;
using twTriangleList = std::vector<std::array<int, 3>>;

class twTriMesh : public virtual twPolySurface {
public:
  // --- Paging --------------------------------------------------------------------------------
  // The mesh's paging file written (and verified), or read back; the
  // answer says whether it was, so a backup never trusts a failed write.
  virtual bool SwapOut(int level, bool release) = 0;
  virtual bool SwapIn() = 0;
  // 4 resident, 0 swapped out.
  virtual void SetMemoryState(int state) = 0;
  virtual int GetMemoryState() = 0;

  // --- Surface base --------------------------------------------------------------------------
  // Drops deleted vertices and faces, remapping every index; shrink frees
  // the spare capacity too.
  virtual void Compact(bool shrink) = 0;
  virtual twTriSet* GetTriSet() = 0;
  virtual void SetIntA(int value) = 0;
  virtual int GetIntA() = 0;
  virtual void SetIntB(int value) = 0;
  virtual int GetIntB() = 0;
  // Edge values exist for index 0 only.
  virtual bool EnableEdgeValues(int index) = 0;
  virtual bool DisableEdgeValues(int index) = 0;
  virtual void ClearEdgeValues(int index) = 0;
  virtual bool AreEdgeValuesEnabled(int index) = 0;
  virtual void ReservedOpA(int) = 0;

  // --- Texture coordinates -------------------------------------------------------------------
  // Per-vertex UV layer 0-60 (attributes 352 + layer and 413 + layer; the
  // second family 474 + layer): its image id, -1 when absent.
  virtual int GetVertexUVLayer(int layer, twVec2f** uv, void** aux) = 0;
  virtual int GetVertexUVLayer2(int layer, twVec2f** uv, void** aux) = 0;
  // UV point set A (B): the set, its coordinates and the face corner
  // indices (face attribute 40, 41); the image id, -1 on failure.
  virtual int GetCornerUVSet(twPointSet** set, twVec2f** uv, int** corners) = 0;
  virtual int GetCornerUVSet2(twPointSet** set, twVec2f** uv, int** corners) = 0;
  // The distinct corner coordinates at the vertex, also copied into out.
  virtual twUVSet GetVertexCornerUVs(twUVSet& out, int vertex) = 0;
  // The UV point index of the face's corner at the vertex, its coordinates
  // into out; -1 when none.
  virtual int GetCornerUV(int face, int vertex, twVec2f* out) = 0;
  virtual int FindVertexUVIndex(int vertex, int cornerVertex, twVec2f* out) = 0;
  virtual void SetCornerUV(int face, int vertex, const twVec2f* uv) = 0;
  virtual void SetVertexUV(int vertex, const twVec2f* uv) = 0;
  virtual twUVSet GetVertexCornerUVs2(twUVSet& out, int vertex) = 0;
  virtual int GetCornerUV2(int face, int vertex, twVec2f* out) = 0;
  virtual int FindVertexUVIndex2(int vertex, int cornerVertex, twVec2f* out) = 0;
  virtual void SetCornerUV2(int face, int vertex, const twVec2f* uv) = 0;
  virtual void SetVertexUV2(int vertex, const twVec2f* uv) = 0;

  // --- Texture seams -------------------------------------------------------------------------
  virtual void SetTextureSeamEdges(const std::map<int, int>& seams) = 0;
  virtual void ClearTextureSeamEdges() = 0;
  virtual const std::map<int, int>& GetTextureSeamEdges() = 0;

  // --- Constraints ---------------------------------------------------------------------------
  virtual int GetConstraintMeshId(int attribute) = 0;
  virtual bool ProjectVerticesToConstraint(const std::set<int>& vertices) = 0;
  virtual bool GetSurfacePointRawNormal(const ConstrainedPoint& p, twVec3f& out) = 0;
  virtual bool UpdateConstrainedNormals() = 0;
  virtual void ReservedOpB() = 0;

  // --- Measures ------------------------------------------------------------------------------
  virtual double GetVolume() = 0;
  virtual double GetSurfaceArea() = 0;
  virtual bool GetFaceTriangle(int face, twTriangle3f& out, int positionAttribute) = 0;
  virtual bool IsPointInFace(int face, const twVec3f& p, int positionAttribute) = 0;

  // --- Normals -------------------------------------------------------------------------------
  virtual void UpdateNormals(bool deleteIsolated, bool repairFaces, bool repairVertices) = 0;
  // Around faces and holes.
  virtual void UpdateNormalsAt(const std::vector<int>& elements) = 0;
  virtual void UpdateNormalsAt(const std::set<int>& elements) = 0;
  virtual void UpdateNormalsAtVertices(const std::vector<int>& vertices) = 0;
  virtual void UpdateNormalsAtVertices(const std::set<int>& vertices) = 0;
  virtual bool TransformNormals(const twXformf& m) = 0;
  virtual twVec3f GetFaceNormal(int face) = 0;
  virtual twVec3f GetFaceCrossProduct(int face) = 0;

  // --- Edge values ---------------------------------------------------------------------------
  // Ordered by value; equal values keep their insertion order.
  virtual void SetEdgeValue(int va, int vb, float value) = 0;
  virtual void ResetEdgeValues() = 0;

  // --- Vertex operations ---------------------------------------------------------------------
  virtual void ApplyVertexOperation(int unusedAttribute, const std::set<int>& vertices, float weight,
                                    unsigned mode) = 0;
  virtual void ApplyVertexOperationAt(int unusedAttribute, int vertex, float weight, unsigned mode,
                                      bool updateNormals) = 0;
  virtual void ScaleVertices(double factor, const twVec3f& centre) = 0;

  // --- Edge marks (pairs in the caller's order) ----------------------------------------------
  virtual void AddSelectedEdge(int a, int b) = 0;
  virtual void RemoveSelectedEdge(int a, int b) = 0;
  virtual void ClearSelectedEdges() = 0;
  virtual void GetSelectedEdges(std::set<twEdgeKey>& out) = 0;
  virtual void SetEdgeTag(int a, int b, int value) = 0;
  virtual void RemoveEdgeTag(int a, int b) = 0;
  virtual void ClearEdgeTags() = 0;
  virtual void GetEdgeTags(std::map<twEdgeKey, int>& out) = 0;

  // --- Edges and quads -----------------------------------------------------------------------
  // out[0] the face (or hole) with the directed edge p -> q, out[1] with
  // q -> p; false and (-1, -1) when the edge is missing.
  virtual bool FindEdgeFaces(int p, int q, int out[2]) = 0;
  virtual int GetThirdVertex(int face, int a, int b) = 0;
  // Radians; 0 on a boundary, missing or flat edge.
  virtual double GetDihedralAngle(int va, int vb) = 0;
  virtual bool IsQuadDiagonal(int va, int vb) = 0;
  virtual bool MakeQuad(int firstFace, int secondFace) = 0;
  virtual bool ReservedOpC(int, int) = 0;
  virtual bool FindQuadEdgeFaces(int va, int vb, int quads[2]) = 0;
  virtual int* GetOppositeQuadEdge(int out[2], int va, int vb, int face) = 0;
  virtual int GetQuadAcrossEdge(int va, int vb, int quad) = 0;
  virtual void StepQuadGrid(int quad, int fromQuad, unsigned direction, twEdgeKey& edgeA, twEdgeKey& edgeB,
                            twEdgeKey& edgeC, twEdgeKey& edgeD, int& quadA, int& quadB, int& quadC,
                            int& quadD) = 0;
  virtual int GetQuadNeighbours(int quad, unsigned direction, twEdgeKey& edgeA, twEdgeKey& edgeB, twEdgeKey& edgeC,
                                twEdgeKey& edgeD, int& quadA, int& quadB, int& quadC, int& quadD) = 0;
  virtual void CollectQuadStrip(twQuadStrip& strip) = 0;
  virtual bool AreSurfacePointsAdjacent(const ConstrainedPoint& a, const ConstrainedPoint& b) = 0;
  virtual int GetCommonFace(const ConstrainedPoint& a, const ConstrainedPoint& b) = 0;

  // --- Topology edits ------------------------------------------------------------------------
  virtual bool RemoveVertex(int vertex) = 0;
  virtual bool SwapEdge(const int edge[2]) = 0;
  // The new vertex, -1 when refused; t weights edge[0].
  virtual int BreakEdge(const int edge[2], float t) = 0;
  virtual int CollapseEdgeEx(int a, int b, const twVec3f& position, float minSpread, float minNormalDot) = 0;
  virtual int CollapseEdge(int a, int b, const twVec3f& position) = 0;

  // --- Neighbourhoods ------------------------------------------------------------------------
  virtual std::vector<int> ChainEdges(const std::deque<std::pair<int, int>>& edges) = 0;
  // Counter-clockwise; empty on a broken fan.
  virtual const std::vector<int>& GetVertexNeighbours(int vertex) = 0;
  virtual const std::set<int>& GetVertexNeighbours2(int vertex) = 0;
  // GetVertexNeighbours2 into the caller's vector (ascending, no repeats),
  // for walks over every vertex that must not build a set per vertex.
  virtual void CollectVertexNeighbours2(int vertex, std::vector<int>& out)
  {
    const std::set<int>& ring = GetVertexNeighbours2(vertex);
    out.assign(ring.begin(), ring.end());
  }
  virtual const std::set<int>& CollectFacesOfVertices(const std::set<int>& vertices) = 0;
  // Clockwise from the first face, hole ids included; empty on a broken fan.
  virtual const std::vector<int>& GetVertexFaces(int vertex) = 0;
  virtual std::vector<std::pair<int, int>> GetVertexEdges(int vertex) = 0;
  virtual std::vector<std::pair<int, int>>& GetQuadEdges(std::vector<std::pair<int, int>>& out, int vertex) = 0;
  virtual const std::set<int>& CollectFaceVertices(const std::set<int>& faces) = 0;
  virtual const std::set<int>& CollectInteriorVertices(const std::set<int>& faces) = 0;
  virtual const std::set<int>& CollectFacesWithinRings(int face, int rings) = 0;
  virtual const std::set<int>& CollectSurfacePointFaces(const ConstrainedPoint& p) = 0;
  virtual std::vector<int>& GetVertexQuads(std::vector<int>& out, int vertex) = 0;
  virtual std::vector<int> GrowVertexRegion(const std::set<int>& seeds) = 0;
  virtual void GrowVertexSetExcluding(const std::set<int>& excluded, std::set<int>& vertices, int rings) = 0;
  virtual void GrowVertexSet(std::set<int>& vertices, int rings) = 0;
  virtual void GrowVertexSetSelectingFaces(std::set<int>& vertices, int rings) = 0;

  // --- Holes ---------------------------------------------------------------------------------
  // Inserts every negative neighbour entry of the faces; out is not cleared.
  virtual void CollectFaceHoles(const std::set<int>& faces, std::set<int>& out) = 0;
  virtual void CollectFacesTouching(const std::set<int>& faces, const std::set<int>& holes, std::set<int>& out) = 0;
  virtual void ClassifyVerticesByFaces(const std::set<int>& vertices, const std::set<int>& faces,
                                       const std::set<int>& holes, std::vector<int>& inner,
                                       std::vector<int>& border) = 0;
  virtual int GetVertexFanState(int vertex) = 0;
  virtual double GetHolePerimeter(int hole) = 0;
  // Degrees at vertex number `index` of the hole.
  virtual double GetHoleCornerAngle(int hole, int index, bool useVertexNormal) = 0;
  virtual bool IsVertexRingInterior(int vertex) = 0;
  virtual int CutVertexToHole(int vertex) = 0;
  virtual std::set<int> AddHoleEar(int hole, int index, bool updateNormals) = 0;
  virtual void ZipHoleCorner(int hole, int index, int unused, bool updateNormals) = 0;
  virtual void FillHoleWithCentreVertex(int hole) = 0;
  virtual void FillHole(int hole, bool keepOrphanVertices) = 0;
  // The single hole that now covers the region, else -1; points and
  // triangles (both may be null) receive the deleted patch.
  virtual int DeleteFaces(const std::set<int>& faces, std::vector<twVec3f>* points, twTriangleList* triangles,
                          bool keepOrphanVertices) = 0;
  virtual void ReplaceHoleWithPatch(int hole, const std::vector<twVec3f>& points, const twTriangleList& triangles) = 0;
  virtual void CreateHoleCurve(int hole) = 0;
  virtual void SmoothHoleBoundary(int hole) = 0;
  virtual void DeleteHole(int hole) = 0;
  virtual void ClearHoles() = 0;

  // --- Surface points ------------------------------------------------------------------------
  virtual bool MoveSurfacePoint(ConstrainedPoint* p, const twVec3f* target, bool skipHidden) = 0;
  virtual bool FindSurfacePointOnLine(const std::vector<ConstrainedPointEx>& candidates, ConstrainedPoint* out,
                                      const twVec3f* point, const twVec3f* direction, bool fallback,
                                      bool skipHidden) = 0;
  virtual bool FindSurfacePoint(const std::vector<ConstrainedPointEx>& candidates, ConstrainedPoint* out,
                                const twVec3f* target, bool fallback, bool skipHidden) = 0;
  // Type 255 when no point lies within maxDistance.
  virtual ConstrainedPoint GetClosestSurfacePoint(const twVec3f* p, float maxDistance, bool skipHidden) = 0;
  virtual ConstrainedPoint GetClosestSurfacePointByNormal(const twVec3f* p, const twVec3f* normal, float maxDistance,
                                                          bool skipHidden) = 0;

  // --- User value and traversal --------------------------------------------------------------
  virtual void SetUserValue(int value) = 0;
  virtual int GetUserValue() = 0;
  // While report is on, the walks advance the application's progress from
  // `from` to `to`.
  virtual void SetTraversalProgress(bool report, int from, int to) = 0;
  // selector & 0xFF00: 0x100 UV point set A, 0x200 B, otherwise the vertices.
  virtual bool ForEachPoint(twPointFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort,
                            int passes) = 0;
  virtual bool ForEachFace(twFaceFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort,
                           int passes) = 0;
  virtual bool ForEachEdge(twEdgeFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort,
                           int passes) = 0;
  virtual bool ForEachHole(twFaceFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes) = 0;

  // --- Range grid, topology, facing weights --------------------------------------------------
  // Faces over the scan grid of the vertex set (grid positions 39 or 40):
  // two triangles per cell, filtered by the view direction's cosine limit,
  // the minimum angle (radians) and the aspect, judged before `reverse`
  // flips them.  False, with the faces untouched, for a grid that cannot be
  // indexed.
  virtual bool TriangulateRangeGrid(bool filter, const double viewDirection[3], double minDot, double minAngle,
                                    double maxAspect, bool reverse) = 0;
  // Mode -1 and 0 repair fans and drop isolated vertices, 1 keeps them; -1,
  // 0 and 1 also compact and recompute the normals.
  virtual bool BuildTopology(int mode, int progressFrom, int progressTo) = 0;
  virtual bool ComputeFacingWeights(const twVec3f* direction, float angleDegrees, int falloffRings) = 0;
};
