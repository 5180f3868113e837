/*
 * Colours corners by a float attribute of their vertices, turned into RGBA by a fixed ramp. Begin
 * looks the array up, and ProcessAll skips the walk if there is none, so Apply indexes it without
 * a check. The values are used as they stand, with no scaling to the range of the attribute.
 */
#include "theDrawFaceFloatFalseColorFunc.h"

#include "twMeshDrawArrays.h"
#include "twPointSet.h"
#include "twTriSet.h"

#include <GL/gl.h>

#include <cmath>

theDrawFaceFloatFalseColorFunc::theDrawFaceFloatFalseColorFunc(int attributeId, float falseColorValue)
    : attributeId_(attributeId), falseColorValue_(falseColorValue)
{
}

void theDrawFaceFloatFalseColorFunc::Ramp(float v, uint8_t out[4])
{
  // NaN has to be caught first: it fails every comparison, so it would fall through to the last
  // branch and be converted to a byte, which is undefined.
  out[3] = 255;
  // The order of the tests matters at the ends: 1 is red, -1 blue.
  if (v == 0.0f || std::isnan(v)) {
    out[0] = out[1] = out[2] = 255;
  }
  else if (v >= 1.0f) {
    out[0] = 255;
    out[1] = out[2] = 0;
  }
  else if (v <= -1.0f) {
    out[0] = out[1] = 0;
    out[2] = 255;
  }
  else if (v > 0.0f) {
    // Green and blue fade as the value grows: 0.5 gives 127.5, cut to 127, hence 255, 127, 127.
    const auto t = static_cast<uint8_t>((1.0f - v) * 255.0f);
    out[0] = 255;
    out[1] = out[2] = t;
  }
  else {
    // The mirror case: -0.25 gives 191.25, cut to 191, hence 191, 191, 255.
    const auto t = static_cast<uint8_t>((v + 1.0f) * 255.0f);
    out[0] = out[1] = t;
    out[2] = 255;
  }
}

void theDrawFaceFloatFalseColorFunc::Begin()
{
  values_ = vertexSet ? vertexSet->GetAttributeArrayFloat(attributeId_) : nullptr;
  glEnable(GL_COLOR_MATERIAL);
  OpenDrawing(twMeshDrawArrays::Of(vertexSet));
  gl().Begin(GL_TRIANGLES);
}

bool theDrawFaceFloatFalseColorFunc::ProcessAll(int value)
{
  if (!values_)
    return true;
  return twCachedFaceFunc::ProcessAll(value);
}

void theDrawFaceFloatFalseColorFunc::Apply(int face)
{
  gl().Face(face);
  LitCorners(faceSet->GetFaceVertices(face), nullptr, [&](int v) {
    uint8_t rgba[4];
    Ramp(values_[v], rgba);
    gl().Color4ubv(rgba);
  });
}

void theDrawFaceFloatFalseColorFunc::End()
{
  gl().End();
  CloseDrawing();
  glDisable(GL_COLOR_MATERIAL);
}

void theDrawFaceFloatFalseColorFunc::AddKey(twRenderKey& key)
{
  // The false-colour value counts in the key though the ramp ignores it, so two values give
  // different key input for the same picture.
  key.Add(attributeId_).Add(falseColorValue_).Add(values_);
}
