/*
 * Colours corners by their vertex normals, or a selected face by the highlight colour. Nothing is
 * fetched in Begin: Apply reads normals and selection from the mesh sets directly.
 */
#include "theDrawFaceNormalColorFunc.h"

#include "twMeshDrawArrays.h"
#include "twPointSet.h"
#include "twTriSet.h"

#include <GL/gl.h>

theDrawFaceNormalColorFunc::theDrawFaceNormalColorFunc(bool highlightSelection, const uint8_t highlight[4])
    : highlightSelection_(highlightSelection)
{
  // A null pointer keeps the member's default, opaque red.
  if (highlight)
    for (int i = 0; i < 4; ++i)
      highlight_[i] = highlight[i];
}

void theDrawFaceNormalColorFunc::Begin()
{
  glEnable(GL_COLOR_MATERIAL);
  OpenDrawing(twMeshDrawArrays::Of(vertexSet));
  gl().Begin(GL_TRIANGLES);
}

void theDrawFaceNormalColorFunc::Apply(int face)
{
  gl().Face(face);
  const bool highlighted = highlightSelection_ && faceSet->IsElementSelected(face);
  LitCorners(faceSet->GetFaceVertices(face), highlighted ? highlight_ : nullptr, [&](int v) {
    const twVec3f n = vertexSet->GetNormal(v, 0);
    // A normal of 0, 0, 1 becomes 0.5, 0.5, 1, and a component of -1 becomes 0.
    gl().Color3f((n.x + 1.0f) * 0.5f, (n.y + 1.0f) * 0.5f, (n.z + 1.0f) * 0.5f);
  });
}

void theDrawFaceNormalColorFunc::End()
{
  gl().End();
  CloseDrawing();
  glDisable(GL_COLOR_MATERIAL);
}

void theDrawFaceNormalColorFunc::AddKey(twRenderKey& key) { key.Add(highlightSelection_).AddBytes(highlight_, 4); }
