#pragma once
// The two per-corner UV point sets of a mesh as the subdivision sees them:
// set A (UV attribute 352, face corners in face attribute 40) and set B
// (474, face attribute 41).  A set whose point set or face attribute is
// missing takes no part.

#include "twAttributeTypes.h"
#include "twVec2.h"

class twPointSet;
class twTriMesh;
class twTriSet;

class twSubdivideUVSets {
public:
  static constexpr int kSets = 2;

  void Fetch(twTriMesh* mesh, twTriSet* faces);
  bool Has(int set) const { return points_[set] != nullptr; }
  twPointSet* Points(int set) const { return points_[set]; }
  int FaceAttribute(int set) const { return kFaceAttr[set]; }

  twVec2f UV(int set, int point) const;
  twLong3 Corners(int set, int face) const;
  void SetCorners(int set, int face, const twLong3& corners) const;
  // A new UV point of the set: the blend of the sources.
  int Blend(int set, int count, const int* sources, const float* weights) const;

private:
  static constexpr int kUVAttr[kSets] = {352, 474};
  static constexpr int kFaceAttr[kSets] = {40, 41};
  twPointSet* points_[kSets] = {nullptr, nullptr};
  twTriSet* faces_ = nullptr;
};
