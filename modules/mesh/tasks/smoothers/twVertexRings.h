#pragma once
// The neighbourhoods the smoothers read, gathered once per vertex and walk
// and kept: a smoothing run visits every vertex once per pass, and the
// fan walk behind a ring costs more than the step it feeds.  Rings come
// from the mesh's own fan walks (so a vertex without faces or with a broken
// fan has empty ones, as the mesh answers) and are copied into blocks that
// never move, so a span stays valid while the object lives, also across
// further queries.  Nothing is allocated per vertex.
//
// Smoothers move positions and attributes, never faces, so the rings of a
// mesh hold for every pass of a walk.  Bind in every Begin: a different
// mesh, or one whose element counts changed, starts an empty cache.

#include "twBlockPool.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class twTriMesh;
class twTriSet;

class twVertexRings {
public:
  twVertexRings();
  ~twVertexRings();
  twVertexRings(const twVertexRings&) = delete;
  twVertexRings& operator=(const twVertexRings&) = delete;

  void Bind(twTriMesh* mesh, twTriSet* faces, int vertexCount);
  // Forgets every ring (a caller that changed the faces).
  void Reset();

  // The one-ring in the mesh's fan order (twTriMesh::GetVertexNeighbours).
  std::span<const int> List(int vertex);
  // The one-ring in ascending order without repeats, plus the far corners
  // of the quads around the vertex when the faces carry quad links
  // (twTriMesh::GetVertexNeighbours2).
  std::span<const int> Set(int vertex);
  // The faces around the vertex, negative ids for holes
  // (twTriMesh::GetVertexFaces).
  std::span<const int> Fan(int vertex);

private:
  // Pages of 64 vertices, made when a vertex of theirs is first
  // asked for: a brush step's smoother (one per step) reads only its
  // footprint, and a table over every vertex of a large scan cost more
  // than the step.  A footprint meets a few dozen neighbouring indices at
  // a time, and each page it touches is made anew every step: small pages
  // fill little beyond it.  A whole-mesh walk fills every page, as one
  // table would.
  struct Entry {
    const int* start;
    int32_t count;  // -1: not gathered yet
  };
  static constexpr int kPageBits = 6;
  struct Cache {
    std::vector<std::unique_ptr<Entry[]>> pages;
    void Clear() { pages.clear(); }
  };

  std::span<const int> Lookup(Cache& cache, int vertex, int kind);
  const int* Keep(const int* values, size_t n);

  twTriMesh* mesh_ = nullptr;
  twTriSet* faces_ = nullptr;
  int vertexCount_ = 0;
  int faceCount_ = 0;
  // Whether the faces carry quad links, asked once per binding: the faces
  // stay as they are while the rings are kept.
  bool quads_ = false;
  Cache list_;
  Cache set_;
  Cache fan_;
  std::unique_ptr<twBlockPool> pool_;
  std::vector<std::unique_ptr<int[]>> oversized_;
  std::vector<int> scratch_;
};
