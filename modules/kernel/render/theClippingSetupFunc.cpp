#include "theClippingSetupFunc.h"

#include "twPointSet.h"
#include "twPolygonClip.h"
#include "twTriSet.h"

theClippingSetupFunc::theClippingSetupFunc(int geometrySource, GLenum polygonFace, bool mirror)
    : theTriMeshShaderBaseFaceFunc(geometrySource, polygonFace, true, false), mirror_(mirror)
{
}

bool theClippingSetupFunc::Drawable() const
{
  // Sources 5 and 6 leave the positions null: a UV layout has no side of
  // a 3-D plane.
  return positions_ && HasPlane();
}

void theClippingSetupFunc::Begin()
{
  SetupColors();
  // Only a texture with coordinates: the reflection coordinates of a
  // bound texture without them are not sent here.
  if (textureBound_ && texCoords_)
    glEnable(GL_TEXTURE_2D);
  else
    glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glMultMatrixf(objectTransform_);
  // Nothing here follows the camera (no reflection coordinates are sent),
  // so the drawing may be kept whatever the colour mode.
  OpenDrawing(VertexArrays(), Drawable());
  gl().Begin(GL_TRIANGLES);
}

bool theClippingSetupFunc::ProcessAll(int value)
{
  if (!Drawable())
    return true;
  return theTriMeshShaderBaseFaceFunc::ProcessAll(value);
}

void theClippingSetupFunc::End() { EndFaces(true); }

void theClippingSetupFunc::AddKey(twRenderKey& key)
{
  theTriMeshShaderBaseFaceFunc::AddKey(key);
  key.Add(mirror_);
}

twVec3f theClippingSetupFunc::Position(int vertex) const
{
  const float* p = positions_ + 3 * static_cast<size_t>(vertex);
  return {p[0], p[1], p[2]};
}

void theClippingSetupFunc::Apply(int face)
{
  gl().Face(face);
  faceCorners_ = faceSet->GetFaceVertices(face);
  retainedCount_ = 0;
  for (int k = 0; k < 3; ++k) {
    retained_[k] = Retained(Position(faceCorners_[k]));
    retainedCount_ += retained_[k];
  }
  if (retainedCount_ == 0)
    return;
  if (retainedCount_ == 3) {
    // Face colours and colour indices are left out, and a texture without
    // coordinates counts as none: the mirror image could carry neither.
    EmitFilledFace(face, false, false);
    if (mirror_)
      EmitMirroredFace(face);
    return;
  }
  EmitCutFace();
}

twVec3f theClippingSetupFunc::CurrentFaceNormal() const
{
  const twVec3f p0 = Position(faceCorners_[0]), p1 = Position(faceCorners_[1]), p2 = Position(faceCorners_[2]);
  return (p2 - p1).Cross(p0 - p1).Normalized();
}

void theClippingSetupFunc::EmitMirroredFace(int face)
{
  const bool texturedCorners = MirrorCarriesTexture() && textureBound_ && texCoords_ && cornerUVIndex_;
  // The normals the whole face was drawn with, mirrored: its vertex
  // normals, or its face normal when the vertices have none.
  const twVec3f faceNormal = hasNormals_ ? twVec3f() : MirrorVector(CurrentFaceNormal());
  for (const int k : {1, 0, 2}) {
    const int v = faceCorners_[k];
    if (texturedCorners) {
      const twVec2f uv = UVAt(cornerUVIndex_[3 * static_cast<size_t>(face) + k]);
      gl().TexCoord2f(uv.x, uv.y);
      if (vertexColors_)
        gl().ColorAt(v);
    }
    const twVec3f normal = hasNormals_ ? MirrorVector(vertexSet->GetNormal(v, normalKind_)) : faceNormal;
    EmitCorner(MirrorPoint(Position(v)), normal);
  }
}

void theClippingSetupFunc::EmitCutFace()
{
  // The lone corner is alone on its side: the kept one of one, or the
  // dropped one of three.  Walking on from it keeps the face's winding.
  const bool loneRetained = retainedCount_ == 1;
  const int lone = LoneCorner(retained_, retainedCount_);
  const int va = faceCorners_[lone], vb = faceCorners_[(lone + 1) % 3], vc = faceCorners_[(lone + 2) % 3];
  // Corners carry the normals of the vertex positions whatever the
  // geometry source; without those, the face's own normal.
  const bool vertexNormals = vertexSet->HasNormals(0);
  const twVec3f faceNormal = vertexNormals ? twVec3f() : CurrentFaceNormal();
  auto corner = [&](int v) { return Corner{Position(v), vertexNormals ? vertexSet->GetNormal(v, 0) : faceNormal}; };
  const Corner a = corner(va), b = corner(vb), c = corner(vc);
  Corner cutB, cutC;
  Cut(a.position, b.position, c.position, cutB.position, cutC.position, a.normal, b.normal, c.normal, cutB.normal,
      cutC.normal);

  if (loneRetained) {
    EmitTriangle(a, cutB, cutC);
    if (mirror_)
      EmitMirroredTriangle(a, cutB, cutC);
    return;
  }
  EmitTriangle(cutB, b, c);
  EmitTriangle(cutB, c, cutC);
  if (mirror_) {
    EmitMirroredTriangle(cutB, b, c);
    EmitMirroredTriangle(cutB, c, cutC);
  }
}

void theClippingSetupFunc::EmitCorner(const twVec3f& position, const twVec3f& normal)
{
  gl().Normal3fv(&normal.x);
  gl().Vertex3fv(&position.x);
}

void theClippingSetupFunc::EmitTriangle(const Corner& a, const Corner& b, const Corner& c)
{
  for (const Corner* corner : {&a, &b, &c})
    EmitCorner(corner->position, corner->normal);
}

void theClippingSetupFunc::EmitMirroredTriangle(const Corner& a, const Corner& b, const Corner& c)
{
  for (const Corner* corner : {&b, &a, &c})
    EmitCorner(MirrorPoint(corner->position), MirrorVector(corner->normal));
}
