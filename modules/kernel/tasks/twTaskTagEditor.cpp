// The tag editor task.  Execute makes the one functor of the record's tag
// kind and hands it to the walk of the operation code; a walk whose kind of
// functor was not made is skipped, so every pairing outside the tables is a
// quiet no-op.  The layer kinds and the morphing reset work on their own
// and ignore the operation code.
//
// Element flags (attribute 0): bit 1 locked, bit 2 hidden, bit 5 texture-seam
// face.  Layer masks (attribute 8): one 64-bit word per element.

#include "twTaskTagEditor.h"

#include "theTagMorphingTargetFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twEdgeKey.h"
#include "twFaceFunc.h"
#include "twMeshFunc.h"
#include "twPointFunc.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twPointSetFunc.h"
#include "twSurfaceMgr.h"
#include "twTaskDataTagEditor.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVec2.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <set>

using twTypeCode::kConstrainedMeshes;
using twTypeCode::kMeshes;
using twTypeCode::kPointSets;

namespace {

using Tag = twTaskDataTagEditor;

constexpr int kLockedBit = 1;
constexpr int kHiddenBit = 2;
constexpr int kSeamFaceBit = 5;

constexpr int kLayerMasks = 8;
constexpr int kActiveLayerFlag = 0x27003;
// The mesh pick picture: hiding faces makes it show what is gone.
constexpr int kMeshPickChannel = 1;

// Built when the module is loaded; commands edit it in place.
twTaskDataTagEditor g_tagEditorDefaults;

void SetFlag(twIndexedSet& set, int i, int bit, bool on)
{
  if (on)
    set.SetElementFlagBit(i, bit);
  else
    set.ClearElementFlagBit(i, bit);
}

// The face and its three corners get the same value of the bit.  A vertex
// shared with other faces follows the last face walked: an unlock frees the
// corner even when a neighbouring face keeps its lock.
void SetFaceAndCorners(twTriSet* faces, twPointSet* vertices, int f, int bit, bool on)
{
  if (!faces || !vertices)
    return;
  SetFlag(*faces, f, bit, on);
  const int* corners = faces->GetFaceVertices(f);
  const int count = vertices->GetNumElements();
  for (int k = 0; k < 3; ++k)
    if (corners[k] >= 0 && corners[k] < count)
      SetFlag(*vertices, corners[k], bit, on);
}

void InvalidateMeshPicks(twApp* app)
{
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  if (tw2DImageMgr* images = database ? database->Get2DImageMgr() : nullptr)
    images->InvalidateMeshTextures(kMeshPickChannel);
}

// The layer masks of a set, made and zeroed when the set has none yet.
int64_t* LayerMasks(twIndexedSet* set, int attribute)
{
  if (!set)
    return nullptr;
  if (!set->HasAttribute(attribute)) {
    if (!set->CreateAttribute(attribute))
      return nullptr;
    set->FillAttribute(attribute, 0);
  }
  return set->GetAttributeArrayInt64(attribute);
}

void ApplyMask(int64_t& value, uint64_t mask, bool set)
{
  const auto bits = static_cast<uint64_t>(value);
  value = static_cast<int64_t>(set ? (bits | mask) : (bits & ~mask));
}

}  // namespace

// --- Element flags ----------------------------------------------------------------------------------

class twTaskTagEditor::theTagPointFunc : public twPointFunc {
public:
  theTagPointFunc(bool set, int bit) : set_(set), bit_(bit) {}

  bool Apply(int vertex) override
  {
    if (vertexSet)
      SetFlag(*vertexSet, vertex, bit_, set_);
    return true;
  }

private:
  bool set_;
  int bit_;
};

class twTaskTagEditor::theTagFaceFunc : public twFaceFunc {
public:
  theTagFaceFunc(bool set, int bit) : set_(set), bit_(bit) {}

  void Apply(int face) override
  {
    if (faceSet)
      SetFlag(*faceSet, face, bit_, set_);
  }

private:
  bool set_;
  int bit_;
};

class twTaskTagEditor::theLockFaceAndPointFunc : public twFaceFunc {
public:
  explicit theLockFaceAndPointFunc(bool lock) : lock_(lock) {}

  void Apply(int face) override { SetFaceAndCorners(faceSet, vertexSet, face, kLockedBit, lock_); }

private:
  bool lock_;
};

