#pragma once
// Cutting the mesh: deleting face sets with the holes they open, stitching
// a patch into a hole, and the face and vertex classifications and surgery
// steps that the deletion and the cut along a face region are made of.
// The mesh forwards the operations of its interface here; the surgery steps
// are public because the cut by face selection composes them itself.
//
// The list-based steps (ReanchorVertexFaces, RelinkHoleVertices,
// DuplicateVerticesForFaces) fill the vertex face lists (vertex attribute
// 72): their caller creates the lists before the first of them and deletes
// them after the holes are traced.

#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "twTriMesh.h"

#include <map>
#include <set>
#include <vector>

class twTriMeshImpl;

class twMeshCut {
public:
  explicit twMeshCut(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshCut(const twMeshCut&) = delete;
  twMeshCut& operator=(const twMeshCut&) = delete;

  // --- Interface of the mesh ---------------------------------------------------------------------
  // Ids that are not live faces are ignored.
  int DeleteFaces(const std::set<int>& faces, std::vector<twVec3f>* points, twTriangleList* triangles, bool keepOrphanVertices);
  void CollectFacesTouching(const std::set<int>& faces, const std::set<int>& holes, std::set<int>& out);
  void ClassifyVerticesByFaces(const std::set<int>& vertices, const std::set<int>& faces, const std::set<int>& holes, std::vector<int>& inner, std::vector<int>& border);
  // A patch with a point index out of range or a triangle whose corners
  // meet in one vertex, or a hole whose rim cannot be walked, is refused
  // and the hole stays as it was.
  void ReplaceHoleWithPatch(int hole, const std::vector<twVec3f>& points, const twTriangleList& triangles);

  // --- Surgery steps -----------------------------------------------------------------------------
  // The three vertices of every live face, the vertex list of every hole.
  void CollectElementVertices(const std::set<int>& elements, std::set<int>& out);
  // First faces of the vertices moved out of the region, and the faces
  // around each vertex outside the region entered into its face list.
  void ReanchorVertexFaces(const std::set<int>& region, const std::vector<int>& vertices);
  // False when every face around the vertex is in the set.
  bool ReanchorVertex(int vertex, const std::set<int>& faces);
  void RelinkHoleVertices(const std::set<int>& holes);
  // Gives the region its own copies of the vertices (those the region
  // touches); newIndex maps each duplicated vertex to its copy.  A side
  // left with several fans at a vertex gets one vertex per fan, and the
  // holes through the duplicated vertices lose their records: the trace
  // that ends the cut makes them anew.
  void DuplicateVerticesForFaces(const std::set<int>& region, const std::vector<int>& vertices, std::map<int, int>& newIndex);
  void ClearHoleReferences(const std::set<int>& holes);
  void UnlinkFromDeletedFaces(const std::set<int>& faces);
  // Deletes the faces; the quad partners of deleted faces lose their link.
  void DeleteFaceElements(const std::set<int>& faces);

  // --- Walks, for the edits of this mesh -----------------------------------------------------------
  // The faces and the hole around a vertex in the order of the mesh's
  // GetVertexFaces; empty for a vertex without faces, and empty (with a
  // repair asked for) on a broken fan.  The face set steps across a hole by
  // searching its vertex list, so a walk through a hole would cost the
  // hole's length; this one walks back from the first face instead, and the
  // rims of long holes stay cheap.  The answer is a buffer of this object:
  // the next walk overwrites it.
  const std::vector<int>& WalkFan(int vertex);

private:
  // The faces whose fans OrderAndLinkFans reordered, and the vertices the
  // ordering made by splitting a vertex with several fans.
  struct Refanned {
    std::set<int> faces;
    std::vector<int> copies;
  };

  // The holes along the region and one ring beyond it; -1 stands for a
  // broken fan.  Stops early once two are found.
  std::set<int> TouchedHoles(const std::set<int>& faces);
  int DeleteFacesGlobally(const std::set<int>& faces);
  int DeleteFacesLocally(const std::set<int>& faces, std::vector<twVec3f>* points, twTriangleList* triangles, bool keepOrphanVertices, const std::set<int>& touched);
  // Orders the fans of the vertices from their face lists and links them,
  // including the copies the ordering splits off: the edges starting at a
  // copy are written by no one else.
  Refanned OrderAndLinkFans(const std::vector<int>& vertices);
  void SetFirstFace(int vertex, int face);

  twTriMeshImpl& mesh_;
  std::vector<int> walk_;
};
