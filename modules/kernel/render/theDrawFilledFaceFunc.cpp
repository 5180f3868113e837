/*
 * Leaves the drawing to the base class and adds the choice of whether the mesh's transform is
 * applied. The flag must not change between Begin and End, since both hand it to the base to pair
 * the set-up with its undoing.
 */
#include "theDrawFilledFaceFunc.h"

#include "twRenderKey.h"

theDrawFilledFaceFunc::theDrawFilledFaceFunc(int geometrySource, GLenum polygonFace, bool applyTransform,
                                             bool smooth, bool showSelection)
    : theTriMeshShaderBaseFaceFunc(geometrySource, polygonFace, smooth, showSelection),
      applyTransform_(applyTransform)
{
}

theDrawFilledFaceFunc::theDrawFilledFaceFunc(int geometrySource, GLenum polygonFace, bool smooth, bool showSelection)
    : theDrawFilledFaceFunc(geometrySource, polygonFace, true, smooth, showSelection)
{
}

void theDrawFilledFaceFunc::Begin()
{
  SetupColors();
  BeginFaces(applyTransform_);
}

void theDrawFilledFaceFunc::Apply(int face)
{
  gl().Face(face);
  EmitFilledFace(face);
}

bool theDrawFilledFaceFunc::ProcessAll(int value)
{
  // Returns before the base walk, so Apply is not reached for a mesh without geometry.
  if (!HasGeometry())
    return true;
  return theTriMeshShaderBaseFaceFunc::ProcessAll(value);
}

void theDrawFilledFaceFunc::End() { EndFaces(applyTransform_); }

void theDrawFilledFaceFunc::AddKey(twRenderKey& key)
{
  theTriMeshShaderBaseFaceFunc::AddKey(key);
  key.Add(applyTransform_);
}
