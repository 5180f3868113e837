#pragma once
// The faces of a mesh as lit, filled triangles in the colour mode that the
// base prepared per mesh: Begin runs the normal colour set-up, Apply the
// base's emitter choice, End closes the triangles and undoes the set-up.
// Derived functors that only prepare their colours another way override
// Begin (theDrawAlignmentFilledFaceFunc).

#include "theTriMeshShaderBaseFaceFunc.h"

class theDrawFilledFaceFunc : public theTriMeshShaderBaseFaceFunc {
public:
  theDrawFilledFaceFunc(int geometrySource, GLenum polygonFace, bool applyTransform, bool smooth,
                        bool showSelection);
  // As the base is built; the object transform is applied.
  theDrawFilledFaceFunc(int geometrySource, GLenum polygonFace, bool smooth, bool showSelection);

  // Whether the mesh's transform for the geometry source is pushed around
  // the faces.
  void SetApplyTransform(bool on) { applyTransform_ = on; }

  void Begin() override;
  void Apply(int face) override;
  // The walk skips the faces when there is nothing to draw them from.
  bool ProcessAll(int value) override;
  void End() override;

protected:
  void AddKey(twRenderKey& key) override;

  bool applyTransform_;
};
