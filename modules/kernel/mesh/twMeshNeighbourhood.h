#pragma once
// Neighbourhood queries of a mesh: the faces and vertices around a vertex,
// edges and their faces, surface-point adjacency, and the growth of vertex
// sets by rings.  The mesh forwards the operations of its interface here.
//
// Every walk around a vertex follows the persistent topology: it starts at
// the vertex's first face and steps across neighbour entries, a hole acting
// as one large virtual face.  A walk that cannot close (a -1 entry, a face
// that does not hold the vertex, too many steps) is a broken fan: the query
// answers its empty result and asks the mesh for a repair, which runs only
// when the outermost operation of the interface returns, so a caller's
// indices stay valid for as long as it is inside the mesh.

#include "ConstrainedPoint.h"
#include "twTriMesh.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class twTriMeshImpl;

class twMeshNeighbourhood {
public:
  // A fan that has not closed after this many steps is broken.
  static constexpr int kMaxFanSteps = 100000;
  // Up to this many rings a growth keeps its fronts in ordered sets.
  static constexpr int kMaxOrderedRings = 20;

  explicit twMeshNeighbourhood(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshNeighbourhood(const twMeshNeighbourhood&) = delete;
  twMeshNeighbourhood& operator=(const twMeshNeighbourhood&) = delete;

  bool FindEdgeFaces(int p, int q, int out[2]);
  int GetThirdVertex(int face, int a, int b);
  bool AreSurfacePointsAdjacent(const ConstrainedPoint& a, const ConstrainedPoint& b);
  int GetCommonFace(const ConstrainedPoint& a, const ConstrainedPoint& b);
  std::vector<int> ChainEdges(const std::deque<std::pair<int, int>>& edges);
  const std::vector<int>& GetVertexNeighbours(int vertex);
  const std::set<int>& GetVertexNeighbours2(int vertex);
  void CollectVertexNeighbours2(int vertex, std::vector<int>& out);
  const std::set<int>& CollectFacesOfVertices(const std::set<int>& vertices);
  const std::vector<int>& GetVertexFaces(int vertex);
  std::vector<std::pair<int, int>> GetVertexEdges(int vertex);
  const std::set<int>& CollectFaceVertices(const std::set<int>& faces);
  // The corners of the live faces of a selection, ascending; corners
  // outside the vertex set are left out.
  std::vector<int> FaceVerticesOf(const twElementSet& faces);
  const std::set<int>& CollectSurfacePointFaces(const ConstrainedPoint& p);
  std::vector<int> GrowVertexRegion(const std::set<int>& seeds);
  void GrowVertexSetExcluding(const std::set<int>& excluded, std::set<int>& vertices, int rings);
  void GrowVertexSet(std::set<int>& vertices, int rings);

  // What the walks read (the vertex set, the face arrays), looked up once
  // per operation: finding the vertex set goes through the point-set
  // manager, which costs more than a whole walk.
  class Walker;

  // Many walks in a row, for a caller that edits nothing in between (the
  // selection collectors over a brush or a whole view): the arrays are
  // looked up once, not once per walk.  A broken fan answers false and asks
  // the mesh for nothing; the caller then asks the mesh itself (which
  // repairs) and makes a new reader, since a repair moves the arrays.
  class FanReader {
  public:
    explicit FanReader(twTriMeshImpl& mesh);
    ~FanReader();
    FanReader(const FanReader&) = delete;
    FanReader& operator=(const FanReader&) = delete;

    // The vertices round the vertex, as GetVertexNeighbours lists them.
    bool Neighbours(int vertex, std::vector<int>& ring) const;
    // The faces and hole ids round the vertex, as GetVertexFaces lists them.
    bool Faces(int vertex, std::vector<int>& fan) const;
    // The live faces with a corner among `marked` (a byte per vertex, non-
    // zero for the marked ones), ascending: one pass over the faces, for
    // when the vertices are so many that walking their fans costs more.
    std::vector<int> FacesTouching(const std::vector<uint8_t>& marked) const;

  private:
    std::unique_ptr<Walker> walker_;
  };

private:
  // The face arrays alone, for the queries that need no vertex set.
  class FaceArrays;

  // The walks of GetVertexFaces and GetVertexNeighbours into their buffers.
  const std::vector<int>& FacesAround(const Walker& walker, int vertex);
  const std::vector<int>& NeighboursAround(const Walker& walker, int vertex);
  bool EdgeFaces(const Walker& walker, int p, int q, int out[2]);
  // Growth by more rings than the ordered sets handle well: byte marks and
  // plain vectors.  A negative count grows over the whole connected piece.
  void GrowVertexSetMarked(const Walker& walker, std::set<int>& vertices, int rings);

  twTriMeshImpl& mesh_;
  // Visited marks of the marked growth, one byte per vertex; every byte is
  // zero between calls, so a call clears only what it marked.
  std::vector<uint8_t> marks_;
  std::vector<int> marked_;
  std::vector<int> front_;
  std::vector<int> nextFront_;
};
