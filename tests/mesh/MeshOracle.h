#pragma once
// The geometric oracle of the mesh tool tests: which vertices and faces a
// screen gesture must take, worked out from the meshes and the active
// camera alone, never from the selection task.
//
// Points are projected with the active camera's window transform (the
// matrix the selection task uses) and turned into window pixels with y
// downwards, as the tests send the pointer.  An element whose fate a pixel
// of rounding could change is left out of both the expected and the
// compared sets: a vertex within 1.5 px of the shape's edge, or within
// 1.5 px of the outline of the mesh seen from the eye (a silhouette edge,
// between a face turned to the eye and one turned away, or a border edge),
// or next to a face seen edge-on.
//
// "Visible" gestures take the surface that can be reached from a visible
// vertex inside the shape by mesh edges whose ends are both inside;
// "through" gestures take every vertex inside.  A face is expected when one
// of its corners is, and expected to stay out when all its corners are.
// Visible gestures also take the faces the picture shows inside the shape
// (a brush the face under its centre): a face turned to the eye that
// reaches into the shape without a corner inside is left out of both sets,
// and the face under a disc's centre is expected.
//
// Build the oracle after the frame the gesture acts on has been drawn; it
// reads the camera when it is made.

#include "twMat4.h"
#include "twVec2.h"
#include "twVec3.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

class twApp;
class twTriMesh;

class MeshOracle {
public:
  // A gesture's outline in window pixels (y downwards).
  struct Shape {
    enum class Kind { Rectangle, Polygon, Disc };
    Kind kind = Kind::Rectangle;
    std::vector<twVec2d> points;  // two corners; the polygon's corners; the centre
    double radius = 0.0;

    static Shape Rectangle(twVec2d a, twVec2d b) { return {Kind::Rectangle, {a, b}, 0.0}; }
    static Shape Polygon(std::vector<twVec2d> corners) { return {Kind::Polygon, std::move(corners), 0.0}; }
    static Shape Disc(twVec2d centre, double radius) { return {Kind::Disc, {centre}, radius}; }
    bool Contains(twVec2d p) const;
    // Distance from p to the shape's edge.
    double EdgeDistance(twVec2d p) const;
  };

  // Certain elements only; the rest is left out.
  struct Expected {
    std::set<int> in, out;
  };

  explicit MeshOracle(twApp* app);

  // Window pixel of a scene point (y downwards), from the camera's window
  // transform.
  twVec2d Window(const twVec3d& p) const;
  // The same in the kernel's screen space (y upwards), as the selection
  // task sees it.
  twVec2d Screen(const twVec3d& p) const;
  // The ray through a window pixel.
  bool Ray(twVec2d window, twVec3d& origin, twVec3d& direction) const;
  // Nearest hit of the ray through the pixel on any mesh; the mesh and
  // face hit when asked.
  std::optional<twVec3d> Hit(twVec2d window, int* meshIndex = nullptr, int* face = nullptr) const;

  std::vector<int> MeshIndices() const;
  twTriMesh* Mesh(int meshIndex) const;
  twVec3d Vertex(int meshIndex, int vertex) const;

  // Front-facing, not hidden behind any face of any mesh, on screen.
  bool Visible(int meshIndex, int vertex) const;
  // Within 1.5 px of the outline seen from the eye (see above).
  bool NearOutline(int meshIndex, int vertex) const;

  Expected Vertices(int meshIndex, const Shape& shape, bool visibleOnly) const;
  Expected Faces(int meshIndex, const Shape& shape, bool visibleOnly) const;
  // Meshes with a certainly visible vertex inside the shape (in) / with no
  // vertex inside or near it (out).
  Expected Meshes(const Shape& shape) const;

  std::set<int> SelectedFaces(int meshIndex) const;
  std::set<int> SelectedVertices(int meshIndex) const;
  std::set<int> SelectedMeshes() const;

  // Every expected element is in `actual`, none of the excluded ones is;
  // fails too when nothing at all was expected either way.
  static ::testing::AssertionResult Matches(const Expected& expected, const std::set<int>& actual);

  // The margin of uncertainty, in pixels.
  static constexpr double kMargin = 1.5;

private:
  struct MeshData {
    twTriMesh* mesh = nullptr;
    std::vector<twVec3d> points;     // by vertex index (unused ones stay 0)
    std::vector<bool> used;          // vertices
    std::vector<std::array<int, 3>> faces;
    std::vector<bool> faceUsed;
    std::vector<std::vector<int>> neighbours;  // vertex -> vertices by edges
    std::vector<std::vector<int>> vertexFaces;
    // Filled on first use: the outline edges in window pixels and the
    // faces seen edge-on.
    bool outlineReady = false;
    std::vector<std::pair<twVec2d, twVec2d>> outline;
    std::vector<bool> edgeOn;
  };
  const MeshData& Data(int meshIndex) const;
  const MeshData& WithOutline(int meshIndex) const;
  bool FacesEye(const MeshData& d, int face) const;
  bool EdgeOn(const MeshData& d, int face) const;
  bool Overlaps(const MeshData& d, int face, const Shape& shape) const;
  bool Occluded(const twVec3d& p, int meshIndex, int vertex) const;
  // Per vertex: 2 certainly in, 0 certainly out, 1 unsure.
  std::vector<int> Classify(int meshIndex, const Shape& shape, bool visibleOnly) const;

  twApp* app_;
  twMat4d window_;
  int width_ = 0, height_ = 0;
  mutable std::map<int, MeshData> meshes_;
};

// What a selection certainly holds after an added one of `b`, and after
// the elements of `b` were taken away from it: certain only where both
// parts are.
inline MeshOracle::Expected Added(const MeshOracle::Expected& a, const MeshOracle::Expected& b)
{
  MeshOracle::Expected e;
  e.in = a.in;
  e.in.insert(b.in.begin(), b.in.end());
  for (const int x : a.out)
    if (b.out.count(x))
      e.out.insert(x);
  return e;
}

inline MeshOracle::Expected Removed(const MeshOracle::Expected& a, const MeshOracle::Expected& b)
{
  MeshOracle::Expected e;
  for (const int x : a.in)
    if (b.out.count(x))
      e.in.insert(x);
  e.out = a.out;
  e.out.insert(b.in.begin(), b.in.end());
  return e;
}
