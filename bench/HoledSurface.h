#pragma once
// The workload of the hole-fill benchmark: a surface whose true shape is
// known exactly, as a triangle soup with holes cut out of it.  No noise:
// the distance of any point to the true surface is a formula (the sphere)
// or a short minimisation (the wavy height field), so that a fill can be
// judged against what was really there.
//
// A hole is cut round a centre on the surface: every face with a vertex
// within a radius of the centre goes, the radius growing until the
// boundary loop has the wanted number of edges.  A boundary vertex with two
// boundary edges leaving it (a pinch) has its faces cut too, and a radius
// whose cut leaves more than one loop (a kept island) is passed over, so
// each hole is one simple loop and the soup stays an oriented manifold
// with boundary, counter-clockwise seen from the side the surface faces.
// The faces cut out are kept as the hole's cap.  Unreferenced vertices are
// dropped; the same arguments give the same soup on every run.

#include "twBox.h"
#include "twVec3.h"

#include <array>
#include <string>
#include <vector>

class HoledSurface {
public:
  using Triangle = std::array<twVec3d, 3>;

  struct Hole {
    int targetEdges = 0;
    int edges = 0;               // boundary edges of the loop cut
    int boundaryVertex = -1;     // a vertex of the loop, in the holed soup
    std::vector<Triangle> cap;   // the faces cut out, as they were
  };

  // A geodesic sphere of radius 100 mm (an icosahedron whose faces are
  // split into a regular grid and pushed onto the sphere): no poles, nearly
  // even faces.  About `faces` faces before the holes.
  static HoledSurface Sphere(int faces, const std::vector<int>& holeEdges);
  // z = A sin(x / lambda) cos(y / mu) over a square grid, about `faces`
  // faces; its outer border is one more boundary loop, never touched by a
  // hole.
  static HoledSurface WavyField(int faces, const std::vector<int>& holeEdges);

  // Distance from p to the true surface, millimetres.
  double DistanceToSurface(const twVec3d& p) const;

  std::string name;
  std::vector<twVec3f> points;            // millimetres
  std::vector<std::array<int, 3>> faces;  // vertex triples of the holed soup
  std::vector<Hole> holes;
  int facesBeforeHoles = 0;
  int borderLoops = 0;                    // loops that are no hole (the field's border)
  double diagonal = 0;                    // of the bounding box of the whole surface
  double meanEdge = 0;                    // of the faces before the holes

private:
  enum class Kind { kSphere, kWavy };
  Kind kind_ = Kind::kSphere;
  double radius_ = 0;                   // the sphere
  double amplitude_ = 0, lambda_ = 0, mu_ = 0;  // the field

  double FieldHeight(double x, double y) const;
  // Cuts the holes round the given centres (points on the surface) and
  // drops the vertices no face uses any more.
  void CutHoles(const std::vector<twVec3d>& centres, const std::vector<int>& holeEdges);
};
