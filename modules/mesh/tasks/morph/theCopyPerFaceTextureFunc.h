#pragma once
// Per-face texture coordinates of the morphing source from the target's
// texture through the tentacles: the input layer (face attribute 40 over
// UV attribute 352 of the source's first UV point set) or the output layer
// (41 over 474 of the second).  Begin binds the target's texture image to
// the source and its UV attribute; without a target or without tentacles
// the walk changes nothing.
//
// Every corner takes the UV of its vertex's tentacle, shared with any UV
// point already within a small tolerance.  Where a face straddles a
// texture seam (a corner farther than the distance limit from the others in
// UV), the stray corners are unfolded from an edge whose UVs stay, so the
// face keeps its shape on the texture instead of stretching across it.  A
// quad (two faces linked both ways) is judged as one: its corners nearest
// the texture's border decide which edge stays.

#include "twFaceFunc.h"
#include "twVec2.h"

struct ConstrainedPointEx;
class twDataBaseMgr;
class twPointMgr;
class twPointSet;

class theCopyPerFaceTextureFunc : public twFaceFunc {
public:
  theCopyPerFaceTextureFunc(float limit, float limitSquared, int faceAttribute, int zero, int target);

  void Begin() override;
  bool ProcessAll(int value) override;
  void Apply(int face) override;

private:
  // The second face of a valid quad whose first face is `face`, else -1.
  int QuadPartner(int face);
  bool TexCoord(int vertex, twVec2f& uv);
  int LookUp(const twVec2f& uv, float tolerance);
  void Store(int face, int a, int b, int c);
  void TriangleRule(int face);
  void QuadRule(int first, int second);

  float limit_;
  float limitSquared_;
  int faceAttributeBase_;
  int faceAttribute_;
  int target_;
  int uvAttribute_ = -1;
  twDataBaseMgr* database_ = nullptr;
  twPointMgr* points_ = nullptr;
  twPointSet* uvSet_ = nullptr;
  ConstrainedPointEx* tentacles_ = nullptr;
  bool quads_ = false;
};