class twTaskTagEditor::theInverseLockFaceAndPointFunc : public twFaceFunc {
public:
  void Apply(int face) override
  {
    if (faceSet)
      SetFaceAndCorners(faceSet, vertexSet, face, kLockedBit, !faceSet->TestElementFlagBit(face, kLockedBit));
  }
};

class twTaskTagEditor::theHideFaceAndPointFunc : public twFaceFunc {
public:
  explicit theHideFaceAndPointFunc(bool hide) : hide_(hide) {}

  void Apply(int face) override { SetFaceAndCorners(faceSet, vertexSet, face, kHiddenBit, hide_); }
  void End() override { InvalidateMeshPicks(app); }

private:
  bool hide_;
};

class twTaskTagEditor::theInverseHideFaceAndPointFunc : public twFaceFunc {
public:
  void Apply(int face) override
  {
    if (faceSet)
      SetFaceAndCorners(faceSet, vertexSet, face, kHiddenBit, !faceSet->TestElementFlagBit(face, kHiddenBit));
  }
  void End() override { InvalidateMeshPicks(app); }
};

// A face whose corners lie far apart in the texture straddles a seam: its
// UV triangle runs back across most of the texture.  Only a layer whose
// stored kind is 1 is a seamed layer; others are left alone.  The
// thresholds stay in float so that a spread of exactly 0.4 of the range
// is not taken for more.
class twTaskTagEditor::theTagSeamFaceFunc : public twFaceFunc {
public:
  explicit theTagSeamFaceFunc(int attribute) : attribute_(attribute) {}

  void Begin() override
  {
    uv_ = nullptr;
    if (!vertexSet || vertexSet->GetLayerValue(attribute_) != 1)
      return;
    uv_ = vertexSet->GetAttributeArrayVec2f(attribute_);
    const std::array<float, 4> range = vertexSet->GetLayerRange(attribute_);
    thresholdU_ = 0.4f * (range[2] - range[0]);
    thresholdV_ = 0.4f * (range[3] - range[1]);
  }

  bool ProcessAll(int) override { return uv_ == nullptr || faceSet == nullptr; }

  void Apply(int face) override
  {
    const int* corners = faceSet->GetFaceVertices(face);
    const int count = vertexSet->GetNumElements();
    for (int k = 0; k < 3; ++k)
      if (corners[k] < 0 || corners[k] >= count)
        return;
    const twVec2f& a = uv_[corners[0]];
    const twVec2f& b = uv_[corners[1]];
    const twVec2f& c = uv_[corners[2]];
    const float spreadU = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
    const float spreadV = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
    if (spreadU > thresholdU_ || spreadV > thresholdV_)
      faceSet->SetElementFlagBit(face, kSeamFaceBit);
  }

private:
  int attribute_;
  const twVec2f* uv_ = nullptr;
  float thresholdU_ = 0.0f;
  float thresholdV_ = 0.0f;
};

// --- Whole objects ------------------------------------------------------------------------------------

class twTaskTagEditor::theLockMeshFunc : public twMeshFunc {
public:
  explicit theLockMeshFunc(bool lock) : lock_(lock) {}

  void Apply(int) override
  {
    if (mesh)
      mesh->SetLocked(lock_, true);
  }

private:
  bool lock_;
};

class twTaskTagEditor::theLockCloudFunc : public twPointSetFunc {
public:
  explicit theLockCloudFunc(bool lock) : lock_(lock) {}

  void Apply(int, int, int) override
  {
    if (pointSet)
      pointSet->SetLocked(lock_, true);
  }

private:
  bool lock_;
};

// The selected edges, as picked (first vertex to second), replace the
// mesh's seams; a mesh without selected edges keeps the seams it has.
class twTaskTagEditor::theSetTextureSeamEdgeFunc : public twMeshFunc {
public:
  explicit theSetTextureSeamEdgeFunc(bool set) : set_(set) {}

  void Apply(int) override
  {
    if (!mesh)
      return;
    if (!set_) {
      mesh->ClearTextureSeamEdges();
      return;
    }
    std::set<twEdgeKey> edges;
    mesh->GetSelectedEdges(edges);
    if (edges.empty())
      return;
    std::map<int, int> seams;
    for (const twEdgeKey& edge : edges)
      seams.emplace(edge.lo, edge.hi);
    mesh->SetTextureSeamEdges(seams);
  }

private:
  bool set_;
};

