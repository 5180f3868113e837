#pragma once
// Local edits at holes and single vertices: removing a vertex, opening a
// vertex into a hole, ears, zipped corners and whole-hole fills.
// The mesh forwards the operations of its interface here.
//
// Every edit leaves the topology as a full rebuild would find it: neighbour
// entries symmetric or naming the hole whose lists hold the edge, hole lists
// aligned, first faces holding their vertex (-1 for a vertex left without
// faces) and interior marks telling closed fans from open ones.  An edit
// that would give an edge a third face (also where a hole's side already
// has more than its one face), weld a vertex onto a neighbour, or
// make a face without area (corners on one line or one point), is refused
// and changes nothing.

#include "twTriMesh.h"

#include <set>
#include <vector>

class twTriMeshImpl;
struct twHole;

class twMeshHoleEdits {
public:
  explicit twMeshHoleEdits(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshHoleEdits(const twMeshHoleEdits&) = delete;
  twMeshHoleEdits& operator=(const twMeshHoleEdits&) = delete;

  bool RemoveVertex(int vertex);
  int CutVertexToHole(int vertex);
  std::set<int> AddHoleEar(int hole, int index, bool updateNormals);
  void ZipHoleCorner(int hole, int index, int unused, bool updateNormals);
  void FillHoleWithCentreVertex(int hole);
  void FillHole(int hole, bool keepOrphanVertices);

  // New faces take the corner texture indices (UV point set A) of the faces
  // already around their corners; faces earlier in the set serve as sources
  // for later ones.
  void AssignCornerUVs(const std::set<int>& faces);

private:
  // A corner of a hole: its list positions and P, I, N with the faces
  // F(prev) along P-I and F(i) along I-N.
  struct Corner {
    int prev, index, next;
    int p, i, n;
    int facePrev, faceIndex;
  };

  static bool IsWellFormed(const twHole& hole);
  static Corner CornerOf(const twHole& hole, int index);
  // False for a triangle of the three vertices whose corners lie on one
  // line or one point.
  bool HasArea(int a, int b, int c);
  // A live vertex whose first face is set; walks need nothing less.
  bool HasFirstFace(int vertex);
  // The faces around the vertex (the cut's walk without the hole); false
  // when there are none or the fan is broken.
  bool FacesAround(int vertex, std::vector<int>& out);
  // The vertices sharing an edge with the vertex, ascending; empty on a
  // broken fan.
  std::vector<int> AdjacentVertices(int vertex);
  bool HasEdge(int a, int b);
  // The faces on the edge a-b, counted round a's fan (3 when the fan
  // cannot be walked); and whether each side of the loop has exactly one.
  int FacesOnEdge(int a, int b);
  bool SidesHaveOneFace(const std::vector<int>& loop);
  // The same for the two sides p-i and i-n of a corner.
  bool SidesOfCornerHaveOneFace(int p, int i, int n);
  int AddFace(int a, int b, int c);
  void SetNeighbours(int face, int ab, int bc, int ca);
  // The neighbour entry of the face for its edge from -> to.
  void SetEdgeNeighbour(int face, int from, int to, int value);
  void RefreshInteriorMark(int vertex);
  void SetFirstFace(int vertex, int face);
  void PrintRefusal(int vertex, const std::vector<int>& fan);
  bool FillThreeEdges(int hole, std::vector<int>& made);
  bool FillFourEdges(int hole, std::vector<int>& made);
  void RemoveSpike(int hole, bool keepOrphanVertices);
  void FinishFill(const std::vector<int>& made, const std::vector<int>& rim, bool updateNormals);

  twTriMeshImpl& mesh_;
  std::vector<int> scratch_;
};
