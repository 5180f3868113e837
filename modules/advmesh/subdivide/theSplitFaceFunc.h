#pragma once
// Replaces each face it is given by the smaller faces that use the points
// the run inserted on its edges (the edge-point table), keeping the face's
// orientation, its corner UVs per UV point set and the quad pairing:
// triangles and quads (two triangles sharing their edge from corner 2 to
// corner 0) each have their own cases.  Diagonal points that no quad case
// used are deleted when the walk ends.

#include "twEdgePointTable.h"
#include "twFaceFunc.h"
#include "twSubdivideUVSets.h"

#include <vector>

class twSubdividePlacement;

class theSplitFaceFunc : public twFaceFunc {
public:
  theSplitFaceFunc(twEdgePointTable* table, bool smooth) : table_(table), smooth_(smooth), smoothAsked_(smooth) {}

  void Begin() override;
  void Apply(int face) override;
  void End() override;

private:
  // A corner of a face being written: a vertex of the source triangle, the
  // point on one of its edges (a, b), or the centre point.
  struct Corner {
    enum Kind { kVertex, kEdge, kCentre } kind = kVertex;
    int vertex = -1;
    int source = 0;  // which source triangle (0 or 1) it belongs to
    int a = -1, b = -1;
  };
  // A source triangle as it was before anything was rewritten.
  struct Source {
    int face = -1;
    int v[3] = {-1, -1, -1};
    twLong3 uv[twSubdivideUVSets::kSets];
  };

  Source Snapshot(int face) const;
  int PointOn(int a, int b) const;
  Corner V(int source, int vertex) const;
  Corner E(int source, int a, int b) const;
  Corner C() const;
  // Writes the face (a new one when face < 0) and answers its index.
  int Emit(int face, const Corner& c0, const Corner& c1, const Corner& c2);
  int UVOf(int set, const Corner& c) const;
  void Partners(int first, int second);

  void SplitTriangle(int face);
  void SplitQuad(int a, int b);
  void MakeCentre(const Source& s);
  void MoveDiagonalPointToCentre(int d, const int corners[4]);

  twEdgePointTable* table_;
  bool smooth_;
  const bool smoothAsked_;
  bool hasQuads_ = false;
  std::vector<char> handled_;
  std::vector<int> extra_;
  twSubdivideUVSets uvSets_;
  Source sources_[2];
  int centre_ = -1;
  int centreUV_[twSubdivideUVSets::kSets] = {-1, -1};
};