// --- Layer bits ---------------------------------------------------------------------------------------

class twTaskTagEditor::theSetFaceSelectionToPointFlagFunc : public twMeshFunc {
public:
  theSetFaceSelectionToPointFlagFunc(int attribute, uint64_t mask, bool set)
      : attribute_(attribute), mask_(mask), set_(set)
  {
  }

  void Apply(int) override
  {
    int64_t* masks = LayerMasks(vertexSet, attribute_);
    if (!masks || !faceSet)
      return;
    const int count = vertexSet->GetNumElements();
    for (const int face : *faceSet->GetSelectedElements()) {
      if (!faceSet->IsElementUsed(face))
        continue;
      const int* corners = faceSet->GetFaceVertices(face);
      for (int k = 0; k < 3; ++k)
        if (corners[k] >= 0 && corners[k] < count)
          ApplyMask(masks[corners[k]], mask_, set_);
    }
    vertexSet->MarkChanged();
  }

private:
  int attribute_;
  uint64_t mask_;
  bool set_;
};

class twTaskTagEditor::theSetFaceSelectionFlagFunc : public twMeshFunc {
public:
  theSetFaceSelectionFlagFunc(int attribute, uint64_t mask, bool set) : attribute_(attribute), mask_(mask), set_(set)
  {
  }

  void Apply(int) override
  {
    int64_t* masks = LayerMasks(faceSet, attribute_);
    if (!masks)
      return;
    for (const int face : *faceSet->GetSelectedElements())
      if (faceSet->IsElementUsed(face))
        ApplyMask(masks[face], mask_, set_);
    faceSet->MarkChanged();
  }

private:
  int attribute_;
  uint64_t mask_;
  bool set_;
};

// Every slot is visited and its used flag tested: a set with deleted
// elements has live ones beyond its live count.
class twTaskTagEditor::theClearPointFlagFunc : public twMeshFunc {
public:
  theClearPointFlagFunc(int attribute, uint64_t mask) : attribute_(attribute), mask_(mask) {}

  void Apply(int) override
  {
    int64_t* masks = LayerMasks(vertexSet, attribute_);
    if (!masks)
      return;
    const int count = vertexSet->GetNumElements();
    for (int i = 0; i < count; ++i)
      if (vertexSet->IsElementUsed(i))
        ApplyMask(masks[i], mask_, false);
    vertexSet->MarkChanged();
  }

private:
  int attribute_;
  uint64_t mask_;
};

class twTaskTagEditor::theClearFaceFlagFunc : public twMeshFunc {
public:
  theClearFaceFlagFunc(int attribute, uint64_t mask) : attribute_(attribute), mask_(mask) {}

  void Apply(int) override
  {
    int64_t* masks = LayerMasks(faceSet, attribute_);
    if (!masks)
      return;
    const int count = faceSet->GetNumElements();
    for (int i = 0; i < count; ++i)
      if (faceSet->IsElementUsed(i))
        ApplyMask(masks[i], mask_, false);
    faceSet->MarkChanged();
  }

private:
  int attribute_;
  uint64_t mask_;
};

// --- The task -----------------------------------------------------------------------------------------

struct twTaskTagEditor::Functors {
  std::unique_ptr<twPointFunc> point;
  std::unique_ptr<twFaceFunc> face;
  std::unique_ptr<twMeshFunc> mesh;
  std::unique_ptr<twPointSetFunc> cloud;
  // Showing faces must reach the hidden ones.
  bool allFaces = false;
};

