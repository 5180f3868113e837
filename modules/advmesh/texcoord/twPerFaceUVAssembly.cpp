// The three assembly modes run mesh by mesh: the layer arrays and the
// bad-face list of a mode describe one mesh's vertices and faces, so each
// selected mesh goes through every step before the next one starts.  The
// steps use the mesh's own walks (every vertex, every face not hidden) and
// end with the finish on that very mesh, whatever its kind, so that no
// scratch attribute stays behind.
#include "twPerFaceUVAssembly.h"

#include "theCollectBadFaceFunc.h"
#include "theCopyOutputUVFunc.h"
#include "theCopyPerFaceTextureFunc2.h"
#include "theCreateConstrainedUVFunc.h"
#include "theCreateLayeredUVFunc.h"
#include "theFinishPerFaceOutputTextureFunc.h"
#include "theFixingupFaceUVIndexFunc.h"
#include "theFixingupLayerQuadFunc.h"
#include "theInitPerFaceOutputTextureFunc.h"
#include "theSetBadFaceUVByBestVertexFunc.h"
#include "theSetBadFaceUVByPlaneFitFunc.h"
#include "theSetConstrainedNormalFunc.h"
#include "theSetFaceUVIndexFunc.h"
#include "theZapBadFaceUVIndexFunc.h"
#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twBadFaceList.h"
#include "twDataBaseMgr.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshTextureCoordinateEditor.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twUVAssemblyIds.h"
#include "twUVLayerArray.h"

#include <vector>

