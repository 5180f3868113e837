#pragma once
// Face and vertex normals of a mesh, the adjacency queries built on the
// fans (interior vertices, face rings, ring growth) and the quad pairs.
// The mesh forwards the operations of its interface here.
//
// Normals are sums of unnormalised face cross products, so each face weighs
// by its area.  A vertex whose sum vanishes (all its faces degenerate) takes
// the summed normals of a growing ring of neighbours and, failing that,
// (1, 0, 0).  The full update is one pass over the faces and one over the
// vertices on the raw attribute arrays; only the remembered bad elements
// cost neighbourhood queries.
//
// Quads are two triangles linked through face attribute 36; MakeQuad turns
// both so that the shared diagonal is edge 2 (corner 2 to corner 0) of each,
// which is what the side tables of the grid navigation rely on.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twTriMesh.h"

#include <set>
#include <vector>

class twTriMeshImpl;

class twMeshNormals {
public:
  explicit twMeshNormals(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshNormals(const twMeshNormals&) = delete;
  twMeshNormals& operator=(const twMeshNormals&) = delete;

  void UpdateNormals(bool deleteIsolated, bool repairFaces, bool repairVertices);
  void UpdateNormalsAt(const std::vector<int>& elements);
  void UpdateNormalsAt(const std::set<int>& elements);
  void UpdateNormalsAtVertices(const std::vector<int>& vertices);
  void UpdateNormalsAtVertices(const std::set<int>& vertices);
  bool TransformNormals(const twXformf& m);
  twVec3f GetFaceNormal(int face);
  twVec3f GetFaceCrossProduct(int face);
  bool IsQuadDiagonal(int va, int vb);
  bool MakeQuad(int firstFace, int secondFace);
  bool FindQuadEdgeFaces(int va, int vb, int quads[2]);
  int* GetOppositeQuadEdge(int out[2], int va, int vb, int face);
  int GetQuadAcrossEdge(int va, int vb, int quad);
  void StepQuadGrid(int quad, int fromQuad, unsigned direction, twEdgeKey& edgeA, twEdgeKey& edgeB, twEdgeKey& edgeC, twEdgeKey& edgeD, int& quadA, int& quadB, int& quadC, int& quadD);
  int GetQuadNeighbours(int quad, unsigned direction, twEdgeKey& edgeA, twEdgeKey& edgeB, twEdgeKey& edgeC, twEdgeKey& edgeD, int& quadA, int& quadB, int& quadC, int& quadD);
  void CollectQuadStrip(twQuadStrip& strip);
  std::vector<std::pair<int, int>>& GetQuadEdges(std::vector<std::pair<int, int>>& out, int vertex);
  const std::set<int>& CollectInteriorVertices(const std::set<int>& faces);
  // The same for a selection, ascending.
  std::vector<int> InteriorVerticesOf(const twElementSet& faces);
  const std::set<int>& CollectFacesWithinRings(int face, int rings);
  std::vector<int>& GetVertexQuads(std::vector<int>& out, int vertex);
  void GrowVertexSetSelectingFaces(std::set<int>& vertices, int rings);
  bool IsVertexRingInterior(int vertex);
  bool ComputeFacingWeights(const twVec3f* direction, float angleDegrees, int falloffRings);

private:
  // The four sides of a quad and the quads across them, in side order.
  struct QuadSides {
    twEdgeKey side[4];
    int across[4];
  };
  // False for a face without a quad partner.
  bool GetQuadSides(int quad, QuadSides& out);
  // Writes the slots A, B, C, D of `direction` around reference side k.
  void WriteQuadSlots(const QuadSides& sides, int k, unsigned direction, twEdgeKey* edges[4], int* quads[4]);
  // The side equal to the reference, S3 when none of S0 to S2 is.
  static int ReferenceSide(const QuadSides& sides, const twEdgeKey& reference);
  // StepQuadGrid that tells whether it found the side towards fromQuad.
  bool StepQuad(int quad, int fromQuad, unsigned direction, twEdgeKey* edges[4], int* quads[4]);
  // The quad id of a face: its partner when it is the first of a pair.
  int QuadId(int face);

  // The local update: V sorted and unique, each summed over its fan.
  void UpdateVertexNormals(const std::vector<int>& sortedVertices);
  // V (sorted, unique, used vertices only) and the faces around it.
  void UpdateAroundVertices(std::vector<int>& vertices);
  void AddElementVertices(int element, std::vector<int>& vertices);

  twTriMeshImpl& mesh_;
  // Scratch of the single-fan queries, which never nest.
  std::vector<int> scratch_;
  bool buildingTopology_ = false;
};
