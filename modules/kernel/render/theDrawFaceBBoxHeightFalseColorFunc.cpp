/*
 * Maps each corner's coordinate along one axis to an entry of a false-colour table. Begin derives
 * minimum and scale from the mesh's bounding box and fetches the positions and the table; Apply
 * reads all four for each corner, so Begin has to run first. End undoes the GL state that Begin
 * set.
 */
#include "theDrawFaceBBoxHeightFalseColorFunc.h"

#include "twApp.h"
#include "twBox.h"
#include "twColorTable.h"
#include "twMeshDrawArrays.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <GL/gl.h>

theDrawFaceBBoxHeightFalseColorFunc::theDrawFaceBBoxHeightFalseColorFunc(int axis, bool highlightSelection)
    : axis_(axis < 0 || axis > 2 ? 2 : axis), highlightSelection_(highlightSelection)
{
}

void theDrawFaceBBoxHeightFalseColorFunc::Begin()
{
  twBox3f box;
  if (mesh)
    mesh->GetBoundingBox(box, 0);
  minimum_ = box.min[axis_];
  // For a box from 10 to 20 the scale is 409.5, so a vertex at 15 gives 2047.5, the middle of the
  // table.
  maximum_ = box.max[axis_];
  // A flat (or empty) box has no height to spread over the table: every
  // corner takes entry 0 instead of an infinite scale.
  scale_ = maximum_ > minimum_ ? 4095.0f / (maximum_ - minimum_) : 0.0f;
  table_ = app ? app->GetColorLUT(twColorTable::kRGBFalseColor) : nullptr;
  const twGLVertexArrays arrays = twMeshDrawArrays::Of(vertexSet);
  positions_ = arrays.positions;
  glEnable(GL_COLOR_MATERIAL);
  OpenDrawing(arrays);
  gl().Begin(GL_TRIANGLES);
}

void theDrawFaceBBoxHeightFalseColorFunc::Apply(int face)
{
  gl().Face(face);
  // A selected face passes the highlight colour to LitCorners; other faces pass null and are
  // coloured by the callback.
  const bool highlighted = highlightSelection_ && faceSet->IsElementSelected(face);
  LitCorners(faceSet->GetFaceVertices(face), highlighted ? highlight_ : nullptr, [&](int v) {
    const float height = positions_[3 * v + axis_];
    const float* rgb = twColorTable::Entry(table_, twColorTable::Index((height - minimum_) * scale_));
    gl().Color3f(rgb[0], rgb[1], rgb[2]);
  });
}

void theDrawFaceBBoxHeightFalseColorFunc::End()
{
  gl().End();
  CloseDrawing();
  glDisable(GL_COLOR_MATERIAL);
}

void theDrawFaceBBoxHeightFalseColorFunc::AddKey(twRenderKey& key)
{
  // The maximum needs no place of its own, since minimum and scale already fix the colour of every
  // height.
  key.Add(axis_).Add(highlightSelection_).AddBytes(highlight_, 4).Add(minimum_).Add(scale_).Add(positions_).Add(table_);
}
