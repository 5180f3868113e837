/*
 * Colours each face by how many texture layers its corners touch and whether the current layer is
 * among them. Begin collects the in-layer byte arrays of the vertex set in a map, and reads the
 * current layer and the database manager. Apply goes through that map for every face, so its cost
 * grows with the number of layers present. ProcessAll skips the walk when there are no positions.
 */
#include "theDrawFaceInputLayerOpacityMosiacColorFunc.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMeshDrawArrays.h"
#include "twPointSet.h"
#include "twTriSet.h"
#include "twViewFlags.h"

#include <GL/gl.h>

namespace {

constexpr int kFirstUVLayer = 352;
// Layer k has its in-layer bytes at 413 + k and its UV attribute at 352 + k; 413 to 473 makes 61
// layers.
constexpr int kFirstInLayer = 413;
constexpr int kLastInLayer = 473;
// Layer numbers wrap at this count, so layer 30 shares its colour with layer 3.
constexpr int kDefaultColors = 27;

constexpr uint8_t kNoLayer[4] = {5, 5, 5, 255};
constexpr uint8_t kSeveralCurrent[4] = {240, 240, 0, 255};
constexpr uint8_t kSeveralOther[4] = {120, 120, 0, 255};

}  // namespace

theDrawFaceInputLayerOpacityMosiacColorFunc::theDrawFaceInputLayerOpacityMosiacColorFunc() = default;

theDrawFaceInputLayerOpacityMosiacColorFunc::~theDrawFaceInputLayerOpacityMosiacColorFunc() { layers_.clear(); }

void theDrawFaceInputLayerOpacityMosiacColorFunc::Begin()
{
  layers_.clear();
  if (vertexSet) {
    // Each array is stored under the UV id of its layer, 61 below its own: attribute 415 goes to
    // key 354, which Apply turns back into layer 2.
    for (int id = kFirstInLayer; id <= kLastInLayer; ++id)
      if (vertexSet->HasAttribute(id))
        layers_[id - (kFirstInLayer - kFirstUVLayer)] = vertexSet->GetAttributeArrayUChar(id);
  }
  layerCount_ = static_cast<int>(layers_.size());
  currentLayer_ = app ? app->GetLongFlag(twViewFlag::kUVLayerA) : 0;
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  const twGLVertexArrays arrays = twMeshDrawArrays::Of(vertexSet);
  positions_ = arrays.positions;
  OpenDrawing(arrays);
  gl().Begin(GL_TRIANGLES);
}

bool theDrawFaceInputLayerOpacityMosiacColorFunc::ProcessAll(int value)
{
  // True is returned without visiting a face if there are no positions.
  return !positions_ || twCachedFaceFunc::ProcessAll(value);
}

void theDrawFaceInputLayerOpacityMosiacColorFunc::Apply(int face)
{
  gl().Face(face);
  const int* v = faceSet->GetFaceVertices(face);
  int layersTouched = 0;
  int lastLayer = -1;
  bool inCurrent = false;
  for (const auto& [id, inLayer] : layers_) {
    const int k = id - kFirstUVLayer;
    // A single corner with a nonzero byte is enough for the face to touch the layer.
    if (!inLayer[v[0]] && !inLayer[v[1]] && !inLayer[v[2]])
      continue;
    // Layers are visited in ascending order, each once, so counting them
    // is counting the distinct layers of the face.
    ++layersTouched;
    // This is the face's only layer when the count ends at 1, the one case in which it is read.
    lastLayer = k;
    inCurrent |= k == currentLayer_;
  }

  if (layersTouched == 0) {
    gl().Color4ubv(kNoLayer);
  }
  else if (layersTouched == 1) {
    // Other layers at half strength: the default colour with every
    // component halved.
    const float* rgb = database_ ? database_->GetDefaultColor(lastLayer % kDefaultColors) : nullptr;
    // Without a database manager or a colour the strength itself is the grey level: white for the
    // current layer, mid grey for another.
    const float strength = inCurrent ? 1.0f : 0.5f;
    if (rgb)
      gl().Color3f(rgb[0] * strength, rgb[1] * strength, rgb[2] * strength);
    else
      gl().Color3f(strength, strength, strength);
  }
  else {
    gl().Color4ubv(inCurrent ? kSeveralCurrent : kSeveralOther);
  }
  // No colour callback is passed, so all three corners take the colour set above.
  LitCorners(v);
}

void theDrawFaceInputLayerOpacityMosiacColorFunc::End()
{
  gl().End();
  CloseDrawing();
}

void theDrawFaceInputLayerOpacityMosiacColorFunc::AddKey(twRenderKey& key)
{
  // The current layer has to be in the key, because changing it recolours faces while the mesh
  // stays the same.
  key.Add(currentLayer_).Add(layerCount_).Add(positions_);
  for (const auto& [id, inLayer] : layers_)
    key.Add(id).Add(inLayer);
  // The colours are the database manager's table; its address names it.
  key.Add(database_ ? database_->GetDefaultColor(0) : nullptr);
}
