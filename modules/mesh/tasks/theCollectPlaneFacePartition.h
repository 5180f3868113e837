#pragma once
// Sorts the walked faces by the positive marks of their corners into three
// lists per mesh: wholly positive, wholly negative, and crossing the plane
// with at least one corner inside the plane's rectangle.  A crossing face
// with no corner inside the rectangle goes into no list, which keeps the
// cut local to the rectangle, measured where the mesh's placement puts the
// corners.

#include "twFaceFunc.h"
#include "twPlane3f.h"

#include <map>
#include <vector>

class twPointSet;

class theCollectPlaneFacePartition : public twFaceFunc {
public:
  // Mesh index to its faces in ascending face order; a lookup inserts an
  // empty list.
  using FaceListMap = std::map<int, std::vector<int>>;

  theCollectPlaneFacePartition() = default;
  theCollectPlaneFacePartition(const twPlane3f& cutPlane, FaceListMap* crossing, FaceListMap* positive,
                               FaceListMap* negative);

  // +1 per positive face, +2 per crossing face; kept for inspection only.
  int counter = 0;
  int meshIndex = -1;
  twPointSet* meshVertices = nullptr;
  twPlane3f plane;
  FaceListMap* crossingLists = nullptr;
  FaceListMap* positiveLists = nullptr;
  FaceListMap* negativeLists = nullptr;

  void Begin() override;
  void Apply(int face) override;

private:
  twPlane3f meshPlane;
};
