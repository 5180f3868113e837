/*
 * Transfers texture layers and their weights from a target mesh to the source vertices tied to it.
 * Begin creates the layers the source lacks and then pairs up source and target arrays. For each
 * vertex, Blend turns the tentacle into one to three target vertices with weights, and Apply uses
 * that one blend for every layer it may write.
 */
#include "theCreateInputLayeredTextureUVFunc.h"

#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "twApp.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>

namespace {
constexpr int kFirstLayer = 352;
constexpr int kLastLayer = 412;
// A layer's weights sit 61 ids above it: 352 pairs with 413, and 412 with 473.
constexpr int kWeightOffset = 61;
constexpr float kWholeWindow[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// The sign test comes first, so a negative index never reaches the set.
bool LiveIn(twIndexedSet* set, int i) { return i >= 0 && set->IsElementUsed(i); }
}  // namespace

void theCreateInputLayeredTextureUVFunc::Begin()
{
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  tentacles_ = nullptr;
  targetMesh_ = nullptr;
  targetVertices_ = nullptr;
  targetFaces_ = nullptr;
  layers_.clear();
  weights_.clear();
  constexpr int kTentacles = theRelaxhMeshOnTargetBaseFunc::kTentacles;
  if (!vertexSet || !vertexSet->HasAttribute(kTentacles))
    return;
  tentacles_ = static_cast<ConstrainedPointEx*>(vertexSet->GetAttributeData(kTentacles));
  targetMesh_ = (manager && target_ != -1) ? manager->GetMesh(target_) : nullptr;
  if (!targetMesh_)
    return;
  targetVertices_ = targetMesh_->GetPointSetSlot(0);
  targetFaces_ = targetMesh_->GetTriSet();
  if (!targetVertices_ || !targetFaces_) {
    // A null targetMesh_ is also the signal by which ProcessAll reports that there is nothing to
    // carry over.
    targetMesh_ = nullptr;
    return;
  }
  // Copying a mesh onto itself would read values the walk has just written.
  if (targetVertices_ == vertexSet) {
    targetMesh_ = nullptr;
    return;
  }

  for (int id = kFirstLayer; id <= kLastLayer; ++id) {
    if (!targetVertices_->HasAttribute(id))
      continue;
    // Noted before the attribute is made, since afterwards old and new layers look alike; Apply
    // needs the difference.
    const bool created = !vertexSet->HasAttribute(id);
    if (created) {
      vertexSet->CreateAttribute(id);
      vertexSet->FillAttribute(id, 0);
      vertexSet->SetLayerValue(id, 0);
      vertexSet->SetLayerRange(id, kWholeWindow);
    }
    vertexSet->SetLayerTextureId(id, targetVertices_->GetLayerTextureId(id));
    vertexSet->SetLayerAuxId(id, targetVertices_->GetLayerAuxId(id));
    // The array pointers stay null until the second pass fills them in.
    layers_.push_back({nullptr, nullptr, created});

    const int weightId = id + kWeightOffset;
    if (!targetVertices_->HasAttribute(weightId))
      continue;
    const bool weightCreated = !vertexSet->HasAttribute(weightId);
    if (weightCreated) {
      vertexSet->CreateAttribute(weightId);
      vertexSet->FillAttribute(weightId, 255);
    }
    weights_.push_back({nullptr, nullptr, weightCreated});
  }
  // The arrays are taken after every attribute is made, in case making one
  // moves the others.
  size_t uv = 0;
  // This pass repeats the target tests of the first in the same order, so the two counters meet
  // the entries as they were pushed. Weights need their own counter because a layer may have none.
  // A change to the tests in one loop must be made in the other.
  size_t weight = 0;
  for (int id = kFirstLayer; id <= kLastLayer; ++id) {
    if (!targetVertices_->HasAttribute(id))
      continue;
    layers_[uv].source = vertexSet->GetAttributeArrayVec2f(id);
    layers_[uv].target = targetVertices_->GetAttributeArrayVec2f(id);
    ++uv;
    const int weightId = id + kWeightOffset;
    if (targetVertices_->HasAttribute(weightId)) {
      weights_[weight].source = vertexSet->GetAttributeArrayUChar(weightId);
      weights_[weight].target = targetVertices_->GetAttributeArrayUChar(weightId);
      ++weight;
    }
  }
}

bool theCreateInputLayeredTextureUVFunc::ProcessAll(int /*value*/)
{
  return !tentacles_ || !targetMesh_;
}

// Only the first n entries of both arrays are filled, n being the returned count.
int theCreateInputLayeredTextureUVFunc::Blend(const ConstrainedPointEx& tentacle, int vertices[3], float weights[3])
{
  const ConstrainedPoint& p = tentacle.point;
  if (p.meshId != target_)
    return 0;
  switch (p.kind) {
  case ConstrainedPoint::kVertex:
    if (!LiveIn(targetVertices_, p.element))
      return 0;
    vertices[0] = p.element;
    weights[0] = 1.0f;
    return 1;
  case ConstrainedPoint::kEdge:
    if (!LiveIn(targetVertices_, p.element) || !LiveIn(targetVertices_, p.edge.vertex))
      return 0;
    vertices[0] = p.element;
    vertices[1] = p.edge.vertex;
    // t is the share of element, not of edge.vertex: t = 0.25 takes a quarter from element and
    // three quarters from edge.vertex.
    weights[0] = p.edge.t;
    weights[1] = 1.0f - p.edge.t;
    return 2;
  case ConstrainedPoint::kFace: {
    if (!LiveIn(targetFaces_, p.element))
      return 0;
    const int* corners = targetFaces_->GetFaceVertices(p.element);
    std::copy(corners, corners + 3, vertices);
    weights[0] = p.face.u;
    weights[1] = p.face.v;
    // The third corner takes the remainder, so the weights sum to 1 up to rounding: u = 0.2 and v
    // = 0.3 leave 0.5.
    weights[2] = 1.0f - p.face.u - p.face.v;
    return 3;
  }
  default: return 0;
  }
}

bool theCreateInputLayeredTextureUVFunc::Apply(int vertex)
{
  int corners[3];
  float w[3];
  const int n = Blend(tentacles_[vertex], corners, w);
  // A vertex without a usable tentacle keeps the fill values in new layers: zero coordinates and
  // weight 255.
  if (n == 0)
    return true;
  // Only a face point carries values over into layers the source had.
  const bool facePoint = n == 3;
  for (const UVLayer& layer : layers_) {
    if (!facePoint && !layer.created)
      continue;
    twVec2f value(0.0f, 0.0f);
    for (int k = 0; k < n; ++k)
      value = value + w[k] * layer.target[corners[k]];
    layer.source[vertex] = value;
  }
  for (const WeightLayer& layer : weights_) {
    if (!facePoint && !layer.created)
      continue;
    float value = 0.0f;
    for (int k = 0; k < n; ++k)
      value += w[k] * static_cast<float>(layer.target[corners[k]]);
    // Clamping comes before the cast because a float outside the byte range has no defined
    // conversion. The cast drops the fraction, so 254.9 becomes 254.
    layer.source[vertex] = static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
  }
  return true;
}
