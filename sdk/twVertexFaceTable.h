#pragma once
// The faces around every vertex, built once per request from the face
// triples of a face set.  Floods, ring growth and island searches read it
// instead of the mesh's fan queries: those fail on a broken fan and then
// schedule a repair that compacts the mesh while a request still holds its
// face indices.  Faces that are not in use are left out.

#include <array>
#include <span>
#include <vector>

class twTriSet;

class twVertexFaceTable {
public:
  twVertexFaceTable() = default;
  explicit twVertexFaceTable(twTriSet& faces) { Build(faces); }

  void Build(twTriSet& faces);

  int NumFaces() const { return static_cast<int>(corners_.size()); }
  int NumVertices() const { return static_cast<int>(offsets_.size()) - 1; }
  bool IsFaceUsed(int face) const { return face >= 0 && face < NumFaces() && corners_[face][0] >= 0; }
  // The three corners of a face in use.
  const std::array<int, 3>& Corners(int face) const { return corners_[face]; }
  // The faces in use around the vertex, in index order (empty for a vertex
  // outside the table).
  std::span<const int> Faces(int vertex) const;
  // True when the faces around the vertex close into one ring: every edge
  // at the vertex has exactly two of them and they are one cycle.  False on
  // a boundary, a broken fan and a vertex without faces.
  bool IsClosedFan(int vertex) const;

private:
  std::vector<std::array<int, 3>> corners_;
  std::vector<int> offsets_{0};
  std::vector<int> faces_;
};
