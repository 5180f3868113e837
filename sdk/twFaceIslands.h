#pragma once
// The islands of a face set: faces in use that reach each other through
// shared vertices carry the same island number.  Numbers run from 0 in the
// order of each island's lowest face index; faces not in use have -1.  The
// labels live in the object, so the mesh gets no attribute for them.

#include <vector>

class twTriSet;
class twVertexFaceTable;

class twFaceIslands {
public:
  twFaceIslands() = default;
  explicit twFaceIslands(twTriSet& faces);
  explicit twFaceIslands(const twVertexFaceTable& table);

  int NumIslands() const { return static_cast<int>(sizes_.size()); }
  int NumFaces() const { return static_cast<int>(labels_.size()); }
  // The face's island, -1 for a face not in use.
  int Island(int face) const { return face >= 0 && face < NumFaces() ? labels_[face] : -1; }
  int Size(int island) const { return sizes_[island]; }
  // The faces of the islands with fewer faces than the limit, ascending.
  std::vector<int> FacesOfIslandsBelow(double limit) const;

private:
  std::vector<int> labels_;
  std::vector<int> sizes_;
};
