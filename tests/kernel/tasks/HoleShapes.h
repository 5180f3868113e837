#pragma once
// Meshes with holes for the hole fill tests, as shapes that either kernel
// (the plain host or the stand-in) writes into a mesh of its own.  Vertex
// ids are the shapes' point positions: the topology build of a fresh mesh
// keeps them.

#include "MeshFixture.h"

#include <array>
#include <map>
#include <set>

class twTriMesh;

namespace hole_shapes {

// A cell of a cube's top face to cut away: (i, j) and which triangle (0 the
// lower one (i, j), (i+1, j), (i+1, j+1); 1 the upper one).
using Cut = std::array<int, 3>;

// Both triangles of the cells i0 .. i1 of row j.
std::set<Cut> Cells(int i0, int i1, int j);

// A closed k x k x k cube of unit cells, faces pointing out, with the given
// triangles of its top face (z = k) cut away.
struct CutCube {
  MeshShape shape;
  std::map<std::array<int, 3>, int> index;
  int k = 0;

  int TopVertex(int x, int y) const { return index.at({x, y, k}); }
};
CutCube MakeCutCube(int k, const std::set<Cut>& cuts);

// A flat annulus: an inner twelve-gon of radius 1 (vertices 0 .. 11, corners
// of 150 degrees) and an outer one of radius 2 (12 .. 23), joined by a ring
// of faces pointing up.
MeshShape Annulus();

// A sliver hole whose corners L0 .. Ln-1 lie on one line, at (i, 0): above
// it the face L0 Ln-1 P4, below it the faces Li P1 Li+1, and a ring of
// faces around out to the hexagon P0 .. P5, which is the mesh's outer hole.
// Vertices L0 .. Ln-1 first, then P0 .. P5.
MeshShape Sliver(int corners);

// A flat 4 x 4 grid of unit cells in z = 0, faces up, without cell (1, 1),
// and cracked from that cell's corner (2, 2) up to (2, 3): the faces left of
// the crack use a vertex of their own at (2, 2), so the loop around the
// cell runs up the crack and back, touching itself at (2, 2).  Vertex 6 is
// (1, 1) on that loop; the grid's outline is the other hole.
MeshShape CrackedGrid();

// Up to four open pieces side by side, as the frames of a scan lie in one
// mesh: each a bumpy grid of 0.1 cells turned out of the axes' planes,
// with triangles missing at random (the seed decides), so that their rims
// pinch, run back along themselves, touch themselves and cut off tiny
// pieces of a face or two.
MeshShape RaggedPieces(unsigned seed);

// A ragged piece of a 0.1 grid with a second layer welded onto its
// vertices, as overlapping frames joined where their points meet: the
// edge 2-4 carries three faces (its vertices are 0 .. 11).
MeshShape WeldedPatch();

// What no fill may leave behind, counted over the live faces by vertex
// index: faces without area (a corner repeated, two corners at one place,
// or the three on one line), faces with the corners of another, and edges
// of three or more faces.
struct FaceFaults {
  int flat = 0;
  int doubled = 0;
  int overfullEdges = 0;
};
FaceFaults CountFaceFaults(twTriMesh& mesh);

// The hole whose boundary passes through the vertex, 0 when none does.
int HoleAt(twTriMesh* mesh, int vertex);

}  // namespace hole_shapes
