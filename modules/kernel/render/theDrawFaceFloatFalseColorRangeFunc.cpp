/*
 * Colours corners by a float attribute, looked up in a false-colour table over a range taken from
 * the attribute's own parameters. Begin works out the lower end and the scale, and Apply turns
 * each value into a table index with them. Without the attribute Apply still draws the faces, in
 * one fixed colour.
 */
#include "theDrawFaceFloatFalseColorRangeFunc.h"

#include "twApp.h"
#include "twColorTable.h"
#include "twMeshDrawArrays.h"
#include "twPointSet.h"
#include "twTriSet.h"

#include <GL/gl.h>

theDrawFaceFloatFalseColorRangeFunc::theDrawFaceFloatFalseColorRangeFunc(int attributeId)
    : attributeId_(attributeId)
{
}

void theDrawFaceFloatFalseColorRangeFunc::Begin()
{
  values_ = vertexSet ? vertexSet->GetAttributeArrayFloat(attributeId_) : nullptr;
  // These defaults spread values from 0 to 1 over the table. They are set anew on each Begin so
  // that no range is left from an earlier mesh.
  lower_ = 0.0f;
  scale_ = 4095.0f;
  if (values_) {
    const float mean = vertexSet->GetAttributeParamFloat(attributeId_, 4);
    const float spread = vertexSet->GetAttributeParamFloat(attributeId_, 5);
    const float lower = mean - 3.0f * spread, upper = mean + 3.0f * spread;
    // A range without spread (or not a number) keeps lower 0 and scale
    // 4095 rather than dividing by zero.
    if (upper > lower) {
      lower_ = lower;
      // With mean 10 and spread 2 the range is 4 to 16 and the scale 341.25, so the mean itself
      // lands at 2047.5, mid-table.
      scale_ = 4095.0f / (upper - lower);
    }
  }
  table_ = app ? app->GetColorLUT(twColorTable::kRGBFalseColor) : nullptr;
  glEnable(GL_COLOR_MATERIAL);
  OpenDrawing(twMeshDrawArrays::Of(vertexSet));
  gl().Begin(GL_TRIANGLES);
}

void theDrawFaceFloatFalseColorRangeFunc::Apply(int face)
{
  gl().Face(face);
  // One colour for the whole face is enough here, because the corner callback then sets none.
  if (!values_)
    gl().Color3f(1.0f, 1.0f, 1.0f);
  LitCorners(faceSet->GetFaceVertices(face), nullptr, [&](int v) {
    if (values_) {
      const float* rgb = twColorTable::Entry(table_, twColorTable::Index((values_[v] - lower_) * scale_));
      gl().Color3f(rgb[0], rgb[1], rgb[2]);
    }
  });
}

void theDrawFaceFloatFalseColorRangeFunc::End()
{
  gl().End();
  CloseDrawing();
  glDisable(GL_COLOR_MATERIAL);
}

void theDrawFaceFloatFalseColorRangeFunc::AddKey(twRenderKey& key)
{
  // The range is keyed next to the array, so changed parameters alter the key even if the array
  // pointer stays the same.
  key.Add(attributeId_).Add(values_).Add(lower_).Add(scale_).Add(table_);
}
