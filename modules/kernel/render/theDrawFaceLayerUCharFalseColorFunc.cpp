/*
 * Shows one byte per vertex as a grey level. Begin resolves base and layer to a byte array, or
 * sets white once if there is none, and Apply then sets a colour per corner only when the array
 * exists.
 */
#include "theDrawFaceLayerUCharFalseColorFunc.h"

#include "twMeshDrawArrays.h"
#include "twPointSet.h"
#include "twTriSet.h"

#include <GL/gl.h>

theDrawFaceLayerUCharFalseColorFunc::theDrawFaceLayerUCharFalseColorFunc(int baseAttributeId, int layer,
                                                                         float falseColorValue)
    : baseAttributeId_(baseAttributeId), layer_(layer), falseColorValue_(falseColorValue)
{
}

void theDrawFaceLayerUCharFalseColorFunc::Begin()
{
  // Cleared first, so that a layer out of range cannot leave the array of an earlier run in use.
  bytes_ = nullptr;
  if (vertexSet && layer_ >= 0 && layer_ < kLayers)
    bytes_ = vertexSet->GetAttributeArrayUChar(baseAttributeId_ + layer_);
  if (!bytes_)
    glColor3ub(255, 255, 255);
  OpenDrawing(twMeshDrawArrays::Of(vertexSet));
  gl().Begin(GL_TRIANGLES);
}

void theDrawFaceLayerUCharFalseColorFunc::Apply(int face)
{
  gl().Face(face);
  LitCorners(faceSet->GetFaceVertices(face), nullptr, [&](int v) {
    if (bytes_) {
      // The byte goes into red, green and blue alike, with alpha full: 0 is black and 255 white.
      const uint8_t grey[4] = {bytes_[v], bytes_[v], bytes_[v], 255};
      gl().Color4ubv(grey);
    }
  });
}

void theDrawFaceLayerUCharFalseColorFunc::End()
{
  gl().End();
  CloseDrawing();
}

void theDrawFaceLayerUCharFalseColorFunc::AddKey(twRenderKey& key)
{
  key.Add(baseAttributeId_).Add(layer_).Add(falseColorValue_).Add(bytes_);
}