twTaskTagEditor::Functors twTaskTagEditor::MakeFunctors(int tagKind, int parameter)
{
  Functors f;
  switch (tagKind) {
    case Tag::kLockVertices:
    case Tag::kUnlockVertices:
      f.point = std::make_unique<theTagPointFunc>(tagKind == Tag::kLockVertices, kLockedBit);
      break;
    case Tag::kLockFaces:
    case Tag::kUnlockFaces:
      f.face = std::make_unique<theTagFaceFunc>(tagKind == Tag::kLockFaces, kLockedBit);
      break;
    case Tag::kLockFacesAndVertices:
    case Tag::kUnlockFacesAndVertices:
      f.face = std::make_unique<theLockFaceAndPointFunc>(tagKind == Tag::kLockFacesAndVertices);
      break;
    case Tag::kInvertLockOfFacesAndVertices:
      f.face = std::make_unique<theInverseLockFaceAndPointFunc>();
      break;
    case Tag::kHideVertices:
    case Tag::kShowVertices:
      f.point = std::make_unique<theTagPointFunc>(tagKind == Tag::kHideVertices, kHiddenBit);
      break;
    case Tag::kHideFaces:
    case Tag::kShowFaces:
      f.face = std::make_unique<theTagFaceFunc>(tagKind == Tag::kHideFaces, kHiddenBit);
      break;
    case Tag::kHideFacesAndVertices:
    case Tag::kShowFacesAndVertices:
      f.face = std::make_unique<theHideFaceAndPointFunc>(tagKind == Tag::kHideFacesAndVertices);
      break;
    case Tag::kInvertHidingOfFacesAndVertices:
      f.face = std::make_unique<theInverseHideFaceAndPointFunc>();
      break;
    case Tag::kTagSeamFaces:
      f.face = std::make_unique<theTagSeamFaceFunc>(parameter);
      break;
    case Tag::kClearSeamFaceTags:
      f.face = std::make_unique<theTagFaceFunc>(false, kSeamFaceBit);
      break;
    case Tag::kMorphingSource:
    case Tag::kMorphingTarget:
      f.mesh = std::make_unique<theTagMorphingTargetFunc>(tagKind - Tag::kMorphingSource);
      break;
    case Tag::kLockMeshes:
    case Tag::kUnlockMeshes:
      f.mesh = std::make_unique<theLockMeshFunc>(tagKind == Tag::kLockMeshes);
      break;
    case Tag::kLockPointSets:
    case Tag::kUnlockPointSets:
      f.cloud = std::make_unique<theLockCloudFunc>(tagKind == Tag::kLockPointSets);
      break;
    case Tag::kSetTextureSeamEdges:
    case Tag::kClearTextureSeamEdges:
      f.mesh = std::make_unique<theSetTextureSeamEdgeFunc>(tagKind == Tag::kSetTextureSeamEdges);
      break;
    default:
      break;
  }
  f.allFaces = tagKind == Tag::kShowFaces || tagKind == Tag::kShowFacesAndVertices ||
               tagKind == Tag::kInvertHidingOfFacesAndVertices;
  return f;
}

// Tag kinds 33-35 and 42-44 on attribute 8.  The setting kinds reach the
// meshes with selected faces, the clearing kinds every mesh.  A bit outside
// the 64 of a mask names no layer and changes nothing.
bool twTaskTagEditor::SetLayerBits(twTaskDataTagEditor& record)
{
  if (record.parameter == -1)
    record.parameter = GetApp()->GetLongFlag(kActiveLayerFlag);
  const int bit = record.parameter;
  twDataBaseMgr* database = GetApp()->GetDataBaseMgr();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes || bit < 0 || bit > 63)
    return true;
  const uint64_t mask = uint64_t{1} << bit;

  std::unique_ptr<twMeshFunc> func;
  int mode = 3;
  switch (record.tagKind) {
    case Tag::kSetVertexLayerBit:
    case Tag::kClearVertexLayerBit:
      func = std::make_unique<theSetFaceSelectionToPointFlagFunc>(kLayerMasks, mask,
                                                                  record.tagKind == Tag::kSetVertexLayerBit);
      break;
    case Tag::kClearVertexLayerBitAll:
      func = std::make_unique<theClearPointFlagFunc>(kLayerMasks, mask);
      mode = 0;
      break;
    case Tag::kSetFaceLayerBit:
    case Tag::kClearFaceLayerBit:
      func = std::make_unique<theSetFaceSelectionFlagFunc>(kLayerMasks, mask, record.tagKind == Tag::kSetFaceLayerBit);
      break;
    case Tag::kClearFaceLayerBitAll:
      func = std::make_unique<theClearFaceFlagFunc>(kLayerMasks, mask);
      mode = 0;
      break;
    default:
      return true;
  }
  meshes->SetTraversalFilter(true, true, false);
  meshes->ApplyMeshFunc(func.get(), mode, kMeshes, nullptr, 1);
  return true;
}

twTaskData* twTaskTagEditor::CreateTaskData()
{
  auto* record = new twTaskDataTagEditor;
  CopyTaskData(&g_tagEditorDefaults, record);
  return record;
}

twTaskData* twTaskTagEditor::GetDefaultTaskData() { return &g_tagEditorDefaults; }

