/*
 * Colours each face by the lowest set bit of its 64-bit mask. Begin looks up the mask array and
 * the database manager, and Apply sets a colour only when both exist and the mask is not zero;
 * otherwise the colour already in force carries on to the next face.
 */
#include "theDrawFaceLayerLong64MaskMosiacColorFunc.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMeshDrawArrays.h"
#include "twTriSet.h"

#include <GL/gl.h>

#include <bit>

theDrawFaceLayerLong64MaskMosiacColorFunc::theDrawFaceLayerLong64MaskMosiacColorFunc(int faceAttributeId)
    : faceAttributeId_(faceAttributeId)
{
}

void theDrawFaceLayerLong64MaskMosiacColorFunc::Begin()
{
  // Cleared first, so that a mesh without the attribute does not keep the masks of an earlier one.
  masks_ = nullptr;
  if (faceSet && faceSet->HasAttribute(faceAttributeId_))
    masks_ = reinterpret_cast<const uint64_t*>(faceSet->GetAttributeArrayInt64(faceAttributeId_));
  if (!masks_)
    glColor3ub(255, 255, 255);
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  OpenDrawing(twMeshDrawArrays::Of(vertexSet));
  gl().Begin(GL_TRIANGLES);
}

void theDrawFaceLayerLong64MaskMosiacColorFunc::Apply(int face)
{
  gl().Face(face);
  // The zero test also matters for the bit count, which would be 64 for an empty mask and name no
  // layer.
  if (masks_ && masks_[face] != 0 && database_) {
    // A mask of binary 101000 has three trailing zeros, so the face belongs to layer 3 and bit 5
    // is ignored.
    const float* rgb = database_->GetDefaultColor(std::countr_zero(masks_[face]));
    gl().Color3f(rgb[0], rgb[1], rgb[2]);
  }
  LitCorners(faceSet->GetFaceVertices(face));
}

void theDrawFaceLayerLong64MaskMosiacColorFunc::End()
{
  gl().End();
  CloseDrawing();
}

void theDrawFaceLayerLong64MaskMosiacColorFunc::AddKey(twRenderKey& key)
{
  // The mosaic table is the database manager's; its address names it.
  key.Add(faceAttributeId_).Add(masks_).Add(database_ ? database_->GetDefaultColor(0) : nullptr);
}
