#pragma once
// Per-face texture coordinates of a constrained mesh from the texture of
// the mesh it lies on: every corner takes the coordinates of the
// constraining surface at its vertex's surface point (vertex attribute 32),
// shared with any UV point already within a small tolerance, in set B
// (corner attribute 41, UV 474) or set A (40, 352).  Begin binds the
// constraining mesh's texture image to the output; without that mesh the
// walk changes nothing.
//
// A face whose UV edges all stay shorter than the limit keeps its corners.
// One that straddles a texture seam is unfolded from a short edge, so it
// keeps its shape on the texture instead of stretching across it; a quad
// (two faces linked both ways) is judged as one, its corners farthest from
// the texture's border deciding which edge stays.  With no short edge the
// face shrinks onto one of its points.  A corner the surface has no
// coordinates for leaves its face at (0, 0, 0).

#include "twFaceFunc.h"
#include "twVec2.h"

class twDataBaseMgr;
class twPointSet;
struct ConstrainedPoint;

class theCopyPerFaceTextureFunc2 : public twFaceFunc {
public:
  static constexpr float kCornerTolerance = 1e-4f;
  static constexpr float kQuadCornerTolerance = 0.001f;
  static constexpr float kUnfoldedQuadTolerance = 0.01f;

  // limit: the longest UV edge a face keeps as it is.
  theCopyPerFaceTextureFunc2(int cornerAttribute, float limit)
      : cornerAttribute_(cornerAttribute), limitSquared_(limit * limit)
  {
  }

  void Begin() override;
  bool ProcessAll(int value) override;
  void Apply(int face) override;
  void End() override;

private:
  int QuadPartner(int face);
  bool TexCoord(int vertex, twVec2f& uv);
  int LookUp(const twVec2f& uv, float tolerance);
  void Store(int face, int a, int b, int c);
  void TriangleRule(int face);
  void QuadRule(int first, int second);

  int cornerAttribute_;
  float limitSquared_;
  int uvAttribute_ = -1;
  twDataBaseMgr* database_ = nullptr;
  twPointSet* uvSet_ = nullptr;
  const ConstrainedPoint* points_ = nullptr;
  bool quads_ = false;
};