void twTaskTagEditor::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const twTaskDataTagEditor*>(source);
  auto* to = dynamic_cast<twTaskDataTagEditor*>(destination);
  if (!from || !to || from == to)
    return;
  // The header assignment leaves the reference count and the operation code.
  static_cast<twTaskData&>(*to) = *from;
  to->opCode = from->opCode;
  to->tagKind = from->tagKind;
  to->meshIndex = from->meshIndex;
  to->parameter = from->parameter;
}

bool twTaskTagEditor::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataTagEditor*>(data);
  twApp* app = GetApp();
  if (!record || !app)
    return false;
  try {
    twDataBaseMgr* database = app->GetDataBaseMgr();
    twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
    twPointMgr* points = database ? database->GetPointMgr() : nullptr;
    if (meshes)
      meshes->SetTraversalFilter(true, true, false);
    if (points)
      points->SetTraversalFilter(true, true, false);

    // Whole-object kinds reach hidden objects too.
    switch (record->tagKind) {
      case Tag::kMorphingSource:
      case Tag::kMorphingTarget:
      case Tag::kLockMeshes:
      case Tag::kUnlockMeshes:
        if (meshes)
          meshes->SetTraversalFilter(true, false, false);
        break;
      case Tag::kLockPointSets:
      case Tag::kUnlockPointSets:
        if (points)
          points->SetTraversalFilter(true, false, false);
        break;
      case Tag::kResetMorphing:
        if (meshes) {
          meshes->SetPrimaryMeshIndex(-1);
          meshes->SetSecondaryMeshIndex(-1);
        }
        return true;
      case Tag::kSetVertexLayerBit:
      case Tag::kClearVertexLayerBit:
      case Tag::kClearVertexLayerBitAll:
      case Tag::kSetFaceLayerBit:
      case Tag::kClearFaceLayerBit:
      case Tag::kClearFaceLayerBitAll:
        return SetLayerBits(*record);
      default:
        break;
    }

    const Functors f = MakeFunctors(record->tagKind, record->parameter);
    const int faceMode = f.allFaces ? 1 : 0;
    auto pointsOf = [&](int mode, int kind) {
      if (meshes && f.point)
        meshes->ApplyPointFunc(f.point.get(), mode, 0, kind, nullptr, 1);
    };
    auto facesOf = [&](int mode) {
      if (meshes && f.face)
        meshes->ApplyFaceFunc(f.face.get(), mode, 0, kMeshes, nullptr, 1);
    };
    // The one mesh of the record; an index that holds no mesh walks nothing.
    auto facesOfMesh = [&](int mode, int kind) {
      twTriMesh* mesh = meshes && f.face ? meshes->GetMesh(record->meshIndex) : nullptr;
      if (mesh)
        mesh->ForEachFace(f.face.get(), mode, 0, kind, nullptr, 1);
    };
    auto meshesOf = [&](int mode) {
      if (meshes && f.mesh)
        meshes->ApplyMeshFunc(f.mesh.get(), mode, record->targetKind, nullptr, 1);
    };
    auto pointSetsOf = [&](int mode) {
      if (points && f.cloud)
        points->ApplyPointSetFunc(f.cloud.get(), mode, kPointSets, nullptr, 1);
    };

    switch (record->opCode) {
      case 0: pointsOf(0, kMeshes); break;
      case 1: pointsOf(9, kMeshes); break;
      case 2: pointsOf(22, kMeshes); break;
      case 4: pointsOf(26, kMeshes); break;
      case 5: facesOf(faceMode); break;
      case 6: facesOf(29); break;
      case 7: facesOf(30); break;
      case 8: facesOf(15); break;
      case 9: facesOfMesh(faceMode, kMeshes); break;
      case 10: pointsOf(0, kConstrainedMeshes); break;
      case 12: pointsOf(22, kConstrainedMeshes); break;
      case 15: facesOfMesh(faceMode, kConstrainedMeshes); break;
      case 19: facesOfMesh(15, kConstrainedMeshes); break;
      case 20: meshesOf(0); break;
      case 21: meshesOf(1); break;
      case 22: meshesOf(9); break;
      case 23: pointSetsOf(0); break;
      case 24: pointSetsOf(2); break;
      case 25: pointSetsOf(1); break;
      default: break;
    }
    return true;
  } catch (const std::exception&) {
    // The walks may allocate; a task answers rather than throws.
    return false;
  }
}
