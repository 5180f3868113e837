/*
 * Tests the corners of each face against an ellipse on a plane and colours the face by whether one
 * or more of them lie inside. Begin fills the two tints and opens the drawing, ProcessAll walks
 * the faces only when positions and plane are both present, and End closes with the same transform
 * flag. Apply chooses between a plain face, a flat one with vertex colours and a smooth one tinted
 * per corner.
 */
#include "theDrawColorPlaneFaceInsideOvalFunc.h"

#include "twPlane3f.h"
#include "twPointSet.h"
#include "twTriSet.h"

#include <algorithm>

theDrawColorPlaneFaceInsideOvalFunc::theDrawColorPlaneFaceInsideOvalFunc(int geometrySource, GLenum polygonFace,
                                                                         const twPlane3f* plane)
    : theTriMeshShaderBaseFaceFunc(geometrySource, polygonFace, false, false), plane_(plane)
{
  // Normals per vertex, but no selection colours: the tint is the point.
  smooth_ = true;
}

bool theDrawColorPlaneFaceInsideOvalFunc::Drawable() const { return positions_ && plane_; }

void theDrawColorPlaneFaceInsideOvalFunc::Begin()
{
  SetupColors();
  const float inside[4] = {1, 0, 0, 1}, outside[4] = {0, 0, 1, 1};
  std::copy(inside, inside + 4, insideColor_);
  std::copy(outside, outside + 4, outsideColor_);
  BeginFaces(applyTransform_);
}

bool theDrawColorPlaneFaceInsideOvalFunc::ProcessAll(int value)
{
  // Returning true without the base walk keeps Apply from running, so Apply can use the positions
  // and the plane unchecked.
  if (!Drawable())
    return true;
  return theTriMeshShaderBaseFaceFunc::ProcessAll(value);
}

void theDrawColorPlaneFaceInsideOvalFunc::Apply(int face)
{
  gl().Face(face);
  const int* v = faceSet->GetFaceVertices(face);
  insideCount_ = 0;
  for (int k = 0; k < 3; ++k) {
    // Widening the index before multiplying keeps the offset from overflowing int on large meshes.
    const float* p = positions_ + 3 * static_cast<size_t>(v[k]);
    inside_[k] = plane_->InsideEllipse(twVec3f(p[0], p[1], p[2]));
    insideCount_ += inside_[k];
  }
  gl().Color4fv(insideCount_ > 0 ? insideColor_ : outsideColor_);
  // Without vertex colours the face colour just set is the whole tint.
  if (!vertexColors_) {
    Plain(face, true);
    return;
  }
  if (!smooth_) {
    VertexColorFlat(face);
    return;
  }
  Corners<true>(face, v, [&](int k) {
    uint8_t rgba[4];
    // The tint is written into a copy, so the mesh's own colours stay as they are. A corner of 10,
    // 20, 30 becomes 255, 20, 30 on an inside face and 10, 20, 255 on an outside one.
    std::copy_n(vertexColors_ + 4 * static_cast<size_t>(v[k]), 4, rgba);
    rgba[insideCount_ > 0 ? 0 : 2] = 255;
    gl().Color4ubv(rgba);
  });
}

void theDrawColorPlaneFaceInsideOvalFunc::End() { EndFaces(applyTransform_); }

void theDrawColorPlaneFaceInsideOvalFunc::AddKey(twRenderKey& key)
{
  theTriMeshShaderBaseFaceFunc::AddKey(key);
  key.AddBytes(insideColor_, sizeof insideColor_).AddBytes(outsideColor_, sizeof outsideColor_).Add(applyTransform_);
  // Everything the ellipse test reads of the plane.
  if (plane_) {
    key.Add(plane_->origin).Add(plane_->uAxis).Add(plane_->vAxis);
    key.Add(plane_->umin).Add(plane_->umax).Add(plane_->vmin).Add(plane_->vmax);
  }
}
