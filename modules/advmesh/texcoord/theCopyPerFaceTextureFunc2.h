#pragma once
// Per-face texture coordinates of a constrained mesh from the texture of
// the mesh it lies on: every corner takes the coordinates of the
// constraining surface at its vertex's surface point (vertex attribute 32),
// shared with any UV point already within a small tolerance, in set B
// (corner attribute 41, UV 474) or set A (40, 352).  Begin binds the
// constraining mesh's texture image to the output; without that mesh the
// walk changes nothing.
// The face rules are the shared ones of twPerFaceTextureCopy; a quad with
// no short edge shrinks onto its first point.

#include "twPerFaceTextureCopy.h"

class theCopyPerFaceTextureFunc2 : public twPerFaceTextureCopy {
public:
  // limit: the longest UV edge a face keeps as it is.
  theCopyPerFaceTextureFunc2(int cornerAttribute, float limit) : twPerFaceTextureCopy(cornerAttribute, limit * limit)
  {
  }

  void Begin() override;
  bool ProcessAll(int value) override;
  void End() override;

protected:
  const ConstrainedPoint* SurfacePoint(int vertex) const override;

private:
  const ConstrainedPoint* points_ = nullptr;
};
