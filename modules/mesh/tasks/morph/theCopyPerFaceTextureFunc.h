#pragma once
// Per-face texture coordinates of the morphing source from the target's
// texture through the tentacles: the input layer (face attribute 40 over
// UV attribute 352 of the source's first UV point set) or the output layer
// (41 over 474 of the second).  Begin binds the target's texture image to
// the source and its UV attribute; without a target or without tentacles
// the walk changes nothing.  Every corner takes the UV at its vertex's
// tentacle; the face rules are the shared ones of twPerFaceTextureCopy.

#include "twPerFaceTextureCopy.h"

struct ConstrainedPointEx;

class theCopyPerFaceTextureFunc : public twPerFaceTextureCopy {
public:
  theCopyPerFaceTextureFunc(float limit, float limitSquared, int faceAttribute, int zero, int target);

  void Begin() override;
  bool ProcessAll(int value) override;

protected:
  const ConstrainedPoint* SurfacePoint(int vertex) const override;
  // The first of the quad's points that is not point 0 (0 when all are):
  // a shrunk quad then never reads as (0, 0, 0), the mark of a face without
  // coordinates.
  int CollapsedIndex(const int (&index)[4]) const override;

private:
  float limit_;
  int faceAttributeBase_;
  int target_;
  ConstrainedPointEx* tentacles_ = nullptr;
};