namespace twPerFaceUVAssemblyDetail {

constexpr int kMeshes = 0x12000000;
constexpr int kConstrained = 0x1A000000;
constexpr int kEveryVertex = 9;
constexpr int kShownFaces = 15;
constexpr int kSelectedMeshes = 1;
constexpr int kColours = 33;
// Vertex layers of the first family (352-412) with their weights 61 ids up.
constexpr int kFirstFamilyLayer = 352;
constexpr int kFirstFamilyLast = 412;
constexpr int kWeightOffset = 61;
constexpr int kLastLayer = 534;
constexpr int kLongestEdgeFlag = 0x4400C;
constexpr float kWholeRange[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Collects the meshes a mesh walk reaches.
class theCollectMeshIndexFunc : public twMeshFunc {
public:
  void Apply(int index) override { indices.push_back(index); }
  std::vector<int> indices;
};

struct Scene {
  twApp* app = nullptr;
  twDataBaseMgr* database = nullptr;
  twSurfaceMgr* meshes = nullptr;

  explicit Scene(twApp* a) : app(a)
  {
    database = app ? app->GetDataBaseMgr() : nullptr;
    meshes = database ? database->GetSurfaceMgr() : nullptr;
  }

  // A mesh functor applied to one mesh, its fields filled as a walk fills
  // them.
  void OnMesh(twMeshFunc& f, twTriMesh* mesh, int index) const
  {
    f.app = app;
    f.manager = meshes;
    f.mesh = mesh;
    f.vertexSet = mesh->GetPointSetSlot(0);
    f.faceSet = mesh->GetTriSet();
    f.Apply(index);
  }

  // The selected meshes of the kind that pass the traversal filter.
  std::vector<int> Selected(int kind) const
  {
    theCollectMeshIndexFunc collect;
    meshes->ApplyMeshFunc(&collect, kSelectedMeshes, kind, nullptr, 1);
    return collect.indices;
  }
};

void EveryVertex(twTriMesh* mesh, twPointFunc& f, int kind)
{
  mesh->ForEachPoint(&f, kEveryVertex, 0, kind, nullptr, 1);
}

void ShownFaces(twTriMesh* mesh, twFaceFunc& f, int kind) { mesh->ForEachFace(&f, kShownFaces, 0, kind, nullptr, 1); }

void ResetLayerTables(twPointSet* set, int attribute)
{
  set->SetLayerValue(attribute, 0);
  set->SetLayerRange(attribute, kWholeRange);
  set->SetLayerAuxId(attribute, -1);
  set->SetLayerTextureId(attribute, -1);
}

void DropImage(tw2DImageMgr* images, int image, int kept)
{
  if (images && image != -1 && image != kept && images->HasImage(image))
    images->DeleteObject(image, false);
}

// Set B becomes the mesh's set A: corners 41 -> 40, UVs 474 -> 352 with
// their image, the old set A deleted with its image, unless the new set
// shows that very image.
void PromoteSetB(const Scene& scene, twTriMesh* mesh)
{
  using namespace twUVAssembly;
  twPointSet* setB = mesh->GetExtraPointSetB();
  twTriSet* faces = mesh->GetTriSet();
  if (!setB || !faces)
    return;
  faces->CreateAttribute(kCornersA);
  if (faces->HasAttribute(kCornersB)) {
    faces->CopyAttribute(kCornersB, kCornersA);
    faces->DeleteAttribute(kCornersB);
  }
  faces->MarkChanged();

  const int image = setB->GetLayerTextureId(kSetBUVs);
  twPointSet* old = mesh->GetExtraPointSetA();
  if (old && old != setB) {
    DropImage(scene.database->Get2DImageMgr(), old->GetLayerTextureId(kSetAUVs), image);
    if (twPointMgr* points = scene.database->GetPointMgr())
      points->DeleteObject(old->GetIndex(), false);
  }
  setB->CreateAttribute(kSetAUVs);
  setB->CopyAttribute(kSetBUVs, kSetAUVs);
  setB->DeleteAttribute(kSetBUVs);
  ResetLayerTables(setB, kSetBUVs);
  setB->SetLayerTextureId(kSetAUVs, image);
  setB->MarkChanged();
  mesh->SetExtraPointSetA(setB->GetIndex());
  mesh->SetExtraPointSetB(-1);
  if (twPointSet* vertices = mesh->GetPointSetSlot(0))
    vertices->DeleteAttribute(kSetAUVs);
}

// Every vertex layer, its weights and colours go; the images of the first
// family of layers go with them unless set A shows one of them.
void DropVertexLayers(const Scene& scene, twTriMesh* mesh)
{
  using namespace twUVAssembly;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (!vertices)
    return;
  twPointSet* setA = mesh->GetExtraPointSetA();
  const int shown = setA ? setA->GetLayerTextureId(kSetAUVs) : -1;
  tw2DImageMgr* images = scene.database->Get2DImageMgr();
  vertices->DeleteAttribute(kColours);
  for (int id = kFirstFamilyLayer + 1; id <= kFirstFamilyLast; ++id) {
    vertices->DeleteAttribute(id);
    vertices->DeleteAttribute(id + kWeightOffset);
    DropImage(images, vertices->GetLayerTextureId(id), shown);
    ResetLayerTables(vertices, id);
  }
  for (int id = kFirstLayer; id <= kLastLayer; ++id) {
    vertices->DeleteAttribute(id);
    ResetLayerTables(vertices, id);
  }
  vertices->DeleteAttribute(kLayerMasks);
  vertices->MarkChanged();
}

bool HasVertexLayer(twPointSet* vertices)
{
  for (int id = twUVAssembly::kFirstLayer; id <= kLastLayer; ++id)
    if (vertices->HasAttribute(id))
      return true;
  return false;
}

// Set B of one mesh from its own vertex layers: layer 474 alone, or with
// layer masks each of the 61 layers in turn.
void AssembleFromLayers(const Scene& scene, twTriMesh* mesh, int index)
{
  using namespace twUVAssembly;
  theInitPerFaceOutputTextureFunc init(kMeshes);
  scene.OnMesh(init, mesh, index);
  twUVLayerArray layer;
  if (!mesh->GetPointSetSlot(0)->HasAttribute(kLayerMasks)) {
    theCopyOutputUVFunc copy(&layer);
    EveryVertex(mesh, copy, kMeshes);
    theSetFaceUVIndexFunc assign(0, &layer);
    ShownFaces(mesh, assign, kMeshes);
  } else {
    for (int k = 0; k < kLayerCount; ++k) {
      theCreateLayeredUVFunc points(k, &layer);
      EveryVertex(mesh, points, kMeshes);
      if (layer.found == 0)
        continue;
      theSetFaceUVIndexFunc assign(k, &layer);
      ShownFaces(mesh, assign, kMeshes);
    }
  }
  theFinishPerFaceOutputTextureFunc finish;
  scene.OnMesh(finish, mesh, index);
}

// The repair of the faces no layer covered, from the coordinates each
// layer has at their corners: first a triangle unfolded from a known edge,
// then, for what is still refused, one point of a known corner.
void RepairBadFaces(const Scene& scene, twTriMesh* mesh, int index)
{
  twBadFaceList bad;
  twUVLayerArray layer;
  const auto collect = [&] {
    theCollectBadFaceFunc f(&bad);
    ShownFaces(mesh, f, kConstrained);
  };
  const auto eachLayer = [&](auto makeFunctor) {
    for (int k = 0; k < twUVAssembly::kLayerCount && !bad.faces.empty(); ++k) {
      theCreateConstrainedUVFunc coordinates(k, false, &layer);
      EveryVertex(mesh, coordinates, kConstrained);
      if (layer.found == 0)
        continue;
      auto f = makeFunctor();
      ShownFaces(mesh, f, kConstrained);
    }
  };
  collect();
  if (bad.faces.empty())
    return;
  theZapBadFaceUVIndexFunc zap(&bad);
  scene.OnMesh(zap, mesh, index);
  eachLayer([&] { return theSetBadFaceUVByPlaneFitFunc(&layer, &bad); });
  theFixingupFaceUVIndexFunc fixup(&bad);
  scene.OnMesh(fixup, mesh, index);
  if (bad.stillBad.empty())
    return;
  bad.faces.clear();
  bad.stillBad.clear();
  collect();
  eachLayer([&] { return theSetBadFaceUVByBestVertexFunc(&layer, &bad); });
  scene.OnMesh(fixup, mesh, index);
}

void AssembleConstrained(const Scene& scene, twTriMesh* mesh, int index)
{
  theSetConstrainedNormalFunc normals;
  EveryVertex(mesh, normals, kConstrained);
  theInitPerFaceOutputTextureFunc init(kConstrained);
  scene.OnMesh(init, mesh, index);
  twUVLayerArray layer;
  for (int k = 0; k < twUVAssembly::kLayerCount; ++k) {
    theCreateConstrainedUVFunc points(k, true, &layer);
    EveryVertex(mesh, points, kConstrained);
    if (layer.found == 0)
      continue;
    theSetFaceUVIndexFunc assign(k, &layer);
    ShownFaces(mesh, assign, kConstrained);
  }
  RepairBadFaces(scene, mesh, index);
  theFixingupLayerQuadFunc quads;
  ShownFaces(mesh, quads, kConstrained);
  theFinishPerFaceOutputTextureFunc finish;
  scene.OnMesh(finish, mesh, index);
}

}  // namespace twPerFaceUVAssemblyDetail

bool twPerFaceUVAssembly::FinalizeMesh(twApp* app, int meshIndex)
{
  using namespace twPerFaceUVAssemblyDetail;
  const Scene scene(app);
  twTriMesh* mesh = scene.meshes ? scene.meshes->GetMesh(meshIndex) : nullptr;
  if (!mesh || !mesh->GetTriSet() || !mesh->GetPointSetSlot(0))
    return false;
  // A mesh that has its output already keeps it; only its layers go.  So
  // does a mesh without vertex layers: an empty set B would replace the
  // coordinates its set A holds.
  const bool hasOutput = mesh->GetExtraPointSetB() && mesh->GetTriSet()->HasAttribute(twUVAssembly::kCornersB);
  if (!hasOutput && HasVertexLayer(mesh->GetPointSetSlot(0))) {
    AssembleFromLayers(scene, mesh, meshIndex);
    PromoteSetB(scene, mesh);
  }
  DropVertexLayers(scene, mesh);
  return true;
}

bool twPerFaceUVAssembly::CopyConstrainerUV(twApp* app, twTaskDataMeshTextureCoordinateEditor& /*record*/)
{
  using namespace twPerFaceUVAssemblyDetail;
  const Scene scene(app);
  if (!scene.meshes)
    return false;
  scene.meshes->SetTraversalFilter(true, false, false);
  const std::vector<int> selected = scene.Selected(kConstrained);
  if (selected.empty())
    return false;
  for (const int index : selected)
    if (twTriMesh* mesh = scene.meshes->GetMesh(index))
      AssembleConstrained(scene, mesh, index);
  return true;
}

bool twPerFaceUVAssembly::CopyPerFaceUVFromBase(twApp* app, twTaskDataMeshTextureCoordinateEditor& /*record*/)
{
  using namespace twPerFaceUVAssemblyDetail;
  const Scene scene(app);
  if (!scene.meshes)
    return false;
  scene.meshes->SetTraversalFilter(true, true, false);
  theCopyPerFaceTextureFunc2 copy(twUVAssembly::kCornersB, app->GetFloatFlag(kLongestEdgeFlag));
  scene.meshes->ApplyFaceFunc(&copy, kShownFaces, 0, kConstrained, nullptr, 1);
  return true;
}
